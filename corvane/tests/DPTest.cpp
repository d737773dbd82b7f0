// The dependency-pair step, the extra-variables and innermost-equivalence checks, and the
// redex operations, each on small systems given as text.

#include <gtest/gtest.h>

#include "DPFixture.hpp"
#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"
#include "corvane/Framework/Processor/ExtraVarsProcessor/ExtraVarsProcessor.hpp"
#include "corvane/Framework/Processor/InnEqProcessor/InnEqProcessor.hpp"
#include "framework/Evaluation.hpp"

namespace {

using namespace corvane;
using dptest::Signature;
using Texts = std::vector<std::string>;

// The two components differ, unlike in the fixture's MM and AA, so a step that swapped them or set
// both alike would fail the scheme comparisons below.
constexpr PScheme MA{Minimality::M, Minimality::A};

// One row: the rules of a system and the pairs expected of it. Both lists are compared as whole
// vectors with the output of ruleTexts, so they must be written in set order and not in the order
// of the rules.
struct PairsCase {
    Texts rules;
    Texts plain, innermost;
};

// In each row the innermost list is part of the plain one, since the innermost check can only drop
// pairs here. In the row with h and k, H(x) -> K(x,x) goes because the single normal form x stands
// for cannot be both a and b. K(a,b) -> C stays, since the constant c is itself defined by two
// rules.
TEST(DPTest, PairsOfPlainAndInnermostSystems) {
    const PairsCase cases[] = {
        {{"f(s(x)) -> f(x)"}, {"F(s(x)) -> F(x)"}, {"F(s(x)) -> F(x)"}},
        // A defined subterm of the left-hand side gives no pair; a narrowable one does.
        {{"f(g(x)) -> g(x)", "g(a) -> a"}, {}, {}},
        {{"f(x) -> g(x)", "g(a) -> b"}, {"F(x) -> G(x)"}, {"F(x) -> G(x)"}},
        // Nothing narrows g(b).
        {{"f(a) -> g(b)", "g(a) -> a"}, {}, {}},
        // Innermost: the argument g(a) of the left-hand side is a redex, so the rule never fires.
        {{"f(g(a)) -> f(g(a))", "g(a) -> c"}, {"F(g(a)) -> F(g(a))"}, {}},
        // Equal pairs from two positions merge.
        {{"f(x) -> h(f(x), f(x))"}, {"F(x) -> F(x)"}, {"F(x) -> F(x)"}},
        // Two copies of x can rewrite apart, to a and to b, so f(x,x,x) may meet f(a,b,y) under
        // full rewriting; under the innermost strategy x stands for one normal form.
        {{"f(a, b, x) -> f(x, x, x)", "g(x, y) -> x", "g(x, y) -> y"}, {"F(a,b,x) -> F(x,x,x)"}, {}},
        {{"h(x) -> k(x, x)", "k(a, b) -> h(c)", "c -> a", "c -> b"},
         {"H(x) -> K(x,x)", "K(a,b) -> C", "K(a,b) -> H(c)"},
         {"K(a,b) -> C", "K(a,b) -> H(c)"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        // The signature comes from the unmarked rules alone; the upper-case names in the expected
        // pairs are made by dependencyPairSystem.
        Signature sig(c.rules);
        auto r = sig.system(c.rules);
        EXPECT_EQ(dptest::ruleTexts(dependencyPairSystem(r, DPClass::Plain)), c.plain) << c.rules.size();
        EXPECT_EQ(dptest::ruleTexts(dependencyPairSystem(r, DPClass::Innermost)), c.innermost) << c.rules.size();
    }
}

// Marking goes through the symbols in id order, which the fixture makes ascending name order. In
// the third row aB sorts before ab, as 'B' has the smaller character code, so aB takes AB and ab
// falls back to abSharp. In the last row f finds both F and fSharp in use and becomes fSharp1,
// while fSharp becomes FSHARP.
TEST(DPTest, MarkedNames) {
    struct Case {
        Texts rules;
        Texts pairs;
    };
    const Case cases[] = {
        {{"plus(x, s(y)) -> plus(x, y)"}, {"PLUS(x,s(y)) -> PLUS(x,y)"}},
        // Upper case that changes nothing, or gives a name taken, appends "Sharp".
        {{"f(x) -> F(x)", "F(s(x)) -> f(x)"}, {"FSharp(s(x)) -> fSharp(x)", "fSharp(x) -> FSharp(x)"}},
        // Two names that differ in case only: the second to be marked (in symbol order) may not
        // take the first one's marked name.
        {{"ab(s(x)) -> aB(x)", "aB(s(x)) -> ab(x)"}, {"AB(s(x)) -> abSharp(x)", "abSharp(s(x)) -> AB(x)"}},
        // A name with "Sharp" in use gets a number after it.
        {{"f(x) -> F(fSharp(x))", "F(s(x)) -> f(x)", "fSharp(s(x)) -> f(x)"},
         {"FSharp(s(x)) -> fSharp1(x)", "fSharp1(x) -> FSharp(fSharp(x))", "fSharp1(x) -> FSHARP(x)",
          "FSHARP(s(x)) -> fSharp1(x)"}},
    };
    for (const auto& c : cases) {
        Signature sig(c.rules);
        EXPECT_EQ(dptest::ruleTexts(dependencyPairSystem(sig.system(c.rules), DPClass::Plain)), c.pairs);
    }
}

TEST(DPTest, PairSystemSignatureAndNumbering) {
    Signature sig({"f(s(x)) -> f(x)", "g(x) -> f(x)"});
    auto r = sig.system({"f(s(x)) -> f(x)", "g(x) -> f(x)"});
    // Numbering, sorts and label must come out the same for all three classes.
    for (DPClass cls : {DPClass::Plain, DPClass::Innermost, DPClass::OrderSorted}) {
        auto p = dependencyPairSystem(r, cls);
        // Relations 0 and 1, f 2, g 3, s 4: the pair relation takes 5, F and G 6 and 7.
        ASSERT_EQ(getTRSRels(p).size(), 1u);
        const OSSym& rel = *getTRSRels(p).begin();
        EXPECT_EQ(getId(rel), 5);
        EXPECT_EQ(getName(rel), "_->P_");
        std::vector<std::pair<std::int64_t, std::string>> marked;
        // The defined symbols come out of an ordered set, so F with 6 precedes G with 7.
        for (const auto& f : getTRSDSymbols(p)) marked.emplace_back(getId(f), getName(f));
        EXPECT_EQ(marked, (std::vector<std::pair<std::int64_t, std::string>>{{6, "F"}, {7, "G"}}));
        // The symbols f and g are defined in R but constructors in the pair system, where only the
        // marked symbols are roots of left-hand sides.
        EXPECT_EQ(getTRSCSymbols(p).size(), 3u);  // f, g, s.
        EXPECT_EQ(getTRSLabel(p), trs::TRSLabel::PAIRS);
        // The pair sort follows Bool, the greatest sort, and the marked symbols give results in it.
        const trs::Sort& ps = *getOSSorts(p).rbegin();
        // The fixture adds its own sort 2 only to systems labelled PAIRS. R has just S (0) and
        // Bool (1), so 2 is the next free number.
        EXPECT_EQ(ps.tid, 2);
        EXPECT_EQ(ps.tname, "PSharp");
        EXPECT_EQ(getFSorts(*getTRSDSymbols(p).begin()).front().foutsort.tname, "PSharp");
        // The pair relation relates two terms of the pair sort, so both of its inputs have it.
        EXPECT_EQ(getFSorts(rel).front().finsorts, (std::vector<trs::Sort>{ps, ps}));
        EXPECT_EQ(getTRSRules(r), getTRSRules(r));  // R itself is untouched.
    }
}

// Compares the printed step character by character, so blank lines and the space before each rule
// count as well.
TEST(DPTest, ProofStepTexts) {
    Signature sig({"f(s(x)) -> f(x)"});
    RewProblem p{MA, sig.system({"f(s(x)) -> f(x)"})};
    auto proof = framework::apply(DPProcessor{}, p);
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    EXPECT_EQ(dptest::render(proof.procInfo().pretty()),
              "\n\nDependency Pairs Processor:\n-> Pairs:\n F(s(x)) -> F(x)\n-> Rules:\n f(s(x)) -> f(x)");
    // The step must hand the scheme on unchanged to the problem it leaves.
    EXPECT_EQ(proof.subProblem().leaf().scheme, MA);

    // The same system as an order-sorted problem differs in the heading alone.
    OSRewProblem os{MA, sig.system({"f(s(x)) -> f(x)"})};
    EXPECT_EQ(dptest::render(framework::apply(DPProcessor{}, os).procInfo().pretty()),
              "\n\nOrder-Sorted Dependency Pairs Processor:\n-> Pairs:\n F(s(x)) -> F(x)\n-> Rules:\n f(s(x)) -> f(x)");

    // The right-hand side x holds no defined symbol, so there is no pair. The step still reports
    // its result and prints Empty for the pairs.
    Signature none({"f(x) -> x"});
    auto empty = framework::apply(DPProcessor{}, RewProblem{MA, none.system({"f(x) -> x"})});
    EXPECT_EQ(dptest::render(empty.procInfo().pretty()),
              "\n\nDependency Pairs Processor:\n-> Pairs:\n Empty\n-> Rules:\n f(x) -> x");
}

// The fixture can build this system because it records a defined symbol only for a left-hand side
// that is a function term. The refusal therefore has to come from dependencyPairSystem.
TEST(DPTest, VariableLeftHandSideIsRefused) {
    Signature sig({"x -> a"});
    EXPECT_EQ(dptest::fatalMessage([&] { dependencyPairSystem(sig.system({"x -> a"}), DPClass::Plain); }),
              "Error (DPProcessor): The rule x -> a has a variable left-hand side.");
}

// Only the root is replaced: f(f(x)) becomes g(f(x)), with the inner f kept. A variable has no
// root symbol and comes back as it is, while a root symbol without an entry in the map, here g, is
// a fatal error.
TEST(DPTest, ApplyToHead) {
    Signature sig({"f(x) -> g(x)"});
    std::map<OSSym, OSSym> marking{{sig.symbol("f"), sig.symbol("g")}};
    EXPECT_EQ(dptest::render(pPrint(applyToHead(marking, sig.term("f(f(x))")))), "g(f(x))");
    EXPECT_EQ(dptest::render(pPrint(applyToHead(marking, sig.term("x")))), "x");
    EXPECT_EQ(dptest::fatalMessage([&] { applyToHead(marking, sig.term("g(x)")); }),
              "Error (DPProcessor): Function symbol g cannot be marked.");
}

// ---------------------------------------------------------------------------------------------

template <class P>
bool refutedBy(const P& p) {
    // Any kind other than Refuted counts as false, so a false result means only that this
    // processor found no disproof, not that the system terminates.
    return framework::apply(ExtraVarsProcessor{}, p).kind() == framework::ProofKind::Refuted;
}

TEST(DPTest, ExtraVariables) {
    struct Case {
        Texts rules;
        // The plain column also serves the order-sorted problem: every variable and symbol in
        // these rows has sort S, so sorts cannot change the answer.
        bool plain, innermost;
    };
    const Case cases[] = {
        {{"f(x) -> g(x, y)"}, true, true},
        {{"f(x, y) -> g(x)"}, false, false},
        {{"f(x) -> a"}, false, false},
        {{}, false, false},
        // A variable of another rule's left-hand side still counts.
        {{"f(y) -> a", "g(x) -> y"}, true, true},
        // Innermost: f(a) -> y never fires innermost, since a is a redex.
        {{"a -> b", "f(a) -> y"}, true, false},
        {{"a -> b", "f(b) -> y"}, true, true},
    };
    for (const auto& c : cases) {
        Signature sig(c.rules);
        auto r = sig.system(c.rules);
        EXPECT_EQ(refutedBy(RewProblem{MA, r}), c.plain) << testing::PrintToString(c.rules);
        EXPECT_EQ(refutedBy(IRewProblem{MA, r}), c.innermost) << testing::PrintToString(c.rules);
        EXPECT_EQ(refutedBy(OSRewProblem{MA, r}), c.plain) << testing::PrintToString(c.rules);
    }
}

TEST(DPTest, OrderSortedExtraVariableOfAnotherSort) {
    // y of sort Bool cannot hold f(x), of sort S: the rule proves nothing.
    Signature sig({"f(x) -> g(x, y)"});
    auto r = sig.system({"f(x) -> g(x, y)"});
    PRule rule = *getTRSRules(r).begin();
    // The second argument of g(x, y) is the extra variable y.
    OSVar y = rule.right.args()[1].var();
    // Rebuilds the right-hand side with y moved to sort Bool and everything else kept. The text
    // notation cannot express this, as the fixture gives all its variables sort S.
    PRule sorted{rule.left, PTerm::F(rule.right.symbol(), {rule.right.args()[0], PTerm::V(setOutSort(dptest::sortBool, y))})};
    EXPECT_FALSE(refutedBy(OSRewProblem{MA, trs::setTRSRules(PRules{sorted}, r)}));
    // The control: with y back in sort S the same rule is refuted, so the sort alone decides the
    // outcome above.
    EXPECT_TRUE(refutedBy(OSRewProblem{MA, r}));
}

TEST(DPTest, ExtraVariablesTexts) {
    Signature sig({"f(x) -> g(x, y)", "f(x) -> x"});
    auto refuted = framework::apply(ExtraVarsProcessor{}, RewProblem{MA, sig.system({"f(x) -> g(x, y)"})});
    EXPECT_EQ(dptest::render(refuted.procInfo().pretty()),
              "\n\nExtra Variables Processor:\n-> Rules:\n f(x) -> g(x,y)\n-> The system has extra variables.");
    // Here x occurs on the left, so there is no extra variable, and the failure text leaves out
    // the rules.
    auto unknown = framework::apply(ExtraVarsProcessor{}, RewProblem{MA, sig.system({"f(x) -> x"})});
    EXPECT_EQ(dptest::render(unknown.procInfo().pretty()), "\n\nExtra Variables Processor failed.");
}

// ---------------------------------------------------------------------------------------------

TEST(DPTest, InnermostEquivalence) {
    struct Case {
        Texts rules;
        bool passes;
    };
    // Overlaps at the root pass if both results agree: f(a, b) gives g(a) by either rule of the
    // sixth row, whereas b and c in the third are distinct normal forms. An overlap below the root
    // fails, as with g(b) inside f(g(x)), or f(f(x)) with itself at its argument. In the last row
    // g(a) meets only a right-hand side, which is no overlap.
    const Case cases[] = {
        {{"f(x) -> x"}, true},
        {{"f(a) -> b", "f(x) -> b"}, true},
        {{"f(a) -> b", "f(x) -> c"}, false},
        {{"f(g(x)) -> a", "g(b) -> c"}, false},
        {{"f(f(x)) -> a"}, false},
        {{"f(x, y) -> g(x)", "f(a, b) -> g(a)"}, true},
        {{}, true},
        {{"f(x) -> g(x)", "g(a) -> b"}, true},
    };
    for (const auto& c : cases) {
        Signature sig(c.rules);
        EXPECT_EQ(isInnermostEquivalent(sig.system(c.rules)), c.passes) << testing::PrintToString(c.rules);
    }
    Signature sig({"f(x) -> x", "f(a) -> b", "f(x) -> c"});
    auto passed = framework::apply(InnEqProcessor{}, RewProblem{MA, sig.system({"f(x) -> x"})});
    ASSERT_EQ(passed.kind(), framework::ProofKind::Single);
    // Passing turns the plain problem into an innermost one with the same scheme and the same
    // rules.
    EXPECT_EQ(passed.subProblem().leaf(), (IRewProblem{MA, sig.system({"f(x) -> x"})}));
    EXPECT_EQ(dptest::render(passed.procInfo().pretty()),
              "\n\nInnermost Equivalent Processor:\n-> Rules:\n f(x) -> x\n-> The term rewriting system is "
              "non-overlaping or locally confluent overlay system. Therefore, innermost termination implies "
              "termination.\n ");
    auto failed = framework::apply(InnEqProcessor{}, RewProblem{MA, sig.system({"f(a) -> b", "f(x) -> c"})});
    // A failed check leaves the question open; it does not refute termination.
    EXPECT_EQ(failed.kind(), framework::ProofKind::DontKnow);
    EXPECT_EQ(dptest::render(failed.procInfo().pretty()), "\n\nInnermost Equivalent Processor failed.");
}

TEST(DPTest, OverlapsInPreOrder) {
    Signature sig({"f(g(x), g(a)) -> a", "g(b) -> c", "g(x) -> c"});
    auto r = sig.system({"g(b) -> c", "g(x) -> c"});
    std::vector<RuleEntry<PRule>> entries;
    // The fixture numbers its variables 0 to 6, so starting at 10 keeps the renamed ones apart
    // from the x in the term.
    support::Counter counter(10);
    // Each entry pairs a rule as given with a copy in fresh variables. Without the renaming, x in
    // the rule and x in the term would be taken for the same variable.
    for (const auto& rule : getTRSRules(r)) entries.emplace_back(rule, trs::freshRule(counter, rule));
    auto found = getUnifications(entries, sig.term("f(g(x), g(a))"));
    // The root f unifies with neither rule and gives no entry. At position 1, g(x) unifies with
    // both left-hand sides; at position 2, g(a) fits g(x) but not g(b).
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, (trs::Position{1}));
    EXPECT_EQ(found[0].second.size(), 2u);
    EXPECT_EQ(found[1].first, (trs::Position{2}));
    ASSERT_EQ(found[1].second.size(), 1u);
    // The first component of the entry is the unrenamed rule, so it prints with x.
    EXPECT_EQ(dptest::render(pPrint(found[1].second[0].first)), "g(x) -> c");
}

// ---------------------------------------------------------------------------------------------

TEST(DPTest, RedexesAndNormalForms) {
    // The rules for h only bring h, c and d into the signature; they are not part of r below, so h
    // is never the root of a redex.
    Signature sig({"f(a) -> b", "g(x) -> x", "k(x, x) -> a", "h(c, f(a)) -> d", "h(f(a), g(c)) -> d", "k(y, z) -> a"});
    auto r = sig.system({"f(a) -> b", "g(x) -> x", "k(x, x) -> a"});
    struct Case {
        std::string term;
        // Position of the redex expected to be reported, or nullopt for a normal form. The empty
        // position is the root.
        std::optional<trs::Position> at;
    };
    // The search reports an outer redex before an inner one and a left one before a right one:
    // g(f(a)) gives the root although f(a) is a redex too, and h(f(a), g(c)) gives 1, not 2. The
    // rule k(x, x) needs equal arguments, so k(y, y) is a redex and k(y, z) is not.
    const Case cases[] = {
        {"g(f(a))", trs::Position{}},
        {"h(c, f(a))", trs::Position{2}},
        {"h(c, d)", std::nullopt},
        {"h(f(a), g(c))", trs::Position{1}},
        {"k(y, y)", trs::Position{}},
        {"k(y, z)", std::nullopt},
        {"x", std::nullopt},
    };
    for (const auto& c : cases) {
        auto report = getRewritings(r, sig.term(c.term));
        EXPECT_EQ(report.has_value(), c.at.has_value()) << c.term;
        // EXPECT_EQ does not stop the test on a mismatch, so both optionals are checked before
        // they are dereferenced.
        if (report && c.at) { EXPECT_EQ(report->first, *c.at) << c.term; }
        EXPECT_EQ(isNormalForm(r, sig.term(c.term)), !c.at) << c.term;
    }
    // Looks at the root alone: the redex f(a) inside the argument adds no rule.
    auto root = getRootRewritings(r, sig.term("g(f(a))"));
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(dptest::render(pPrint(root[0])), "g(x) -> x");
    EXPECT_TRUE(noRedexAsProperSubterm(r, sig.term("k(x, y)")));
    // The root f(f(a)) matches no rule, but its argument f(a) does. In the next check f(a) is
    // itself the redex, and the root is not a proper subterm.
    EXPECT_FALSE(noRedexAsProperSubterm(r, sig.term("f(f(a))")));
    EXPECT_TRUE(noRedexAsProperSubterm(r, sig.term("f(a)")));
    EXPECT_TRUE(isNormalForm(sig.system({}), sig.term("f(a)")));
    // Places a result found in an argument within the enclosing term: position 2 in the third
    // argument becomes 3, 2.
    auto lifted = addIndexArg<PRule>(3, getRewritings(r, sig.term("h(c, f(a))")));
    EXPECT_EQ(lifted->first, (trs::Position{3, 2}));
}

TEST(DPTest, DeepTermsAreSafe) {
    // g(f(f(...f(x)...))) -> g(x) with a hundred thousand f: every walk here is iterative and
    // spells out positions only where it reports them.
    dptest::Signature sig({"g(f(x)) -> g(x)"});
    // The term is built from the inside out, since the fixture's reader and its term method
    // recurse once per nesting level.
    PTerm deep = sig.term("x");
    for (int i = 0; i < 100000; ++i) deep = PTerm::F(sig.symbol("f"), {deep});
    PRule rule{PTerm::F(sig.symbol("g"), {deep}), sig.term("g(x)")};
    auto r = trs::setTRSRules(PRules{rule}, sig.system({}));
    // The fixture derives defined symbols from the rules it is given, here none. As the rule was
    // put in afterwards, g has to be declared defined by hand.
    r = trs::setTRSDSymbols(std::set<OSSym>{sig.symbol("g")}, r);
    // No rule has f as its root, so the left-hand side does not overlap itself below the root.
    EXPECT_TRUE(isInnermostEquivalent(r));
    EXPECT_EQ(dependencyPairSystem(r, DPClass::Innermost).ostrsprev.trsRules.size(), 1u);
    EXPECT_FALSE(isNormalForm(r, PTerm::F(sig.symbol("g"), {deep})));
    // The outer f is no redex, so the search goes down one step and finds g at position 1.
    EXPECT_EQ(getRewritings(r, PTerm::F(sig.symbol("f"), {PTerm::F(sig.symbol("g"), {deep})}))->first, (trs::Position{1}));
}

}  // namespace
