// Parametric interpretations and their coefficient constraints: printed forms, the parametric
// polynomials of every shape, exact constraint trees for f(x) -> x, x -> y and a two-condition
// rule under the three conditional methods, monotonicity, the model table of solved
// interpretations, and the error texts.

#include <gtest/gtest.h>

#include <functional>

#include "constraint/ReductionPair/RPInterpretations.hpp"
#include "support/Fatal.hpp"

namespace constraint::rp {
namespace {

using F = trs::IdFTRS;
using V = trs::IdVTRS;
using T = trs::Term<F, V>;
using R = trs::Rule<T>;
using CR = trs::CRule<T>;

// The fields are number, name and arity. Coefficient names are built from the number, not the
// name: h appears as f7 in i_1_c_f7, and c12, whose name is "c", as f12. Changing a number here
// changes the expected texts below.
const F f{1, "f", 1}, g{2, "g", 1}, a{3, "a", 0}, h{7, "h", 2}, c12{12, "c", 0};
// The variables have no name, so they print by number, x as v10.
const V x{10, std::nullopt}, y{11, std::nullopt};
T X(const V& v) { return T::V(v); }
T app(const F& s, std::vector<T> args) { return T::F(s, std::move(args)); }

// The pointers fix F and V, so the tests can pass braced lists, from which a template could not
// deduce its arguments.
const auto ConstrCompRule = &constrCompRule<F, V>;
const auto StrictConstrCompRules = &strictConstrCompRules<F, V>;
const auto WeakConstrCompRules = &weakConstrCompRules<F, V>;
const auto EqualConstrCompRules = &equalConstrCompRules<F, V>;
const auto StrictConstrCompCRules = &strictConstrCompCRules<F, V>;
const auto WeakConstrCompCRulesFarkas = &weakConstrCompCRulesFarkas<F, V>;
const auto WeakConstrCompCRulesFreshPQ = &weakConstrCompCRulesFreshPQ<F, V>;
const auto WeakConstrCompCRulesZHomog = &weakConstrCompCRulesZHomog<F, V>;
const auto ConstrCompRuleZHomog = &constrCompRuleZHomog<F, V>;
const auto StrictConstrCompCRulesZHomog = &strictConstrCompCRulesZHomog<F, V>;

std::string text(const Constraint& c) { return support::show(c); }

// A failed EXPECT does not stop the test, so an empty map is returned instead of dereferencing a
// missing result.
InterpretationMap<F> sig(std::int64_t dim, Interpretation shape, std::set<F> fs) {
    auto m = polyIntSig(dim, shape, fs);
    EXPECT_TRUE(m);
    return m ? *m : InterpretationMap<F>{};
}

TEST(RpInterpretations, PrintedForms) {
    struct Case { support::Doc doc; std::string text; };
    const Case cases[] = {
        {pPrint(Interpretation::Linear), "Linear"}, {pPrint(Interpretation::Simple), "Simple"},
        {pPrint(Interpretation::SimpleMixed), "Simple mixed"}, {pPrint(Interpretation::Arbitrary), "Quadratic"},
        {pPrint(Coefficients::NoRational), "Natural Numbers"}, {pPrint(Coefficients::Integer), "Integer Numbers"},
        {pPrint(Coefficients::Rational), "All rationals"},
    };
    for (const auto& c : cases) EXPECT_EQ(support::render(c.doc), c.text);
}

TEST(RpInterpretations, ParametricPolynomialsOfEveryShape) {
    // In the map each symbol has a pair: the second part is the parametric polynomial, the first
    // the list of its argument variables.
    auto entry = [](std::int64_t dim, Interpretation shape, const F& s) { return show(sig(dim, shape, {s}).at(s).second); };
    // The argument variables are wrapped into a monomial with coefficient 1 so that the polynomial
    // printer can show them.
    auto args = [](const F& s) { return showList({P({M(Coef::I(1), sig(1, Interpretation::Linear, {s}).at(s).first)})}); };
    struct Case { std::string got, want; };
    // In the Linear shape the index is the argument's position, with 0 for the constant. In the
    // other shapes it lists one exponent per argument, so i_1_0 belongs to X1 and i_1_1 to X1.X2.
    // For Linear in dimension 2 a prefix with row and column is added, and the constant becomes a
    // column vector. The Simple shape gives the same polynomial for dimension 5 as for 1.
    const Case cases[] = {
        {entry(1, Interpretation::Linear, f), "(i_1_c_f1).X + (i_0_c_f1)"},
        {entry(1, Interpretation::Linear, h), "(i_1_c_f7).X1 + (i_2_c_f7).X2 + (i_0_c_f7)"},
        {entry(1, Interpretation::Simple, h), "(i_1_1_c_f7).X1.X2 + (i_1_0_c_f7).X1 + (i_0_1_c_f7).X2 + (i_0_0_c_f7)"},
        {entry(1, Interpretation::SimpleMixed, f), "(i_2_c_f1).X.X + (i_1_c_f1).X + (i_0_c_f1)"},
        {entry(1, Interpretation::Arbitrary, f), "(i_2_c_f1).X.X + (i_1_c_f1).X + (i_0_c_f1)"},
        {entry(1, Interpretation::Simple, a), "(i_0_c_f3)"},
        {entry(2, Interpretation::Linear, a), "[(m_1_1_i_0_c_f3);(m_2_1_i_0_c_f3)]"},
        {entry(2, Interpretation::Linear, f),
         "[(m_1_1_i_1_c_f1) (m_1_2_i_1_c_f1);(m_2_1_i_1_c_f1) (m_2_2_i_1_c_f1)].X + [(m_1_1_i_0_c_f1);(m_2_1_i_0_c_f1)]"},
        {entry(5, Interpretation::Simple, f), entry(1, Interpretation::Simple, f)},
        {args(h), "[X1.X2]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_TRUE(sig(1, Interpretation::Linear, {}).empty());
    const F wide{20, "w", 9};
    EXPECT_FALSE(polyIntSig(1, Interpretation::Arbitrary, std::set<F>{wide}));  // 3^9 monomials: don't know.
    // The same symbol is no problem here, since Linear needs just nine coefficients and a
    // constant.
    EXPECT_TRUE(polyIntSig(1, Interpretation::Linear, std::set<F>{wide}));
    EXPECT_EQ(support::fatalMessage([] { constantMonomial(1, {PolyCoef::Kind::SqrtMxCoef, 2}); }),
              "Error in RPProcessor.constantMonomial");
}

TEST(RpInterpretations, OrientationTrees) {
    const auto lin = sig(1, Interpretation::Linear, {f, g, a});
    const Polynomial zero = zeroPolynomial();
    // The variable is addressed by the symbol's number and the index list, so {0} under 1 is
    // i_0_c_f1, the constant of f.
    const Polynomial c0 = P({M(Coef::I(1), {coefficientVariable(1, {0})})});
    const Polynomial c1minus1 = P({M(Coef::I(1), {coefficientVariable(1, {1})}), M(Coef::I(-1))});
    // f(x) -> x: D = c0 + (c1 - 1)·x.
    EXPECT_EQ(ConstrCompRule(1, false, lin, app(f, {X(x)}), X(x)),
              Constraint::And(Constraint::Gr(c0, zero), Constraint::Geq(c1minus1, zero)));
    // The flag selects the weak form. It changes the constant's relation from > to >=, while the
    // coefficient of x has >= in both forms.
    EXPECT_EQ(ConstrCompRule(1, true, lin, app(f, {X(x)}), X(x)),
              Constraint::And(Constraint::Geq(c0, zero), Constraint::Geq(c1minus1, zero)));
    // x -> y: no constant; strict fails.
    const Constraint vars = Constraint::And(Constraint::Geq(cPolInt(1), zero), Constraint::Geq(cPolInt(-1), zero));
    // The difference x - y has the coefficients 1 and -1. Both stay in the tree as plain
    // comparisons, even -1 >= 0, which cannot hold; nothing is evaluated while the tree is built.
    EXPECT_EQ(ConstrCompRule(1, false, lin, X(x), X(y)), Constraint::And(Constraint::FailC(), vars));
    EXPECT_EQ(ConstrCompRule(1, true, lin, X(x), X(y)), Constraint::And(Constraint::EmptyC(), vars));
    // x -> x.
    EXPECT_EQ(StrictConstrCompRules(1, lin, {R{X(x), X(x)}}), Constraint::FailC());
    // For x -> x the difference is the zero polynomial, so the weak and equal forms have nothing
    // left to demand, while the strict one above cannot be met.
    EXPECT_EQ(WeakConstrCompRules(1, lin, {R{X(x), X(x)}}), Constraint::EmptyC());
    EXPECT_EQ(EqualConstrCompRules(1, lin, {R{X(x), X(x)}}), Constraint::EmptyC());
    EXPECT_EQ(WeakConstrCompRules(1, lin, {}), Constraint::EmptyC());
    // Equality is demanded of the constant alone; the coefficient of x keeps its >=.
    EXPECT_EQ(text(EqualConstrCompRules(1, lin, {R{app(f, {X(x)}), X(x)}})),
              "(i_0_c_f1 := 0) :/\\ (-1 + i_1_c_f1 :>= 0)");
    // The first rule can be oriented, but x -> y contributes a FailC, and the search must find it
    // inside the combined tree.
    EXPECT_TRUE(existFailC(StrictConstrCompRules(1, lin, {R{app(f, {X(x)}), app(g, {X(x)})}, R{X(x), X(y)}})));
    // Dimension 2: only the first entry of the constant vector is strict.
    const auto lin2 = sig(2, Interpretation::Linear, {f});
    // Subtracting x takes the identity matrix off the matrix of f, so -1 appears in the diagonal
    // entries 1,1 and 2,2 but not in the other two.
    EXPECT_EQ(text(ConstrCompRule(2, false, lin2, app(f, {X(x)}), X(x))),
              "((m_1_1_i_0_c_f1 :> 0) :/\\ (m_2_1_i_0_c_f1 :>= 0)) :/\\ ((((-1 + m_1_1_i_1_c_f1 :>= 0) :/\\ "
              "(m_1_2_i_1_c_f1 :>= 0)) :/\\ (m_2_1_i_1_c_f1 :>= 0)) :/\\ (-1 + m_2_2_i_1_c_f1 :>= 0))");
}

TEST(RpInterpretations, TermErrorsAndConditionForms) {
    const auto lin = sig(1, Interpretation::Linear, {f});
    struct Case { std::function<void()> run; std::string text; };
    // The second case gives h one argument instead of two, so X2 in its polynomial has nothing to
    // stand for. The last one uses a Join condition, which the strict method rejects, whereas the
    // conditional rules further down use Reach.
    const Case cases[] = {
        {[&] { termToPoly(1, lin, app(g, {X(x)})); }, "Error (Interpretations): Function symbol g cannot be found."},
        {[&] { termToPoly(1, sig(1, Interpretation::Linear, {h}), app(h, {X(x)})); },
         "Error (Interpretations): Variable X2 cannot be found."},
        {[&] { termToPoly(1, lin, T::IN(3)); }, "Error (Interpretations): the number 3 has no interpretation"},
        {[&] { StrictConstrCompCRules(1, lin, {CR{R{app(f, {X(x)}), X(x)}, {{trs::CondKind::Join, X(x), X(y)}}}}); },
         "Error (TRS.Rules): Condition not allowed"},
    };
    for (const auto& c : cases) EXPECT_EQ(support::fatalMessage(c.run), c.text);
    // Surplus arguments are ignored, and never interpreted.
    EXPECT_EQ(show(termToPoly(1, lin, app(f, {X(x), app(g, {X(y)})}))), "(i_1_c_f1).v10 + (i_0_c_f1)");
}

// f(x) -> x | x ->* a, g(x) ->* x: the weak methods for conditional rules.
const CR twoConditions{R{app(f, {X(x)}), X(x)},
                       {{trs::CondKind::Reach, X(x), app(a, {})}, {trs::CondKind::Reach, app(g, {X(x)}), X(x)}}};

// The conditional methods invent symbols of their own and need a signature that covers these too,
// so they receive this function instead of a finished map. Dimension and shape are captured by
// value because the function outlives this call.
Builder<F> builder(std::int64_t dim, Interpretation shape) {
    return [dim, shape](const std::vector<F>& extra) {
        std::set<F> fs{f, g, a};
        fs.insert(extra.begin(), extra.end());
        return polyIntSig(dim, shape, fs);
    };
}

TEST(RpInterpretations, ConditionalRulesByFarkas) {
    // The start value shows up in the names: two conditions take the numbers 7 and 8 and leave the
    // counter at 9.
    support::Counter counter(7);
    // The rule's difference must dominate the weighted sum of the conditions' differences,
    // coefficient by coefficient, with weights that are not negative. For x that reads c1 - 1 >=
    // l7 + (g1 - 1)·l8. With both weights 0 this leaves c1 >= 1 and c0 >= 0, the weak orientation
    // without conditions.
    const auto [c, symbols] = WeakConstrCompCRulesFarkas(counter, 1, a, builder(1, Interpretation::Linear), {twoConditions});
    EXPECT_EQ(counter.peek(), 9);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0].fname, "lambda7");
    EXPECT_EQ(symbols[1].fname, "lambda8");
    EXPECT_EQ(symbols[0].arity, 0);
    // Lambda 7 and 8 weigh the conditions x - a >= 0 and g(x) - x >= 0; b entries against the
    // rule's, then the coefficient of x.
    EXPECT_EQ(text(c),
              "(((-1.i_0_c_f2.i_0_c_f8 + i_0_c_f3.i_0_c_f7 :>= -1.i_0_c_f1) :/\\ (-1 + i_1_c_f1 :>= "
              "i_1_c_f2.i_0_c_f8 + i_0_c_f7 -1.i_0_c_f8)) :/\\ (i_0_c_f7 :>= 0)) :/\\ (i_0_c_f8 :>= 0)");
    support::Counter c2(20);
    const auto [m, s2] = WeakConstrCompCRulesFarkas(c2, 2, a, builder(2, Interpretation::Linear), {twoConditions});
    // In dimension 2 a weight is a matrix, and a matrix is the coefficient of an argument, so the
    // symbol has arity 1 here and 0 in dimension 1.
    EXPECT_EQ(s2[1].arity, 1);
    // Two entries of the constant vectors (column by column), four of the x matrix (row by row).
    EXPECT_EQ(text(m),
              "((((-1.m_1_1_i_0_c_f2.m_1_1_i_1_c_f21 -1.m_2_1_i_0_c_f2.m_2_1_i_1_c_f21 + "
              "m_1_1_i_1_c_f20.m_1_1_i_0_c_f3 + m_2_1_i_1_c_f20.m_2_1_i_0_c_f3 :>= -1.m_1_1_i_0_c_f1) :/\\ "
              "(-1.m_1_1_i_0_c_f2.m_1_2_i_1_c_f21 -1.m_2_1_i_0_c_f2.m_2_2_i_1_c_f21 + "
              "m_1_2_i_1_c_f20.m_1_1_i_0_c_f3 + m_2_2_i_1_c_f20.m_2_1_i_0_c_f3 :>= -1.m_2_1_i_0_c_f1)) "
              ":/\\ ((((-1 + m_1_1_i_1_c_f1 :>= m_1_1_i_1_c_f2.m_1_1_i_1_c_f21 + "
              "m_1_2_i_1_c_f2.m_2_1_i_1_c_f21 + m_1_1_i_1_c_f20 -1.m_1_1_i_1_c_f21) :/\\ (m_1_2_i_1_c_f1 "
              ":>= m_1_1_i_1_c_f2.m_1_2_i_1_c_f21 + m_1_2_i_1_c_f2.m_2_2_i_1_c_f21 + m_1_2_i_1_c_f20 "
              "-1.m_1_2_i_1_c_f21)) :/\\ (m_2_1_i_1_c_f1 :>= m_2_1_i_1_c_f2.m_1_1_i_1_c_f21 + "
              "m_2_2_i_1_c_f2.m_2_1_i_1_c_f21 + m_2_1_i_1_c_f20 -1.m_2_1_i_1_c_f21)) :/\\ (-1 + "
              "m_2_2_i_1_c_f1 :>= m_2_1_i_1_c_f2.m_1_2_i_1_c_f21 + m_2_2_i_1_c_f2.m_2_2_i_1_c_f21 + "
              "m_2_2_i_1_c_f20 -1.m_2_2_i_1_c_f21))) :/\\ ((((m_1_1_i_1_c_f20 :>= 0) :/\\ (m_1_2_i_1_c_f20 "
              ":>= 0)) :/\\ (m_2_1_i_1_c_f20 :>= 0)) :/\\ (m_2_2_i_1_c_f20 :>= 0))) :/\\ ((((m_1_1_i_1_c_f21 "
              ":>= 0) :/\\ (m_1_2_i_1_c_f21 :>= 0)) :/\\ (m_2_1_i_1_c_f21 :>= 0)) :/\\ (m_2_2_i_1_c_f21 :>= "
              "0))");
    // Without rules there are no conditions to weigh: the constraint is empty and the counter does
    // not move.
    support::Counter c3(0);
    EXPECT_EQ(WeakConstrCompCRulesFarkas(c3, 1, a, builder(1, Interpretation::Linear), {}).first, Constraint::EmptyC());
    EXPECT_EQ(c3.peek(), 0);
}

TEST(RpInterpretations, ConditionalRulesWithFreshSymbols) {
    support::Counter counter(10);
    // The constants of p and q cancel, since each symbol occurs once with plus and once with
    // minus. The product in q(x, g(x)) gives -q11·g1 for x·x, and no other part has a square, so
    // this term stands alone in the last conjunct.
    const auto [c, symbols] = WeakConstrCompCRulesFreshPQ(counter, 1, a, builder(1, Interpretation::Simple), {twoConditions});
    EXPECT_EQ(counter.peek(), 12);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0], (F{10, "pvar10", 1}));
    EXPECT_EQ(symbols[0].fname, "pvar10");
    // Both names carry the number 10, but q has the number 11 of its own, as its coefficients
    // i_..._c_f11 show. Its arity is the number of conditions.
    EXPECT_EQ(symbols[1].fname, "qvar10");
    EXPECT_EQ(symbols[1].arity, 2);
    // [p(f(x))] - [p(x)] - [q(x, g(x))] + [q(a, x)]: the constant, then x, then x·x.
    EXPECT_EQ(text(c), "(i_0_c_f1.i_1_c_f10 -1.i_0_1_c_f11.i_0_c_f2 + i_1_0_c_f11.i_0_c_f3 :>= 0) :/\\ "
                       "((i_1_c_f1.i_1_c_f10 -1.i_0_1_c_f11.i_1_c_f2 -1.i_1_1_c_f11.i_0_c_f2 + i_1_1_c_f11.i_0_c_f3 "
                       "-1.i_1_c_f10 + i_0_1_c_f11 -1.i_1_0_c_f11 :>= 0) :/\\ (-1.i_1_1_c_f11.i_1_c_f2 :>= 0))");
}

TEST(RpInterpretations, HomogenisedOrientation) {
    // In the second check, x >= z0 is used by writing x = z0 + d, which gives d the coefficient c1
    // - 1 and z0 the coefficient c0 + c1 - 1. For z0 >= x, writing z0 = x + d gives c0 for d and
    // again c0 + c1 - 1 for x. These are the four comparisons in the expected text.
    const auto quad = sig(1, Interpretation::Linear, {f, g});
    EXPECT_TRUE(existFailC(StrictConstrCompCRulesZHomog(1, quad, {CR{R{app(f, {X(x)}), app(g, {X(x)})}, {}}})));
    // c0·z0 + (c1 - 1)·x split along x >= z0 and z0 >= x.
    EXPECT_EQ(text(ConstrCompRuleZHomog(1, true, quad, app(f, {X(x)}), X(x))),
              "(EmptyC :/\\ ((-1 + i_1_c_f1 :>= 0) :/\\ (-1 + i_0_c_f1 + i_1_c_f1 :>= 0))) :/\\ (EmptyC :/\\ "
              "((i_0_c_f1 :>= 0) :/\\ (-1 + i_0_c_f1 + i_1_c_f1 :>= 0)))");
    support::Counter counter(0);
    // Unlike the two methods above, this one takes no constant symbol. The checks pin the
    // numbering of the fresh symbols and leave the constraint's text open.
    const auto [c, symbols] = WeakConstrCompCRulesZHomog(counter, 1, builder(1, Interpretation::Arbitrary), {twoConditions});
    EXPECT_EQ(counter.peek(), 2);
    EXPECT_EQ(symbols.size(), 2u);
    EXPECT_FALSE(text(c).empty());
}

TEST(RpInterpretations, Monotonicity) {
    const std::vector<F> fs{h, a};
    EXPECT_EQ(text(constrMonotonySymb(1, Interpretation::Linear, h)), "(i_1_c_f7 :>= 1) :/\\ (i_2_c_f7 :>= 1)");
    // A constant has no argument to be monotone in, so it adds no demand, just like an empty list.
    EXPECT_EQ(constrMonotony(1, Interpretation::Linear, std::vector<F>{a}), Constraint::EmptyC());
    EXPECT_EQ(constrMonotony(1, Interpretation::Linear, std::vector<F>{}), Constraint::EmptyC());
    // The upper left entry of both argument matrices must be at least 1, and then both matrices
    // are fixed to the identity: ones on the diagonal, zeros elsewhere. The constant a still
    // leaves its two EmptyC in the tree.
    EXPECT_EQ(text(constrCMonotony(2, Interpretation::Linear, fs)),
              "(((m_1_1_i_1_c_f7 :>= 1) :/\\ (m_1_1_i_2_c_f7 :>= 1)) :/\\ ((((((((m_1_1_i_1_c_f7 := 1) :/\\ "
              "(m_2_2_i_1_c_f7 := 1)) :/\\ (m_1_1_i_2_c_f7 := 1)) :/\\ (m_2_2_i_2_c_f7 := 1)) :/\\ (m_1_2_i_1_c_f7 := 0)) "
              ":/\\ (m_2_1_i_1_c_f7 := 0)) :/\\ (m_1_2_i_2_c_f7 := 0)) :/\\ (m_2_1_i_2_c_f7 := 0))) :/\\ (EmptyC :/\\ EmptyC)");
    // With three arguments the index is a list of exponents, so the coefficients concerned are
    // those of X1, X2 and X3 taken alone.
    EXPECT_EQ(text(constrMonotonySymb(1, Interpretation::SimpleMixed, F{5, "k", 3})),
              "((i_1_0_0_c_f5 :>= 1) :/\\ (i_0_1_0_c_f5 :>= 1)) :/\\ (i_0_0_1_c_f5 :>= 1)");
    EXPECT_EQ(text(grConstantSymbol(1, Interpretation::Linear, c12, 0)), "i_0_c_f12 :> 0");
    // For this shape the constant is the monomial with all exponents 0, hence i_0_0_0 where the
    // Linear case has i_0.
    EXPECT_EQ(text(grConstantSymbol(1, Interpretation::SimpleMixed, F{5, "k", 3}, 0)), "i_0_0_0_c_f5 :> 0");
}

TEST(RpInterpretations, SolvedInterpretations) {
    const auto lin = sig(1, Interpretation::Linear, {f, a});
    using Mv = std::vector<ModelValue>;
    const MonVariable f0 = coefficientVariable(1, {0}), f1 = coefficientVariable(1, {1}), a0 = coefficientVariable(3, {0});
    auto solved = [&](const Mv& model) {
        auto m = solToPolyInt<F>({f, a}, model, lin);
        return show(m.at(f).second) + " | " + show(m.at(a).second);
    };
    struct Case { Mv model; std::string text; };
    // A coefficient that the model leaves out counts as 0, and for one named twice the first value
    // stands: 2 before 5 gives 2. Fractions are printed as given, so 6/4 is not reduced.
    const Case cases[] = {
        {{}, "0 | 0"},
        {{{f0, 2, 1}, {f1, 3, 1}, {a0, 1, 1}}, "3.X + 2 | 1"},
        {{{f0, 2, 1}, {f0, 5, 1}}, "2 | 0"},
        {{{f1, -4, 7}}, "-4/7.X | 0"},
        {{{f1, 6, 4}, {f0, 1, 2}}, "6/4.X + 1/2 | 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(solved(c.model), c.text);
    struct Err { Mv model; std::vector<F> symbols; std::string text; };
    // In order: a zero denominator, a value for a coefficient that the signature does not have,
    // and a requested symbol that lin lacks.
    const Err errors[] = {
        {{{f1, 3, 0}}, {f, a}, "Error (Constraints): the value of i_1_c_f1 has the denominator 0"},
        {{{VM("f9", std::vector<std::int64_t>{0}), 1, 1}}, {f, a}, "Error (Constraints): Monomial \"f9\" cannot be found."},
        {{}, {f, g}, "Error (Constraints): Function symbol g cannot be found."},
    };
    for (const auto& e : errors)
        EXPECT_EQ(support::fatalMessage([&] { solToPolyInt<F>(e.symbols, e.model, lin); }), e.text);
    EXPECT_FALSE(existFailC(Constraint::EmptyC()));
    // The search looks at the form of the tree, not its truth: 1 > 0 already satisfies this Or,
    // yet the FailC in it is reported.
    EXPECT_TRUE(existFailC(Constraint::Or(Constraint::Gr(cPolInt(1), cPolInt(0)), Constraint::FailC())));
    // Trees are compared by structure and And does not simplify, which is why the expected texts
    // above spell out their EmptyC parts.
    EXPECT_FALSE(Constraint::And(Constraint::EmptyC(), Constraint::EmptyC()) == Constraint::EmptyC());
}

}  // namespace
}  // namespace constraint::rp
