// Weights and costs against brute force; proof traces and unsat cores.

#include "SATTestSupport.hpp"
#include "sindral/SATEngine/TraceAnalyzer.hpp"

#include <gtest/gtest.h>

#include "support/Fatal.hpp"

#include <filesystem>

using namespace sindral;
using namespace sattest;

namespace {

constexpr size_t smallSpace = 1 << 20;

// A soft clause adds its weight to the cost when it is violated and nothing when it holds.
struct Soft {
    Clause  clause;
    int64_t weight;
    bool    bound;   // bound weight (first part of the cost) rather than formula weight
};

Cost bruteForceOptimum(int vars, const Cnf& hard, const std::vector<Soft>& soft, bool& found) {
    found = false;
    Cost best{INT64_MAX, INT64_MAX};
    for (uint64_t a = 0; a < (uint64_t{1} << vars); ++a) {
        if (!satisfies(hard, a)) continue;
        Cost c;
        for (const Soft& s : soft)
            if (!satisfies({s.clause}, a)) (s.bound ? c.boundCost : c.formulaCost) += s.weight;
        // The first assignment that meets the hard clauses is taken as it is; later ones replace
        // it only when best exceeds them. With none, found stays false and the result has no
        // meaning.
        if (!found || best.exceeds(c)) best = c;
        found = true;
    }
    return best;
}

TEST(SATWeights, OptimumAgreesWithBruteForce) {
    std::mt19937 rng(5);
    SATSolver s(smallSpace);
    int withModel = 0, withoutModel = 0;
    for (int i = 0; i < 300; ++i) {
        int vars = std::uniform_int_distribution<int>(1, 9)(rng);
        Cnf hard = randomCnf(rng, vars, std::uniform_int_distribution<int>(0, 3 * vars)(rng), 1, 3);
        std::vector<Soft> soft;
        int nSoft = std::uniform_int_distribution<int>(1, 6)(rng);
        // Every third instance gives about half of its soft clauses a bound weight, which mixes
        // both parts of the cost.
        bool useBounds = i % 3 == 0;
        for (const Clause& c : randomCnf(rng, vars, nSoft, 1, 2))
            soft.push_back({c, std::uniform_int_distribution<int64_t>(1, 9)(rng), useBounds && (rng() & 1)});

        s.reset(1);
        s.tSolverReset();
        int total = vars + nSoft;
        for (int k = 0; k < nSoft; ++k) {
            // Each soft clause gets a fresh variable that is added to it as a literal. With vars =
            // 4 and two soft clauses these are 5 and 6: making 5 true satisfies the first clause
            // at the price of its weight, so the cheapest model pays only for clauses it violates.
            int indicator = vars + 1 + k;
            if (soft[static_cast<size_t>(k)].bound) s.setBoundWeight(indicator, soft[static_cast<size_t>(k)].weight);
            else s.setFormulaWeight(indicator, soft[static_cast<size_t>(k)].weight);
        }
        s.initializeTSolverAfterParsing(total);
        s.setInitialMaxLexiCost();
        // The sum of all formula weights as the cap lets every assignment through at first; the
        // search has to lower the cost itself.
        s.setMaxFormulaCost(s.sumOfAllFormulaCosts());
        std::vector<unsigned> all;
        // Indicators are left out, so the stored model covers the original variables only.
        for (int v = 1; v <= vars; ++v) all.push_back(static_cast<unsigned>(v));
        s.setStoreIntermediateModelsOn(all);
        Cnf input = hard;
        for (int k = 0; k < nSoft; ++k) {
            Clause c = soft[static_cast<size_t>(k)].clause;
            c.push_back(vars + 1 + k);
            input.push_back(c);
        }
        load(s, total, input);
        ASSERT_TRUE(s.solve(static_cast<unsigned>(i + 1), 0));

        bool found;
        Cost optimum = bruteForceOptimum(vars, hard, soft, found);
        // A soft clause can be met through its indicator, so a model exists just when the hard
        // clauses can be met.
        ASSERT_EQ(s.hasModel(), found) << "instance " << i;
        if (!found) { ++withoutModel; continue; }
        ++withModel;
        EXPECT_EQ(s.costOfModel(), optimum) << "instance " << i;
        // The stored model is the optimal one.
        uint64_t a = 0;
        for (const StoredBoolValue& b : s.storedBools())
            if (b.value) a |= uint64_t{1} << (b.var - 1);
        ASSERT_TRUE(satisfies(hard, a)) << "instance " << i;
        // The cost is worked out again from the clauses themselves, so a stored model that does
        // not match the reported cost is noticed.
        Cost c;
        for (const Soft& x : soft)
            if (!satisfies({x.clause}, a)) (x.bound ? c.boundCost : c.formulaCost) += x.weight;
        EXPECT_EQ(c, optimum) << "instance " << i;
    }
    EXPECT_GT(withModel, 0);
    EXPECT_GT(withoutModel, 0);
}

TEST(SATWeights, CostConflictHoldsTrueFormulaWeightsOnly) {
    SATSolver s(smallSpace);
    s.reset(1);
    s.tSolverReset();
    s.setFormulaWeight(1, 4);
    s.setFormulaWeight(2, 3);
    s.setBoundWeight(3, 10);
    s.initializeTSolverAfterParsing(3);
    s.setInitialMaxLexiCost();
    s.setMaxFormulaCost(2);
    load(s, 3, {{1}, {2}, {3}});
    // All three units are true: the formula part 7 exceeds the cap 2; the first weight already does.
    int r = s.checkConsistency(false);
    // One literal is enough, as 4 alone is over 2. Variable 3 has a bound weight, which does not
    // count against the formula cap.
    EXPECT_EQ(r, -1);
    EXPECT_EQ(s.ithInconsist(1), mkLit(1, true));
    EXPECT_EQ(s.lastInconsistencySource(), SATSolver::WeightVariable);
}

TEST(SATWeights, StopLessEndsFormulaMinimisation) {
    // One soft clause of weight 3 that must be violated: with stop-less 5 the first model is kept
    // and the search only asks for a smaller bound cost, which cannot exist.
    SATSolver s(smallSpace);
    s.reset(1);
    s.tSolverReset();
    s.setFormulaWeight(2, 3);
    s.initializeTSolverAfterParsing(2);
    s.setInitialMaxLexiCost();
    s.setMaxFormulaCost(s.sumOfAllFormulaCosts());
    s.setStopLess(5);
    // -1 forces 2 to be true, so each model costs 3, which is below 5.
    load(s, 2, {{-1}, {1, 2}});
    ASSERT_TRUE(s.solve(1, 0));
    EXPECT_TRUE(s.hasModel());
    EXPECT_EQ(s.costOfModel(), (Cost{0, 3}));
    EXPECT_TRUE(s.isSatisfiable());
}

TEST(SATWeights, OverflowingWeightSumIsAnError) {
    SATSolver s(smallSpace);
    s.reset(3);
    // One weight just below the maximum is accepted; the second would push the sum past INT64_MAX,
    // and the error comes when that weight is set.
    s.setFormulaWeight(1, INT64_MAX - 1);
    EXPECT_THROW(s.setFormulaWeight(2, 5), support::FatalError);
}

// The input clauses flagged by the core reader must be unsatisfiable by themselves.
std::vector<int> coreOf(SATSolver& s, unsigned n) {
    TraceAnalyzer analyzer(n);
    analyzer.processTrace(s.tracePath());
    std::vector<int> core;
    // Trace ids start at 1 and the returned indices at 0.
    for (unsigned id = 1; id <= n; ++id)
        if (analyzer.isInCore(id)) core.push_back(static_cast<int>(id) - 1);
    EXPECT_EQ(static_cast<size_t>(analyzer.coreSize), core.size());
    return core;
}

TEST(SATCores, CoresOfRandomFormulasAreUnsatisfiable) {
    std::mt19937 rng(9);
    SATSolver s(smallSpace);
    // Switched on once before the loop; each reset and load then has to give a trace of its own.
    s.setProofModeOn("trace");
    std::string dir = std::filesystem::path(s.tracePath()).parent_path();
    int checked = 0;
    // Satisfiable formulas have no core and are skipped, so up to 300 are drawn to get 60, and at
    // least 30 must be found for the test to pass.
    for (int i = 0; i < 300 && checked < 60; ++i) {
        int vars = std::uniform_int_distribution<int>(3, 14)(rng);
        // Distinct clauses: the core maps back to the clause list one to one.
        Cnf cnf = randomCnf(rng, vars, vars * 6, 1, 3);
        if (bruteForceSat(cnf, vars)) continue;
        s.reset(1);
        load(s, vars, cnf);
        ASSERT_TRUE(s.solve(static_cast<unsigned>(i), 0));
        ASSERT_TRUE(s.isUnsatisfiable());
        std::vector<int> core = coreOf(s, static_cast<unsigned>(cnf.size()));
        Cnf sub;
        for (int k : core) sub.push_back(cnf[static_cast<size_t>(k)]);
        ASSERT_FALSE(sub.empty()) << "instance " << i;
        ASSERT_FALSE(bruteForceSat(sub, vars)) << "instance " << i;
        ++checked;
    }
    EXPECT_GE(checked, 30);
    EXPECT_TRUE(std::filesystem::exists(dir));
}

TEST(SATCores, SmallRefutations) {
    struct Case {
        const char*      name;
        Cnf              cnf;
        std::vector<int> core;
    };
    // In the unused group 1 gives 5, against -5, so only the clauses at 1, 3 and 4 are needed. A
    // repeated clause is credited to its first copy but still takes a number: -1 and -2 stay at 2
    // and 3.
    const Case cases[] = {
        {"complementary units", {{1}, {-1}}, {0, 1}},
        {"unused group", {{2, 3}, {1}, {-2, 4}, {-1, 5}, {-5}}, {1, 3, 4}},
        {"binary chain", {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {3, 4}}, {0, 1, 2, 3}},
        {"repeated binary clause", {{1, 2}, {2, 1}, {-1}, {-2}}, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        SATSolver s(smallSpace);
        s.setProofModeOn("trace");
        s.reset(1);
        load(s, 5, c.cnf);
        ASSERT_TRUE(s.solve(1, 0)) << c.name;
        ASSERT_TRUE(s.isUnsatisfiable()) << c.name;
        EXPECT_EQ(coreOf(s, static_cast<unsigned>(c.cnf.size())), c.core) << c.name;
    }
}

TEST(SATCores, TraceDirectoryIsPrivateAndRemoved) {
    std::string dir1, dir2;
    {
        SATSolver a(smallSpace), b(smallSpace);
        // Both engines ask for the same name, so the directory is what keeps their traces apart.
        // The inner block destroys the engines, and the directories must go with them.
        a.setProofModeOn("trace");
        b.setProofModeOn("trace");
        dir1 = std::filesystem::path(a.tracePath()).parent_path();
        dir2 = std::filesystem::path(b.tracePath()).parent_path();
        EXPECT_NE(dir1, dir2);
        EXPECT_EQ(std::filesystem::status(dir1).permissions() & std::filesystem::perms::others_all,
                  std::filesystem::perms::none);
    }
    EXPECT_FALSE(std::filesystem::exists(dir1));
    EXPECT_FALSE(std::filesystem::exists(dir2));
}

TEST(SATCores, ProofModeSwitchedOnAgainNumbersFromOne) {
    // A request without proofs between two with proofs must not shift the clause numbers.
    SATSolver s(smallSpace);
    s.setProofModeOn("trace");
    s.reset(1);
    load(s, 3, {{1, 2}, {-1}, {-2}});
    ASSERT_TRUE(s.solve(1, 0));
    s.setProofModeOff();
    s.reset(1);
    load(s, 3, {{1, 2, 3}});
    ASSERT_TRUE(s.solve(1, 0));
    s.reset(1);
    s.setProofModeOn("trace");
    // 3, 1 and -1 must be numbered 1, 2 and 3. Numbers carried on from the first trace would lie
    // above 3 and miss the core.
    load(s, 3, {{3}, {1}, {-1}});
    ASSERT_TRUE(s.solve(1, 0));
    ASSERT_TRUE(s.isUnsatisfiable());
    EXPECT_EQ(coreOf(s, 3), (std::vector<int>{1, 2}));
}

}  // namespace
