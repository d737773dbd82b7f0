// Instantiation, forward instantiation and narrowing of pairs: the new pairs and the proof
// texts of the edge cases, for the plain, innermost and order-sorted classes.

#include <gtest/gtest.h>

#include "DPFixture.hpp"
#include "corvane/Framework/Processor/FwdInstProcessor/FwdInstProcessor.hpp"
#include "corvane/Framework/Processor/InstProcessor/InstProcessor.hpp"
#include "corvane/Framework/Processor/NarrProcessor/NarrProcessor.hpp"

namespace corvane {
namespace {

using dptest::build;
using dptest::MM;

// The text of a step and the pairs of its new problem (none for don't know).
template <class P>
std::pair<std::string, std::vector<std::string>> outcome(const framework::Proof<P>& proof) {
    std::vector<std::string> pairs;
    // Only a Single proof is opened; its new problem is the leaf of the first child, so that child
    // must exist. An empty list can mean a failed step or a step that leaves no pairs, and the
    // text tells the two apart.
    if (proof.kind() == framework::ProofKind::Single) pairs = dptest::ruleTexts(framework::children(proof).front().leaf().P);
    return {dptest::render(proof.procInfo().pretty()), pairs};
}

// One row of a table: rules and pairs are parsed by build, text is the exact proof text, and after
// lists the remaining pairs in order. A failed step has an empty after.
struct Case {
    std::string_view name;
    std::vector<std::string> rules, pairs;
    std::string text;
    std::vector<std::string> after;
};

TEST(Instantiation, Steps) {
    // A pair is instantiated by unifying its left side with the right sides that can lead to it.
    // In the first row F(b) meets F(x), so x becomes b and F(x) -> G(x) turns into F(b) -> G(b).
    // In the second no right side starts with H, so H(x) -> F(x) goes. F(s(x)) -> F(x) yields
    // itself up to renaming, which counts as failure.
    const Case cases[] = {
        {"one pair instantiated", {"a -> c"}, {"F(x) -> G(x)", "G(a) -> F(b)"},
         "\n\nInstantiation Processor:\n-> Pairs:\n F(x) -> G(x)\n G(a) -> F(b)\n-> Rules:\n a -> c\n->Instantiated Pairs:"
         "\n->->Original Pair:\n F(x) -> G(x)\n->-> Instantiated pairs:\n F(b) -> G(b)",
         {"F(b) -> G(b)", "G(a) -> F(b)"}},
        {"a pair without predecessor is dropped", {"a -> c"}, {"F(x) -> G(x)", "H(x) -> F(x)"},
         "\n\nInstantiation Processor:\n-> Pairs:\n F(x) -> G(x)\n H(x) -> F(x)\n-> Rules:\n a -> c\n->Instantiated Pairs:"
         "\n->->Original Pair:\n H(x) -> F(x)\n->-> Instantiated pairs:\n Empty",
         {"F(x) -> G(x)"}},
        {"every pair reproduces itself", {"a -> c"}, {"F(s(x)) -> F(x)"}, "\n\nInstantiation Processor Failed", {}},
        {"no pairs", {"a -> c"}, {}, "\n\nInstantiation Processor Failed", {}},
    };
    for (const auto& c : cases) {
        auto b = build(c.rules, c.pairs);
        auto [text, after] = outcome(instStep(DPProblem{MM, b.r, b.p}, false));
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(after, c.after) << c.name;
    }
}

TEST(Instantiation, InnermostRenamesApart) {
    // The innermost capping keeps x in G(x) and F(x); renamed apart, the unifier of G(y) with
    // G(x) does not tie the x of the other pair to y, so both pairs stay as they are.
    auto b = build({"a -> c"}, {"F(x) -> G(x)", "G(y) -> F(x)"});
    EXPECT_EQ(outcome(instStep(IDPProblem{MM, b.r, b.p}, true)).first, "\n\nInstantiation Processor Failed");
}

TEST(Instantiation, SystemsWithoutVariables) {
    // Without variables a pair can only stay or go. F(b) is the right side of the second pair, so
    // the first pair stays; no right side starts with G, so the second goes.
    auto b = build({"a -> b", "f(b) -> f(a)"}, {"F(b) -> F(f(a))", "G(c) -> F(b)"});
    auto r = trs::setTRSVariables(std::set<OSVar>{}, b.r);
    auto p = trs::setTRSVariables(std::set<OSVar>{}, b.p);
    auto [text, after] = outcome(instStep(DPProblem{MM, r, p}, false));
    EXPECT_EQ(after, (std::vector<std::string>{"F(b) -> F(f(a))"})) << text;
    EXPECT_EQ(outcome(instStep(IDPProblem{MM, r, p}, true)).second, after);
    // Going forward, both right sides start with F and can reach the left side F(b), so neither
    // pair is dropped and the step fails.
    EXPECT_EQ(outcome(fwdInstStep(DPProblem{MM, r, p}, false)).first, "\n\nForward Instantiation Processor Failed");
}

TEST(ForwardInstantiation, Steps) {
    // Here the right side of a pair is unified with the left sides that can follow it. G(x) meets
    // G(s(y)), so x becomes s of a new variable, printed as x8; the expected text depends on that
    // name. With the collapsing rule f(x) -> x the same pairs give no binding, and the step fails.
    const Case cases[] = {
        {"collapsing rule", {"f(x) -> x"}, {"F(x) -> G(x)", "G(s(y)) -> F(y)"},
         "\n\nForward Instantiation Processor Failed", {}},
        {"one pair instantiated", {"a -> c"}, {"F(x) -> G(x)", "G(s(y)) -> F(y)"},
         "\n\nForward Instantiation Processor:\n-> Pairs:\n F(x) -> G(x)\n G(s(y)) -> F(y)\n-> Rules:\n a -> c"
         "\n->New variables:\n (VAR x8)\n->Instantiated Pairs:\n->->Original Pair:\n F(x) -> G(x)\n->-> Instantiated pairs:\n F(s(x8)) -> G(s(x8))",
         {"F(s(x8)) -> G(s(x8))", "G(s(y)) -> F(y)"}},
        {"a pair without successor disappears", {"a -> c"}, {"F(x) -> G(x)", "G(x) -> H(x)", "H(s(x)) -> F(x)"}, "", {}},
        {"no pairs", {"a -> c"}, {}, "\n\nForward Instantiation Processor Failed", {}},
    };
    for (const auto& c : cases) {
        auto b = build(c.rules, c.pairs);
        auto [text, after] = outcome(fwdInstStep(DPProblem{MM, b.r, b.p}, false));
        if (!c.text.empty()) {
            EXPECT_EQ(text, c.text) << c.name;
        }
        // An empty text marks a row checked more loosely: G(x) -> H(x) is followed by H(s(x)), so
        // its x must become an s term and no left side G(x) may remain.
        if (c.text.empty()) {
            for (const auto& pair : after) EXPECT_NE(pair.substr(0, 4), "G(x)") << c.name << ": " << text;
        } else {
            EXPECT_EQ(after, c.after) << c.name;
        }
        // Forty characters hold the whole failure text, or the heading of a success up to its list
        // of pairs. This checks that the innermost step succeeds or fails like the plain one,
        // without comparing the pairs.
        EXPECT_EQ(outcome(fwdInstStep(IDPProblem{MM, b.r, b.p}, true)).first.substr(0, 40), text.substr(0, 40)) << c.name;
    }
}

TEST(Narrowing, Steps) {
    // A right side is narrowed only if it unifies with no left side. G(a) does not meet G(b), so a
    // is rewritten to b; F(c) meets F(x), so that pair is kept as it is. G(c) meets nothing and
    // has no redex, so its pair goes. F(a) meets F(x), which blocks narrowing although a is a
    // redex.
    const Case cases[] = {
        {"narrowed at an argument", {"a -> b"}, {"F(x) -> G(a)", "G(b) -> F(c)"},
         "\n\nNarrowing Processor:\n-> Pairs:\n F(x) -> G(a)\n G(b) -> F(c)\n-> Rules:\n a -> b\n->New variables:\n (VAR x7)\n->Narrowed Pairs:"
         "\n->->Original Pair:\n F(x) -> G(a)\n->-> Narrowed pairs:\n F(x7) -> G(b)",
         {"F(x7) -> G(b)", "G(b) -> F(c)"}},
        {"nothing to narrow", {"a -> b"}, {"F(x) -> G(c)", "H(b) -> F(c)"},
         "\n\nNarrowing Processor:\n-> Pairs:\n F(x) -> G(c)\n H(b) -> F(c)\n-> Rules:\n a -> b\n->Narrowed Pairs:"
         "\n->->Original Pair:\n F(x) -> G(c)\n->-> Narrowed pairs:\n Empty",
         {"H(b) -> F(c)"}},
        {"non-linear right side", {"g(y) -> y"}, {"F(x) -> G(x, x)"}, "\n\nNarrowing Processor Failed", {}},
        {"right side meets a left side", {"a -> b"}, {"F(x) -> F(a)"}, "\n\nNarrowing Processor Failed", {}},
    };
    for (const auto& c : cases) {
        auto b = build(c.rules, c.pairs);
        auto [text, after] = outcome(plainNarrStep(DPProblem{MM, b.r, b.p}, false));
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(after, c.after) << c.name;
        // The plain step refuses the repeated x in G(x, x), while the innermost step accepts it,
        // so that row is left out here and checked after the loop.
        if (c.name != "non-linear right side") {
            EXPECT_EQ(outcome(orderSortedNarrStep(OSDPProblem{MM, b.r, b.p})).second, c.after) << c.name;
            EXPECT_EQ(outcome(plainNarrStep(IDPProblem{MM, b.r, b.p}, true)).second, c.after) << c.name;
        }
    }
    // Innermost pairs need not be linear: G(x, x) has no redex, so the pair disappears.
    auto b = build({"g(y) -> y"}, {"F(x) -> G(x, x)"});
    EXPECT_EQ(outcome(plainNarrStep(IDPProblem{MM, b.r, b.p}, true)).second, std::vector<std::string>{});
}

TEST(Narrowing, CandidatesInPreOrderAndRenamedApartFromRules) {
    auto b = build({"f(x) -> x", "a -> b"}, {"H(y) -> G(f(a), a)"});
    // Both calls must refer to the same container, because their iterators form one range.
    std::vector<PRule> rules(getTRSRules(b.r).begin(), getTRSRules(b.r).end());
    Unifiable<PTerm> syntactic = [](const PTerm& s, const PTerm& t) { return trs::unifies(s, t); };
    std::vector<std::string> out;
    support::Counter counter(100);
    for (const auto& r : narrowPair(rules, b.sig.rule("H(y) -> G(f(a), a)"), syntactic, counter, Unifiers<PTerm>(syntacticUnifiers<PTerm>)))
        out.push_back(dptest::render(pPrint(r)));
    // The order follows the positions in G(f(a), a): first f(a) becomes a, then the a inside f
    // becomes b, then the second argument becomes b. One rule fits at each of these positions, so
    // the order of the rules does not show.
    EXPECT_EQ(out, (std::vector<std::string>{"H(y) -> G(a,a)", "H(y) -> G(f(b),a)", "H(y) -> G(f(a),b)"}));
    // A pair sharing the rule's variable x: renamed first, σ(x) of the rule does not touch it.
    auto c = build({"f(s(x)) -> x"}, {"H(x) -> G(f(x))"});
    // Unrenamed, f(x) and f(s(x)) would not unify, since x would have to equal s(x). With the
    // rule's variable renamed, the pair's x is bound to s of it, on both sides of the pair.
    auto [text, after] = outcome(plainNarrStep(DPProblem{MM, c.r, c.p}, false));
    EXPECT_EQ(after, (std::vector<std::string>{"H(s(x)) -> G(x)"})) << text;
}

}  // namespace
}  // namespace corvane
