#pragma once
// The exists-forall route by equations: candidates and counterexamples. The nonlinear driver
// proposes values for the existential constants; every clause of the universal part is tested
// against them; a clause that some choice of the universal variables violates yields equations
// between universal and existential terms, from which the universal variables are expressed, and
// the clause so instantiated becomes a new requirement on the existential constants. The loop
// ends with a candidate that satisfies every clause, a refutation, or when the time runs out.
//
// Every instance added is an instance of the universal part at integer points of the
// counterexample, so a refutation is exact; a candidate is accepted only when no clause has a
// counterexample under all its values, Boolean ones included, and the driver's model is then made
// that candidate's again so that its values can be asked for.

#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/ExistsForall/ExistsForallCheck.hpp"
#include "sindral/Terms/TermsDB.hpp"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <set>
#include <utility>
#include <vector>

namespace sindral {

class EquationsRefinement {
public:
    // An equation: the sum of coefficient times variable, plus the remainder, equals 0.
    struct Equation {
        std::map<Term, Term> coefficients;
        Term                 remainder;
    };
    using Substitution  = std::map<Term, Term>;
    using OpenEquations = std::map<Term, std::pair<Term, Term>>;   // x -> (a, r): a*x + r = 0.

    EquationsRefinement(TermsDB& db, ArithmeticSolver& solver, const ExistsForallProblem& problem);

    Answer run(double timeLimit);                                   // 0: no limit.

    // Terms:
    bool isZero   (Term t);                                         // t evaluates to 0.
    Term simplify (Term t);                                         // Bottom-up; ground numbers become numerals.
    // simplify with the parts done so far: a part shared through lets is simplified once.
    Term simplify (Term t, std::unordered_map<std::uint32_t, Term>& done);
    std::pair<Term, Term> linearizeTerm(Term t, Term x);            // (c, rest) with t = c*x + rest.
    using Linearized = std::unordered_map<std::uint32_t, std::pair<Term, Term>>;
    std::pair<Term, Term> linearizeTerm(Term t, Term x, Linearized& done);   // Each shared part once.
    std::pair<Term, Term> linearizePart(Term t, Term x, Linearized& done);   // Of t itself, its parts by done.
    Term transformToEqLe(Term literal);                             // Into "=" or "<=" form.
    std::set<Term> collectUniversalVariables(Term t);               // Constants not existential, in id order.

    // One round:
    // 1 every clause holds for the candidate, 2 clause index holds a counterexample, 3 out of time.
    int  indexOfClauseWithSatisfiableNegation(const std::map<Term, Term>& candidate, double budget,
                                              std::size_t& index, double& spent);
    std::vector<Term>     generateEquations (const std::vector<Term>& clause);    // In the driver's model.
    std::vector<Equation> linearizeEquations(const std::vector<Term>& differences);
    Term  findForallVariable(const Equation& e, const std::set<Term>& eliminated);
    void  solveEquations    (std::vector<Equation> equations, Substitution& S, OpenEquations& O);
    Term  substituteLinearConstraint(Term literal, const OpenEquations& O);
    Term  substituteConjunction     (Term conjunction, const OpenEquations& O);

private:
    TermsDB&                       db_;
    ArithmeticSolver&              solver_;
    const ExistsForallProblem&     problem_;
    std::vector<std::vector<Term>> clauses_;                        // Of every formula's body.
    std::map<Term, Term>           candidate_;                      // Put into terms before evaluating
                                                                    // them in a counterexample.

    std::pair<bool, Term> valueInModel(Term t);                     // Numeric value term, when there is one.
    std::map<Term, Term>  candidate();                              // Existential -> value in the model.
    Answer restoreCandidate(const std::map<Term, Term>& candidate, double budget);
};

}  // namespace sindral
