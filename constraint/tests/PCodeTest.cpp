// Expression trees (forms, negation, model application, multiplying out, rows) and the Farkas
// rows of signed-monomial polynomials, on the worked cases and their error texts.

#include <gtest/gtest.h>

#include <functional>

#include "constraint/Formula/ZPolynomials.hpp"
#include "constraint/Formula/PCodePolynomials.hpp"
#include "support/Fatal.hpp"

namespace constraint {
namespace {

// The tests share these plain variables, which have neither indices nor a sort. Their name order
// matters, because groups are kept sorted and the slots of a row follow that order.
const UV x = mkUV("x"), y = mkUV("y"), a = mkUV("a"), b = mkUV("b"), c = mkUV("c"), d = mkUV("d");
PCode V(const UV& u) { return PCode::PVar(u); }
PCode N(std::int64_t n) { return PCode::PNat(n); }

// A negative literal prints bare, as in -3, while a PNeg node prints as -( ) around its operand,
// so the two stay distinguishable in the text.
TEST(PCode, FormsAndNegation) {
    EXPECT_EQ(render(PCode::PAdd(V(x), PCode::PNeg(N(2)))), "(x + -(2))");
    EXPECT_EQ(render(PCode::PDiv(PCode::PMul(V(x), N(-3)), V(y))), "((x * -3) / y)");
    EXPECT_EQ(support::show(PCode::PAdd(V(a), PCode::PNeg(N(-2)))),
              "PAdd (PVar (UV {uvname = \"a\", uvinfo = [], uvsort = Nothing})) (PNeg (PNat (-2)))");
    // Negating a negation strips the PNeg node instead of stacking a second one. A bare number is
    // wrapped in PNeg rather than turned into the literal -3.
    EXPECT_EQ(applyNegation(PCode::PNeg(N(3))), N(3));
    EXPECT_EQ(applyNegation(N(3)), PCode::PNeg(N(3)));
    // Over a sum the negation moves down to both summands, so no PNeg is left above the PAdd.
    EXPECT_EQ(applyNegation(PCode::PAdd(V(x), V(y))), PCode::PAdd(PCode::PNeg(V(x)), PCode::PNeg(V(y))));
    EXPECT_EQ(getVars(PCode::PAdd(V(x), PCode::PNeg(V(y)))), (std::set<UV>{x, y}));
    EXPECT_LT(V(y), N(0));  // Constructors order first.
    EXPECT_LT(N(-1), N(0));
}

TEST(PCode, ModelApplication) {
    const UV f1 = mkUV("f1"), g1 = mkUV("g1"), noName = mkUV("");
    // y is listed twice on purpose: the first entry wins, which is why the last check of this test
    // expects 4 and not 5.
    const SolverModel m({{x, {Value::R(mkRational(1, 2)), 1}}, {y, {Value::I(4), 1}}, {y, {Value::I(5), 1}}});
    // Neither f1 nor g1 has a value in the model, yet f1 becomes 0 and g1 stays a variable.
    EXPECT_EQ(applySolution(false, m, PCode::PAdd(V(f1), V(g1))), PCode::PAdd(N(0), V(g1)));
    EXPECT_EQ(applySolution(true, m, V(f1)), N(0));  // The switch is not read for trees.
    EXPECT_EQ(applySolution(false, m, V(noName)), V(noName));
    // PNat holds an integer only, so the model value 1/2 comes back as a PDiv of two numbers.
    EXPECT_EQ(applySolution(false, m, V(x)), PCode::PDiv(N(1), N(2)));
    // Values are put in below a PNeg and the node is kept: the result is PNeg of 4, not the
    // literal -4.
    EXPECT_EQ(applySolution(false, m, PCode::PNeg(V(y))), PCode::PNeg(N(4)));
}

TEST(PCode, MultiplyingOut) {
    const PCode product = PCode::PMul(PCode::PAdd(V(a), V(b)), PCode::PAdd(V(c), V(d)));
    // The tree target keeps the four products as a sum nested to the left, in the order of the
    // factors. The Poly target below gets the same four products as monomials.
    EXPECT_EQ(render(applyDistributiveLawInPCode<PCode>(product)), "((((a * c) + (a * d)) + (b * c)) + (b * d))");
    EXPECT_EQ(render(applyDistributiveLawInPCode<Poly>(product)), "a.c + a.d + b.c + b.d");
    // With no sum inside the product there is nothing to distribute, so the tree comes back
    // unchanged, its negated factor included.
    EXPECT_EQ(applyDistributiveLawInPCode<PCode>(PCode::PMul(PCode::PNeg(V(x)), V(y))),
              PCode::PMul(PCode::PNeg(V(x)), V(y)));
    EXPECT_EQ(support::fatalMessage([] { applyDistributiveLawInPCode<Poly>(PCode::PDiv(V(x), N(2))); }),
              "Error (PCodePolynomials) : Division with a non-constant operand in (x / 2)");
}

TEST(PCode, RowsAndGroups) {
    const std::set<UV> q{x, y};
    // The sorted order is [], [x], [x, y], so slot 0 of a row belongs to the constant part, slot 1
    // to x and slot 2 to x*y. The start row needs one entry for each group.
    const GroupSet g{Group(), Group::single(x), MultiSet<UV>::fromList({x, y})};
    const std::vector<PCode> zero(3, N(0));
    auto row = [](const std::vector<PCode>& r) {
        std::string s;
        for (const auto& e : r) s += render(e) + "; ";
        return s;
    };
    // The split keeps the product shape; the group {x, y} gets the coefficient.
    EXPECT_EQ(row(extractvbmARowPolL(q, g, zero, PCode::PMul(PCode::PMul(V(x), V(y)), V(c)))),
              "0; 0; (0 + ((1 * 1) * c)); ");
    // A left side adds the coefficient of x as it is but negates the constant part: -(0) loses its
    // PNeg and arrives as the second 0 in slot 0.
    EXPECT_EQ(row(extractvbmARowPolL(q, g, zero, PCode::PAdd(V(x), PCode::PNeg(N(0))))), "(0 + 0); (0 + 1); 0; ");
    // A right side does the reverse: the coefficient 1 of x is negated. The variable c is not in
    // q, so it counts as constant and lands in slot 0 unchanged.
    EXPECT_EQ(row(extractvbmARowPolR(q, g, zero, PCode::PAdd(V(x), V(c)))), "(0 + c); (0 + -(1)); 0; ");
    // The summand c has no variable from q and yields the empty group, while x*x yields the group
    // holding x twice.
    EXPECT_EQ(getGroupOfVars(q, PCode::PAdd(V(c), PCode::PMul(V(x), V(x)))), (GroupSet{Group(), Group::single(x, 2)}));
    // A part whose group is missing is fatal, and the wording follows the size of that group:
    // none, one or several variables. A PNeg inside a product is refused too, although a negated
    // summand is accepted above.
    struct Case { std::function<void()> run; std::string text; };
    const Case cases[] = {
        {[&] { splitProduct({}, PCode::PNeg(V(x))); },
         "Error (PCodePolynomials) : We cannot obtain the group  vars in Polynomial -(x)"},
        {[&] { extractvbmARowPolL(q, g, zero, PCode::PMul(PCode::PNeg(V(x)), V(y))); },
         "Error (PCodePolynomials) : We cannot obtain the group  vars in Polynomial -(x)"},
        {[&] { getGroupOfVars(q, PCode::PDiv(V(x), V(y))); },
         "Error (PCodePolynomials) : We cannot obtain the group  vars in Polynomial (x / y)"},
        {[&] { extractvbmARowPolL(q, {Group::single(x)}, {N(0)}, N(1)); },
         "Error (PCodePolynomials) : Empty multiset not in set [[x]]"},
        {[&] { extractvbmARowPolL(q, {Group()}, {N(0)}, V(y)); },
         "Error (PCodePolynomials) : Variable y not in set [[]]"},
        {[&] { extractvbmARowPolR(q, {Group()}, {N(0)}, PCode::PMul(V(y), V(y))); },
         "Error (PCodePolynomials) : Variables [y, y] not in set [[]]"},
        {[&] { extractvbmARowPolL(q, g, zero, PCode::PDiv(V(x), N(2))); },
         "Error (PCodePolynomials) : Division with a non-constant operand in (x / 2)"},
    };
    for (const auto& k : cases) EXPECT_EQ(support::fatalMessage(k.run), k.text);
}

TEST(PolyRows, WorkedExampleAndEdges) {
    // V = {x}, G = {{}, {x}}; p = 2·a·x + 3, q = x: the row says (2·a - 1)·x >= -3.
    const std::set<UV> q{x};
    const GroupSet g{Group(), Group::single(x)};
    const Poly p = nat(2) * var(a) * var(x) + nat(3);
    // The row built from the left side is the start row for the right side, so both add up in the
    // same slots. The left side puts -3 in slot 0 and 2·a in slot 1; the right side then adds -1
    // to slot 1.
    std::vector<Poly> row = extractvbmARowPolR(q, g, extractvbmARowPolL(q, g, {nat(0), nat(0)}, p), var(x));
    EXPECT_EQ(render(row[0]), "- 3");
    EXPECT_EQ(render(row[1]), "- 1 + 2.a");
    // The zero polynomial has no monomials, so the start row passes through untouched.
    EXPECT_EQ(extractvbmARowPolL(q, g, {var(a), var(b)}, nat(0)), (std::vector<Poly>{var(a), var(b)}));
    // With no variables in the first set, a belongs to the coefficient, and the whole term goes
    // negated into the constant slot.
    EXPECT_EQ(render(extractvbmARowPolL({}, {Group()}, {nat(0)}, nat(4) * var(a))[0]), "- 4.a");
    // x - x keeps both of its monomials, and so does the coefficient they give: 1 - 1 is not
    // reduced to 0.
    EXPECT_EQ(render(extractvbmARowPolL(q, g, {nat(0), nat(0)}, var(x) - var(x))[1]), "1 - 1");
    // The coefficient -2 of x changes sign on the right side and becomes 2.
    EXPECT_EQ(render(extractvbmARowPolR(q, g, {nat(0), nat(0)}, nat(5) - nat(2) * var(x))[1]), "2");
    struct Case { std::function<void()> run; std::string text; };
    const Case cases[] = {
        {[&] { extractvbmARowPolL(q, g, {nat(0), nat(0)}, nat(5) * var(x) * var(x)); },
         "Error (ZPolynomials) : Variables [x, x] not in set [[], [x]]"},
        {[&] { extractvbmARowPolL(q, {Group::single(x)}, {nat(0)}, nat(1)); },
         "Error (ZPolynomials) : Empty multiset not in set [[x]]"},
        {[&] { extractvbmARowPolR(q, g, {nat(0), nat(0)}, div(var(x), nat(2))); },
         "Error (ZPolynomials) : extractvbmARowPolR: a quotient side x/2 has no row"},
    };
    for (const auto& k : cases) EXPECT_EQ(support::fatalMessage(k.run), k.text);
}

}  // namespace
}  // namespace constraint
