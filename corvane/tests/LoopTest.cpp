// The loop checks: a pair that loops on its own, cycles through ground terms and through one
// rule step, the path generator, and the innermost class that never looks.

#include <gtest/gtest.h>

#include "DPFixture.hpp"
#include "corvane/Framework/Processor/InfProcessor/InfProcessor.hpp"
#include "corvane/Framework/Processor/BasicProcessor/BasicProcessor.hpp"

namespace {

using namespace corvane;
using Texts = std::vector<std::string>;

constexpr PScheme AA{Minimality::A, Minimality::A};

struct Built {
    dptest::Signature sig;
    OSPlainTRS r, p;
};

Built build(const Texts& rules, const Texts& pairs) {
    Texts all = rules;
    all.insert(all.end(), pairs.begin(), pairs.end());
    dptest::Signature sig(all);
    return {sig, sig.system(rules), sig.system(pairs, trs::TRSLabel::PAIRS)};
}

// The pairs in the cycle of a refuted step; none for a don't-know step.
template <class Tag, class P>
std::optional<Texts> cycleOf(const Tag& tag, const P& p) {
    auto proof = framework::apply(tag, p);
    if (proof.kind() == framework::ProofKind::DontKnow) return std::nullopt;
    EXPECT_EQ(proof.kind(), framework::ProofKind::Refuted);
    const auto* info = proof.procInfo().template get<BasicRefutedProcInfo<P, PRules>>();
    if (!info) return Texts{"<no record>"};
    Texts out;
    for (const auto& r : info->inCycles) out.push_back(dptest::render(pPrint(r)));
    for (const auto& s : info->ruleSteps)
        out.push_back("step " + dptest::render(pPrint(s.step)) + " by " + dptest::render(pPrint(s.rule)));
    return out;
}

struct Case {
    Texts rules, pairs;
    std::optional<Texts> basic, inf;
};

TEST(LoopTest, PlainChecks) {
    const Case cases[] = {
        {{}, {"F(x) -> F(x)"}, Texts{"F(x) -> F(x)"}, std::nullopt},
        {{}, {"F(x, y) -> F(y, x)"}, Texts{"F(x,y) -> F(y,x)"}, std::nullopt},
        {{}, {"F(s(x)) -> F(x)"}, std::nullopt, std::nullopt},
        // x would have to be g(x') and g(a) at once.
        {{}, {"F(x, x) -> F(g(x), g(a))"}, std::nullopt, std::nullopt},
        {{}, {"F(a) -> G(a)", "G(x) -> F(x)"}, std::nullopt, Texts{"F(a) -> G(a)", "G(a) -> F(a)"}},
        // One rule step closes the cycle: F(c) -> F(a) from the subterm a and the rule c -> a.
        // The step is no pair: it stands apart, with its rule.
        {{"c -> a"}, {"F(a) -> F(c)"}, std::nullopt, Texts{"F(a) -> F(c)", "step F(c) -> F(a) by c -> a"}},
        {{"c -> a"}, {"F(a) -> F(c)", "F(c) -> F(a)"}, std::nullopt, Texts{"F(a) -> F(c)", "F(c) -> F(a)"}},
        {{"p(s(o)) -> o"}, {"F(o) -> F(s(o))", "F(s(o)) -> F(p(s(o)))"}, std::nullopt,
         Texts{"F(o) -> F(s(o))", "F(s(o)) -> F(p(s(o)))", "step F(p(s(o))) -> F(o) by p(s(o)) -> o"}},
        // Neither check starts from a term with variables.
        {{}, {"F(x) -> G(x)", "G(x) -> F(x)"}, std::nullopt, std::nullopt},
        {{}, {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto b = build(c.rules, c.pairs);
        DPProblem p{AA, b.r, b.p};
        EXPECT_EQ(cycleOf(BasicProcessor{}, p), c.basic) << testing::PrintToString(c.pairs);
        EXPECT_EQ(cycleOf(InfProcessor{}, p), c.inf) << testing::PrintToString(c.pairs);
        EXPECT_EQ(cycleOf(BasicProcessor{}, OSDPProblem{AA, b.r, b.p}), c.basic) << testing::PrintToString(c.pairs);
        // Innermost: never refuted, not even the plainest loop.
        EXPECT_EQ(cycleOf(BasicProcessor{}, IDPProblem{AA, b.r, b.p}), std::nullopt);
        EXPECT_EQ(cycleOf(InfProcessor{}, IDPProblem{AA, b.r, b.p}), std::nullopt);
        // A scheme whose second component is not A is never refuted.
        DPProblem other{{Minimality::A, Minimality::Black}, b.r, b.p};
        EXPECT_EQ(cycleOf(BasicProcessor{}, other), std::nullopt);
        EXPECT_EQ(cycleOf(InfProcessor{}, other), std::nullopt);
    }
}

TEST(LoopTest, Texts) {
    auto b = build({"c -> a"}, {"F(x) -> F(x)"});
    auto refuted = framework::apply(BasicProcessor{}, DPProblem{AA, b.r, b.p});
    EXPECT_EQ(dptest::render(refuted.procInfo().pretty()),
              "\n\nInfiniteness Processor:\n-> Pairs:\n F(x) -> F(x)\n-> Rules:\n c -> a\n-> Pairs in cycle:\n F(x) -> F(x)");
    auto c = build({}, {"F(s(x)) -> F(x)"});
    for (const auto& proof : {framework::apply(BasicProcessor{}, DPProblem{AA, c.r, c.p}),
                              framework::apply(InfProcessor{}, DPProblem{AA, c.r, c.p})})
        EXPECT_EQ(dptest::render(proof.procInfo().pretty()), "\n\nInfiniteness Processor Failed");
    EXPECT_EQ(dptest::render(framework::apply(InfProcessor{}, IDPProblem{AA, c.r, c.p}).procInfo().pretty()),
              "\n\nInfiniteness Processor Failed");
}

TEST(LoopTest, PathsAreMaximalAndComeOneAtATime) {
    auto b = build({}, {"A -> B", "A -> C", "B -> C"});
    std::vector<PRule> pairs(getTRSRules(b.p).begin(), getTRSRules(b.p).end());
    auto paths = mountCycle(b.sig.term("A"), pairs);
    std::vector<Texts> shown;
    for (const auto& path : paths) {
        Texts t;
        for (const auto& r : path) t.push_back(dptest::render(pPrint(r)));
        shown.push_back(t);
    }
    EXPECT_EQ(shown, (std::vector<Texts>{{"A -> B", "B -> C"}, {"A -> C"}}));
    // A term that no pair matches gives one empty path, which closes.
    auto none = mountCycle(b.sig.term("C"), pairs);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].empty());
    EXPECT_TRUE(isInCycle(none[0]));
    EXPECT_FALSE(isInCycle(paths[0]));
    // Each pair is used once on a path, equal copies included.
    auto twice = mountCycle(b.sig.term("A"), std::vector<PRule>{b.sig.rule("A -> A"), b.sig.rule("A -> A")});
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0].size(), 1u);
    EXPECT_TRUE(isInCycle(twice[0]));
}

TEST(LoopTest, SearchStopsAtTheFirstCycle) {
    // From H(a) the first path, H(a) -> G(a), G(a) -> H(a), closes. Every later path enters
    // the clique of the twelve K-symbols through G(x) -> K0(x): some 11! paths, never made.
    Texts pairs{"G(a) -> H(a)", "H(a) -> G(a)", "G(x) -> K0(x)"};
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            if (i != j) pairs.push_back("K" + std::to_string(i) + "(x) -> K" + std::to_string(j) + "(x)");
    auto b = build({}, pairs);
    auto loop = findLoop(DPProblem{AA, b.r, b.p});
    ASSERT_TRUE(loop.has_value());
    EXPECT_EQ(loop->pairs.size(), 2u);
    EXPECT_TRUE(loop->ruleSteps.empty());
    std::vector<PRule> ps(getTRSRules(b.p).begin(), getTRSRules(b.p).end());
    PathGenerator<PRule> generator(b.sig.term("K0(a)"), ps);
    auto first = generator.next();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->empty());
}

}  // namespace
