// The model-generator reduction pairs and removal triples through the real model generator and
// sindralNIA: which pair leaves, the proof texts (golden files in data/quarm-rp/), the edge
// cases that answer without a run, a model-generator failure that ends the step and not the
// run, and the check of a model against its property, which must reject bogus reports.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "corvane/Framework/Processor/DPProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"
#include "corvane/Framework/Processor/QuarmRPProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/QuarmRPProcessor/ModelCheck.hpp"
#include "corvane/Framework/Processor/QuarmRPProcessor/QuarmRPProcessor.hpp"
#include "corvane/Framework/Processor/QuarmRPProcessor/Theory.hpp"
#include "corvane/Parser/Module/ModuleProblem.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"
#include "corvane/Plans/Strategies.hpp"
#include "constraint/Solver/Solvers.hpp"
#include "quarm/Parser/Module/ModuleTheory.hpp"
#include "suite/Z3.hpp"
#include "support/Doc.hpp"
#include "support/TempFile.hpp"

namespace corvane {
namespace {

using framework::ProofKind;

// Read from the source tree, so the cases pass from whatever folder the test binary runs in.
std::string golden(const std::string& name) {
    std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/corvane/tests/data/quarm-rp/" + name);
    if (!in) return "";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
template <class P>
std::string text(const framework::Proof<P>& proof) { return support::render(proof.procInfo().pretty()); }
// The property part of the report in a proof text.
std::string property(const std::string& text) {
    auto from = text.find("\n\nProperty:\n"), to = text.find("\n\nResults:");
    return from == std::string::npos || to == std::string::npos ? "" : text.substr(from, to - from);
}

MProblem parsed(const std::string& text) {
    auto r = tpdb::parseTPDB(text);
    if (const auto* m = std::get_if<MProblem>(&r)) return *m;
    ADD_FAILURE() << "does not parse: " << text;
    return {};
}

DPProblem plain(const std::string& rules) {
    auto m = parsed("(VAR x y z)(RULES " + rules + ")");
    auto proof = framework::apply(DPProcessor{}, std::get<MRewriting>(m).problem);
    return framework::children(proof).front().leaf();
}
IDPProblem innermost(const std::string& rules) {
    auto m = parsed("(VAR x y z)(STRATEGY INNERMOST)(RULES " + rules + ")");
    auto proof = framework::apply(DPProcessor{}, std::get<MIRewriting>(m).problem);
    return framework::children(proof).front().leaf();
}
CDPProblem conditional(const std::string& rules) {
    auto m = parsed("(VAR x y z)(CONDITIONTYPE ORIENTED)(RULES " + rules + ")");
    auto proof = framework::apply(DPProcessor{}, std::get<MCRewriting>(m).problem);
    return framework::children(proof).front().leaf();
}

// The model generator's solver runs without a time limit (0): what these tests check is the model
// it finds and the step built from it, and a limit would make that depend on the machine's speed.
// Their inputs have models that sindralNIA finds in seconds.
QuarmRPProcessor tag(quarm::Interpretation i = automaticSetting(), bool web = false) {
    return QuarmRPProcessor{std::move(i), 0, constraint::Solver::Sindrals, true, web};
}

const std::string plus = "plus(0,y) -> y plus(s(x),y) -> s(plus(x,y))";

TEST(QuarmRP, RemovesTheOnlyPairWithAGoldenProof) {
    auto p = plain(plus);
    auto proof = quarmRPStep(tag(), p);
    ASSERT_EQ(proof.kind(), ProofKind::Single);
    EXPECT_TRUE(getTRSRules(framework::children(proof).front().leaf().P).empty());
    EXPECT_EQ(text(proof), golden("plain-plus.out"));
}

// Two pairs: one leaves per step, ->P orders the other. In the innermost class the theory
// declares no projection symbol; web removes both pairs at once and writes no ->P line.
TEST(QuarmRP, OnePairPerStepOrAllWithWeb) {
    const std::string rules = "f(s(x)) -> f(x) g(s(x)) -> g(x) h(x) -> f(g(x))";
    auto p = plain(rules);
    ASSERT_EQ(getTRSRules(p.P).size(), 4u);
    p.P = trs::setTRSRules(std::set<PRule>{*getTRSRules(p.P).begin(), *std::next(getTRSRules(p.P).begin())}, p.P);
    auto proof = quarmRPStep(tag(), p);
    ASSERT_EQ(proof.kind(), ProofKind::Single);
    EXPECT_EQ(getTRSRules(framework::children(proof).front().leaf().P).size(), 1u);
    EXPECT_NE(property(text(proof)).find("_->P_("), std::string::npos);
    EXPECT_NE(text(proof).find("op pi "), std::string::npos);

    auto all = quarmRPStep(tag(automaticSetting(), true), p);
    ASSERT_EQ(all.kind(), ProofKind::Single);
    EXPECT_TRUE(getTRSRules(framework::children(all).front().leaf().P).empty());
    ASSERT_NE(property(text(all)), "");
    EXPECT_EQ(property(text(all)).find("_->P_("), std::string::npos);

    auto inner = quarmRPStep(tag(), innermost("f(s(x)) -> f(x)"));
    ASSERT_EQ(inner.kind(), ProofKind::Single);
    EXPECT_EQ(text(inner).find("op pi "), std::string::npos);
}

// A model may leave a relation empty through a row whose argument coefficients are all 0 and
// whose constant is negative: here succeq, with the rows 1 + y - x >= 0 and -1 >= 0 (recorded
// from a solver that found this model for the first attempt of the case above). The report
// printed the first row alone, corvane's check found a line of the property failing in the
// printed model, and the step removed nothing. The solver is a script first on PATH that answers
// the recorded model to the recorded script and "unknown" to any other.
TEST(QuarmRP, AModelWithAnEmptyRelationRemovesAPair) {
    const std::string recorded = std::filesystem::absolute("data/quarm-rp/empty-succeq.smt2").string();
    const std::string model = std::filesystem::absolute("data/quarm-rp/empty-succeq.model").string();
    support::TempDir bin("quarm-rp-solver");
    // sindralNIA's command line: -file SCRIPT -tlimit N -model FILE.
    std::ofstream(bin.file("sindralNIA")) << "#!/bin/sh\ncp \"$2\" \"$(dirname \"$0\")/script.smt2\"\n"
                                          << "if cmp -s \"$2\" '" << recorded << "'; then cp '" << model
                                          << "' \"$6\"; echo sat; else echo unknown; fi\nexit 1\n";
    ASSERT_EQ(::chmod(bin.file("sindralNIA").c_str(), 0700), 0);
    const char* old = std::getenv("PATH");
    const std::string oldPath = old ? old : "";
    ::setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
    constraint::forgetRememberedRuns();

    const std::string rules = "f(s(x)) -> f(x) g(s(x)) -> g(x) h(x) -> f(g(x))";
    auto p = plain(rules);
    p.P = trs::setTRSRules(std::set<PRule>{*getTRSRules(p.P).begin(), *std::next(getTRSRules(p.P).begin())}, p.P);
    auto proof = quarmRPStep(tag(), p);

    constraint::forgetRememberedRuns();
    ::setenv("PATH", oldPath.c_str(), 1);
    std::ifstream in(bin.file("script.smt2"));
    std::stringstream script;
    script << in.rdbuf();
    ASSERT_EQ(script.str(), golden("empty-succeq.smt2")) << "the first attempt's script changed: the recorded model is for the old one";
    if (support::findProgram("z3")) {
        std::string checked = script.str();
        checked.insert(checked.rfind("(check-sat)"), suite::valuesAsAssertions(golden("empty-succeq.model")));
        ASSERT_EQ(suite::z3Output(checked).substr(0, 4), "sat\n");
    }
    ASSERT_EQ(proof.kind(), ProofKind::Single) << text(proof);
    EXPECT_EQ(getTRSRules(framework::children(proof).front().leaf().P).size(), 1u);
    EXPECT_NE(text(proof).find("\nsucceq(x_1_1:PSharp,x_2_1:PSharp) <=> false\n"), std::string::npos) << text(proof);
}

// The order-sorted class: every rule of R is oriented, and the "Usable rules" block lists them all.
// (A module's constant named "0" would give don't know: the check of names admits letters first.)
TEST(QuarmRP, OrderSortedOrientsEveryRule) {
    auto r = obj::parseOBJ("fmod M is sort Nat . op z : -> Nat . op s : Nat -> Nat . op plus : Nat Nat -> Nat . "
                           "vars X Y : Nat . eq plus(z, Y) = Y . eq plus(s(X), Y) = s(plus(X, Y)) . endfm");
    ASSERT_EQ(r.index(), 1u);
    auto dp = framework::apply(DPProcessor{}, std::get<MOSRewriting>(std::get<1>(r)).problem);
    OSDPProblem p = framework::children(dp).front().leaf();
    auto proof = quarmRPStep(tag(), p);
    ASSERT_EQ(proof.kind(), ProofKind::Single) << text(proof);
    const std::string t = text(proof);
    const auto block = t.substr(t.find("\n-> Usable rules:\n "), t.find("\n->Quarm Output:") - t.find("\n-> Usable rules:\n "));
    for (const auto& rule : getTRSRules(p.R)) EXPECT_NE(block.find(support::render(pPrint(rule))), std::string::npos) << block;
    EXPECT_TRUE(getTRSRules(framework::children(proof).front().leaf().P).empty());
}

// Cases answered without a model: no pair, no pair sort, a name the property cannot carry or a
// symbol that shares a name with one the theory adds, a model generator that fails inside
// (here: settings without the relation types the property needs), which ends the step and not
// the run, and a property too large to hand over.
TEST(QuarmRP, AnswersDontKnowWithoutAModel) {
    const std::string failed = "\n\nReduction Pair Processor Failed";
    auto p = plain(plus);
    struct Case {
        std::string name;
        DPProblem problem;
        QuarmRPProcessor tag;
    };
    auto noPairs = p;
    noPairs.P = trs::setTRSRules(std::set<PRule>{}, noPairs.P);
    auto noPairSort = p;
    noPairSort.R = trs::setOSSorts(getOSSorts(p.P), p.R);
    std::string deep = "x";
    for (int i = 0; i < 5000; ++i) deep = "s(" + deep + ")";
    quarm::Interpretation none = automaticSetting();
    none.iRelations.clear();
    const std::vector<Case> cases = {
        {"no pairs", noPairs, tag()},
        {"no pair sort", noPairSort, tag()},
        {"a symbol named like an added one", plain("gtrsim(s(x)) -> gtrsim(x)"), tag()},
        {"a name the reader cannot read", plain("f(s(x)) -> f(x) \xc3\xa9(x) -> x"), tag()},
        {"the model generator fails", p, tag(none)},
        {"a property too large to search", plain("f(s(x)) -> f(" + deep + ")"), tag()},
    };
    for (const auto& c : cases) {
        framework::Proof<DPProblem> proof = quarmRPStep(c.tag, c.problem);
        EXPECT_EQ(proof.kind(), ProofKind::DontKnow) << c.name;
        EXPECT_EQ(text(proof), failed) << c.name;
    }
}

// Conditional problems: the needed and usable rules, the pair leaves P (and Q, where it is
// too); an empty P needs no run; rules shown infeasible stay printed but out of the theory.
TEST(QuarmRP, ConditionalRemovalTriple) {
    auto p = conditional("f(s(x)) -> f(x) | x -> 0  g(x) -> x");
    ASSERT_FALSE(getCTRSRules(p.P).empty());
    auto proof = quarmCRPStep(tag(conditionalSetting()), p);
    ASSERT_EQ(proof.kind(), ProofKind::Single);
    EXPECT_TRUE(getCTRSRules(framework::children(proof).front().leaf().P).empty());
    EXPECT_EQ(text(proof), golden("conditional-f.out"));

    auto empty = p;
    empty.P = trs::setCTRSRules(PCRules{}, empty.P);
    auto none = quarmCRPStep(tag(conditionalSetting()), empty);
    EXPECT_EQ(none.kind(), ProofKind::DontKnow);
    EXPECT_EQ(text(none), "\n\nSemantic Removal Triple Processor Failed");
}

// The check, on a model the model generator found for the pair PLUS(s(x),y) -> PLUS(x,y) of
// plus: the report passes; every changed report below must fail, each for its own reason.
TEST(QuarmRPModelCheck, RejectsBogusReports) {
    auto module = quarm::maude::parseMAUDE(true, golden("check-plus.maude"));
    ASSERT_TRUE(std::holds_alternative<quarm::MProblem>(module));
    const quarm::Theory& theory = quarm::theoryOf(std::get<quarm::MProblem>(module));
    const std::string property = golden("check-plus.prop"), report = golden("check-plus.report");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(quarmrp::checkModel(theory, property, report), std::nullopt);

    auto changed = [&](const std::string& from, const std::string& to) {
        std::string r = report;
        auto at = r.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) r.replace(at, from.size(), to);
        return r;
    };
    struct Case {
        std::string name, report, why;
    };
    const std::vector<Case> cases = {
        {"the pair is not strict", changed("|[s(x_1_1:S)]| = - 1 + x_1_1:S", "|[s(x_1_1:S)]| = x_1_1:S"),
         "a line of the property fails in the model"},
        {"a rule is not in ->", changed("|[0]| = 1", "|[0]| = 0"), "a line of the property fails in the model"},
        {"sqsupset has a cycle", changed("(x_2_1:PSharp >= 1 + x_1_1:PSharp)", "(x_2_1:PSharp >= x_1_1:PSharp)"),
         "sqsupset is not shown well-founded"},
        {"sqsupset has infinite chains", changed("PSharp: -|N U {1}", "PSharp: |Z"), "a line of the property fails in the model"},
        {"s leaves its domain", changed("|[s(x_1_1:S)]| = - 1 + x_1_1:S", "|[s(x_1_1:S)]| = 1 + x_1_1:S"), "s leaves its result domain"},
        {"a symbol without interpretation", changed("|[0]| = 1\n", ""), "no interpretation of 0"},
        {"a polytope", changed("S: -|N U {1}", "S: {x_1 | x_1 in |Z /\\ (x_1 >= 0)}"),
         "a domain that is not an interval: {x_1 | x_1 in |Z /\\ (x_1 >= 0)}"},
        {"pieces", changed("|[0]| = 1", "|[0]| = \n  1  if (x >= 0)\n  2  otherwise"), "an interpretation in pieces"},
        {"a quotient", changed("|[0]| = 1", "|[0]| = 1/2"), "a number expected: 1/2"},
        {"no sections", "\nModel Results\n", "a report without its sections"},
    };
    for (const auto& c : cases) EXPECT_EQ(quarmrp::checkModel(theory, property, c.report), c.why) << c.name;
}


// Declarations of one name agree where their argument sorts meet. In the looping module below
// (f(b) => f(h(b)) => f(b)), a model with F(x:S) = 1 and F(x:T) = -1 orients the step strictly:
// the check reads f(b) through f : S -> S and f(h(b)) through f : T -> T. Such a model is
// rejected, on the common subsort of a chain and of a diamond, also where the two agree at the
// constants alone; one whose declarations agree there passes.
TEST(QuarmRPModelCheck, OverloadedDeclarationsAgree) {
    const std::string chain = "mod M is\n  sorts S T .\n  subsort S < T .\n  op b : -> S .\n  op f : S -> S .\n  op f : T -> T .\n"
                              "  op h : T -> T .\nendm\n";
    const std::string diamond = "mod M is\n  sorts S T U .\n  subsort S < T .\n  subsort S < U .\n  op b : -> S .\n  op f : T -> T .\n"
                                "  op f : U -> U .\n  op h : T -> T .\nendm\n";
    const std::string head = "\n\nResults:\n\n\nDomains:\n\nS: |N\nT: |Z\n";
    const std::string functions = "\nFunction Interpretations:\n\n|[b]| = 0\n|[h(x_1_1:T)]| = x_1_1:T\n";
    const std::string relations = "\nPredicate Interpretations:\n\n x_1_1:T -> x_2_1:T <=> (x_1_1:T >= 1 + x_2_1:T)\n";
    const std::string fS = "|[f(x_1_1:S)]| = ", fT = "|[f(x_1_1:T)]| = ";
    const std::string disagree = "f has two values where its declarations meet";
    struct Case {
        std::string name, module, property, report;
        std::optional<std::string> why;
    };
    const std::vector<Case> cases = {
        {"chain, two values", chain, "h(f(b)) -> f(h(b))\n", head + functions + fS + "1\n" + fT + "- 1\n" + relations, disagree},
        {"chain, one value", chain, "~ (h(f(b)) -> f(h(b)))\n", head + functions + fS + "1 + x_1_1:S\n" + fT + "1 + x_1_1:T\n" + relations,
         std::nullopt},
        {"chain, one value at the constant only", chain, "~ (h(f(b)) -> f(h(b)))\n",
         head + functions + fS + "1\n" + fT + "1 + 2.x_1_1:T\n" + relations, disagree},
        {"diamond, two values", diamond, "~ (h(b) -> h(b))\n",
         head + "U: |Z\n" + functions + fT + "1\n" + "|[f(x_1_1:U)]| = 2\n" + relations, disagree},
        {"diamond, one value", diamond, "~ (h(b) -> h(b))\n", head + "U: |Z\n" + functions + fT + "x_1_1:T\n" + "|[f(x_1_1:U)]| = x_1_1:U\n" + relations,
         std::nullopt},
    };
    for (const auto& c : cases) {
        auto module = quarm::maude::parseMAUDE(true, c.module);
        ASSERT_TRUE(std::holds_alternative<quarm::MProblem>(module)) << c.name;
        const quarm::Theory& theory = quarm::theoryOf(std::get<quarm::MProblem>(module));
        EXPECT_EQ(quarmrp::checkModel(theory, c.property, c.report), c.why) << c.name;
    }
}

}  // namespace
}  // namespace corvane
