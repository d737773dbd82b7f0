// The simplex solver's self-checks (invariants, non-integer rows, optimality, a cross-check by an
// outside solver on debug files) and its printers and statistics.

#include "sindral/LinearArithmetic/Solver.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "sindral/SATEngine/SATSolver.hpp"
#include "sindral/LinearArithmetic/DebugFiles.hpp"
#include "support/Process.hpp"
#include "Integrality.hpp"

namespace LA {

using sindral::Lit;

// ---- Self-checks -------------------------------------------------------------------------------

bool Solver::ok() const {
    // The bounds manager is checked even before initialisation, but a null one passes. The tests
    // after it rely on the earlier ones: sizes first, then the rows, then the values of the
    // non-basic variables.
    if (bnd_mng && !bnd_mng->ok()) return false;
    if (!initialised) return true;
    if (!tableau.ok() || !basis.ok()) return false;
    // Rows are numbered from 1 throughout the solver's loops, so row 0 must stay empty.
    if (basis.rows() != tableau.rows() || tableau.row_size(0) != 0) {
        std::cout << "the basis and the tableau disagree on the rows, or row 0 has entries\n";
        return false;
    }
    // Columns and values run over the N ordinary variables first and the cut variables after them:
    // with N = 10 and 3 cuts there must be 13 values, 13 columns and 3 entries in each cut record.
    // compute_cut and delete_last_cut push and pop these together.
    std::size_t cuts = cut_rhs.size();
    if (sol.size() != std::size_t(N) + cuts || cut_prt.size() != cuts || cut_explanations.size() != cuts ||
        std::size_t(tableau.columns()) != sol.size()) {
        std::cout << "cuts: sizes of the cut records, values and columns disagree\n";
        return false;
    }
    // Cuts are removed newest first by delete_last_cut, so the positions at which they were made
    // may repeat but must not fall.
    for (std::size_t k = 1; k < cuts; ++k)
        if (cut_prt[k] < cut_prt[k - 1]) {
            std::cout << "cuts: cut " << k << " made before cut " << k - 1 << "\n";
            return false;
        }
    for (int r = 1; r < tableau.rows(); ++r) {
        int b = basis.basic(r);
        // can_move, compute_cut and the repair methods divide by this coefficient.
        if (tableau.value(r, b).is_zero()) {
            std::cout << "row " << r << ": its basic variable " << b << " has coefficient 0\n";
            return false;
        }
        if (basis.is_idle_row(r)) {
            // Its basic variable has no bounds and no active row holds it; the row may name
            // variables made basic since, so it is not checked against the values.
            if (b < N && bnd_mng->has_literals(b)) {
                std::cout << "idle row " << r << ": its basic variable " << b << " has bound literals\n";
                return false;
            }
            continue;
        }
        // A basic variable may break its bound as long as its row is marked as a candidate for
        // repair. compute_cut depends on this: a new cut is violated by the current point, so it
        // calls note_candidate for the new row. A row beyond the end of the marks counts as
        // unmarked.
        if (violates(b) && (candidate_mark.size() <= std::size_t(r) || !candidate_mark[std::size_t(r)])) {
            std::cout << "row " << r << ": its basic variable breaks a bound unnoticed\n";
            return false;
        }
        // An active row states that its coefficients times the current values add up to zero,
        // compared exactly and with the infinitesimal part included. For 2x - y - z = 0 the values
        // 3, 4 and 2 pass, since 6 - 4 - 2 = 0.
        XRational sum;
        for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
            int y = tableau.column(it);
            // A basic variable may occur in no active row but its own; otherwise changing its
            // value would silently falsify the other row.
            if (y != b && basis.is_basic(y)) {
                std::cout << "row " << r << ": basic variable " << y << " of another row\n";
                return false;
            }
            XRational t = sol[std::size_t(y)];
            t *= Rational(tableau.value(it));
            sum += t;
        }
        if (!(sum == XRational())) {
            std::cout << "row " << r << " does not hold: " << sum << "\n";
            return false;
        }
    }
    for (int x = 0; x < int(sol.size()); ++x) {
        if (basis.is_basic(x)) continue;
        // Non-basic variables must lie within their bounds, except those already queued in
        // violated_non_basics.
        bool stale = std::find(violated_non_basics.begin(), violated_non_basics.end(), x) != violated_non_basics.end();
        // An objective bound tightened below the lower bound is a conflict waiting to be reported.
        bool crossing = has_bound(x, LOWER) && has_bound(x, UPPER) &&
                        bound(x, UPPER) < bound(x, LOWER);
        if (!stale && !crossing && violates(x)) {
            std::cout << "non-basic variable " << x << " outside its bounds\n";
            return false;
        }
    }
    return true;
}

// A SAT answer is confirmed by handing over the asserted constraints, a conflict by handing over
// its explanation alone. An explanation that lacks a needed literal therefore shows up as
// satisfiable, even if the full assignment is contradictory.
bool Solver::ok_by_outside_solver() {
    if (status == UNDECIDED) return true;
    std::vector<Lit> lits;
    if (status == SAT) {
        // Literals from check_btrck.back() on were not part of the last check, so the status says
        // nothing about them.
        for (int i = 0; i < check_btrck.back(); ++i) {
            Lit l = assignment[std::size_t(i)];
            if (bnd_mng->reference(int(l)).var >= 0) lits.push_back(l);
        }
    } else {
        lits = inconsistency_explanation;
    }
    bool reals = last_request_internal && status == SAT;   // Only the rational relaxation was checked.
    bool all_real = true;
    for (int x = 1; x < num_problem_vars; ++x) all_real = all_real && database.sorts[x] == REAL;
    const std::string root = debug_file_root(status == SAT ? "solution" : "explanation");
    // Head, constraints and tail must be written in this order, and the tail before
    // result_debug_file is asked about the same root.
    std::ofstream* out = write_head_debug_file(root, reals || all_real ? REAL : INT, status, database.sorts,
                                               num_problem_vars, database.variable_names);
    for (Lit l : lits) write_debug_constraint(*out, database.constraint_of(l), database.variable_names);
    write_tail_debug_file(out);
    Status outside = result_debug_file(root);
    if (outside == status) return true;
    std::cout << (status == SAT ? "the asserted constraints are unsatisfiable for the outside solver\n"
                                : "the conflict's constraints are satisfiable for the outside solver\n");
    return false;
}

bool Solver::ok_non_integer(const std::vector<int>& rows) const {
    // A mark is set for each listed row, cleared when the walk below meets that row, and a mark
    // left at the end belongs to a row outside the active group.
    std::vector<char> listed(std::size_t(tableau.rows()), 0);
    for (int r : rows) {
        // The range test has to precede the use of r as an index.
        if (r <= 0 || r >= tableau.rows()) {
            std::cout << "non-integer rows: " << r << " is no row\n";
            return false;
        }
        if (listed[std::size_t(r)]) {
            std::cout << "non-integer rows: row " << r << " is listed twice\n";
            return false;
        }
        listed[std::size_t(r)] = 1;
    }
    // Walked by the active group of the basis, not by rows, so that a row the basis and the
    // tableau disagree on shows.
    for (int x = basis.first(Basis::active); x != Basis::active - 2; x = basis.next_in_group(x)) {
        int r = basis.row_of(x);
        bool fractional = is_integer_var(x) && !isIntegral(sol[std::size_t(x)]);
        if (fractional != bool(listed[std::size_t(r)])) {
            std::cout << "non-integer rows: row " << r << " of basic variable " << x
                      << (fractional ? " is missing\n" : " is listed but integral or real\n");
            return false;
        }
        listed[std::size_t(r)] = 0;
    }
    for (int r : rows)
        if (listed[std::size_t(r)]) {
            std::cout << "non-integer rows: row " << r << " is not active\n";
            return false;
        }
    return true;
}

void Solver::check_non_integer([[maybe_unused]] const std::vector<int>& rows) const {
#ifndef NDEBUG
    // The test runs in debug builds alone. abort() does not flush the streams, hence the explicit
    // flush.
    if (!ok_non_integer(rows)) {
        std::cout.flush();
        std::abort();
    }
#endif
}

// The outside solver costs a process per optimisation step, too much for time-limited runs, so
// the debug checks ask for it by the environment (SINDRAL_OUTSIDE_CHECKS=1).
bool Solver::outside_checks() {
    // The answer is computed on the first call and kept, so later changes to the environment have
    // no effect. The program is searched for only when the variable is exactly 1.
    static const bool wanted = [] {
        const char* v = std::getenv("SINDRAL_OUTSIDE_CHECKS");
        return v != nullptr && std::strcmp(v, "1") == 0 && support::findProgram("z3").has_value();
    }();
    return wanted;
}

// Only a problem variable at a value without infinitesimal part is checked: the objective always
// is one, and an optimum with δ has no rational counterpart to compare.
bool Solver::ok_optimality(int x, const XRational& opt) {
    // True here means that nothing was checked, not that the optimum was confirmed.
    if (x <= 0 || x >= num_problem_vars || !opt.delta().is_zero()) return true;
    std::vector<Lit> lits;
    for (int i = 0; i < check_btrck.back(); ++i) {
        Lit l = assignment[std::size_t(i)];
        if (database.index_of(l) >= 0) lits.push_back(l);
    }
    Constraint bound;
    bound.coefficients.insert(Rational(1), x);
    bound.constant = opt.standard();
    // Cuts hold for the integer points only: with cuts the optimum is a bound over the problem's
    // sorts, without them over the rationals.
    const Sort below_sort = cut_rhs.empty() ? REAL : INT;
    // Two queries pin down a minimum. For opt = 7/2, x <= 7/2 must be satisfiable over the
    // rationals, since the point found need not be integral, and x < 7/2 must be unsatisfiable.
    struct Check { const char* name; Relation relation; Sort sort; Status expected; };
    const Check checks[] = {{"optimality_sat", LE, REAL, SAT}, {"optimality_unsat", LT, below_sort, UNSAT}};
    for (const Check& c : checks) {
        bound.relation = c.relation;
        const std::string root = debug_file_root(c.name);
        std::ofstream* out = write_head_debug_file(root, c.sort, c.expected, database.sorts, num_problem_vars,
                                                   database.variable_names);
        for (Lit l : lits) write_debug_constraint(*out, database.constraint_of(l), database.variable_names);
        write_debug_constraint(*out, bound, database.variable_names);
        write_tail_debug_file(out);
        if (result_debug_file(root) != c.expected) {
            std::cout << "optimality: " << database.variable_names[x] << (c.expected == SAT ? " <= " : " < ")
                      << opt << (c.expected == SAT ? " is unsatisfiable" : " is satisfiable")
                      << " for the outside solver\n";
            return false;
        }
    }
    return true;
}

// Unlike check_non_integer, this has no NDEBUG guard, so a call costs a full walk of the tableau
// in release builds too.
void Solver::check_invariants() const {
    if (!ok()) {
        std::cout.flush();
        std::abort();
    }
}

// ---- Debug dumps and statistics ----------------------------------------------------------------

void Solver::print_tableau(std::ostream& out) const {
    if (initialised) out << tableau;
}

void Solver::print_basis(std::ostream& out) const {
    out << "Basis\n";
    // The tableau and basis printers skip their rows before initialisation; here the heading still
    // appears.
    if (!initialised) return;
    for (int r = 1; r < basis.rows(); ++r) {
        out << "Row " << r << " has basic variable ";
        print_name(out, basis.basic(r));
        out << "\n";
    }
}

void Solver::print_bounds(std::ostream& out) const {
    out << "Bounds\n";
    // The range follows the values, so cut variables are printed after the ordinary ones.
    for (int x = 1; x < int(sol.size()); ++x) {
        if (has_bound(x, LOWER)) out << bound(x, LOWER);
        else out << "-oo";
        out << "\t<=\t";
        print_name(out, x);
        out << "\t<=\t";
        if (has_bound(x, UPPER)) out << bound(x, UPPER);
        else out << "+oo";
        out << "\n";
    }
}

void Solver::print_solution(std::ostream& out) const {
    out << "Solution\n";
    for (int x = 1; x < int(sol.size()); ++x) {
        print_name(out, x);
        out << "\t-->\t" << sol[std::size_t(x)] << "\n";
    }
}

void Solver::print_constraints(std::ostream& out) const {
    out << "Constraints\n";
    // Prints the whole assignment, including literals not yet covered by a check.
    for (Lit l : assignment) {
        database.print(out, l);
        out << "\n";
    }
}

void Solver::print_cuts(std::ostream& out) const { out << "Cuts\n<unavailable>\n"; }

long Solver::statistics_row_size() const {
    long entries = 0;
    // Idle rows are left out of both statistics, as they take no part in the active tableau.
    for (int r = 1; r < tableau.rows(); ++r)
        if (!basis.is_idle_row(r)) entries += tableau.row_size(r);
    return entries;
}

int Solver::statistics_propagable() const {
    int rows = 0;
    // The limit is inclusive: a row of 12 entries counts, one of 13 does not.
    for (int r = 1; r < tableau.rows(); ++r)
        if (!basis.is_idle_row(r) && tableau.row_size(r) <= 12) ++rows;
    return rows;
}

std::ostream& operator<<(std::ostream& out, const Solver& s) {
    out << "Tableau\n";
    s.print_tableau(out);
    s.print_basis(out);
    s.print_bounds(out);
    s.print_solution(out);
    s.print_constraints(out);
    return out;
}

}  // namespace LA
