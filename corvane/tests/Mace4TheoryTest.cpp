// The finite model finder's theories of ordering predicates: the exact texts of the writers, the
// model text read back, and the check that a model satisfies the theory it was found for. The
// check is what stands between a finder's claim and a removed pair, so doctored models must
// fail it; the stand-in finder (which verifies its own models) provides the genuine ones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/Framework/Processor/Shared/Mace4Theory.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "support/Fatal.hpp"

namespace {

using namespace corvane;
using R = MRelation;

const trs::Sort sortS{0, "S", {}};

OSSym sym(std::int64_t id, std::int64_t arity) { return OSSym{trs::IdFTRS{id, "g" + std::to_string(id), arity}, {}}; }
PTerm var(std::int64_t id) { return PTerm::V(OSVar{trs::IdVTRS{id, std::nullopt}, sortS}); }
PTerm app(std::int64_t id, std::vector<PTerm> args) { return PTerm::F(sym(id, static_cast<std::int64_t>(args.size())), std::move(args)); }

TEST(Mace4Theory, PredicateNames) {
    const std::vector<std::pair<R, std::string>> cases = {
        {R::Arrow, "arrow_s0"},         {R::NArrow, "arrowN_s0"},   {R::ArrowStar, "arrowStar_s0"},
        {R::ArrowPlus, "arrowPlus_s0"}, {R::DPArrow, "arrowP_s0"},  {R::QArrow, "arrowQ_s0"},
        {R::GTRSIM, "gtrsim_s0"},       {R::SUCCEQ, "succeq_s0"},   {R::SQSUPSET, "sqsupset_s0"},
        {R::SQSUPSETStar, "sqsupsetStar_s0"},
    };
    for (const auto& [r, name] : cases) {
        EXPECT_EQ(getArrowName(r), name);
        EXPECT_EQ(getArrowName(r, trs::Sort{7, "Other", {}}), name);   // The sort changes nothing.
    }
    EXPECT_NE(support::fatalMessage([] { getArrowName(R::Subterm); }), "<no error>");
    EXPECT_NE(support::fatalMessage([] { genOrRels({}); }), "<no error>");
}

TEST(Mace4Theory, Formulas) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {genReflexivity(R::ArrowStar), "arrowStar_s0(x,x) # label(reflexivity).\n"},
        {genCompatibility(R::GTRSIM, R::SQSUPSET, R::SQSUPSET),
         "(gtrsim_s0(x,y) & sqsupset_s0(y,z)) -> sqsupset_s0(x,z) # label(compatibility).\n"},
        {genOrRels({R::GTRSIM, R::SUCCEQ}), "gtrsim_s0(x,y) | succeq_s0(x,y)"},
        {genInclusion(R::Arrow, {R::GTRSIM}), "arrow_s0(x,y) -> (gtrsim_s0(x,y)) # label(inclusion).\n"},
        {genInclusion(R::DPArrow, {R::GTRSIM, R::SUCCEQ, R::SQSUPSET}),
         "arrowP_s0(x,y) -> (gtrsim_s0(x,y) | succeq_s0(x,y) | sqsupset_s0(x,y)) # label(inclusion).\n"},
        {genWellFoundedness(R::SQSUPSETStar), "exists x sqsupsetStar_s0(x,x) # label(wellfoundedness).\n"},
        {genCongruence(R::Arrow, 5, 0), ""},
        {genCongruence(R::Arrow, 5, 2),
         "arrow_s0(x1,y) -> arrow_s0(f5(x1,x2),f5(y,x2)) # label(congruence).\n"
         "arrow_s0(x2,y) -> arrow_s0(f5(x1,x2),f5(x1,y)) # label(congruence).\n"},
        {genCongruence(R::NArrow, 0, 1), "arrowN_s0(x1,y) -> arrowN_s0(f0(x1),f0(y)) # label(congruence).\n"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(Mace4Theory, TermsAndRules) {
    EXPECT_EQ(pPrintMACE4(var(0)), "x0");
    EXPECT_EQ(pPrintMACE4(PTerm::IN(12)), "12");
    EXPECT_EQ(pPrintMACE4(app(7, {})), "f7");
    EXPECT_EQ(pPrintMACE4(app(3, {app(3, {var(0), app(1, {})}), var(2)})), "f3(f3(x0,f1),x2)");
    // A deep term is written without running out of stack.
    PTerm deep = var(1);
    for (int i = 0; i < 100000; ++i) deep = app(2, {deep});
    EXPECT_EQ(pPrintMACE4(deep).size(), 100000 * 4 + 2);

    PRule rule{app(2, {var(1), var(2)}), var(1)};
    EXPECT_EQ(genReplacement(R::Arrow, rule), "arrow_s0(f2(x1,x2),x1) # label(replacement).\n");
    // Unconditional rules read the same either way; conditions become ArrowStar premises
    // whatever their kind.
    PCRule plain{rule, {}};
    EXPECT_EQ(genReplacement(R::Arrow, plain), genReplacement(R::Arrow, rule));
    PCRule cond{{app(1, {var(0)}), app(2, {})},
                {{trs::CondKind::Reach, var(0), app(3, {})}, {trs::CondKind::ReachPlus, app(3, {}), var(0)}}};
    EXPECT_EQ(genReplacement(R::Arrow, cond),
              "arrowStar_s0(x0,f3) & arrowStar_s0(f3,x0) -> arrow_s0(f1(x0),f2) # label(replacement).\n");
    EXPECT_EQ(genCondition(R::SQSUPSET, cond.conds[0]), "sqsupset_s0(x0,f3)");
}

TEST(Mace4Theory, OnlyReachabilityConditionsAreWritable) {
    using trs::CondKind;
    for (auto k : {CondKind::Reach, CondKind::Step, CondKind::ReachPlus, CondKind::ReachEq}) EXPECT_TRUE(writableCondition(k));
    for (auto k : {CondKind::Join, CondKind::Conv, CondKind::ConvStep, CondKind::NotReach, CondKind::NotStep,
                   CondKind::NotReachPlus, CondKind::NotJoin, CondKind::NotConv, CondKind::NotConvStep,
                   CondKind::SubtermEq, CondKind::Subterm, CondKind::NotReachEq})
        EXPECT_FALSE(writableCondition(k));
    PCRule joined{{app(1, {var(0)}), app(2, {})}, {{CondKind::Reach, var(0), app(3, {})}, {CondKind::Join, var(0), app(3, {})}}};
    EXPECT_FALSE(writableConditions(joined));
    joined.conds.pop_back();
    EXPECT_TRUE(writableConditions(joined));
}

// A model text in the stand-in's layout: the finder's own lines, then the cooked part.
std::string modelText(const std::string& cooked) {
    return "Model of size 2:\ninterpretation of size 2\n  junk\nend of interpretation\nExiting with 1 model.\n"
           "\n\nMace4 cooked interpretation:\n\n" +
           cooked;
}

// Two elements: f1 = 0, f2(x) = 1 - x; p holds of (0,1) only.
const std::string cooked = "% interpretation of size 2\n\nf1 = 0.\nf2(0) = 1.\nf2(1) = 0.\n  p(0,1).\n- p(0,0).\n- p(1,0).\n- p(1,1).\n";

TEST(Mace4Theory, ReadsModels) {
    auto m = readMace4Model(modelText(cooked));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->size, 2);
    EXPECT_EQ(m->functions.at("f1").second, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(m->functions.at("f2").second, (std::vector<std::int64_t>{1, 0}));
    EXPECT_EQ(m->predicates.at("p").second, (std::vector<char>{0, 1, 0, 0}));
    // The layout of the real formatter: a capital, comment lines, blank lines between blocks.
    auto real = readMace4Model("\n\nMace4 cooked interpretation:\n\n% number = 1\n% seconds = 0\n\n% Interpretation of size 2\n\n"
                               "f1 = 0.\n\nf2(0) = 1.\nf2(1) = 0.\n\n- p(0,0).\n  p(0,1).\n- p(1,0).\n- p(1,1).\n");
    ASSERT_TRUE(real);
    EXPECT_EQ(real->predicates.at("p").second, m->predicates.at("p").second);

    const std::vector<std::pair<std::string, std::string>> bad = {
        {"no cooked part", "interpretation of size 2\nf1 = 0.\n"},
        {"no size", "\n\nMace4 cooked interpretation:\n\nf1 = 0.\n"},
        {"value outside the domain", modelText("% interpretation of size 2\nf1 = 2.\n")},
        {"argument outside the domain", modelText("% interpretation of size 2\nf2(2) = 0.\n")},
        {"missing entry", modelText("% interpretation of size 2\nf2(0) = 0.\n")},
        {"entry twice", modelText("% interpretation of size 2\nf1 = 0.\nf1 = 1.\n")},
        {"two arities", modelText("% interpretation of size 2\nf1 = 0.\nf1(0) = 0.\nf1(1) = 0.\n")},
        {"function and predicate", modelText("% interpretation of size 2\nf1 = 0.\n  f1.\n")},
        {"unreadable line", modelText("% interpretation of size 2\nf1 == 0.\n")},
        {"no full stop", modelText("% interpretation of size 2\nf1 = 0\n")},
        {"two models", modelText("% interpretation of size 2\n% interpretation of size 2\nf1 = 0.\n")},
    };
    for (const auto& [name, text] : bad) EXPECT_FALSE(readMace4Model(text)) << name;
}

TEST(Mace4Theory, EvaluatesTheoryInModel) {
    auto m = readMace4Model(modelText(cooked));
    ASSERT_TRUE(m);
    struct Case {
        std::string name, assumptions, goals;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"ground atom", "p(f1,f2(f1)) # label(a).\n", "", true},
        {"ground atom false", "p(f2(f1),f1) # label(a).\n", "", false},
        {"every value of x", "p(x,f2(x)) | p(f2(x),x) # label(a).\n", "", true},
        {"implication", "p(x,y) -> p(x,f2(x)) # label(a).\n", "", true},
        {"implication fails for x=1", "p(x,f2(x)) # label(a).\n", "", false},
        {"conjunction premise", "(p(x,y) & p(y,z)) -> p(x,z) # label(a).\n", "", true},
        {"disjunction", "p(x,y) -> (p(y,x) | p(x,y)) # label(a).\n", "", true},
        {"goal fails", "", "exists x p(x,x) # label(g).\n", true},
        {"goal holds", "", "exists x p(x,f2(x)) # label(g).\n", false},
        {"goal with a free variable fails for some value", "", "p(x,f2(x)) # label(g).\n", true},
        {"unknown predicate", "q(x,x) # label(a).\n", "", false},
        {"unknown function", "p(f9,f1) # label(a).\n", "", false},
        {"wrong arity", "p(f2,f1) # label(a).\n", "", false},
        {"unreadable", "p(x,,y) # label(a).\n", "", false},
        {"empty theory", "", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(holdsIn(*m, c.assumptions, c.goals), c.holds) << c.name;
}

// The stand-in finder on a small theory: Arrow contains the rule g1(x) -> g3(x) and is closed
// under g1, g2 and g3, is included in GTRSIM; the pair g2(g1(x)) -> g2(g3(x)) is strict;
// SQSUPSETStar is irreflexive. Its model passes the check; a reflexive point of SQSUPSETStar or a lost step of
// the rule makes it fail.
TEST(Mace4Theory, FinderModelsPassAndDoctoredModelsFail) {
    PRule rule{app(1, {var(0)}), app(3, {var(0)})};
    PRule pair{app(2, {app(1, {var(0)})}), app(2, {app(3, {var(0)})})};
    std::string assumptions = genCompatibility(R::GTRSIM, R::SQSUPSET, R::SQSUPSET) + genCongruence(R::Arrow, 1, 1) +
                              genCongruence(R::Arrow, 2, 1) + genCongruence(R::Arrow, 3, 1) + genReplacement(R::Arrow, rule) +
                              genInclusion(R::Arrow, {R::GTRSIM}) + genReplacement(R::SQSUPSET, pair) +
                              genInclusion(R::SQSUPSET, {R::SQSUPSETStar}) +
                              genCompatibility(R::SQSUPSET, R::SQSUPSETStar, R::SQSUPSETStar);
    std::string goals = genWellFoundedness(R::SQSUPSETStar);
    auto text = solveCheckedMACE4(20, std::nullopt, std::nullopt, assumptions, goals);
    ASSERT_TRUE(text) << "the stand-in finder found no model";
    auto m = readMace4Model(*text);
    ASSERT_TRUE(m);
    ASSERT_TRUE(holdsIn(*m, assumptions, goals));

    // Making SQSUPSETStar reflexive somewhere breaks the goal.
    auto cyclic = *m;
    cyclic.predicates.at("sqsupsetStar_s0").second[0] = 1;
    EXPECT_FALSE(holdsIn(cyclic, assumptions, goals));
    // Dropping the step of the rule at one point breaks replacement or inclusion.
    auto lost = *m;
    auto& arrow = lost.predicates.at("arrow_s0").second;
    const auto& g1 = lost.functions.at("f1").second;
    const auto& g3 = lost.functions.at("f3").second;
    arrow[g1[0] * lost.size + g3[0]] = 0;
    EXPECT_FALSE(holdsIn(lost, assumptions, goals));

    // A theory without a model: the strict pair is the identity on every element.
    PRule loop{app(2, {var(0)}), app(2, {var(0)})};
    std::string none = genReplacement(R::SQSUPSET, loop) + genInclusion(R::SQSUPSET, {R::SQSUPSETStar});
    EXPECT_FALSE(solveCheckedMACE4(20, std::nullopt, 2, none, goals));
    // A finder that cannot run finds nothing, and the run goes on.
    EXPECT_FALSE(checkedModel([](const std::string&, const std::string&) { return std::optional<std::string>(); },
                              assumptions, goals));
}

}  // namespace
