#include "sindral/LinearArithmetic/Solver.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>

#include "sindral/SATEngine/SATSolver.hpp"
#include "sindral/LinearArithmetic/DebugFiles.hpp"
#include "support/Fatal.hpp"
#include "support/Process.hpp"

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

void Solver::initializeAfterParsing() {
    if (initialised) return;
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
        Lit l = database.literals[k];
        bnd_mng->insert(database.constraints[k], int(l), int(l ^ 1), tableau, basis);
    }
    while (touched.range() < tableau.rows()) touched.add_to_range();
    N = bnd_mng->n_variables();
    sol.resize(std::size_t(N));
    split_direction.resize(std::size_t(N), -1);
    split_count.resize(std::size_t(N), 0);
    bnd_mng->initialize(tableau, basis, touched);
    // The first propagation looks at every row.
    touched.clear();
    for (int r = 1; r < tableau.rows(); ++r)
        if (!basis.is_idle_row(r)) changed_rows.push_back(r);
    row_changed.assign(std::size_t(tableau.rows()), 1);
    initialised = true;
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
    for (int k = 0; k < touched.size(); ++k) {
        int t = touched.members[k];
        if (!row_changed[std::size_t(t)]) {
            row_changed[std::size_t(t)] = 1;
            changed_rows.push_back(t);
        }
    }
    touched.clear();
    note_candidate(r);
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

void Solver::update(int x, const XRational& v) {
    XRational delta = v - sol[std::size_t(x)];
    if (delta == XRational()) return;
    sol[std::size_t(x)] = v;
    for (Col_iterator it = tableau.col_iterator(x); !tableau.at_end(it); tableau.next(it)) {
        int r = tableau.row(it);
        int b = basis.basic(r);
        if (b == x) continue;
        // a_b·x_b + a·x + ... = 0: x_b moves by −a·Δ / a_b.
        Rational factor(tableau.value(it), tableau.value(r, b));
        factor.negate();
        XRational change = delta;
        change *= factor;
        sol[std::size_t(b)] += change;
        note_candidate(r);
    }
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
        // Rows of big numbers can make one check outlast the search's time limit.
        if ((selections & 63) == 0 && sat_solver.timeLimitPassed()) throw sindral::TimeLimitReached{};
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

// ---- The integer phase -------------------------------------------------------------------------

namespace {
bool isIntegral(const XRational& v) { return v.is_integer(); }

XRational floorOf(const XRational& v) {
    Rational f;
    floor_assign(f, v);
    return XRational(f);
}
}  // namespace

bool Solver::is_integer_var(int x) const {
    return x < database.sorts.size() && database.sorts[x] == INT;
}

bool Solver::is_fixed(int x) const {
    return has_bound(x, LOWER) && has_bound(x, UPPER) &&
           bound(x, LOWER) == bound(x, UPPER);
}

// Whether the non-basic y can move to t with every bound kept: its own and those of the basic
// variables of its rows.
bool Solver::can_move(int y, const XRational& t) {
    if (has_bound(y, LOWER) && t < bound(y, LOWER)) return false;
    if (has_bound(y, UPPER) && t > bound(y, UPPER)) return false;
    XRational delta = t - sol[std::size_t(y)];
    for (Col_iterator it = tableau.col_iterator(y); !tableau.at_end(it); tableau.next(it)) {
        int r = tableau.row(it);
        int b = basis.basic(r);
        if (b == y) continue;
        Rational factor(tableau.value(it), tableau.value(r, b));
        factor.negate();
        XRational v = delta;
        v *= factor;
        v += sol[std::size_t(b)];
        if ((has_bound(b, LOWER) && v < bound(b, LOWER)) ||
            (has_bound(b, UPPER) && v > bound(b, UPPER)))
            return false;
    }
    return true;
}

std::vector<int> Solver::non_integer_rows() const {
    std::vector<int> rows;
    for (int r = 1; r < tableau.rows(); ++r) {
        int x = basis.basic(r);
        if (!basis.is_idle_row(r) && is_integer_var(x) && !isIntegral(sol[std::size_t(x)])) rows.push_back(r);
    }
    return rows;
}

// Moves non-basic variables, within every bound, so that fractional integer basic variables
// become integral; a real variable can take up an infinitesimal that an integer one cannot.
bool Solver::repair_non_integral_values(const std::vector<int>& rows) {
    bool changed = false;
    for (int r : rows) {
        int x = basis.basic(r);
        if (isIntegral(sol[std::size_t(x)])) continue;
        const Integer ax = tableau.value(r, x);
        XRational f = floorOf(sol[std::size_t(x)]);
        XRational targets[2] = {f, f + XRational(1)};
        bool done = false;
        for (Row_iterator e = tableau.row_iterator(r); !done && !tableau.at_end(e); tableau.next(e)) {
            int y = tableau.column(e);
            if (y == x) continue;
            // update() below moves the values, never the row.
            const Integer ay = tableau.value(e);
            for (const XRational& target : targets) {
                // a_x·Δx + a_y·Δy = 0.
                XRational dy = target - sol[std::size_t(x)];
                Rational factor(ax, ay);
                factor.negate();
                dy *= factor;
                XRational t = sol[std::size_t(y)] + dy;
                if (is_integer_var(y) && !isIntegral(t)) continue;
                if (!can_move(y, t)) continue;
                update(y, t);
                changed = done = true;
                break;
            }
        }
    }
    return changed;
}

// A non-basic variable off its rational bounds is free to move towards one of them; it moves as far
// as the nearest of three things allows: that bound, the point where the row's basic variable
// becomes integral, or another basic variable meeting its bound (which then leaves the basis).
bool Solver::repair_non_basic_variables_not_assigned_to_rational_bounds() {
    bool changed = false;
    for (int r : non_integer_rows()) {
        int x = basis.basic(r);
        if (basis.is_idle_row(r) || isIntegral(sol[std::size_t(x)])) continue;
        bool moved = false;
        for (Row_iterator e = tableau.row_iterator(r); !moved && !tableau.at_end(e); tableau.next(e)) {
            int y = tableau.column(e);
            if (y == x || y >= N) continue;
            auto on_rational_bound = [&](Kind k) {
                return has_bound(y, k) && bound(y, k).delta().is_zero() && sol[std::size_t(y)] == bound(y, k);
            };
            if (on_rational_bound(LOWER) || on_rational_bound(UPPER)) continue;
            // x changes by -a_y/a_x per unit of y.
            Rational rate(tableau.value(e), tableau.value(r, x));
            rate.negate();
            for (Kind k : {LOWER, UPPER}) {
                if (!has_bound(y, k) || !bound(y, k).delta().is_zero()) continue;
                const bool up = k == UPPER;
                // The move of y that brings x to the integer it moves towards.
                const bool x_rises = (rate.sign() > 0) == up;
                XRational x_target = floorOf(sol[std::size_t(x)]);
                if (x_rises) x_target += XRational(1);
                XRational to_integer = x_target - sol[std::size_t(x)];
                Rational inverse(1);
                inverse /= rate;
                if (inverse.sign() < 0) inverse.negate();
                if (to_integer < XRational()) neg_assign(to_integer);
                to_integer *= inverse;
                XRational step;
                int leaving;
                bool limited = ratio_test(y, up, step, leaving);
                const bool basic_stops = limited && leaving >= 0 && step < to_integer;
                if (!basic_stops && (!limited || to_integer < step)) step = to_integer;
                if (step <= XRational()) continue;
                XRational target = sol[std::size_t(y)];
                if (up) target += step;
                else target -= step;
                update(y, target);
                if (basic_stops) pivot(basis.row_of(leaving), y);
                changed = moved = true;
                break;
            }
        }
    }
    return changed;
}

// Σ a_j·x_j = 0 with every non-fixed x_j integral: the fixed part must be divisible by the gcd of
// the other coefficients.
int Solver::gcd_test(int r) {
    Rational rhs;
    Integer g;
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        int y = tableau.column(it);
        if (is_fixed(y)) {
            rhs += Rational(tableau.value(it)) * bound(y, LOWER).standard();
            continue;
        }
        if (!is_integer_var(y)) return 0;
        g = gcd(g, tableau.value(it));
        if (g.is_one()) return 0;
    }
    if (g.is_zero() || !rhs.is_integer()) return 0;
    Rational quotient = rhs / Rational(g);
    if (quotient.is_integer()) return 0;
    start_explanation();
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        if (!is_fixed(tableau.column(it))) continue;
        explain_bound(tableau.column(it), LOWER);
        explain_bound(tableau.column(it), UPPER);
    }
    return -int(inconsistency_explanation.size());
}

int Solver::enforce_integrality() {
    std::vector<int> rows = non_integer_rows();
    check_non_integer(rows);
    if (!rows.empty() && repair_non_integral_values(rows)) rows = non_integer_rows();
    check_non_integer(rows);
    // Passes of cuts while rows admit them, within a budget: every pass cuts the current point
    // off and restores feasibility, which moves the values. A cut lives until the search
    // backtracks past it, as a row and a column of the tableau (the dense one grows with their
    // square): in a long search at one depth, beyond a number in proportion to the problem, only
    // branching goes on.
    const std::size_t cut_room = 4 * std::size_t(num_problem_vars) + 64;
    int passes = 0, total = 0;
    while (!rows.empty() && cut_rhs.size() < cut_room) {
        int admitted = 0;
        for (auto it = rows.rbegin(); it != rows.rend() && cut_rhs.size() < cut_room; ++it) {
            if (!is_row_ok_for_cut(*it) && !is_row_ok_for_cut2(*it)) continue;
            ++admitted;
            // A cut without variables is a row that cannot hold on its own.
            if (compute_cut(*it))
                if (int k = row_conflict(tableau.rows() - 1, false); k < 0) return k;
        }
        if (admitted == 0) break;
        if (int k = check_consistency_in_reals(); k < 0) return k;
        if (omt) {
            XRational opt;
            optimize(OBJ, opt);
        }
        total += admitted;
        ++passes;
        rows = non_integer_rows();
        check_non_integer(rows);
        if (total > 20 || passes > 8) break;
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (int k = gcd_test(*it); k < 0) return k;
    // The basic variable farthest from an integer; among equals, the row with fewer free entries.
    // While optimising, the objective's own row is branched on only when it is the last one left.
    int best = -1;
    XRational best_distance;
    std::size_t best_free = 0;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        int x = basis.basic(*it);
        if (omt && x == OBJ) continue;
        XRational f = floorOf(sol[std::size_t(x)]);
        XRational dlow = sol[std::size_t(x)] - f;
        XRational dupp = XRational(1) - dlow;
        XRational d = dupp < dlow ? dupp : dlow;
        std::size_t free = 0;
        for (Row_iterator e = tableau.row_iterator(*it); !tableau.at_end(e); tableau.next(e)) free += is_fixed(tableau.column(e)) ? 0 : 1;
        if (best < 0 || d > best_distance || (free < best_free && !best_distance.delta().is_zero())) {
            best = x;
            best_distance = d;
            best_free = free;
        }
    }
    if (best < 0 && !rows.empty()) best = OBJ;
    if (best < 0)
        for (int x = 1; x < num_problem_vars && best < 0; ++x)
            if (is_integer_var(x) && !isIntegral(sol[std::size_t(x)])) best = x;
    if (best < 0) return 0;
    // While optimising, a variable branched on again and again (a row that stays fractional
    // whatever value an unbounded variable takes) gives way to the objective: every branching on
    // the objective narrows its range, which is finite, so the search ends.
    constexpr int objective_branching_after = 16;
    if (omt && best != OBJ && split_count[std::size_t(best)] >= objective_branching_after && split_objective()) return 2;
    split(best);
    return 2;
}

// A branching that narrows the objective's range: below its value and at or above it, or, at the
// lowest value of the range, that value alone and above. The lower side is tried first.
bool Solver::split_objective() {
    if (OBJ >= N || !has_bound(OBJ, LOWER) || !has_bound(OBJ, UPPER) || is_fixed(OBJ)) return false;
    XRational v = sol[std::size_t(OBJ)];
    if (!isIntegral(v)) {
        split(OBJ);
        return true;
    }
    XRational one(1), at = v - one;
    auto narrows = [&](const XRational& s) { return s < bound(OBJ, UPPER) && s + one > bound(OBJ, LOWER); };
    if (!narrows(at)) at = v;
    if (!narrows(at)) return false;
    Constraint c;
    for (const auto& k : bnd_mng->term(OBJ)) c.coefficients.insert(k.value, k.index);
    c.constant = at.standard();
    int var = sat_solver.newSplitVariable(sindral::SATSolver::LAInteger);
    split_direction[std::size_t(OBJ)] = 1;
    ++split_count[std::size_t(OBJ)];
    sat_solver.setPhase(unsigned(var), true);
    Lit l = database.literal(c, var);
    if (int(sindral::litVar(l)) == var) bnd_mng->insert(OBJ, at, int(l), int(l ^ 1));
    note_objective_branching(var);
    split_literal = l;
    return true;
}

// ---- Cuts --------------------------------------------------------------------------------------

bool Solver::at_lower(int y) const {
    return y < N && has_bound(y, LOWER) && sol[std::size_t(y)] == bound(y, LOWER);
}

bool Solver::at_upper(int y) const {
    return has_bound(y, UPPER) && sol[std::size_t(y)] == bound(y, UPPER);
}

// The basic variable is an integer variable at a fractional value and every other entry sits at
// a bound; the first test also wants no infinitesimal anywhere.
bool Solver::is_row_ok_for_cut(int r) const {
    int x = basis.basic(r);
    const XRational& v = sol[std::size_t(x)];
    if (!is_integer_var(x) || !v.delta().is_zero() || v.standard().is_integer()) return false;
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        int y = tableau.column(it);
        if (y == x) continue;
        if (!sol[std::size_t(y)].delta().is_zero() || !(at_lower(y) || at_upper(y))) return false;
    }
    return true;
}

bool Solver::is_row_ok_for_cut2(int r) const {
    int x = basis.basic(r);
    if (!is_integer_var(x) || sol[std::size_t(x)].standard().is_integer()) return false;
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        int y = tableau.column(it);
        if (y != x && !at_lower(y) && !at_upper(y)) return false;
    }
    return true;
}

// The mixed-integer cut of row r: with x = x0 + Σ f_j·t_j, t_j ≥ 0 the distance of y_j from the
// rational part of the bound it sits at, and f0 the fractional part of x0, every point with x
// integral has Σ g_j·t_j ≥ 1; the current point has every t_j infinitesimal. Written over the
// variables it reads Σ c_j·y_j ≤ acc − 1, acc being Σ c_j·y_j now. Bounds carry infinitesimals
// only as δ of strict bounds, lower ones upwards and upper ones downwards, so each t_j ≥ 0 holds
// for every solution.
bool Solver::compute_cut(int r) {
    int x = basis.basic(r);
    const Integer ax = tableau.value(r, x);
    Rational f0 = sol[std::size_t(x)].standard();
    f0.fractional_part();
    Rational m0 = Rational(1) - f0;
    std::vector<CutBound> why;
    Constraint cut;
    XRational acc;
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        int y = tableau.column(it);
        if (y == x) continue;
        Rational fj(tableau.value(it), ax);
        fj.negate();
        bool up = at_upper(y);
        // The integral formula needs t_j integral: an integer variable at an integral bound.
        bool integral = is_integer_var(y) && sol[std::size_t(y)].is_integer();
        if (integral) fj.fractional_part();
        if (up) {
            why.push_back({y, UPPER});
            if (at_lower(y)) {                 // Fixed: t_j is 0 in every solution.
                why.push_back({y, LOWER});
                continue;
            }
        } else {
            why.push_back({y, LOWER});
        }
        if (fj.is_zero()) continue;
        Rational c;
        if (!up) {
            if (integral) c = fj > m0 ? (fj - Rational(1)) / f0 : -fj / m0;
            else c = fj.sign() > 0 ? -fj / m0 : fj / f0;
        } else {
            if (integral) c = fj > f0 ? (Rational(1) - fj) / m0 : fj / f0;
            else c = fj.sign() > 0 ? fj / f0 : -fj / m0;
        }
        XRational t = sol[std::size_t(y)];
        t *= c;
        acc += t;
        cut.coefficients.insert(c, y);
    }
    cut.relation = LE;
    cut.constant = acc.standard() - Rational(1);
    if (!cut.coefficients.empty()) {
        Integer den(1), num(1);
        cut.normalize(den, num);
        acc *= Rational(den, num);
        if (cut.takes_integer_values(database.sorts)) cut.strengthen();
    }
    int s = add_variable();
    XRational rhs(cut.constant);
    sol.push_back(acc);
    split_direction.push_back(-1);
    add_row(s, cut.coefficients);
    note_candidate(tableau.rows() - 1);
    cut_rhs.push_back(rhs);
    cut_prt.push_back(check_btrck.back() - 1);
    cut_explanations.push_back(std::move(why));
    ++cuts_made_;
    sol_outdated = true;
    return cut.coefficients.empty();
}

// Removes the newest cut: its variable is made basic (if a pivot took it out, it goes back in,
// the leaving variable put on a bound it breaks), its row moves to the end and goes.
void Solver::delete_last_cut() {
    int s = int(sol.size()) - 1;
    if (!basis.is_basic(s)) {
        int q = tableau.row(tableau.col_iterator(s));
        int b = basis.basic(q);
        if (has_bound(b, LOWER) && sol[std::size_t(b)] < bound(b, LOWER))
            pivot_and_update(q, b, s, bound(b, LOWER));
        else if (has_bound(b, UPPER) && sol[std::size_t(b)] > bound(b, UPPER))
            pivot_and_update(q, b, s, bound(b, UPPER));
        else
            pivot(q, s);
    }
    int q = basis.row_of(s);
    tableau.swap_rows(q, tableau.rows() - 1);
    basis.swap_rows(q, tableau.rows() - 1);
    if (q != tableau.rows() - 1) {
        note_candidate(q);
        if (!row_changed[std::size_t(q)]) {
            row_changed[std::size_t(q)] = 1;
            changed_rows.push_back(q);
        }
    }
    tableau.clear_last_row();
    tableau.remove_last_row();
    tableau.remove_last_column();
    basis.remove_last_variable();
    sol.pop_back();
    split_direction.pop_back();
    cut_rhs.pop_back();
    cut_prt.pop_back();
    cut_explanations.pop_back();
    sol_outdated = true;
}

// A fresh SAT variable for x <= floor(value); its phase picks the side tried first: the nearer
// one at first, then alternating on later branchings of the same variable.
void Solver::split(int x) {
    XRational f = floorOf(sol[std::size_t(x)]);
    XRational dlow = sol[std::size_t(x)] - f;
    XRational dupp = XRational(1) - dlow;
    // The term the variable stands for: x itself, or the term of a slack variable.
    Constraint c;
    for (const auto& k : bnd_mng->term(x)) c.coefficients.insert(k.value, k.index);
    c.constant = f.standard();
    int v = sat_solver.newSplitVariable(sindral::SATSolver::LAInteger);
    ++split_count[std::size_t(x)];
    int& d = split_direction[std::size_t(x)];
    int p = d == -1 ? (dlow < dupp ? 1 : 0) : (d == 0 ? 1 : 0);
    d = p;
    sat_solver.setPhase(unsigned(v), p == 1);
    Lit l = database.literal(c, v);
    if (int(sindral::litVar(l)) == v) bnd_mng->insert(x, f, int(l), int(l ^ 1));
    if (x == OBJ) note_objective_branching(v);
    split_literal = l;
}

void Solver::note_objective_branching(int v) {
    if (objective_branchings.size() <= std::size_t(v)) objective_branchings.resize(std::size_t(v) + 1, 0);
    objective_branchings[std::size_t(v)] = 1;
}

// ---- The consistency request -------------------------------------------------------------------

int Solver::check_consistency(int internal) {
    if (!initialised) initializeAfterParsing();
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

// ---- Optimisation ------------------------------------------------------------------------------

// How far the non-basic y can move (up or down) before a bound stops it: its own bound, or the
// bound of a basic variable of its column, which then leaves (smallest number on ties). False
// when nothing stops it.
bool Solver::ratio_test(int y, bool up, XRational& step, int& leaving) {
    bool limited = false;
    leaving = -1;
    const Kind own = up ? UPPER : LOWER;
    if (has_bound(y, own)) {
        step = up ? bound(y, own) - sol[std::size_t(y)] : sol[std::size_t(y)] - bound(y, own);
        limited = true;
    }
    for (Col_iterator it = tableau.col_iterator(y); !tableau.at_end(it); tableau.next(it)) {
        int r = tableau.row(it);
        int b = basis.basic(r);
        if (b == y) continue;
        // b moves by −a/a_b per unit of y.
        Rational rate(tableau.value(it), tableau.value(r, b));
        rate.negate();
        if (!up) rate.negate();
        const Kind stop = rate.sign() > 0 ? UPPER : LOWER;
        if (!has_bound(b, stop)) continue;
        XRational room = rate.sign() > 0 ? bound(b, stop) - sol[std::size_t(b)] : sol[std::size_t(b)] - bound(b, stop);
        Rational inverse(1);
        inverse /= rate;
        if (inverse.sign() < 0) inverse.negate();
        room *= inverse;
        if (!limited || room < step || (room == step && leaving >= 0 && b < leaving)) {
            step = room;
            leaving = b;
            limited = true;
        }
    }
    return limited;
}

bool Solver::optimize(int x, XRational& opt) {
    bool bounded = minimise(x, opt);
#ifndef NDEBUG
    if (bounded && outside_checks() && !ok_optimality(x, opt)) {
        std::cout.flush();
        std::abort();
    }
#endif
    return bounded;
}

bool Solver::minimise(int x, XRational& opt) {
    for (int steps = 1;; ++steps) {
        if ((steps & 63) == 0 && sat_solver.timeLimitPassed()) throw sindral::TimeLimitReached{};
        if (!basis.is_basic(x)) {
            XRational step;
            int leaving;
            if (!ratio_test(x, false, step, leaving)) return false;
            update(x, sol[std::size_t(x)] - step);
            if (leaving < 0) {
                opt = sol[std::size_t(x)];
                return true;
            }
            pivot(basis.row_of(leaving), x);
            continue;
        }
        int r = basis.row_of(x);
        const Integer ax = tableau.value(r, x);
        // x = −Σ (a_y / a_x)·y: the smallest y that can move to lower x enters.
        int entering = -1;
        bool up = false;
        for (Row_iterator e = tableau.row_iterator(r); !tableau.at_end(e); tableau.next(e)) {
            int y = tableau.column(e);
            if (y == x) continue;
            bool raise = (tableau.value(e).sign() > 0) == (ax.sign() > 0);   // Raising y lowers x.
            bool can = raise ? !has_bound(y, UPPER) || sol[std::size_t(y)] < bound(y, UPPER)
                             : !has_bound(y, LOWER) || sol[std::size_t(y)] > bound(y, LOWER);
            if (can && (entering < 0 || y < entering)) {
                entering = y;
                up = raise;
            }
        }
        if (entering < 0) {
            opt = sol[std::size_t(x)];
            return true;
        }
        XRational step;
        int leaving;
        if (!ratio_test(entering, up, step, leaving)) return false;
        update(entering, up ? sol[std::size_t(entering)] + step : sol[std::size_t(entering)] - step);
        if (leaving >= 0) pivot(basis.row_of(leaving), entering);
    }
}

// A consistent integral leaf in optimisation mode: store the model, then ask for one whose
// objective is at least 1 lower, again and again, until a conflict proves that none exists under
// the current assignment or a branching is needed. The objective's upper-bound atom (an input
// unit) is what tightens, so a model already found is never lost.
int Solver::store_and_improve() {
    for (;;) {
        another_min_solution = solution_found = true;
        compute_solution_and_epsilon(true);
        optimal_sol.assign(std::size_t(num_problem_vars), Rational());
        for (int i = 1; i < num_problem_vars; ++i) optimal_sol[std::size_t(i)] = model_value(i);
        // Out of time: the engine records this model and ends its search at the next step.
        if (sat_solver.timeLimitPassed()) return 0;
        if (all_min_solutions && has_bound(OBJ, LOWER) && sol[OBJ] == bound(OBJ, LOWER)) {
            // Every model of this cost is wanted: block exactly the current bounds.
            inconsistency_explanation.clear();
            auto add = [&](Lit l) {
                if (std::find(inconsistency_explanation.begin(), inconsistency_explanation.end(), l) == inconsistency_explanation.end())
                    inconsistency_explanation.push_back(l);
            };
            for (int i = 1; i < N; ++i) {
                if (has_bound(i, LOWER)) add(bound_lit(i, LOWER));
                if (has_bound(i, UPPER)) add(bound_lit(i, UPPER));
            }
            return -int(inconsistency_explanation.size());
        }
        // The upper-bound atom asserted at level 0 on the objective; a branching on the objective
        // is never it, whatever level it reached.
        Lit bound_lit = 0;
        const sindral::Model& model = sat_solver.assignment();
        for (const Bound_manager::Literal& b : bnd_mng->literals(OBJ, UPPER)) {
            Lit l = Lit(b.id);
            auto var = sindral::litVar(l);
            bool branching = std::size_t(var) < objective_branchings.size() && objective_branchings[std::size_t(var)];
            if ((l & 1) && !branching && model.isTrue(l) && model.varInfo[int32_t(var)].level == 0) bound_lit = l;
        }
        if (bound_lit == 0) return 0;
        Rational next = optimal_sol[OBJ];
        next -= 1;
        XRational val(next);
        bnd_mng->tighten(bnd_mng->reference(int(bound_lit)), val);
        database.update_objective(bound_lit, next);
        // A basic objective above its new bound is noted before anything returns, so the next
        // check repairs it whatever this one answers.
        if (basis.is_basic(OBJ)) note_candidate(basis.row_of(OBJ));
        if (int k = objective_bounds_cross(); k < 0) return k;
        // The model sits on the objective's lower bound while another upper bound (a branching on
        // the objective) is the best one: nothing lower exists under these bounds either.
        if (has_bound(OBJ, LOWER) && bound(OBJ, LOWER) > val) {
            inconsistency_explanation = {this->bound_lit(OBJ, LOWER), bound_lit};
            return -2;
        }
        if (!basis.is_basic(OBJ) && sol[OBJ] > bound(OBJ, UPPER)) update(OBJ, bound(OBJ, UPPER));
        int r = check_consistency_in_reals();
        if (r < 0) return r;
        XRational opt;
        optimize(OBJ, opt);
        r = enforce_integrality();
        if (r != 0) return r;
        set_non_basic_variables_to_zero();
    }
}

// The objective's upper bound moved below its lower bound: nothing better exists. Both literals
// are input units, so the engine ends its search with the stored model.
int Solver::objective_bounds_cross() {
    if (!has_bound(OBJ, LOWER) || !has_bound(OBJ, UPPER) || !(bound(OBJ, UPPER) < bound(OBJ, LOWER))) return 0;
    inconsistency_explanation = {bound_lit(OBJ, LOWER), bound_lit(OBJ, UPPER)};
    return -2;
}

// The objective is an integer variable: the best value is kept exactly, whatever its size.
void Solver::recordObjective() { recorded_objective = optimal_sol[OBJ]; }

bool Solver::objectiveBelowRecorded() { return solution_found && optimal_sol[OBJ] < recorded_objective; }

// The small form ends at 2^62 - 1; a big numerator may still fit the word.
bool Solver::objectiveValue(int64_t& value) {
    const Integer n = recorded_objective.numerator();
    if (n.is_small()) value = n.small_value();
    else if (mpz_fits_slong_p(n.big_value())) value = mpz_get_si(n.big_value());
    else return false;
    return true;
}

std::string Solver::objectiveText() { return recorded_objective.numerator().to_string(); }

std::string Solver::optimalValue(const std::string& name) {
    int x = database.variable(name);
    if (x < 0 || std::size_t(x) >= optimal_sol.size()) return "";
    std::ostringstream out;
    out << optimal_sol[std::size_t(x)];
    return out.str();
}

// ---- Propagation and explanation ---------------------------------------------------------------

int Solver::theoryPropagate(int) {
    first_propagation = last_propagation = 0;
    if (status != SAT) return 0;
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
// variable, so models show fewer arbitrary numbers.
void Solver::set_non_basic_variables_to_zero() {
    const XRational zero;
    for (int v = 1; v < N; ++v) {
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

// ---- Self-checks -------------------------------------------------------------------------------

bool Solver::ok() const {
    if (bnd_mng && !bnd_mng->ok()) return false;
    if (!initialised) return true;
    if (!tableau.ok() || !basis.ok()) return false;
    if (basis.rows() != tableau.rows() || tableau.row_size(0) != 0) {
        std::cout << "the basis and the tableau disagree on the rows, or row 0 has entries\n";
        return false;
    }
    std::size_t cuts = cut_rhs.size();
    if (sol.size() != std::size_t(N) + cuts || cut_prt.size() != cuts || cut_explanations.size() != cuts ||
        std::size_t(tableau.columns()) != sol.size()) {
        std::cout << "cuts: sizes of the cut records, values and columns disagree\n";
        return false;
    }
    for (std::size_t k = 1; k < cuts; ++k)
        if (cut_prt[k] < cut_prt[k - 1]) {
            std::cout << "cuts: cut " << k << " made before cut " << k - 1 << "\n";
            return false;
        }
    for (int r = 1; r < tableau.rows(); ++r) {
        int b = basis.basic(r);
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
        if (violates(b) && (candidate_mark.size() <= std::size_t(r) || !candidate_mark[std::size_t(r)])) {
            std::cout << "row " << r << ": its basic variable breaks a bound unnoticed\n";
            return false;
        }
        XRational sum;
        for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
            int y = tableau.column(it);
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

bool Solver::ok_by_outside_solver() {
    if (status == UNDECIDED) return true;
    std::vector<Lit> lits;
    if (status == SAT) {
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
    std::vector<char> listed(std::size_t(tableau.rows()), 0);
    for (int r : rows) {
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
    if (!ok_non_integer(rows)) {
        std::cout.flush();
        std::abort();
    }
#endif
}

// The outside solver costs a process per optimisation step, too much for time-limited runs, so
// the debug checks ask for it by the environment (SINDRAL_OUTSIDE_CHECKS=1).
bool Solver::outside_checks() {
    static const bool wanted = [] {
        const char* v = std::getenv("SINDRAL_OUTSIDE_CHECKS");
        return v != nullptr && std::strcmp(v, "1") == 0 && support::findProgram("z3").has_value();
    }();
    return wanted;
}

// Only a problem variable at a value without infinitesimal part is checked: the objective always
// is one, and an optimum with δ has no rational counterpart to compare.
bool Solver::ok_optimality(int x, const XRational& opt) {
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
    if (!initialised) return;
    for (int r = 1; r < basis.rows(); ++r) {
        out << "Row " << r << " has basic variable ";
        print_name(out, basis.basic(r));
        out << "\n";
    }
}

void Solver::print_bounds(std::ostream& out) const {
    out << "Bounds\n";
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
    for (Lit l : assignment) {
        database.print(out, l);
        out << "\n";
    }
}

void Solver::print_cuts(std::ostream& out) const { out << "Cuts\n<unavailable>\n"; }

long Solver::statistics_row_size() const {
    long entries = 0;
    for (int r = 1; r < tableau.rows(); ++r)
        if (!basis.is_idle_row(r)) entries += tableau.row_size(r);
    return entries;
}

int Solver::statistics_propagable() const {
    int rows = 0;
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
