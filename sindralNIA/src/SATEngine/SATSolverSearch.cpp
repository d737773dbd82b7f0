// The search of the SAT engine: propagation, backjumping, conflict analysis with lemma
// shortening, decisions, restarts, lemma clean-up and the search loop with costs.

#include "sindral/SATEngine/SATSolver.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace sindral {

// ---- Propagation -------------------------------------------------------------------------------

bool SATSolver::unitPropWBinClausesConflict() {
    // Binary clauses have their own trail cursor, so they can run ahead of the longer clauses. The
    // implied list of t ends with literal 0.
    vec<Lit>& trail = model.trail;
    while (model.last2Propagated < trail.size - 1) {
        Lit t = trail.data[++model.last2Propagated];
        if (t == model.markerLit) continue;
        for (const Lit* p = binClauses.getFirstBinImpliedLit(t); *p != 0; ++p) {
            Lit x = *p;
            uint8_t v = model.value(x);
            if (v == valUndef) {
                // A binary reason stores the other literal of the clause, which is false while x
                // is true. Conflict analysis rebuilds the clause from that literal and x.
                setTrueDueToReason(x, binaryReason(negLit(t)));
                if (proofMode && model.decisionLevel == 0) writeTraceForUnitAtDLZero(x);
            } else if (v == valFalse) {
                // The conflict is presented as a clause by filling a record owned by the solver.
                // The next binary conflict overwrites it, so it must be used before propagation
                // resumes.
                conflictRecord.header.size = 2;
                conflictRecord.lits[0] = x;
                conflictRecord.lits[1] = negLit(t);
                conflictRecord.header.id =
                    proofMode ? static_cast<uint32_t>(coresInfo->binaryClauseIds.binClauseId(x, negLit(t))) : 0;
                return true;
            }
        }
    }
    return false;
}

// Runs the cheap binary clauses to their end first, then visits the longer clauses that watch a
// literal which has become false. Watches sit on the first two literals of a clause. Returns the
// falsified clause, or null once both cursors reach the end of the trail.
ClauseObject* SATSolver::unitPropagate() {
    if (unitPropWBinClausesConflict()) return conflictRecord.clause();
    vec<Lit>& trail = model.trail;
    uint8_t* values = model.values.data;
    WatchList* watches = clauses.watches.data;
    // How far ahead the walk asks for clauses: a visit waits for its clause's cache line, so
    // several lines are on their way while one is examined.
    constexpr int32_t lookahead = 6;
    while (model.lastNPropagated < trail.size - 1) {
        Lit t = trail.data[++model.lastNPropagated];
        if (t == model.markerLit) continue;
        Lit f = negLit(t);
        // The flag shares the byte with the literal's value and tells that its watch list may be
        // non-empty, so most work is avoided without touching the list. This is why values read
        // here are masked with 3.
        if ((values[f] & watchFlag) == 0) continue;
        // The list is walked from its head (the last entry) down; the clauses that stay are
        // gathered at the top in their order, [kept, end), and moved down when the walk ends.
        WatchList& ws = watches[f];
        ClauseObject** begin = ws.data;
        ClauseObject** end = begin + ws.size;
        ClauseObject** i = end;
        ClauseObject** kept = end;
        for (ClauseObject** p = end; p != begin && end - p < lookahead; ) __builtin_prefetch(*--p);
        ClauseObject* conflict = nullptr;
        while (i != begin) {
            ClauseObject* c = *--i;
            if (i - begin >= lookahead) __builtin_prefetch(*(i - lookahead));
            Lit* L = c->lits();
            int fi = L[0] == f ? 0 : 1;
            int n = c->size;
            int j = 2;
            while (j < n && (values[L[j]] & 3) == valFalse) ++j;
            if (j < n) {
                // Move the watch from f to the first literal that is not false.
                Lit k = L[j];
                L[j] = f;
                L[fi] = k;
                // The new watch k is not false and so differs from f; the push cannot move the
                // list being walked.
                watches[k].push(c);
                values[k] |= watchFlag;
                continue;
            }
            *--kept = c;
            Lit o = L[1 - fi];
            uint8_t ov = values[o] & 3;
            // All other literals are false, so the second watch decides: false is a conflict,
            // undefined is a unit, true leaves nothing to do. The clause was kept before this
            // test, so leaving the loop early does not lose it.
            if (ov == valFalse) { conflict = c; break; }
            if (ov == valUndef) {
                ++stats.unitProps;
                setTrueDueToReason(o, reinterpret_cast<Reason>(c));
                if (proofMode && model.decisionLevel == 0) writeTraceForUnitAtDLZero(o);
                // Each new unit is followed through the binary clauses at once, before the next
                // long clause is examined.
                if (unitPropWBinClausesConflict()) { conflict = conflictRecord.clause(); break; }
            }
        }
        // The clauses not visited, [begin, i), stay below the kept ones.
        int32_t numKept = static_cast<int32_t>(end - kept);
        // With 10 clauses, a stop at index 4 and 3 kept at indexes 7 to 9, those 3 move to indexes
        // 4 to 6 and the size becomes 7. The ranges may overlap, hence memmove.
        if (kept != i) std::memmove(i, kept, static_cast<size_t>(numKept) * sizeof(ClauseObject*));
        ws.size = static_cast<int32_t>(i - begin) + numKept;
        if (conflict != nullptr) return conflict;
        if (ws.size == 0) values[f] &= static_cast<uint8_t>(~watchFlag);
    }
    return nullptr;
}

// Alternates clause propagation and theory until neither adds a literal. True means a conflict
// whose literals are ready for nextConflictLiteral; false means the caller may go on to decide.
// The theory is asked only when the clauses are at rest, and each theory consequence sends control
// back to the clauses.
bool SATSolver::propagate() {
    for (;;) {
        if (ClauseObject* c = unitPropagate()) {
            startOnClause(c, true);
            // Kept for writeTraceForEmptyClause, which resolves this clause with the level 0
            // units.
            if (model.decisionLevel == 0) levelZeroConflict = c;
            return true;
        }
        int r = checkConsistency(false);
        // A negative result carries the number of inconsistent literals: -3 means three of them,
        // read through ithInconsist from index 1.
        if (r < 0) {
            startOnTheoryConflictAnywhere(-r);
            return true;
        }
        if (r >= theorySplitPending) {
            prioritiseSplit(r);
            return false;
        }
        if (r == theoryNotExamined) return false;
        int n = theoryPropagate(1);
        if (n <= 0) return false;
        bool assigned = false;
        for (int j = 1; j <= n; ++j) {
            Lit l = ithConseq(j);
            // A consequence may already have a value, for instance from an earlier one in the same
            // batch. If none was new, another round would change nothing, so the loop ends.
            if (!model.isUndef(l)) continue;
            setTrueDueToReason(l, theoryReason);
            ++stats.theoryProps;
            if (proofMode && model.decisionLevel == 0) writeTraceForTheoryUnitAtDLZero(l);
            assigned = true;
        }
        if (!assigned) return false;
    }
}

// The target must not lie above the current level, because the difference is unsigned. The theory
// is told how many levels go before the trail is cut. Each marker popped closes one level, so
// going from 5 to 3 stops after two markers and leaves all literals of level 3 assigned.
void SATSolver::backjumpToDL(unsigned level) {
    unsigned d = model.decisionLevel;
    tSolverBacktrack(static_cast<int>(d - level));
    unsigned popped = 0;
    vec<Lit>& trail = model.trail;
    while (popped < d - level) {
        Lit l = trail.last();
        trail.pop();
        if (l == model.markerLit) {
            ++popped;
            --model.decisionLevel;
            // What remains below a marker was already propagated before that decision, so both
            // cursors restart at the end of the shortened trail.
            model.last2Propagated = model.lastNPropagated = trail.size - 1;
        } else {
            model.unassign(litVar(l));
            // Decisions remove variables from the heap, so a variable that loses its value has to
            // be put back or it could not be chosen again.
            heap.insertOrUpdate(litVar(l));
        }
    }
}

// ---- Decisions ---------------------------------------------------------------------------------

void SATSolver::scaleActivities() {
    // The divisor is a twentieth of the largest double, so an activity at that maximum comes down
    // to about 20. Results below the smallest normal double become 0.
    constexpr double divisor = 8.988465674311579e306;
    constexpr double smallest = 2.2250738585072014e-308;
    for (int32_t v = 1; v < activities.size; ++v) {
        double a = activities[v] / divisor;
        activities[v] = a < smallest ? 0.0 : a;
    }
    // Scaling is monotone, so rescaling the keys keeps the heap ordered and comparable with new
    // keys.
    heap.rescaleKeys(divisor, smallest);
    params->activityIncrement = params->initialActivityIncrement;
}

void SATSolver::heuristicsIncrease(Lit l) {
    int32_t v = static_cast<int32_t>(litVar(l));
    double a = activities.data[v] + params->activityIncrement;
    // An overflowing sum is infinite and compares greater than the maximum. It is not stored: all
    // activities are scaled down, the increment is reset, and the sum is taken again with the new
    // values.
    if (a > std::numeric_limits<double>::max()) {
        scaleActivities();
        a = params->activityIncrement + activities.data[v];
    }
    activities.data[v] = a;
    // An assigned variable needs no heap update now; unassigning it inserts it with its current
    // activity.
    if (!model.isAssigned(static_cast<unsigned>(v))) heap.insertOrUpdate(static_cast<unsigned>(v));
}

bool SATSolver::chooseDecisionPolarity(unsigned v) const {
    // The first rule that applies wins: weight variables are tried false, then come level parity,
    // the saved phase and the fixed default.
    if (isWeightVar(static_cast<int>(v))) return false;
    if (params->polarityByLevelParity) return (model.decisionLevel & 1) != 0;
    if (params->phaseSaving) return model.varInfo[static_cast<int32_t>(v)].phase != 0;
    return params->defaultPolarity != 0;
}

Lit SATSolver::getNextDecisionLiteral() {
    unsigned n = model.numVars;
    if (n == 0) return 0;
    unsigned v = 0;
    if (model.decisionLevel < params->randomDecisionMaxLevel &&
        stats.decisions % params->randomDecisionPeriod == 0) {
        // Starts at a random variable and steps cyclically through 1 to n, where n wraps to 1,
        // until one is unassigned. If none is found, v stays 0 and the heap is asked.
        unsigned c = static_cast<unsigned>(random() % n) + 1;
        for (unsigned i = 0; i <= n; ++i) {
            if (!model.isAssigned(c)) { v = c; break; }
            c = c % n + 1;
        }
    }
    while (v == 0) {
        // The heap may still hold variables assigned by propagation; they are discarded here. An
        // empty heap returns 0, which the search loop takes as a leaf.
        unsigned x = heap.removeMax();
        if (x == 0) return 0;
        if (!model.isAssigned(x)) v = x;
    }
    ++stats.decisions;
    return mkLit(v, chooseDecisionPolarity(v));
}

// ---- Conflict analysis -------------------------------------------------------------------------

void SATSolver::startOnClause(ClauseObject* c, bool newConflict) {
    // Parents are cleared only for a new conflict. When the clause is a reason met during
    // analysis, it joins the derivation already under way.
    if (newConflict) {
        theoryPropagationInConflict = false;
        if (proofMode) coresInfo->parents.clear();
    }
    if (c->usage != inputUsage) ++c->usage;
    if (proofMode) coresInfo->addNewParent(c->id);
    currentUsage = FromClause;
    cl = c;
    nextIdxToGive = 0;
    litsRemaining = c->numLits();
}

void SATSolver::startOnTheoryConflict(int n) {
    ++stats.theoryInconsistencies;
    theoryPropagationInConflict = false;
    if (proofMode) writeTheoryConflictLemma(n);
    currentUsage = FromInconsistency;
    nextIdxToGive = 1;
    litsRemaining = n;
    // A theory conflict may lie wholly below the current level. Conflict analysis needs a literal
    // of the current level, so the engine first drops to the highest level among the inconsistent
    // literals.
    unsigned top = 0;
    for (int i = 1; i <= n; ++i) {
        unsigned lv = model.varInfo[static_cast<int32_t>(litVar(ithInconsist(i)))].level;
        if (lv > top) top = lv;
    }
    backjumpToDL(top);
}

void SATSolver::startOnTheoryConflictAnywhere(int n) {
    startOnTheoryConflict(n);
    if (model.decisionLevel == 0 && proofMode) {
        levelZeroConflict = nullptr;
        levelZeroTheoryConflictSize = n;
    }
}

void SATSolver::prioritiseSplit(int r) {
    // The priority is raised r - 1 times, so a larger result pushes the split variable harder: r =
    // 3 raises it twice.
    unsigned v = litVar(ithSplit());
    for (int i = 1; i < r; ++i) heap.giveHighestPriority(v);
}

void SATSolver::recordModel() {
    modelFound = true;
    modelCost = currentCost;
    storeModel();
}

// Loads the clause that implied l as the next source of literals. Binary reasons are rebuilt in a
// solver-owned record, theory reasons are explained only now on demand, and clause reasons are
// read in place.
void SATSolver::startOnReason(Lit l) {
    Reason r = model.varInfo[static_cast<int32_t>(litVar(l))].reason;
    if (isBinaryReason(r)) {
        Lit m = binaryReasonLit(r);
        binReasonClause.lits[0] = l;
        binReasonClause.lits[1] = m;
        binReasonClause.header.size = 2;
        if (proofMode) coresInfo->addNewParent(static_cast<unsigned>(coresInfo->binaryClauseIds.binClauseId(l, m)));
        currentUsage = FromClause;
        cl = binReasonClause.clause();
        nextIdxToGive = 0;
        litsRemaining = 2;
    } else if (r == theoryReason) {
        // Counts a conflict once, however many theory reasons its analysis meets.
        if (!theoryPropagationInConflict) {
            ++stats.conflictsWithTProps;
            theoryPropagationInConflict = true;
        }
        int m = explain(l);
        if (proofMode) writeTheoryReasonLemma(l, m);
        currentUsage = FromExplanation;
        nextIdxToGive = 1;
        litsRemaining = m;
    } else if (isClauseReason(r)) {
        startOnClause(reinterpret_cast<ClauseObject*>(r), false);
    } else {
        throw std::logic_error("conflict analysis met a literal without a reason");
    }
}

// Gives analysis one stream of false literals whatever the source, ending with 0. Explanations and
// inconsistencies are sets of true literals numbered from 1, so they are negated; clauses are
// numbered from 0 and already false.
Lit SATSolver::nextConflictLiteral() {
    if (litsRemaining == 0) return 0;
    --litsRemaining;
    switch (currentUsage) {
        case FromClause:      return cl->lits()[nextIdxToGive++];
        case FromExplanation: return negLit(ithExplain(nextIdxToGive++));
        case FromBlockingClause: return blockingClause[nextIdxToGive++];
        default:              return negLit(ithInconsist(nextIdxToGive++));
    }
}

// Resolves the conflict backwards along the trail until one literal of the current level is left,
// and learns the clause that forces its negation. It must not be called at level 0, and the
// conflict must contain a literal of the current level, or the walk reaches the marker and throws.
void SATSolver::conflictAnalysis() {
    ++stats.conflicts;
    ++stats.conflictsSinceRestart;
    ++stats.conflictsSinceCleanup;
    // Growing the increment makes later conflicts weigh more, which has the effect of decaying the
    // older activities without touching them.
    params->activityIncrement *= params->activityIncrementFactor;

    const unsigned current = model.decisionLevel;
    unsigned pathCount = 0, size = 1;
    Lit resolved = 0, p = 0;
    vec<Lit>& trail = model.trail;
    for (;;) {
        for (Lit f; (f = nextConflictLiteral()) != 0;) {
            heuristicsIncrease(f);
            // A clause reason contains the literal it implied, which has just been resolved away.
            // Its activity is still raised, but it must not be counted again.
            if (f == resolved) continue;
            unsigned v = litVar(f);
            const VarInfo& vi = model.varInfo.data[v];
            // Literals of the current level are only counted, since they will be resolved; those
            // of lower levels go into the lemma from index 1, leaving index 0 free. Marks keep a
            // variable from entering twice. Level 0 literals are false for good and are dropped,
            // which the proof must justify with their units.
            if (vi.level == current && !marks.isMarked(v)) {
                marks.mark(v);
                ++pathCount;
            } else if (!marks.isMarked(v) && vi.level > 0) {
                marks.mark(v);
                lemma.data[size++] = f;
            } else if (vi.level == 0 && proofMode) {
                coresInfo->addNewParent(static_cast<unsigned>(coresInfo->unitClauseId[negLit(f)]));
            }
        }
        // Unassign the current level down to the next marked literal.
        for (;;) {
            p = trail.last();
            if (p == model.markerLit) throw std::logic_error("conflict without a literal of the current level");
            trail.pop();
            unsigned v = litVar(p);
            model.unassign(v);
            heap.insertOrUpdate(v);
            if (marks.isMarked(v)) break;
        }
        marks.unmark(litVar(p));
        // Pops go in reverse trail order, so each marked literal is met after everything it
        // implied. With three marked literals of this level, two are replaced by their reasons and
        // the third ends the loop.
        if (--pathCount == 0) break;
        startOnReason(p);
        resolved = p;
    }

    lemma.data[0] = negLit(p);
    // Finds the level to jump to, the highest among the other literals. For levels 7, 3 and 5 this
    // gives level 5 at index 2, where the lemma has only its first literal unassigned. A lemma of
    // one literal leaves level 0.
    unsigned maxLevel = 0, maxIndex = 0;
    for (unsigned i = 0; i < size; ++i) {
        Lit x = lemma.data[i];
        lemmaCopy.data[i] = x;
        if (i == 0) continue;
        unsigned v = litVar(x);
        marks.unmark(v);
        unsigned lv = model.varInfo.data[v].level;
        if (lv > maxLevel) { maxLevel = lv; maxIndex = i; }
    }
    // Shortening performs resolutions that add no parents, so a shortened lemma would not match
    // its derivation. Proof mode therefore learns the full lemma.
    if (proofMode) {
        learnLemmaAndBackjump(lemmaCopy, size, maxLevel, maxIndex);
    } else {
        unsigned outSize = 0;
        shortenLemma(size, outSize, maxLevel, maxIndex);
        learnLemmaAndBackjump(lemma, outSize, maxLevel, maxIndex);
    }
}

// Appends to the work list (the buffer from wEnd on) the false literals of the reason of the true
// literal -y whose variables are unmarked and above level 0, marking them.
bool SATSolver::expandForShortening(Lit y, int32_t& wEnd) {
    int32_t start = wEnd;
    Lit* W = shortenBuffer.data;
    auto consider = [&](Lit q) {
        unsigned v = litVar(q);
        if (!marks.isMarked(v) && model.varInfo.data[v].level > 0) {
            marks.mark(v);
            W[wEnd++] = q;
        }
    };
    Reason r = model.varInfo.data[litVar(y)].reason;
    if (r == theoryReason) {
        // The literal y is false, so it is the negation that the theory propagated and can
        // explain.
        int m = explain(negLit(y));
        for (int i = 1; i <= m; ++i) consider(negLit(ithExplain(i)));
    } else if (isBinaryReason(r)) {
        consider(binaryReasonLit(r));
    } else if (isClauseReason(r)) {
        auto* c = reinterpret_cast<ClauseObject*>(r);
        const Lit* L = c->lits();
        for (int i = 0; i < c->numLits(); ++i) consider(L[i]);
    }
    return wEnd > start;
}

void SATSolver::shortenLemma(unsigned s, unsigned& outSize, unsigned& maxLevel, unsigned& maxIndex) {
    // The work list may meet every variable once more after redundant literals were dropped.
    shortenBuffer.growTo(static_cast<int32_t>(s + model.numVars + 2), 0);
    Lit* L = shortenBuffer.data;
    const VarInfo* info = model.varInfo.data;
    for (unsigned i = 0; i < s; ++i) {
        L[i] = lemmaCopy.data[i];
        marks.mark(litVar(L[i]));
    }
    // Latest assigned first: a reason contains only earlier literals, so a dropped literal is
    // never needed to judge those that follow. The literal at index 0 stays in front as the one to
    // be asserted.
    std::sort(L + 1, L + s, [info](Lit a, Lit b) { return info[litVar(a)].trailPos > info[litVar(b)].trailPos; });
    unsigned minLevel = s > 1 ? info[litVar(L[s - 1])].level : 0;
    outSize = 0;
    maxLevel = 0;
    maxIndex = 0;
    for (unsigned i = 0; i < s; ++i) {
        Lit x = L[i];
        unsigned vx = litVar(x);
        // The asserting literal and decisions cannot be dropped, because no reason clause implies
        // them from the rest.
        bool keep = i == 0 || (info[vx].reason == noReason && info[vx].level > 0);
        if (!keep) {
            int32_t wBegin = static_cast<int32_t>(s), wEnd = wBegin;
            bool redundant = true;
            if (expandForShortening(x, wEnd)) {
                for (int32_t w = wBegin; w < wEnd; ++w) {
                    unsigned vq = litVar(L[w]);
                    // A literal is redundant when tracing its reasons back meets only lemma
                    // literals and level 0. Reaching a decision outside the lemma rules that out,
                    // as does a level below all of the lemma's levels, where no lemma literal
                    // could account for it.
                    if (info[vq].level < minLevel || (info[vq].reason == noReason && info[vq].level > 0)) {
                        redundant = false;
                        break;
                    }
                    expandForShortening(L[w], wEnd);
                    L = shortenBuffer.data;
                }
            }
            // Only the marks of this trial are taken back; the lemma's own marks must stay for the
            // next literal.
            for (int32_t w = wBegin; w < wEnd; ++w) marks.unmark(litVar(L[w]));
            keep = !redundant;
        }
        if (!keep) {
            marks.unmark(vx);
            continue;
        }
        lemma.data[outSize] = x;
        // Positions shift as literals drop out, so level and index are found again. With levels 6,
        // 4, 4 and the middle one dropped, the result is size 2, level 4, index 1.
        if (outSize > 0 && info[vx].level > maxLevel) {
            maxLevel = info[vx].level;
            maxIndex = outSize;
        }
        ++outSize;
    }
    for (unsigned i = 0; i < outSize; ++i) marks.unmark(litVar(lemma.data[i]));
}

// Stores the lemma and asserts its first literal after the jump. The order matters: at the target
// level all other literals are still false, while the first has no value, so the assertion is a
// plain unit propagation.
void SATSolver::learnLemmaAndBackjump(vec<Lit>& L, unsigned s, unsigned level, unsigned index) {
    if (s == 1) {
        backjumpToDL(0);
        unsigned id = proofMode ? finishDerivation() : 0;
        setTrueDueToReason(L[0], noReason);
        // A learned unit has no reason from which its trace could be derived later, so its id is
        // entered here.
        if (proofMode) coresInfo->unitClauseId[L[0]] = static_cast<int32_t>(id);
        clauses.clearPending();
        return;
    }
    if (s == 2) {
        unsigned id = proofMode ? finishDerivation() : 0;
        if (binClauses.insertClause(L[0], L[1]) && proofMode)
            coresInfo->binaryClauseIds.add(L[0], L[1], static_cast<int>(id));
        // The second literal has the highest remaining level by itself, so no swap is needed. The
        // assertion holds even when the clause was already stored.
        backjumpToDL(level);
        setTrueDueToReason(L[0], binaryReason(L[1]));
        return;
    }
    // The second watch must be a literal of the highest remaining level. It is then unassigned no
    // later than the other false ones, so the watch stays valid after further backjumps.
    std::swap(L[1], L[static_cast<int32_t>(index)]);
    for (unsigned i = 0; i < s; ++i) clauses.addPendingLit(L[static_cast<int32_t>(i)]);
    unsigned id = proofMode ? finishDerivation() : 0;
    ClauseObject* c = clauses.addNewClause(0, false, id);
    // No clause object was obtained: the lemma is given up without asserting anything, and the
    // search loop cleans up from level 0 before the next decision.
    if (c == nullptr) {
        stats.cleanupRequested = true;
        backjumpToDL(0);
        return;
    }
    backjumpToDL(level);
    setTrueDueToReason(L[0], reinterpret_cast<Reason>(c));
}

// ---- Restarts and clean-up ---------------------------------------------------------------------

uint64_t SATSolver::luby(uint64_t k) {
    // Luby sequence for k from 1: 1, 1, 2, 1, 1, 2, 4. If k + 1 is a power of two the value is
    // half of it; otherwise k is reduced to its position in the repeated prefix. For k = 6, p is
    // 4, k becomes 3 and the result is 2.
    while (((k + 1) & k) != 0) {
        uint64_t p = uint64_t{1} << (63 - __builtin_clzll(k));
        k = k - p + 1;
    }
    return (k + 1) / 2;
}

void SATSolver::restart() {
    backjumpToDL(0);
    params->restartLimit = params->restartUnit * luby(stats.restarts + 1);
    ++stats.restarts;
    stats.conflictsSinceRestart = 0;
}

// Gives a cleaned clause its new size. At two literals it moves to the binary clauses and the
// object is marked deleted. A new proof id is needed only when literals were removed, since
// otherwise it is still the same clause.
void SATSolver::replaceOldLemma(ClauseObject* c, unsigned s, uint32_t u) {
    bool shrunk = static_cast<int>(s) < c->numLits();
    if (s == 2) {
        unsigned id = proofMode ? (shrunk ? finishDerivation() : c->id) : 0;
        Lit* L = c->lits();
        if (binClauses.insertClause(L[0], L[1]) && proofMode)
            coresInfo->binaryClauseIds.add(L[0], L[1], static_cast<int>(id));
        c->markDeleted();
        return;
    }
    if (proofMode && shrunk) c->id = finishDerivation();
    c->size = static_cast<int32_t>(s);
    c->usage = u;
}

void SATSolver::cleanClause(ClauseObject* c) {
    Lit* L = c->lits();
    int n = c->size;
    int unassigned = 0;
    for (int i = 0; i < n; ++i)
        if (model.isUndef(L[i])) ++unassigned;
    if (unassigned < 2) return;  // Only after incomplete propagation; the clause stays as it is.
    // The shorter clause is the old one resolved with the unit of each false literal removed.
    if (proofMode) {
        coresInfo->parents.clear();
        coresInfo->addNewParent(c->id);
    }
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (model.isUndef(L[i])) L[kept++] = L[i];
        else if (proofMode) coresInfo->addNewParent(static_cast<unsigned>(coresInfo->unitClauseId[negLit(L[i])]));
    }
    // Input clauses keep their special usage, while a lemma's count is halved: 5 becomes 2, then
    // 1, then 0, so a lemma that is no longer used loses its protection after a few clean-ups.
    replaceOldLemma(c, static_cast<unsigned>(kept), c->usage == inputUsage ? inputUsage : c->usage / 2);
}

// Runs at level 0, where values are final: a clause with a true literal can go and false literals
// can be cut out. The watch lists are flushed first because cutting moves literals out of the
// watched positions.
void SATSolver::doCleanup() {
    params->cleanupLimit = static_cast<uint64_t>(static_cast<double>(params->cleanupLimit) * params->cleanupLimitFactor);
    ++stats.cleanups;
    stats.conflictsSinceCleanup = 0;
    clauses.flushWatchLists();
    auto hasTrue = [this](const ClauseObject* c) {
        const Lit* L = c->lits();
        for (int i = 0; i < c->size; ++i)
            if (model.isTrue(L[i])) return true;
        return false;
    };
    for (ClauseObject* c : clauses.inputClauses) {
        if (c->isDeleted()) continue;
        if (hasTrue(c)) c->markDeleted();
        else cleanClause(c);
    }
    int64_t N = clauses.lemmas.size;
    // The last lemmasToKeep entries of the list survive whatever their use: with 1000 lemmas and
    // 300 to keep, indexes 700 and up. A negative bound keeps all. Older ones need three literals
    // or a nonzero usage.
    int64_t keepFrom = N - static_cast<int64_t>(params->lemmasToKeep);
    for (int64_t j = 0; j < N; ++j) {
        ClauseObject* c = clauses.lemmas[static_cast<int32_t>(j)];
        if (c->isDeleted()) continue;
        if (hasTrue(c)) c->markDeleted();
        else if (c->size == 3 || c->usage != 0 || j >= keepFrom) cleanClause(c);
        else c->markDeleted();
    }
    clauses.compactClauseSpace();
}

bool SATSolver::isPropAssignmentPartialModel() const {
    for (ClauseObject* c : clauses.inputClauses) {
        if (c->isDeleted()) continue;
        bool sat = false;
        for (int i = 0; i < c->size && !sat; ++i) sat = model.isTrue(c->lits()[i]);
        if (!sat) return false;
    }
    return true;
}

// ---- The search loop ---------------------------------------------------------------------------

bool SATSolver::solve(unsigned seed, double timeLimit) {
    long clock0 = static_cast<long>(std::clock());
    long time0 = static_cast<long>(std::time(nullptr));
    searchClock0 = clock0;
    searchTime0 = time0;
    searchLimit = timeLimit;
    // Checks outside a search (model queries, a later request) never run against this limit.
    struct ClearLimit {
        double& limit;
        ~ClearLimit() { limit = 0; }
    } clearLimit{searchLimit};
    stats.seed = seed;
    modelFound = false;
    random.seed(seed == 0 ? 1u : seed);

    // Status 0 means unsatisfiable and 1 satisfiable, so a problem settled beforehand skips the
    // search. True is returned for a settled problem, false when time ran out.
    if (stats.status == 0) {
        if (proofMode) writeTraceForEmptyClause();
        finishSearch(clock0, time0);
        return true;
    }
    if (stats.status == 1) {
        recordModel();
        modelCost = {};
        finishSearch(clock0, time0);
        return true;
    }
    // Also the normal end of an optimisation: once a model is recorded and the cost bound
    // tightened, this says that nothing better exists, and the recorded model stays available.
    auto endUnsatisfiable = [&]() {
        stats.status = 0;
        if (proofMode) writeTraceForEmptyClause();
        finishSearch(clock0, time0);
        return true;
    };
    auto endSatisfiable = [&]() {
        stats.status = 1;
        finishSearch(clock0, time0);
        return true;
    };
    // Reading the processor clock is a system call: the limit is looked at every 64th round.
    unsigned rounds = 0;
    try {
        for (;;) {
            // Conflicts are worked off until propagation comes to rest. Restart and clean-up
            // happen only then, so no conflict is pending when the trail is cut.
            while (propagate()) {
                if (model.decisionLevel == 0) return endUnsatisfiable();
                conflictAnalysis();
            }
            if (stats.conflictsSinceRestart >= params->restartLimit) restart();
            if (stats.cleanupRequested || stats.conflictsSinceCleanup >= params->cleanupLimit) {
                backjumpToDL(0);
                doCleanup();
                stats.cleanupRequested = false;
            }
            if ((++rounds & 63) == 0 && timeLimitPassed()) return false;
            if (Lit l = getNextDecisionLiteral()) {
                setTrueDueToDecision(l);
                continue;
            }

            // A leaf: every variable is assigned.
            int r = checkConsistency(true);
            if (omtOn && theory) {
                // The first optimum needs only a solution from the theory; afterwards a leaf
                // counts only if it lowers the objective or is another minimal solution.
                bool record = omtOptimumFound
                    ? theory->objectiveBelowRecorded() || theory->foundAnotherMinSolution()
                    : theory->solutionEverFound();
                if (record) {
                    omtOptimumFound = true;
                    theory->recordObjective();
                    omtOptimumFits = theory->objectiveValue(omtOptimum);
                    omtOptimumText = omtOptimumFits ? std::string() : theory->objectiveText();
                    recordModel();
                    // A formula cost of 7 bounds the next one by 6, while a cost of 0 puts the
                    // bound back to the full weight sum.
                    int64_t f = currentCost.formulaCost == 0 ? sumFormulaWeights : currentCost.formulaCost - 1;
                    // The search goes on until the simplex solver proves that nothing better exists
                    // (an objective at its lower bound is a conflict): an optimum of 0 or below is not
                    // the end when the lower bound is lower still.
                    if (f < 0) return endSatisfiable();
                    maxLexiCost = {currentCost.boundCost, f};
                    backjumpToDL(0);
                    continue;
                }
            }
            if (r < 0) {
                // The complete check can find a conflict that the cheaper ones missed. The engine
                // is then at the conflict's highest level, and if that is 0 no decision is left to
                // undo.
                startOnTheoryConflictAnywhere(-r);
                if (model.decisionLevel == 0) return endUnsatisfiable();
                conflictAnalysis();
                continue;
            }
            if (r >= theorySplitPending) {
                // The split variable gets priority first so that the decision right after it tends
                // to pick it. Without an unassigned variable the loop just repeats the check.
                prioritiseSplit(r);
                if (Lit d = getNextDecisionLiteral()) setTrueDueToDecision(d);
                continue;
            }
            if (allSATOn) {
                stats.solvingTime = secondsSince(clock0, time0);
                blockModel();
                // Blocking has already jumped to the highest level among the chosen variables.
                // Level 0 means their values are forced, so no other projection exists.
                if (model.decisionLevel == 0) return endUnsatisfiable();
                conflictAnalysis();
                continue;
            }
            recordModel();
            Cost next;
            // When no lower cost is possible the recorded model is optimal. Otherwise the search
            // goes on from level 0 under the tighter bound, keeping its lemmas.
            if (!nextCostBound(currentCost, next)) return endSatisfiable();
            maxLexiCost = next;
            backjumpToDL(0);
        }
    } catch (const TimeLimitReached&) {
        // A theory check ran past the limit; the engine is reset before its next search.
        return false;
    }
}

}  // namespace sindral
