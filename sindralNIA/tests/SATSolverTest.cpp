// The SAT engine on clause lists: stores, input protocol, search against brute force, statistics.

#include "SATTestSupport.hpp"

#include <gtest/gtest.h>

#include "sindral/SATEngine/ProcessStatistics.hpp"
#include "support/Fatal.hpp"

#include <unistd.h>

#include <sstream>

using namespace sindral;
using namespace sattest;

namespace {

constexpr size_t smallSpace = 1 << 20;

// Each growth adds half of the old capacity, rounded up: 3 becomes 3 + 2 = 5, and 5 becomes 5 + 3
// = 8. The nineteenth push finds 18 slots full and moves to 27, where the twentieth still fits.
TEST(SATStores, VecGrowsByHalfAndKeepsValues) {
    vec<int> v;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 20; ++i) {
        v.push(i);
        if (capacities.empty() || capacities.back() != v.capacity) capacities.push_back(v.capacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{2, 3, 5, 8, 12, 18, 27}));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(v[i], i);
    v.growTo(25, 7);
    EXPECT_EQ(v[24], 7);
    EXPECT_EQ(v[19], 19);
}

TEST(SATStores, BinaryClausesAreStoredOnceAndListsDouble) {
    Model model(40);
    BinClauses bin(40, model);
    EXPECT_TRUE(bin.insertClause(mkLit(1, true), mkLit(2, false)));
    EXPECT_FALSE(bin.insertClause(mkLit(2, false), mkLit(1, true)));  // same clause, other order
    EXPECT_FALSE(bin.insertClause(mkLit(3, true), mkLit(3, false)));  // tautology
    EXPECT_EQ(bin.numClauses, 1);
    // The list of -1 holds the literals implied when 1 is false.
    const Lit* p = bin.getFirstBinImpliedLit(mkLit(1, false));
    // The list ends with a literal 0, and a literal without binary clauses also yields a pointer
    // to a 0. A loop can therefore run until 0 with no check for a missing list.
    EXPECT_EQ(p[0], mkLit(2, false));
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(*bin.getFirstBinImpliedLit(mkLit(5, true)), 0);
    // Blocks of 64, 128, 256 bytes hold 12, 28, 60 literals.
    for (unsigned v = 2; v <= 40; ++v) bin.insertClause(mkLit(1, true), mkLit(v, true));
    // The loop added 39 clauses, none a repeat since the earlier one held -2 and not 2. With that
    // one the list has 40 literals, too many for 28, so it has doubled twice to 256 bytes and its
    // last used index is 39.
    BinClauses::LLStruct* list = bin.lists[mkLit(1, false)];
    EXPECT_EQ(list->log2Bytes, 6 + 2);
    EXPECT_EQ(list->lastSlot, 60 - 1);
    EXPECT_EQ(list->lastIndex, 39);
}

// The clauses of a watch list from its head.
std::vector<ClauseObject*> watchList(const ClauseDataBase& db, Lit l) {
    const WatchList& w = db.watches[l];
    // New watches go to the end of the array and the head is its last element, so reading
    // backwards puts the newest clause first.
    return std::vector<ClauseObject*>(std::reverse_iterator(w.data + w.size), std::reverse_iterator(w.data));
}

TEST(SATStores, CompactionKeepsOrderAndWatches) {
    Model model(10);
    ClauseDataBase db(10, 1 << 16, model);
    auto add = [&](std::vector<int> ds, bool input) {
        for (int d : ds) db.addPendingLit(mkLit(static_cast<unsigned>(d < 0 ? -d : d), d > 0));
        return db.addNewClause(input ? inputUsage : 0, input, 0);
    };
    ClauseObject* a = add({1, 2, 3}, true);
    ClauseObject* b = add({-1, 4, 5, 6, 7}, true);
    db.initLemmaSpace();
    ClauseObject* c = add({2, -4, 8}, false);
    ClauseObject* d = add({-2, 9, 10}, false);
    // A clause is watched by its first two literals, and 2 is among them in a and c. c was added
    // later and so stands first.
    EXPECT_EQ(watchList(db, mkLit(2, true)), (std::vector<ClauseObject*>{c, a}));
    // Three steps in this order: mark the clauses, drop the marked ones from the watch lists, then
    // close the gaps in the clause space. After the move the lists must hold the new addresses.
    b->markDeleted();
    c->markDeleted();
    db.flushWatchLists();
    db.compactClauseSpace();
    ASSERT_EQ(db.inputClauses.size, 1);
    ASSERT_EQ(db.lemmas.size, 1);
    ClauseObject* a2 = db.inputClauses[0];
    ClauseObject* d2 = db.lemmas[0];
    // a has no deleted clause before it and keeps its address, while d slides down into the room
    // freed before it.
    EXPECT_EQ(a2, a);
    EXPECT_LT(reinterpret_cast<char*>(d2), reinterpret_cast<char*>(d));
    EXPECT_EQ(d2->lits()[1], mkLit(9, true));
    EXPECT_EQ(watchList(db, mkLit(2, true)), (std::vector<ClauseObject*>{a2}));
    EXPECT_EQ(watchList(db, mkLit(2, false)), (std::vector<ClauseObject*>{d2}));
    EXPECT_EQ(watchList(db, mkLit(9, true)), (std::vector<ClauseObject*>{d2}));
    EXPECT_TRUE(watchList(db, mkLit(4, true)).empty());
    // The free position is the placement right after the last live lemma.
    auto end = reinterpret_cast<uintptr_t>(d2) + sizeof(ClauseObject) + 3 * sizeof(Lit);
    // Round up to a multiple of 4, then look at the offset within the 64-byte line. Offset 40
    // leaves 24 bytes and is accepted; offset 44 leaves 20, so the next clause would start at the
    // next multiple of 64.
    uintptr_t next = (end + 3) / 4 * 4;
    if (next % 64 > 40) next = (next + 63) / 64 * 64;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(db.freePos), next);
    // Every clause starts 4-byte aligned, its header and first three literals in one 64-byte line.
    for (ClauseObject* x : {a2, d2}) {
        auto p = reinterpret_cast<uintptr_t>(x);
        EXPECT_EQ(p % 4, 0u);
        EXPECT_LE(p % 64, 40u);
    }
}

// A null result signals that the space limit has been passed, not that the clause was refused: the
// one that crossed it is in the lemma list and the watch lists like those before it. A caller must
// not add it a second time.
TEST(SATStores, NullOncePastTheLimitButStored) {
    Model model(4);
    ClauseDataBase db(4, 4096, model);  // limit 1 KiB before the end
    int added = 0;
    ClauseObject* last = nullptr;
    for (;;) {
        for (unsigned v = 1; v <= 3; ++v) db.addPendingLit(mkLit(v, true));
        last = db.addNewClause(0, false, 0);
        ++added;
        if (last == nullptr) break;
    }
    EXPECT_GT(db.freePos, db.spaceLimit);
    EXPECT_EQ(db.lemmas.size, added);
    EXPECT_EQ(watchList(db, mkLit(1, true)).size(), static_cast<size_t>(added));
}

TEST(SATStores, LubySequence) {
    std::vector<uint64_t> got;
    // k counts from 1. At k = 2^i - 1 the value is 2^(i-1), such as 4 at 7 and 8 at 15; between
    // these the sequence starts over, so positions 8 to 14 repeat 1 to 7.
    for (uint64_t k = 1; k <= 15; ++k) got.push_back(SATSolver::luby(k));
    EXPECT_EQ(got, (std::vector<uint64_t>{1, 1, 2, 1, 1, 2, 4, 1, 1, 2, 1, 1, 2, 4, 8}));
}

TEST(SATStores, LemmaLongerThanTheSpaceIsAClearError) {
    SATSolver s(4096);
    s.reset(2000);
    // No closing 0 is sent, so the error has to come while the literals of one clause are still
    // being gathered, before there is a clause to store.
    EXPECT_THROW({
        for (unsigned v = 1; v <= 2000; ++v) s.addInputLiteral(v, true);
    }, support::FatalError);
}

struct InputCase {
    const char* name;
    Cnf         cnf;
    // 0 is unsatisfiable, 1 satisfiable, 2 not yet known.
    int         statusAfterInput;
};

// Loading finds a contradiction between two units at once, but {1, 2} with {-1} stays at 2
// although the value of 2 already follows. Repeated clauses still count as read.
TEST(SATInput, UnitsAndStatusBeforeSearch) {
    const InputCase cases[] = {
        {"complementary units", {{1}, {-1}}, 0},
        {"repeated unit", {{1}, {1}}, 2},
        {"binary and unit", {{1, 2}, {-1}}, 2},
        {"long clause", {{1, 2, 3}, {-1, -2, -3}}, 2},
    };
    for (const InputCase& c : cases) {
        SATSolver s(smallSpace);
        s.reset(1);
        load(s, 3, c.cnf);
        EXPECT_EQ(s.status(), c.statusAfterInput) << c.name;
        EXPECT_EQ(s.numberClausesRead(), c.cnf.size()) << c.name;
    }
}

TEST(SATInput, ResetLeavesEveryVariableUnassignedInTheHeap) {
    SATSolver s(smallSpace);
    s.reset(1);
    load(s, 5, {{1, 2, 3}, {-4}});
    ASSERT_TRUE(s.solve(1, 0));
    s.reset(6);
    EXPECT_EQ(s.assignment().trail.size, 0);
    EXPECT_EQ(s.assignment().last2Propagated, -1);
    EXPECT_EQ(s.assignment().lastNPropagated, -1);
    for (unsigned v = 1; v <= 6; ++v) {
        EXPECT_FALSE(s.assignment().isAssigned(v));
        EXPECT_TRUE(s.inDecisionHeap(v));
        EXPECT_EQ(s.activity(v), 0.0);
    }
    // All keys equal: the first heap decision takes the highest variable.
    s.defaultParameters().randomDecisionMaxLevel = 0;   // no random decision
    EXPECT_EQ(litVar(s.getNextDecisionLiteral()), 6u);
}

TEST(SATInput, DecisionOrderAndPolarity) {
    SATSolver s(smallSpace);
    s.reset(1);
    s.tSolverReset();
    // A true variable 2 costs 7, which is why its decision must be false. The weight is set before
    // the solver is initialized for all 5 variables.
    s.setFormulaWeight(2, 7);
    s.initializeTSolverAfterParsing(5);
    s.addNewVars(4);
    s.defaultParameters().randomDecisionMaxLevel = 0;   // no random decision
    // Saved phases: 2 and 4 were true when the engine backjumped over them.
    s.setTrueDueToDecision(mkLit(2, true));
    s.setTrueDueToDecision(mkLit(4, true));
    s.backjumpToDL(0);
    s.givePriority(4);
    // The weight variable first, and false despite its saved phase; then the prioritised one.
    EXPECT_EQ(s.getNextDecisionLiteral(), mkLit(2, false));
    EXPECT_EQ(s.getNextDecisionLiteral(), mkLit(4, true));
    // Whichever of the five are still open are assigned here, the guard skipping those already
    // set. With no variable left the next decision is 0 and is not counted.
    for (unsigned v = 1; v <= 5; ++v)
        if (!s.assignment().isAssigned(v)) s.setTrueDueToDecision(mkLit(v, false));
    uint64_t decisions = s.statistics().decisions;
    EXPECT_EQ(s.getNextDecisionLiteral(), 0);
    EXPECT_EQ(s.statistics().decisions, decisions);
}

TEST(SATInput, NoClausesAndEmptyClause) {
    SATSolver s(smallSpace);
    s.reset(3);
    s.setStatus(1);  // nothing to add
    EXPECT_TRUE(s.solve(1, 0));
    EXPECT_TRUE(s.hasModel());
    EXPECT_EQ(s.costOfModel(), (Cost{0, 0}));
    s.reset(3);
    s.addInputLiteral(0);  // a clause without literals
    EXPECT_TRUE(s.isUnsatisfiable());
    // True from solve means only that the question was decided. An unsatisfiable formula also
    // gives true, and hasModel tells the two apart; the model of the first run must be gone after
    // the reset.
    EXPECT_TRUE(s.solve(1, 0));
    EXPECT_FALSE(s.hasModel());
}

// The engine must agree with brute force on every formula; tuned parameters force restarts and
// clean-ups on small problems.
void crossCheck(int seed, int instances, bool aggressive, bool proof) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    // One engine serves all instances, so state left over from one formula can show as a wrong
    // answer in a later one. The fixed seed repeats the same formulas with the same standard
    // library.
    SATSolver s(smallSpace);
    if (aggressive) {
        s.defaultParameters().restartUnit = 1;
        s.defaultParameters().initialCleanupLimit = 8;
        s.defaultParameters().lemmasToKeep = 3;
        s.defaultParameters().randomDecisionPeriod = 3;
    }
    int sat = 0, unsat = 0;
    for (int i = 0; i < instances; ++i) {
        int vars = std::uniform_int_distribution<int>(1, 16)(rng);
        int clauses = std::uniform_int_distribution<int>(1, vars * 5)(rng);
        Cnf cnf = randomCnf(rng, vars, clauses, 1, 4);
        s.reset(1);
        s.tSolverReset();
        if (proof) s.setProofModeOn("trace");
        else s.setProofModeOff();
        load(s, vars, cnf);
        ASSERT_TRUE(s.solve(static_cast<unsigned>(i + 1), 0));
        bool expected = bruteForceSat(cnf, vars);
        ASSERT_EQ(s.isSatisfiable(), expected) << "seed " << seed << " instance " << i;
        if (expected) {
            ++sat;
            // A right verdict can come with a wrong assignment, so the model is checked against
            // the clauses too.
            ASSERT_TRUE(modelSatisfies(s, cnf)) << "instance " << i;
        } else {
            ++unsat;
        }
    }
    EXPECT_GT(sat, 0);
    EXPECT_GT(unsat, 0);
}

TEST(SATSearch, AgreesWithBruteForceOnRandomFormulas) {
    crossCheck(1, 400, false, false);
    crossCheck(2, 400, true, false);
    crossCheck(3, 200, true, true);
}

TEST(SATSearch, HarderFormulasWithRestartsAndCleanups) {
    // 3-SAT near the threshold with 18 variables: brute force stays cheap, search needs conflicts.
    std::mt19937 rng(11);
    SATSolver s(smallSpace);
    s.defaultParameters().restartUnit = 2;
    s.defaultParameters().initialCleanupLimit = 10;
    s.defaultParameters().lemmasToKeep = 4;
    uint64_t cleanups = 0, restarts = 0;
    for (int i = 0; i < 30; ++i) {
        // 77 clauses over 18 variables is a ratio of about 4.28, and brute force tries up to 2^18
        // = 262,144 assignments.
        Cnf cnf = randomCnf(rng, 18, 77, 3, 3);
        s.reset(1);
        load(s, 18, cnf);
        ASSERT_TRUE(s.solve(7, 0));
        ASSERT_EQ(s.isSatisfiable(), bruteForceSat(cnf, 18)) << i;
        if (s.isSatisfiable()) {
            ASSERT_TRUE(modelSatisfies(s, cnf));
        }
        cleanups += s.statistics().cleanups;
        restarts += s.statistics().restarts;
    }
    EXPECT_GT(cleanups, 0u);
    EXPECT_GT(restarts, 0u);
}

TEST(SATSearch, PigeonHoleIsUnsatisfiable) {
    SATSolver s(smallSpace);
    s.reset(1);
    // 7 pigeons times 6 holes gives 42 variables. No clause is a unit, so the refutation cannot
    // come from input propagation alone and needs conflicts.
    load(s, 42, pigeonHole(6));
    ASSERT_TRUE(s.solve(1, 0));
    EXPECT_TRUE(s.isUnsatisfiable());
    EXPECT_GT(s.statistics().conflicts, 0u);
}

TEST(SATSearch, ExhaustedClauseSpaceIsCleanedUpNotOverrun) {
    // A space of a few kilobytes fills with lemmas; the search must clean up and still decide.
    SATSolver s(16384);
    s.defaultParameters().lemmasToKeep = 2;
    s.reset(1);
    load(s, 42, pigeonHole(6));
    ASSERT_TRUE(s.solve(1, 0));
    EXPECT_TRUE(s.isUnsatisfiable());
    EXPECT_GT(s.statistics().cleanups, 0u);
}

TEST(SATSearch, TimeLimitStopsWithStatusUnknown) {
    SATSolver s(smallSpace);
    s.reset(1);
    load(s, 110, pigeonHole(10));
    // One microsecond is too short for 11 pigeons in 10 holes. False says undecided, the status
    // stays 2 and the solving time is the -1 that the statistics print as TIMEOUT.
    EXPECT_FALSE(s.solve(1, 1e-6));
    EXPECT_EQ(s.status(), 2);
    EXPECT_EQ(s.statistics().solvingTime, -1);
}

TEST(SATSearch, BackjumpToLevelZeroKeepsLevelZeroFacts) {
    SATSolver s(smallSpace);
    s.reset(1);
    load(s, 4, {{1}, {-1, 2}});
    EXPECT_FALSE(s.propagate());
    int32_t levelZero = s.assignment().trail.size;
    s.setTrueDueToDecision(mkLit(3, true));
    s.setTrueDueToDecision(mkLit(4, false));
    EXPECT_EQ(s.decisionLevel(), 2u);
    s.backjumpToDL(2);  // nothing to undo
    // Each decision takes two trail entries, so two decisions add 4.
    EXPECT_EQ(s.assignment().trail.size, levelZero + 4);
    s.backjumpToDL(0);
    EXPECT_EQ(s.assignment().trail.size, levelZero);
    // Both positions move back to the last remaining entry: facts of level 0 count as propagated
    // and are not gone through again.
    EXPECT_EQ(s.assignment().last2Propagated, levelZero - 1);
    EXPECT_EQ(s.assignment().lastNPropagated, levelZero - 1);
    EXPECT_TRUE(s.assignment().isTrue(mkLit(2, true)));
    EXPECT_FALSE(s.assignment().isAssigned(3));
    EXPECT_EQ(s.assignment().varInfo[3].phase, 1);  // the saved phase survives
}

TEST(SATStatistics, PrintedFormsBeforeAnySearch) {
    SATSolver s(smallSpace);
    s.reset(3);
    std::ostringstream facts, attributes;
    s.printStatistics(facts);
    s.printSMTLIB2Statistics(attributes);
    EXPECT_EQ(facts.str(),
              "benchmark(''),\n\t\tstatus(unknown),\n\t\tSATSolvingTime(TIMEOUT),\n\t\tvars(3),\n"
              "\t\tinitialClauses(0),\n\n\t\tdecisions(0),\n\t\tunitProps(0),\n\t\trestarts(0),\n"
              "\t\tcleanups(0),\n\t\tconflicts(0)\n\n\t\ttheoryProps(0),\n\t\tconflictsWithTProps(0),\n"
              "\t\ttheoryInconsistencies(0),\n");
    EXPECT_EQ(attributes.str(),
              "(\n :solvingTime -1\n :vars 3\n :initialClauses 0\n :decisions 0\n :unitProps 0\n"
              " :restarts 0\n :cleanups 0\n :conflicts 0\n :theoryProps 0\n :conflictsWithTProps 0\n"
              " :theoryInconsistencies 0\n)\n");
}

// The debugging checks of an assignment: before a search no long input clause is true; after a
// satisfying search every one is, and the share of assigned variables is printed instead.
TEST(SATStatistics, PartialModelChecks) {
    SATSolver s(smallSpace);
    s.reset(1);
    load(s, 4, {{1, 2, 3}, {-1, -2, 4}, {-3, -4, 1}});
    EXPECT_FALSE(s.isPropAssignmentPartialModel());
    // Null means that every clause checked is true; here the pointer is not null because no clause
    // is true yet.
    EXPECT_NE(s.checkPartialModel(), nullptr);
    ASSERT_TRUE(s.solve(1, 0));
    ASSERT_TRUE(s.isSatisfiable());
    EXPECT_TRUE(s.isPropAssignmentPartialModel());
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.checkPartialModel(), nullptr);
    // rfind with start 0 can only match at the beginning, so this tests for a prefix. Reading the
    // captured text also ends the capture.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Assigned variables: ", 0), 0u);
}

// The operating system's record of this process: its own id, its command, a state letter and the
// numeric fields after it; a process that does not exist has none.
TEST(SATStatistics, ProcessRecord) {
    std::optional<ProcStat> own = read_proc_stat(getpid());
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->pid, getpid());
    EXPECT_FALSE(own->command.empty());
    EXPECT_NE(std::string("RSDZTtWXxKPI").find(own->state), std::string::npos) << own->state;
    EXPECT_GE(own->fields.size(), 20u);
    EXPECT_EQ(own->fields[0], getppid()) << "the parent's id comes first";
    EXPECT_FALSE(read_proc_stat(-1).has_value());
}

TEST(SATStatistics, StatusCodes) {
    struct Case { int given, status; };
    // -1 becomes 2 and 1 stays 1, while 0 and 7 both give 0, so an unlisted code such as 7 reads
    // as unsatisfiable.
    const Case cases[] = {{-1, 2}, {1, 1}, {0, 0}, {7, 0}};
    SATSolver s(smallSpace);
    for (const Case& c : cases) {
        s.setStatus(c.given);
        EXPECT_EQ(s.status(), c.status) << c.given;
    }
}

}  // namespace
