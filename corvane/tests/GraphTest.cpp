// The estimated dependency graphs of the plain, innermost and order-sorted classes, and the
// SCC step built from them: a table (R, P) -> edges and components in order.

#include <gtest/gtest.h>

#include "DPFixture.hpp"
#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"

namespace {

using namespace corvane;
using Texts = std::vector<std::string>;
using Edges = std::vector<support::Edge>;
using Components = std::vector<Texts>;

using dptest::AA;
using dptest::build;

enum Class { Plain, Innermost, OrderSorted };

struct Case {
    Texts rules, pairs;
    Edges plain, innermost, orderSorted;
};

// The pairs of each problem an SCC step produced, in order; none for a finite problem.
template <class P>
Components components(const framework::Proof<P>& proof) {
    Components out;
    for (const auto& child : framework::children(proof)) out.push_back(dptest::ruleTexts(child.leaf().P));
    return out;
}

TEST(GraphTest, EdgesByClass) {
    const Case cases[] = {
        // tcap gives F(y), which unifies with F(s(x)).
        {{"f(s(x)) -> f(x)"}, {"F(s(x)) -> F(x)"}, {{0, 0}}, {{0, 0}}, {{0, 0}}},
        {{"a -> b"}, {"F(x) -> G(x)", "G(x) -> H(x)"}, {{0, 1}}, {{0, 1}}, {{0, 1}}},
        // a can be rewritten, and it is no subterm of F(x): every capping replaces it.
        {{"a -> b"}, {"F(x) -> F(a)"}, {{0, 0}}, {{0, 0}}, {{0, 0}}},
        // Innermost: a stays (a subterm of the left-hand side F(a)), but F(a) is no normal form.
        {{"a -> b"}, {"F(a) -> F(a)"}, {{0, 0}}, {}, {{0, 0}}},
        // Innermost: F(g(a)), the left-hand side instantiated, is no normal form.
        {{"g(a) -> b"}, {"F(x) -> G(x)", "G(g(a)) -> H(a)"}, {{0, 1}}, {}, {{0, 1}}},
        // Innermost: g(x) is a subterm of the left-hand side and stays; every instance is normal.
        {{"g(a) -> b"}, {"F(g(x)) -> F(g(x))", "F(x) -> F(g(a))"}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
         {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        // Pairs are numbered in rule order: F(s(x)) comes before F(x). G(x) meets only G(s(x)).
        {{}, {"F(x) -> G(s(x))", "G(s(x)) -> F(a)", "F(s(x)) -> G(x)"}, {{0, 2}, {1, 2}, {2, 1}},
         {{0, 2}, {1, 2}, {2, 1}}, {{0, 2}, {1, 2}, {2, 1}}},
        {{}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        auto b = build(c.rules, c.pairs);
        EXPECT_EQ(termGraph(b.r, b.p).edges(), c.plain) << testing::PrintToString(c.pairs);
        EXPECT_EQ(innermostGraph(b.r, b.p).edges(), c.innermost) << testing::PrintToString(c.pairs);
        EXPECT_EQ(orderSortedGraph(b.r, b.p).edges(), c.orderSorted) << testing::PrintToString(c.pairs);
    }
}

TEST(GraphTest, ComponentsInOrder) {
    // Edges 0 -> 1, 1 -> 0, 1 -> 2, 2 -> 2: the component {2} comes first, then {0, 1}.
    auto b = build({}, {"A(a, d) -> A(b, e)", "A(b, e) -> A(y, d)", "A(c, d) -> A(c, d)"});
    EXPECT_EQ(termGraph(b.r, b.p).edges(), (Edges{{0, 1}, {1, 0}, {1, 2}, {2, 2}}));
    auto proof = framework::apply(SCCProcessor{}, DPProblem{AA, b.r, b.p});
    ASSERT_EQ(proof.kind(), framework::ProofKind::And);
    EXPECT_EQ(components(proof), (Components{{"A(c,d) -> A(c,d)"}, {"A(a,d) -> A(b,e)", "A(b,e) -> A(y,d)"}}));
    auto inn = framework::apply(SCCProcessor{}, IDPProblem{AA, b.r, b.p});
    EXPECT_EQ(components(inn), components(proof));
    auto os = framework::apply(SCCProcessor{}, OSDPProblem{AA, b.r, b.p});
    EXPECT_EQ(components(os), components(proof));
}

TEST(GraphTest, StepKinds) {
    using framework::ProofKind;
    struct StepCase {
        Texts rules, pairs;
        PScheme scheme;
        ProofKind plain, innermost, orderSorted;
    };
    const PScheme blackA{Minimality::Black, Minimality::A};
    const StepCase cases[] = {
        // One component that is all of P: a Single with the input's pairs, no progress test.
        {{"f(s(x)) -> f(x)"}, {"F(s(x)) -> F(x)"}, AA, ProofKind::Single, ProofKind::Single, ProofKind::Single},
        {{"a -> b"}, {"F(x) -> G(x)", "G(x) -> H(x)"}, AA, ProofKind::Success, ProofKind::Success, ProofKind::Success},
        {{}, {}, AA, ProofKind::Success, ProofKind::Success, ProofKind::Success},
        {{}, {}, blackA, ProofKind::DontKnow, ProofKind::DontKnow, ProofKind::Success},
        {{"a -> b"}, {"F(a) -> F(a)"}, AA, ProofKind::Single, ProofKind::Success, ProofKind::Single},
    };
    for (const auto& c : cases) {
        auto b = build(c.rules, c.pairs);
        EXPECT_EQ(framework::apply(SCCProcessor{}, DPProblem{c.scheme, b.r, b.p}).kind(), c.plain);
        EXPECT_EQ(framework::apply(SCCProcessor{}, IDPProblem{c.scheme, b.r, b.p}).kind(), c.innermost);
        EXPECT_EQ(framework::apply(SCCProcessor{}, OSDPProblem{c.scheme, b.r, b.p}).kind(), c.orderSorted);
    }
}

TEST(GraphTest, StepTexts) {
    auto b = build({"a -> b"}, {"F(x) -> G(x)", "G(x) -> H(x)"});
    auto finite = framework::apply(SCCProcessor{}, DPProblem{AA, b.r, b.p});
    EXPECT_EQ(dptest::render(finite.procInfo().pretty()),
              "\n\nSCC Processor:\n-> Pairs:\n F(x) -> G(x)\n G(x) -> H(x)\n-> Rules:\n a -> b\n->Strongly Connected "
              "Components:\n There is no strongly connected component");
    auto c = build({"f(s(x)) -> f(x)"}, {"F(s(x)) -> F(x)"});
    auto one = framework::apply(SCCProcessor{}, DPProblem{AA, c.r, c.p});
    EXPECT_EQ(dptest::render(one.procInfo().pretty()),
              "\n\nSCC Processor:\n-> Pairs:\n F(s(x)) -> F(x)\n-> Rules:\n f(s(x)) -> f(x)\n->Strongly Connected "
              "Components:\n->->Cycle:\n->->-> Pairs:\n F(s(x)) -> F(x)\n->->-> Rules:\n f(s(x)) -> f(x)");
    auto black = framework::apply(SCCProcessor{}, DPProblem{{Minimality::Black, Minimality::A}, b.r, b.p});
    EXPECT_EQ(dptest::render(black.procInfo().pretty()), "\n\nSCC Processor failed.");
}

TEST(GraphTest, SystemsWithoutVariables) {
    // No variable in R nor in P: the cappings make fresh variables all the same, and the graph
    // has the edge of F(b) -> F(a) to itself (a rewrites to b).
    auto b = build({"a -> b", "f(b) -> f(a)"}, {"F(b) -> F(a)"});
    auto r = trs::setTRSVariables(std::set<OSVar>{}, b.r);
    auto p = trs::setTRSVariables(std::set<OSVar>{}, b.p);
    EXPECT_EQ(termGraph(r, p).edges(), (Edges{{0, 0}}));
    EXPECT_EQ(innermostGraph(r, p).edges(), (Edges{{0, 0}}));
    EXPECT_EQ(orderSortedGraph(r, p).edges(), (Edges{{0, 0}}));
    auto ground = build({"a -> b"}, {"F(b) -> F(c)"});
    EXPECT_EQ(termGraph(trs::setTRSVariables(std::set<OSVar>{}, ground.r), ground.p).edges(), Edges{});
}

TEST(GraphTest, CappingNumbersFreshVariablesLeftToRight) {
    auto b = build({"g(a) -> b"}, {"F(x) -> H(x, g(y), z)"});
    DeferredCounter counter(20, sccTerminationModule, emptyVariablesMessage);
    PTerm capped = tcap(b.r, counter, b.sig.term("H(x, g(y), z)"));
    EXPECT_EQ(dptest::render(pPrint(capped)), "H(x20,x22,x23)");  // y takes 21 before g(y) is capped.
    DeferredCounter counter2(20, sccInnermostModule, emptyVariablesMessage);
    EXPECT_EQ(dptest::render(pPrint(icap(b.r, counter2, b.sig.term("F(g(y))"), b.sig.term("H(x, g(y), g(z))")))),
              "H(x,g(y),x20)");
}

}  // namespace
