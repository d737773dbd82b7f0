// Golden tables: the orders of variables, monomials and groups, and the printed forms of Poly
// (user form, SMT-LIB text with its numbering, debugging form), character for character.

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "constraint/Formula/ZPolynomials.hpp"
#include "support/Fatal.hpp"

namespace constraint {
namespace {

// The tables below are written for the name order x, y, z.
const UV x = mkUV("x"), y = mkUV("y"), z = mkUV("z");

// A repeated variable stands for a power: the list x, x, y is the product x²·y.
MultiSet<UV> vs(std::vector<UV> v) { return MultiSet<UV>::fromList(v); }
// The sign is part of the monomial, so pos and neg of the same list are two different monomials,
// each with its own count in a Poly.
Monomial pos(std::vector<UV> v) { return Monomial::Pos(vs(std::move(v))); }
Monomial neg(std::vector<UV> v) { return Monomial::Neg(vs(std::move(v))); }

TEST(PolyForms, VariablesOrderByNameThenIndicesThenSort) {
    const trs::Sort nat{1, "Nat", {}}, other{1, "Other", {}}, two{2, "Int", {}};
    // Names compare as text, so x10 comes before x2. For equal names, a shorter index list comes
    // before its extensions, and a variable without a sort before the same one with a sort.
    const std::vector<UV> ascending = {
        mkUV("x1"), mkUV("x1", {0}), mkUV("x1", {0, 3}), mkUV("x1", {1}), mkUV("x1", {1}, nat),
        mkUV("x1", {1}, two), mkUV("x10"), mkUV("x2"),
    };
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i)
        EXPECT_LT(ascending[i], ascending[i + 1]) << render(ascending[i]) << " < " << render(ascending[i + 1]);
    EXPECT_EQ(mkUV("x", {1}, nat), mkUV("x", {1}, other));  // Sorts are told apart by their number.
}

TEST(PolyForms, MonomialsOrderByVariableListsThenSign) {
    // 1, x, x·y, x·y², x·z, x², x²·y, y, y·z, y², z; each Pos right before its Neg.
    const std::vector<std::vector<UV>> products = {
        {}, {x}, {x, y}, {x, y, y}, {x, z}, {x, x}, {x, x, y}, {y}, {y, z}, {y, y}, {z},
    };
    std::vector<Monomial> ascending;
    for (const auto& p : products) {
        ascending.push_back(pos(p));
        ascending.push_back(neg(p));
    }
    // Comparing neighbours is enough for a transitive order. Writing i + 1 < size avoids the
    // unsigned wrap that size - 1 would give for an empty list.
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i)
        EXPECT_LT(ascending[i], ascending[i + 1]) << i;
}

TEST(PolyForms, GroupsOrderWithTheEmptyGroupFirst) {
    // Groups follow the same rule of exponents, so [x, y] comes before [x, x].
    const std::vector<Group> ascending = {vs({}), vs({x}), vs({x, y}), vs({x, x}), vs({y})};
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) EXPECT_LT(ascending[i], ascending[i + 1]) << i;
    EXPECT_EQ(support::render(pPrintGroupSet({ascending.begin(), ascending.end()})), "[[], [x], [x, y], [x, x], [y]]");
}

TEST(PolyForms, UserFormAndSmtText) {
    struct Case { Poly p; std::string user, smt; };
    // A variable's position is its number in the SMT-LIB text: x is v0, y is v2 and z is v4. The
    // entries a and b are unused fillers that make gaps in the numbering.
    const std::vector<UV> numbering = {x, mkUV("a"), y, mkUV("b"), z};
    // SMT-LIB text spells a count out as repetition: 3 becomes three ones, and -2·x·z becomes the
    // negated product written twice. The length of the text therefore grows with the size of the
    // coefficients.
    const Case cases[] = {
        {nat(0), "0", "0"},
        {nat(1), "1", "1"},
        {nat(-1), "- 1", "(* (- 1) 1)"},
        {nat(3), "3", "(+ 1 (+ 1 1))"},
        {nat(2) * var(x), "2.x", "(+ v0 v0)"},
        {var(x) * var(x) * var(y), "x^2.y", "(* v0 (* v0 v2))"},
        {nat(-2) * var(x) * var(z), "- 2.x.z", "(+ (* (- 1) (* v0 v4)) (* (- 1) (* v0 v4)))"},
        {nat(2) + var(x) - nat(3) * var(y), "2 + x - 3.y", "(+ 1 (+ 1 (+ v0 (+ (* (- 1) v2) (+ (* (- 1) v2) (* (- 1) v2))))))"},
        {var(y) - var(x) * var(x), "- x^2 + y", "(+ (* (- 1) (* v0 v0)) v2)"},
        {var(x) - var(x), "x - x", "(+ v0 (* (- 1) v0))"},
        {var(mkUV("x", {1, 2}, trs::Sort{3, "Nat", {}})), "x_1_2:Nat", "v5"},
    };
    auto withSorted = numbering;
    // The variable with indices and a sort is appended last, so it gets v5 and leaves the earlier
    // numbers alone.
    withSorted.push_back(mkUV("x", {1, 2}, trs::Sort{3, "Nat", {}}));
    for (const auto& c : cases) {
        EXPECT_EQ(render(c.p), c.user);
        EXPECT_EQ(showPSMT1(c.p, withSorted), c.smt) << c.user;
    }
    EXPECT_EQ(render(div(var(x), nat(2))), "x/2");
}

TEST(PolyForms, NumberingTakesTheFirstPositionAndMissingVariablesAreFatal) {
    // y stands at positions 0 and 2 and gets v0. The terms keep the order of the monomials, x
    // before y, whatever the numbering.
    EXPECT_EQ(showPSMT1(var(y) + var(x), {y, x, y}), "(+ v1 v0)");
    EXPECT_EQ(support::fatalMessage([] { showPSMT1(var(z), {x}); }),
              "Error (ZPolynomials) : Variable z is not among the declared variables");
    EXPECT_EQ(support::fatalMessage([] { showPSMT1(div(var(x), nat(2)), {x}); }),
              "Error (ZPolynomials) : a quotient has no SMT-LIB text: x/2");
}

TEST(PolyForms, DebuggingForms) {
    // prec is the precedence of the surrounding context; at 11, the level of a constructor
    // argument, the text is put in parentheses.
    struct Case { Poly p; int prec; std::string text; };
    const Case cases[] = {
        {nat(2), 0, "P {monomials = fromOccurList [(Pos {mvalue = fromOccurList []},2)]}"},
        {nat(2), 11, "(P {monomials = fromOccurList [(Pos {mvalue = fromOccurList []},2)]})"},
        {nat(0), 0, "P {monomials = fromOccurList []}"},
        {div(nat(-1), var(x)), 0,
         "Q {pmonomials = fromOccurList [(Neg {mvalue = fromOccurList []},1)], qmonomials = fromOccurList "
         "[(Pos {mvalue = fromOccurList [(UV {uvname = \"x\", uvinfo = [], uvsort = Nothing},1)]},1)]}"},
    };
    for (const auto& c : cases) EXPECT_EQ(support::showAt(c.prec, c.p), c.text);
}

TEST(PolyForms, SimplifyCancelsAndReducesImmediateQuotients) {
    // These helpers build the representation directly, without div or the operators, so a case can
    // start from parts that still share a factor. The entries must be listed in monomial order,
    // with a Pos before its Neg.
    auto Q = [](std::vector<std::pair<Monomial, std::int64_t>> p, std::vector<std::pair<Monomial, std::int64_t>> q) {
        return Poly::Q(Monomials::fromSorted(p), Monomials::fromSorted(q));
    };
    auto P = [](std::vector<std::pair<Monomial, std::int64_t>> p) { return Poly::P(Monomials::fromSorted(p)); };
    struct Case { Poly in; std::string out; };
    // Opposite monomials cancel first: 2·x - 3·x + y gives - x + y. A variable is then divided out
    // when both parts allow it: (x·y + x·z)/x² becomes (y + z)/x, printed without parentheses. In
    // (1 + x)/x the monomial 1 has no x, so nothing is divided out, and x/(-x) keeps its sign as
    // 1/- 1.
    const Case cases[] = {
        {P({{pos({x}), 2}, {neg({x}), 3}, {pos({y}), 1}}), "- x + y"},
        {Q({{pos({x}), 1}}, {{pos({x}), 1}}), "1"},
        {Q({{pos({x}), 2}}, {{pos({}), 1}}), "2.x"},
        {Q({}, {{pos({y}), 1}}), "0"},
        {Q({{pos({x}), 2}, {pos({x, y}), 1}}, {{pos({x}), 1}}), "2 + y"},
        {Q({{pos({x, y}), 1}, {pos({x, z}), 1}}, {{pos({x}), 1}}), "y + z"},
        {Q({{pos({x, y}), 1}, {pos({x, z}), 1}}, {{pos({x, x}), 1}}), "y + z/x"},
        {Q({{pos({x}), 1}}, {{pos({x, y}), 1}}), "1/y"},
        {Q({{pos({}), 1}, {pos({x}), 1}}, {{pos({x}), 1}}), "1 + x/x"},
        {Q({{pos({x, y}), 1}}, {{pos({x}), 2}}), "x.y/2.x"},
        {Q({{pos({x}), 1}}, {{neg({x}), 1}}), "1/- 1"},
        {Q({{pos({x}), 1}, {pos({y}), 1}, {neg({y}), 1}}, {{pos({x}), 1}}), "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(render(simplify(c.in)), c.out) << render(c.in);
}

TEST(PolyForms, EqualityAndOrderCompareRepresentations) {
    auto Q = [](Poly a, Poly b) { return Poly::Q(a.numerator(), b.numerator()); };
    // Equality of quotients sees through a common factor, here 2, without a call to simplify.
    EXPECT_EQ(Q(nat(2) * var(x), nat(2)), var(x));
    EXPECT_EQ(Q(var(x), var(y)), Q(nat(2) * var(x), nat(2) * var(y)));
    // A difference that has not been cancelled still holds two monomials and is not equal to the
    // empty zero.
    EXPECT_NE(var(x) - var(x), nat(0));
    EXPECT_TRUE(nat(0) <= var(x) - var(x));
    // This is an order of representations, not of values: the constant monomial sorts before x
    // whatever its count.
    EXPECT_TRUE(nat(5) <= var(x));
    EXPECT_TRUE(nat(1) <= nat(2));
    EXPECT_FALSE(nat(2) <= nat(1));
    EXPECT_EQ(div(var(x), var(x)) <=> div(var(x), var(x)), std::weak_ordering::equivalent);
}

TEST(PolyForms, ArithmeticEdgeCases) {
    struct Case { Poly p; std::string text; };
    // Sums and products leave opposite monomials standing, as the + x - x from (x + 1)·(x - 1)
    // shows. Adding quotients multiplies the denominators even when they are equal, hence y^2. abs
    // drops the sign of each monomial separately, so 2·x - 3·x gives 5·x.
    const Case cases[] = {
        {var(x) + negate(var(x)), "x - x"},
        {nat(3) + nat(-2), "3 - 2"},
        {(var(x) + nat(1)) * (var(x) - nat(1)), "- 1 + x - x + x^2"},
        {(nat(2) * var(x)) * (nat(3) * var(y)), "6.x.y"},
        {nat(0) * div(var(x), var(y)), "0/y"},
        {div(var(x), var(y)) + nat(0), "x/y"},
        {div(var(x), var(y)) + div(var(x), var(y)), "2.x.y/y^2"},
        {abs(var(x) * nat(2) - var(x) * nat(3)), "5.x"},
        {negate(div(var(x), var(y))), "- x/y"},
    };
    for (const auto& c : cases) EXPECT_EQ(render(c.p), c.text);
}

TEST(PolyForms, FatalErrorTexts) {
    struct Case { std::function<void()> run; std::string text; };
    // The count beside a monomial holds the magnitude, and that of INT64_MIN, 2^63, does not fit;
    // INT64_MAX / 2 + 1 is 2^62, and doubling it reaches the same limit. A denominator y - y
    // passes div, because its monomials are still there, and is found to be zero only in simplify.
    const Case cases[] = {
        {[] { addMonomials(); }, "Adition of single monomials undefined"},
        {[] { monomialFromInteger(); }, "fromInteger of abstract monomials undefined"},
        {[] { signum(nat(1)); }, "signum of polynomials undefined"},
        {[] { div(var(x), nat(0)); }, "Error (ZPolynomials) : Division by zero: x divided by 0"},
        {[] { simplify(div(var(x), var(y) - var(y))); }, "Error (ZPolynomials) : Division by zero in x/y - y"},
        {[] { nat(INT64_MIN); }, "Error (ZPolynomials) : integer overflow"},
        {[] { nat(INT64_MAX) + nat(1); }, "Error (ZPolynomials) : integer overflow"},
        {[] { nat(INT64_MAX / 2 + 1) * nat(2); }, "Error (ZPolynomials) : integer overflow"},
        {[] { applySolution(false, SolverModel({{x, {Value::R(Rational{1, 0}), 1}}}), var(x)); },
         "Error (ZPolynomials) : Division by zero: 1 divided by 0"},
    };
    // The whole message is compared, so a change of wording or prefix fails here.
    for (const auto& c : cases) EXPECT_EQ(support::fatalMessage(c.run), c.text);
}

}  // namespace
}  // namespace constraint
