// Formulas: the two printings, the queries and the translations of rules, pairs and conditions.

#include <gtest/gtest.h>


#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "support/Stack.hpp"
#include "fol/FOL.hpp"
#include "support/Fatal.hpp"
#include "support/Show.hpp"

namespace {

using trs::IdFOS;
using trs::IdFTRS;
using trs::IdVOS;
using trs::IdVTRS;
using trs::Sort;

// The model generator's instance: order-sorted symbols, sorted variables, sorts.
using Sym = IdFOS<IdFTRS>;
using Var = IdVOS<IdVTRS>;
using T = trs::Term<Sym, Var>;
using F = fol::Formula<Sym, Var, Sort>;
using K = trs::CondKind;

// Every variable built by var() below carries this sort, so the debugging texts that show a
// variable also show nat.
const Sort nat{1, "Nat", {}};

// The sort list stays empty, which is why the debugging form prints "osfsorts = []" for these
// symbols.
Sym sym(std::int64_t id, const char* name, std::int64_t arity) { return Sym{IdFTRS{id, name, arity}, {}}; }
const Sym f = sym(1, "f", 2), g = sym(2, "g", 1), s = sym(3, "s", 1), zero = sym(4, "0", 0), p = sym(5, "p", 1),
          a = sym(6, "a", 0);
Var var(std::int64_t id, const char* name) { return Var{IdVTRS{id, name}, nat}; }
const Var vx = var(1, "x"), vy = var(2, "y"), vz = var(3, "z");

T V(const Var& v) { return T::V(v); }
T Fn(const Sym& h, std::vector<T> args = {}) { return T::F(h, std::move(args)); }
// These terms copy from the variables and symbols above. Namespace-scope objects in one file are
// initialised in order of definition, so this line has to stay below them.
const T x = V(vx), y = V(vy), z = V(vz), o = Fn(zero);

// text() gives the user form through pPrint and shown() the debugging form through show; the tests
// choose between them according to whether the tree shape matters.
std::string text(const F& fm) { return support::render(pPrint(fm)); }
std::string shown(const F& fm) { return support::show(fm); }
std::vector<std::string> texts(const std::vector<F>& fs) {
    std::vector<std::string> out;
    for (const auto& fm : fs) out.push_back(text(fm));
    return out;
}
std::vector<std::string> termTexts(const std::vector<T>& ts) {
    std::vector<std::string> out;
    for (const auto& t : ts) out.push_back(support::render(pPrint(t)));
    return out;
}
using support::fatalMessage;

const F tt = F::FTrue(), ff = F::FFalse();

// The user form drops grouping: both nestings of a three-way conjunction give the same text, and
// an implication under a disjunction gets no parentheses. Only negation brackets its operand, even
// a constant, as in "~(true)". Equal texts therefore do not prove equal trees.
TEST(FormulaPrinting, UserForm) {
    const F inner = F::And(ff, tt);
    struct Case {
        F formula;
        std::string expected;
    };
    const Case cases[] = {
        {F::And(tt, ff), "true /\\ false"},
        {F::And(F::And(F::Rewrite(x, y), F::Rewrite(y, z)), F::Rewrite(z, x)), "x ->R y /\\ y ->R z /\\ z ->R x"},
        {F::And(F::Rewrite(x, y), F::And(F::Rewrite(y, z), F::Rewrite(z, x))), "x ->R y /\\ y ->R z /\\ z ->R x"},
        {F::Implies(F::And(F::RewriteStar(x, o), F::RewriteStar(y, Fn(s, {z}))), F::Rewrite(Fn(f, {x, y}), Fn(g, {z}))),
         "x ->R* 0 /\\ y ->R* s(z) => f(x,y) ->R g(z)"},
        {F::FNot(tt), "~(true)"},
        {F::FNot(F::FNot(tt)), "~(~(true))"},
        {F::FNot(inner), "~(false /\\ true)"},
        {F::Or(F::FNot(tt), F::Implies(tt, ff)), "~(true) \\/ true => false"},
        {F::Needed(x, y), "x ->N y"},
        {F::RewritePlus(x, y), "x ->R+ y"},
        {F::PairStep(x, y), "x ->P y"},
        {F::QPairStep(x, y), "x ->Q y"},
        {F::Member(Fn(s, {x}), nat), "s(x) :: Nat"},
        {F::Greater(x, y), "x > y"},
        {F::GreaterEq(x, y), "x >= y"},
        {F::Equal(Fn(f, {x, T::IN(-3)}), y), "f(x,-3) = y"},
        {F::Pred(Fn(p, {x})), "p(x)"},
        {F::And(F::FNot(F::Pred(Fn(p, {x}))), F::Member(x, nat)), "~(p(x)) /\\ x :: Nat"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.formula), c.expected) << c.expected;
}

// Forty conjuncts of 15 characters, each with a 4-character operator, plus the first 7 give 7 + 40
// * 19 = 767 characters. That is far beyond a usual line width, so a layout that wrapped would
// show a newline here.
TEST(FormulaPrinting, UserFormNeverBreaksALine) {
    F fm = F::Rewrite(x, y);
    for (int i = 0; i < 40; ++i) fm = F::And(fm, F::Rewrite(Fn(f, {x, y}), Fn(g, {z})));
    const std::string t = text(fm);
    EXPECT_GT(t.size(), 200u);
    EXPECT_EQ(t.find('\n'), std::string::npos);
}

// The debugging form keeps the tree visible. An infix formula is bracketed from precedence 10
// upwards and a prefix one from 11, so the cases probe both sides of each limit: inner is bare at
// 9 and bracketed at 10, while FNot is bare at 10 and bracketed at 11.
TEST(FormulaPrinting, DebuggingForm) {
    const F inner = F::And(ff, tt);
    struct Case {
        F formula;
        int prec;
        std::string expected;
    };
    // Nested conjunctions are bracketed on the left as well as on the right, so neither side is
    // treated as associative. Negative integers get their own brackets, giving "IN (-2)", whereas
    // the user form prints -3 bare.
    const Case cases[] = {
        {tt, 0, "FTrue"},
        {tt, 11, "FTrue"},
        {F::FNot(tt), 0, "FNot FTrue"},
        {F::FNot(tt), 11, "(FNot FTrue)"},
        {F::FNot(tt), 10, "FNot FTrue"},
        {F::And(tt, inner), 0, "FTrue :/\\ (FFalse :/\\ FTrue)"},
        {F::And(inner, tt), 0, "(FFalse :/\\ FTrue) :/\\ FTrue"},
        {F::FNot(inner), 0, "FNot (FFalse :/\\ FTrue)"},
        {F::FNot(F::FNot(tt)), 0, "FNot (FNot FTrue)"},
        {inner, 9, "FFalse :/\\ FTrue"},
        {inner, 10, "(FFalse :/\\ FTrue)"},
        {F::Or(F::FNot(tt), F::Implies(tt, ff)), 0, "FNot FTrue :\\/ (FTrue ::=> FFalse)"},
        {F::Rewrite(x, o), 0,
         "V (IdVOS {osvprev = IdVTRS {vid = 1, vname = Just \"x\"}, vsort = " + support::show(nat) +
             "}) ::-> F (IdFOS {osfprev = IdFTRS {fid = 4, fname = \"0\", arity = 0}, osfsorts = []}) []"},
        {F::Pred(T::IN(2)), 0, "Pred (IN 2)"},
        {F::Pred(T::IN(2)), 11, "(Pred (IN 2))"},
        {F::Equal(T::IN(1), T::IN(-2)), 10, "(IN 1 := IN (-2))"},
        {F::Member(T::IN(1), nat), 0, "IN 1 :-: " + support::showAt(10, nat)},
    };
    // showAt takes the surrounding precedence first; streaming the expected text identifies the
    // failing row of the table.
    for (const auto& c : cases) EXPECT_EQ(support::showAt(c.prec, c.formula), c.expected) << c.expected;

    // The operator texts of the infix alternatives, in constructor order.
    const std::vector<std::pair<F, std::string>> atoms = {
        {F::Needed(T::IN(1), T::IN(2)), "IN 1 ::~> IN 2"},    {F::RewriteStar(T::IN(1), T::IN(2)), "IN 1 ::->* IN 2"},
        {F::RewritePlus(T::IN(1), T::IN(2)), "IN 1 ::->+ IN 2"}, {F::PairStep(T::IN(1), T::IN(2)), "IN 1 ::--> IN 2"},
        {F::QPairStep(T::IN(1), T::IN(2)), "IN 1 ::-~> IN 2"}, {F::Greater(T::IN(1), T::IN(2)), "IN 1 :> IN 2"},
        {F::GreaterEq(T::IN(1), T::IN(2)), "IN 1 :>= IN 2"},
    };
    for (const auto& [fm, expected] : atoms) EXPECT_EQ(shown(fm), expected);
}

// Conjunctions are flattened from left to right however they are nested, and a true conjunct is
// kept rather than dropped as neutral.
TEST(FormulaQueries, Conjuncts) {
    const F A = F::Rewrite(x, y), B = F::Pred(Fn(p, {x})), C = F::Member(x, nat), D = F::Greater(y, z);
    EXPECT_EQ(texts(getAndFormulae(F::And(F::And(A, B), F::And(C, D)))),
              (std::vector<std::string>{"x ->R y", "p(x)", "x :: Nat", "y > z"}));
    EXPECT_EQ(texts(getAndFormulae(F::And(A, F::And(B, F::And(C, tt))))),
              (std::vector<std::string>{"x ->R y", "p(x)", "x :: Nat", "true"}));
    // With any other root the result is the whole formula as a single element. The conjunctions
    // beneath the negation and the implication must stay unopened, because their parts are not
    // conjuncts of the whole.
    for (const F& single : {F::Or(A, B), F::FNot(F::And(A, B)), tt, F::Implies(F::And(A, B), C)})
        EXPECT_EQ(texts(getAndFormulae(single)), std::vector<std::string>{text(single)});
}

// Terms come back as a list in reading order with repeats kept, while symbols and variables come
// back as sets.
TEST(FormulaQueries, TermsSymbolsAndVariables) {
    const F twice = F::And(F::Rewrite(x, y), F::Rewrite(x, y));
    EXPECT_EQ(termTexts(getFormulaTerms(twice)), (std::vector<std::string>{"x", "y", "x", "y"}));
    EXPECT_TRUE(getFormulaTerms(tt).empty());

    const F mixed = F::Implies(F::FNot(F::Member(Fn(s, {z}), nat)),
                               F::Or(F::Pred(Fn(p, {Fn(f, {x, Fn(g, {y})})})), F::Equal(o, Fn(a))));
    // Only the outermost terms of each atom are listed, so f(x,g(y)) appears inside p(...) and not
    // by itself. A membership atom contributes its term but not its sort.
    EXPECT_EQ(termTexts(getFormulaTerms(mixed)), (std::vector<std::string>{"s(z)", "p(f(x,g(y)))", "0", "a"}));
    // Unlike the term list, this collection descends into arguments: f and g are found beneath p,
    // and the constants 0 and a count as symbols too.
    EXPECT_EQ(getFormulaSymbols(mixed), (std::set<Sym>{f, g, s, zero, p, a}));
    EXPECT_EQ(getFVars(mixed), (std::set<Var>{vx, vy, vz}));

    EXPECT_EQ(getFormulaSymbols(F::Pred(Fn(p, {x, Fn(f, {y, y})}))), (std::set<Sym>{p, f}));
    EXPECT_TRUE(getFormulaSymbols(F::Greater(T::IN(1), T::IN(2))).empty());
    EXPECT_EQ(getFVars(F::Member(Fn(g, {x}), nat)), std::set<Var>{vx});
    EXPECT_TRUE(getFVars(F::Implies(tt, ff)).empty());
}

using PT = trs::Term<IdFTRS, IdVTRS>;
using PF = fol::Formula<IdFTRS, IdVTRS>;
using PRule = trs::Rule<PT>;
using PCRule = trs::CRule<PT>;
using PCond = trs::Cond<PT>;

// Member order matters: fxy, gz and C are initialised from the symbols and variables declared
// before them, and members are initialised in declaration order.
struct Plain {
    IdFTRS f{1, "f", 2}, g{2, "g", 1}, c{3, "c", 0};
    PT X = PT::V({1, "x"}), Y = PT::V({2, "y"}), Z = PT::V({3, "z"});
    PT fxy = PT::F(f, {X, Y}), gz = PT::F(g, {Z}), C = PT::F(c, {});
};

std::string ptext(const PF& fm) { return support::render(pPrint(fm)); }

// One rule goes through each translation, so the operator is the only thing that may differ
// between the results.
TEST(FormulaTranslations, RulesPairsAndAxioms) {
    Plain t;
    const PRule r{t.fxy, t.gz};
    struct Case {
        PF formula;
        std::string expected;
    };
    const Case cases[] = {
        {fol::fromRuleToFormula(r), "f(x,y) ->R g(z)"},       {fol::fromNeededRuleToFormula(r), "f(x,y) ->N g(z)"},
        {fol::fromPairToFormula(r), "f(x,y) ->P g(z)"},       {fol::fromStrictPairToFormula(r), "f(x,y) > g(z)"},
        {fol::fromAxiomToFormula(r), "f(x,y) = g(z)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ptext(c.formula), c.expected);
}

TEST(FormulaTranslations, Conditions) {
    Plain t;
    EXPECT_EQ(ptext(fol::fromCondToFormula(PCond{K::Reach, t.X, t.C})), "x ->R* c");
    EXPECT_EQ(ptext(fol::fromCondToFormula(PCond{K::Step, t.X, t.Y})), "x ->R y");  // One R step, not N.
    // The kind is checked as well as the text, to pin the step condition to Rewrite rather than
    // Needed.
    EXPECT_EQ(fol::fromCondToFormula(PCond{K::Step, t.X, t.Y}).kind(), fol::FormulaKind::Rewrite);
    EXPECT_EQ(ptext(fol::fromCondToFormula(PCond{K::ReachPlus, t.X, t.Y})), "x ->R+ y");

    // Condition kinds that the translation rejects. Each must end in the fatal error that names
    // the condition by its show text, not in some approximate formula.
    const K untranslatable[] = {K::Join,        K::Conv,     K::ConvStep,    K::NotReach, K::NotStep,
                                K::NotReachPlus, K::NotJoin, K::NotConv,     K::NotConvStep,
                                K::SubtermEq,   K::Subterm,  K::ReachEq,     K::NotReachEq};
    for (K k : untranslatable) {
        const std::string msg = fatalMessage([&] { fol::fromCondToFormula(PCond{k, t.X, t.Y}); });
        EXPECT_EQ(msg, "Error (FOL.FOL): Condition " + std::string(trs::condShowText(k)) + " has no formula");
    }
}

// A conditional rule becomes an implication from its conditions to its head atom, with the
// operator chosen by the translation called. The conditions become premises in their given order.
TEST(FormulaTranslations, ConditionalRulesAndPairs) {
    Plain t;
    const PCond c1{K::Reach, t.X, t.C}, c2{K::Step, t.Y, t.Z}, c3{K::ReachPlus, t.Z, t.C};
    const PCRule bare{{t.fxy, t.gz}, {}}, one{{t.fxy, t.gz}, {c1}}, three{{t.fxy, t.gz}, {c1, c2, c3}};

    struct Case {
        PF formula;
        std::string expected;
    };
    const Case cases[] = {
        {fol::fromCRuleToFormula(bare), "f(x,y) ->R g(z)"},
        {fol::fromNeededCRuleToFormula(bare), "f(x,y) ->N g(z)"},
        {fol::fromCPairToFormula(bare), "f(x,y) ->P g(z)"},
        {fol::fromCQPairToFormula(bare), "f(x,y) ->Q g(z)"},
        {fol::fromWeakCPairToFormula(bare), "f(x,y) >= g(z)"},
        {fol::fromStrictCPairToFormula(bare), "f(x,y) > g(z)"},
        {fol::fromCRuleToFormula(one), "x ->R* c => f(x,y) ->R g(z)"},
        {fol::fromStrictCPairToFormula(three), "x ->R* c /\\ y ->R z /\\ z ->R+ c => f(x,y) > g(z)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ptext(c.formula), c.expected);

    // No premise without conditions; one condition is its atom alone; more fold from the left.
    EXPECT_EQ(fol::fromCRuleToFormula(bare).kind(), fol::FormulaKind::Rewrite);
    // left() is the premise of the implication. With one condition it is the bare atom, with no
    // conjunction around it.
    EXPECT_EQ(fol::fromCRuleToFormula(one).left().kind(), fol::FormulaKind::RewriteStar);
    // The debugging form is needed because the user form prints both groupings alike. The expected
    // text nests c1 and c2 on the left and adds c3 on the right, as in (c1 and c2) and c3.
    EXPECT_EQ(support::show(fol::fromCRuleToFormula(three).left()),
              "((V (IdVTRS {vid = 1, vname = Just \"x\"}) ::->* F (IdFTRS {fid = 3, fname = \"c\", arity = 0}) []) :/\\ "
              "(V (IdVTRS {vid = 2, vname = Just \"y\"}) ::-> V (IdVTRS {vid = 3, vname = Just \"z\"}))) :/\\ "
              "(V (IdVTRS {vid = 3, vname = Just \"z\"}) ::->+ F (IdFTRS {fid = 3, fname = \"c\", arity = 0}) [])");
}

// The join condition stands second, after one that translates, so the error shows that later
// conditions are translated too and that a valid first one does not hide it.
TEST(FormulaTranslations, AJoinabilityConditionIsAnErrorWhereverItStands) {
    Plain t;
    const PCRule r{{t.fxy, t.gz}, {PCond{K::Reach, t.X, t.C}, PCond{K::Join, t.Y, t.Z}}};
    EXPECT_EQ(fatalMessage([&] { fol::fromCRuleToFormula(r); }), "Error (FOL.FOL): Condition :->*<- has no formula");
    EXPECT_EQ(fatalMessage([&] { fol::fromCPairToFormula(r); }), "Error (FOL.FOL): Condition :->*<- has no formula");
}

// A 256 KiB stack, where a recursion thirty thousand levels deep would overflow.
void onSmallStack(std::function<void()> work) { support::runOnThreadWithStack(256 * 1024, std::move(work)); }

// Each round wraps the formula in a negation and a conjunction, so the tree ends 60000 levels
// deep. Building, printing, querying and finally destroying it all happen on the small stack,
// because fm is released when the lambda returns.
TEST(FormulaDeep, PrintingQueriesAndReleaseKeepTheStackFlat) {
    onSmallStack([] {
        constexpr int n = 30000;
        F fm = F::Rewrite(x, y);
        for (int i = 0; i < n; ++i) fm = F::And(F::FNot(std::move(fm)), F::Pred(Fn(p, {x})));
        // The innermost "x ->R y" has 7 characters. Each round adds 3 for "~(" and ")" and 8 for
        // the operator with "p(x)", giving 7 + 30000 * 11 = 330007.
        EXPECT_EQ(text(fm).size(), 7 + n * (3 + 8));
        const std::string d = shown(fm);
        EXPECT_EQ(d.substr(0, 11), "FNot (FNot ");
        EXPECT_GT(d.size(), static_cast<std::size_t>(n) * 40);
        // Just two conjuncts, since the left side of the root is a negation and flattening stops
        // there.
        EXPECT_EQ(getAndFormulae(fm).size(), 2u);
        // One p(x) per round plus the x and y of the innermost atom gives 30002 terms; repeats
        // count.
        EXPECT_EQ(getFormulaTerms(fm).size(), static_cast<std::size_t>(n + 2));
        EXPECT_EQ(getFVars(fm), (std::set<Var>{vx, vy}));
    });
}

}  // namespace
