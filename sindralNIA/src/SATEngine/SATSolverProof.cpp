// Proof traces of the SAT engine: the trace writer and the trace lines the search writes.

#include "sindral/SATEngine/SATSolver.hpp"

#include "support/Fatal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace sindral {

// ---- IdsHash -----------------------------------------------------------------------------------

void IdsHash::add(Lit a, Lit b, int id) {
    // Records are filed under the smaller literal, so the order of the arguments does not matter:
    // literals 7 and 4 land in lists[4] as the pair (7, id), and binClauseId looks there for
    // either order. A repeated pair is appended, not replaced.
    Lit lo = std::min(a, b), hi = std::max(a, b);
    if (static_cast<size_t>(lo) >= lists.size()) lists.resize(static_cast<size_t>(lo) + 1);
    lists[static_cast<size_t>(lo)].emplace_back(hi, id);
}

int IdsHash::binClauseId(Lit a, Lit b) const {
    Lit lo = std::min(a, b), hi = std::max(a, b);
    if (static_cast<size_t>(lo) < lists.size()) {
        const auto& list = lists[static_cast<size_t>(lo)];
        // Newest records first.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->first == hi) return it->second;
    }
    auto text = [](Lit l) { return (litSign(l) ? "" : "-") + std::to_string(litVar(l)); };
    std::cout << "Clause " << text(lo) << ' ' << text(hi) << " not found" << std::endl;
    // Callers pass this 0 on to addNewParent, which ignores it, so a failed lookup leaves a parent
    // out of the trace and does not stop the search.
    return 0;
}

// ---- CoresInfo ---------------------------------------------------------------------------------

CoresInfo::CoresInfo(int nVars, const std::string& base) : baseName(base) {
    parents.reserve(500);
    literals.reserve(500);
    varCount = nVars;
    // Indexed by literal, with two entries for each variable from 0 to nVars: 3 variables need 8.
    // addNewVar keeps this size by pushing two zeros, and 0 means that no unit has been traced.
    unitClauseId.growTo(2 * nVars + 2, 0);
    binaryClauseIds.reset(2 * nVars + 2);
    openFiles(false);
}

CoresInfo::~CoresInfo() {
    closeFiles();
}

// Mode "w" empties whatever the two paths held. The flag only selects the wording of the fatal
// message.
void CoresInfo::openFiles(bool second) {
    closeFiles();
    std::string trc = tracePath() + ".trc", input = tracePath() + ".input";
    traceFile = std::fopen(trc.c_str(), "w");
    if (traceFile == nullptr)
        support::fatalRaw(second ? std::string("(coresInfo) Error when opening trace file (2)")
                                 : "(coresInfo) Error when opening trace file " + trc);
    inputFile = std::fopen(input.c_str(), "w");
    if (inputFile == nullptr)
        support::fatalRaw(second ? std::string("(coresInfo) Error when opening inputAndTLemmas file (2)")
                                 : "(coresInfo) Error when opening inputAndTLemmas file " + input);
    // The buffer has to be set before the first write to the stream. With 1 MiB of full buffering,
    // lines reach the disk late, hence flush and closeFiles.
    std::setvbuf(traceFile, nullptr, _IOFBF, 1 << 20);
}

// Nulling the handles makes a second call harmless and turns the later write methods into no-ops,
// since they test traceFile first.
void CoresInfo::closeFiles() {
    if (traceFile) { std::fclose(traceFile); traceFile = nullptr; }
    if (inputFile) { std::fclose(inputFile); inputFile = nullptr; }
}

void CoresInfo::flush() {
    if (traceFile) std::fflush(traceFile);
    if (inputFile) std::fflush(inputFile);
}

void CoresInfo::reset(int nVars) {
    varCount = nVars;
    unitClauseId.clear();
    unitClauseId.growTo(2 * nVars + 2, 0);
    binaryClauseIds.reset(2 * nVars + 2);
    lastClauseId = 0;
    parents.clear();
    literals.clear();
    openFiles(true);
}

void CoresInfo::addNewVar() {
    ++varCount;
    unitClauseId.push(0);
    unitClauseId.push(0);
    binaryClauseIds.addNewVar();
}

namespace {
void writeLit(std::FILE* f, Lit l) { std::fprintf(f, litSign(l) ? " %u" : " -%u", litVar(l)); }
}  // namespace

// Clause 7 with literals 3 and -5 becomes "7 3 -5 0 0" in the trace, where the second 0 closes an
// empty parent list, and "7 3 -5 0" in the input file. Testing one handle is enough because both
// are opened and closed together.
void CoresInfo::writeInputClause(unsigned id) {
    if (traceFile == nullptr) return;
    std::fprintf(traceFile, "%u", id);
    std::fprintf(inputFile, "%u", id);
    for (Lit l : literals) {
        writeLit(traceFile, l);
        writeLit(inputFile, l);
    }
    std::fputs(" 0 0\n", traceFile);
    std::fputs(" 0\n", inputFile);
}

// A derived clause is written without its literals: id 9 with parents 4 and 7 gives "9 * 4 7 0".
void CoresInfo::writeParentsToTrace(unsigned id) {
    if (traceFile == nullptr) return;
    std::fprintf(traceFile, "%u *", id);
    for (unsigned p : parents) std::fprintf(traceFile, " %u", p);
    std::fputs(" 0\n", traceFile);
}

void CoresInfo::addNewParent(unsigned id) {
    // Id 0 stands for no clause (a literal whose unit was never traced).
    if (id == 0 || std::find(parents.begin(), parents.end(), id) != parents.end()) return;
    parents.push_back(id);
}

void CoresInfo::addNewLiteral(Lit l) {
    if (std::find(literals.begin(), literals.end(), l) == literals.end()) literals.push_back(l);
}

// ---- Trace lines of the search -----------------------------------------------------------------

unsigned SATSolver::finishDerivation() {
    auto& P = coresInfo->parents;
    // With a single parent nothing was resolved, so the clause is that parent and keeps its id; no
    // line is written and no number is used up.
    if (P.size() == 1) return P[0];
    unsigned id = static_cast<unsigned>(++coresInfo->lastClauseId);
    coresInfo->writeParentsToTrace(id);
    return id;
}

// Resolves the reason clause of l with the units of its other literals. Those are false at level
// 0, so their negations must have been traced earlier, which holds when units are traced in trail
// order. The result is true for a theory reason, which adds no parents here.
bool SATSolver::addParentsForUnitAtDlZero(Lit l) {
    Reason r = model.varInfo[static_cast<int32_t>(litVar(l))].reason;
    if (isBinaryReason(r)) {
        Lit m = binaryReasonLit(r);
        coresInfo->addNewParent(static_cast<unsigned>(coresInfo->binaryClauseIds.binClauseId(l, m)));
        coresInfo->addNewParent(static_cast<unsigned>(coresInfo->unitClauseId[negLit(m)]));
        return false;
    }
    if (isClauseReason(r)) {
        auto* c = reinterpret_cast<ClauseObject*>(r);
        coresInfo->addNewParent(c->id);
        for (int i = 0; i < c->numLits(); ++i)
            if (c->lits()[i] != l) coresInfo->addNewParent(static_cast<unsigned>(coresInfo->unitClauseId[negLit(c->lits()[i])]));
        return false;
    }
    return r == theoryReason;
}

void SATSolver::writeTraceForUnitAtDLZero(Lit l) {
    coresInfo->parents.clear();
    addParentsForUnitAtDlZero(l);
    coresInfo->unitClauseId[l] = static_cast<int32_t>(finishDerivation());
}

void SATSolver::writeTraceForTheoryUnitAtDLZero(Lit l) {
    int m = explain(l);
    // The lemma says that the explaining literals imply l, so they enter negated. It is written as
    // an input clause because no other clause derives it.
    coresInfo->literals.clear();
    for (int i = 1; i <= m; ++i) coresInfo->addNewLiteral(negLit(ithExplain(i)));
    coresInfo->addNewLiteral(l);
    unsigned lemmaId = static_cast<unsigned>(++coresInfo->lastClauseId);
    coresInfo->writeInputClause(lemmaId);
    coresInfo->parents.clear();
    // The unit is the lemma resolved with the units of the explaining literals. With an empty
    // explanation the lemma is the only parent, and finishDerivation returns its id.
    coresInfo->addNewParent(lemmaId);
    for (int i = 1; i <= m; ++i)
        coresInfo->addNewParent(static_cast<unsigned>(coresInfo->unitClauseId[ithExplain(i)]));
    coresInfo->unitClauseId[l] = static_cast<int32_t>(finishDerivation());
}

void SATSolver::writeTheoryConflictLemma(int n) {
    coresInfo->literals.clear();
    for (int i = 1; i <= n; ++i) coresInfo->addNewLiteral(negLit(ithInconsist(i)));
    unsigned id = static_cast<unsigned>(++coresInfo->lastClauseId);
    coresInfo->writeInputClause(id);
    // The conflict lemma starts a new derivation, to which conflict analysis then adds parents.
    coresInfo->parents.clear();
    coresInfo->addNewParent(id);
}

// Called in the middle of conflict analysis, so unlike the conflict lemma it must leave the
// parents collected so far in place and only append its own id.
void SATSolver::writeTheoryReasonLemma(Lit l, int m) {
    coresInfo->literals.clear();
    for (int i = 1; i <= m; ++i) coresInfo->addNewLiteral(negLit(ithExplain(i)));
    coresInfo->addNewLiteral(l);
    unsigned id = static_cast<unsigned>(++coresInfo->lastClauseId);
    coresInfo->writeInputClause(id);
    coresInfo->addNewParent(id);
}

void SATSolver::writeTraceForEmptyClause() {
    auto& P = coresInfo->parents;
    if (levelZeroConflict != nullptr) {
        P.clear();
        coresInfo->addNewParent(levelZeroConflict->id);
        const Lit* L = levelZeroConflict->lits();
        for (int i = 0; i < levelZeroConflict->numLits(); ++i)
            coresInfo->addNewParent(static_cast<unsigned>(coresInfo->unitClauseId[negLit(L[i])]));
    } else if (stats.initialClauses > 0) {
        // For a theory conflict at level 0, startOnTheoryConflict has just numbered the lemma, so
        // the last id is the lemma's. Resolving it with the units of the inconsistent literals
        // leaves the empty clause.
        P.clear();
        coresInfo->addNewParent(static_cast<unsigned>(coresInfo->lastClauseId));
        for (int j = 1; j <= levelZeroTheoryConflictSize; ++j)
            coresInfo->addNewParent(static_cast<unsigned>(coresInfo->unitClauseId[ithInconsist(j)]));
    } else {
        coresInfo->flush();
        return;
    }
    finishDerivation();
    // The empty clause ends the trace; with the handles null, later write calls do nothing.
    coresInfo->closeFiles();
}

}  // namespace sindral
