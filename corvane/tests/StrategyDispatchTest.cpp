// The driver's table on real problems: each input kind reaches its plan, the kinds without one
// are refused, and the steps of techniques still to come answer don't know.

#include <gtest/gtest.h>

#include "DPFixture.hpp"
#include "corvane/Plans/Strategies.hpp"
#include "framework/Pretty.hpp"

namespace {

using namespace corvane;
using Texts = std::vector<std::string>;

constexpr PScheme MA{Minimality::M, Minimality::A};
constexpr PScheme AA{Minimality::A, Minimality::A};

std::string answerOf(const MProblem& m) {
    Answer a = solve(m);
    return a.isYes() ? "YES" : a.isNo() ? "NO" : "MAYBE";
}

TEST(StrategyDispatchTest, EveryKindReachesItsPlan) {
    dptest::Signature sig({"f(x) -> g(x)", "g(a) -> b", "h(x) -> k(x, y)", "F(x) -> F(x)", "f(s(x)) -> f(x)"});
    auto acyclic = sig.system({"f(x) -> g(x)", "g(a) -> b"});
    auto extra = sig.system({"h(x) -> k(x, y)"});
    auto looping = sig.system({"F(x) -> F(x)"}, trs::TRSLabel::PAIRS);
    auto open = sig.system({"f(s(x)) -> f(x)"});
    struct Case {
        MProblem problem;
        std::string answer;
    };
    const Case cases[] = {
        {MRewriting{RewProblem{MA, acyclic}}, "YES"},
        {MRewriting{RewProblem{MA, extra}}, "NO"},
        {MIRewriting{IRewProblem{MA, acyclic}}, "YES"},
        {MIRewriting{IRewProblem{MA, extra}}, "NO"},
        {MOSRewriting{OSRewProblem{MA, acyclic}}, "YES"},
        // The subterm criterion removes the pair.
        {MRewriting{RewProblem{MA, open}}, "YES"},
        {MTermProblem{DPProblem{AA, acyclic, looping}}, "NO"},
        // Innermost problems are never refuted by the loop checks.
        {MITermProblem{IDPProblem{AA, acyclic, looping}}, "MAYBE"},
    };
    for (const auto& c : cases) EXPECT_EQ(answerOf(c.problem), c.answer) << c.problem.index();
}

TEST(StrategyDispatchTest, KindsWithoutAPlanAreRefused) {
    EXPECT_EQ(dptest::fatalMessage([] { solve(MORewriting{}); }), "Problem not supported");
    EXPECT_EQ(dptest::fatalMessage([] { solve(MAvCTermProblem{}); }), "Problem not supported");
}

}  // namespace
