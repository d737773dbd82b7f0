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

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sindral {

// ---- Clause conversion -------------------------------------------------------------------------

// One bit per term id; grows on demand.
class VisitedSet {
public:
    explicit VisitedSet(const TermsDB& db) : bits(db.lastId() + 1, false) {}
    bool testAndSet(Term t) {
        std::uint32_t i = t.id();
        if (i >= bits.size()) bits.resize(i + 1, false);
        if (bits[i]) return true;
        bits[i] = true;
        return false;
    }
    bool contains(Term t) const { return t.id() < bits.size() && bits[t.id()]; }

private:
    std::vector<bool> bits;
};

// An if-then-else lifted out of an atom: condition, fresh constant, then-branch, else-branch.
using IteRecord = std::vector<Term>;

void flatten       (TermsDB& db, Term t);
void flatten       (TermsDB& db, Term t, VisitedSet& visited);
void flattenNot    (TermsDB& db, Term t, VisitedSet& visited);
void flattenAndOr  (TermsDB& db, Term t, VisitedSet& visited);
void collectChildrenForFlattening(TermsDB& db, Term t, int code, std::vector<Term>& out);
void removeEqualities(TermsDB& db, Term t);
void removeEqualities(TermsDB& db, Term t, VisitedSet& visited);
void removeItes    (TermsDB& db, Term t, std::vector<IteRecord>& records, VisitedSet& visited);
Term removeItes    (TermsDB& db, Term t);          // t and the side conditions of its if-then-elses.
void addCNFDefinitions(TermsDB& db, Term t, std::vector<Term>& definitions);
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
// no literal (no theory solver takes it): the problem cannot be decided.
bool constructCNFAbstraction(TermsDB& db, SATSolver& sat, const std::vector<WeightedFormula>& formulas,
                             unsigned& largestVar, std::vector<Term>& atomOfVar, std::vector<Lit>& litOfTerm,
                             std::map<std::string, int>& varOfName, std::vector<FormulaEntry>& entries);
void selectTheorySolver (const TermsDB& db, SATSolver& sat);               // The one its logic names.
void collectTheoryAtoms (TermsDB& db, const std::vector<Term>& formulas, std::vector<Term>& atoms);
void collectTheoryAtoms (TermsDB& db, Term formula, std::vector<Term>& atoms);
void collectTheoryAtoms (TermsDB& db, Term formula, std::vector<Term>& atoms, VisitedSet& visited);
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

}  // namespace sindral
