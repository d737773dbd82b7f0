// The theory link with a small fake theory: "at most K of the theory variables are true". It
// reports conflicts, propagates the remaining variables false once K are true, explains its
// propagations, and keeps its own backtracking points.

#include "SATTestSupport.hpp"
#include "sindral/SATEngine/TraceAnalyzer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

using namespace sindral;
using namespace sattest;

namespace {

constexpr size_t smallSpace = 1 << 20;

// Works as a stack of true variables with a mark for each backtracking point. Calls that report
// several literals return a count first, and the engine then asks for them by an index from 1,
// which is why i - 1 is used.
class AtMostK : public TheorySolver {
public:
    AtMostK(std::vector<unsigned> vars, int k, bool propagation) : vars_(std::move(vars)), k_(k), propagation_(propagation) {}

    void setTrue(Lit l) override {
        ++told;
        // vars_ is not consulted here, so the count is right only if the engine reports theory
        // variables alone. False literals cannot break the bound and are dropped.
        if (litSign(l)) trueVars_.push_back(litVar(l));
    }
    void setBTPoint() override { levels_.push_back(trueVars_.size()); }
    // Each step cuts the stack to the newest mark and removes that mark. With marks 0, 2 and 3,
    // backtrack(2) cuts to 3 and then to 2. n must not exceed the number of marks, as back() needs
    // a non-empty vector.
    void backtrack(int n) override {
        for (int i = 0; i < n; ++i) {
            trueVars_.resize(levels_.back());
            levels_.pop_back();
        }
    }
    int checkConsistency(bool) override {
        // The negative number gives the size of the conflict. K + 1 true variables are enough:
        // with K = 2 and four true, -3 is returned and the first three are named.
        if (static_cast<int>(trueVars_.size()) > k_) return -(k_ + 1);
        return 0;
    }
    Lit ithInconsist(int i) override { return mkLit(trueVars_[static_cast<size_t>(i - 1)], true); }
    int theoryPropagate(int) override {
        // The list belongs to the latest call only. Below K nothing follows, and above K there is
        // a conflict to report instead.
        conseq_.clear();
        if (!propagation_ || static_cast<int>(trueVars_.size()) != k_) return 0;
        for (unsigned v : vars_)
            if (std::find(trueVars_.begin(), trueVars_.end(), v) == trueVars_.end()) conseq_.push_back(mkLit(v, false));
        return static_cast<int>(conseq_.size());
    }
    Lit ithConseq(int i) override { return conseq_[static_cast<size_t>(i - 1)]; }
    // The first k true variables were all set before anything they imply.
    int explain(Lit) override { return k_; }
    Lit ithExplain(int i) override { return mkLit(trueVars_[static_cast<size_t>(i - 1)], true); }

    int told = 0;

private:
    std::vector<unsigned> vars_;
    int k_;
    bool propagation_;
    std::vector<unsigned> trueVars_;
    std::vector<size_t> levels_;
    std::vector<Lit> conseq_;
};

bool bruteForceAtMostK(const Cnf& cnf, int vars, const std::vector<unsigned>& theoryVars, int k) {
    for (uint64_t a = 0; a < (uint64_t{1} << vars); ++a) {
        int count = 0;
        for (unsigned v : theoryVars) count += static_cast<int>((a >> (v - 1)) & 1);
        if (count <= k && satisfies(cnf, a)) return true;
    }
    return false;
}

void runTheoryCrossCheck(bool propagation, bool proof) {
    std::mt19937 rng(propagation ? 21 : 22);
    SATSolver s(smallSpace);
    AtMostK* theory = nullptr;
    int sat = 0, unsat = 0;
    uint64_t theoryProps = 0, conflictsWithTProps = 0;
    for (int i = 0; i < 300; ++i) {
        int vars = std::uniform_int_distribution<int>(3, 14)(rng);
        Cnf cnf = randomCnf(rng, vars, std::uniform_int_distribution<int>(vars, 3 * vars)(rng), 2, 3);
        std::vector<unsigned> theoryVars;
        for (unsigned v = 1; v <= static_cast<unsigned>(vars); ++v)
            if (rng() % 4 != 0) theoryVars.push_back(v);
        int k = std::uniform_int_distribution<int>(1, 5)(rng);
        // The lambda holds references to variables of this iteration, so it is set anew for each
        // formula. The engine owns the theory object; theory is a plain pointer for looking at it.
        s.setTheoryFactory([&](SATSolver&) {
            auto t = std::make_unique<AtMostK>(theoryVars, k, propagation);
            theory = t.get();
            return t;
        });
        s.reset(1);
        s.tSolverReset();
        s.selectSolver(SATSolver::LARational);
        // Only these variables are declared to the theory. About a quarter is left out, so that
        // formulas mix both kinds.
        for (unsigned v : theoryVars) s.setVarTheoryType(v, SATSolver::LARational);
        s.initializeTSolverAfterParsing(vars);
        s.setInitialMaxLexiCost();
        // No variable has a weight here, so a formula cost cap of 0 excludes nothing.
        s.setMaxFormulaCost(0);
        if (proof) s.setProofModeOn("trace");
        load(s, vars, cnf);
        ASSERT_TRUE(s.solve(static_cast<unsigned>(i + 1), 0));
        bool expected = bruteForceAtMostK(cnf, vars, theoryVars, k);
        ASSERT_EQ(s.isSatisfiable(), expected) << "instance " << i;
        if (expected) {
            ++sat;
            ASSERT_TRUE(modelSatisfies(s, cnf));
            int count = 0;
            for (unsigned v : theoryVars) count += s.assignment().isTrue(mkLit(v, true)) ? 1 : 0;
            ASSERT_LE(count, k) << "instance " << i;
        } else {
            ++unsat;
            if (proof) {
                // The flagged input clauses and the theory alone are already unsatisfiable.
                TraceAnalyzer analyzer(static_cast<unsigned>(cnf.size()));
                analyzer.processTrace(s.tracePath());
                Cnf core;
                // Trace ids count the input clauses from 1, while cnf starts at 0.
                for (unsigned id = 1; id <= cnf.size(); ++id)
                    if (analyzer.isInCore(id)) core.push_back(cnf[id - 1]);
                ASSERT_FALSE(bruteForceAtMostK(core, vars, theoryVars, k)) << "instance " << i;
            }
        }
        ASSERT_NE(theory, nullptr);
        theoryProps += s.statistics().theoryProps;
        conflictsWithTProps += s.statistics().conflictsWithTProps;
    }
    EXPECT_GT(sat, 0);
    EXPECT_GT(unsat, 0);
    if (propagation) {
        // Without these checks a theory that never propagated would pass the comparison as well.
        EXPECT_GT(theoryProps, 0u);
        EXPECT_GT(conflictsWithTProps, 0u);
    }
}

TEST(SATTheory, ConflictsOnlyAgreeWithBruteForce) { runTheoryCrossCheck(false, false); }
TEST(SATTheory, PropagationAndExplanationsAgreeWithBruteForce) { runTheoryCrossCheck(true, false); }
TEST(SATTheory, ProofModeWithTheoryLemmas) { runTheoryCrossCheck(true, true); }

TEST(SATTheory, TheoryConflictAtLevelZeroEndsUnsatisfiable) {
    // Two theory units true with K = 1: the conflict has only level-0 literals.
    SATSolver s(smallSpace);
    AtMostK* theory = nullptr;
    s.setTheoryFactory([&theory](SATSolver&) {
        auto t = std::make_unique<AtMostK>(std::vector<unsigned>{1, 2}, 1, false);
        theory = t.get();
        return t;
    });
    s.tSolverReset();
    s.selectSolver(SATSolver::LAInteger);
    s.setVarTheoryType(1, SATSolver::LAInteger);
    s.setVarTheoryType(2, SATSolver::LAInteger);
    s.initializeTSolverAfterParsing(3);
    s.setInitialMaxLexiCost();
    s.setMaxFormulaCost(0);
    // The third clause holds 3 and -3 and is true under any assignment, so it adds nothing to the
    // refutation.
    load(s, 3, {{1}, {2}, {3, -3, 1}});
    EXPECT_EQ(theory->told, 2);  // input units reach the theory at level 0
    ASSERT_TRUE(s.solve(1, 0));
    EXPECT_TRUE(s.isUnsatisfiable());
    // A conflict that has only level 0 literals ends the search at once; it counts as a theory
    // inconsistency but not as a conflict.
    EXPECT_EQ(s.statistics().conflicts, 0u);
    EXPECT_EQ(s.statistics().theoryInconsistencies, 1u);
}

// At its first leaves the theory asks for branching variables, as a simplex solver does for
// integer branching: the engine grows all its tables during the search and decides them next.
class Brancher : public AtMostK {
public:
    // A limit of 100 keeps the inherited at-most rule from firing, since the three splits stay far
    // below it.
    Brancher(SATSolver& s) : AtMostK({}, 100, false), solver(s) {}
    int checkConsistency(bool atLeaf) override {
        // At most three requests, then 0, so that the search can end at a leaf. The result 2 asks
        // the engine to fetch a literal through ithSplit.
        if (!atLeaf || splits.size() >= 3) return 0;
        splits.push_back(solver.newSplitVariable(SATSolver::LAInteger));
        return 2;
    }
    Lit ithSplit() override { return mkLit(static_cast<unsigned>(splits.back()), true); }
    SATSolver& solver;
    std::vector<int> splits;
};

TEST(SATTheory, BranchingVariablesCreatedDuringTheSearch) {
    SATSolver s(smallSpace);
    Brancher* theory = nullptr;
    s.setTheoryFactory([&](SATSolver& engine) {
        auto t = std::make_unique<Brancher>(engine);
        theory = t.get();
        return t;
    });
    s.tSolverReset();
    s.selectSolver(SATSolver::LAInteger);
    s.initializeTSolverAfterParsing(4);
    s.setInitialMaxLexiCost();
    s.setMaxFormulaCost(0);
    Cnf cnf{{1, 2}, {-1, 3}, {-2, 4, 3}};
    load(s, 4, cnf);
    ASSERT_TRUE(s.solve(1, 0));
    EXPECT_TRUE(s.isSatisfiable());
    // The formula uses 1 to 4, so the new variables are numbered 5, 6 and 7 and both counts grow
    // to 7.
    ASSERT_EQ(theory->splits, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(s.numVars(), 7u);
    EXPECT_EQ(s.statistics().vars, 7u);
    EXPECT_TRUE(modelSatisfies(s, cnf));
    for (int v : theory->splits) EXPECT_TRUE(s.assignment().isAssigned(static_cast<unsigned>(v)));
    EXPECT_EQ(s.varTheoryTypeOf(7), SATSolver::LAInteger);
}

TEST(SATTheory, SelectSolverChoosesSearchParameters) {
    struct Case { SATSolver::TypeSolver type; double factor; uint32_t maxLevel; };
    const Case cases[] = {{SATSolver::LARational, 1.1, 10}, {SATSolver::LAInteger, 1.05, 10}};
    for (const Case& c : cases) {
        SATSolver s(smallSpace);
        EXPECT_EQ(s.parameters().activityIncrementFactor, 1.2);
        s.selectSolver(c.type);
        // Equality of doubles works here because the parameter holds the same constant, not a
        // computed result.
        EXPECT_EQ(s.parameters().activityIncrementFactor, c.factor);
        EXPECT_EQ(s.parameters().randomDecisionMaxLevel, c.maxLevel);
    }
}

}  // namespace
