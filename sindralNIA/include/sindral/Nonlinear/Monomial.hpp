#pragma once
// Monomials and polynomials of the linearisation. A monomial is the sorted sequence of its variable
// occurrences (by term id; a variable of power k occurs k times); a polynomial maps monomials to
// exact coefficients, the empty monomial holding the constant.

#include "sindral/FrontEnd/Term.hpp"

#include <functional>
#include <gmpxx.h>
#include <map>
#include <vector>

namespace sindral::nia {

using Monomial = std::vector<Term>;
using Polynomial = std::map<Monomial, mpq_class>;

// Building:
Monomial   multiplyMonomials(const Monomial& a, const Monomial& b);      // Merged, still sorted.
Polynomial multiplyPolynomials(const Polynomial& a, const Polynomial& b);
void       addTo(Polynomial& into, const Polynomial& p, const mpq_class& factor);  // into += factor * p; zeros removed.

// Reading:
std::map<Term, int> exponents(const Monomial& m);                        // Variable -> power, by id.
Monomial            withoutVariable(const Monomial& m, Term x);          // Every occurrence of x removed.
bool                isConstant(const Polynomial& p);                     // No monomial of a variable.

// The choice of the variable to case-split in each monomial of two or more occurrences, and its
// co-factor. Each monomial's variable must be an integer to be split; a monomial with two real
// occurrences cannot be linearised and is never passed here. Sub-monomials that are needed as
// co-factors are made through addMonomial (which gives their variable) and split in turn.
struct SplitChoice {
    Term x;             // The case-split variable.
    Term productVar;    // The monomial's variable.
    int  exponent;      // Power of x in the monomial.
    Term cofactor;      // The rest: NOTERM, one variable, or a sub-monomial's variable.
};
struct VariableFacts {
    bool isInt = true;
    long domainSize = -1;   // Declared range size, -1 when open (or too large to say).
};
std::vector<SplitChoice> chooseCaseSplits(const std::vector<std::pair<Monomial, Term>>& monomials,
                                          const std::function<VariableFacts(Term)>& facts,
                                          const std::function<Term(const Monomial&)>& addMonomial);

}  // namespace sindral::nia
