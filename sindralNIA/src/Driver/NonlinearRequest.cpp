// Nonlinear requests. The formulas are linearised once (nia::SolverNIA); then the linear problem,
// its case analyses, the bound literals of the windows and the clauses that hold outside the
// windows are handed to the engine, searched, and the windows grown, until a model violates no
// bound literal (an exact model), the problem is refuted, or the time runs out. With soft formulas
// cheaper exact models are looked for afterwards. Every model reported is checked exactly against
// the asserted formulas.
//
// The engine has no incremental interface, so every search hands it the whole problem again; but
// the linearised formulas, and in the incremental methods the case analyses made so far, are
// converted to clauses once and kept.

#include "ArithmeticSolverImpl.hpp"

#include "sindral/SATEngine/TraceAnalyzer.hpp"
#include "support/Fatal.hpp"

#include <iostream>

namespace sindral {

namespace {

using nia::BoundLiterals;

enum PhaseStatus { Refuted = 1, Exact = 2, TimeOutNoModel = 3, TimeOutWithModel = 4, Undecidable = 6 };

class NonlinearRequest {
public:
    NonlinearRequest(ArithmeticSolver::Impl& s, TermsDB& db, double seconds) : s(s), db(db), seconds(seconds) {}

    // Linearises: RealProduct when the formulas hold a product of two real factors, OutOfTime when
    // the time ran out first.
    nia::SolverNIA::Outcome linearise(const std::vector<WeightedFormula>& formulas, int initialRadius = 0);
    // A later call of an open request gets a time limit of its own.
    void setSeconds(double limit) { seconds = limit; }
    // What the engine is given: the linearised formulas, the case analyses and the bound literals.
    std::vector<Term> sentToLinearSolver() const;
    // First exact model, or refutation. Status and the formula cost of the model.
    std::pair<int, int64_t> firstSolution();
    // An exact model of formula cost at most maxFormulaCost; Refuted when none exists.
    std::pair<int, int64_t> nextSolution(int64_t maxFormulaCost);

    bool                 solutionFound = false;
    std::vector<std::pair<Term, Term>> exactModel;   // The best exact model, as the driver stores models.

private:
    ArithmeticSolver::Impl& s;
    TermsDB&                db;
    double                  seconds;
    std::vector<WeightedFormula> linearised;     // Soft formulas, then the conjunction of the hard ones.
    std::vector<Term>       caseAnalysis, additional, exclusions;
    BoundLiterals           upper, lower;
    std::map<std::string, Term> upperDistances, lowerDistances;
    size_t                  boundBegin = 0, boundEnd = 0;
    int                     clauseCount = 0;
    bool                    decidable = true;
    bool                    useExclusions = true;
    bool                    relaxed = false;         // Searching without bound literals or objective.
    int                     coreRefutations = 0;
    // The objective of OMT mode needs an upper bound for its optimiser. It starts here and is raised
    // above the distance of a model whenever no model is found under it, so it never cuts off one.
    static constexpr long   INITIALOBJECTIVECAP = 4000;
    mpz_class               objectiveCap = INITIALOBJECTIVECAP;

    double remaining() const { return seconds > 0 ? seconds - s.elapsed() : seconds; }
    bool   timeLeft() const { return seconds == 0 || remaining() > 0; }
    struct Kept;
    std::shared_ptr<Kept>   kept;                    // What every search reuses.
    bool   search(int64_t maxFormulaCost);       // True when the search finished.
    bool   restoreKept();
    void   keep(size_t fromVariable, std::vector<Term>&& outputTerms);
    int    relaxedCheck(int64_t maxFormulaCost); // Refuted, or 0 when the problem without windows has a model.
    Term   distanceConstant(std::map<std::string, Term>& table, const std::string& prefix, Term x);
    bool   modelIsExact();
    void   violated(BoundLiterals& up, BoundLiterals& low);
    void   coreBounds(BoundLiterals& up, BoundLiterals& low);
    bool   grow(bool fromModel);                 // False when nothing could change.
    int64_t storeExact();
    std::pair<int, int64_t> widenUntilExact(int64_t maxFormulaCost, bool finished);
};

std::vector<Term> NonlinearRequest::sentToLinearSolver() const {
    std::vector<Term> out;
    for (const auto& [t, w] : linearised) out.push_back(t);
    out.insert(out.end(), caseAnalysis.begin(), caseAnalysis.end());
    for (const auto& [t, w] : upper) out.push_back(t);
    for (const auto& [t, w] : lower) out.push_back(t);
    return out;
}

nia::SolverNIA::Outcome NonlinearRequest::linearise(const std::vector<WeightedFormula>& formulas, int initialRadius) {
    s.nia = std::make_unique<nia::SolverNIA>(db, initialRadius, 0, nia::Integer(nia::SolverNIA::maxSIZEDefault));
    std::vector<WeightedFormula> out;
    auto outcome = s.nia->transFormula(formulas, out, caseAnalysis, upper, lower, additional, s.outOfTime(seconds));
    if (outcome == nia::SolverNIA::Outcome::RealProduct || outcome == nia::SolverNIA::Outcome::OutOfTime)
        return outcome;
    std::vector<Term> hard;
    for (const auto& [t, w] : out) {
        if (w != 0) linearised.emplace_back(t, w);
        else hard.push_back(t);
    }
    linearised.emplace_back(hard.empty() ? db.addTrue() : hard.size() == 1 ? hard[0] : db.addAnd(hard), 0);
    return outcome;
}

Term NonlinearRequest::distanceConstant(std::map<std::string, Term>& table, const std::string& prefix, Term x) {
    std::string key = db.term2string(x);
    auto it = table.find(key);
    if (it != table.end()) return it->second;
    std::string name = db.getFreshFunctionSymbol(prefix + key);
    db.declareConstant(name, db.intSort());
    return table[key] = db.addTerm(name);
}

// The part of the engine's problem that stays from one search to the next: the linearised formulas
// and, in the incremental methods, the case analyses made so far, already converted to clauses.
// The engine itself is reset before every search, so the theory atoms of the kept part are handed
// to it again (with the variables they had) and the weights of the soft formulas set again; only
// what is new is converted.
struct NonlinearRequest::Kept {
    std::vector<FormulaEntry>          entries;
    std::vector<Term>                  atomOfVar;
    std::vector<Lit>                   litOfTerm;
    std::map<std::string, int>         varOfName;
    unsigned                           numVars = 0;
    bool                               decidable = true;
    std::vector<Term>                  outputTerms;
    std::vector<std::pair<Term, Lit>>  abstractedAtoms;       // (atom, its literal), in abstraction order.
    std::vector<std::pair<int, int>>   softFormulaWeights;    // (indicator variable, weight).
    size_t                             caseAnalyses = 0;      // How many case analyses it holds.
};

// The kept part of the problem into the freshly reset engine; false when the engine does not give
// the atoms their variables again (then everything is built anew).
bool NonlinearRequest::restoreKept() {
    SATSolver& sat = s.satSolver;
    selectTheorySolver(db, sat);
    for (const auto& [atom, lit] : kept->abstractedAtoms)
        if (sat.abstractLiteral(db, atom, static_cast<int>(litVar(lit))) != lit) return false;
    for (const auto& [v, w] : kept->softFormulaWeights) sat.setFormulaWeight(v, w);
    s.formulaEntries = kept->entries;
    s.atomOfVar = kept->atomOfVar;
    s.litOfTerm = kept->litOfTerm;
    s.varOfName = kept->varOfName;
    s.numVars = kept->numVars;
    decidable = kept->decidable;
    return true;
}

// Takes the present problem as the kept part; `from` is the first variable not yet recorded.
void NonlinearRequest::keep(size_t from, std::vector<Term>&& outputTerms) {
    for (size_t v = std::max<size_t>(from, 2); v < s.atomOfVar.size(); ++v) {
        Term a = s.atomOfVar[v];
        bool positive = db.codeTopSymbol(a) != sym::Not;
        if (!positive) a = db.ithChild(a, 0);
        // Boolean constants need no theory.
        if (db.arity(a) > 0) kept->abstractedAtoms.emplace_back(a, mkLit(static_cast<unsigned>(v), positive));
    }
    kept->entries = s.formulaEntries;
    kept->atomOfVar = s.atomOfVar;
    kept->litOfTerm = s.litOfTerm;
    kept->varOfName = s.varOfName;
    kept->numVars = s.numVars;
    kept->decidable = decidable;
    kept->outputTerms = std::move(outputTerms);
}

// Builds the problem in the engine, reusing the kept part, and searches it.
bool NonlinearRequest::search(int64_t maxFormulaCost) {
    SATSolver& sat = s.satSolver;
    auto resetEngine = [&] {
        sat.reset(1);
        sat.tSolverReset();
        if (s.omt() && !relaxed) {
            sat.setOMTOn();
            sat.allowAllSolutionsWithCostEqualToLowerBound(false);
        }
    };
    resetEngine();
    s.emptyClauseEntry = -1;
    bool restored = kept && restoreKept();
    if (!restored) {
        if (kept) resetEngine();   // Part of the kept atoms reached the engine.
        // From nothing: the linearised formulas.
        kept = std::make_shared<Kept>();
        s.atomOfVar.clear();
        s.litOfTerm.clear();
        s.varOfName.clear();
        s.formulaEntries.clear();
        s.numVars = 0;
        try {
            decidable = constructCNFAbstraction(db, sat, linearised, s.numVars, s.atomOfVar, s.litOfTerm, s.varOfName,
                                                s.formulaEntries, [this] { return !timeLeft(); });
        } catch (const PreprocessingOutOfTime&) {
            // Nothing is kept of a problem that was not built; the engine holds no model.
            kept.reset();
            sat.reset(1);
            return false;
        }
        std::vector<Term> outputTerms;
        for (const WeightedFormula& f : linearised) outputTerms.push_back(f.first);
        for (size_t j = 0; j < s.formulaEntries.size(); ++j) {
            unsigned indicator = s.formulaEntries[j].first;
            if (indicator == 0) continue;
            outputTerms.push_back(s.atomOfVar[indicator]);
            kept->softFormulaWeights.emplace_back(static_cast<int>(indicator), linearised[j].second);
        }
        keep(0, std::move(outputTerms));
    }
    std::vector<Term> outputTerms = kept->outputTerms;

    // Windows far out make atoms of numbers with many digits, each slow to read: the time limit is
    // tested between two atoms, and while the atoms are collected and the clauses converted; a
    // search whose problem was not built in time has not finished.
    bool outOfTime = false;
    TimeCheck check([this] { return !timeLeft(); });
    auto addClauses = [&](const std::vector<Term>& formulas) {
        if (outOfTime) return;
        std::vector<Term> atoms;
        try {
            VisitedSet visited(db, &check);
            for (Term f : formulas) collectTheoryAtoms(db, f, atoms, visited);
        } catch (const PreprocessingOutOfTime&) {
            outOfTime = true;
            return;
        }
        for (Term a : atoms) {
            if (!timeLeft()) {
                outOfTime = true;
                return;
            }
            decidable = abstractTheoryAtoms(db, sat, {a}, s.atomOfVar, s.litOfTerm, false, "") && decidable;
        }
        for (Term f : formulas) {
            if (!timeLeft()) {
                outOfTime = true;
                return;
            }
            s.formulaEntries.emplace_back(0, convertToPropositional(db, f, 0, s.numVars, s.atomOfVar, s.litOfTerm,
                                                                    s.varOfName));
            outputTerms.push_back(f);
        }
    };
    if (s.incremental()) {
        // Only the case analyses made since the last search are new; they join the kept part,
        // unless the time ran out before all of them were converted: then nothing is kept, and
        // the next search builds its problem anew.
        size_t atomsBefore = s.atomOfVar.size();
        addClauses(std::vector<Term>(caseAnalysis.begin() + static_cast<std::ptrdiff_t>(kept->caseAnalyses),
                                     caseAnalysis.end()));
        if (outOfTime) {
            kept.reset();
            sat.reset(1);
            return false;
        }
        kept->caseAnalyses = caseAnalysis.size();
        keep(atomsBefore, std::vector<Term>(outputTerms));
    } else {
        addClauses(caseAnalysis);
    }

    std::vector<WeightedFormula> extra;
    if (useExclusions)
        for (Term d : exclusions) extra.emplace_back(d, 0);
    if (s.omt() && !relaxed) {
        // The weighted distance of every variable from its window; the engine minimises it, and 0
        // means an exact model. The cap keeps the optimiser's range finite and is raised when it
        // stood in the way (relaxedCheck).
        std::vector<Term> objective;
        Term zero = db.addNum(0);
        for (const auto& [lit, w] : lower) {
            Term x = db.ithChild(lit, 0), d = distanceConstant(lowerDistances, "distLB_", x);
            extra.emplace_back(db.addGe(d, zero), 0);
            extra.emplace_back(db.addGe(d, db.addMinus(db.ithChild(lit, 1), x)), 0);
            objective.push_back(db.addTimes(db.addNum(w), d));
        }
        for (const auto& [lit, w] : upper) {
            Term x = db.ithChild(lit, 0), d = distanceConstant(upperDistances, "distUB_", x);
            extra.emplace_back(db.addGe(d, zero), 0);
            extra.emplace_back(db.addGe(d, db.addMinus(x, db.ithChild(lit, 1))), 0);
            objective.push_back(db.addTimes(db.addNum(w), d));
        }
        db.declareConstant(objectiveConstantName(), db.intSort());
        Term o = db.addTerm(objectiveConstantName());
        Term sum = objective.empty() ? zero : objective.size() == 1 ? objective[0] : db.addPlus(objective);
        extra.emplace_back(db.addLe(o, sum), 0);
        extra.emplace_back(db.addGe(o, sum), 0);
        extra.emplace_back(db.addGe(o, zero), 0);
        extra.emplace_back(db.addLe(o, db.addNum(mpq_class(objectiveCap))), 0);
    }
    std::vector<Term> extraFormulas;
    for (const auto& [f, w] : extra) extraFormulas.push_back(f);
    addClauses(extraFormulas);

    boundBegin = s.formulaEntries.size();
    if (!s.omt() && !relaxed) {
        std::vector<Term> atoms;
        for (const auto& [t, w] : upper) atoms.push_back(t);
        for (const auto& [t, w] : lower) atoms.push_back(t);
        decidable = abstractTheoryAtoms(db, sat, atoms, s.atomOfVar, s.litOfTerm, false, "") && decidable;
        for (const BoundLiterals* side : {&upper, &lower})
            for (const auto& [t, w] : *side) {
                Lit a = convertLitToProp(db, t, s.atomOfVar, s.litOfTerm, s.varOfName);
                s.numVars = std::max(s.numVars, litVar(a));
                outputTerms.push_back(t);
                if (s.cores()) {
                    s.formulaEntries.emplace_back(0, std::vector<Lit>{a, 0});
                    continue;
                }
                // (A or S): the engine may give the bound up at the price of its weight.
                std::string name = db.getFreshFunctionSymbol("boundWeight");
                db.declareConstant(name, db.booleanSort());
                Term indicator = db.addTerm(name);
                Lit l = convertAtomToProp(db, indicator, s.atomOfVar, s.litOfTerm, s.varOfName);
                s.numVars = std::max(s.numVars, litVar(l));
                sat.setBoundWeight(static_cast<int>(litVar(l)), w);
                s.formulaEntries.emplace_back(litVar(l), std::vector<Lit>{a, l, 0});
            }
    }
    boundEnd = s.formulaEntries.size();
    addClauses(additional);

    // Handing a large problem to the engine takes long: not begun when the time is up already,
    // and given up when the time runs out while the theory solver builds its bounds.
    if (outOfTime || !timeLeft() || !s.prepareEngine(db, outputTerms, seconds)) {
        sat.reset(1);
        return false;
    }
    if (maxFormulaCost >= 0) sat.setMaxFormulaCost(maxFormulaCost);
    if (s.cores() || !s.incremental()) sat.setProofModeOn("trace");
    else sat.setProofModeOff();
    sat.addNewVars(static_cast<int>(s.numVars) - 1);
    sat.setAllSATOff();
    sat.setStatus(s.addFormulaToEngine(s.formulaEntries, clauseCount));
    if (outOfTime || !decidable || !timeLeft()) return false;
    return sat.solve(s.randomSeed, seconds > 0 ? remaining() : 0);
}

bool NonlinearRequest::modelIsExact() {
    s.storeBestModelAsVector();
    s.computeBestModelAsMap();
    s.resetCache();
    for (const BoundLiterals* side : {&upper, &lower})
        for (const auto& [t, w] : *side)
            if (s.evaluateAtom(t) != 1) return false;
    return true;
}

// The bound literals that the model read by modelIsExact violates.
void NonlinearRequest::violated(BoundLiterals& up, BoundLiterals& low) {
    for (const auto& l : upper)
        if (s.evaluateAtom(l.first) != 1) up.push_back(l);
    for (const auto& l : lower)
        if (s.evaluateAtom(l.first) != 1) low.push_back(l);
}

// The bound literals among the input clauses of the last refutation.
void NonlinearRequest::coreBounds(BoundLiterals& up, BoundLiterals& low) {
    if (s.emptyClauseEntry >= 0) {
        size_t e = static_cast<size_t>(s.emptyClauseEntry);
        if (e >= boundBegin && e < boundEnd) {
            size_t k = e - boundBegin;
            if (k < upper.size()) up.push_back(upper[k]);
            else low.push_back(lower[k - upper.size()]);
        }
        return;
    }
    TraceAnalyzer analyzer(static_cast<unsigned>(clauseCount));
    analyzer.processTrace(s.satSolver.tracePath());
    unsigned number = 0;
    std::vector<bool> inCore(s.formulaEntries.size(), false);
    forEachEngineClause(s.formulaEntries, s.seenLits, [&](size_t e, const std::vector<Lit>&) {
        if (analyzer.isInCore(++number)) inCore[e] = true;
        return true;
    });
    for (size_t e = boundBegin; e < boundEnd; ++e) {
        if (!inCore[e]) continue;
        size_t k = e - boundBegin;
        if (k < upper.size()) up.push_back(upper[k]);
        else low.push_back(lower[k - upper.size()]);
    }
}

// One widening step: new bound literals, case analyses and additional clauses.
bool NonlinearRequest::grow(bool fromModel) {
    BoundLiterals up, low, coreUp, coreLow, newUp, newLow;
    std::vector<Term> newCases, info;
    Term discarded;
    nia::ModelValues model;
    if (fromModel && !s.cores()) {
        violated(up, low);
        for (const auto& [name, value] : s.bestModelValues) model[name] = value;
        if (!s.incremental()) coreBounds(coreUp, coreLow);
    } else {
        coreBounds(up, low);
        if (up.empty() && low.empty()) return false;
    }
    std::vector<Term> before;
    for (const BoundLiterals* side : {&upper, &lower})
        for (const auto& [t, w] : *side) before.push_back(t);
    s.nia->nextBounds(model, up, low, coreUp, coreLow, newCases, newUp, newLow, info, s.incremental(),
                      discarded);
    std::vector<Term> after;
    for (const BoundLiterals* side : {&newUp, &newLow})
        for (const auto& [t, w] : *side) after.push_back(t);
    if (after == before && newCases.empty()) {
        // Nothing moved (every violated bound was at its end): grow all windows instead.
        newUp.clear();
        newLow.clear();
        info.clear();
        s.nia->nextBoundsAll(newCases, newUp, newLow, info, s.incremental());
        after.clear();
        for (const BoundLiterals* side : {&newUp, &newLow})
            for (const auto& [t, w] : *side) after.push_back(t);
        if (after == before && newCases.empty()) return false;
    }
    if (s.incremental()) caseAnalysis.insert(caseAnalysis.end(), newCases.begin(), newCases.end());
    else caseAnalysis = std::move(newCases);
    // An empty exclusion would be the clause false: it excludes nothing of the windows.
    if (discarded != NOTERM && db.codeTopSymbol(discarded) != sym::False && useExclusions)
        exclusions.push_back(discarded);
    upper = std::move(newUp);
    lower = std::move(newLow);
    additional = std::move(info);
    return true;
}

int64_t NonlinearRequest::storeExact() {
    solutionFound = true;
    exactModel = s.bestModel;
    return s.satSolver.costOfModel().formulaCost;
}

// After a search: widen while the model is not exact.
std::pair<int, int64_t> NonlinearRequest::widenUntilExact(int64_t maxFormulaCost, bool finished) {
    double roundStart = s.elapsed(), lastRound = 0;
    for (bool first = true;; first = false) {
        if (!first) {
            lastRound = s.elapsed() - roundStart;
            roundStart += lastRound;
        }
        if (!decidable) return {Undecidable, 0};
        bool model = s.satSolver.hasModel();
        if (model && modelIsExact()) {
            int64_t cost = storeExact();
            return {finished ? Exact : TimeOutWithModel, cost};
        }
        if (!finished) return {TimeOutNoModel, 0};
        // Jumping mode rebuilds the whole problem every round around the last model, whose values
        // far out have about twice the digits of the round before: a round takes about twice as
        // long as the last one, and one that cannot end within the limit is not begun (reading and
        // writing numbers of many digits cannot be cut short).
        if (!s.incremental() && seconds > 0 && remaining() < 2 * lastRound) return {TimeOutNoModel, 0};
        if (!model && s.omt()) {
            // Perhaps only the objective's cap stood in the way.
            int r = relaxedCheck(maxFormulaCost);
            if (r != 0) return {r, 0};
        } else if (!model && !s.cores()) {
            // Only the soft bound literals could be given up, and no model exists at all. Exclusion
            // clauses of jumping mode rest on the last refutation's bound literals, which do not
            // prove that the region they cut off is empty: without them the answer is certain.
            if (exclusions.empty()) return {Refuted, 0};
            exclusions.clear();
            useExclusions = false;
        } else if (!grow(model)) {
            // Cores mode: a refutation without bound literals holds for every window.
            if (!model) return {Refuted, 0};
            return {TimeOutNoModel, 0};
        } else if (!model) {
            // Cores mode: the refutation's trace names bound literals it may not need; now and then
            // the problem without them settles the question.
            ++coreRefutations;
            if ((coreRefutations & (coreRefutations - 1)) == 0) {
                int r = relaxedCheck(maxFormulaCost);
                if (r != 0) return {r, 0};
            }
        }
        if (!timeLeft()) return {TimeOutNoModel, 0};
        finished = search(maxFormulaCost);
    }
}

int NonlinearRequest::relaxedCheck(int64_t maxFormulaCost) {
    relaxed = true;
    bool finished = search(maxFormulaCost);
    relaxed = false;
    if (!decidable) return Undecidable;
    if (!finished) return TimeOutNoModel;
    if (!s.satSolver.hasModel()) return Refuted;
    if (s.omt()) {
        // The next cap lies above the weighted distance of this model from the windows.
        modelIsExact();
        mpq_class distance = 0, x, b;
        for (const BoundLiterals* side : {&upper, &lower})
            for (const auto& [lit, w] : *side)
                if (s.evaluateNumber(db.ithChild(lit, 0), x) && s.evaluateNumber(db.ithChild(lit, 1), b)) {
                    mpq_class d = side == &upper ? mpq_class(x - b) : mpq_class(b - x);
                    if (d > 0) distance += w * d;
                }
        mpz_class needed = distance.get_num() / distance.get_den() + 1;
        objectiveCap = std::max(mpz_class(2 * objectiveCap), needed);
    }
    return 0;
}

std::pair<int, int64_t> NonlinearRequest::firstSolution() {
    bool finished = search(-1);
    return widenUntilExact(-1, finished);
}

std::pair<int, int64_t> NonlinearRequest::nextSolution(int64_t maxFormulaCost) {
    BoundLiterals newUp, newLow;
    std::vector<Term> newCases, info;
    s.nia->nextBoundsAll(newCases, newUp, newLow, info, s.incremental());
    if (s.incremental()) caseAnalysis.insert(caseAnalysis.end(), newCases.begin(), newCases.end());
    else caseAnalysis = std::move(newCases);
    upper = std::move(newUp);
    lower = std::move(newLow);
    additional = std::move(info);
    if (!timeLeft()) return {TimeOutNoModel, 0};
    bool finished = search(maxFormulaCost);
    return widenUntilExact(maxFormulaCost, finished);
}

// No window makes a product of two real unknowns linear: the run ends with this line and exit
// status 0, the request giving no answer of its own (a caller tells this signal from an answer).
[[noreturn]] void endAsUnknownReal() {
    std::cout << "unknownReal" << std::endl;
    throw support::RunEnd{0};
}

}  // namespace

Answer ArithmeticSolver::Impl::solveNonLinear(TermsDB& db, const std::vector<WeightedFormula>& formulas,
                                              double timeLimit) {
    // The last linearisation goes before this request's clock starts: it is none of its work.
    nia.reset();
    setUp(db);
    Answer answer;
    auto finish = [&](int status, bool timeLimitReached) {
        answer.status = status;
        answer.timeLimitReached = timeLimitReached;
        answer.seconds = elapsed();
        db.backtrack();
        return answer;
    };
    if (timeLimit < 0) return finish(Answer::NoSolutionFound, true);

    NonlinearRequest request(*this, db, timeLimit);
    auto linearised = request.linearise(formulas);
    if (linearised == nia::SolverNIA::Outcome::RealProduct) endAsUnknownReal();
    if (linearised == nia::SolverNIA::Outcome::OutOfTime) return finish(Answer::NoSolutionFound, true);
    auto [status, cost] = request.firstSolution();
    if (status == Refuted) return finish(Answer::Unsat, false);
    if (status == Undecidable) return finish(Answer::NoSolutionFound, false);
    if (status == TimeOutNoModel) return finish(Answer::NoSolutionFound, true);

    // Cheaper exact models while the time lasts. Cores mode keeps its bound literals hard and so
    // cannot tell that a cheaper model lies outside the windows: its first exact model is its answer.
    int64_t best = cost;
    bool optimum = status == Exact && best == 0;
    bool timeUp = status == TimeOutWithModel;
    while (!cores() && best > 0 && !timeUp && !optimum) {
        if (timeLimit > 0 && elapsed() >= timeLimit) {
            timeUp = true;
            break;
        }
        auto [st, c] = request.nextSolution(best - 1);
        if (st == Refuted) optimum = true;
        else if (st == Exact || st == TimeOutWithModel) {
            best = c;
            timeUp = st == TimeOutWithModel;
            optimum = st == Exact && best <= 0;
        } else {
            // Out of time, or no way left to widen: the best model so far stands.
            timeUp = st == TimeOutNoModel && timeLimit > 0;
            break;
        }
    }

    // The best exact model, checked against the asserted formulas themselves.
    bestModel = request.exactModel;
    computeBestModelAsMap();
    resetCache();
    recordQuotientsByZero();
    int64_t evaluatedCost = 0;
    bool sound = true;
    for (const auto& [f, w] : formulas) {
        int v = evaluateFormula(f);
        bool holds = v == 1;
        answer.contributesToCost.push_back(w != 0 && !holds);
        if (w != 0 && !holds) evaluatedCost += w;
        if (w == 0 && !holds) {
            // False is a fault of the linearisation; undetermined comes from quotients by zero
            // of equal dividends that the model gives different values.
            if (v == 0) std::cout << "Problem with " << db.term2string(f) << std::endl;
            sound = false;
        }
    }
    if (!sound) return finish(Answer::NoSolutionFound, false);
    answer.solutionCost = evaluatedCost;
    if (evaluatedCost == 0) return finish(Answer::OptimumFound, false);
    if (cores() || timeUp || !optimum) return finish(Answer::SomeSolutionFound, timeUp);
    return finish(Answer::OptimumFound, false);
}

// ---- Interactive mode ----------------------------------------------------------------------------

struct ArithmeticSolver::Impl::InteractiveProblem {
    NonlinearRequest request;
    bool             linear = false;      // No product to linearise: the model came from solveLinear.
};

namespace {
// The answer of an exact model: its cost from the formulas themselves; a model that violates a
// hard formula is no answer.
Answer exactAnswer(ArithmeticSolver::Impl& s, const std::vector<WeightedFormula>& formulas,
                   const std::vector<std::pair<Term, Term>>& model, bool timeLimitReached) {
    Answer answer;
    s.bestModel = model;
    s.computeBestModelAsMap();
    s.resetCache();
    s.recordQuotientsByZero();
    int64_t cost = 0;
    for (const auto& [f, w] : formulas) {
        bool holds = s.evaluateFormula(f) == 1;
        if (w == 0 && !holds) {
            answer.status = Answer::NoSolutionFound;
            answer.contributesToCost.clear();
            return answer;
        }
        answer.contributesToCost.push_back(w != 0 && !holds);
        if (w != 0 && !holds) cost += w;
    }
    answer.solutionCost = cost;
    answer.timeLimitReached = timeLimitReached;
    answer.status = cost == 0 && !timeLimitReached ? Answer::OptimumFound : Answer::SomeSolutionFound;
    return answer;
}
}  // namespace

Answer ArithmeticSolver::Impl::solveNonLinearGetFirstSolution(TermsDB& db, const std::vector<WeightedFormula>& formulas,
                                                              double seconds, int initialRadius) {
    if (interactiveActive) {
        std::cout << "PROBLEM: last interactive was not not finished with a call to solveNonLinearEndInteractiveMode"
                  << std::endl;
        throw support::RunEnd{1};
    }
    setUp(db);
    interactiveActive = true;
    interactiveFormulas = formulas;
    interactive = std::make_shared<InteractiveProblem>(InteractiveProblem{NonlinearRequest(*this, db, seconds)});
    Answer answer;
    answer.status = Answer::NoSolutionFound;
    if (seconds < 0) {
        answer.timeLimitReached = true;
        return answer;
    }
    NonlinearRequest& request = interactive->request;
    auto linearised = request.linearise(formulas, initialRadius);
    if (linearised == nia::SolverNIA::Outcome::RealProduct) endAsUnknownReal();
    if (linearised == nia::SolverNIA::Outcome::OutOfTime) {
        answer.seconds = elapsed();
        answer.timeLimitReached = true;
        return answer;
    }
    auto [status, cost] = request.firstSolution();
    answer.seconds = elapsed();
    if (status == Refuted) answer.status = Answer::Unsat;
    if (status == TimeOutNoModel) answer.timeLimitReached = true;
    if (status == Exact || status == TimeOutWithModel) {
        answer = exactAnswer(*this, formulas, request.exactModel, status == TimeOutWithModel);
        answer.seconds = elapsed();
    }
    return answer;
}

Answer ArithmeticSolver::Impl::solveNonLinearGetNextSolution(double seconds) {
    Answer answer;
    answer.status = Answer::NoSolutionFound;
    if (!interactiveActive || !interactive) return answer;
    clock0 = static_cast<long>(std::clock());
    time0 = static_cast<long>(std::time(nullptr));
    NonlinearRequest& request = interactive->request;
    request.setSeconds(seconds);
    if (seconds < 0) {
        answer.timeLimitReached = true;
        return answer;
    }
    if (!request.solutionFound) {
        answer.seconds = elapsed();
        return answer;
    }
    // Only models cheaper than the last answer's.
    int64_t last = 0;
    for (std::size_t i = 0; i < interactiveFormulas.size(); ++i)
        if (evaluateFormula(interactiveFormulas[i].first) != 1) last += interactiveFormulas[i].second;
    if (last == 0) {
        answer.status = Answer::Unsat;
        answer.seconds = elapsed();
        return answer;
    }
    auto [status, cost] = request.nextSolution(last - 1);
    answer.seconds = elapsed();
    if (status == Refuted) answer.status = Answer::Unsat;
    if (status == TimeOutNoModel) answer.timeLimitReached = true;
    if (status == Exact || status == TimeOutWithModel) {
        answer = exactAnswer(*this, interactiveFormulas, request.exactModel, status == TimeOutWithModel);
        answer.seconds = elapsed();
    }
    return answer;
}

void ArithmeticSolver::Impl::solveNonLinearEndInteractiveMode() {
    if (!interactiveActive) return;
    interactive.reset();
    termsDB->backtrack();
    interactiveActive = false;
}

std::vector<Term> ArithmeticSolver::Impl::formulasSentToLinearSolver() {
    if (!interactiveActive || !interactive) return {};
    return interactive->request.sentToLinearSolver();
}

}  // namespace sindral
