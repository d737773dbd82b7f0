#pragma once
// The driver's state, shared by the files of the driver: the engine, the tables of the abstraction,
// the best model and the evaluation cache.

#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/Driver/IntegerQuotients.hpp"
#include "sindral/Driver/Preprocessing.hpp"
#include "sindral/SATEngine/SATSolver.hpp"
#include "sindral/Nonlinear/SolverNIA.hpp"
#include "sindral/Driver/ReplayLog.hpp"
#include "support/Memory.hpp"
#include "support/TempFile.hpp"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <functional>
#include <gmpxx.h>
#include <map>
#include <memory>

namespace sindral {

struct ArithmeticSolver::Impl {
    // The clause space is reserved without access until the clauses reach it, so a cap on data
    // does not count it, but one on address space does: there it takes a share of the cap.
    SATSolver                            satSolver{support::reservationSize(536870912, support::memoryLimits().addressSpace)};
    bool                                 firstSolve = true;
    TermsDB*                             termsDB = nullptr;
    std::vector<Term>                    atomOfVar;
    std::vector<Lit>                     litOfTerm;
    std::map<std::string, int>           varOfName;
    unsigned                             numVars = 0;
    unsigned                             randomSeed = 93749;
    std::vector<FormulaEntry>            formulaEntries;
    std::vector<std::pair<Term, Term>>   bestModel;
    std::map<std::string, mpq_class>     bestModelValues;
    // div by 0 in the best model, by the dividend's value: the quotient's value, or no value
    // (false) where two quotients of the model differ. div by 0 is a function like any other.
    std::map<mpq_class, std::pair<bool, mpq_class>> quotientsByZero;
    std::map<mpq_class, std::pair<bool, mpq_class>> remaindersByZero;
    EvaluationCache                      evaluationCache;
    long                                 clock0 = 0, time0 = 0;
    int                                  emptyClauseEntry = -1;   // Entry whose clause became empty.
    NonlinearMethod                      nonlinearMethod = NonlinearMethod::MaxSMT;

    bool cores() const { return nonlinearMethod == NonlinearMethod::Cores; }
    bool omt() const { return nonlinearMethod == NonlinearMethod::OMT; }
    bool incremental() const { return nonlinearMethod != NonlinearMethod::MaxSMTJumping; }
    std::vector<uint8_t>                 seenLits;                // Scratch of checkCorrectClause.

    double elapsed() const { return secondsSince(clock0, time0); }
    std::function<bool()> outOfTime(double timeLimit) const;   // For constructCNFAbstraction; none at 0.

    // A clean engine and empty abstraction tables for the next request on db.
    void resetEngine(TermsDB& db) {
        if (firstSolve) firstSolve = false;
        else {
            satSolver.reset(1);
            satSolver.tSolverReset();
        }
        clock0 = static_cast<long>(std::clock());
        time0 = static_cast<long>(std::time(nullptr));
        termsDB = &db;
        atomOfVar.clear();
        litOfTerm.clear();
        varOfName.clear();
        formulaEntries.clear();
        numVars = 0;
        emptyClauseEntry = -1;
    }

    // The start of a request: the engine reset, no model, and a backtracking point in the store.
    void setUp(TermsDB& db) {
        resetEngine(db);
        bestModelValues.clear();
        bestModel.clear();
        survivingIds = db.lastId();
        db.setBTPoint();
    }

    int addFormulaToEngine(const std::vector<FormulaEntry>& entries, int& count);
    void collectSymbolCodes(Term t, std::vector<unsigned>& codes, std::vector<Term>& terms,
                            std::vector<bool>& visited, std::vector<bool>& varSeen, std::vector<bool>& termSeen);
    // False when the time limit (seconds since the request began; 0: none) ran out before or
    // while the theory solver built its bounds: the engine is half fed and the request times out.
    bool prepareEngine(TermsDB& db, const std::vector<Term>& outputTerms, double timeLimit = 0);
    void collectSymbolCodesToOutputInModel(const std::vector<Term>& ts, std::vector<unsigned>& codes,
                                           std::vector<Term>& terms);
    void storeBestModelAsVector();
    void computeBestModelAsMap();
    void takeBestModelFromEngine();   // For a linear request, which reads the engine's model once.
    // The quotients by 0 of the nonlinear request's model (its linearisation still in the store).
    void recordQuotientsByZero();
    // The quotients by 0 that the linear requests named, by the values of their constants; untied
    // receives two quotients whose equal dividends have two values (a pair the naming left untied).
    void recordNamedQuotientsByZero(const QuotientNames& names, std::vector<QuotientPair>& untied);
    void resetCache() { evaluationCache.clear(); }
    // The model of a linear request, read once: the engine's text of its values goes once read.
    void takeLinearModel() {
        takeBestModelFromEngine();
        resetCache();
    }
    Answer solveLinear(TermsDB& db, const std::vector<WeightedFormula>& formulas, double timeLimit, int stopLess);
    Answer solveLinearWithCores(TermsDB& db, const std::vector<std::pair<Term, std::string>>& formulas, double timeLimit);
    Answer solveLinearOMT(TermsDB& db, const std::vector<Term>& formulas, Term objective, Term lower, Term upper,
                          double timeLimit);
    // One attempt of each with the quotient pairs tied, untied receiving what its model needs more.
    Answer solveLinearWithCoresOnce(TermsDB& db, const std::vector<std::pair<Term, std::string>>& formulas,
                                    double timeLimit, const std::vector<QuotientPair>& tied,
                                    std::vector<QuotientPair>& untied);
    Answer solveLinearOMTOnce(TermsDB& db, const std::vector<Term>& formulas, Term objective, Term lower, Term upper,
                              double timeLimit, const std::vector<QuotientPair>& tied,
                              std::vector<QuotientPair>& untied);
    std::pair<bool, Term> solveLinearAllSAT(TermsDB& db, const std::vector<Term>& formulas,
                                            const std::vector<Term>& projection, double timeLimit);

    // Evaluation in the best model.
    int  evaluateFormula(Term t);
    int  evaluateAtom(Term t);
    bool evaluateNumber(Term t, mpq_class& out);
    // The three as one walk on a stack of its own: a formula's or an atom's value, or 1 with the
    // number in out (0 where it has none).
    enum class Evaluation : std::uint8_t { Formula, Atom, Number };
    int  evaluate(Evaluation kind, Term t, mpq_class& out);
    // evaluateNumber for a query, which leaves no entry for a name or a number: the model holds a
    // name's value already, and the queries of all names (get-model, the model files) would copy
    // the whole model into the cache.
    bool evaluateQuery(Term t, mpq_class& out);
    // Terms removed by backtracking the store (the request's own, or popped ones) give their ids
    // to new terms, also to those of a query made after the request: their entries go. Ids are
    // given again only after a backtrack, so the entries stay while the store made none since the
    // last look: the terms of one get-value share their parts' values, and a query costs what its
    // own terms cost, not what the queries before it made.
    std::uint32_t survivingIds = 0;                               // Terms made before the request.
    std::uint64_t backtracksSeen = 0;                             // The store's count at the last look.
    void dropRemovedTerms() {
        if (termsDB->backtracks() == backtracksSeen) return;
        forgetTermsBeyondSurvivors();
    }
    void forgetTermsBeyondSurvivors() {
        backtracksSeen = termsDB->backtracks();
        survivingIds = std::min(survivingIds, termsDB->lastId());
        evaluationCache.dropBeyond(survivingIds);
    }
    EvaluationCache::Entry& cacheEntry(Term t) { return evaluationCache[t.id()]; }
    Term LAValueToTerm(const std::string& text);
    mpq_class LAValueToRational(const std::string& text);   // The value of LAValueToTerm's term.

    // Nonlinear requests: the linearisation of the last one lives until the next one begins.
    std::unique_ptr<nia::SolverNIA> nia;
    Answer solveNonLinear(TermsDB& db, const std::vector<WeightedFormula>& formulas, double timeLimit);

    // The interactive mode keeps one nonlinear request open between calls.
    struct InteractiveProblem;
    bool                                 interactiveActive = false;
    std::vector<WeightedFormula>         interactiveFormulas;
    std::shared_ptr<InteractiveProblem>  interactive;
    Answer solveNonLinearGetFirstSolution(TermsDB& db, const std::vector<WeightedFormula>& formulas, double seconds,
                                          int initialRadius);
    Answer solveNonLinearGetNextSolution(double seconds);
    void   solveNonLinearEndInteractiveMode();
    std::vector<Term> formulasSentToLinearSolver();   // Of the open interactive problem.

    // Replay log.
    bool                                 recording = false, replaying = false;
    std::unique_ptr<support::TempDir>    files;       // Where logs and dumps go, made on first use.
    std::ofstream                        logOut;
    std::ifstream                        logIn;
    Log                                  log;
};

// Removes repeated literals, keeping first occurrences in order; false when the clause holds a
// literal and its negation.
bool checkCorrectClause(std::vector<Lit>& clause, std::vector<uint8_t>& seen);

// Calls visit(e, clause) for every clause of the entries that goes to the engine, in the order
// it goes there, so that the engine's clause numbers can be traced back to entries: a 0 ends a
// clause, a 3 makes it true (it is left out), a 2 is a false literal (dropped), and a clause
// that checkCorrectClause rejects is left out. Stops when visit returns false.
template <class Visit>
void forEachEngineClause(const std::vector<FormulaEntry>& entries, std::vector<uint8_t>& seen, Visit&& visit) {
    std::vector<Lit> clause;
    for (size_t e = 0; e < entries.size(); ++e) {
        const std::vector<Lit>& lits = entries[e].second;
        size_t i = 0;
        while (i < lits.size()) {
            if (lits[i] == 0) { ++i; continue; }
            clause.clear();
            bool satisfied = false;
            for (; i < lits.size() && lits[i] != 0; ++i) {
                if (lits[i] == 3) satisfied = true;
                else if (lits[i] != 2) clause.push_back(lits[i]);
            }
            if (satisfied || !checkCorrectClause(clause, seen)) continue;
            if (!visit(e, clause)) return;
        }
    }
}

}  // namespace sindral
