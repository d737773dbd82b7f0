#pragma once
// The conflict-driven SAT engine of the solver: watched literals with binary clauses apart, an
// activity heap, Luby restarts, lemma clean-up and shortening; a link to one theory solver;
// weights and lexicographic costs; the stored model; proof traces for unsat cores; statistics.

#include "sindral/SATEngine/AllSolutions.hpp"
#include "sindral/SATEngine/SATSolverBasics.hpp"
#include "sindral/SATEngine/SATSolverClauses.hpp"
#include "sindral/SATEngine/SATSolverHeap.hpp"
#include "sindral/SATEngine/SATSolverModel.hpp"
#include "sindral/SATEngine/SATSolverProof.hpp"
#include "sindral/SATEngine/SATSolverTheory.hpp"
#include "sindral/Terms/Logics.hpp"
#include "sindral/Terms/Term.hpp"

#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace sindral {

// Elapsed seconds since clock0 = clock() and time0 = time(): processor time while less than a
// minute of wall-clock time has passed, whole wall-clock seconds from then on.
double secondsSince(long clock0, long time0);

struct Statistics {
    int32_t     status = 2;             // 0 unsatisfiable, 1 satisfiable, 2 unknown.
    std::string formulaName;
    uint64_t    vars = 1;
    uint64_t    initialClauses = 0;
    uint64_t    decisions = 0;
    uint64_t    conflicts = 0;
    uint64_t    conflictsSinceRestart = 0;
    uint64_t    conflictsSinceCleanup = 0;
    double      solvingTime = -1;
    uint32_t    seed = 0;
    bool        cleanupRequested = false;
    uint64_t    unitProps = 0;
    uint64_t    theoryProps = 0;
    uint64_t    restarts = 0;
    uint64_t    cleanups = 0;
    uint64_t    conflictsWithTProps = 0;
    uint64_t    theoryInconsistencies = 0;

    void clear(unsigned n);                 // Counters 0, status unknown; name and seed kept.
    void print(std::ostream& out) const;    // The fact list of an SMT-LIB 1 run.
};

class SATSolver;

struct SearchParameters {
    SATSolver* solver = nullptr;
    uint32_t   restartUnit = 100;
    uint64_t   restartLimit = 100;
    double     initialActivityIncrement = 1.0;
    double     activityIncrement = 1.0;
    double     activityIncrementFactor = 1.2;
    uint32_t   randomDecisionPeriod = 100;
    uint32_t   randomDecisionMaxLevel = 100;
    int32_t    polarityByLevelParity = 0;
    int32_t    phaseSaving = 1;
    int32_t    defaultPolarity = 0;
    uint32_t   lemmasToKeep = 5000;
    uint32_t   initialCleanupLimit = 15000;
    double     cleanupLimitFactor = 1.05;
    uint64_t   cleanupLimit = 15000;
};

// (bound cost, formula cost), ordered lexicographically. 64-bit; sums are checked.
struct Cost {
    int64_t boundCost = 0;
    int64_t formulaCost = 0;
    bool exceeds(const Cost& o) const {
        return boundCost > o.boundCost || (boundCost == o.boundCost && formulaCost > o.formulaCost);
    }
    bool operator==(const Cost&) const = default;
};

struct WeightEntry {
    int64_t weight;
    int32_t var;
};

struct StoredBoolValue {
    int32_t var;
    bool    value;
};

struct StoredTermValue {
    Term        term;
    std::string value;   // N, N/D, (-N) or (-N/D).
};

// Thrown by a theory solver whose own work runs past the time limit of the running search; the
// search ends as after any time-out.
struct TimeLimitReached {};

class SATSolver {
public:
    using TypeSolver = TheorySolverType;   // A logic names the one it needs (Logics.hpp).
    static constexpr TypeSolver NoTheory = sindral::NoTheory, LARational = sindral::LARational,
        LAInteger = sindral::LAInteger, DLInteger = sindral::DLInteger, DLPrecInteger = sindral::DLPrecInteger,
        DLReal = sindral::DLReal, DLPrecReal = sindral::DLPrecReal, WeightVariable = sindral::WeightVariable;
    // Builds the theory solver of the selected type (selectedSolver; the simplex solver while none is
    // selected). The engine has none of its own: without a factory it searches without a theory.
    using TheoryFactory = std::function<std::unique_ptr<TheorySolver>(SATSolver&)>;

    explicit SATSolver(size_t clauseSpaceBytes = 536870912);
    ~SATSolver();
    SATSolver(const SATSolver&) = delete;
    SATSolver& operator=(const SATSolver&) = delete;

    // Sizing and input clauses:
    void reset               (int n);               // New problem of n variables, status unknown.
    void addNewVar           ();
    void addNewVars          (int k);
    void addInputLiteral     (unsigned var, bool sign);  // var 0 ends the clause.
    void addInputLiteral     (Lit l) { addInputLiteral(litVar(l), litSign(l)); }
    void initAfterFormulaRead() { clauses.initLemmaSpace(); }
    unsigned numVars         () const { return model.numVars; }

    // Search:
    bool solve               (unsigned seed, double timeLimit);  // False only on a time-out.
    // Whether the running search has passed its time limit: a theory solver asks during long work
    // inside one check and throws TimeLimitReached.
    bool timeLimitPassed     () const { return searchLimit > 0 && secondsSince(searchClock0, searchTime0) > searchLimit; }
    void restart             ();
    void doCleanup           ();
    uint64_t numberClausesRead() const { return stats.initialClauses; }
    bool isPropAssignmentPartialModel() const;
    // Debugging: the first input clause without a true literal, or null after printing the
    // percentage of assigned variables on standard output.
    const ClauseObject* checkPartialModel() const;

    // Status and statistics:
    void setStatus           (int c) { stats.status = c == -1 ? 2 : c == 1 ? 1 : 0; }
    int  status              () const { return stats.status; }
    bool isSatisfiable       () const { return stats.status == 1; }
    bool isUnsatisfiable     () const { return stats.status == 0; }
    void setFormulaName      (const char* name) { stats.formulaName = name; }
    void printStatistics     (std::ostream& out) const { stats.print(out); }
    void printSMTLIB2Statistics(std::ostream& out) const;

    // Theory link:
    void selectSolver        (TypeSolver t);
    TypeSolver selectedSolver() const { return static_cast<TypeSolver>(theoryType); }
    void setTheoryFactory    (TheoryFactory f);   // Builds the theory solver at once.
    bool hasTheoryFactory    () const { return static_cast<bool>(theoryFactory); }
    void tSolverReset        ();
    // The theory solver builds its tables for the atoms and variables up to n. With timeLimit > 0
    // it does so against that many seconds from now, read through timeLimitPassed as in a search:
    // past them it throws TimeLimitReached, the theory solver half built, and the caller takes it
    // as its time-out (the engine is reset before its next search).
    void initializeTSolverAfterParsing(int n, double timeLimit = 0);
    int  newSplitVariable    (TypeSolver t);
    void setPhase            (unsigned v, bool p) { model.varInfo[static_cast<int32_t>(v)].phase = p ? 1 : 0; }  // Its next decision's polarity.
    void setVarTheoryType    (unsigned v, int32_t t);     // Records the theory of a new atom variable.
    int32_t varTheoryTypeOf  (unsigned v) const { return v < static_cast<unsigned>(varTheoryType.size) ? varTheoryType[static_cast<int32_t>(v)] : 0; }
    int32_t lastInconsistencySource() const { return inconsistencySource; }
    void notifyTermsDataBase (TermsDB* db) { termsDB = db; }
    TermsDB* termsDataBase   () const { return termsDB; }
    Lit  abstractLiteral     (TermsDB& db, Term atom, int freshVar);
    int  checkConsistency    (bool atLeaf);
    Lit  ithInconsist        (int i);

    // Weights and costs:
    void setFormulaWeight    (int v, int64_t w);
    void setBoundWeight      (int v, int64_t w);
    bool isWeightVar         (int v) const { return v < varWeight.size && varWeight[v] != 0; }
    int64_t weightVar        (int v) const { return v < varWeight.size ? (varWeight[v] < 0 ? -varWeight[v] : varWeight[v]) : 0; }
    int64_t sumOfAllFormulaCosts() const { return sumFormulaWeights; }
    void setInitialMaxLexiCost() { maxLexiCost = {sumBoundWeights, sumFormulaWeights}; }
    void setMaxLexiCost      (const Cost& c) { maxLexiCost = c; }
    void setMaxFormulaCost   (int64_t m) { maxFormulaCost = m; }
    void setStopLess         (int64_t m) { stopLess = m; }
    void setOMTOn            ();
    void setOMTOff           ();
    void allowAllSolutionsWithCostEqualToLowerBound(bool b);

    // Models:
    void setStoreIntermediateModelsOn(const std::vector<unsigned>& vars, const std::vector<Term>& terms = {});
    std::string LAValue      (const std::string& name);   // Value text of an arithmetic variable.
    void storeModel          ();
    bool hasModel            () const { return modelFound; }        // The last solve stored a model.
    bool hasObjectiveModel   () const { return omtOptimumFound; }   // Optimisation mode: a best model exists.
    int64_t objectiveOptimum () const { return omtOptimum; }
    // The best objective value beyond the 64-bit range, exactly; empty when it fits.
    const std::string& objectiveOptimumBeyond64Bits() const { return omtOptimumText; }
    const Cost& costOfModel  () const { return modelCost; }
    const std::vector<StoredBoolValue>& storedBools() const { return storedBoolValues; }
    std::vector<StoredTermValue>&       storedTerms() { return storedTermValues; }
    // For a reader that has taken the terms' values: their text, as long as the model's numbers, goes.
    void dropStoredTerms     () { std::vector<StoredTermValue>().swap(storedTermValues); }

    // All-solutions mode: every model projected on the chosen variables, collected in a decision
    // diagram and blocked, until no model is left (the search then ends unsatisfiable).
    void setAllSATOn         (const std::vector<unsigned>& vars);
    void setAllSATOff        () { allSATOn = false; }
    void addModelToBDD       (vec<Lit>& model);
    void obtainModelsAsDNF   (std::vector<std::vector<Lit>>& out);   // Appends the models as cubes.
    int  allSATModels        () const { return allSATModelCount; }   // Models found by the last search.

    // Proof traces:
    void setProofModeOn      (const std::string& base);
    void setProofModeOff     () { proofMode = false; }
    std::string tracePath    () const { return coresInfo ? coresInfo->tracePath() : std::string(); }

    // Search steps, public for tests:
    bool          propagate();
    ClauseObject* unitPropagate();
    bool          unitPropWBinClausesConflict();
    void          backjumpToDL(unsigned level);
    void          conflictAnalysis();
    Lit           getNextDecisionLiteral();
    bool          chooseDecisionPolarity(unsigned v) const;
    void          heuristicsIncrease(Lit l);
    void          setTrueDueToDecision(Lit l);
    void          setTrueDueToReason(Lit l, Reason r);
    uint32_t      decisionLevel() const { return model.decisionLevel; }
    static uint64_t luby(uint64_t k);

    // Read-only views of the search state, and the search-parameter record the engine starts from.
    const Statistics& statistics() const { return stats; }
    const Model&      assignment() const { return model; }
    const ClauseDataBase& clauseStore() const { return clauses; }
    const BinClauses& binaryStore() const { return binClauses; }
    double            activity  (unsigned v) const { return activities[static_cast<int32_t>(v)]; }
    bool              inDecisionHeap(unsigned v) const { return heap.contains(v); }
    SearchParameters& defaultParameters() { return defaultParams; }
    const SearchParameters& parameters() const { return *params; }
    void              givePriority(unsigned v) { heap.giveHighestPriority(v); }

private:
    Statistics                   stats;
    Model                        model;
    ClauseDataBase               clauses;
    BinClauses                   binClauses;
    SearchParameters             defaultParams;
    std::unique_ptr<SearchParameters> selectedParams;
    SearchParameters*            params;
    vec<double>                  activities;
    vec<int64_t>                 varWeight;
    bool                         anyVarWeight = false;   // Some entry of varWeight is set.
    MaxHeap                      heap;
    vec<Lit>                     lemma, lemmaCopy, shortenBuffer;
    VarMarks                     marks;

    int32_t                      theoryType = 0;
    int32_t                      numTheoryVars = 1;
    vec<int32_t>                 varTheoryType;
    int32_t                      inconsistencySource = 0;
    vec<Lit>                     costConflict;

    vec<uint8_t>                 weightValue;
    vec<Lit>                     weightTrail;
    std::vector<WeightEntry>     boundWeights, formulaWeights;
    int64_t                      sumBoundWeights = 0, sumFormulaWeights = 0;
    Cost                         currentCost, maxLexiCost;
    int64_t                      maxFormulaCost = 0;
    int64_t                      stopLess = 0;
    bool                         modelFound = false;
    Cost                         modelCost;
    bool                         omtOn = false, omtOptimumFound = false;
    long                         searchClock0 = 0, searchTime0 = 0;   // The running search's (or the
    double                       searchLimit = 0;                     // theory's preparation's) start and limit (0: none).
    int64_t                      omtOptimum = 0;
    bool                         omtOptimumFits = true;
    std::string                  omtOptimumText;

    std::vector<unsigned>        varsToStore;
    std::vector<Term>            termsToStore;
    std::vector<StoredBoolValue> storedBoolValues;
    std::vector<StoredTermValue> storedTermValues;

    bool                         proofMode = false;
    std::unique_ptr<CoresInfo>   coresInfo;
    ClauseObject*                levelZeroConflict = nullptr;
    int32_t                      levelZeroTheoryConflictSize = 0;

    // Conflict analysis sources.
    enum Source : int { FromClause = 5, FromExplanation = 6, FromInconsistency = 7, FromBlockingClause = 8 };
    void startOnClause(ClauseObject* c, bool countUsage);
    void startOnTheoryConflict(int n);
    void startOnTheoryConflictAnywhere(int n);   // Also records a conflict at level 0 for the trace.
    void prioritiseSplit(int r);                 // The pending branching literal is decided next.
    void recordModel();                          // Stores the current leaf as the model found.
    void startOnReason(Lit l);
    Lit  nextConflictLiteral();
    void shortenLemma(unsigned size, unsigned& outSize, unsigned& maxLevel, unsigned& maxIndex);
    bool expandForShortening(Lit y, int32_t& wEnd);
    void learnLemmaAndBackjump(vec<Lit>& lem, unsigned size, unsigned level, unsigned index);
    bool handleConflictAtTop(bool theoryConflict, int r);  // True when the search ends unsatisfiable.
    void cleanClause(ClauseObject* c);
    void replaceOldLemma(ClauseObject* c, unsigned newSize, uint32_t newUsage);
    void scaleActivities();
    void finishSearch(long clock0, long time0) { stats.solvingTime = secondsSince(clock0, time0); }

    // Theory link steps.
    void tSolverSetTrue(Lit l);
    void tSolverSetBTPoint();
    void tSolverBacktrack(int n);
    // The theory solver of the selected type, built by the factory; none without a theory.
    TheorySolver* activeTheory();
    void buildTheory();
    int  theoryPropagate(int k) { TheorySolver* t = activeTheory(); return t ? t->theoryPropagate(k) : 0; }
    Lit  ithConseq(int i) { TheorySolver* t = activeTheory(); return t ? t->ithConseq(i) : 0; }
    int  explain(Lit l) { TheorySolver* t = activeTheory(); return t ? t->explain(l) : 0; }
    Lit  ithExplain(int i) { TheorySolver* t = activeTheory(); return t ? t->ithExplain(i) : 0; }
    Lit  ithSplit() { TheorySolver* t = activeTheory(); return t ? t->ithSplit() : 0; }
    bool hasTheory() { return activeTheory() != nullptr; }
    void blockModel();                           // All-solutions mode: record the leaf, block it.
    void weightSetTrue(Lit l);
    bool nextCostBound(const Cost& c, Cost& next) const;

    // Proof steps.
    void writeTraceForUnitAtDLZero(Lit l);
    bool addParentsForUnitAtDlZero(Lit l);
    void writeTraceForTheoryUnitAtDLZero(Lit l);
    void writeTraceForEmptyClause();
    unsigned finishDerivation();   // Writes `parents` under a new id; a single parent is reused.
    void writeTheoryConflictLemma(int n);
    void writeTheoryReasonLemma(Lit l, int m);

    // Iterator state of the conflict analysis.
    int           currentUsage = FromClause;
    ClauseObject* cl = nullptr;
    int32_t       nextIdxToGive = 0;
    int32_t       litsRemaining = 0;
    bool          theoryPropagationInConflict = false;
    SmallClause   binReasonClause;
    SmallClause   conflictRecord;

    std::unique_ptr<TheorySolver> theory;
    TypeSolver                    theoryBuiltFor = NoTheory;
    TheoryFactory                 theoryFactory;

    bool                          allSATOn = false;
    vec<uint8_t>                  allSATVars;
    ModelsDiagram                 modelsBDD;
    vec<Lit>                      blockingClause;
    int32_t                       allSATModelCount = 0;
    TermsDB*                      termsDB = nullptr;
    uint32_t                      clauseStartId = 0;   // Trace id of the input clause being read.
    std::minstd_rand              random{1};
};

}  // namespace sindral
