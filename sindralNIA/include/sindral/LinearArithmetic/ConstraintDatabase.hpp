#pragma once
// The simplex solver's half of the atom abstraction. An arithmetic atom becomes a normalised linear
// constraint over the solver's own variables; every distinct constraint gets one SAT variable, and
// an atom whose constraint is the negation of a stored one gets that variable's negative literal.
// The database also numbers the solver's variables: 0 a placeholder, 1 the objective, then the
// atoms' constants in order of first occurrence.

#include <string>

#include "sindral/Terms/TermsDB.hpp"
#include "sindral/SATEngine/SATSolverBasics.hpp"
#include "sindral/LinearArithmetic/Collections.hpp"
#include "sindral/LinearArithmetic/Constraint.hpp"
#include "sindral/LinearArithmetic/HashTable.hpp"

namespace LA {

inline constexpr int OBJ = 1;   // The objective variable.

// The code of a relation symbol, read from its first two characters: "<" 4, "<=" 5, ">" 0, ">=" 2,
// anything else -1.
int parse_predicate_symbol(const std::string& symbol);

class Constraint_database {
public:
    static const std::string DUM_NAME;   // "???", variable 0.
    static const std::string OBJ_NAME;   // The driver's internal objective constant, variable 1.

    Constraint_database();                      // Points Variable::var_names at its names.
    ~Constraint_database();
    Constraint_database(const Constraint_database&) = delete;
    Constraint_database& operator=(const Constraint_database&) = delete;

    // The literal of an arithmetic atom: 3 or 2 for an atom without variables (true, false), the
    // positive or negative literal of its stored constraint otherwise, using the fresh SAT variable
    // v exactly when the constraint is new. 0 when the atom is not linear.
    sindral::Lit abstract_literal(sindral::TermsDB& db, sindral::Term atom, int v);
    // The positive literal of the constraint, stored under 2v + 1 when it is new.
    sindral::Lit literal(const Constraint& c, int v);
    // Makes value the constant of the constraint of the positive literal l (and -value - 1 that of
    // its negation): the optimiser moves the objective's bound this way.
    void update_objective(sindral::Lit l, const Rational& value);

    // The constraint a literal of this database selects.
    const Constraint& constraint_of(sindral::Lit l) const;
    int  index_of(sindral::Lit l) const;          // -1 when the literal's variable is not stored here.
    int  variable(const std::string& name) const; // -1 when unknown.
    int  num_variables() const { return variable_names.size(); }
    void print(std::ostream& out, sindral::Lit l) const;   // "true", "false" or the selected constraint.

    Hash_table<Constraint, &LA::hash, int>  constraint_table;     // Stored constraint -> its index.
    Vec<Constraint>                         constraints;          // Index -> stored (non-strict) constraint.
    Vec<Constraint>                         negated_constraints;  // Index -> its negation, strengthened for integers.
    Hash_table<int, &LA::hash, int>         literal_table;        // Positive literal -> index.
    Vec<sindral::Lit>                       literals;             // Index -> positive literal.
    Hash_table<std::string, &LA::hash, int> variable_table;       // Name -> variable number.
    Vec<std::string>                        variable_names;
    Vec<Sort>                               sorts;                // Grows with the slack variables of the bound manager.

private:
    // Parse buffers: zero, false and empty between parses.
    Vec<Rational> coefficient_buffer;
    Vec<bool>     buffer_flags;
    Vec<int>      touched_variables;

    int  add_variable(const std::string& name, Sort s);
    bool update_variables(const sindral::TermsDB& db, sindral::Term t);
    bool parse_constraint(const sindral::TermsDB& db, sindral::Term atom, Constraint& c);
    bool parse_expression(const sindral::TermsDB& db, sindral::Term t, const Rational& factor, Rational& constant,
                          NumberValues& numbers);
};

}  // namespace LA
