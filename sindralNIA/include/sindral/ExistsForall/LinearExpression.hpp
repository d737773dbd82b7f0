#pragma once
// The linear reading of an arithmetic term with respect to chosen variables: the sum of
// coefficient times variable plus an independent term, where coefficients and the independent
// term are terms of the store over the parameters (numerals, or terms over the existential
// constants of an exists-forall problem). Terms are built without arithmetic simplification;
// a coefficient counts as zero only when it is the numeral 0 itself.

#include "sindral/Terms/TermsDB.hpp"

#include <map>
#include <set>

namespace sindral {

class LinearExpression {
public:
    TermsDB*             termsDB = nullptr;
    Term                 independentTerm;
    std::map<Term, Term> coefficients;      // Variable -> coefficient, in term-id order.

    // Reading terms (a product of two factors with variables is std::domain_error):
    static LinearExpression makeFromTerm(TermsDB& db, Term t, const std::set<Term>& parameters);
    static LinearExpression makeFromTerm(TermsDB& db, Term t);          // No parameters.
    LinearExpression& operator*=(const LinearExpression& other);        // One factor must be constant.

    // Numeric coefficients:
    LinearExpression& evaluateCoefficients();        // Numeric terms become numerals; zero entries go.
    LinearExpression& evaluateCoefficientsAndNormalizeDependentTerm();   // Integer, coprime coefficients.
    LA::Integer getInteger(Term t) const;            // Numerator of the value of t; 0 when t does not evaluate.
    void setabsCoeff(Term& t) const;                 // t becomes (~ t) when its value is negative.
    LinearExpression& setPositiveCoefficients();     // setabsCoeff on every coefficient and the independent term.

    // Modular reduction:
    Term normalizeWRTparity(Term t, const LA::Integer& k) const;   // Numeral of the remainder of t by k (sign of t).
    void normalizeWRTparity(const LA::Integer& k, Term keep);      // Every entry reduced; keep's entry is never dropped.
    LA::Integer getMaxExplainParity(const LA::Integer& k) const;   // Largest value over variables in 0..k-1.
};

}  // namespace sindral
