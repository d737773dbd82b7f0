// The conditional dependency-pair layer on small systems given in the TPDB format: the check
// that a system is a deterministic 3-CTRS, the horizontal and vertical pairs with their
// problems, the graph through Q pairs and its components, and the subterm criterion over P
// and Q, each with its proof text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/Framework/Processor/DPProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/SCCProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/ValidCTRSProcessor/ValidCTRSProcessor.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"
#include "support/Doc.hpp"

namespace {

using namespace corvane;
using framework::ProofKind;
using Texts = std::vector<std::string>;
using Edges = std::vector<support::Edge>;

MProblem parsed(const std::string& text) {
    auto r = tpdb::parseTPDB(text);
    if (const auto* m = std::get_if<MProblem>(&r)) return *m;
    ADD_FAILURE() << "does not parse: " << text;
    return {};
}

// The rules of a TPDB text as a conditional rewriting problem (some rule must have a condition).
CRewProblem crew(const std::string& rules, const std::string& extra = "") {
    std::string text = "(VAR x y z)" + extra + "(RULES " + rules + ")";
    auto m = parsed(text);
    if (const auto* c = std::get_if<MCRewriting>(&m)) return c->problem;
    ADD_FAILURE() << "not a conditional rewriting problem: " << text;
    return {};
}

// A conditional dependency-pair problem from rules, pairs and Q pairs; without conditions and
// Q pairs the reader gives a plain problem, which is turned into a conditional one here.
CDPProblem cdp(const std::string& rules, const std::string& pairs, const std::string& qpairs, const std::string& vars = "x y z") {
    std::string text = "(VAR " + vars + ")(RULES " + rules + ")(PAIRS " + pairs + ")";
    if (!qpairs.empty()) text += "(QPAIRS " + qpairs + ")";
    auto m = parsed(text);
    if (const auto* c = std::get_if<MCTermProblem>(&m)) return c->problem;
    if (const auto* t = std::get_if<MTermProblem>(&m)) {
        auto conditional = [](const OSPlainTRS& s) {
            std::set<PCRule> rules;
            for (const auto& r : getTRSRules(s)) rules.insert(PCRule{r, {}});
            const auto& plain = s.ostrsprev;
            return OSPlainCTRS{{plain.trsSignature, plain.trsVariables, std::move(rules), plain.trsLabel}, s.ossignature};
        };
        auto q = trs::setTRSLabel(trs::TRSLabel::QPAIRS, trs::setCTRSRules(std::set<PCRule>{}, conditional(t->problem.P)));
        auto r = conditional(t->problem.R);
        return CDPProblem{t->problem.scheme, r, trs::setCTRSRules(std::set<PCRule>{}, r), conditional(t->problem.P), q};
    }
    ADD_FAILURE() << "not a dependency-pair problem: " << text;
    return {};
}

Texts texts(const OSPlainCTRS& s) {
    Texts out;
    for (const auto& r : getCTRSRules(s)) out.push_back(support::render(pPrint(r)));
    return out;
}
Texts texts(const std::set<PCRule>& s) {
    Texts out;
    for (const auto& r : s) out.push_back(support::render(pPrint(r)));
    return out;
}

template <class Proof>
std::string text(const Proof& proof) {
    return support::render(proof.procInfo().pretty());
}

// ---------------------------------------------------------------------------------------------
// Valid CTRS check

TEST(ValidCTRS, SystemsThroughTheCheck) {
    struct Case {
        const char* name;
        std::string rules;
        bool valid;
        const char* rule;   // The rule named on failure.
    };
    const Case cases[] = {
        {"Deterministic", "f(x) -> g(x) | h(x) -> a  h(a) -> a", true, ""},
        // y is bound by the condition's right term.
        {"ExtraVariableBoundByCondition", "f(x) -> g(y) | h(x) -> y", true, ""},
        // z bound by the first condition and used in the second; y bound by the second.
        {"ChainOfBindings", "f(x) -> y | g(x) -> z, h(z) -> y", true, ""},
        // An extra variable of a rule without conditions.
        {"ExtraVariableUnbound", "f(x) -> y  g(x) -> x | x -> a", false, "f(x) -> y"},
        // y in a condition's left term is bound nowhere before it.
        {"ExtraVariableInConditionLeft", "f(x) -> x | g(y) -> x", false, "f(x) -> x | g(y) ->* x"},
        // A joinability condition, beside a rule that would pass.
        {"Joinability", "f(x) -> x | x -><- a  g(x) -> x | x -> a", false, "f(x) -> x | x ->*<- a"},
        // The kinds are checked over all rules first: the joinability of the later rule is
        // named, not the unbound variable of the earlier one.
        {"KindsBeforeVariables", "a -> y | a -> b  h(x) -> x | x -><- a", false, "h(x) -> x | x ->*<- a"},
    };
    for (const auto& c : cases) {
        auto p = crew(c.rules);
        auto proof = framework::apply(ValidCTRSProcessor{}, p);
        if (c.valid) {
            ASSERT_EQ(proof.kind(), ProofKind::Single) << c.name;
            EXPECT_EQ(framework::children(proof).front().leaf(), p) << c.name;
            EXPECT_TRUE(text(proof).ends_with("\n-> The system is a deterministic 3-CTRS.")) << c.name;
        } else {
            EXPECT_EQ(proof.kind(), ProofKind::DontKnow) << c.name;
            EXPECT_TRUE(text(proof).starts_with("\n\nThe system is not a deterministic 3-CTRS.\n-> The rule " +
                                                std::string(c.rule) + " "))
                << c.name << ": " << text(proof);
        }
    }
    // A system without rules passes unchanged.
    auto empty = crew("f(x) -> x | x -> a");
    empty.R = trs::setCTRSRules(std::set<PCRule>{}, empty.R);
    auto proof = framework::apply(ValidCTRSProcessor{}, empty);
    ASSERT_EQ(proof.kind(), ProofKind::Single);
    EXPECT_EQ(text(proof), "\nValid CTRS Processor:\n-> Rules:\n Empty\n-> The system is a deterministic 3-CTRS.");
}

TEST(ValidCTRS, ProofTexts) {
    auto p = crew("f(x) -> g(y) | h(x) -> y  h(a) -> b");
    EXPECT_EQ(text(framework::apply(ValidCTRSProcessor{}, p)),
              "\nValid CTRS Processor:\n-> Rules:\n f(x) -> g(y) | h(x) ->* y\n h(a) -> b"
              "\n-> The system is a deterministic 3-CTRS.");
    auto q = crew("f(x) -> x | g(y) -> x");
    EXPECT_EQ(text(framework::apply(ValidCTRSProcessor{}, q)),
              "\n\nThe system is not a deterministic 3-CTRS.\n-> The rule f(x) -> x | g(y) ->* x uses a variable that "
              "neither its left-hand side nor an earlier condition binds.");
    auto j = crew("f(x) -> x | x -><- a");
    EXPECT_EQ(text(framework::apply(ValidCTRSProcessor{}, j)),
              "\n\nThe system is not a deterministic 3-CTRS.\n-> The rule f(x) -> x | x ->*<- a has a condition that is "
              "not a reachability condition s ->* t.");
}

// ---------------------------------------------------------------------------------------------
// Two-dimensional dependency pairs

TEST(ConditionalPairs, HorizontalVerticalAndReachable) {
    struct Case {
        const char* name;
        std::string rules;
        Texts horizontal, vertical, reachable;
    };
    const Case cases[] = {
        // The horizontal pair keeps the condition; the vertical one has none before it.
        {"OneCondition", "f(x) -> g(x) | h(x) -> a  g(x) -> x  h(x) -> a",
         {"f(x) -> g(x) | h(x) ->* a"}, {"f(x) -> h(x)"}, {}},
        // A defined-rooted proper subterm of the left-hand side gives no pair; the whole
        // left-hand side does.
        {"SubtermsOfTheLeftSide", "f(g(x)) -> g(x) | x -> a  g(x) -> g(x)", {"g(x) -> g(x)"}, {}, {}},
        // A joinability condition gives no pair but stays in the prefix of the next one.
        {"JoinabilityInThePrefix", "f(x) -> x | x -><- a, g(x) -> a  g(x) -> a", {}, {"f(x) -> g(x) | x ->*<- a"}, {}},
        // The vertical pair ends in g(...); H leads from g to k and from k to m.
        {"ReachableChains", "f(x) -> a | g(x) -> a  g(x) -> k(x)  k(x) -> m(x)  m(x) -> a  n(x) -> m(x)",
         {"g(x) -> k(x)", "k(x) -> m(x)", "n(x) -> m(x)"}, {"f(x) -> g(x)"}, {"g(x) -> k(x)", "k(x) -> m(x)"}},
    };
    for (const auto& c : cases) {
        auto pairs = conditionalPairs(crew(c.rules).R);
        EXPECT_EQ(texts(pairs.horizontal), c.horizontal) << c.name;
        EXPECT_EQ(texts(pairs.vertical), c.vertical) << c.name;
        EXPECT_EQ(texts(pairs.reachable), c.reachable) << c.name;
    }
}

TEST(ConditionalPairs, OneProblemForTerminationTwoOtherwise) {
    const std::string rules = "f(x) -> g(x) | h(x) -> a  g(x) -> x  h(x) -> a";
    auto termination = framework::apply(DPProcessor{}, crew(rules, "(CHECK-TERMINATION)"));
    ASSERT_EQ(termination.kind(), ProofKind::Single);
    // No title: the three blocks alone.
    EXPECT_EQ(text(termination),
              "\n-> Pairs:\n F(x) -> G(x) | h(x) ->* a\n-> QPairs:\n Empty"
              "\n-> Rules:\n f(x) -> g(x) | h(x) ->* a\n g(x) -> x\n h(x) -> a");
    auto one = framework::children(termination).front().leaf();
    EXPECT_EQ(getTRSLabel(one.P), trs::TRSLabel::PAIRS);
    EXPECT_EQ(getTRSLabel(one.Q), trs::TRSLabel::QPAIRS);
    EXPECT_TRUE(getCTRSRules(one.RI).empty());
    EXPECT_EQ(one.R, crew(rules, "(CHECK-TERMINATION)").R);

    auto operational = framework::apply(DPProcessor{}, crew(rules));
    ASSERT_EQ(operational.kind(), ProofKind::And);
    EXPECT_EQ(text(operational),
              "\n\n2D Dependency Pair Processor:"
              "\n\nConditional Termination Problem 1:"
              "\n-> Pairs:\n F(x) -> G(x) | h(x) ->* a\n-> QPairs:\n Empty"
              "\n-> Rules:\n f(x) -> g(x) | h(x) ->* a\n g(x) -> x\n h(x) -> a"
              "\n\nConditional Termination Problem 2:"
              "\n-> Pairs:\n F(x) -> H(x)\n-> QPairs:\n Empty"
              "\n-> Rules:\n f(x) -> g(x) | h(x) ->* a\n g(x) -> x\n h(x) -> a");
    auto kids = framework::children(operational);
    ASSERT_EQ(kids.size(), 2u);
    // The marked symbols are the pair signature's defined symbols, R's symbols its constructors.
    auto two = kids[1].leaf();
    Texts defined;
    for (const auto& f : getTRSDSymbols(two.P)) defined.push_back(getName(f));
    EXPECT_EQ(defined, (Texts{"F", "G", "H"}));
    EXPECT_EQ(getTRSCSymbols(two.P).size(), getTRSDSymbols(one.R).size() + getTRSCSymbols(one.R).size());
    Texts relations;
    for (const auto& f : getTRSRels(two.Q)) relations.push_back(getName(f));
    EXPECT_EQ(relations, Texts{"_->Q_"});
    Texts sorts;
    for (const auto& s : getOSSorts(two.P)) sorts.push_back(s.tname);
    EXPECT_EQ(sorts.back(), "PSharp");
}

TEST(ConditionalPairs, VariableLeftSideIsDontKnow) {
    auto p = crew("f(x) -> x | x -> a");
    // The rule x -> x beside it: its pair would have a variable left-hand side.
    auto rules = getCTRSRules(p.R);
    const PTerm x = getCTRSRules(p.R).begin()->rule.right;
    rules.insert(PCRule{{x, x}, {}});
    p.R = trs::setCTRSRules(std::move(rules), p.R);
    auto proof = framework::apply(DPProcessor{}, p);
    EXPECT_EQ(proof.kind(), ProofKind::DontKnow);
    EXPECT_EQ(text(proof), "\n\n2D Dependency Pair Processor Failed.\n-> The rule x -> x has a variable left-hand side.");
}

// ---------------------------------------------------------------------------------------------
// Conditional graph

TEST(ConditionalGraph, EdgesThroughQPairs) {
    struct Case {
        const char* name;
        std::string rules, pairs, qpairs;
        Edges edges;
    };
    const Case cases[] = {
        {"SelfLoop", "f(x) -> f(x)", "F(x) -> F(x)", "", {{0, 0}}},
        {"ConstructorBelow", "f(s(x)) -> f(x)", "F(s(x)) -> F(x)", "", {{0, 0}}},
        {"NoPairFollows", "f(x) -> g(x)  g(a) -> b", "F(x) -> G(x)", "", {}},
        // F(x) -> G(x) reaches H(y) -> F(y) only through the Q pair G(z) -> H(z).
        {"ThroughQ", "f(x) -> g(x)  g(x) -> h(x)  h(x) -> f(x)", "F(x) -> G(x)  H(y) -> F(y)", "G(z) -> H(z)",
         {{0, 1}, {1, 0}}},
        // The argument g(y) of a right-hand side is capped: g(z) is a left-hand side of R.
        {"CappedArgument", "g(z) -> a  f(a) -> b", "F(x) -> F(g(x))  F(a) -> F(a)", "", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    };
    for (const auto& c : cases) {
        auto p = cdp(c.rules, c.pairs, c.qpairs);
        EXPECT_EQ(ConditionalGraph(p.R, p.P, p.Q).pairGraph().edges(), c.edges) << c.name;
    }
}

TEST(ConditionalGraph, ComponentsKeepTheQPairsOnTheirCycles) {
    // G(z) -> H(z) lies on the cycle; K(z) -> K(z) neither reaches nor is reached.
    auto p = cdp("f(x) -> g(x)  g(x) -> h(x)  h(x) -> f(x)  k(x) -> k(x)", "F(x) -> G(x)  H(y) -> F(y)",
                 "G(z) -> H(z)  K(z) -> K(z)");
    auto proof = framework::apply(SCCProcessor{}, p);
    ASSERT_EQ(proof.kind(), ProofKind::Single);
    auto component = framework::children(proof).front().leaf();
    EXPECT_EQ(texts(component.P), (Texts{"F(x) -> G(x)", "H(y) -> F(y)"}));
    EXPECT_EQ(texts(component.Q), (Texts{"G(z) -> H(z)"}));
    EXPECT_EQ(text(proof),
              "\n\nSCC Processor:\n-> Pairs:\n F(x) -> G(x)\n H(y) -> F(y)\n-> QPairs:\n G(z) -> H(z)\n K(z) -> K(z)"
              "\n-> Rules:\n f(x) -> g(x)\n g(x) -> h(x)\n h(x) -> f(x)\n k(x) -> k(x)"
              "\n->Strongly Connected Components:\n->->Cycle:\n->->-> Pairs:\n F(x) -> G(x)\n H(y) -> F(y)"
              "\n-> QPairs:\n G(z) -> H(z)\n->->-> Rules:\n f(x) -> g(x)\n g(x) -> h(x)\n h(x) -> f(x)\n k(x) -> k(x)");

    // Two independent cycles: two problems.
    auto two = framework::apply(SCCProcessor{}, cdp("f(x) -> f(x)  g(x) -> g(x)", "F(x) -> F(x)  G(x) -> G(x)", ""));
    ASSERT_EQ(two.kind(), ProofKind::And);
    EXPECT_EQ(framework::children(two).size(), 2u);

    // No cycle: finite, without the components' heading.
    auto acyclic = cdp("f(x) -> g(x)  g(a) -> b", "F(x) -> G(x)", "");
    auto none = framework::apply(SCCProcessor{}, acyclic);
    EXPECT_EQ(none.kind(), ProofKind::Success);
    EXPECT_EQ(text(none),
              "\n\nSCC Processor:\n-> Pairs:\n F(x) -> G(x)\n-> QPairs:\n Empty\n-> Rules:\n f(x) -> g(x)\n g(a) -> b"
              "\n There is no strongly connected component");
    // A problem whose scheme starts with Black gets don't know instead.
    acyclic.scheme = PScheme{Minimality::Black, Minimality::A};
    auto black = framework::apply(SCCProcessor{}, acyclic);
    EXPECT_EQ(black.kind(), ProofKind::DontKnow);
    EXPECT_EQ(text(black), "\n\nSCC Processor failed.");
    // An empty P alike.
    acyclic.scheme = PScheme{Minimality::M, Minimality::A};
    acyclic.P = trs::setCTRSRules(std::set<PCRule>{}, acyclic.P);
    EXPECT_EQ(framework::apply(SCCProcessor{}, acyclic).kind(), ProofKind::Success);
}

// A system without any variable still caps: the fresh variables come from a template, and no
// run ends with an error.
TEST(ConditionalGraph, GroundSystem) {
    auto p = cdp("f(a) -> g(h(b))  h(b) -> c  g(c) -> f(a)", "F(a) -> G(h(b))  G(c) -> F(a)", "", "");
    p.R = trs::setTRSVariables(std::set<OSVar>{}, p.R);
    p.P = trs::setTRSVariables(std::set<OSVar>{}, p.P);
    p.Q = trs::setTRSVariables(std::set<OSVar>{}, p.Q);
    EXPECT_EQ(ConditionalGraph(p.R, p.P, p.Q).pairGraph().edges(), (Edges{{0, 1}, {1, 0}}));
    EXPECT_EQ(framework::apply(SCCProcessor{}, p).kind(), ProofKind::Single);
}

// ---------------------------------------------------------------------------------------------
// Conditional subterm criterion

TEST(ConditionalSubterm, PairsOfPAndQ) {
    struct Case {
        const char* name;
        std::string pairs, qpairs;
        ProofKind kind;
        Texts p, q;
    };
    const Case cases[] = {
        // Conditions are ignored.
        {"ConditionIgnored", "F(s(x)) -> F(x) | x -> 0", "", ProofKind::Single, {}, {}},
        // A Q pair that no projection makes weakly smaller blocks the step.
        {"QBlocks", "F(s(x)) -> F(x)", "F(x) -> F(s(x))", ProofKind::DontKnow, {}, {}},
        // A strictly smaller Q pair leaves Q although no P pair decreases strictly.
        {"OnlyQStrict", "F(x) -> F(x)", "F(s(x)) -> F(x)", ProofKind::Single, {"F(x) -> F(x)"}, {}},
        // A pair in both P and Q leaves both.
        {"InBoth", "F(s(x)) -> F(x)  F(x) -> F(x)", "F(s(x)) -> F(x)", ProofKind::Single, {"F(x) -> F(x)"}, {}},
    };
    for (const auto& c : cases) {
        auto p = cdp("f(x) -> x | x -> s(x)  s(x) -> x", c.pairs, c.qpairs);
        p.scheme = PScheme{Minimality::M, Minimality::A};
        auto proof = framework::apply(SubNCollProcessor{}, p);
        ASSERT_EQ(proof.kind(), c.kind) << c.name;
        if (c.kind != ProofKind::Single) continue;
        auto out = framework::children(proof).front().leaf();
        EXPECT_EQ(texts(out.P), c.p) << c.name;
        EXPECT_EQ(texts(out.Q), c.q) << c.name;
    }
}

TEST(ConditionalSubterm, ProofTextsAndFailures) {
    auto p = cdp("f(x) -> x | x -> s(x)", "F(s(x)) -> F(x) | x -> zero", "G(s(x), y) -> F(x)");
    p.scheme = PScheme{Minimality::M, Minimality::A};
    EXPECT_EQ(text(framework::apply(SubNCollProcessor{}, p)),
              "\n\nSubterm Processor:\n-> Pairs:\n F(s(x)) -> F(x) | x ->* zero\n-> QPairs:\n G(s(x),y) -> F(x)"
              "\n-> Rules:\n f(x) -> x | x ->* s(x)\n->Projection:\n pi(F) = 1\n pi(G) = 1");
    // Not minimal.
    auto a = p;
    a.scheme = PScheme{Minimality::A, Minimality::A};
    auto rejected = framework::apply(SubNCollProcessor{}, a);
    EXPECT_EQ(rejected.kind(), ProofKind::DontKnow);
    EXPECT_EQ(text(rejected), "\n\nSubterm Processor Failed. Problem is not minimal.");
    // P and Q empty: the empty projection removes nothing.
    auto empty = p;
    empty.P = trs::setCTRSRules(std::set<PCRule>{}, empty.P);
    empty.Q = trs::setCTRSRules(std::set<PCRule>{}, empty.Q);
    auto nothing = framework::apply(SubNCollProcessor{}, empty);
    EXPECT_EQ(nothing.kind(), ProofKind::DontKnow);
    EXPECT_EQ(text(nothing), "\n\nSubterm Processor Failed");
}

}  // namespace
