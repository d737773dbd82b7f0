// The techniques for systems with associative or commutative symbols, on systems read by the
// TPDB reader: the pairs, axioms, extension rules and S-rules; the argument-order variants;
// the graph; the extended subterm criterion with its comparison of collections; the one-pair
// loop check. The reduction pairs are checked with the other polynomial processors
// (RPProcessorTest.cpp).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "corvane/Framework/Processor/BasicProcessor/AvC.hpp"
#include "corvane/Framework/Processor/DPProcessor/AvC.hpp"
#include "corvane/Framework/Processor/SCCProcessor/AvC.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/AvC.hpp"
#include "corvane/Interface/Driver.hpp"
#include "support/Doc.hpp"

namespace corvane {
namespace {

AvCRewProblem readAvC(std::string_view text) {
    auto r = cli::readTPDBText(text);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) {
        ADD_FAILURE() << e->show();
        return {};
    }
    auto& p = std::get<cli::ReadProblem>(r).problem;
    if (!std::holds_alternative<MAvCRewriting>(p)) {
        ADD_FAILURE() << "not an equational problem: " << text;
        return {};
    }
    return std::get<MAvCRewriting>(p).problem;
}

AvCDPProblem pairsOf(std::string_view text) { return avcDependencyPairs(readAvC(text)); }

std::vector<std::string> texts(const ARules& rules) {
    std::vector<std::string> out;
    for (const auto& r : rules) out.push_back(support::render(pPrint(r)));
    return out;
}
std::vector<std::string> texts(const OSAvCTRS& s) { return texts(getTRSRules(s)); }
std::string render(const framework::Proof<AvCDPProblem>& p) { return support::render(p.procInfo().pretty()); }
using Texts = std::vector<std::string>;

// The left-hand sides of a system's rules, in rule order: terms to test with.
std::vector<ATerm> lefts(std::string_view text) {
    std::vector<ATerm> out;
    const AvCRewProblem p = readAvC(text);
    for (const auto& r : getTRSRules(p.R)) out.push_back(r.left);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pairs

TEST(AvCPairs, PairsAxiomsAndSRules) {
    struct Case {
        const char* name;
        const char* text;
        Texts f, p, e, s;
    };
    const Case cases[] = {
        // The attributed symbol occurs in no rule's root: the pairs are the classic ones.
        {"classic pairs", "(VAR x y)(THEORY (C g))(RULES f(s(x),y) -> f(x,g(x,y)) h(x) -> x)",
         {"G(x3,x4) -> G(x4,x3)"},
         {"F(s(x),y) -> F(x,g(x,y))"},
         {"g(x3,x4) -> g(x4,x3)"},
         {}},
        // f(a,b) is a variant of the proper subterm f(b,a) of the left-hand side: no pair.
        {"variant below the left", "(THEORY (C f))(RULES f(a,b) -> b g(f(b,a)) -> f(a,b))",
         {"F(x1,x2) -> F(x2,x1)"},
         {},
         {"f(x1,x2) -> f(x2,x1)"},
         {}},
        // An associative root: three extension rules, each with its pairs; two S-rules. Axioms
        // and S-rules are marked at the root only.
        {"associative", "(VAR x)(THEORY (A app))(RULES app(nil,x) -> x)",
         {"APP(app(x2,x3),x4) -> APP(x2,app(x3,x4))"},
         {"APP(app(nil,x),x2) -> APP(x,x2)", "APP(x2,app(nil,x)) -> APP(x2,x)",
          "APP(x3,app(app(nil,x),x2)) -> APP(x,x2)", "APP(x3,app(app(nil,x),x2)) -> APP(x3,app(x,x2))"},
         {"app(app(x2,x3),x4) -> app(x2,app(x3,x4))"},
         {"APP(app(x2,x3),x4) -> APP(x2,x3)", "APP(x2,app(x3,x4)) -> APP(x3,x4)"}},
    };
    for (const auto& c : cases) {
        AvCDPProblem p = pairsOf(c.text);
        EXPECT_EQ(texts(p.F.axioms), c.f) << c.name;
        EXPECT_EQ(texts(p.P), c.p) << c.name;
        EXPECT_EQ(texts(p.E.axioms), c.e) << c.name;
        EXPECT_EQ(texts(p.SPrime), c.s) << c.name;
        EXPECT_EQ(getTRSLabel(p.P), trs::TRSLabel::PAIRS) << c.name;
        EXPECT_EQ(getTRSLabel(p.F.axioms), trs::TRSLabel::FAXIOMS) << c.name;
        EXPECT_EQ(getTRSLabel(p.E.axioms), trs::TRSLabel::EAXIOMS) << c.name;
        EXPECT_EQ(getTRSLabel(p.SPrime), trs::TRSLabel::SRULES) << c.name;
    }
}

TEST(AvCPairs, ExtensionRulesByAttribute) {
    AvCRewProblem r = readAvC("(VAR x y)(THEORY (A app) (AC u) (C c))(RULES app(nil,x) -> x u(x,x) -> x c(x,y) -> x)");
    const OSVar x = *getTRSVariables(r.R).begin();
    const OSVar y = *getTRSVariables(r.R).rbegin();
    auto ext = getExtRules(x, y, r.R);
    std::size_t app = 0, u = 0;
    for (const auto& e : ext) (getName(e.left.symbol()) == "app" ? app : u) += 1;
    EXPECT_EQ(app, 3u);
    EXPECT_EQ(u, 1u);
    EXPECT_EQ(ext.size(), 4u);
    AvCDPProblem p = avcDependencyPairs(r);
    EXPECT_EQ(getTRSRules(p.F.axioms).size(), 4u);  // app: A; u: A and C; c: C.
    EXPECT_EQ(getTRSRules(p.SPrime).size(), 4u);    // Two for each associative symbol.
    // The pair sort after the greatest sort; the marked symbols end in it.
    for (const auto& f : getTRSDSymbols(p.P))
        for (const auto& d : getFSorts(f)) EXPECT_EQ(d.foutsort.tname, "PSharp") << getName(f);
}

// ---------------------------------------------------------------------------------------------
// Variants

TEST(AvCVariants, OrderAndMembership) {
    const auto ts = lefts("(VAR x)(THEORY (C c) (AC p))(RULES f(c(a,b),c(x,a)) -> a c(c(a,b),d) -> a p(a,c(a,b)) -> a)");
    ASSERT_EQ(ts.size(), 3u);
    struct Case {
        ATerm t;
        Texts variants;
    };
    auto show = [](const std::vector<ATerm>& v) {
        Texts out;
        for (const auto& t : v) out.push_back(support::render(pPrint(t)));
        return out;
    };
    // Sorted by the rule order of the system: c(...) -> a, then f(...), then p(...).
    const Case cases[] = {
        {ts[0], {"c(c(a,b),d)", "c(d,c(a,b))", "c(c(b,a),d)", "c(d,c(b,a))"}},
        {ts[1], {"f(c(a,b),c(x,a))", "f(c(a,b),c(a,x))", "f(c(b,a),c(x,a))", "f(c(b,a),c(a,x))"}},
        {ts[2], {"p(a,c(a,b))", "p(a,c(b,a))"}},  // An associative-commutative root is no swap.
    };
    for (const auto& c : cases) {
        auto v = commPossibilities(c.t);
        ASSERT_TRUE(v);
        EXPECT_EQ(show(*v), c.variants);
        for (const auto& u : *v) EXPECT_TRUE(equalUpToCommutation(c.t, u)) << support::render(pPrint(u));
        for (const auto& d : cases) {
            if (&d != &c) {
                EXPECT_FALSE(equalUpToCommutation(c.t, d.t));
            }
        }
    }
    EXPECT_FALSE(commPossibilities(ts[0], 3));
    EXPECT_TRUE(commPossibilities(ts[0], 4));
}

// ---------------------------------------------------------------------------------------------
// Graph

TEST(AvCGraph, Components) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<Texts> components;
    };
    const Case cases[] = {
        {"no pairs", "(THEORY (C f))(RULES f(a,b) -> b)", {}},
        {"self loop", "(VAR x)(THEORY (C c))(RULES f(x) -> f(x))", {{"F(x) -> F(x)"}}},
        {"no pair from G", "(VAR x)(THEORY (C c))(RULES f(x) -> g(x) g(a) -> b)", {}},
        // The variant c(b,a) of the capped right-hand side meets the other left-hand side.
        {"commutative constructor", "(THEORY (C c))(RULES f(c(a,b)) -> g(c(a,b)) g(c(b,a)) -> f(c(b,a)))",
         {{"F(c(a,b)) -> G(c(a,b))", "G(c(b,a)) -> F(c(b,a))"}}},
        // An associative-commutative constructor keeps only its root: p(b,b) meets p(a,b).
        {"associative constructor", "(THEORY (AC p))(RULES f(p(a,b)) -> f(p(b,b)))", {{"F(p(a,b)) -> F(p(b,b))"}}},
        // A ground system: the capping needs a variable of its own.
        {"ground", "(THEORY (C f))(RULES f(a,b) -> f(b,a))", {{"F(a,b) -> F(b,a)"}}},
    };
    for (const auto& c : cases) {
        AvCDPProblem p = pairsOf(c.text);
        auto proof = framework::Processor<SCCProcessor, AvCDPProblem>::apply(SCCProcessor{}, p);
        std::vector<Texts> got;
        for (const auto& child : framework::children(proof)) got.push_back(texts(child.leaf().P));
        EXPECT_EQ(got, c.components) << c.name;
        if (c.components.empty()) {
            EXPECT_EQ(proof.kind(), framework::ProofKind::Success) << c.name;
            const std::string text = render(proof);
            const std::string tail = "\n There is no strongly connected component";
            EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.name;
        }
        if (c.components.size() == 1) {
            EXPECT_EQ(proof.kind(), framework::ProofKind::Single) << c.name;
        }
    }
}

TEST(AvCGraph, ComponentsKeepTheAxiomsOfTheirRoots) {
    AvCDPProblem p = pairsOf("(VAR x y)(THEORY (AC p))(RULES p(x,s(y)) -> s(p(x,y)) f(s(x)) -> f(x))");
    auto proof = framework::Processor<SCCProcessor, AvCDPProblem>::apply(SCCProcessor{}, p);
    ASSERT_EQ(proof.kind(), framework::ProofKind::And);
    bool sawF = false, sawP = false;
    for (const auto& child : framework::children(proof)) {
        const AvCDPProblem& c = child.leaf();
        const bool ofF = getName(getTRSRules(c.P).begin()->left.symbol()) == "F";
        (ofF ? sawF : sawP) = true;
        EXPECT_EQ(getTRSRules(c.F.axioms).empty(), ofF);
        EXPECT_EQ(getTRSRules(c.SPrime).empty(), ofF);
        EXPECT_EQ(texts(c.E.axioms), texts(p.E.axioms));
    }
    EXPECT_TRUE(sawF && sawP);
}

TEST(AvCGraph, TooManyVariantsIsDontKnow) {
    // Fourteen nested commutative constructors: 2^14 variants of the right-hand side.
    std::string t = "a";
    for (int i = 0; i < 14; ++i) t = "c(" + t + ",b)";
    AvCDPProblem p = pairsOf("(THEORY (C c))(RULES f(a) -> f(" + t + "))");
    auto proof = framework::Processor<SCCProcessor, AvCDPProblem>::apply(SCCProcessor{}, p);
    EXPECT_EQ(proof.kind(), framework::ProofKind::DontKnow);
    EXPECT_EQ(render(proof), "\n\nSCC Processor failed.");
}

// ---------------------------------------------------------------------------------------------
// Extended subterm criterion

TEST(AvCSubterm, ComparisonOfCollections) {
    const auto ts = lefts("(VAR x y)(THEORY (C c))(RULES c(s(x),y) -> a c(x,y) -> a c(s(x),x) -> a)");
    // In rule order: c(s(x),x), c(s(x),y), c(x,y).
    ASSERT_EQ(ts.size(), 3u);
    const ATerm& sxx = ts[0];
    const ATerm& sxy = ts[1];
    const ATerm& xy = ts[2];
    const ATerm xsx = ATerm::F(sxx.symbol(), {sxx.args()[1], sxx.args()[0]});
    const ATerm yx = ATerm::F(xy.symbol(), {xy.args()[1], xy.args()[0]});
    const ATerm xx = ATerm::F(xy.symbol(), {xy.args()[0], xy.args()[0]});
    const std::vector<std::int64_t> both{1, 2}, first{1}, second{2};
    struct Case {
        const char* name;
        const ATerm &u, &v;
        std::vector<std::int64_t> ps, qs;
        Relationship expected;
    };
    const Case cases[] = {
        {"s(x),y above x,y", sxy, xy, both, both, Relationship::Strict},
        {"swapped", xy, yx, both, both, Relationship::NonStrict},
        // Each side meets the other and s(x) lies above x, yet the collections are equal.
        {"s(x),x against x,s(x)", sxx, xsx, both, both, Relationship::NonStrict},
        {"s(x),x above x,x", sxx, xx, both, both, Relationship::Strict},
        {"y meets nothing", sxy, xx, both, both, Relationship::NoRelation},
        {"one position each", xy, yx, first, second, Relationship::NonStrict},
        {"one position, no relation", xy, yx, first, first, Relationship::NoRelation},
    };
    for (const auto& c : cases) EXPECT_EQ(compareProjected(c.u, c.ps, c.v, c.qs), c.expected) << c.name;
}

TEST(AvCSubterm, Steps) {
    auto step = [](const AvCDPProblem& p) {
        return framework::Processor<SubNCollProcessor, AvCDPProblem>::apply(SubNCollProcessor{}, p);
    };
    struct Case {
        const char* name;
        const char* text;
        Texts left;             // The pairs that stay, when the step succeeds.
        const char* projection; // Or the failure text.
    };
    const Case cases[] = {
        {"commutative root", "(VAR x y)(THEORY (C f))(RULES f(s(x),y) -> f(x,y))", {}, " pi(F) = [1,2]"},
        {"plain root", "(VAR x y)(THEORY (C g))(RULES f(s(x),y) -> f(x,y))", {}, " pi(F) = [1]"},
        {"only weak", "(VAR x y)(THEORY (C g))(RULES f(x,y) -> f(y,x))", {}, "\n\nSubterm Processor Failed"},
        {"associative root", "(VAR x y)(THEORY (AC f))(RULES f(s(x),y) -> f(x,y))", {}, "\n\nSubterm Processor Failed"},
        // Projected differently on its two sides, each pair would seem to decrease, but
        // f(s(0),0) -> f(0,s(s(0))) -> f(s(0),0) loops.
        {"one projection per symbol", "(VAR x y)(THEORY (C g))(RULES f(x,s(y)) -> f(y,x) f(s(x),y) -> f(x,s(s(y))))", {},
         "\n\nSubterm Processor Failed"},
        // The weak pair stays.
        {"weak pair stays", "(VAR x y)(THEORY (C g))(RULES f(s(x),y) -> f(x,y) f(x,y) -> f(x,x))", {"F(x,y) -> F(x,x)"},
         " pi(F) = [1]"},
    };
    for (const auto& c : cases) {
        AvCDPProblem p = pairsOf(c.text);
        auto proof = step(p);
        const std::string text = render(proof);
        const std::string expected = c.projection;
        if (expected.rfind("\n\n", 0) == 0) {
            EXPECT_EQ(proof.kind(), framework::ProofKind::DontKnow) << c.name;
            EXPECT_EQ(text, expected) << c.name;
            continue;
        }
        ASSERT_EQ(proof.kind(), framework::ProofKind::Single) << c.name << text;
        EXPECT_EQ(texts(framework::children(proof).front().leaf().P), c.left) << c.name;
        EXPECT_EQ(text.substr(text.find("\n->Projection:\n") + 15), expected) << c.name;
        EXPECT_EQ(text.rfind("\n\nSubterm Processor:\n-> FAxioms:\n ", 0), 0u) << c.name;
    }
    AvCDPProblem p = pairsOf("(VAR x y)(THEORY (C f))(RULES f(s(x),y) -> f(x,y))");
    p.scheme = PScheme{Minimality::A, Minimality::A};
    EXPECT_EQ(render(step(p)), "\n\nSubterm Processor Failed. Problem is not minimal.");
}

// ---------------------------------------------------------------------------------------------
// One-pair loops

TEST(AvCInfiniteness, PairsWhoseRightSideIsAnInstance) {
    auto step = [](const AvCDPProblem& p) {
        return framework::Processor<BasicProcessor, AvCDPProblem>::apply(BasicProcessor{}, p);
    };
    struct Case {
        const char* name;
        const char* text;
        const char* cycle;   // The printed cycle set, or empty for don't know.
    };
    const Case cases[] = {
        {"identity", "(VAR x)(THEORY (C g))(RULES f(x) -> f(x))", "F(x) -> F(x)"},
        {"decreasing", "(VAR x)(THEORY (C g))(RULES f(s(x)) -> f(x))", ""},
        {"swap", "(VAR x y)(THEORY (C g))(RULES f(x,y) -> f(y,x))", "F(x,y) -> F(y,x)"},
        {"two loops", "(VAR x y)(THEORY (C g))(RULES f(x) -> f(x) h(x,y) -> h(y,x))", "F(x) -> F(x)\n H(x,y) -> H(y,x)"},
    };
    for (const auto& c : cases) {
        AvCDPProblem p = pairsOf(c.text);
        ASSERT_EQ(p.scheme.second, Minimality::A);
        auto proof = step(p);
        const std::string text = render(proof);
        if (!*c.cycle) {
            EXPECT_EQ(proof.kind(), framework::ProofKind::DontKnow) << c.name;
            EXPECT_EQ(text, "\n\nInfinite Processor Failed") << c.name;
            continue;
        }
        EXPECT_EQ(proof.kind(), framework::ProofKind::Refuted) << c.name;
        EXPECT_EQ(text.rfind("\n\nInfinite Processor:\n-> FAxioms:\n ", 0), 0u) << c.name;
        EXPECT_EQ(text.substr(text.find("\n-> Pairs in cycle:\n ") + 21), c.cycle) << c.name;
    }
    AvCDPProblem p = pairsOf("(VAR x)(THEORY (C g))(RULES f(x) -> f(x))");
    p.scheme = PScheme{Minimality::A, Minimality::M};
    EXPECT_EQ(step(p).kind(), framework::ProofKind::DontKnow);
}

}  // namespace
}  // namespace corvane
