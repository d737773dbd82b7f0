#pragma once
// Polynomials of the linearisation. A monomial is written as the sorted sequence of its variable
// occurrences (by term id; a variable of power k occurs k times); a polynomial maps such sequences
// to exact coefficients, the empty sequence holding the constant.

#include "sindral/Terms/Term.hpp"

#include <gmpxx.h>
#include <map>
#include <vector>

namespace sindral::nia {

using Factors = std::vector<Term>;
using Polynomial = std::map<Factors, mpq_class>;

// Building:
Factors    multiplyMonomials(const Factors& a, const Factors& b);        // Merged, still sorted.
Polynomial multiplyPolynomials(const Polynomial& a, const Polynomial& b);
void       addTo(Polynomial& into, const Polynomial& p, const mpq_class& factor);  // into += factor * p; zeros removed.

// Reading:
bool       isConstant(const Polynomial& p);                              // No monomial of a variable.

}  // namespace sindral::nia
