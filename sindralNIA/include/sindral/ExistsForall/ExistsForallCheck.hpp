#pragma once
// The check of an EA_NIA script: the asserted formulas, whose free constants are existential,
// are brought into exists-forall normal form and turned into a quantifier-free nonlinear problem
// over the existential constants, which the nonlinear driver solves. Two routes: by Farkas tables
// (the default: each clause of the universal part is replaced by its table, the result is written
// as an SMT-LIB 2 script "output.smt2" into a private temporary folder of the check, and solved),
// or by equations (candidates and counterexamples, see EquationsRefinement).
//
// The answer never claims more than the route shows: a Farkas table is exact only over real
// universal variables, so a refutation over integer ones is "unknown"; a universal part that is
// not linear in the universal variables, a universal variable of a sort other than Int and Real,
// a quantifier in a position it cannot be named in, and a distribution beyond its clause limit
// are "unknown" as well.

#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/ExistsForall/FarkasGenerator.hpp"
#include "sindral/Terms/TermsDB.hpp"

#include <set>
#include <string>
#include <vector>

namespace sindral {

// The normal form of the asserted formulas with their universal and existential constants.
struct ExistsForallProblem {
    std::vector<WeightedFormula> processed;   // One per asserted formula, weights kept.
    std::set<Term>               universals;  // Bound by a quantifier of the normal form.
    std::set<Term>               existentials;  // Every other constant of the bodies.
};

// The quantifier-free problem of the Farkas route.
struct FarkasTranslation {
    std::vector<WeightedFormula> formulas;
    bool        exact = true;      // Equisatisfiable: real universal variables, read as they stand.
    std::string unsupported;       // Why there is no translation; empty when there is one.
};

struct ExistsForallAnswer {
    Answer      answer;            // No status: "unknown".
    std::string reasonUnknown;     // Set when the answer is "unknown" for a reason other than time.
};

// The check (throws nothing the caller must know; its own limits end in "unknown"):
ExistsForallAnswer solveExistsForall(TermsDB& db, ArithmeticSolver& solver, const std::vector<WeightedFormula>& formulas,
                                     bool equationsRoute, double timeLimit);

// Its pieces (the store keeps what they declare):
ExistsForallProblem prepareExistsForall(TermsDB& db, const std::vector<WeightedFormula>& formulas);  // May throw
                                                                 // DistributionLimitExceeded, UnsupportedQuantifier.
FarkasTranslation   translateByFarkas  (TermsDB& db, const ExistsForallProblem& problem);
GLiteral            rowOfNegation      (TermsDB& db, Term literal, const std::set<Term>& existentials);  // std::domain_error
                                                                 // when not linear; relation -1 when no comparison.

}  // namespace sindral
