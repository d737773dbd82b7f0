#pragma once
// From asserted formulas to the SAT engine's clauses. Clause conversion works inside the term
// store on unshared copies (it edits nodes in place): if-then-else terms are lifted out of atoms,
// equalities split into two inequalities, conjunctions and disjunctions flattened, double
// negations removed, and every remaining compound subformula named by a fresh Boolean constant
// with defining clauses in both directions. The CNF abstraction then gives every arithmetic atom a
// literal of the engine's theory solver, every Boolean constant a variable, and every soft formula
// an indicator literal added to each of its clauses.

#include "sindral/SATEngine/SATSolver.hpp"
#include "sindral/Terms/TermsDB.hpp"
#include "support/TimeCheck.hpp"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sindral {

// ---- Clause conversion -------------------------------------------------------------------------

// Thrown by a time check (and so by constructCNFAbstraction) once the request's time is up.
struct PreprocessingOutOfTime {};

// The time check of a long conversion: the passes count their work in steps (a term visited, a
// literal converted), and the clock is asked every 1024 of them; once the time is up, a step
// throws PreprocessingOutOfTime.
using TimeCheck = support::TimeCheck<PreprocessingOutOfTime, 1024>;

// The terms a pass has visited, by id. Its size follows the terms visited, not the store: a pass
// over each of many small formulas must not cost the whole store each time. Given a time check,
// every term visited is a step of it.
class VisitedSet {
public:
    explicit VisitedSet(const TermsDB&, TimeCheck* check = nullptr) : slots(16, 0), check(check) {}
    bool testAndSet(Term t) {
        if (check) check->step();
        std::size_t i = find(t.id());
        if (slots[i] != 0) return true;
        slots[i] = t.id();
        if (++count * 2 > slots.size()) grow();
        return false;
    }
    bool contains(Term t) const { return slots[find(t.id())] != 0; }

private:
    std::vector<std::uint32_t> slots;                  // Ids; 0 (the null term's) marks a free slot.
    std::size_t count = 0;
    TimeCheck*  check;
    // The slot of id, or the free one where it would go (linear probing; never full).
    std::size_t find(std::uint32_t id) const {
        std::size_t mask = slots.size() - 1, i = (std::size_t(id) * 0x9e3779b97f4a7c15ull >> 20) & mask;
        while (slots[i] != 0 && slots[i] != id) i = (i + 1) & mask;
        return i;
    }
    void grow() {
        std::vector<std::uint32_t> old(slots.size() * 2, 0);
        old.swap(slots);
        for (std::uint32_t id : old)
            if (id != 0) slots[find(id)] = id;
    }
};

// An if-then-else lifted out of an atom: condition, fresh constant, then-branch, else-branch.
using IteRecord = std::vector<Term>;

// Clauses as one list of their literals, each clause ended by the null term: the clause form of a
// large formula without a term for every clause.
using ClauseList = std::vector<Term>;

void flatten       (TermsDB& db, Term t);
void flatten       (TermsDB& db, Term t, VisitedSet& visited);
void flattenNot    (TermsDB& db, Term t, VisitedSet& visited);
void flattenAndOr  (TermsDB& db, Term t, VisitedSet& visited);
void collectChildrenForFlattening(TermsDB& db, Term t, int code, std::vector<Term>& out);
void collectChildrenForFlattening(TermsDB& db, Term t, int code, std::vector<Term>& out, VisitedSet& met);
void removeEqualities(TermsDB& db, Term t);
void removeEqualities(TermsDB& db, Term t, VisitedSet& visited);
void removeItes    (TermsDB& db, Term t, std::vector<IteRecord>& records, VisitedSet& visited);
Term removeItes    (TermsDB& db, Term t);          // t and the side conditions of its if-then-elses.
Term removeItes    (TermsDB& db, Term t, TimeCheck& check);
void addCNFDefinitions(TermsDB& db, Term t, std::vector<Term>& definitions);       // Each clause an Or term.
void addCNFDefinitions(TermsDB& db, Term t, ClauseList& definitions, TimeCheck& check);  // The same clauses.
void appendClauses (const TermsDB& db, Term cnf, ClauseList& clauses);             // Those of a CNF formula.
Term toCNF         (TermsDB& db, Term t);          // Equisatisfiable clause form.
Term negateTerm    (TermsDB& db, Term t);
bool isClause      (const TermsDB& db, Term t);
bool isCube        (const TermsDB& db, Term t);
bool isCNF         (const TermsDB& db, Term t);
bool isDNF         (const TermsDB& db, Term t);
// Whether holds(x) for some subterm x of t (t included); each shared subterm is looked at once.
template <class Holds>
bool someSubterm(const TermsDB& db, Term t, Holds&& holds) {
    std::vector<Term> stack{t};
    std::vector<bool> seen(db.lastId() + 1, false);
    while (!stack.empty()) {
        Term x = stack.back();
        stack.pop_back();
        if (x.id() < seen.size()) {
            if (seen[x.id()]) continue;
            seen[x.id()] = true;
        }
        if (holds(x)) return true;
        for (int i = 0; i < db.arity(x); ++i) stack.push_back(db.ithChild(x, i));
    }
    return false;
}
bool hasSomeRealVariable(const TermsDB& db, Term t);
bool hasSomeIntVariable (const TermsDB& db, Term t);
bool hasSomeRealVariable(const TermsDB& db, const std::vector<Term>& ts);
bool hasSomeIntVariable (const TermsDB& db, const std::vector<Term>& ts);

// ---- CNF abstraction ---------------------------------------------------------------------------

// Per formula: the indicator variable of a soft formula (0 when hard) and its clauses as one flat
// literal list, each clause ended by 0.
using FormulaEntry = std::pair<unsigned, std::vector<Lit>>;

// Builds the whole propositional problem of the weighted formulas. Returns false when an atom has
// no literal (no theory solver takes it): the problem cannot be decided. outOfTime, when given, is
// asked now and then in every pass (see TimeCheck); once it says true the conversion stops with
// PreprocessingOutOfTime, leaving the engine and the tables half filled.
bool constructCNFAbstraction(TermsDB& db, SATSolver& sat, const std::vector<WeightedFormula>& formulas,
                             unsigned& largestVar, std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                             std::map<std::string, int>& varOfName, std::vector<FormulaEntry>& entries,
                             const std::function<bool()>& outOfTime = {});
void selectTheorySolver (const TermsDB& db, SATSolver& sat);               // The one its logic names.
void collectTheoryAtoms (TermsDB& db, const std::vector<Term>& formulas, std::vector<Term>& atoms);
void collectTheoryAtoms (TermsDB& db, Term formula, std::vector<Term>& atoms);
void collectTheoryAtoms (TermsDB& db, Term formula, std::vector<Term>& atoms, VisitedSet& visited);
void collectTheoryAtoms (TermsDB& db, const ClauseList& clauses, std::vector<Term>& atoms, VisitedSet& visited);  // Nulls skipped.
// False when some atom got no literal.
bool abstractTheoryAtoms(TermsDB& db, SATSolver& sat, const std::vector<Term>& atoms, std::vector<Term>& atomOfVar,
                         std::vector<Lit>& litOfTerm, bool canonise, const std::string& zeroName);
Lit  convertAtomToProp  (TermsDB& db, Term atom, std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                         std::map<std::string, int>& varOfName);
Lit  convertLitToProp   (TermsDB& db, Term lit, std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                         std::map<std::string, int>& varOfName);
std::vector<Lit> convertToPropositional(TermsDB& db, Term formula, Lit extra, unsigned& largestVar,
                                        std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                                        std::map<std::string, int>& varOfName);
// The same for clauses in a list; every literal is a step of check.
std::vector<Lit> convertToPropositional(TermsDB& db, const ClauseList& clauses, Lit extra, unsigned& largestVar,
                                        std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                                        std::map<std::string, int>& varOfName, TimeCheck& check);

}  // namespace sindral
