#pragma once
// The exact simplex solver for linear real and integer arithmetic inside the SAT search.
//
// Every stored constraint is a bound on one tableau variable: a problem variable, or the slack
// variable of its linear form (one slack per distinct form of two or more variables). The rows of
// the tableau are equations with coprime integer coefficients, kept fraction-free through pivots.
// Values and bounds carry an infinitesimal so that strict bounds are exact. The SAT engine hands
// over every theory literal it sets true; a check asserts their bounds, repairs the basic variables
// by pivoting (cheap choices while few bounds are active, integer variables first when many are;
// after 24 choices in one check the largest-index rule, so it always ends), explains a conflict by
// the bounds of a row,
// and at a complete assignment makes integer variables integral: by moving non-basic variables, by
// cutting planes (new rows that cut the fractional point off), by a divisibility test (a row's
// integer part held by the bounds of the rest between two multiples of its gcd), and at last by
// branching on an integer variable with a fractional value. A variable branched on again and
// again (8 times, then at every power of two) has the bounds projected exactly: equations
// eliminate variables, Fourier-Motzkin the other real ones and then the integer ones, rounded,
// and a constraint without variables that fails is a conflict (small problems, bounded work).
// When that finds nothing, from the 64th branching on, and every variable of the bounds is an
// integer one, the bounds are decided exactly over the integers: equations by substitution, each
// variable by its exact or dark shadow and the splinters beside it. A group of variables without
// an integral point is a conflict of its bounds; an integral point guides the branchings while
// it keeps within them (each branching puts its side first, so the search reaches the point or
// leaves it behind).
//
// Propagation: a new best bound implies the weaker bound literals of its variable (explained by
// itself), and a row Σ a_j·x_j = 0 whose entries but one have the bound that limits the sum on one
// side bounds the remaining entry (explained by those bounds); with no such entry left it bounds
// every entry. Rows are looked at when a pivot rewrote them, or when a bound of one of their
// variables changed and they have at most 12 entries.
//
// Problem variables without any bound literal are pivoted once, at the first check, into rows of
// their own that are then idle: never repaired, out of every column, their values computed for
// models.
//
// A cut is a row Σ c_j·y_j − s = 0 with a new variable s whose only bound is an upper one. It
// holds while the bounds it was derived from hold, so it remembers them (as variable and kind,
// read as literals when a conflict uses the cut) and how many assigned literals had been
// processed when it was made; backtracking below that count deletes it, newest first.
//
// The bodies: the search over the reals, the consistency request and the models in Solver.cpp;
// the integer phase (repairs, cuts, the divisibility test, branchings) in SolverIntegers.cpp;
// optimisation in SolverOptimisation.cpp; self-checks, debug dumps and statistics in
// SolverChecks.cpp.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "sindral/SATEngine/SATSolverTheory.hpp"
#include "sindral/LinearArithmetic/Basis.hpp"
#include "sindral/LinearArithmetic/BoundManager.hpp"
#include "sindral/LinearArithmetic/ConstraintDatabase.hpp"
#include "sindral/LinearArithmetic/Tableau.hpp"

namespace sindral { class SATSolver; }

namespace LA {

enum Status : int { SAT = 0, UNSAT = 1, UNDECIDED = 2 };

class Solver : public sindral::TheorySolver {
public:
    explicit Solver(sindral::SATSolver& engine);

    // The SAT engine's side.
    sindral::Lit abstractLiteral(sindral::TermsDB& db, sindral::Term atom, int freshVar) override;
    void initializeAfterParsing() override;
    void setTrue(sindral::Lit l) override;
    void setBTPoint() override;
    void backtrack(int n) override;
    int  checkConsistency(bool atLeaf) override { ++num_checks; return check_consistency(atLeaf ? 0 : 1); }
    sindral::Lit ithInconsist(int i) override { return inconsistency_explanation[std::size_t(i - 1)]; }
    sindral::Lit ithSplit() override { return split_literal; }
    int  theoryPropagate(int k) override;
    sindral::Lit ithConseq(int i) override { return sindral::Lit(bnd_mng->propagated_literal(first_propagation + i - 1)); }
    int  explain(sindral::Lit l) override;
    sindral::Lit ithExplain(int i) override { return implication_explanation[std::size_t(i - 1)]; }
    std::string value(const std::string& name) override;

    // Optimisation of the objective variable (minimised), switched by the SAT engine.
    void setOptimisation(bool on) override { omt = on; }
    void allowAllMinSolutions(bool on) override { all_min_solutions = on; }
    bool solutionEverFound() override { return solution_found; }
    bool foundAnotherMinSolution() override { return another_min_solution; }
    void recordObjective() override;
    bool objectiveBelowRecorded() override;
    bool objectiveValue(int64_t& value) override;
    std::string objectiveText() override;
    std::string optimalValue(const std::string& name) override;
    // Moves x down as far as every bound allows: true with opt its least value, false when x is
    // unbounded below. The tableau must be feasible.
    bool optimize(int x, XRational& opt);

    // -k: conflict of k literals; 0 consistent; 1 bounds recorded, not examined; 2 a branching
    // literal waits. internal is 1 at an inner node of the search, 0 at a complete assignment.
    int check_consistency(int internal);
    // The rational phase alone: 0 feasible, -k a conflict.
    int check_consistency_in_reals();

    // The exact model value of a variable, δ read as the current epsilon.
    Rational model_value(int x);
    // Whether every invariant of the tableau, basis, bounds and values holds; prints the first
    // broken one to standard output. Debug builds run it after every check and backtrack.
    bool ok() const;
    // Whether an outside solver agrees with the latest answer: after a consistent request the
    // asserted constraints are satisfiable (over the rationals when the request was internal),
    // after a conflict the explanation's constraints are not. Writes cross-check files (see
    // DebugFiles.hpp) and runs z3; prints the disagreement to standard output.
    bool ok_by_outside_solver();

    // Self-checks of the integer phase and of optimisation. ok_non_integer: rows holds exactly
    // the rows whose active integer basic variable is not integral, once each. ok_optimality:
    // after optimize(x) answered opt, the asserted constraints allow x ≤ opt over the rationals
    // and forbid x < opt (over the problem's sorts when cuts, valid for integer points only, took
    // part); decided by an outside solver. Both print what is broken to standard output.
    bool ok_non_integer(const std::vector<int>& rows) const;
    std::vector<int> non_integer_rows() const;             // Active rows whose integer basic variable is fractional.
    bool ok_optimality(int x, const XRational& opt);

    // Moves non-basic variables of the non-integral rows that are off every rational bound onto
    // such a bound, or far enough to make the row's basic variable integral, pivoting them into
    // the basis when another basic variable meets its bound first. True when a value changed.
    // The integer phase does not use it: repair_non_integral_values serves it.
    bool repair_non_basic_variables_not_assigned_to_rational_bounds();

    // Debug dumps; each writes to the stream it is given.
    void print_tableau    (std::ostream& out) const;
    void print_basis      (std::ostream& out) const;      // "Row r has basic variable x" lines.
    void print_bounds     (std::ostream& out) const;      // "lower <= x <= upper" lines, "-oo"/"+oo".
    void print_solution   (std::ostream& out) const;      // "x --> value" lines.
    void print_constraints(std::ostream& out) const;      // The constraint of each assigned literal.
    void print_cuts       (std::ostream& out) const;      // "Cuts" and "<unavailable>": cuts print with the tableau.
    // Statistics of the solver: none are kept, so the printer writes nothing and the counts are 0;
    // row size and propagable rows are computed on demand.
    void printStatistics(std::ostream&) const {}
    int  statistics_propagable_literals() const { return 0; }
    int  statistics_propagated_literals() const { return 0; }
    long statistics_row_size() const;                      // Entries of the active rows.
    int  statistics_propagable() const;                    // Active rows short enough to propagate.

    const Constraint_database& constraints() const { return database; }
    int num_tableau_variables() const { return int(sol.size()); }
    int num_cuts() const { return int(cut_rhs.size()); }          // Cuts in the tableau now.
    long cuts_made() const { return cuts_made_; }                  // Cuts made so far, deleted or not.

private:
    struct CutBound {                 // A bound a cut was derived from.
        int  var;                     // Below N a bound of the problem; from N on an older cut.
        Kind kind;
    };

    sindral::SATSolver& sat_solver;
    Constraint_database database;
    Tableau             tableau;
    Basis               basis;
    Int_set             touched;                            // Rows a pivot rewrote.
    int                 num_checks = 0;
    int                 num_problem_vars = 0;
    int                 N = 0;                              // Variables with bound literals; cuts follow.
    Status              status = UNDECIDED;
    bool                initialised = false;
    bool                free_variables_pending = false;     // Made idle at the first check.
    bool                last_request_internal = false;

    std::unique_ptr<Bound_manager>      bnd_mng;            // Made by initializeAfterParsing.
    std::vector<XRational>              sol;
    int                                 first_propagation = 0, last_propagation = 0;

    std::vector<sindral::Lit> assignment;
    std::vector<int>          assig_btrck, check_btrck;
    std::vector<int>          violated_non_basics;
    std::vector<sindral::Lit> inconsistency_explanation;
    std::vector<sindral::Lit> implication_explanation;
    std::vector<int>          changed_rows;                 // Rewritten by pivots since the last propagation.
    std::vector<char>         row_changed;                  // Membership of changed_rows.
    std::vector<int>          violated_candidates;          // Rows whose basic variable may break a bound.
    std::vector<char>         candidate_mark;
    sindral::Lit              split_literal = 0;
    std::vector<int>          split_direction;              // By variable: -1 none, 0 down, 1 up.
    std::vector<int>          split_count;                  // By problem variable: branchings on it so far.
    std::vector<char>         objective_branchings;         // By SAT variable: a branching on the objective.
    std::vector<Rational>     guide;                        // By problem variable: an integral point of the bounds, or empty.

    bool omt = false, solution_found = false, another_min_solution = false, all_min_solutions = false;
    std::vector<Rational> optimal_sol;                    // The best model, by problem variable.
    Rational recorded_objective;                          // The engine's best objective so far.
    Rational epsilon;                                     // The value of δ in models: a power of 1/2.
    bool     sol_outdated = true;                         // Values changed since epsilon was computed.

    std::vector<XRational>             cut_rhs;           // By cut: the upper bound of its variable.
    std::vector<int>                   cut_prt;           // By cut: processed literals when made, less 1.
    std::vector<std::vector<CutBound>> cut_explanations;  // By cut.
    std::vector<unsigned> literal_mark, cut_mark;          // Members of the explanation being built.
    unsigned              explanation_stamp = 0;
    long                  cuts_made_ = 0;

    // The search's time limit is read by work done, not by steps: one pivot of a large tableau
    // rewrites thousands of rows, while reading the processor clock is a system call. Pivots,
    // value updates and scans note the entries they walk; the long loops look at the clock once
    // enough work has gathered, at a point where the tableau is whole.
    long work_since_clock = 0;                            // Entries walked since the clock was read.
    void note_work(long entries) { work_since_clock += entries; }
    void check_time_limit();                              // Throws TimeLimitReached past the limit.
    bool time_limit_passed();                             // The same reading, answered instead of thrown.

    // The best asserted bound of a kind: of the bound manager, or for a cut variable its upper
    // bound.
    bool has_bound(int x, Kind k) const { return x < N ? bnd_mng->has_bound(x, k) : k == UPPER; }
    const XRational& bound(int x, Kind k) const {
        return x < N ? bnd_mng->best(x, k).bound : cut_rhs[std::size_t(x - N)];
    }
    sindral::Lit bound_lit(int x, Kind k) const { return sindral::Lit(bnd_mng->best(x, k).id); }
    bool assert_literal(sindral::Lit l, bool& changed);     // False on a conflict.
    bool violates(int x) const;
    void update(int x, const XRational& v);                 // A non-basic variable moves to v.
    int  add_variable();                                    // A new non-basic tableau variable.
    void add_row(int s, const Vector<Rational>& form);    // Row form − s = 0, s basic in it.
    void pivot_rows(int r, int entering);                   // Tableau and basis, nothing noted.
    void pivot(int r, int entering);                        // Tableau pivot; notes the rewritten rows.
    void note_candidate(int r);
    void refresh_idle_values();
    void make_free_variables_idle();
    void pivot_and_update(int row, int leaving, int entering, const XRational& target);
    int  row_conflict(int row, bool below);                 // Fills the explanation; -k.
    // Adds the literal of x's best bound of kind k, or for a cut variable the literals behind
    // the cut, to the explanation unless they are in it.
    void explain_bound(int x, Kind k);
    void start_explanation();                               // Empties the conflict explanation.
    bool at_lower(int y) const;
    bool at_upper(int y) const;
    bool is_row_ok_for_cut(int r) const;
    bool is_row_ok_for_cut2(int r) const;
    bool compute_cut(int r);                                // True when the cut has no variables.
    void delete_last_cut();
    int  enforce_integrality();
    bool is_integer_var(int x) const;
    bool is_fixed(int x) const;
    bool can_move(int y, const XRational& t);
    bool repair_non_integral_values(const std::vector<int>& rows);
    int  gcd_test(int row, bool bounded_apart);
    int  projection_test();
    int  integer_decision_test();                           // Sets the guide when it finds a point.
    Rational guide_value(int x) const;                      // The term of x at the guide.
    bool guide_holds() const;
    bool split_towards_guide(int x);
    void split(int x);
    bool split_objective();
    void note_objective_branching(int satVar);
    // The model: idle basic variables get their values, and epsilon the largest power of 1/2
    // under which every processed literal's constraint holds. Only when values changed, or forced.
    void compute_solution_and_epsilon(bool force);
    // After a consistent leaf: non-basic variables move to 0 where every bound keeps holding and
    // no integer basic variable changes.
    void set_non_basic_variables_to_zero();
    bool only_changes_non_integer_basic_variables(int v);
    int  store_and_improve();                             // After an integral leaf in optimisation mode.
    int  objective_bounds_cross();
    bool ratio_test(int y, bool up, XRational& step, int& leaving);
    void check_invariants() const;
    void check_non_integer(const std::vector<int>& rows) const;   // Debug builds: ok_non_integer or abort.
    static bool outside_checks();                          // Whether debug builds ask the outside solver.
    bool minimise(int x, XRational& opt);                  // optimize without its debug check.
};

std::ostream& operator<<(std::ostream& out, const Solver& s);

}  // namespace LA
