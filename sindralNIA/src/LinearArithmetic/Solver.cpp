#include "sindral/LinearArithmetic/Solver.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "sindral/SATEngine/SATSolver.hpp"

namespace LA {

using sindral::Lit;

Solver::Solver(sindral::SATSolver& engine) : sat_solver(engine) {
    assig_btrck.push_back(0);
    check_btrck.push_back(0);
}

Lit Solver::abstractLiteral(sindral::TermsDB& db, sindral::Term atom, int freshVar) {
    Lit l = database.abstract_literal(db, atom, freshVar);
    return l;
}

// ---- Building the tableau ----------------------------------------------------------------------

int Solver::add_variable() {
    tableau.add_column();
    basis.add_variable();
    return tableau.columns() - 1;
}

// The row reads −s first, then the form from its last block to its first.
void Solver::add_row(int s, const Vector<Rational>& form) {
    basis.add_row(s);
    tableau.add_row();
    while (touched.range() < tableau.rows()) touched.add_to_range();
    tableau.insert_to_last_row(Integer(-1), s);
    for (int i = form.size() - 1; i >= 0; --i) tableau.insert_to_last_row(form[i].value.numerator(), form[i].index);
}

// Tens of thousands of bounds are registered and sorted here, before the search: the engine's
// limit for this preparation is read every 1024 constraints and sorted literals. A time-out leaves
// the solver half built; the engine is reset before it searches again.
void Solver::initializeAfterParsing() {
    if (initialised) return;
    Time_check check([this] { return sat_solver.timeLimitPassed(); });
    num_problem_vars = database.num_variables();
    int with_row = 0;                                       // Constraints that may need a slack row.
    for (const Constraint& c : database.constraints) with_row += c.coefficients.size() >= 2 ? 1 : 0;
    // Tests force either form of the matrix through the environment; otherwise the size decides.
    Tableau::Form form = Tableau::Form::chosen;
    if (const char* forced = std::getenv("SINDRAL_TABLEAU_FORM")) {
        if (std::strcmp(forced, "sparse") == 0) form = Tableau::Form::sparse;
        if (std::strcmp(forced, "dense") == 0) form = Tableau::Form::dense;
    }
    tableau.initialize(num_problem_vars, num_problem_vars + with_row, with_row + 1, form);
    basis.initialize(num_problem_vars);
    Lit max_literal = 3;
    for (Lit l : database.literals) max_literal = std::max(max_literal, l);
    bnd_mng = std::make_unique<Bound_manager>(num_problem_vars, int(max_literal), database.sorts);
    for (std::size_t level = 1; level < assig_btrck.size(); ++level) bnd_mng->set_bt_point();
    // From the last constraint to the first: the order numbers the slack variables.
    for (int k = database.constraints.size() - 1; k >= 0; --k) {
        check.step();
        Lit l = database.literals[k];
        bnd_mng->insert(database.constraints[k], int(l), int(l ^ 1), tableau, basis);
    }
    while (touched.range() < tableau.rows()) touched.add_to_range();
    N = bnd_mng->n_variables();
    sol.resize(std::size_t(N));
    split_direction.resize(std::size_t(N), -1);
    split_count.resize(std::size_t(N), 0);
    bnd_mng->initialize(tableau, &check);
    initialised = true;
    free_variables_pending = true;
}

// Problem variables without bound literals go basic into idle rows of their own. Each pivot may
// rewrite every row, and with many such variables the rows fill up: this waits for the first
// check, which runs inside the search and its time limit.
//
// A free variable that occurs in one active row only is taken first: its pivot rewrites no other
// row, and the row it idles may leave further variables in one row only. A chain of definitions
// x1 = 2·x0 + 1, x2 = 2·x1 + 1, ... is taken from its end so: in variable order each pivot copies
// the grown row into the next, n rows of up to n entries of up to n bits. The rest follow in
// variable order, as before.
void Solver::make_free_variables_idle() {
    std::vector<int> single;
    for (int k = num_problem_vars - 1; k >= 1; --k)
        if (tableau.col_size(k) == 1) single.push_back(k);
    while (!single.empty()) {
        check_time_limit();
        const int k = single.back();
        single.pop_back();
        if (tableau.col_size(k) != 1) continue;
        const int r = tableau.row(tableau.col_iterator(k));
        if (!bnd_mng->make_idle(k, tableau, basis, touched)) continue;
        touched.clear();
        // The idle row left every column list: its other variables may be in one row now.
        for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
            const int x = tableau.column(it);
            if (x != k && x < num_problem_vars && tableau.col_size(x) == 1) single.push_back(x);
        }
        note_work(tableau.row_size(r));
    }
    for (int k = 1; k < num_problem_vars; ++k) {
        check_time_limit();
        if (!bnd_mng->make_idle(k, tableau, basis, touched)) continue;
        long rewritten = 0;
        for (int i = 0; i < touched.size(); ++i) rewritten += tableau.row_size(touched.members[i]);
        touched.clear();
        note_work(rewritten);
    }
    free_variables_pending = false;
    // The first propagation looks at every row.
    for (int r = 1; r < tableau.rows(); ++r)
        if (!basis.is_idle_row(r)) changed_rows.push_back(r);
    row_changed.assign(std::size_t(tableau.rows()), 1);
}

// Idle basic variables get their values from their rows; a row made idle later may occur in an
// earlier one, never the other way round, and the idle group lists the latest first.
void Solver::refresh_idle_values() {
    for (int x = basis.first(Basis::idle); x != Basis::idle - 2; x = basis.next_in_group(x)) {
        if (x == 0) continue;                               // Row 0 holds nothing.
        int r = basis.row_of(x);
        XRational v;
        for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
            if (tableau.column(it) == x) continue;
            XRational t = sol[std::size_t(tableau.column(it))];
            t *= Rational(tableau.value(it));
            v -= t;
        }
        v *= Rational(Integer(1), tableau.value(r, x));
        sol[std::size_t(x)] = v;
    }
}

// ---- Assignment and levels ---------------------------------------------------------------------

void Solver::setTrue(Lit l) {
    assignment.push_back(l);
    ++assig_btrck.back();
}

void Solver::setBTPoint() {
    assig_btrck.push_back(assig_btrck.back());
    check_btrck.push_back(check_btrck.back());
    if (bnd_mng) bnd_mng->set_bt_point();
}

void Solver::backtrack(int n) {
    if (n <= 0) return;
    if (bnd_mng) bnd_mng->backtrack(n);
    assig_btrck.resize(assig_btrck.size() - std::size_t(n));
    check_btrck.resize(check_btrck.size() - std::size_t(n));
    // A cut made after more literals had been processed than now may rest on bounds that are gone.
    while (!cut_prt.empty() && cut_prt.back() >= check_btrck.back()) delete_last_cut();
    assignment.resize(std::size_t(assig_btrck.back()));
#ifndef NDEBUG
    check_invariants();
#endif
}

void Solver::note_candidate(int r) {
    if (candidate_mark.size() <= std::size_t(r)) candidate_mark.resize(std::size_t(r) + 1, 0);
    if (candidate_mark[std::size_t(r)]) return;
    candidate_mark[std::size_t(r)] = 1;
    violated_candidates.push_back(r);
}

void Solver::pivot_rows(int r, int entering) {
    int leaving = basis.basic(r);
    tableau.pivot(r, entering, touched);
    basis.pivot(leaving, entering);
}

void Solver::pivot(int r, int entering) {
    pivot_rows(r, entering);
    if (row_changed.size() < std::size_t(tableau.rows())) row_changed.resize(std::size_t(tableau.rows()), 0);
    touched.insert(r);
    long rewritten = 0;
    for (int k = 0; k < touched.size(); ++k) {
        int t = touched.members[k];
        rewritten += tableau.row_size(t);
        if (!row_changed[std::size_t(t)]) {
            row_changed[std::size_t(t)] = 1;
            changed_rows.push_back(t);
        }
    }
    touched.clear();
    note_candidate(r);
    note_work(rewritten);
}

bool Solver::violates(int x) const {
    const XRational& v = sol[std::size_t(x)];
    return (has_bound(x, LOWER) && v < bound(x, LOWER)) || (has_bound(x, UPPER) && v > bound(x, UPPER));
}

bool Solver::assert_literal(Lit l, bool& changed) {
    int other = 0;
    switch (bnd_mng->assert_literal(int(l), other)) {
    case Bound_manager::WEAKER: return true;
    case Bound_manager::CONFLICT: inconsistency_explanation = {Lit(other), l}; return false;
    case Bound_manager::ASSERTED: break;
    }
    changed = true;
    int x = bnd_mng->reference(int(l)).var;
    if (basis.is_basic(x)) note_candidate(basis.row_of(x));
    else if (violates(x)) violated_non_basics.push_back(x);
    return true;
}

// ---- Values and pivots -------------------------------------------------------------------------

namespace {
// Entries walked between two readings of the clock: a few milliseconds of work with small
// numbers, a few tens with large ones, and a reading per pivot where pivots are larger still.
constexpr long work_between_clock_reads = 20000;
}  // namespace

void Solver::check_time_limit() {
    if (time_limit_passed()) throw sindral::TimeLimitReached{};
}

bool Solver::time_limit_passed() {
    if (work_since_clock < work_between_clock_reads) return false;
    work_since_clock = 0;
    return sat_solver.timeLimitPassed();
}

void Solver::update(int x, const XRational& v) {
    XRational delta = v - sol[std::size_t(x)];
    if (delta == XRational()) return;
    sol[std::size_t(x)] = v;
    long walked = 0;
    for (Col_iterator it = tableau.col_iterator(x); !tableau.at_end(it); tableau.next(it)) {
        int r = tableau.row(it);
        int b = basis.basic(r);
        walked += tableau.row_size(r);                      // The coefficient of b is looked up in the row.
        if (b == x) continue;
        // a_b·x_b + a·x + ... = 0: x_b moves by −a·Δ / a_b.
        Rational factor(tableau.value(it), tableau.value(r, b));
        factor.negate();
        XRational change = delta;
        change *= factor;
        sol[std::size_t(b)] += change;
        note_candidate(r);
    }
    note_work(walked);
    sol_outdated = true;
}

void Solver::pivot_and_update(int r, int leaving, int entering, const XRational& target) {
    // a_l·x_l + a_e·x_e + ... = 0: for x_l to move by Δ, x_e moves by −a_l·Δ / a_e.
    Rational factor(tableau.value(r, leaving), tableau.value(r, entering));
    factor.negate();
    XRational step = target - sol[std::size_t(leaving)];
    step *= factor;
    update(entering, sol[std::size_t(entering)] + step);
    sol[std::size_t(leaving)] = target;
    pivot(r, entering);
}

int Solver::row_conflict(int r, bool below) {
    int b = basis.basic(r);
    const Integer& ab = tableau.value(r, b);
    start_explanation();
    explain_bound(b, below ? LOWER : UPPER);
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        if (tableau.column(it) == b) continue;
        // x_b = −Σ (a_j / a_b)·x_j: with c_j > 0 x_j raises x_b.
        bool positive = (tableau.value(it).sign() > 0) != (ab.sign() > 0);
        bool raise = positive == below;
        explain_bound(tableau.column(it), raise ? UPPER : LOWER);
    }
    return -int(inconsistency_explanation.size());
}

void Solver::start_explanation() {
    inconsistency_explanation.clear();
    if (++explanation_stamp == 0) {
        std::fill(literal_mark.begin(), literal_mark.end(), 0u);
        std::fill(cut_mark.begin(), cut_mark.end(), 0u);
        explanation_stamp = 1;
    }
}

void Solver::explain_bound(int x, Kind k) {
    if (x < N) {
        Lit l = bound_lit(x, k);
        if (std::size_t(l) >= literal_mark.size()) literal_mark.resize(std::size_t(l) + 64, 0u);
        if (literal_mark[std::size_t(l)] == explanation_stamp) return;
        literal_mark[std::size_t(l)] = explanation_stamp;
        inconsistency_explanation.push_back(l);
        return;
    }
    // A cut stands for the bounds it was derived from (some of them older cuts).
    std::size_t c = std::size_t(x - N);
    if (cut_mark.size() <= c) cut_mark.resize(c + 1, 0u);
    if (cut_mark[c] == explanation_stamp) return;
    cut_mark[c] = explanation_stamp;
    for (const CutBound& b : cut_explanations[c]) explain_bound(b.var, b.kind);
}

// Pivots until no basic variable breaks a bound, or a row shows that none can be repaired. While
// few bounds are active the shortest violated row leaves; with many, integer basic variables leave
// first and real variables enter first. Of the movable variables that may enter, the one in the
// fewest rows does: the pivot then changes the fewest rows. After 24 choices in one call the
// largest-index rule decides both, which cannot cycle.
int Solver::check_consistency_in_reals() {
    int selections = 0;
    bool bland = false;
    const bool cheap = long(database.constraints.size()) * 4 / 10 > long(bnd_mng->asserted_count());
    std::vector<int> violated;
    for (;;) {
        ++selections;
        // One check can outlast the search's time limit: rows of big numbers, or many long rows.
        note_work(1 + long(violated_candidates.size()));
        check_time_limit();
        // The candidates still violated, in the order they were noted.
        violated.clear();
        std::size_t kept = 0;
        for (int r : violated_candidates) {
            if (r < tableau.rows() && !basis.is_idle_row(r) && violates(basis.basic(r))) {
                violated_candidates[kept++] = r;
                violated.push_back(r);
            } else {
                candidate_mark[std::size_t(r)] = 0;
            }
        }
        violated_candidates.resize(kept);
        if (violated.empty()) return 0;
        int row = -1;
        if (selections > 24 || bland) {
            bland = true;
            for (int r : violated)
                if (row < 0 || basis.basic(r) > basis.basic(row)) row = r;
        } else if (cheap) {
            int best = 0;
            for (auto it = violated.rbegin(); it != violated.rend(); ++it) {
                int size = tableau.row_size(*it);
                if (row < 0 || size < best) {
                    row = *it;
                    best = size;
                    if (best <= 3) break;
                }
            }
        } else {
            for (auto it = violated.rbegin(); it != violated.rend() && row < 0; ++it)
                if (is_integer_var(basis.basic(*it))) row = *it;
            if (row < 0) row = violated.front();
        }
        int leaving = basis.basic(row);
        bool below = has_bound(leaving, LOWER) && sol[std::size_t(leaving)] < bound(leaving, LOWER);
        const Integer& ab = tableau.value(row, leaving);
        int entering = -1, last_integer = -1, entering_size = 0, integer_size = 0;
        for (Row_iterator e = tableau.row_iterator(row); !tableau.at_end(e); tableau.next(e)) {
            int x = tableau.column(e);
            if (x == leaving) continue;
            bool positive = (tableau.value(e).sign() > 0) != (ab.sign() > 0);
            bool raise = positive == below;
            bool can = raise ? !has_bound(x, UPPER) || sol[std::size_t(x)] < bound(x, UPPER)
                             : !has_bound(x, LOWER) || sol[std::size_t(x)] > bound(x, LOWER);
            if (!can) continue;
            if (bland) {
                if (x > entering) entering = x;
                continue;
            }
            int size = tableau.col_size(x);
            if (cheap || !is_integer_var(x)) {
                if (entering < 0 || size < entering_size) {
                    entering = x;
                    entering_size = size;
                }
            } else if (last_integer < 0 || size < integer_size) {
                last_integer = x;
                integer_size = size;
            }
        }
        if (entering < 0) entering = last_integer;
        if (entering < 0) return row_conflict(row, below);
        const XRational target = below ? bound(leaving, LOWER) : bound(leaving, UPPER);
        pivot_and_update(row, leaving, entering, target);
    }
}

// ---- The consistency request -------------------------------------------------------------------

int Solver::check_consistency(int internal) {
    if (!initialised) initializeAfterParsing();
    if (free_variables_pending) make_free_variables_idle();
    last_request_internal = internal != 0;
    if (!internal) another_min_solution = false;
    if (omt && OBJ < N) {
        if (int k = objective_bounds_cross(); k < 0) {
            status = UNSAT;
            return k;
        }
    }
    bool changed = false, conflict = false;
    const int processed_before = check_btrck.back();
    while (check_btrck.back() < assig_btrck.back()) {
        Lit l = assignment[std::size_t(check_btrck.back()++)];
        if (!assert_literal(l, changed)) {
            conflict = true;
            break;
        }
    }
    if (check_btrck.back() > processed_before) sol_outdated = true;
    if (internal && num_checks % 3 != 0 && !conflict) {
        if (changed || status != SAT) {
            status = UNDECIDED;
            return 1;
        }
        return 0;
    }
    if (conflict) {
        status = UNSAT;
        return -2;
    }
    for (auto it = violated_non_basics.rbegin(); it != violated_non_basics.rend(); ++it) {
        int x = *it;
        if (basis.is_basic(x)) continue;
        if (has_bound(x, LOWER) && sol[std::size_t(x)] < bound(x, LOWER)) update(x, bound(x, LOWER));
        else if (has_bound(x, UPPER) && sol[std::size_t(x)] > bound(x, UPPER)) update(x, bound(x, UPPER));
    }
    violated_non_basics.clear();
    if (!changed && internal && status == SAT) return 0;
    int r = check_consistency_in_reals();
#ifndef NDEBUG
    check_invariants();
#endif
    if (r < 0) {
        status = UNSAT;
        return r;
    }
    if (internal) {
        status = SAT;
        return 0;
    }
    if (omt) {
        XRational opt;
        optimize(OBJ, opt);
    }
    r = enforce_integrality();
    if (r == 0) set_non_basic_variables_to_zero();
    if (r == 0 && omt) r = store_and_improve();
    status = r < 0 ? UNSAT : r > 0 ? UNDECIDED : SAT;
#ifndef NDEBUG
    check_invariants();
#endif
    return r;
}

// ---- Propagation and explanation ---------------------------------------------------------------

int Solver::theoryPropagate(int) {
    first_propagation = last_propagation = 0;
    if (status != SAT) return 0;
    // The rows rewritten since the last propagation are walked again, as long as the pivots took.
    check_time_limit();
    bnd_mng->theory_propagate(tableau, basis, changed_rows, row_changed, first_propagation, last_propagation);
    return last_propagation - first_propagation;
}

int Solver::explain(Lit l) {
    const Vec<int>* e = bnd_mng->explanation(int(l));
    implication_explanation.clear();
    if (e != nullptr)
        for (int id : *e) implication_explanation.push_back(Lit(id));
    return int(implication_explanation.size());
}

// ---- Models ------------------------------------------------------------------------------------

// Basic variables of idle rows get their values from their rows, and δ a value small enough that
// every asserted constraint holds: 1, halved while one does not. Each holds with δ infinitesimal
// and is linear in δ, so it keeps holding below the value where it first does.
void Solver::compute_solution_and_epsilon(bool force) {
    if (!sol_outdated && !force) return;
    refresh_idle_values();
    sol_outdated = false;
    epsilon = 1;
    const Rational half(Integer(1), Integer(2));
    for (int i = 0; i < check_btrck.back(); ++i) {
        Lit l = assignment[std::size_t(i)];
        if (database.index_of(l) < 0) continue;
        const Constraint& c = database.constraint_of(l);
        // A constraint that held symbolically holds after at most as many halvings as its
        // numbers have bits; the bound only guards against a broken invariant.
        for (int k = 0; k < 4096 && !c.eval(sol, epsilon); ++k) epsilon *= half;
    }
}

// Non-basic variables move to 0 where that keeps every bound and changes no integer basic
// variable, so models show fewer arbitrary numbers. The model is complete before and after each
// move: past the time limit the pass stops, and the model stands as it is.
void Solver::set_non_basic_variables_to_zero() {
    const XRational zero;
    for (int v = 1; v < N; ++v) {
        note_work(1);
        if (time_limit_passed()) return;
        if (basis.is_basic(v) || sol[std::size_t(v)] == zero) continue;
        // The optimum of the objective stays where the optimiser put it.
        if (omt && v == OBJ) continue;
        if ((has_bound(v, LOWER) && bound(v, LOWER) > zero) || (has_bound(v, UPPER) && bound(v, UPPER) < zero)) continue;
        if (!only_changes_non_integer_basic_variables(v)) continue;
        bool up = sol[std::size_t(v)] < zero;
        XRational step;
        int leaving;
        if (ratio_test(v, up, step, leaving)) {
            XRational reach = sol[std::size_t(v)];
            if (up) reach += step;
            else reach -= step;
            if (up ? reach < zero : reach > zero) continue;
        }
        update(v, zero);
    }
}

bool Solver::only_changes_non_integer_basic_variables(int v) {
    for (Col_iterator it = tableau.col_iterator(v); !tableau.at_end(it); tableau.next(it)) {
        int b = basis.basic(tableau.row(it));
        if (is_integer_var(b) || (omt && b == OBJ)) return false;
    }
    return true;
}

Rational Solver::model_value(int x) {
    compute_solution_and_epsilon(false);
    const XRational& v = sol[std::size_t(x)];
    return v.standard() + v.delta() * epsilon;
}

std::string Solver::value(const std::string& name) {
    int x = database.variable(name);
    if (x < 0 || std::size_t(x) >= sol.size()) return "";
    std::ostringstream out;
    out << model_value(x);
    return out.str();
}

}  // namespace LA
