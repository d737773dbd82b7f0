#pragma once
// Normal form of exists-forall formulas. The free constants of an asserted formula are
// existential; universally quantified subformulas may stand anywhere in its Boolean structure.
// The normal form is one "¿forall" term over every universal variable (each replaced by a fresh
// constant of its own) whose body is a conjunction of clauses: each quantified subformula is
// named by a fresh Boolean constant p, the quantifier-free skeleton around the names becomes
// clauses by the clause converter, and every clause of a quantified body, got by plain
// distribution, is guarded by (not p). Negated quantifiers outside every quantifier become Skolem
// constants.
//
// Distribution and the splitting of equalities can grow exponentially; both stop with
// DistributionLimitExceeded once a formula would need more than maxDistributedClauses clauses.

#include "sindral/Terms/TermsDB.hpp"

#include <cstddef>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace sindral {

// Clauses one formula may become by distribution and by splitting its equalities.
inline constexpr std::size_t maxDistributedClauses = 100000;

struct DistributionLimitExceeded : std::runtime_error {
    DistributionLimitExceeded() : std::runtime_error("exists-forall distribution exceeds its clause limit") {}
};

// A quantifier the normal form cannot express faithfully: one under a negation inside another
// quantifier (after the alternation message), or one below a connective other than "and" and
// "or" once negations are pushed down (inside an atom or a term's if-then-else).
struct UnsupportedQuantifier : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace EA {

using Clause        = std::vector<Term>;
using ClauseList    = std::vector<Clause>;
using QuantifierMap = std::map<Term, Term>;                 // Naming constant -> quantified subformula.
using VariableList  = std::vector<std::pair<Term, int>>;    // Variable and its sort code.
using IndexTuples   = std::vector<std::vector<int>>;

// The normal form:
std::vector<WeightedFormula> preprocessExistsForAll(TermsDB& db, const std::vector<WeightedFormula>& formulas);
Term preprocessExistsForAll(TermsDB& db, Term t);           // t itself when it has no quantifier.

// Its steps:
bool someForAll   (TermsDB& db, Term t);                    // t or a subterm is a "¿forall".
Term onlyAndOrNot (TermsDB& db, Term t);                    // implies, iff, xor, if_then_else rewritten.
Term pushNotDown  (TermsDB& db, Term t, bool outsideForAll);  // Negations to atoms; Skolemises outside quantifiers.
Term replaceForAll(TermsDB& db, Term t, QuantifierMap& names);  // Each quantifier named by a fresh "p_" constant.
Term renameForAll (TermsDB& db, Term t);                    // Bound variables replaced by fresh constants.
Term removeForAll (TermsDB& db, Term t, VariableList& variables);  // Quantifiers dropped, their variables collected.

// Clause lists:
void addCNFToVector      (TermsDB& db, Term t, ClauseList& clauses);  // t already in clause form; nothing flattened.
void convertNaiveToCNF   (TermsDB& db, Term t, ClauseList& clauses);  // By distribution.
void splitEqualitiesInCNF(TermsDB& db, ClauseList& clauses);          // Each (= a b) into (<= a b) and (>= a b).
void generateIndices     (IndexTuples& out, const std::vector<int>& bounds, int length);
void generateIndices     (IndexTuples& out, const std::vector<int>& bounds, int length, std::vector<int>& prefix);

// Further operations on formulas:
bool isNNF                (TermsDB& db, Term t);
Term negationOfLit        (TermsDB& db, Term t);
Term computeNegationOfDNF (TermsDB& db, Term t);
Term moveForAllUpwards    (TermsDB& db, Term t);

}  // namespace EA
}  // namespace sindral
