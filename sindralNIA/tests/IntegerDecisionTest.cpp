// The exact decision over the integers that the simplex solver's integer phase runs on the bounds
// of a variable branched on again and again: its answers and points against enumeration, and its
// time limit, which it asks by the work it does (a spent budget of splinters is seconds of work).
// Time is never measured: the limit is a check that counts its looks and says when it has passed.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sindral/LinearArithmetic/IntegerDecision.hpp"

using LA::Decision_check;
using LA::Form;
using LA::Integer_answer;
using LA::Rational;

namespace {

struct Term {
    long coefficient;
    int  variable;
};

// Σ a·x + k, as an equation (= 0) or a constraint (>= 0, > 0 when strict).
Form form(std::vector<Term> terms, long k, bool strict = false) {
    Form f;
    for (const Term& t : terms) f.c[t.variable] = Rational(LA::Integer(t.coefficient));
    f.k = Rational(LA::Integer(k));
    f.strict = strict;
    return f;
}

std::string show(const Form& f, const char* relation) {
    std::ostringstream out;
    for (const auto& [x, a] : f.c) out << a.get_mpq().get_str() << "·x" << x << " + ";
    out << f.k.get_mpq().get_str() << (f.strict && relation[0] == '>' ? " > 0" : relation);
    return out.str();
}

struct System {
    std::string       name;
    std::vector<Form> equations, constraints;
    std::string text() const {
        std::string s = name + ":";
        for (const Form& f : equations) s += "  " + show(f, " = 0");
        for (const Form& f : constraints) s += "  " + show(f, " >= 0");
        return s;
    }
};

Rational value(const Form& f, const std::map<int, Rational>& point) {
    Rational v = f.k;
    for (const auto& [x, a] : f.c) {
        auto it = point.find(x);
        if (it != point.end()) v += a * it->second;
    }
    return v;
}

bool holds(const System& s, const std::map<int, Rational>& point) {
    for (const Form& f : s.equations)
        if (!value(f, point).is_zero()) return false;
    for (const Form& f : s.constraints) {
        const int sign = value(f, point).sign();
        if (sign < 0 || (f.strict && sign == 0)) return false;
    }
    return true;
}

// Whether an integral point in the box [-box, box] of the variables 0..n-1 satisfies the system.
bool enumerated(const System& s, int n, int box) {
    std::vector<int> at(std::size_t(n), -box);
    for (;;) {
        std::map<int, Rational> point;
        for (int i = 0; i < n; ++i) point[i] = Rational(LA::Integer(at[std::size_t(i)]));
        if (holds(s, point)) return true;
        int i = 0;
        while (i < n && at[std::size_t(i)] == box) at[std::size_t(i++)] = -box;
        if (i == n) return false;
        ++at[std::size_t(i)];
    }
}

// -box <= x_i <= box for i < n.
std::vector<Form> boxed(int n, int box, std::vector<Form> constraints) {
    for (int i = 0; i < n; ++i) {
        constraints.push_back(form({{1, i}}, box));
        constraints.push_back(form({{-1, i}}, box));
    }
    return constraints;
}

constexpr int fresh = 1000;                                   // The decision's own variables.
constexpr std::size_t most_constraints = 2000, most_made = 20000;

Decision_check never_passed() {
    return Decision_check([] { return false; });
}

// The reproducer's nine equations over eleven integers with its five boxes: the decision that the
// branching reaches spends its whole budget in splinters and answers unknown.
System equations_past_limit() {
    System s{"nine equations over eleven integers", {}, {}};
    s.equations = {
        form({{2, 4}, {4, 9}, {1, 2}, {-4, 3}, {2, 7}, {-5, 10}, {1, 5}, {6, 0}, {-4, 6}, {4, 1}, {7, 8}}, -160),
        form({{-930, 10}, {-927, 6}, {-772, 9}, {-596, 0}, {-641, 8}, {-779, 4}, {-280, 5}, {965, 1}, {628, 7}}, -131),
        form({{-5, 6}, {1, 5}, {1, 0}, {-6, 10}, {1, 3}, {4, 8}}, -565),
        form({{-37, 10}, {12, 9}, {-42, 5}, {-42, 0}, {-17, 2}}, 511),
        form({{-438, 6}, {403, 8}, {925, 3}, {-458, 4}, {-940, 7}, {-490, 2}, {530, 0}, {742, 10}}, 50),
        form({{-3, 7}, {5, 8}}, 46),
        form({{11, 2}, {47, 9}, {-19, 0}, {-20, 1}, {-7, 10}}, 524),
        form({{42, 4}, {9, 9}, {16, 0}, {-2, 2}, {-42, 1}, {-38, 3}}, -263),
        form({{-5, 10}, {-7, 5}, {-1, 2}, {-6, 1}, {3, 7}}, -774),
    };
    s.constraints = {form({{1, 3}}, 7344), form({{-1, 3}}, 6333), form({{1, 6}}, 1454), form({{-1, 6}}, 8132),
                     form({{1, 4}}, 1338), form({{-1, 4}}, 6246), form({{1, 8}}, 9921), form({{-1, 8}}, 8124),
                     form({{1, 1}}, 212),  form({{-1, 1}}, 8835)};
    return s;
}

// Small systems over x0, x1, x2 inside the box [-12, 12]: an equation with a unit coefficient,
// one lowered by a new variable, one with no integral solution, constraints with unit and with
// larger coefficients, and a thin region (27 <= 11x + 13y <= 45 with -10 <= 7x - 9y <= 4 has
// rational points and no integral one) beside a wider one that has.
constexpr int small_box = 12;
std::vector<System> small_systems() {
    return {
        {"unit equation", {form({{1, 0}, {3, 1}}, -7)}, boxed(2, small_box, {form({{1, 1}}, -2)})},
        {"lowered equation", {form({{3, 0}, {5, 1}}, -7)}, boxed(2, small_box, {})},
        {"no integral solution", {form({{6, 0}, {9, 1}}, -7)}, boxed(2, small_box, {})},
        {"unit coefficients", {}, boxed(2, small_box, {form({{1, 0}, {-2, 1}}, -3), form({{-1, 0}, {3, 1}}, 1)})},
        {"larger coefficients", {}, boxed(2, small_box, {form({{3, 0}, {-2, 1}}, 0), form({{-5, 0}, {3, 1}}, 4)})},
        {"thin, none integral", {},
         boxed(2, small_box, {form({{11, 0}, {13, 1}}, -27), form({{-11, 0}, {-13, 1}}, 45), form({{7, 0}, {-9, 1}}, 10),
                              form({{-7, 0}, {9, 1}}, 4)})},
        {"wider, integral", {},
         boxed(2, small_box, {form({{11, 0}, {13, 1}}, -27), form({{-11, 0}, {-13, 1}}, 60), form({{7, 0}, {-9, 1}}, 10),
                              form({{-7, 0}, {9, 1}}, 4)})},
        {"strict", {}, boxed(2, small_box, {form({{2, 0}, {2, 1}}, -1, true), form({{-2, 0}, {-2, 1}}, 2, true)})},
        {"three variables", {form({{2, 0}, {3, 1}, {5, 2}}, -1)},
         boxed(3, small_box, {form({{1, 0}, {-1, 1}}, 0, true), form({{1, 2}, {1, 1}}, 2)})},
    };
}

// Random systems of the same size, from a generator whose numbers are fixed by the standard.
std::vector<System> random_systems(unsigned seed, int count) {
    std::mt19937 random(seed);
    auto between = [&](int lo, int hi) { return lo + int(random() % unsigned(hi - lo + 1)); };
    auto random_form = [&](bool strict) {
        std::vector<Term> terms;
        for (int x = 0; x < 3; ++x)
            if (int a = between(-7, 7); a != 0) terms.push_back({a, x});
        return form(terms, between(-20, 20), strict);
    };
    std::vector<System> systems;
    for (int i = 0; i < count; ++i) {
        System s{"random " + std::to_string(i), {}, {}};
        if (between(0, 2) == 0) s.equations.push_back(random_form(false));
        std::vector<Form> constraints;
        for (int j = between(1, 4); j > 0; --j) constraints.push_back(random_form(between(0, 3) == 0));
        s.constraints = boxed(3, 5, constraints);
        systems.push_back(std::move(s));
    }
    return systems;
}

}  // namespace

// Each answer that is not unknown agrees with enumeration, and each point satisfies the system;
// a limit that never passes changes nothing.
TEST(IntegerDecision, AnswersAgreeWithEnumeration) {
    struct Set {
        std::vector<System> systems;
        int variables, box;
    };
    const Set sets[] = {{small_systems(), 3, small_box}, {random_systems(68, 300), 3, 5}};
    int decided = 0;
    for (const Set& set : sets)
        for (const System& s : set.systems) {
            Decision_check check = never_passed();
            std::map<int, Rational> point;
            const Integer_answer a =
                LA::decide_over_integers(s.equations, s.constraints, fresh, most_constraints, most_made, check, point);
            const bool exists = enumerated(s, set.variables, set.box);
            if (a == Integer_answer::UNKNOWN) continue;
            ++decided;
            EXPECT_EQ(a == Integer_answer::FEASIBLE, exists) << s.text();
            if (a == Integer_answer::FEASIBLE) {
                EXPECT_TRUE(holds(s, point)) << s.text();
            }
        }
    EXPECT_GT(decided, 0);
    // The shapes above are all decided.
    for (const System& s : small_systems()) {
        Decision_check check = never_passed();
        std::map<int, Rational> point;
        EXPECT_NE(LA::decide_over_integers(s.equations, s.constraints, fresh, most_constraints, most_made, check, point),
                  Integer_answer::UNKNOWN)
            << s.text();
    }
}

// The limit is asked as the work goes on, so that a decision which spends its budget in splinters
// (the reproducer's, about 1.5 s of work for its whole budget) stops at the limit: a larger budget
// asks more often, a limit that has passed ends the decision at the first look, and one that
// passes later ends it at the first look after.
TEST(IntegerDecision, AsksTheTimeLimitAsItWorks) {
    const System reproducer = equations_past_limit();
    auto looks_for = [&](std::size_t budget) {
        long looks = 0;
        Decision_check counting([&looks] {
            ++looks;
            return false;
        });
        std::map<int, Rational> point;
        EXPECT_EQ(LA::decide_over_integers(reproducer.equations, reproducer.constraints, fresh, most_constraints, budget,
                                           counting, point),
                  Integer_answer::UNKNOWN);
        return looks;
    };
    const long small = looks_for(500), larger = looks_for(1500);
    EXPECT_GT(small, 10);
    EXPECT_GT(larger, 2 * small);

    std::vector<System> systems = small_systems();
    systems.push_back(reproducer);
    for (const System& s : systems)
        for (long passes_at : {1L, 2L, 5L}) {
            long looks = 0;
            Decision_check passing([&looks, passes_at] { return ++looks >= passes_at; });
            std::map<int, Rational> point;
            bool stopped = false;
            try {
                LA::decide_over_integers(s.equations, s.constraints, fresh, most_constraints, most_made, passing, point);
            } catch (const sindral::TimeLimitReached&) {
                stopped = true;
            }
            // A small system may be decided before its later looks.
            if (passes_at == 1 || s.name == reproducer.name) {
                EXPECT_TRUE(stopped) << s.text() << " at look " << passes_at;
            }
            EXPECT_EQ(looks, stopped ? passes_at : looks) << s.text();
            EXPECT_LE(looks, passes_at) << s.text();
        }
}
