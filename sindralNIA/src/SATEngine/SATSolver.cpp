// The SAT engine: construction and sizing, input clauses, assignment, the theory link, weights and
// costs, stored models and statistics. The search itself is in SATSolverSearch.cpp.

#include "sindral/SATEngine/SATSolver.hpp"

#include "sindral/Terms/TermsDB.hpp"

#include "support/Fatal.hpp"

#include <iostream>
#include <string>

namespace sindral {

double secondsSince(long clock0, long time0) {
    long c = static_cast<long>(std::clock());
    double wall = std::difftime(std::time(nullptr), static_cast<std::time_t>(time0));
    // From a minute on the wall clock decides; shorter spans use processor time, which is finer
    // than the wall clock's whole seconds.
    if (wall >= 60.0) return wall;
    return static_cast<double>(c - clock0) / 1000000.0;
}

// ---- Statistics --------------------------------------------------------------------------------

void Statistics::clear(unsigned n) {
    // The codes are 2 for unknown, 1 for satisfiable and 0 for unsatisfiable, as print() shows
    // them.
    status = 2;
    vars = n;
    initialClauses = decisions = conflicts = conflictsSinceRestart = conflictsSinceCleanup = 0;
    // A negative time means that no result was timed, and print() writes TIMEOUT for it.
    solvingTime = -1;
    cleanupRequested = false;
    unitProps = theoryProps = restarts = cleanups = conflictsWithTProps = theoryInconsistencies = 0;
}

void Statistics::print(std::ostream& out) const {
    out << "benchmark('" << formulaName << "'),\n";
    out << "\t\t" << (status == 2 ? "status(unknown)," : status == 1 ? "status(sat)," : "status(unsat),") << '\n';
    if (solvingTime >= 0) out << "\t\tSATSolvingTime(" << solvingTime << "),\n";
    else out << "\t\tSATSolvingTime(TIMEOUT),\n";
    out << "\t\tvars(" << vars << "),\n";
    out << "\t\tinitialClauses(" << initialClauses << "),\n";
    out << '\n';
    out << "\t\tdecisions(" << decisions << "),\n";
    out << "\t\tunitProps(" << unitProps << "),\n";
    out << "\t\trestarts(" << restarts << "),\n";
    out << "\t\tcleanups(" << cleanups << "),\n";
    out << "\t\tconflicts(" << conflicts << ")\n";
    out << '\n';
    out << "\t\ttheoryProps(" << theoryProps << "),\n";
    out << "\t\tconflictsWithTProps(" << conflictsWithTProps << "),\n";
    out << "\t\ttheoryInconsistencies(" << theoryInconsistencies << "),\n";
}

void SATSolver::printSMTLIB2Statistics(std::ostream& out) const {
    // The generic value parameter lets one helper print both the time and the counters. Flushing
    // after each line makes the finished lines visible even if the process ends early.
    auto line = [&out](const char* key, auto value) { out << ' ' << key << ' ' << value << '\n' << std::flush; };
    out << "(\n" << std::flush;
    line(":solvingTime", stats.solvingTime);
    line(":vars", stats.vars);
    line(":initialClauses", stats.initialClauses);
    line(":decisions", stats.decisions);
    line(":unitProps", stats.unitProps);
    line(":restarts", stats.restarts);
    line(":cleanups", stats.cleanups);
    line(":conflicts", stats.conflicts);
    line(":theoryProps", stats.theoryProps);
    line(":conflictsWithTProps", stats.conflictsWithTProps);
    line(":theoryInconsistencies", stats.theoryInconsistencies);
    out << ")\n" << std::flush;
}

// ---- Construction and sizing -------------------------------------------------------------------

SATSolver::SATSolver(size_t clauseSpaceBytes)
    : model(1),
      clauses(1, clauseSpaceBytes, model),
      binClauses(1, model),
      params(&defaultParams),
      activities(2, 0.0),
      varWeight(2, 0),
      heap(1, activities, varWeight, anyVarWeight),
      lemma(2, 0),
      lemmaCopy(2, 0),
      marks(1),
      varTheoryType(2, 0) {
    defaultParams.solver = this;
    conflictRecord.header.size = 2;
    conflictRecord.header.usage = inputUsage;
    binReasonClause.header.size = 2;
    binReasonClause.header.usage = inputUsage;
}

SATSolver::~SATSolver() = default;

// Prepares the engine for a problem with n variables, taking a negative n as 0. Weights, costs and
// theory data stay as they are; tSolverReset clears those.
void SATSolver::reset(int n) {
    unsigned un = n < 0 ? 0u : static_cast<unsigned>(n);
    params->restartLimit = params->restartUnit;
    params->activityIncrement = params->initialActivityIncrement;
    params->cleanupLimit = params->initialCleanupLimit;
    stats.clear(un);
    marks.reset(un);
    activities.clear();
    // Variables count from 1, so the arrays indexed by variable need one slot more than there are
    // variables.
    activities.growTo(static_cast<int32_t>(un + 1), 0.0);
    lemma.clear();
    lemma.growTo(static_cast<int32_t>(un + 1), 0);
    lemmaCopy.clear();
    lemmaCopy.growTo(static_cast<int32_t>(un + 1), 0);
    model.reset(un);
    clauses.reset(static_cast<int>(un));
    binClauses.reset(static_cast<int>(un));
    heap.reset(un);
    // A contradictory unit clause sets this size to 1 in addInputLiteral, so it must go back to 2
    // for binary conflicts.
    conflictRecord.header.size = 2;
    levelZeroConflict = nullptr;
    levelZeroTheoryConflictSize = 0;
    if (coresInfo && proofMode) coresInfo->reset(static_cast<int>(un));
    stopLess = 0;
    omtOn = false;
    omtOptimumFound = false;
    omtOptimumFits = true;
    omtOptimumText.clear();
    // All-solutions mode holds for one problem: the diagram is emptied here and the mode must be
    // switched on again.
    if (allSATOn) {
        modelsBDD.start(un);
        allSATOn = false;
    }
}

// The structures indexed by variable must grow together. The theory type and weight arrays are
// left out, as setVarTheoryType extends them on demand and tSolverSetTrue accepts a variable
// beyond their end.
void SATSolver::addNewVar() {
    ++stats.vars;
    model.addNewVar();
    clauses.addNewVar();
    binClauses.addNewVar();
    // The heap was built over this array, so the new activity is in place before the heap takes in
    // the variable.
    activities.push(0.0);
    heap.addNewVar();
    lemma.push(0);
    lemmaCopy.push(0);
    marks.addNewVar();
    if (coresInfo) coresInfo->addNewVar();
}

void SATSolver::addNewVars(int k) {
    // A negative count would wrap to a huge number in the unsigned counter below.
    if (k <= 0) return;
    stats.vars += static_cast<uint64_t>(k);
    model.addNewVars(k);
    clauses.addNewVars(k);
    binClauses.addNewVars(k);
    activities.growTo(activities.size + k, 0.0);
    heap.addNewVars(k);
    lemma.growTo(lemma.size + k, 0);
    lemmaCopy.growTo(lemmaCopy.size + k, 0);
    marks.addNewVars(k);
    if (coresInfo)
        for (int i = 0; i < k; ++i) coresInfo->addNewVar();
}

// ---- Input clauses -----------------------------------------------------------------------------

void SATSolver::addInputLiteral(unsigned var, bool sign) {
    // Literals arrive one per call and variable 0 ends the clause: (3, true), (5, false), (0,
    // either sign) enters the clause "3 or not 5".
    if (var != 0) {
        if (var > model.numVars)
            support::fatalRaw("Input literal of variable " + std::to_string(var) + " beyond the " +
                              std::to_string(model.numVars) + " variables of the engine");
        Lit l = mkLit(var, sign);
        // The clause gets its id with its first literal, so that the literals which follow are
        // collected under it.
        if (proofMode && clauses.pending() == 0) {
            clauseStartId = static_cast<uint32_t>(++coresInfo->lastClauseId);
            coresInfo->literals.clear();
        }
        clauses.addPendingLit(l);
        if (proofMode) coresInfo->addNewLiteral(l);
        return;
    }
    uint32_t n = clauses.pending();
    if (n == 0) {
        // An empty clause: the problem is unsatisfiable as given.
        stats.status = 0;
        return;
    }
    ++stats.initialClauses;
    uint32_t id = proofMode ? clauseStartId : 0;
    if (proofMode) coresInfo->writeInputClause(id);
    // Pending literals already lie where a stored clause would have them, behind the space for its
    // header. The short cases below copy them out before clearing the pending clause.
    const Lit* L = reinterpret_cast<const Lit*>(clauses.freePos + sizeof(ClauseObject));
    if (n == 1) {
        Lit l = L[0];
        clauses.clearPending();
        // The unit clause contradicts an earlier assignment. Just the first contradiction is
        // recorded, while the status is still unknown; a literal that is already true needs no
        // action.
        if (model.isFalse(l) && stats.status == 2) {
            stats.status = 0;
            conflictRecord.header.size = 1;
            conflictRecord.header.id = id;
            conflictRecord.lits[0] = l;
            levelZeroConflict = conflictRecord.clause();
        } else if (model.isUndef(l)) {
            setTrueDueToReason(l, noReason);
            if (proofMode) coresInfo->unitClauseId[l] = static_cast<int32_t>(id);
        }
    } else if (n == 2) {
        Lit a = L[0], b = L[1];
        clauses.clearPending();
        // The id is recorded only if insertClause returns true.
        if (binClauses.insertClause(a, b) && proofMode) coresInfo->binaryClauseIds.add(a, b, static_cast<int>(id));
    } else if (clauses.addNewClause(inputUsage, true, id) == nullptr) {
        support::fatalRaw("Clause space exhausted by the input clauses");
    }
}

// ---- Assignment --------------------------------------------------------------------------------

void SATSolver::setTrueDueToDecision(Lit l) {
    // The backtrack point has to precede the literal, or undoing this level would leave the
    // literal set in the theory and the costs.
    tSolverSetBTPoint();
    ++model.decisionLevel;
    // Both propagation positions step over the marker pushed below, so propagation must have
    // reached the end of the trail before a decision is made.
    ++model.last2Propagated;
    ++model.lastNPropagated;
    model.trail.push(model.markerLit);
    // Read after the marker is pushed, so it is the literal's own index: with 7 entries before,
    // the marker goes to 7 and the literal to 8.
    uint32_t pos = static_cast<uint32_t>(model.trail.size);
    model.trail.push(l);
    model.assignTrue(l);
    VarInfo& vi = model.varInfo[static_cast<int32_t>(litVar(l))];
    vi.reason = noReason;
    vi.level = model.decisionLevel;
    vi.trailPos = pos;
    vi.phase = static_cast<uint8_t>(l & 1);
    tSolverSetTrue(l);
}

void SATSolver::setTrueDueToReason(Lit l, Reason r) {
    // Unlike a decision, an implied literal opens no level: it gets no marker and belongs to the
    // current decision level.
    uint32_t pos = static_cast<uint32_t>(model.trail.size);
    model.trail.push(l);
    model.assignTrue(l);
    VarInfo& vi = model.varInfo[static_cast<int32_t>(litVar(l))];
    vi.reason = r;
    vi.level = model.decisionLevel;
    vi.trailPos = pos;
    vi.phase = static_cast<uint8_t>(l & 1);
    // A literal that the theory propagated came from there, so it is not reported back.
    if (r != theoryReason) tSolverSetTrue(l);
}

// ---- Theory link -------------------------------------------------------------------------------

// The simplex solver serves both of its kinds and stands by while no theory is selected; every
// other theory type has a solver of its own.
static int32_t theoryFamily(int32_t t) { return t == SATSolver::LAInteger || t == SATSolver::NoTheory ? SATSolver::LARational : t; }

// Out of line, as the engine's propagation loop is compiled best without it.
TheorySolver* SATSolver::activeTheory() { return theoryType != NoTheory ? theory.get() : nullptr; }

void SATSolver::setTheoryFactory(TheoryFactory f) {
    theoryFactory = std::move(f);
    buildTheory();
}

void SATSolver::buildTheory() {
    // The old solver is destroyed before the factory builds its successor. Without a factory the
    // pointer stays null and the engine runs without a theory.
    theory.reset();
    theoryBuiltFor = selectedSolver();
    if (theoryFactory) theory = theoryFactory(*this);
}

void SATSolver::selectSolver(TypeSolver t) {
    theoryType = t;
    // Changing between rational and integer arithmetic, or to no theory, stays in one family and
    // keeps the existing solver with its state.
    if (!theory || theoryFamily(t) != theoryFamily(theoryBuiltFor)) buildTheory();
    if (t == LARational || t == LAInteger) {
        selectedParams = std::make_unique<SearchParameters>();
        selectedParams->solver = this;
        selectedParams->activityIncrementFactor = t == LARational ? 1.1 : 1.05;
        selectedParams->randomDecisionMaxLevel = 10;
        // params points into selectedParams, so it must be set again whenever that object is
        // replaced.
        params = selectedParams.get();
    }
}

// Drops the weights, costs and theory data of the last problem and builds a new solver. The
// selected theory type is kept.
void SATSolver::tSolverReset() {
    buildTheory();
    numTheoryVars = 1;
    inconsistencySource = 0;
    varTheoryType.clear();
    varTheoryType.growTo(2, 0);
    varWeight.clear();
    varWeight.growTo(2, 0);
    anyVarWeight = false;
    boundWeights.clear();
    formulaWeights.clear();
    sumBoundWeights = sumFormulaWeights = 0;
    currentCost = {};
    weightValue.clear();
    weightTrail.clear();
    costConflict.clear();
    modelFound = false;
    allSATModelCount = 0;
}

void SATSolver::setVarTheoryType(unsigned v, int32_t t) {
    int32_t need = static_cast<int32_t>(v) + 1;
    // Both arrays grow here, which lets the weight setters index varWeight[v] right after calling
    // this method.
    if (varTheoryType.size < need) varTheoryType.growTo(need, 0);
    if (varWeight.size < need) varWeight.growTo(need, 0);
    varTheoryType[static_cast<int32_t>(v)] = t;
    if (static_cast<int32_t>(v) > numTheoryVars) numTheoryVars = static_cast<int32_t>(v);
}

void SATSolver::initializeTSolverAfterParsing(int n, double timeLimit) {
    if (n > numTheoryVars) numTheoryVars = n;
    if (varTheoryType.size < numTheoryVars + 1) varTheoryType.growTo(numTheoryVars + 1, 0);
    if (varWeight.size < numTheoryVars + 1) varWeight.growTo(numTheoryVars + 1, 0);
    weightValue.clear();
    // In weightValue, 255 means unassigned, 1 true and 0 false.
    weightValue.growTo(n + 1, 255);
    weightTrail.clear();
    costConflict.clear();
    // The limit holds for this preparation only, as the search's for its search.
    searchClock0 = static_cast<long>(std::clock());
    searchTime0 = static_cast<long>(std::time(nullptr));
    searchLimit = timeLimit;
    // Clearing the limit in a destructor lifts it even if the theory's preparation throws.
    struct ClearLimit {
        double& limit;
        ~ClearLimit() { limit = 0; }
    } clearLimit{searchLimit};
    if (TheorySolver* t = activeTheory()) t->initializeAfterParsing();
}

int SATSolver::newSplitVariable(TypeSolver t) {
    ++numTheoryVars;
    // The new number belongs to the variable that addNewVar creates only while numTheoryVars
    // equals the engine's variable count. The type is set first so that the variable has its
    // weight slot when it enters the heap.
    setVarTheoryType(static_cast<unsigned>(numTheoryVars), t);
    addNewVar();
    return numTheoryVars;
}

void SATSolver::tSolverSetTrue(Lit l) {
    int32_t v = static_cast<int32_t>(litVar(l));
    // A variable beyond the array, or with type 0, is purely propositional and concerns neither
    // the costs nor the theory.
    if (v >= varTheoryType.size) return;
    int32_t t = varTheoryType.data[v];
    if (t == 0) return;
    if (t == WeightVariable) weightSetTrue(l);
    else if (TheorySolver* th = activeTheory()) th->setTrue(l);
}

void SATSolver::tSolverSetBTPoint() {
    // 0 can serve as the level marker because variables count from 1 and no literal has that
    // value.
    weightTrail.push(0);
    if (TheorySolver* t = activeTheory()) t->setBTPoint();
}

void SATSolver::tSolverBacktrack(int n) {
    int markers = 0;
    // Undoes weight literals back through n markers. With a trail of a, 0, b, 0, c and n = 1, c
    // and the marker before it go while b stays.
    while (markers < n && weightTrail.size > 0) {
        Lit l = weightTrail.last();
        weightTrail.pop();
        if (l == 0) { ++markers; continue; }
        int32_t v = static_cast<int32_t>(litVar(l));
        weightValue[v] = 255;
        if (litSign(l)) {
            int64_t w = varWeight[v];
            // Mirrors weightSetTrue, so a weight must not change while its variable is assigned.
            // Formula weights are negative: w = -4 takes a formula cost of 9 back to 5.
            if (w > 0) currentCost.boundCost -= w;
            else currentCost.formulaCost += w;
        }
    }
    if (TheorySolver* t = activeTheory()) t->backtrack(n);
}

Lit SATSolver::ithInconsist(int i) {
    // This range test relies on the theory types from LARational to DLPrecReal staying contiguous
    // in the enumeration.
    if (inconsistencySource >= LARational && inconsistencySource <= DLPrecReal)
        return theory ? theory->ithInconsist(i) : 0;
    if (inconsistencySource == WeightVariable)
        return i >= 1 && i <= costConflict.size ? costConflict[i - 1] : 0;
    return 0;
}

// Checks the formula cost cap, then the lexicographic limit, then the theory. A negative result is
// minus the number of conflict literals, which are then read through ithInconsist.
int SATSolver::checkConsistency(bool atLeaf) {
    if (currentCost.formulaCost > maxFormulaCost) {
        inconsistencySource = WeightVariable;
        costConflict.clear();
        int64_t collected = 0;
        for (const WeightEntry& e : formulaWeights) {
            if (e.var < weightValue.size && weightValue[e.var] == 1) {
                costConflict.push(mkLit(static_cast<unsigned>(e.var), true));
                collected += e.weight;
            }
            // A negative cap collects every true formula-weight variable.
            if (maxFormulaCost >= 0 && collected > maxFormulaCost) break;
        }
        return -costConflict.size;
    }
    if (currentCost.exceeds(maxLexiCost)) {
        inconsistencySource = WeightVariable;
        costConflict.clear();
        Cost collected;
        for (const WeightEntry& e : boundWeights) {
            // Bound costs are collected first. If they alone exceed the limit, the loop over the
            // formula weights stops at once and the conflict names no soft formula.
            if (Cost{collected.boundCost, 0}.exceeds(maxLexiCost)) break;
            if (e.var < weightValue.size && weightValue[e.var] == 1) {
                costConflict.push(mkLit(static_cast<unsigned>(e.var), true));
                collected.boundCost += e.weight;
            }
        }
        for (const WeightEntry& e : formulaWeights) {
            if (collected.exceeds(maxLexiCost)) break;
            if (e.var < weightValue.size && weightValue[e.var] == 1) {
                costConflict.push(mkLit(static_cast<unsigned>(e.var), true));
                collected.formulaCost += e.weight;
            }
        }
        return -costConflict.size;
    }
    TheorySolver* theory = activeTheory();
    if (!theory) return 0;
    int r = theory->checkConsistency(atLeaf);
    // Remembered so that ithInconsist asks the theory and not the cost conflict.
    if (r < 0) inconsistencySource = theoryType;
    return r;
}

// ---- Weights and costs -------------------------------------------------------------------------

namespace {
int64_t checkedAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) support::fatalRaw("Sum of weights exceeds the 64-bit range");
    return r;
}
}  // namespace

void SATSolver::setFormulaWeight(int v, int64_t w) {
    if (w <= 0) support::fatalRaw("Weight of a soft formula must be positive, got " + std::to_string(w));
    // The total is checked at declaration, which spares the running costs an overflow test of
    // their own during search.
    sumFormulaWeights = checkedAdd(sumFormulaWeights, w);
    setVarTheoryType(static_cast<unsigned>(v), WeightVariable);
    formulaWeights.push_back({w, v});
    // The sign tells the two kinds apart: negative for a soft formula, positive for a bound. There
    // is one slot per variable, so a variable should be given one weight.
    varWeight[v] = -w;
    anyVarWeight = true;
}

void SATSolver::setBoundWeight(int v, int64_t w) {
    if (w <= 0) support::fatalRaw("Weight of a bound must be positive, got " + std::to_string(w));
    sumBoundWeights = checkedAdd(sumBoundWeights, w);
    setVarTheoryType(static_cast<unsigned>(v), WeightVariable);
    boundWeights.push_back({w, v});
    varWeight[v] = w;
    anyVarWeight = true;
}

void SATSolver::weightSetTrue(Lit l) {
    int32_t v = static_cast<int32_t>(litVar(l));
    // Literals can be set before initializeTSolverAfterParsing has sized the array.
    if (weightValue.size <= v) weightValue.growTo(v + 1, 255);
    weightValue[v] = static_cast<uint8_t>(l & 1);
    weightTrail.push(l);
    // A weight is paid when its variable is true. For a formula weight stored as -4, subtracting
    // it adds 4 to the formula cost.
    if (litSign(l)) {
        int64_t w = varWeight[v];
        // Each sum is bounded by the checked sum of all declared weights.
        if (w > 0) currentCost.boundCost += w;
        else currentCost.formulaCost -= w;
    }
}

bool SATSolver::nextCostBound(const Cost& c, Cost& next) const {
    // Derives the next tighter limit from a cost just found. With formula weights summing to 10, a
    // cost of (3, 4) gives (3, 3) and (3, 0) gives (2, 10). A stopLess of 5 treats the 4 as good
    // enough, so (3, 4) also gives (2, 10).
    if (c.formulaCost == 0 || (stopLess != 0 && c.formulaCost < stopLess)) next = {c.boundCost - 1, sumFormulaWeights};
    else next = {c.boundCost, c.formulaCost - 1};
    // From (0, 0) the bound part would fall to -1, and false reports that no lower cost is left to
    // try.
    return next.boundCost >= 0 && next.formulaCost >= 0;
}

void SATSolver::setOMTOn() {
    omtOn = true;
    omtOptimumFound = false;
    omtOptimumFits = true;
    omtOptimumText.clear();
    if (theory) theory->setOptimisation(true);
}

void SATSolver::setOMTOff() {
    // The optimum found so far is kept and can still be read after optimisation is switched off.
    omtOn = false;
    if (theory) theory->setOptimisation(false);
}

void SATSolver::allowAllSolutionsWithCostEqualToLowerBound(bool b) {
    if (theory) theory->allowAllMinSolutions(b);
}

// ---- Models ------------------------------------------------------------------------------------

void SATSolver::setStoreIntermediateModelsOn(const std::vector<unsigned>& vars, const std::vector<Term>& terms) {
    varsToStore = vars;
    termsToStore = terms;
}

std::string SATSolver::LAValue(const std::string& name) {
    TheorySolver* t = activeTheory();
    return t ? t->value(name) : std::string();
}

Lit SATSolver::abstractLiteral(TermsDB& db, Term atom, int freshVar) {
    TheorySolver* t = activeTheory();
    Lit l = t ? t->abstractLiteral(db, atom, freshVar) : 0;
    // The variable becomes a theory variable only if the returned literal is built on it; an
    // answer on another variable leaves freshVar untouched.
    if (l != 0 && static_cast<int>(litVar(l)) == freshVar) setVarTheoryType(static_cast<unsigned>(freshVar), theoryType);
    return l;
}

void SATSolver::storeModel() {
    storedBoolValues.clear();
    for (unsigned v : varsToStore) {
        // An unassigned variable, or a number outside the engine's range, is stored as false.
        bool value = v >= 1 && v <= model.numVars && model.isTrue(mkLit(v, true));
        storedBoolValues.push_back({static_cast<int32_t>(v), value});
    }
    storedTermValues.clear();
    for (Term t : termsToStore) {
        std::string name = termsDB ? termsDB->topSymbol(t) : std::string();
        // While optimising, the value comes from the optimum the theory holds and not from its
        // current assignment.
        storedTermValues.push_back({t, omtOn && theory ? theory->optimalValue(name) : LAValue(name)});
    }
}

// ---- Proof mode --------------------------------------------------------------------------------

void SATSolver::setProofModeOn(const std::string& base) {
    // Records made earlier are reset when proof mode comes back on, because reset() skips them
    // while it is off. A repeated call in proof mode keeps them, and base matters only on
    // creation.
    if (!coresInfo) coresInfo = std::make_unique<CoresInfo>(static_cast<int>(model.numVars), base);
    else if (!proofMode) coresInfo->reset(static_cast<int>(model.numVars));
    proofMode = true;
}

}  // namespace sindral
