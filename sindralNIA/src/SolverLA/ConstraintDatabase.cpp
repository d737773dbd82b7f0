/*
 * Turns arithmetic comparison atoms into normalized linear constraints and gives each distinct one
 * a literal. abstract_literal registers the atom's constants, parses both sides into one sum
 * through shared buffers, picks a canonical form and looks it up in constraint_table. An odd
 * literal stands for the stored constraint and the even one below it for the negation, which is
 * kept ready under the same index. Variables must be registered before parsing, because the
 * buffers are sized by the number of known names.
 */
#include "sindral/SolverLA/ConstraintDatabase.hpp"
#include <iostream>

namespace LA {

using sindral::Lit;
using sindral::Term;
using sindral::TermsDB;
namespace sym = sindral::sym;

const std::string Constraint_database::DUM_NAME = "???";
// The driver's objective constant: an internal name, so no user's constant is taken for it.
const std::string Constraint_database::OBJ_NAME = sindral::internalName("obj");

// The order fixes the indices: the dummy gets 0 and the objective 1.
Constraint_database::Constraint_database() {
    add_variable(DUM_NAME, REAL);
    add_variable(OBJ_NAME, INT);
}

// A known name keeps its index and its first sort; s is used only for a new name.
int Constraint_database::add_variable(const std::string& name, Sort s) {
    auto [it, fresh] = variable_table.emplace(name, int(variable_names.size()));
    if (fresh) {
        variable_names.push_back(name);
        sorts.push_back(s);
    }
    return it->second;
}

int Constraint_database::variable(const std::string& name) const {
    auto it = variable_table.find(name);
    return it == variable_table.end() ? -1 : it->second;
}

namespace {
bool isArithmeticOperator(int code) {
    return code == sym::Plus || code == sym::Minus || code == sym::UMinus || code == sym::Times || code == sym::Div;
}
}  // namespace

// Registers the constants of a term (explicit stack: atoms may be long sums). False when the term
// holds something other than numbers, constants and the arithmetic operators.
bool Constraint_database::update_variables(const TermsDB& db, Term t) {
    std::vector<Term> open{t};
    while (!open.empty()) {
        Term u = open.back();
        open.pop_back();
        int code = db.codeTopSymbol(u);
        int n = db.arity(u);
        if (n == 0) {
            const std::string& name = db.topSymbol(u);
            if (TermsDB::isNumeral(name) || TermsDB::isRational(name)) continue;
            int s = db.sortOfTerm(u);
            if (s != sindral::sort::Int && s != sindral::sort::Real) return false;
            if (code == sym::True || code == sym::False) return false;
            add_variable(name, s == db.intSort() ? INT : REAL);
            continue;
        }
        // Comparisons pass too, because the walk starts at the atom itself. The range test relies
        // on the codes from Lt to Ge being contiguous.
        if (!isArithmeticOperator(code) && !(code >= sym::Lt && code <= sym::Ge)) return false;
        for (int i = 0; i < n; ++i) open.push_back(db.ithChild(u, i));
    }
    return true;
}

// factor × t into the buffers and the constant. Products and quotients must have a numeric factor.
bool Constraint_database::parse_expression(const TermsDB& db, Term t, const Rational& factor, Rational& constant) {
    struct Item { Term t; Rational factor; };
    std::vector<Item> open{{t, factor}};
    while (!open.empty()) {
        Item it = std::move(open.back());
        open.pop_back();
        Term u = it.t;
        int n = db.arity(u);
        Rational number;
        if (LA::parse_number(db, u, number)) {
            constant += number * it.factor;
            continue;
        }
        switch (db.codeTopSymbol(u)) {
        case sym::Plus:
            for (int i = 0; i < n; ++i) open.push_back({db.ithChild(u, i), it.factor});
            continue;
        case sym::Minus:
            if (n == 0) return false;
            open.push_back({db.ithChild(u, 0), it.factor});
            for (int i = 1; i < n; ++i) open.push_back({db.ithChild(u, i), -it.factor});
            continue;
        case sym::UMinus:
            if (n != 1) return false;
            open.push_back({db.ithChild(u, 0), -it.factor});
            continue;
        case sym::Times: {
            // All but one factor must be numbers.
            Rational product(1);
            int rest = -1;
            for (int i = 0; i < n; ++i) {
                Rational k;
                if (LA::parse_number(db, db.ithChild(u, i), k)) product *= k;
                else if (rest < 0) rest = i;
                else return false;
            }
            if (rest < 0) constant += product * it.factor;
            else open.push_back({db.ithChild(u, rest), product * it.factor});
            continue;
        }
        case sym::Div: {
            Rational d;
            // The divisor must be a nonzero number, since its inverse goes into the factor.
            if (n != 2 || !LA::parse_number(db, db.ithChild(u, 1), d) || d.is_zero()) return false;
            open.push_back({db.ithChild(u, 0), it.factor / d});
            continue;
        }
        default: break;
        }
        if (n != 0) return false;
        int x = variable(db.topSymbol(u));
        if (x < 0) return false;
        if (!it.factor.is_zero()) coefficient_buffer[std::size_t(x)] += it.factor;
        // The flag lists a variable once even if its coefficient passes through zero, as in x - x
        // + x.
        if (!buffer_flags[std::size_t(x)]) {
            buffer_flags[std::size_t(x)] = true;
            touched_variables.push_back(x);
        }
    }
    return true;
}

// Moves everything to the left side, then the constant back to the right. Greater-than atoms swap
// the signs of the sides, so x > 3 becomes -x < -3. Coefficients are appended, so c must arrive
// without any.
bool Constraint_database::parse_constraint(const TermsDB& db, Term atom, Constraint& c) {
    coefficient_buffer.resize(variable_names.size());
    buffer_flags.resize(variable_names.size(), false);
    int code = db.codeTopSymbol(atom);
    Rational left(1), right(-1);
    if (code == sym::Gt || code == sym::Ge) { left = -1; right = 1; }
    c.relation = code == sym::Lt || code == sym::Gt ? LT : LE;
    Rational constant;
    bool ok = db.arity(atom) == 2 && parse_expression(db, db.ithChild(atom, 0), left, constant) &&
              parse_expression(db, db.ithChild(atom, 1), right, constant);
    constant.negate();
    c.constant = constant;
    // Runs after a failed parse as well, so that the buffers are zero for the next atom. Variables
    // that cancelled out are dropped here.
    for (int x : touched_variables) {
        buffer_flags[std::size_t(x)] = false;
        Rational& k = coefficient_buffer[std::size_t(x)];
        if (!k.is_zero()) c.coefficients.push_back({k, x});
        k = 0;
    }
    touched_variables.clear();
    return ok;
}

// Returns 0 for an atom it cannot handle, and 3 or 2 for one without variables that is true or
// false. As v = 1 would also give 3 and 2, v must be at least 2 to keep the results distinct.
Lit Constraint_database::abstract_literal(TermsDB& db, Term atom, int v) {
    int code = db.codeTopSymbol(atom);
    if (code < sym::Lt || code > sym::Ge) return 0;
    if (!update_variables(db, atom)) return 0;
    Constraint c;
    if (!parse_constraint(db, atom, c)) return 0;
    if (c.coefficients.empty()) {
        int s = c.constant.sign();
        return (c.relation == LE ? s >= 0 : s > 0) ? 3 : 2;
    }
    c.normalize();
    // Over integers a constraint and its negation share one entry, the one whose smallest variable
    // has a positive coefficient. For x >= 4, stored as -x <= -4, the negation x < 4 tightens to x
    // <= 3, and the flipped literal is returned.
    if (c.takes_integer_values(sorts)) {
        c.strengthen();
        if (c.coefficients.back().coefficient.sign() > 0) return literal(c, v);
        c.negate();
        c.strengthen();
        return literal(c, v) ^ 1;
    }
    // Otherwise only non-strict forms are stored: x < 5 becomes the flipped literal of -x <= -5.
    if (c.relation == LE) return literal(c, v);
    c.negate();
    return literal(c, v) ^ 1;
}

// If the constraint is already known, its earlier literal is returned and v stays unused. A new
// one is appended to constraints, negated_constraints and literals together, so index n fits all
// three.
Lit Constraint_database::literal(const Constraint& c, int v) {
    int n = int(constraints.size());
    auto [it, fresh] = constraint_table.emplace(c, n);
    if (!fresh) return literals[std::size_t(it->second)];
    constraints.push_back(c);
    Constraint negated = c;
    negated.negate();
    if (negated.takes_integer_values(sorts)) negated.strengthen();
    negated_constraints.push_back(std::move(negated));
    Lit l = 2 * v + 1;
    literal_table.emplace(l, n);
    literals.push_back(l);
    return l;
}

// Both signs of a literal lead to the same index, as only the odd one is a key.
int Constraint_database::index_of(Lit l) const {
    auto it = literal_table.find(l | 1);
    return it == literal_table.end() ? -1 : it->second;
}

// The literal must be registered; index_of gives -1 otherwise, which is no valid index.
const Constraint& Constraint_database::constraint_of(Lit l) const {
    int k = index_of(l);
    return (l & 1) ? constraints[std::size_t(k)] : negated_constraints[std::size_t(k)];
}

void Constraint_database::update_objective(Lit l, const Rational& value) {
    int k = index_of(l);
    // The table is keyed by the constraint, so the entry must go before the constant changes and
    // return afterwards under the new key.
    constraint_table.erase(constraints[std::size_t(k)]);
    constraints[std::size_t(k)].constant = value;
    Rational neg = -value;
    // The negation of s <= 10 is taken as -s <= -11, which is exact only for an integer-valued s
    // and an integer value.
    neg -= 1;
    negated_constraints[std::size_t(k)].constant = neg;
    constraint_table.emplace(constraints[std::size_t(k)], k);
}

}  // namespace LA
