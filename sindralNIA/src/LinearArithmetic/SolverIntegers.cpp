// The integer phase of the simplex solver: integral values by moving non-basic variables, cutting
// planes, the divisibility test, and branching (on the objective too while optimising).

#include "sindral/LinearArithmetic/Solver.hpp"

#include "sindral/SATEngine/SATSolver.hpp"
#include "Integrality.hpp"

namespace LA {

using sindral::Lit;

// ---- The integer phase -------------------------------------------------------------------------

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

}  // namespace LA
