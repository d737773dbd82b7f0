#pragma once
// The bound manager: every bound an atom can put on a tableau variable, and the search's record of
// which of them are true.
//
// An atom reaches the simplex solver as a normalised constraint term ≤ c (or < c) with a SAT
// literal. Its term is the variable itself (one variable, coefficient ±1) or the slack variable of
// the term, created with its tableau row Σ a_j·x_j − s = 0 the first time the term is met. The
// literal becomes a bound of one kind on that variable and its complement the opposite bound just
// beyond it (one unit further for an integer variable, an infinitesimal further for a real one).
// After `initialize` the lower literals of a variable are sorted by increasing bound and the upper
// ones by decreasing bound: in both lists the weaker bounds come first, and each literal implies
// every literal before it, so the best asserted bound of a kind is a position in its list. The
// sort is a stable merge sort, so that tens of thousands of bounds on one term, in any order, cost
// n log n; equal bounds keep the order in which they were registered.
//
// The search asserts literals (a stronger bound moves the position forward; one beyond the other
// kind's best bound is a conflict of two literals), records propagated literals with their
// explanations, and undoes both per decision level. Each level keeps the sizes of the two stacks
// and of the part of the assertion stack that unate propagation has looked at.
//
// Propagation: a new best bound implies the weaker literals of its list (unate propagation); a row
// Σ a_j·x_j = 0 whose entries but one have the bound that limits the sum on one side bounds the
// remaining entry, and with no such entry it bounds every entry (row propagation). Rows are looked
// at when a pivot rewrote them, or when a bound of one of their variables changed and they have at
// most 12 entries.

#include <cstdint>
#include <iosfwd>
#include <utility>

#include "sindral/LinearArithmetic/Collections.hpp"
#include "sindral/LinearArithmetic/Constraint.hpp"
#include "sindral/LinearArithmetic/HashTable.hpp"
#include "sindral/LinearArithmetic/Tableau.hpp"
#include "sindral/Numbers/XRational.hpp"
#include "support/TimeCheck.hpp"

namespace sindral { struct TimeLimitReached; }

namespace LA {

class Basis;

// The time limit of building the bounds: one step per registered constraint and per literal
// sorted. A step past the limit throws the search's TimeLimitReached.
using Time_check = support::TimeCheck<sindral::TimeLimitReached, 1024>;

enum Kind : int { LOWER = 0, UPPER = 1 };      // Printed ">=" and "<=".
enum Sense : int { PLNU = 0, PUNL = 1 };       // Which side of a row's sum its bounds limit.

class Bound_manager {
public:
    struct Literal {
        static constexpr bool relocatable = true;
        XRational     bound;
        std::int32_t  id : 31;                 // The SAT literal of the bound.
        std::uint32_t is_true : 1;             // Asserted or propagated.
    };
    struct Reference {                         // Where a literal lives.
        std::int32_t var : 30;
        std::int32_t kind : 2;
        std::int32_t pos;
        bool operator==(const Reference& o) const { return var == o.var && kind == o.kind && pos == o.pos; }
    };
    static constexpr Reference WRONG_REFERENCE{-1, -1, -1};
    struct Term_data {
        static constexpr bool relocatable = true;
        Vec<Literal>     bounds[2];            // By kind: weakest first once initialised.
        int              asserted[2];          // By kind: position of the best asserted bound, or -1.
        Vector<Rational> term;                 // The variable's term; the leading (last) coefficient is positive.
    };
    struct Propagation {
        static constexpr bool relocatable = true;
        Reference ref;
        Vec<int>  explanation;                 // True literals that imply it; never empty.
    };
    struct Assertion {
        std::uint32_t was_unset : 1;           // No bound of this kind was asserted before.
        std::int32_t  pos_diff : 31;           // New position minus the previous one; 0 when unset.
        Reference     ref;
    };

    // Construction: n problem variables, literal ids up to max_literal, and the sorts of the
    // variables (the bound manager appends those of the slack variables it creates).
    Bound_manager(int n, int max_literal, Vec<Sort>& sorts);
    Bound_manager(const Bound_manager&) = delete;
    Bound_manager& operator=(const Bound_manager&) = delete;

    // Registers a constraint with its literal and the complement, creating the slack variable and
    // its tableau row when its term is new.
    void insert(const Constraint& c, int lit, int neg_lit, Tableau& tableau, Basis& basis);
    // Registers a branching bound after `initialize`: lit stands for var ≤ b, neg_lit for
    // var ≥ b + 1. Both land in place, behind equal bounds.
    void insert(int var, const XRational& b, int lit, int neg_lit);
    // Sorts the lists and fills the references, stepping check (when given) by the literals of
    // each list.
    bool initialize(const Tableau& tableau, Time_check* check = nullptr);
    // Makes problem variable k, when it has no bound literals, basic in a row of its own that goes
    // idle (the rows the pivot changes go to touched); false when k keeps its place.
    bool make_idle(int k, Tableau& tableau, Basis& basis, Int_set& touched);

    // Assertion of a literal, in the search: ASSERTED when its bound is the new best of its kind,
    // WEAKER when it adds nothing (or it is no bound here), CONFLICT when it crosses the other
    // kind's best bound, whose literal is written to other.
    enum Assert_result { ASSERTED, WEAKER, CONFLICT };
    Assert_result assert_literal(int id, int& other);
    void set_bt_point();
    void backtrack(int n);                     // Closes n levels.

    // Propagation: the new propagation records are [first, last) of the propagation stack. changed
    // holds the rows pivots rewrote; it is emptied (the marks with it).
    void theory_propagate(Tableau& tableau, const Basis& basis, std::vector<int>& changed,
                          std::vector<char>& changed_mark, int& first, int& last);
    int  propagated_literal(int k) const { return lit_at(prop_stack[std::size_t(k)].ref).id; }
    // The explanation of a propagated literal; null when the literal is not propagated.
    const Vec<int>* explanation(int id) const;

    // Reading.
    int  n_variables() const { return term_db.size(); }   // Problem and slack variables.
    int  n_problem_variables() const { return n_vars; }
    int  n_true() const { return n_assigned; }
    bool has_bound(int var, Kind k) const { return term_db[var].asserted[k] >= 0; }
    const Literal& best(int var, Kind k) const {
        const Term_data& t = term_db[var];
        return t.bounds[k][t.asserted[k]];
    }
    const Vec<Literal>& literals(int var, Kind k) const { return term_db[var].bounds[k]; }
    bool has_literals(int var) const { return !literals(var, LOWER).empty() || !literals(var, UPPER).empty(); }
    const Vector<Rational>& term(int var) const { return term_db[var].term; }
    Reference reference(int id) const { return id >= 0 && id < references.size() ? references[id] : WRONG_REFERENCE; }
    int asserted_count() const { return asse_stack.size(); }       // Best bounds asserted so far.
    // Fills set (emptied first) with 2·var + kind of every asserted bound unate propagation has
    // processed; its range must cover twice the variables.
    void set_bounded_xvars(Int_set& set) const;
    // The objective's bound moves when a better model is found: the literal at ref and every
    // stronger one of its list that is weaker than b get the bound b.
    void tighten(const Reference& ref, const XRational& b);

    bool ok() const;                           // Prints the first broken invariant.
    void printStatistics(std::ostream&) const {}

private:
    int                                          n_assigned = 0;
    int                                          n_vars;
    Vec<Term_data>                               term_db;
    Hash_table<Vector<Rational>, &LA::hash, int> term_index;   // Term -> its entry.
    Vec<Reference>                               references;   // By literal id.
    Vec<Assertion>                               asse_stack;
    Vec<int>                                     asse_btrck, unat_btrck;
    Vec<Propagation>                             prop_stack;
    Vec<int>                                     prop_btrck;
    Vec<int>                                     prop_index;   // By literal id: its record, or -1.
    bool                                         initialized = false;
    Int_set                                      rows_to_propagate;   // 2·row + sense.
    Vec<Row_iterator>                            free_entry;          // By 2·row + sense: the one free entry.
    Vec<Sort>&                                   sorts;
    // Scratch of propagation.
    Vec<int>                                     why, expl;

    Literal&       lit_at(const Reference& r) { return term_db[r.var].bounds[r.kind][r.pos]; }
    const Literal& lit_at(const Reference& r) const { return term_db[r.var].bounds[r.kind][r.pos]; }
    void grow_ids(int id);
    void propagate(const Reference& r, const Vec<int>& explanation);
    void unate_propagate_and_compute_rows(Tableau& tableau);
    void process_unate_propagation(int var, Kind kind, int pos);
    void row_propagate(Tableau& tableau, int row, Sense sense);
    void row_propagate_0_free(Tableau& tableau, int row, Sense sense);
    void row_propagate_1_free(Tableau& tableau, int row, Sense sense);
    template <Kind K>
    bool process_row_propagation(int var, const XRational& d, const Vec<int>& explanation);

    friend std::ostream& operator<<(std::ostream& out, const Bound_manager& b);
};

// The two orders of the lists, weakest first: increasing bounds (lower) and decreasing (upper);
// equal bounds keep their order.
template <Kind K>
void sort_bounds(Vec<Bound_manager::Literal>& list);

std::ostream& operator<<(std::ostream& out, const Bound_manager& b);
std::ostream& operator<<(std::ostream& out, const Bound_manager::Literal& l);

}  // namespace LA
