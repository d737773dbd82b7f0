// The context-sensitive dependency-pair layer on small systems given in the TPDB format: the
// pairs and unhiding rules, the redexes at replacing positions, the graph and its components,
// the basic and loop checks, the U transformation, innermost equivalence and extra variables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/Framework/Processor/BasicProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/DPProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/ExtraVarsProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/InfProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/InnEqProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/SCCProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/UProcessor/UProcessor.hpp"
#include "corvane/Parser/Module/ModuleProblem.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"
#include "support/Doc.hpp"

namespace {

using namespace corvane;
using Texts = std::vector<std::string>;
using Edges = std::vector<support::Edge>;

// The rules of a TPDB text with the given replacement map, as a context-sensitive problem.
CSRewProblem csProblem(const std::string& mu, const std::string& rules, const std::string& vars = "x y z") {
    std::string text = "(VAR " + vars + ")(STRATEGY CONTEXTSENSITIVE " + mu + ")(RULES " + rules + ")";
    auto r = tpdb::parseTPDB(text);
    if (const auto* m = std::get_if<MProblem>(&r))
        if (const auto* cs = std::get_if<MCSRewriting>(m)) return cs->problem;
    ADD_FAILURE() << "not a context-sensitive problem: " << text;
    return {};
}
ICSRewProblem innermost(const CSRewProblem& p) { return ICSRewProblem{p.scheme, p.R}; }

Texts texts(const OSCSTRS& s) {
    Texts out;
    for (const auto& r : getTRSRules(s)) out.push_back(support::render(pPrint(r)));
    return out;
}

template <class Proof>
std::string text(const Proof& proof) {
    return support::render(proof.procInfo().pretty());
}

CSDPProblem pairsOf(const CSRewProblem& p) {
    auto proof = framework::apply(DPProcessor{}, p);
    EXPECT_EQ(proof.kind(), framework::ProofKind::Single);
    return framework::children(proof).front().leaf();
}
ICSDPProblem pairsOf(const ICSRewProblem& p) {
    auto proof = framework::apply(DPProcessor{}, p);
    EXPECT_EQ(proof.kind(), framework::ProofKind::Single);
    return framework::children(proof).front().leaf();
}

struct PairsCase {
    const char* name;
    std::string mu, rules;
    Texts pairs, unhiding, innermostPairs;
};

TEST(ContextSensitivePairs, MarkedCollapsingAndUnhiding) {
    const PairsCase cases[] = {
        // The left-hand side again at a replacing position: l# -> l#.
        {"SelfAtReplacing", "(f 1) (g 1)", "f(a) -> g(f(a))", {"F(a) -> F(a)"}, {}, {"F(a) -> F(a)"}},
        // h(b) is defined-rooted but meets no left-hand side.
        {"NoNarrowing", "(f 1) (g 1) (h 1)", "f(x) -> g(h(b)) h(a) -> a", {}, {}, {}},
        // The third argument of if is hidden: f(tt) may come up through the collapsing pairs.
        {"HiddenTerm", "(f 1) (if 1)", "f(x) -> if(x, c, f(tt)) if(tt, x, y) -> x if(ff, x, y) -> y",
         {"F(x) -> IF(x,c,f(tt))", "IF(ff,x,y) -> y", "IF(tt,x,y) -> x"},
         {"f(tt) -> F(tt)"},
         {"F(x) -> IF(x,c,f(tt))", "IF(ff,x,y) -> y", "IF(tt,x,y) -> x"}},
        // Hidden terms without a migrating variable give no unhiding rules.
        {"NoMigrating", "(f 1) (g 1)", "f(x) -> g(f(x), f(x))", {"F(x) -> F(x)"}, {}, {"F(x) -> F(x)"}},
        // Every argument replacing: nothing is hidden.
        {"AllReplacing", "(f 1 2) (g 1 2)", "f(x, y) -> g(y, f(x, x)) g(x, y) -> x",
         {"F(x,y) -> F(x,x)", "F(x,y) -> G(y,f(x,x))"}, {}, {"F(x,y) -> F(x,x)", "F(x,y) -> G(y,f(x,x))"}},
        // A hole rule: y may bring a term up from under c, so c(f(a,b)) gives up f(a,b) as well;
        // c hides its replacing argument, which the projection opens.
        {"HoleRule", "(f 1) (g 1) (k) (c 1)", "f(x, y) -> k(c(y)) g(x) -> k(c(f(a, b))) k(x) -> x",
         {"F(x,y) -> K(c(y))", "G(x) -> K(c(f(a,b)))", "K(x) -> x"},
         {"f(a,b) -> F(a,b)", "c(f(a,b)) -> F(a,b)", "c(x5) -> x5"},
         {"F(x,y) -> K(c(y))", "G(x) -> K(c(f(a,b)))", "K(x) -> x"}},
        // Innermost: the argument a of f(a, x) is a redex, so the rule gives no marked pair; the
        // collapsing pair stays. The hidden a is marked on its own too, for a collapsing pair
        // that binds it, and f opens its replacing argument.
        {"InnermostRedexBelow", "(f 1) (g)", "f(a, x) -> g(f(a, x)) a -> b g(x) -> x",
         {"F(a,x) -> G(f(a,x))", "G(x) -> x"}, {"a -> A", "f(a,x) -> A", "f(a,x) -> F(a,x)", "f(x5,x6) -> x5"},
         {"G(x) -> x"}},
        // Every defined term below a non-replacing position, however deep, is marked: the
        // collapsing pair binds x to b below k and g (b -> k(g(b)) -> b by root steps). With g's
        // argument replacing, g(b) gives up b, and b is still marked on its own.
        {"HiddenBelowTwoFrozenArguments", "(b) (g) (k)", "b -> k(g(b)) k(g(x)) -> x", {"B -> K(g(b))", "K(g(x)) -> x"},
         {"b -> B"}, {"B -> K(g(b))", "K(g(x)) -> x"}},
        {"HiddenBelowAReplacingArgument", "(b) (g 1) (k)", "b -> k(g(b)) k(g(x)) -> x", {"B -> K(g(b))", "K(g(x)) -> x"},
         {"b -> B", "g(b) -> B", "g(x5) -> x5"}, {"B -> K(g(b))", "K(g(x)) -> x"}},
        // With an empty map nothing below the root is replacing.
        {"EmptyMap", "(f) (g)", "f(x) -> g(f(x))", {}, {}, {}},
    };
    for (const auto& c : cases) {
        auto p = csProblem(c.mu, c.rules);
        auto full = pairsOf(p);
        EXPECT_EQ(texts(full.P), c.pairs) << c.name;
        EXPECT_EQ(texts(full.S), c.unhiding) << c.name;
        EXPECT_EQ(texts(pairsOf(innermost(p)).P), c.innermostPairs) << c.name;
    }
}

TEST(ContextSensitivePairs, ProofText) {
    auto p = csProblem("(f 1) (if 1)", "f(x) -> if(x, c, f(tt)) if(tt, x, y) -> x");
    EXPECT_EQ(text(framework::apply(DPProcessor{}, p)),
              "\n\nDependency Pairs Processor:\n-> Pairs:\n F(x) -> IF(x,c,f(tt))\n IF(tt,x,y) -> x"
              "\n-> Rules:\n f(x) -> if(x,c,f(tt))\n if(tt,x,y) -> x\n-> Unhiding Rules:\n f(tt) -> F(tt)");
}

TEST(ContextSensitiveRedexes, OnlyAtReplacingPositions) {
    // The queries are the arguments of h's left-hand side; f has no rules.
    auto p = csProblem("(f 2) (g 1) (h 1 2 3)", "a -> b g(a) -> c h(f(a, b), f(b, g(a)), g(b)) -> c");
    std::optional<CSTerm> found3;
    for (const auto& r : getTRSRules(p.R))
        if (r.left.isF() && r.left.args().size() == 3) found3 = r.left;
    ASSERT_TRUE(found3);
    const CSTerm query = *found3;
    const CSTerm& fab = query.args()[0];
    const CSTerm& fbga = query.args()[1];
    const CSTerm& gb = query.args()[2];
    MuRedexFinder<OSCSTRS> finder(p.R);
    // a in f(a, b) is not at a replacing position.
    EXPECT_FALSE(finder.rewritings(fab));
    EXPECT_TRUE(finder.isMuNormalForm(fab));
    // In f(b, g(a)) the redex g(a) is found at its root, before the redex a below it.
    auto found = finder.rewritings(fbga);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, (trs::Position{2}));
    EXPECT_EQ(found->second.size(), 1u);
    EXPECT_FALSE(finder.noRedexAsProperMuSubterm(fbga));
    EXPECT_FALSE(finder.noRedexAsProperMuSubterm(fbga.args()[1]));  // g(a): a is replacing.
    EXPECT_TRUE(finder.isMuNormalForm(gb));
    // The root is the leftmost-outermost redex of the whole left-hand side.
    auto root = finder.rewritings(query);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->first, trs::Position{});
    EXPECT_EQ(getMuRewritings(p.R, fab), std::nullopt);
    EXPECT_TRUE(isMuNormalForm(p.R, gb));
    EXPECT_TRUE(noRedexAsProperMuSubterm(p.R, fab));
}

// ---------------------------------------------------------------------------------------------
// The graph

struct GraphCase {
    const char* name;
    std::string mu, rules;
    Edges full, innermost;
};

TEST(ContextSensitiveGraph, EdgesOfBothClasses) {
    const GraphCase cases[] = {
        // Pairs F(x) -> IF(x,c,f(tt)), IF(ff,x,y) -> y, IF(tt,x,y) -> x; the collapsing pairs
        // reach F(x) through the unhiding rule f(tt) -> F(tt). The first argument of IF is capped,
        // the frozen ones stay.
        {"HiddenTerm", "(f 1) (if 1)", "f(x) -> if(x, c, f(tt)) if(tt, x, y) -> x if(ff, x, y) -> y",
         {{0, 1}, {0, 2}, {1, 0}, {2, 0}}, {{0, 1}, {0, 2}, {1, 0}, {2, 0}}},
        // The collapsing pair F(a,x) -> x reaches itself through f(a,c) -> F(a,c), whose a is
        // capped; under the innermost strategy its left-hand side holds the redex a, so no arc.
        {"CollapsingBelowRedex", "(f 1) (k)", "f(a, x) -> x a -> b g -> k(f(a, c))", {{0, 0}}, {}},
        // A collapsing pair without unhiding rules has no arcs.
        {"NoUnhidingRules", "(f)", "f(x) -> x", {}, {}},
        // Pairs F(x) -> F(s(x)) and H(x,y) -> y: only the first loops.
        {"PairOnLoop", "(f 1) (g 1) (h 1) (s 1)", "f(x) -> g(f(s(x)), f(x)) h(x, y) -> y", {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}},
    };
    for (const auto& c : cases) {
        auto p = csProblem(c.mu, c.rules);
        auto full = pairsOf(p);
        EXPECT_EQ(csGraph(full.R, full.P, full.S, false).edges(), c.full) << c.name;
        auto inn = pairsOf(innermost(p));
        EXPECT_EQ(csGraph(inn.R, inn.P, inn.S, true).edges(), c.innermost) << c.name;
    }
}

TEST(ContextSensitiveGraph, ComponentsKeepTheUnhidingRulesTheyUse) {
    auto p = pairsOf(csProblem("(f 1) (g 1) (h 1) (s 1)", "f(x) -> g(f(s(x)), f(x)) h(x, y) -> y"));
    auto proof = framework::apply(SCCProcessor{}, p);
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    auto component = framework::children(proof).front().leaf();
    EXPECT_EQ(texts(component.P), (Texts{"F(x) -> F(s(x))"}));
    EXPECT_EQ(texts(component.S), Texts{});  // No collapsing pair: no unhiding rules.
    EXPECT_EQ(text(proof),
              "\n\nSCC Processor:\n-> Pairs:\n F(x) -> F(s(x))\n H(x,y) -> y\n-> Rules:\n f(x) -> g(f(s(x)),f(x))\n h(x,y) -> y"
              "\n-> Unhiding rules:\n f(x) -> F(x)\n->Strongly Connected Components:\n->->Cycle:\n->->-> Pairs:\n F(x) -> F(s(x))"
              "\n->->-> Rules:\n f(x) -> g(f(s(x)),f(x))\n h(x,y) -> y\n->->-> Unhiding rules:\n Empty");

    auto hidden = pairsOf(csProblem("(f 1) (if 1)", "f(x) -> if(x, c, f(tt)) if(tt, x, y) -> x"));
    auto kept = framework::children(framework::apply(SCCProcessor{}, hidden)).front().leaf();
    EXPECT_EQ(texts(kept.S), (Texts{"f(tt) -> F(tt)"}));

    auto none = pairsOf(csProblem("(f)", "f(x) -> x"));
    auto finite = framework::apply(SCCProcessor{}, none);
    EXPECT_EQ(finite.kind(), framework::ProofKind::Success);
    EXPECT_TRUE(text(finite).ends_with("\n->Strongly Connected Components:\n There is no strongly connected component"));
}

// A system without any variable still caps: the fresh variables come from a template.
TEST(ContextSensitiveGraph, GroundSystem) {
    auto p = pairsOf(csProblem("(f 1) (g 1) (h 1)", "f(a) -> g(h(b)) g(c) -> d h(b) -> c g(h(b)) -> d", ""));
    p.R = trs::setTRSVariables(std::set<OSVar>{}, p.R);
    p.P = trs::setTRSVariables(std::set<OSVar>{}, p.P);
    p.S = trs::setTRSVariables(std::set<OSVar>{}, p.S);
    EXPECT_EQ(texts(p.P), (Texts{"F(a) -> G(h(b))", "F(a) -> H(b)"}));
    EXPECT_EQ(csGraph(p.R, p.P, p.S, false).edges(), Edges{});
    EXPECT_EQ(csGraph(p.R, p.P, p.S, true).edges(), Edges{});
    MuCapContext<OSCSTRS> context(p.R);
    support::Counter counter(0);
    EXPECT_EQ(support::render(pPrint(tcapmu(context, counter, std::next(getTRSRules(p.P).begin(), 0)->right))), "G(x0)");
}

// ---------------------------------------------------------------------------------------------
// Basic and loop checks

TEST(ContextSensitiveChecks, BasicAndLoops) {
    using framework::ProofKind;
    // P empty, P all from Px1, a pair on a loop, and nothing to say.
    auto empty = pairsOf(csProblem("(f) (g)", "f(x) -> g(f(x))"));
    auto px1 = pairsOf(csProblem("(f)", "f(x) -> x"));
    auto loop = pairsOf(csProblem("(f 1) (g 1) (h 1) (s 1)", "f(x) -> g(f(s(x)), f(x)) h(x, y) -> y"));
    auto other = pairsOf(csProblem("(f 1) (h 1)", "f(x) -> h(x) h(a) -> f(b)"));
    EXPECT_EQ(text(framework::apply(BasicProcessor{}, empty)),
              "\n\nBasic Processor:\n-> Pairs:\n Empty\n-> Rules:\n f(x) -> g(f(x))\n-> Unhiding rules:\n Empty"
              "\n-> Result:\n Set P is empty");
    EXPECT_EQ(framework::apply(BasicProcessor{}, px1).kind(), ProofKind::Success);
    EXPECT_TRUE(text(framework::apply(BasicProcessor{}, px1)).ends_with("\n-> Result:\n All pairs P are from Px1"));
    auto refuted = framework::apply(BasicProcessor{}, loop);
    EXPECT_EQ(refuted.kind(), ProofKind::Refuted);
    EXPECT_TRUE(text(refuted).ends_with("\n-> Unhiding rules:\n f(x) -> F(x)\n-> Pairs in cycle:\n F(x) -> F(s(x))"));
    EXPECT_EQ(framework::apply(BasicProcessor{}, other).kind(), ProofKind::DontKnow);
    EXPECT_EQ(text(framework::apply(BasicProcessor{}, other)), "\n\nBasic Processor Failed");
    // Without minimal chains asked for, no refutation.
    CSDPProblem notA = loop;
    notA.scheme.second = Minimality::M;
    EXPECT_EQ(framework::apply(BasicProcessor{}, notA).kind(), ProofKind::DontKnow);
    // The innermost class closes but never refutes.
    auto innerLoop = pairsOf(innermost(csProblem("(f 1) (g 1) (h 1) (s 1)", "f(x) -> g(f(s(x)), f(x)) h(x, y) -> y")));
    EXPECT_EQ(framework::apply(BasicProcessor{}, innerLoop).kind(), ProofKind::DontKnow);
    EXPECT_EQ(framework::apply(InfProcessor{}, innerLoop).kind(), ProofKind::DontKnow);
    EXPECT_EQ(framework::apply(BasicProcessor{}, pairsOf(innermost(csProblem("(f)", "f(x) -> x")))).kind(), ProofKind::Success);
}

TEST(ContextSensitiveChecks, LoopThroughTwoPairs) {
    // A -> B and B -> A: a ground cycle of two pairs.
    auto p = pairsOf(csProblem("(f 1)", "a -> f(b) b -> f(a)"));
    EXPECT_EQ(texts(p.P), (Texts{"A -> B", "B -> A"}));
    EXPECT_EQ(framework::apply(BasicProcessor{}, p).kind(), framework::ProofKind::DontKnow);
    auto inf = framework::apply(InfProcessor{}, p);
    EXPECT_EQ(inf.kind(), framework::ProofKind::Refuted);
    EXPECT_TRUE(text(inf).ends_with("\n-> Pairs in cycle:\n A -> B\n B -> A"));
    // Frozen under f: no pairs, nothing to find.
    auto frozen = pairsOf(csProblem("(f)", "a -> f(b) b -> f(a)"));
    EXPECT_EQ(framework::apply(InfProcessor{}, frozen).kind(), framework::ProofKind::DontKnow);
}

// ---------------------------------------------------------------------------------------------
// The U transformation

TEST(ContextSensitiveU, CollapsingPairsAndUnhidingRulesBecomePairs) {
    auto p = pairsOf(csProblem("(f 1) (if 1)", "f(x) -> if(x, c, f(tt)) if(tt, x, y) -> x if(ff, x, y) -> y"));
    auto proof = framework::apply(UProcessor{}, p);
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    auto out = framework::children(proof).front().leaf();
    EXPECT_EQ(texts(out.P), (Texts{"F(x) -> IF(x,c,f(tt))", "IF(ff,x,y) -> U(y)", "IF(tt,x,y) -> U(x)", "U(f(tt)) -> F(tt)"}));
    EXPECT_EQ(texts(out.S), Texts{});
    EXPECT_EQ(text(proof),
              "\n\nU Transformation Processor:\n-> Pairs:\n F(x) -> IF(x,c,f(tt))\n IF(ff,x,y) -> y\n IF(tt,x,y) -> x"
              "\n-> Rules:\n f(x) -> if(x,c,f(tt))\n if(ff,x,y) -> y\n if(tt,x,y) -> x\n-> Unhiding rules:\n f(tt) -> F(tt)"
              "\n-> Removed pairs:\n IF(ff,x,y) -> y\n IF(tt,x,y) -> x"
              "\n-> New pairs:\n IF(ff,x,y) -> U(y)\n IF(tt,x,y) -> U(x)\n U(f(tt)) -> F(tt)");
    // U has no replacing argument, and the problem is still one of the same class.
    const auto& u = std::prev(getTRSRules(out.P).end())->left.symbol();
    EXPECT_EQ(getFMu(u), std::vector<std::int64_t>{});
    EXPECT_TRUE(getTRSDSymbols(out.P).contains(u));
    auto inn = framework::apply(UProcessor{}, pairsOf(innermost(csProblem("(f 1) (if 1)", "f(x) -> if(x, c, f(tt)) if(tt, x, y) -> x"))));
    EXPECT_EQ(texts(framework::children(inn).front().leaf().P),
              (Texts{"F(x) -> IF(x,c,f(tt))", "IF(tt,x,y) -> U(x)", "U(f(tt)) -> F(tt)"}));
    // Nothing to encode: the same pairs, and both differences empty.
    auto plain = framework::apply(UProcessor{}, pairsOf(csProblem("(f 1) (g 1)", "f(a) -> g(f(a))")));
    EXPECT_TRUE(text(plain).ends_with("\n-> Removed pairs:\n Empty\n-> New pairs:\n Empty"));
}

// ---------------------------------------------------------------------------------------------
// Extra variables and innermost equivalence

TEST(ContextSensitiveRewriting, ExtraVariables) {
    using framework::ProofKind;
    struct Row {
        std::string mu, rules;
        ProofKind full, innermost;
    };
    const Row rows[] = {
        {"(f 1) (g 1)", "f(x) -> g(y)", ProofKind::Refuted, ProofKind::Refuted},
        // Frozen below g: no extra variable at a replacing position.
        {"(f 1) (g)", "f(x) -> g(y)", ProofKind::DontKnow, ProofKind::DontKnow},
        // The left-hand side holds the redex a at a replacing position: never fired innermost.
        {"(f 1) (g 1)", "f(a) -> g(y) a -> b", ProofKind::Refuted, ProofKind::DontKnow},
        // ... unless a sits at a frozen position.
        {"(f) (g 1)", "f(a) -> g(y) a -> b", ProofKind::Refuted, ProofKind::Refuted},
        {"(f 1)", "", ProofKind::DontKnow, ProofKind::DontKnow},
    };
    for (const auto& r : rows) {
        auto p = csProblem(r.mu, r.rules);
        EXPECT_EQ(framework::apply(ExtraVarsProcessor{}, p).kind(), r.full) << r.rules;
        EXPECT_EQ(framework::apply(ExtraVarsProcessor{}, innermost(p)).kind(), r.innermost) << r.rules;
    }
    EXPECT_EQ(text(framework::apply(ExtraVarsProcessor{}, csProblem("(f 1) (g 1)", "f(x) -> g(y)"))),
              "\n\nExtra Variables Processor:\n-> Rules:\n f(x) -> g(y)\n-> The system has extra variables.");
}

// In a module an extra variable takes only terms of its sort: it loops where its sort takes an
// instance of the left-hand side, on the context-sensitive, innermost and A-or-C routes alike.
TEST(ContextSensitiveRewriting, ExtraVariablesOfModulesWeighTheirSorts) {
    using framework::ProofKind;
    struct Row {
        std::string ySort, attribute;
        ProofKind kind;
    };
    const Row rows[] = {
        {"Sb", "[strat (1 0)]", ProofKind::DontKnow},  // Y's terms are a and variables: no k(c) among them.
        {"Sa", "[strat (1 0)]", ProofKind::Refuted},   // Y may be k(c): k(c) => m(k(c)).
        {"Sb", "[comm]", ProofKind::DontKnow},
        {"Sa", "[comm]", ProofKind::Refuted},
    };
    for (const auto& r : rows) {
        const std::string text = "mod M is sorts Sa Sb . op a : -> Sb . op c : -> Sa . op k : Sa Sa -> Sa " + r.attribute +
                                 " . op m : " + r.ySort + " -> Sa . var Y : " + r.ySort + " . rl k(c, c) => m(Y) . endm";
        auto read = obj::parseOBJ(text);
        ASSERT_EQ(read.index(), 1U) << text;
        const MProblem& m = std::get<1>(read);
        if (const auto* cs = std::get_if<MICSRewriting>(&m)) {
            EXPECT_EQ(framework::apply(ExtraVarsProcessor{}, cs->problem).kind(), r.kind) << text;
            EXPECT_EQ(framework::apply(ExtraVarsProcessor{}, CSRewProblem{cs->problem.scheme, cs->problem.R}).kind(), r.kind)
                << text;
        } else if (const auto* avc = std::get_if<MAvCRewriting>(&m)) {
            EXPECT_EQ(framework::apply(ExtraVarsProcessor{}, avc->problem).kind(), r.kind) << text;
        } else {
            ADD_FAILURE() << "neither a context-sensitive nor an A-or-C problem: " << text;
        }
    }
}

TEST(ContextSensitiveRewriting, InnermostEquivalence) {
    using framework::ProofKind;
    struct Row {
        std::string rules;
        ProofKind kind;
    };
    const Row rows[] = {
        {"f(x, x) -> a", ProofKind::DontKnow},              // Not left-linear.
        {"f(a) -> b f(x) -> c", ProofKind::DontKnow},       // Two rules overlap at the root.
        {"f(g(x)) -> x g(a) -> b", ProofKind::DontKnow},    // An overlap below the root.
        {"f(x) -> g(x) g(s(x)) -> f(x)", ProofKind::Single},
        {"", ProofKind::Single},
    };
    for (const auto& r : rows)
        EXPECT_EQ(framework::apply(InnEqProcessor{}, csProblem("(f 1) (g 1)", r.rules)).kind(), r.kind) << r.rules;
    auto passed = framework::apply(InnEqProcessor{}, csProblem("(f 1) (g 1)", "f(x) -> g(x)"));
    EXPECT_EQ(text(passed),
              "\n\nInnermost Equivalent Processor:\n-> Rules:\n f(x) -> g(x)\n-> The context-sensitive term rewriting "
              "system is an orthogonal system. Therefore, innermost cs-termination implies cs-termination.\n ");
    auto leaf = framework::children(passed).front().leaf();
    EXPECT_EQ(texts(leaf.R), (Texts{"f(x) -> g(x)"}));
    EXPECT_EQ(text(framework::apply(InnEqProcessor{}, csProblem("(f 1) (g 1)", "f(x, x) -> a"))),
              "\n\nInnermost Equivalent Processor failed.");
}

}  // namespace
