// The tarvik route over the reduction-pair coefficient constraints: the input text byte for
// byte, the numbering of unknowns, the simplification of empty requirements, the exact check of
// answered values, and whole runs of tarvik whose solutions are checked.

#include <gtest/gtest.h>

#include "constraint/ReductionPair/TarvikText.hpp"

namespace constraint::rp {
namespace {

using C = Constraint;

// The number here is only part of the name. The number after "v" in the text comes from
// unknownList, so X5 can be written as v4.
MonVariable X(int i) { return VM("X" + std::to_string(i)); }
// A number listed twice gives a square, and an empty list gives a constant.
Monomial mono(Coef c, std::vector<int> xs) {
    std::vector<MonVariable> vars;
    for (int i : xs) vars.push_back(X(i));
    return M(std::move(c), std::move(vars));
}
Polynomial poly(std::vector<Monomial> ms) { return P(std::move(ms)); }

// The unknowns are numbered from c as it was given, before removeEmptyC, while the text comes from
// the simplified constraint.
std::string text(const C& c) { return showCSSMT(removeEmptyC(c), unknownList(c)); }

TEST(TarvikText, Texts) {
    const Polynomial zero = poly({});
    const Polynomial x1 = poly({mono(Coef::I(1), {1})});
    struct Case {
        std::string_view name;
        C constraint;
        std::string_view expected;
    };
    const C e = C::EmptyC();
    // Empties vanish beside a real requirement, but a conjunction made only of nested empties is
    // written "0>=0", where the disjunction gives "". Coefficients equal to one are dropped, even
    // 3/3, while 2/4 stays unreduced. The order of a sum can differ from the stored one: a
    // constant stored first is written last, and the other way round.
    const Case cases[] = {
        {"worked example",
         C::And(C::Geq(poly({mono(Coef::I(2), {1, 2}), mono(Coef::I(1), {3})}), poly({mono(Coef::I(1), {4})})),
                C::And(C::Gr(poly({mono(Coef::Q(1, 2), {5})}), zero), e)),
         "2.v0.v1 + v2 >= v3;\n1/2.v4 > 0"},
        {"empty", e, ""},
        {"empty conjunction", C::And(e, e), ""},
        {"empty disjunction", C::Or(e, e), ""},
        {"empties inside a conjunction", C::And(C::And(e, e), C::Or(e, e)), "0>=0"},
        {"empties inside a disjunction", C::Or(C::And(e, e), C::Or(e, e)), ""},
        {"null polynomials", C::Gr(x1, poly({mono(Coef::I(0), {}), mono(Coef::Q(0, 3), {2})})), "v0 > 0"},
        {"unit coefficients", C::Eq(poly({mono(Coef::I(1), {2, 3}), mono(Coef::Q(3, 3), {1})}), zero), "v2 + v0.v1 = 0"},
        {"constant one", C::Leq(poly({mono(Coef::I(1), {})}), x1), "1 <= v0"},
        {"minus one is no unit", C::Ls(poly({mono(Coef::I(-1), {1})}), zero), "-1.v0 < 0"},
        {"negative after positive", C::Geq(poly({mono(Coef::I(3), {1}), mono(Coef::I(-1), {2})}), zero), "3.v0 + -1.v1 >= 0"},
        {"fractions as written",
         C::Geq(poly({mono(Coef::Q(1, 2), {1}), mono(Coef::Q(3, 1), {2}), mono(Coef::Q(2, 4), {3})}), zero),
         "1/2.v0 + 3.v1 + 2/4.v2 >= 0"},
        {"square", C::Gr(poly({mono(Coef::I(1), {1, 1})}), zero), "v0.v0 > 0"},
        {"constant stored first", C::Gr(poly({mono(Coef::I(5), {}), mono(Coef::I(2), {1})}), zero), "2.v0 + 5 > 0"},
        {"constant stored last", C::Gr(poly({mono(Coef::I(2), {1}), mono(Coef::I(5), {})}), zero), "5 + 2.v0 > 0"},
        {"disjunction", C::Or(C::Gr(x1, zero), C::And(C::Gr(poly({mono(Coef::I(1), {2})}), x1), e)), "v0 > 0,\nv1 > v0"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.constraint), c.expected) << c.name;

    // Numbering by first occurrence, in stored factor order.
    C c = C::Gr(poly({mono(Coef::I(1), {1}), M(Coef::I(2), {X(2), X(1)})}), zero);
    EXPECT_EQ(text(c), "2.v1.v0 + v0 > 0");  // X1 is numbered first; the single factor sorts above.
    EXPECT_EQ(support::fatalMessage([] { showCSSMT(C::And(C::FailC(), C::EmptyC()), {}); }), "showCSSMT: FailC not allowed");
}

// Keeps the third outcome visible: no value means the arithmetic did not fit, which is neither
// true nor false.
std::string checked(const Assignment<MonVariable>& s, const C& c) {
    std::optional<bool> r = checkSolution(s, c);
    return r ? (*r ? "true" : "false") : "overflow";
}

TEST(TarvikText, Check) {
    const Polynomial x1 = poly({mono(Coef::I(1), {1})}), x2 = poly({mono(Coef::I(1), {2})});
    const Polynomial half = poly({mono(Coef::I(1), {})});
    // Values are given unreduced and with a negative denominator, as readSolutionSMT may hand them
    // over.
    Assignment<MonVariable> s = {{X(1), {6, 4}}, {X(2), {3, -6}}};   // 3/2 and -1/2
    // The right side is the constant 1, so this compares 3/2 with 1.
    EXPECT_EQ(checked(s, C::Gr(x1, half)), "true");
    EXPECT_EQ(checked(s, C::Ls(x2, poly({}))), "true");
    // 2 * 3/2 + 6 * -1/2 = 3 - 3 = 0, exactly.
    EXPECT_EQ(checked(s, C::Eq(poly({mono(Coef::I(2), {1}), mono(Coef::I(6), {2})}), poly({}))), "true");
    EXPECT_EQ(checked({}, C::Gr(x1, poly({}))), "false");                       // Unassigned: 0.
    EXPECT_EQ(checked({}, C::EmptyC()), "true");
    EXPECT_EQ(checked({}, C::Or(C::EmptyC(), C::FailC())), "true");             // Right operand never looked at.
    // The square of INT64_MAX does not fit in 64 bits, so the check must give no verdict, although
    // the true product is above 0.
    Assignment<MonVariable> big = {{X(1), {INT64_MAX, 1}}};
    EXPECT_EQ(checked(big, C::Gr(poly({mono(Coef::I(1), {1, 1})}), poly({}))), "overflow");
    // A coefficient of 1/2 ends this check with a fatal error, not with a verdict; only the start
    // of the message is compared.
    EXPECT_TRUE(support::fatalMessage([] { checkSolution({}, C::Gr(poly({mono(Coef::Q(1, 2), {1})}), poly({}))); })
                    .starts_with("Error (Solver.CORVANESolverSMTExt): checkSolutionCoef"));
}

// The real tarvik: X1·X2 > X3 + 1 and X3 >= 1 over 0..2 has solutions; every one given holds.
TEST(TarvikText, RealRuns) {
    // One solution over 0..2 is X1 = X2 = 2, X3 = 1, since 4 > 2. Over 0..1 the product is at most
    // 1 but would have to exceed 2.
    C c = C::And(C::Gr(poly({mono(Coef::I(1), {1, 2})}), poly({mono(Coef::I(1), {3}), mono(Coef::I(1), {})})),
                 C::Geq(poly({mono(Coef::I(1), {3})}), poly({mono(Coef::I(1), {})})));
    auto s = preSolve(Coefficients::NoRational, 2, c);
    ASSERT_TRUE(s);
    Assignment<MonVariable> a;
    // Turns the list into the map that checkSolution takes; the test asks only that the solution
    // holds, not which one tarvik picks.
    for (const auto& [u, v] : *s) a[u] = v;
    EXPECT_EQ(checkSolution(a, c), std::optional<bool>(true));
    // Over 0..1 it has none.
    EXPECT_FALSE(preSolve(Coefficients::NoRational, 1, c));
    // Rational coefficients: 2·X1 = 1 needs X1 = 1/2.
    C half = C::Eq(poly({mono(Coef::I(2), {1})}), poly({mono(Coef::I(1), {})}));
    auto r = preSolve(Coefficients::Rational, 2, half);
    ASSERT_TRUE(r);
    // Must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ(r->front().second, (std::pair<std::int64_t, std::int64_t>{1, 2}));
    // Integer coefficients are refused with a fatal error, not with an empty result that would
    // read as unsolvable.
    EXPECT_EQ(support::fatalMessage([&] { preSolve(Coefficients::Integer, 2, half); }),
              "Error (Solver.CORVANESolverSMTExt): integer coefficients have no domain for tarvik");
}

}  // namespace
}  // namespace constraint::rp
