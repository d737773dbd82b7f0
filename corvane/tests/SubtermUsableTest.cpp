// The subterm criterion and the usable rules: the comparison, the candidate positions, the
// order of the projections, the steps with their proof texts, and the three sets of rules a
// reduction pair orients.

#include <gtest/gtest.h>

#include "DPFixture.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/SubNCollProcessor.hpp"
#include "corvane/Framework/Processor/Shared/UsableRules.hpp"

namespace corvane {
namespace {

using dptest::AA;
using dptest::build;
using dptest::MM;

// The first argument is the one that must be larger. Equal terms give NonStrict, a proper subterm
// as second argument gives Strict at any depth, as y inside f(x, g(y)), and the swapped order
// gives NoRelation.
TEST(SubtermCriterion, PiRelation) {
    dptest::Signature sig({"f(x, g(y)) -> x"});
    struct Case {
        std::string_view s, t;
        Relationship expected;
    };
    const Case cases[] = {
        {"f(x, g(y))", "f(x, g(y))", Relationship::NonStrict},
        {"f(x, g(y))", "g(y)", Relationship::Strict},
        {"f(x, g(y))", "y", Relationship::Strict},
        {"g(y)", "f(x, g(y))", Relationship::NoRelation},
        {"x", "y", Relationship::NoRelation},
        {"x", "x", Relationship::NonStrict},
    };
    for (const auto& c : cases) EXPECT_EQ(piRelation(sig.term(c.s), sig.term(c.t)), c.expected) << c.s << " " << c.t;
}

TEST(SubtermCriterion, ProjectionsComeLexicographicallyAndLazily) {
    dptest::Signature sig({"F(x, y, z) -> G(x, y)"});
    // Candidates are argument positions counted from 1. F leaves out 2 so that the search has to
    // return the positions themselves: an index into the list would show 2 where 3 is expected.
    CandidateMap<OSSym> m{{sig.symbol("F"), {1, 3}}, {sig.symbol("G"), {1, 2}}};
    ProjectionSearch<OSSym> search(m);
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    while (auto pi = search.next()) seen.emplace_back(pi->at(sig.symbol("F")), pi->at(sig.symbol("G")));
    // Two candidates for F times two for G make four projections. G, the later symbol, changes
    // fastest, so F stays at 1 until G has gone through 1 and 2.
    EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 1}, {1, 2}, {3, 1}, {3, 2}}));
    // A symbol without candidates leaves no projection at all, so the first call of next() already
    // comes back empty and does not give a projection that lacks F.
    EXPECT_FALSE(ProjectionSearch<OSSym>(CandidateMap<OSSym>{{sig.symbol("F"), {}}}).next());
}

TEST(SubtermCriterion, Steps) {
    struct Case {
        std::string_view name;
        std::vector<std::string> rules, pairs;
        PScheme scheme;
        std::string text;
        std::vector<std::string> left;   // The pairs of the new problem; empty for don't know.
    };
    // With pi(F) = 1 and pi(G) = 1 the pair F(s(x)) -> F(x) compares s(x) with x, which is strict,
    // and G(x) -> F(x) compares x with x, which is weak and stays. F(x, s(y)) -> y needs position
    // 2, because position 1 would compare x with y, which are unrelated. Where both positions of F
    // are strict, the lexicographic order decides for 1.
    const Case cases[] = {
        {"not minimal", {"f(s(x)) -> f(x)"}, {"F(s(x)) -> F(x)"}, AA,
         "\n\nSubterm Processor Failed. Problem is not minimal.", {}},
        {"constant right side", {"a -> b"}, {"F(s(x)) -> G", "G -> F(a)"}, MM, "\n\nSubterm Processor Failed", {}},
        {"left side without arguments", {"a -> b"}, {"H -> F(x)"}, MM, "\n\nSubterm Processor Failed", {}},
        {"only weak", {"a -> b"}, {"F(x) -> G(x)", "G(x) -> F(x)"}, MM, "\n\nSubterm Processor Failed", {}},
        {"two strict, one weak",
         {"a -> b"},
         {"F(s(x)) -> F(x)", "F(s(x)) -> G(x)", "G(x) -> F(x)"},
         MM,
         "\n\nSubterm Processor:\n-> Pairs:\n F(s(x)) -> F(x)\n F(s(x)) -> G(x)\n G(x) -> F(x)\n-> Rules:\n a -> b\n"
         "->Projection:\n pi(F) = 1\n pi(G) = 1",
         {"G(x) -> F(x)"}},
        {"first of two projections",
         {"a -> b"},
         {"F(s(x), s(y)) -> F(x, y)"},
         MM,
         "\n\nSubterm Processor:\n-> Pairs:\n F(s(x),s(y)) -> F(x,y)\n-> Rules:\n a -> b\n->Projection:\n pi(F) = 1",
         {}},
        {"variable right side", {"a -> b"}, {"F(x, s(y)) -> y"}, MM,
         "\n\nSubterm Processor:\n-> Pairs:\n F(x,s(y)) -> y\n-> Rules:\n a -> b\n->Projection:\n pi(F) = 2", {}},
    };
    for (const auto& c : cases) {
        auto b = build(c.rules, c.pairs);
        auto proof = subNCollStep(DPProblem{c.scheme, b.r, b.p});
        EXPECT_EQ(dptest::render(proof.procInfo().pretty()), c.text) << c.name;
        // The expected kind of proof is taken from the text: a case whose text contains "Failed"
        // must end in DontKnow, each other one in a single new problem.
        bool removed = c.text.find("Failed") == std::string::npos;
        EXPECT_EQ(proof.kind(), removed ? framework::ProofKind::Single : framework::ProofKind::DontKnow) << c.name;
        // The other classes print the same and decide the same.
        EXPECT_EQ(dptest::render(subNCollStep(IDPProblem{c.scheme, b.r, b.p}).procInfo().pretty()), c.text) << c.name;
        EXPECT_EQ(dptest::render(subNCollStep(OSDPProblem{c.scheme, b.r, b.p}).procInfo().pretty()), c.text) << c.name;
        // The child is looked at just for a step that succeeded, since front() needs one to exist.
        // An empty list there means that a new problem exists and has no pairs left.
        if (removed) {
            EXPECT_EQ(dptest::ruleTexts(framework::children(proof).front().leaf().P), c.left) << c.name;
        }
    }
}

TEST(UsableRules, ThreeKinds) {
    struct Case {
        std::string_view name;
        std::vector<std::string> rules, pairs;
        std::vector<std::string> plain, innermost;
    };
    // In the third case g(a) -> b makes g(a) reducible, so f(g(a)) -> c can't be applied at an
    // innermost step and drops out. The rule for g is in neither set, because no g occurs in the
    // pair's right side or in those of the f rules. The f rules come out in sorted order, not in
    // that of the file.
    const Case cases[] = {
        {"no pairs", {"f(x) -> g(x)", "g(x) -> x"}, {}, {}, {}},
        {"transitive", {"f(x) -> g(x)", "g(x) -> h(x)", "h(x) -> x", "k(x) -> x"}, {"F(x) -> F(f(x))"},
         {"f(x) -> g(x)", "g(x) -> h(x)", "h(x) -> x"}, {"f(x) -> g(x)", "g(x) -> h(x)", "h(x) -> x"}},
        {"innermost needs normal arguments", {"g(a) -> b", "f(g(x)) -> x", "f(g(a)) -> c"}, {"F(x) -> F(f(x))"},
         {"f(g(a)) -> c", "f(g(x)) -> x"}, {"f(g(x)) -> x"}},
        {"root of the right side has no rules", {"f(x) -> x"}, {"F(x) -> G(x)"}, {}, {}},
    };
    for (const auto& c : cases) {
        auto b = build(c.rules, c.pairs);
        auto texts = [](const std::vector<PRule>& rs) {
            std::vector<std::string> out;
            for (const auto& r : rs) out.push_back(dptest::render(pPrint(r)));
            return out;
        };
        EXPECT_EQ(texts(getUsableRules(b.p, b.r)), c.plain) << c.name;
        EXPECT_EQ(texts(getInnermostUsableRules(b.p, b.r)), c.innermost) << c.name;
    }
}

TEST(UsableRules, OrderSortedApplicableRules) {
    // The first pair has a term below F, which makes rules applicable. The g rule is expected too,
    // although no pair mentions g, because the choice goes by sorts and not by symbols.
    auto b = build({"f(x) -> x", "g(x) -> x"}, {"F(x) -> F(f(x))", "F(x) -> G", "F(x) -> x"});
    std::vector<std::string> out;
    for (const auto& r : getPApplicableRules(b.p, b.r)) out.push_back(dptest::render(pPrint(r)));
    // One sort: every rule applies below F's argument, once.
    EXPECT_EQ(out, (std::vector<std::string>{"f(x) -> x", "g(x) -> x"}));
    // A constant and a variable as right sides have no argument in which a rule could apply, so
    // the result is empty in spite of the f rule.
    auto none = build({"f(x) -> x"}, {"F(x) -> G", "F(x) -> x"});
    EXPECT_TRUE(getPApplicableRules(none.p, none.r).empty());
}

}  // namespace
}  // namespace corvane
