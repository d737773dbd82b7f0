// The integer phase of the simplex solver: integral values by moving non-basic variables, cutting
// planes, the divisibility test, and branching (on the objective too while optimising).

#include "sindral/LinearArithmetic/Solver.hpp"

#include "sindral/LinearArithmetic/IntegerDecision.hpp"
#include "sindral/SATEngine/SATSolver.hpp"
#include "Integrality.hpp"

#include <algorithm>
#include <map>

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
        note_work(tableau.row_size(r));                     // The coefficient of b is looked up in the row.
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
            // Every entry may walk its column twice: many long rows take long.
            check_time_limit();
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

// Σ a_j·x_j = 0 split in two parts: the integer variables that are not fixed, whose sum is a
// multiple of the gcd g of their coefficients in every integral solution, and the others (real
// variables, fixed ones, cut variables), whose sum the bounds confine to an interval. With no
// multiple of g in that interval no integral solution keeps those bounds: they are the conflict.
// Branching alone cannot find this when the integer variables are unbounded (x + y strictly
// between two integers, with x and y free, is split forever).
// With bounded_apart the integer variables bounded on both sides join the rest: the multiples of
// the others' gcd, often larger, must then meet the interval of a sum of bounded remainders.
int Solver::gcd_test(int r, bool bounded_apart) {
    Integer g;
    XRational low, high;                       // The rest's sum lies in [low, high].
    auto apart = [&](int y) {
        return !is_integer_var(y) || is_fixed(y) || (bounded_apart && has_bound(y, LOWER) && has_bound(y, UPPER));
    };
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        int y = tableau.column(it);
        const Integer& a = tableau.value(it);
        if (!apart(y)) {
            g = gcd(g, a);
            continue;
        }
        const bool positive = a.sign() > 0;
        const Kind below = positive ? LOWER : UPPER, above = positive ? UPPER : LOWER;
        if (!has_bound(y, below) || !has_bound(y, above)) return 0;
        XRational l = bound(y, below), h = bound(y, above);
        l *= Rational(a);
        h *= Rational(a);
        low += l;
        high += h;
    }
    if (g.is_zero()) return 0;
    // The integer part, minus the rest, lies in [-high, -low]; its first multiple of g at or
    // above -high is g·ceil(-high/g), and ceil(v) = -floor(-v).
    XRational first = high;
    first *= Rational(Integer(1), g);
    first = floorOf(first);
    neg_assign(first);
    first *= Rational(g);
    neg_assign(low);
    if (first <= low) return 0;
    start_explanation();
    for (Row_iterator it = tableau.row_iterator(r); !tableau.at_end(it); tableau.next(it)) {
        int y = tableau.column(it);
        if (!apart(y)) continue;
        explain_bound(y, LOWER);
        explain_bound(y, UPPER);
    }
    return -int(inconsistency_explanation.size());
}

namespace {

// f += m·g.
void add_multiple(Form& f, const Rational& m, const Form& g) {
    for (const auto& [x, a] : g.c) {
        Rational t = a;
        t *= m;
        Rational& e = f.c[x];
        e += t;
        if (e.is_zero()) f.c.erase(x);
    }
    Rational t = g.k;
    t *= m;
    f.k += t;
    f.why.insert(f.why.end(), g.why.begin(), g.why.end());
    std::sort(f.why.begin(), f.why.end());
    f.why.erase(std::unique(f.why.begin(), f.why.end()), f.why.end());
}

// f with x replaced by its form e (f without x, plus f's coefficient of x times e).
void replace(Form& f, int x, const Form& e) {
    auto it = f.c.find(x);
    if (it == f.c.end()) return;
    Rational a = it->second;
    f.c.erase(it);
    add_multiple(f, a, e);
}

// The combination of a lower bound p = a·x + P >= 0 and an upper bound n = -b·x + Q >= 0 of x
// (a, b > 0) that eliminates x: b·(a·x + P) + a·(-b·x + Q) = b·P + a·Q.
Form eliminated_by(const Form& p, const Form& n, int x) {
    Rational a = p.c.at(x), b = -n.c.at(x);
    Form f;
    add_multiple(f, b, p);
    add_multiple(f, a, n);
    f.c.erase(x);
    return f;
}

// An integer equation f = 0 with integer coefficients, solved one step: the first variable of
// coefficient ±1 (unit set), else the variable y of the least coefficient in absolute value.
std::pair<int, bool> unit_or_least(const Form& f) {
    int y = -1;
    for (const auto& [x, a] : f.c) {
        if (a == 1 || a == -1) return {x, true};
        if (y < 0 || compare(a.sign() < 0 ? -a : a, f.c.at(y).sign() < 0 ? -f.c.at(y) : f.c.at(y)) < 0) y = x;
    }
    return {y, false};
}

// For y of unit_or_least without a unit coefficient: f is made to have m > 0 at y, and the
// result is y = t - Σ floor(a_x/m)·x - floor(k/m) with the new integer variable t, which turns f
// into m·t plus coefficients below m, so that repeating it ends at a unit coefficient (the gcd is
// 1) or shows that the equation has no integral solution.
Form lowered(Form& f, int y, int t) {
    if (f.c.at(y).sign() < 0) {
        for (auto& [x, a] : f.c) a.negate();
        f.k.negate();
    }
    const Rational m = f.c.at(y);
    Form e;
    e.c[t] = Rational(1);
    for (const auto& [x, a] : f.c) {
        if (x == y) continue;
        Rational q(Rational(a / m).floor());
        q.negate();
        if (!q.is_zero()) e.c[x] = q;
    }
    e.k = Rational(Rational(f.k / m).floor());
    e.k.negate();
    return e;
}

// The lcm L of the denominators of f's coefficients and the gcd g of their L-multiples.
void scale(const Form& f, Integer& L, Integer& g) {
    L = Integer(1);
    for (const auto& [x, a] : f.c) L = lcm(L, a.denominator());
    g = Integer(0);
    for (const auto& [x, a] : f.c) {
        Rational t = a;
        t *= L;
        g = gcd(g, t.numerator());
    }
}

// f scaled by a positive number so that its coefficients are coprime integers (the same
// constraint, with small numbers).
void normalise(Form& f) {
    if (f.c.empty()) return;
    Integer L, g;
    scale(f, L, g);
    Rational m(L, g);
    for (auto& [x, a] : f.c) a *= m;
    f.k *= m;
}

// Σ c_x·x + k >= 0 (> 0) over integer variables alone, as the same with coprime integer
// coefficients and the constant rounded down, non-strict: what integral points satisfy.
void round_down(Form& f) {
    if (f.c.empty()) return;
    normalise(f);
    // Σ a_x·x >= -k: >= ceil(-k), or >= floor(-k) + 1 when strict; so k becomes floor(k), or
    // ceil(k) - 1 when strict.
    Rational down(f.k.floor());
    if (f.strict && f.k.is_integer()) down -= 1;
    f.k = down;
    f.strict = false;
}

bool fails(const Form& f) {
    return f.c.empty() && (f.k.sign() < 0 || (f.strict && f.k.is_zero()));
}

}  // namespace

// An exact look at the bounds as they stand, for integrality that branching cannot reach: a
// family of unbounded integer variables can keep a term strictly between two integers by way of
// real variables (x < r < y < x + 1), and every branching then only moves the family along.
// The bounds read as constraints over the problem variables; the equations among them
// eliminate real variables and integer ones of coefficient ±1; the other real variables go by
// Fourier-Motzkin elimination, which over the reals is exact; then the integer ones, each
// constraint rounded to what integral points satisfy. A constraint without variables that
// fails is a conflict of the bounds it came from. Small problems only, and a bounded number of
// constraints made: beyond them the test says nothing.
int Solver::projection_test() {
    constexpr int most_variables = 256;
    constexpr std::size_t most_constraints = 2000, most_made = 20000;
    if (N > most_variables) return 0;
    std::size_t made = 0;
    // Integer variables: the problem's, and from N on those that equations introduce.
    auto is_int_var = [&](int x) { return x >= N || (x < num_problem_vars && is_integer_var(x)); };
    int fresh = N;
    auto form_of = [&](int v) {
        Form f;
        for (const auto& b : bnd_mng->term(v)) f.c[b.index] = b.value;
        f.why.push_back(v);
        return f;
    };
    auto explain = [&](const Form& f) {
        start_explanation();
        for (int v : f.why) {
            if (has_bound(v, LOWER)) explain_bound(v, LOWER);
            if (has_bound(v, UPPER)) explain_bound(v, UPPER);
        }
        return -int(inconsistency_explanation.size());
    };
    std::vector<Form> equations, constraints;
    for (int v = 1; v < N; ++v) {
        if (omt && v == OBJ) continue;
        if (is_fixed(v) && bound(v, LOWER).delta().is_zero()) {
            Form f = form_of(v);
            f.k = -bound(v, LOWER).standard();
            equations.push_back(std::move(f));
            continue;
        }
        // term >= c, > c for c + δ; c - δ says less than term >= c and is left out.
        if (has_bound(v, LOWER) && bound(v, LOWER).delta().sign() >= 0) {
            Form f = form_of(v);
            f.k = -bound(v, LOWER).standard();
            f.strict = bound(v, LOWER).delta().sign() > 0;
            constraints.push_back(std::move(f));
        }
        if (has_bound(v, UPPER) && bound(v, UPPER).delta().sign() <= 0) {
            Form f;
            add_multiple(f, Rational(-1), form_of(v));
            f.k = bound(v, UPPER).standard();
            f.strict = bound(v, UPPER).delta().sign() < 0;
            constraints.push_back(std::move(f));
        }
    }
    // The equations, one by one: each with the variables eliminated so far replaced.
    std::map<int, Form> eliminated;
    for (Form& f : equations) {
        for (const auto& [x, e] : eliminated) replace(f, x, e);
        if (f.c.empty()) {
            if (!f.k.is_zero()) return explain(f);
            continue;
        }
        int pivot = -1;
        for (const auto& [x, a] : f.c)
            if (!is_int_var(x)) { pivot = x; break; }
        // Over integers alone: with coprime integer coefficients the constant must be an integer,
        // and a variable of coefficient ±1 is an integer sum of the others. Without one, the
        // variable y of the least coefficient m > 1 is written y = t - Σ floor(a_x/m)·x -
        // floor(k/m) with a new integer t, which leaves every other coefficient below m: the
        // least coefficient falls until it is 1 (the gcd is 1), or the constant shows the
        // equation has no integral solution.
        while (pivot < 0 && !f.c.empty()) {
            normalise(f);
            if (!f.k.is_integer()) return explain(f);
            const auto [y, unit] = unit_or_least(f);
            if (unit) {
                pivot = y;
                break;
            }
            Form e = lowered(f, y, fresh++);
            replace(f, y, e);
            for (auto& [x, g] : eliminated) replace(g, y, e);
            eliminated.emplace(y, std::move(e));
        }
        if (f.c.empty()) {
            if (!f.k.is_zero()) return explain(f);
            continue;
        }
        // pivot = -(f - a·pivot) / a.
        Rational inverse(-1);
        inverse /= f.c.at(pivot);
        f.c.erase(pivot);
        Form e;
        add_multiple(e, inverse, f);
        for (auto& [x, g] : eliminated) replace(g, pivot, e);
        eliminated.emplace(pivot, std::move(e));
    }
    std::vector<Form> current;
    for (Form& f : constraints) {
        for (const auto& [x, e] : eliminated) replace(f, x, e);
        if (fails(f)) return explain(f);
        if (!f.c.empty()) current.push_back(std::move(f));
    }
    // Fourier-Motzkin: real variables first, then integer ones; a constraint over integer
    // variables alone is rounded first.
    for (;;) {
        for (Form& f : current) {
            bool integral = true;
            for (const auto& [x, a] : f.c) integral = integral && is_int_var(x);
            if (integral) round_down(f);
            if (fails(f)) return explain(f);
        }
        // The variable with the fewest combinations, real ones before integer ones.
        std::map<int, std::pair<std::size_t, std::size_t>> signs;
        for (const Form& f : current)
            for (const auto& [x, a] : f.c) (a.sign() > 0 ? signs[x].first : signs[x].second) += 1;
        if (signs.empty()) return 0;
        int x = -1;
        std::pair<bool, std::size_t> best;
        for (const auto& [y, n] : signs) {
            std::pair<bool, std::size_t> cost{is_int_var(y), n.first * n.second};
            if (x < 0 || cost < best) { x = y; best = cost; }
        }
        std::vector<Form> next, up, down;
        for (Form& f : current) {
            auto it = f.c.find(x);
            if (it == f.c.end()) next.push_back(std::move(f));
            else (it->second.sign() > 0 ? up : down).push_back(std::move(f));
        }
        made += up.size() * down.size();
        if (next.size() + up.size() * down.size() > most_constraints || made > most_made) return 0;
        for (const Form& p : up)
            for (const Form& n : down) {
                Form f = eliminated_by(p, n, x);
                f.strict = p.strict || n.strict;
                normalise(f);
                next.push_back(std::move(f));
            }
        current = std::move(next);
    }
}

namespace {

// ceil(q) and floor(q) of a rational, as rationals.
Rational floor_of(const Rational& q) { return Rational(q.floor()); }
Rational ceil_of(const Rational& q) {
    Rational m = q;
    m.negate();
    Rational r(m.floor());
    r.negate();
    return r;
}

// The value of f's linear part plus its constant at a point; variables it lacks there count 0.
Rational value_at(const Form& f, const std::map<int, Rational>& point) {
    Rational v = f.k;
    for (const auto& [x, a] : f.c)
        if (auto it = point.find(x); it != point.end()) v += a * it->second;
    return v;
}

// An exact decision of a small system over the integers alone: equations Σ a_x·x + k = 0 and
// constraints Σ a_x·x + k >= 0 (> 0 when strict), every variable an integer. Equations go by
// substitution (a variable of coefficient ±1, or a new integer variable that lowers the least
// coefficient); a variable is then eliminated from the constraints exactly when every lower or
// every upper coefficient is 1, and otherwise by its dark shadow, whose integral points always
// extend, together with the splinters: the equations that a point outside the dark shadow meets
// for some lower bound. An integral point comes back with every variable of the system; work is
// counted in constraints made, and past the budget the answer is unknown. The time limit is
// asked by the coefficients walked (see Decision_check).
class Integer_decision {
public:
    using Answer = Integer_answer;
    using enum Integer_answer;
    Integer_decision(int fresh, std::size_t most_constraints, std::size_t most_made, Decision_check& check)
        : fresh_(fresh), most_constraints_(most_constraints), most_made_(most_made), check_(check) {}

    Answer solve(std::vector<Form> equations, std::vector<Form> constraints, std::map<int, Rational>& point,
                 int depth = 0) {
        if (made_ > most_made_ || depth > 200) return UNKNOWN;
        for (const std::vector<Form>* side : {&equations, &constraints})
            for (const Form& f : *side) check_.step(1 + f.c.size());
        // Substitutions made here, in order; the point gets their variables back in reverse.
        std::vector<std::pair<int, Form>> substituted;
        auto substitute = [&](int y, const Form& e) {
            check_.step((equations.size() + constraints.size()) * (1 + e.c.size()));
            for (Form& g : equations) replace(g, y, e);
            for (Form& g : constraints) replace(g, y, e);
            substituted.emplace_back(y, e);
        };
        auto complete = [&](Answer a) {
            if (a != FEASIBLE) return a;
            for (auto it = substituted.rbegin(); it != substituted.rend(); ++it) {
                for (const auto& [x, c] : it->second.c) point.emplace(x, Rational(0));
                point[it->first] = value_at(it->second, point);
            }
            return a;
        };
        for (;;) {
            while (!equations.empty()) {
                Form f = std::move(equations.back());
                equations.pop_back();
                for (;;) {
                    if (f.c.empty()) {
                        if (!f.k.is_zero()) return INFEASIBLE;
                        break;
                    }
                    normalise(f);
                    if (!f.k.is_integer()) return INFEASIBLE;
                    const auto [y, unit] = unit_or_least(f);
                    if (unit) {
                        const int pivot = y;
                        // pivot = -(f - a·pivot) / a.
                        Rational inverse(-1);
                        inverse /= f.c.at(pivot);
                        f.c.erase(pivot);
                        Form e;
                        add_multiple(e, inverse, f);
                        substitute(pivot, e);
                        break;
                    }
                    Form e = lowered(f, y, fresh_++);
                    replace(f, y, e);
                    substitute(y, e);
                }
            }
            // The constraints rounded to what integral points satisfy; a tight pair of opposite
            // constraints is an equation.
            std::vector<Form> kept;
            std::map<std::vector<std::pair<int, Rational>>, std::size_t> by_form;
            for (Form& f : constraints) {
                if (f.c.empty()) {
                    if (fails(f)) return INFEASIBLE;
                    continue;
                }
                round_down(f);
                std::vector<std::pair<int, Rational>> key(f.c.begin(), f.c.end());
                auto [it, fresh] = by_form.emplace(std::move(key), kept.size());
                if (fresh) kept.push_back(std::move(f));
                else if (f.k < kept[it->second].k) kept[it->second].k = f.k;
            }
            for (const auto& [key, i] : by_form) {
                std::vector<std::pair<int, Rational>> opposite(key);
                for (auto& [x, a] : opposite) a.negate();
                auto it = by_form.find(opposite);
                if (it == by_form.end() || it->second < i) continue;
                Rational sum = kept[i].k + kept[it->second].k;
                if (sum.sign() < 0) return INFEASIBLE;
                if (sum.is_zero()) equations.push_back(kept[i]);
            }
            constraints = std::move(kept);
            if (equations.empty()) break;
        }
        if (constraints.empty()) return complete(FEASIBLE);
        // The variable to eliminate: one eliminated exactly, then the fewest combinations.
        struct Count { std::size_t up = 0, down = 0; bool unit_up = true, unit_down = true; };
        std::map<int, Count> counts;
        for (const Form& f : constraints)
            for (const auto& [x, a] : f.c) {
                Count& n = counts[x];
                if (a.sign() > 0) { ++n.up; n.unit_up = n.unit_up && a == 1; }
                else { ++n.down; n.unit_down = n.unit_down && a == -1; }
            }
        int z = -1;
        std::pair<bool, std::size_t> best;
        for (const auto& [x, n] : counts) {
            std::pair<bool, std::size_t> cost{!(n.unit_up || n.unit_down || n.up == 0 || n.down == 0), n.up * n.down};
            if (z < 0 || cost < best) { z = x; best = cost; }
        }
        std::vector<Form> rest, lower, upper;                 // a·z + P >= 0; -b·z + Q >= 0.
        for (Form& f : constraints) {
            auto it = f.c.find(z);
            if (it == f.c.end()) rest.push_back(f);
            else (it->second.sign() > 0 ? lower : upper).push_back(f);
        }
        // z between its bounds at a point of the others, when an integer lies between them.
        auto place = [&](std::map<int, Rational>& at) {
            for (const std::vector<Form>* side : {&lower, &upper})
                for (const Form& f : *side)
                    for (const auto& [x, a] : f.c) at.emplace(x, Rational(0));
            bool has_low = false, has_high = false;
            Rational low, high;
            for (const Form& f : lower) {
                Form p = f;
                Rational a = p.c.at(z);
                p.c.erase(z);
                Rational v = value_at(p, at);
                v.negate();
                Rational b = ceil_of(v / a);
                if (!has_low || b > low) low = b;
                has_low = true;
            }
            for (const Form& f : upper) {
                Form q = f;
                Rational b = -q.c.at(z);
                q.c.erase(z);
                Rational v = floor_of(value_at(q, at) / b);
                if (!has_high || v < high) high = v;
                has_high = true;
            }
            if (has_low && has_high && low > high) return false;
            at[z] = has_low ? low : has_high ? high : Rational(0);
            return true;
        };
        auto shadow = [&](const Rational& slack) {
            std::vector<Form> s = rest;
            made_ += lower.size() * upper.size();
            for (const Form& p : lower)
                for (const Form& n : upper) {
                    // a·z + P, -b·z + Q: b·P + a·Q >= slack.
                    const Rational a = p.c.at(z), b = -n.c.at(z);
                    check_.step(p.c.size() + n.c.size());
                    Form f = eliminated_by(p, n, z);
                    if (!slack.is_zero()) {
                        Rational t = (a - Rational(1)) * (b - Rational(1));
                        t *= slack;
                        f.k -= t;
                    }
                    s.push_back(std::move(f));
                }
            return s;
        };
        if (rest.size() + lower.size() * upper.size() > most_constraints_) return UNKNOWN;
        const bool exact = lower.empty() || upper.empty() || counts[z].unit_up || counts[z].unit_down;
        {
            std::map<int, Rational> at = point;
            Answer a = solve({}, shadow(Rational(0)), at, depth + 1);
            if (a != FEASIBLE) return a;
            if (place(at)) {
                point = std::move(at);
                return complete(FEASIBLE);
            }
            if (exact) return UNKNOWN;                        // Cannot happen: the shadow is exact.
        }
        {
            std::map<int, Rational> at = point;
            Answer a = solve({}, shadow(Rational(1)), at, depth + 1);
            if (a == UNKNOWN) return a;
            if (a == FEASIBLE) {
                if (!place(at)) return UNKNOWN;               // Cannot happen in the dark shadow.
                point = std::move(at);
                return complete(FEASIBLE);
            }
        }
        // No integral point in the dark shadow: one outside it has a·z + P = i for some lower
        // bound and 0 <= i <= (a·m - a - m)/m, m the largest upper coefficient of z.
        Rational m(0);
        for (const Form& n : upper)
            if (-n.c.at(z) > m) m = -n.c.at(z);
        bool unknown = false;
        for (const Form& p : lower) {
            const Rational a = p.c.at(z);
            const Rational last = floor_of((a * m - a - m) / m);
            for (Rational i(0); i <= last; i += 1) {
                Form e = p;
                e.k -= i;
                ++made_;
                std::map<int, Rational> at = point;
                Answer r = solve({e}, constraints, at, depth + 1);
                if (r == FEASIBLE) {
                    point = std::move(at);
                    return complete(FEASIBLE);
                }
                if (r == UNKNOWN) unknown = true;
                if (made_ > most_made_) return UNKNOWN;
            }
        }
        return unknown ? UNKNOWN : INFEASIBLE;
    }

private:
    int fresh_;
    std::size_t most_constraints_, most_made_, made_ = 0;
    Decision_check& check_;
};

}  // namespace

Integer_answer decide_over_integers(const std::vector<Form>& equations, const std::vector<Form>& constraints, int fresh,
                                    std::size_t most_constraints, std::size_t most_made, Decision_check& check,
                                    std::map<int, Rational>& point) {
    Integer_decision decision(fresh, most_constraints, most_made, check);
    return decision.solve(equations, constraints, point);
}

// The exact decision of the bounds as they stand, over problems of integer variables alone, where
// the projection above rounds and so proves only some infeasibility: quotients that nothing
// bounds beside bounded remainders leave points of the rational relaxation on rays along which
// branching walks for ever, whether an integral point exists or not. Unrelated groups of
// variables are decided apart; a group without an integral point is a conflict of its bounds;
// with one for every group, the point guides the branchings that follow (split_towards_guide).
int Solver::integer_decision_test() {
    constexpr int most_variables = 256;
    constexpr std::size_t most_constraints = 2000, most_made = 20000;
    guide.clear();
    if (omt || N > most_variables) return 0;
    auto form_of = [&](int v) {
        Form f;
        for (const auto& b : bnd_mng->term(v)) f.c[b.index] = b.value;
        f.why.push_back(v);
        return f;
    };
    // The bounds as equations and constraints, each with the variable it bounds, by group: the
    // groups are those of a union-find over the variables of the forms.
    std::vector<Form> equations, constraints;
    for (int v = 1; v < N; ++v) {
        if (!has_bound(v, LOWER) && !has_bound(v, UPPER)) continue;
        Form f = form_of(v);
        for (const auto& [x, a] : f.c)
            if (x >= num_problem_vars || !is_integer_var(x)) return 0;
        if (is_fixed(v) && bound(v, LOWER).delta().is_zero()) {
            f.k = -bound(v, LOWER).standard();
            equations.push_back(std::move(f));
            continue;
        }
        // term >= c, > c for c + δ; c - δ says less than term >= c and is left out.
        if (has_bound(v, LOWER) && bound(v, LOWER).delta().sign() >= 0) {
            Form g = f;
            g.k = -bound(v, LOWER).standard();
            g.strict = bound(v, LOWER).delta().sign() > 0;
            constraints.push_back(std::move(g));
        }
        if (has_bound(v, UPPER) && bound(v, UPPER).delta().sign() <= 0) {
            Form g;
            add_multiple(g, Rational(-1), f);
            g.k = bound(v, UPPER).standard();
            g.strict = bound(v, UPPER).delta().sign() < 0;
            constraints.push_back(std::move(g));
        }
    }
    std::vector<int> parent(static_cast<std::size_t>(num_problem_vars));
    for (int x = 0; x < num_problem_vars; ++x) parent[std::size_t(x)] = x;
    auto find = [&](int x) {
        while (parent[std::size_t(x)] != x) x = parent[std::size_t(x)] = parent[std::size_t(parent[std::size_t(x)])];
        return x;
    };
    for (const std::vector<Form>* side : {&equations, &constraints})
        for (const Form& f : *side)
            for (const auto& [x, a] : f.c) parent[std::size_t(find(x))] = find(f.c.begin()->first);
    std::map<int, std::pair<std::vector<Form>, std::vector<Form>>> groups;
    for (Form& f : equations) {
        if (f.c.empty()) continue;                            // Bounds of constants have none.
        groups[find(f.c.begin()->first)].first.push_back(std::move(f));
    }
    for (Form& f : constraints) {
        if (f.c.empty()) continue;
        groups[find(f.c.begin()->first)].second.push_back(std::move(f));
    }
    std::map<int, Rational> point;
    Decision_check check([this] { return sat_solver.timeLimitPassed(); });
    for (auto& [root, group] : groups) {
        std::vector<int> why;
        for (const std::vector<Form>* side : {&group.first, &group.second})
            for (const Form& f : *side) why.insert(why.end(), f.why.begin(), f.why.end());
        std::map<int, Rational> at;
        const auto answer = decide_over_integers(group.first, group.second, N, most_constraints, most_made, check, at);
        if (answer == Integer_answer::UNKNOWN) return 0;
        if (answer == Integer_answer::INFEASIBLE) {
            start_explanation();
            for (int v : why) {
                if (has_bound(v, LOWER)) explain_bound(v, LOWER);
                if (has_bound(v, UPPER)) explain_bound(v, UPPER);
            }
            return -int(inconsistency_explanation.size());
        }
        for (const auto& [x, value] : at)
            if (x < num_problem_vars) point[x] = value;
    }
    guide.assign(std::size_t(num_problem_vars), Rational(0));
    for (const auto& [x, value] : point) guide[std::size_t(x)] = value;
    if (!guide_holds()) guide.clear();                         // Cannot happen: the point is exact.
    return 0;
}

// The value of variable v's term at the guide.
Rational Solver::guide_value(int v) const {
    Rational s;
    for (const auto& b : bnd_mng->term(v))
        if (std::size_t(b.index) < guide.size()) s += b.value * guide[std::size_t(b.index)];
    return s;
}

// Whether the guide is an integral point within every bound asserted now.
bool Solver::guide_holds() const {
    if (guide.empty()) return false;
    for (int v = 1; v < N; ++v) {
        const bool low = has_bound(v, LOWER), high = has_bound(v, UPPER);
        if (!low && !high) continue;
        XRational value(guide_value(v));
        if ((low && value < bound(v, LOWER)) || (high && value > bound(v, UPPER))) return false;
    }
    return true;
}

// A branching on x that the guide's side takes first: x <= g when x lies above g, x >= g when
// below. Either literal is new to the search while the guide holds, and every branching leaves
// the guide within the bounds; x gets at most two of them before it sits at g.
bool Solver::split_towards_guide(int x) {
    const Rational g = guide_value(x);
    if (!g.is_integer()) return false;
    const bool above = sol[std::size_t(x)] > XRational(g);
    Constraint c;
    for (const auto& k : bnd_mng->term(x)) c.coefficients.insert(k.value, k.index);
    c.constant = above ? g : g - Rational(1);
    int v = sat_solver.newSplitVariable(sindral::SATSolver::LAInteger);
    ++split_count[std::size_t(x)];
    split_direction[std::size_t(x)] = above ? 1 : 0;
    Lit l = database.literal(c, v);
    if (int(sindral::litVar(l)) == v) bnd_mng->insert(x, XRational(c.constant), int(l), int(l ^ 1));
    sat_solver.setPhase(sindral::litVar(l), above);
    if (x == OBJ) note_objective_branching(v);
    split_literal = l;
    return true;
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
        for (bool bounded_apart : {false, true})
            if (int k = gcd_test(*it, bounded_apart); k < 0) return k;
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
    // Every row's basic variable is integral: a non-basic integer variable may still sit at a
    // fractional value (a basic one leaves the basis where it stands when a cut is deleted), a
    // slack variable as well as a problem variable. A row whose coefficient of it is a multiple
    // of its denominator does not show it, but an idle row (±1, out of every column) reads it
    // into its problem variable. Idle basic variables are left out: their rows hold integer
    // variables alone, so they are integral once these are, and they take no bound literal.
    if (best < 0)
        for (int x = 1; x < N && best < 0; ++x)
            if (!basis.is_basic(x) && is_integer_var(x) && !isIntegral(sol[std::size_t(x)])) best = x;
    if (best < 0) return 0;
    // While optimising, a variable branched on again and again (a row that stays fractional
    // whatever value an unbounded variable takes) gives way to the objective: every branching on
    // the objective narrows its range, which is finite, so the search ends.
    constexpr int objective_branching_after = 16;
    if (omt && best != OBJ && split_count[std::size_t(best)] >= objective_branching_after && split_objective()) return 2;
    // A variable branched on again and again may be one of an unbounded family that no branching
    // makes integral; the bounds are projected then, ever more rarely.
    // The exact decision for integer variables alone follows from the 64th branching on: its
    // conflicts, of whole groups of bounds, cost searches that branching ends by itself. Neither
    // finds anything while the integral point of an earlier decision holds; that point guides
    // the branchings then.
    if (!guide.empty() && !guide_holds()) guide.clear();
    if (const int n = split_count[std::size_t(best)]; n >= 8 && (n & (n - 1)) == 0 && guide.empty()) {
        if (int k = projection_test(); k < 0) return k;
        constexpr int decision_after = 64;
        if (n >= decision_after)
            if (int k = integer_decision_test(); k < 0) return k;
    }
    if (!guide.empty() && split_towards_guide(best)) return 2;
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
