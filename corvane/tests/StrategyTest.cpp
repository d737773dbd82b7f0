// The plans, run on a scripted problem class: every step records what it was applied to and
// answers as the script says (don't know when it says nothing), so the order of steps and
// alternatives and the backtracking of every plan show in the record.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "corvane/Plans/Strategies.hpp"
#include "framework/Pretty.hpp"

namespace strategytest {

// A problem named by a text; its steps produce problems with other names.
struct Fake {
    std::string name;
    friend bool operator==(const Fake&, const Fake&) = default;
    friend auto operator<=>(const Fake&, const Fake&) = default;
};
inline support::Doc pPrint(const Fake& f) { return support::text(f.name); }

struct StepInfo {
    std::string step;
};
inline support::Doc pPrint(const StepInfo& i) { return support::text("\n" + i.step); }

// The script: "step@problem" -> "yes", "no", or "a,b" (new problems). The record: every
// "step@problem" applied, in order.
inline std::map<std::string, std::string> script;
inline std::vector<std::string> record;

// A short name for each step: the tag's name, with the settings of reduction pairs.
template <class Tag>
std::string stepName(const Tag& tag) {
    if constexpr (std::is_same_v<Tag, corvane::RPProcessor>)
        return "RP(" + support::show(tag.interpretation) + "," + support::show(tag.coefficients) + "," +
               std::to_string(tag.dimension) + "," + std::to_string(tag.maxbound) + ")";
    else if constexpr (std::is_same_v<Tag, corvane::QuarmRPProcessor>)
        return "Quarm(" + std::to_string(tag.quarmTimeout) + ")";
    else
        return std::string(Tag::name);
}

}  // namespace strategytest

template <class Tag>
    requires(!std::same_as<Tag, framework::IdProcessor>)
struct framework::Processor<Tag, strategytest::Fake> {
    using Output = strategytest::Fake;
    static framework::Proof<Output> apply(const Tag& tag, const strategytest::Fake& p) {
        using namespace strategytest;
        std::string key = stepName(tag) + "@" + p.name;
        record.push_back(key);
        auto it = script.find(key);
        if (it == script.end()) return framework::dontKnow<Fake>(StepInfo{key}, p);
        if (it->second == "yes") return framework::success<Fake>(StepInfo{key}, p);
        if (it->second == "no") return framework::refuted<Fake>(StepInfo{key}, p);
        std::vector<Fake> out;
        std::string rest = it->second;
        for (std::size_t at; (at = rest.find(',')) != std::string::npos; rest = rest.substr(at + 1))
            out.push_back(Fake{rest.substr(0, at)});
        out.push_back(Fake{rest});
        if (out.size() == 1) return framework::singleP(StepInfo{key}, p, out.front());
        return framework::andP(StepInfo{key}, p, out);
    }
};

namespace {

using namespace strategytest;
using framework::Strategy;
using Texts = std::vector<std::string>;

struct Run {
    std::string answer;
    Texts record;
};

template <class B>
Run run(const Strategy<Fake, B>& plan, std::map<std::string, std::string> steps, const std::string& start = "p") {
    script = std::move(steps);
    record.clear();
    auto solution = framework::runProofSol(plan(Fake{start}));
    return {solution.isYes() ? "YES" : solution.isNo() ? "NO" : "MAYBE", record};
}

Texts concat(std::initializer_list<Texts> parts) {
    Texts out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The alternatives of a removal list, all on one problem.
Texts on(const std::string& problem, const Texts& steps) {
    Texts out;
    for (const auto& s : steps) out.push_back(s + "@" + problem);
    return out;
}

const Texts dpStep2{"SubNCollProcessor",          "RP(Linear,NoRational,1,2)",  "RP(Linear,Rational,1,2)",
                    "RP(Linear,Rational,1,4)",    "RP(SimpleMixed,NoRational,1,2)", "RP(SimpleMixed,Rational,1,2)",
                    "RP(Linear,NoRational,2,1)",  "Quarm(1)",                  "MACE4RPProcessor",
                    "InfProcessor",               "InstProcessor",              "FwdInstProcessor",
                    "NarrProcessor"};
const Texts dpLoop{"SubNCollProcessor",          "RP(Linear,NoRational,1,2)",     "RP(Linear,Rational,1,2)",
                   "RP(Linear,Rational,1,4)",    "RP(SimpleMixed,NoRational,1,2)", "RP(SimpleMixed,Rational,1,2)",
                   "RP(Linear,NoRational,2,1)",  "MACE4RPProcessor"};
const Texts D{"BasicProcessor", "SCCProcessor"};

Texts without(Texts xs, const std::string& x) {
    std::erase(xs, x);
    return xs;
}

// The ready values the plans name are the tags their names say; infProc is the single-pair loop
// check (BasicProcessor), infProc2 the search through several pairs.
TEST(StrategyTest, ReadyValuesAreTheirTags) {
    using namespace corvane;
    const std::pair<std::string, std::string> cases[] = {
        {stepName(basicProc), "BasicProcessor"},          {stepName(infProc), "BasicProcessor"},
        {stepName(infProc2), "InfProcessor"},             {stepName(sccProc), "SCCProcessor"},
        {stepName(subNCollProc), "SubNCollProcessor"},    {stepName(instProc), "InstProcessor"},
        {stepName(fwdInstProc), "FwdInstProcessor"},      {stepName(narrProc), "NarrProcessor"},
        {stepName(uProc), "UProcessor"},                  {stepName(validctrsProc), "ValidCTRSProcessor"},
        {stepName(shiftdpProc), "ShiftDPProcessor"},      {stepName(ohltranProc), "OhlTranProcessor"},
        {stepName(simpunifcProc), "SimpUnifCProcessor"},  {stepName(cnarrProc), "CNarrProcessor"},
        {stepName(cnarrqProc), "CNarrQProcessor"},        {stepName(condnarrProc), "CondNarrProcessor"},
        {stepName(simpcondnarrProc), "SimpCondNarrProcessor"},
    };
    for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
    EXPECT_EQ(nrSetting(), (NRProcessor{InterpretationShape::Linear, Coefficients::NoRational, 1, 2}));
}

TEST(StrategyTest, DpStratTriesEveryRemovalInOrder) {
    auto r = run(corvane::dpStrat<Fake>(), {});
    EXPECT_EQ(r.answer, "MAYBE");
    EXPECT_EQ(r.record, concat({on("p", D), on("p", dpStep2)}));
}

TEST(StrategyTest, DpStratBacktracksToTheProblemTheListStartedFrom) {
    // The subterm criterion shrinks p to q, but nothing solves q: the first reduction pair is
    // then tried on p itself.
    auto r = run(corvane::dpStrat<Fake>(), {{"SubNCollProcessor@p", "q"}, {"RP(Linear,NoRational,1,2)@p", "yes"}});
    EXPECT_EQ(r.answer, "YES");
    Texts expected = concat({on("p", D), on("p", {"SubNCollProcessor"}), on("q", D),
                             on("q", without(dpStep2, "InfProcessor")), on("p", {"RP(Linear,NoRational,1,2)"})});
    EXPECT_EQ(r.record, expected);
}

TEST(StrategyTest, DpStratLoopsUntilNothingIsLeft) {
    auto r = run(corvane::dpStrat<Fake>(), {{"SubNCollProcessor@p", "q"},
                                            {"SubNCollProcessor@q", "r"},
                                            {"SCCProcessor@r", "s"},
                                            {"MACE4RPProcessor@s", "t"},
                                            {"SCCProcessor@t", "yes"}});
    EXPECT_EQ(r.answer, "YES");
    Texts expected = concat({on("p", D), on("p", {"SubNCollProcessor"}), on("q", D), on("q", {"SubNCollProcessor"}),
                             on("r", D), on("s", dpLoop), on("t", D)});
    EXPECT_EQ(r.record, expected);
}

TEST(StrategyTest, FirstDefiniteAlternativeWins) {
    // The infiniteness check refutes p: the transformations after it never run.
    auto r = run(corvane::dpStrat<Fake>(), {{"InfProcessor@p", "no"}, {"InstProcessor@p", "yes"}});
    EXPECT_EQ(r.answer, "NO");
    EXPECT_EQ(r.record.back(), "InfProcessor@p");
    // The basic check settles the problem before any split.
    auto basic = run(corvane::dpStrat<Fake>(), {{"BasicProcessor@p", "yes"}});
    EXPECT_EQ(basic.answer, "YES");
    EXPECT_EQ(basic.record, (Texts{"BasicProcessor@p"}));
}

TEST(StrategyTest, DecompositionWorksOnEverySubproblem) {
    // A NO in the second component decides; the first was solved.
    auto r = run(corvane::dpStrat<Fake>(), {{"SCCProcessor@p", "a,b"}, {"SubNCollProcessor@a", "yes"}, {"InfProcessor@b", "no"}});
    EXPECT_EQ(r.answer, "NO");
}

TEST(StrategyTest, CsdpStratTriesTheFirstReductionPairTwiceInItsLoop) {
    auto r = run(corvane::csdpStrat<Fake>(), {{"SubNCollProcessor@p", "q"}, {"SubNCollProcessor@q", "r"}});
    EXPECT_EQ(r.answer, "MAYBE");
    Texts loop{"SubNCollProcessor",        "InfProcessor",           "RP(Linear,NoRational,1,2)",
               "RP(Linear,NoRational,1,2)", "RP(Linear,Rational,1,2)", "RP(Linear,Rational,1,4)",
               "RP(SimpleMixed,NoRational,1,2)", "RP(SimpleMixed,Rational,1,2)", "RP(Linear,NoRational,2,1)",
               "NRProcessor"};
    // The loop on r fails entirely; the record after the split of r is exactly the loop list.
    auto at = std::find(r.record.begin(), r.record.end(), "SCCProcessor@r");
    ASSERT_NE(at, r.record.end());
    EXPECT_EQ(Texts(at + 1, at + 1 + static_cast<long>(loop.size())), on("r", loop));
}

TEST(StrategyTest, RewritingRoutes) {
    // Extra variables: NO at once.
    auto no = run(corvane::rewStrat<Fake>(), {{"ExtraVarsProcessor@p", "no"}});
    EXPECT_EQ(no.answer, "NO");
    EXPECT_EQ(no.record, (Texts{"ExtraVarsProcessor@p"}));
    // The innermost route answers; the full route never starts.
    auto inner = run(corvane::rewStrat<Fake>(), {{"InnEqProcessor@p", "i"}, {"DPProcessor@i", "ip"}, {"SCCProcessor@ip", "yes"}});
    EXPECT_EQ(inner.answer, "YES");
    EXPECT_EQ(inner.record, (Texts{"ExtraVarsProcessor@p", "InnEqProcessor@p", "DPProcessor@i", "BasicProcessor@ip",
                                   "SCCProcessor@ip"}));
    // The innermost route ends MAYBE: the full route starts again from p.
    auto full = run(corvane::rewStrat<Fake>(), {{"InnEqProcessor@p", "i"}, {"DPProcessor@i", "ip"}, {"DPProcessor@p", "fp"},
                                                 {"BasicProcessor@fp", "yes"}});
    EXPECT_EQ(full.answer, "YES");
    EXPECT_EQ(Texts(full.record.end() - 2, full.record.end()), (Texts{"DPProcessor@p", "BasicProcessor@fp"}));
}

TEST(StrategyTest, InnermostContextSensitiveTriesTheUStepSecond) {
    auto r = run(corvane::icsrewStrat<Fake>(), {{"DPProcessor@p", "d"}, {"UProcessor@d", "u"}, {"BasicProcessor@u", "yes"}});
    EXPECT_EQ(r.answer, "YES");
    EXPECT_EQ(r.record.back(), "BasicProcessor@u");
    EXPECT_EQ(std::count(r.record.begin(), r.record.end(), "BasicProcessor@d"), 1);
}

TEST(StrategyTest, OrderSortedPlan) {
    // A stand-alone SCC step that does not know ends the branch.
    auto unknown = run(corvane::osrewStrat<Fake>(), {{"DPProcessor@p", "d"}});
    EXPECT_EQ(unknown.answer, "MAYBE");
    EXPECT_EQ(unknown.record, (Texts{"ExtraVarsProcessor@p", "DPProcessor@p", "SCCProcessor@d"}));
    auto list = run(corvane::osrewStrat<Fake>(), {{"DPProcessor@p", "d"}, {"SCCProcessor@d", "e"}});
    EXPECT_EQ(Texts(list.record.begin() + 3, list.record.end()),
              on("e", {"SubNCollProcessor", "BasicProcessor", "RP(Linear,NoRational,1,2)", "Quarm(2)",
                       "RP(Linear,Rational,1,2)", "RP(Linear,Rational,1,4)", "RP(SimpleMixed,NoRational,1,2)",
                       "RP(SimpleMixed,Rational,1,2)", "RP(Linear,NoRational,2,1)", "NarrProcessor"}));
}

TEST(StrategyTest, AvCPlan) {
    auto r = run(corvane::avcrewStrat<Fake>(), {{"DPProcessor@p", "d"}, {"SCCProcessor@d", "e"}});
    EXPECT_EQ(Texts(r.record.begin() + 3, r.record.end()),
              on("e", {"BasicProcessor", "SubNCollProcessor", "RP(Linear,NoRational,1,2)", "RP(SimpleMixed,NoRational,1,1)",
                       "RP(Linear,Rational,1,3)", "RP(Linear,NoRational,2,1)", "RP(SimpleMixed,Rational,1,3)"}));
}

TEST(StrategyTest, ConditionalPlan) {
    Texts k1{"SubNCollProcessor",     "BasicProcessor",       "InfProcessor",      "RP(Linear,NoRational,1,2)",
             "MACE4RPProcessor",      "Quarm(1)",            "RP(Linear,NoRational,2,1)", "MACE4UnsatProcessor",
             "MACE4UnsatProcessor2",  "SimpUnifCProcessor",   "CondNarrProcessor", "SimpCondNarrProcessor",
             "CNarrQProcessor",       "CNarrProcessor"};
    Texts k2{"SubNCollProcessor", "BasicProcessor",  "InfProcessor",    "RP(Linear,NoRational,1,2)",
             "MACE4RPProcessor",  "Quarm(1)",       "RP(Linear,NoRational,1,2)", "SimpUnifCProcessor",
             "CondNarrProcessor", "CNarrQProcessor", "CNarrProcessor",  "SimpCondNarrProcessor"};
    // Invalid systems stop at the validity check.
    auto invalid = run(corvane::crewStrat<Fake>(), {});
    EXPECT_EQ(invalid.record, (Texts{"ValidCTRSProcessor@p"}));
    // Nothing applies: shift, K1, unraveling, in this order.
    auto none = run(corvane::ctermStrat<Fake>(), {});
    EXPECT_EQ(none.record, concat({on("p", {"SCCProcessor", "ShiftDPProcessor"}), on("p", k1), on("p", {"OhlTranProcessor"})}));
    // After a K1 step: the loop L (basic check, split, shift, K2, unraveling) on the new problem.
    auto loop = run(corvane::ctermStrat<Fake>(), {{"CondNarrProcessor@p", "q"}});
    auto at = std::find(loop.record.begin(), loop.record.end(), "CondNarrProcessor@p");
    ASSERT_NE(at, loop.record.end());
    EXPECT_EQ(Texts(at + 1, at + 4 + static_cast<long>(k2.size()) + 1),
              concat({on("q", {"BasicProcessor", "SCCProcessor", "ShiftDPProcessor"}), on("q", k2), on("q", {"OhlTranProcessor"})}));
    // The unraveled problem goes to dpStrat.
    auto unravel = run(corvane::ctermStrat<Fake>(), {{"OhlTranProcessor@p", "t"}, {"BasicProcessor@t", "yes"}});
    EXPECT_EQ(unravel.answer, "YES");
}

TEST(StrategyTest, DeepConditionalRecursion) {
    // Each K2 step removes a little: thousands of levels of L without a deep native stack.
    std::map<std::string, std::string> steps;
    const int depth = 3000;
    steps["SubNCollProcessor@p"] = "q0";
    for (int i = 0; i < depth; ++i) steps["SubNCollProcessor@q" + std::to_string(i)] = "q" + std::to_string(i + 1);
    steps["BasicProcessor@q" + std::to_string(depth)] = "yes";
    auto r = run(corvane::ctermStrat<Fake>(), steps);
    EXPECT_EQ(r.answer, "YES");
}

}  // namespace
