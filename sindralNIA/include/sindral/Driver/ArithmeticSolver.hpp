#pragma once
// The solving driver as the command layer sees it: one object per run, one call per check, one
// Answer back, then model evaluation until the next call. Every solve call opens a backtracking
// point of the term store before it builds anything and returns to it before it returns, so the
// terms and declarations it makes vanish and the caller's terms are untouched.
//
// The driver's own state lives behind Impl, which the implementation file defines; this header
// does not change when the engine grows.

#include <cstdint>
#include <gmpxx.h>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sindral/Driver/Settings.hpp"
#include "sindral/Terms/TermsDB.hpp"
#include "sindral/SATEngine/SATSolverBasics.hpp"

namespace sindral {

// Name of the fresh objective constant that solveLinearOMT declares: internal, so it never meets
// a user's constant.
std::string objectiveConstantName();

// The result of one solve call.
class Answer {
public:
    enum Status { NoStatus = 0, Unsat = 1, OptimumFound = 2, NoSolutionFound = 3, SomeSolutionFound = 4 };

    int                      status = NoStatus;
    std::int64_t             solutionCost = 0;      // Sum of weights: beyond an int with large weights.
    std::string              costBeyond64Bits;      // An optimum outside the 64-bit range, exactly.
    bool                     timeLimitReached = false;
    double                   seconds = 0;
    std::vector<bool>        contributesToCost;     // One flag per weighted formula of the call.
    bool                     coreComputed = false;
    std::vector<std::string> assertionsInCore;      // Names, in input order.

    bool isUnsat          () const { return status == Unsat; }
    bool isSat            () const { return status == OptimumFound || status == SomeSolutionFound; }
    bool optimumFound     () const { return status == OptimumFound; }
    bool someSolutionFound() const { return status == SomeSolutionFound; }
    bool noSolutionFound  () const { return status == NoSolutionFound; }
    std::int64_t cost        () const { return solutionCost; }
    bool   timeLimitExhausted() const { return timeLimitReached; }
    double secondsSpent      () const { return seconds; }
    bool   ithAssertionContributesToCost(int i) const { return contributesToCost[i]; }
    int         numAssertionsInCore() const { return int(assertionsInCore.size()); }
    std::string ithAssertionInCore (int i) const { return assertionsInCore[i]; }
};

std::ostream& operator<<(std::ostream& out, const Answer& a);

// The values of the terms one model's evaluation met, by term identifier: (evaluated, value).
// It holds entries only for the terms met, so that emptying it costs what it holds and not the
// number of terms in the store: a check late in a long script pays for its own terms alone.
class EvaluationCache {
public:
    using Entry = std::pair<bool, mpq_class>;
    // The entry of an identifier, (false, 0) where there is none yet. It stays valid until the
    // next entry is made or the cache changes.
    Entry& operator[](std::uint32_t id) {
        if (id >= slotOf_.size()) slotOf_.resize(std::size_t(id) + 1, 0);
        std::uint32_t& slot = slotOf_[id];
        if (slot == 0) {
            entries_.emplace_back(id, Entry{false, mpq_class(0)});
            slot = std::uint32_t(entries_.size());
        }
        return entries_[slot - 1].second;
    }
    // Every entry goes, with the room of the numbers it held.
    void clear() {
        for (const auto& e : entries_) slotOf_[e.first] = 0;
        entries_.clear();
    }
    // The entries of identifiers beyond lastId go (their terms are gone, their ids come again).
    void dropBeyond(std::uint32_t lastId) {
        for (std::size_t i = 0; i < entries_.size();) {
            if (entries_[i].first <= lastId) { ++i; continue; }
            slotOf_[entries_[i].first] = 0;
            if (i + 1 != entries_.size()) {
                entries_[i] = std::move(entries_.back());
                slotOf_[entries_[i].first] = std::uint32_t(i + 1);
            }
            entries_.pop_back();
        }
        if (slotOf_.size() > std::size_t(lastId) + 1) slotOf_.resize(std::size_t(lastId) + 1);
    }
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<std::uint32_t> slotOf_;                          // By id: 1 + the entry's place, 0: none.
    std::vector<std::pair<std::uint32_t, Entry>> entries_;       // (id, entry).
};

class ArithmeticSolver {
public:
    explicit ArithmeticSolver(const Settings& settings = {});   // Reads the nonlinear method.
    ~ArithmeticSolver();
    ArithmeticSolver(const ArithmeticSolver&) = delete;
    ArithmeticSolver& operator=(const ArithmeticSolver&) = delete;

    void setRandomSeed(int seed);

    // Solve calls. A time limit above 0 counts from the start of the call, 0 means none, below 0
    // gives status 3 at once. Weight 0 marks a hard formula, a positive weight a soft one.
    Answer solveLinear(TermsDB& db, const std::vector<WeightedFormula>& formulas, double timeLimit,
                       int stopLess);
    Answer solveLinearWithCores(TermsDB& db, const std::vector<std::pair<Term, std::string>>& formulas,
                                double timeLimit);
    Answer solveLinearOMT(TermsDB& db, const std::vector<Term>& formulas, Term objective, Term lower,
                          Term upper, double timeLimit);
    Answer solveNonLinear(TermsDB& db, const std::vector<WeightedFormula>& formulas, double timeLimit);

    // All models of hard linear formulas, projected on atoms and Boolean constants, as one
    // formula: the disjunction of one conjunction of projection literals per projected model. The
    // first field is false when the time ran out (the formula is then "false"). Without a
    // projection list every variable of the abstraction is projected on. The terms built here stay
    // in the store.
    std::pair<bool, Term> solveLinearAllSAT(TermsDB& db, const std::vector<Term>& formulas,
                                            const std::vector<Term>& projection, double timeLimit);
    std::pair<bool, Term> solveLinearAllSAT(TermsDB& db, const std::vector<Term>& formulas, double timeLimit);

    // Interactive nonlinear mode: one problem opened, its exact models asked for one by one, each
    // cheaper than the last, then closed (its terms and declarations go). Opening a second problem
    // before closing the first ends the process (status 1). A next-solution call with no open
    // problem answers "no solution found".
    Answer solveNonLinearGetFirstSolution(TermsDB& db, const std::vector<WeightedFormula>& formulas, double seconds,
                                          int initialRadius);                 // 0: the default radius.
    Answer solveNonLinearGetNextSolution(double seconds);
    void   solveNonLinearEndInteractiveMode();

    // Replay log and dumps. Files are written into a folder of this driver under /tmp, removed
    // with the driver; the names given must not contain '/'. writeLog records every later solve
    // and evaluation call with its answer; readLog replays a log (any path) instead of solving.
    std::string writeLog(const std::string& name);                            // The path of the log.
    void        readLog(const std::string& path);
    void        writeAnswerToLog(const Answer& a);
    std::string string2log(const std::string& s);                             // Ends the process on a blank.
    // The linearised problem of the open interactive problem as name.smt1 and name.smt2; the paths.
    std::pair<std::string, std::string> writeFormulaSentToLinearSolverToFile(const std::string& name);

    // Values in the model of the last solve call that stored one:
    std::string evaluateFormula(Term t);                         // "true", "false" or "unknown".
    std::string evaluateNumericTerm(Term t);                     // "-3", "1/2", or "unknown".
    std::pair<bool, Term> evaluateNumericTerm2Term(Term t);      // (false, true) without a value.
    std::pair<bool, mpq_class> evaluateNumericTermValue(Term t); // (false, 0) without a value.
    // A caller that backtracked the store past terms made before a solve call (their ids go to
    // new terms) says so: the values remembered for those ids go.
    void forgetTermsBeyond(std::uint32_t lastSurvivingId);

    std::pair<bool, Term> evaluateFormula2Term(Term t);          // (false, true) when undetermined.

    // The model of the last solve call as a map from constant names to values (Booleans 1 and 0).
    using ModelValues = std::map<std::string, mpq_class>;
    using EvaluationCache = sindral::EvaluationCache;
    ModelValues collectModel() const;
    // Weighted formulas in a model: (-1, 0) when one is undetermined, (0, 0) when a hard one is
    // false, else (1, the sum of the weights of the false soft ones).
    std::pair<int, std::int64_t> evaluateWeightedAssertions(const std::vector<WeightedFormula>& formulas,
                                                            const ModelValues& model, EvaluationCache& cache);
    std::pair<int, std::int64_t> evaluateWeightedAssertionsInBestStoredModel(const std::vector<WeightedFormula>& formulas);

    // Statistics of the engine:
    void          printStatistics(std::ostream& out);
    std::ostream& printSMTLIB2Statistics(std::ostream& out);
    std::uint64_t getNDecisions() const;                         // Decisions of the last search.
    std::uint64_t getNClauses() const;                           // Input clauses of the last request.

    // Whether a clause is true whatever the assignment: it holds the true literal (3) or a
    // literal and its negation. An empty clause is not.
    static bool isTrueClause(const std::vector<Lit>& clause);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sindral
