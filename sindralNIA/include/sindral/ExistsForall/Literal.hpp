#pragma once
// A linear constraint over integers, e <= 0 or e = 0, with e a LinearExpression, the formula term
// it stands for, and an optional parity variable that carries the multiple of a modulus. The
// operations compare inequalities with the same linear part, recognise difference constraints
// x - y <= k and variable-free literals, and reduce a literal modulo an integer k >= 1 (parity
// reasoning for k = 2). The literal-based Farkas tables take lists of them.
//
// The atom term has one shape: the independent term unless it is the numeral 0, then each entry
// as v (coefficient 1) or (* c v), summed ((+ ...), the single summand, or 0 when empty), in
// (<= sum 0) or (= sum 0).

#include "sindral/ExistsForall/LinearExpression.hpp"
#include "sindral/Terms/TermsDB.hpp"

#include <vector>

namespace sindral {

// A comparison as an equivalent "=" or "<=" atom over the integers (strict ones gain 1); negated
// comparisons, double negations and negated constants are resolved; anything else stays.
Term normalize(TermsDB& db, Term t);

class Literal {
public:
    LinearExpression expression;
    Term             atomTerm;
    bool             isEquality = false;
    bool             atomTermValid = false;
    Term             parityVariable;          // Null when there is none.

    // Comparing:
    bool impliesIneq    (TermsDB& db, const Literal& other) const;            // Same linear part, constant at least other's.
    int  listImpliesIneq(TermsDB& db, const std::vector<Literal>& list) const;  // 1 implied, -1 implies, 0 neither.
    bool isDifferenceLogic(Term& x, Term& y, LA::Integer& k, bool& eq);      // x - y <= k (or = k); true stands for
                                                                             // a missing x or y. Scales the expression.
    bool isTrue () const;                                                    // Variable-free and true.
    bool isFalse() const;                                                    // Variable-free and false.

    // Modulo k (k >= 1):
    LA::Integer getParity() const;                                           // |coefficient of the parity variable|.
    Term getVarLimitsParityTerm(const LA::Integer& k) const;                 // Each other variable in 0..k-1.
    Term normalizeWRTparity(const LA::Integer& k);                           // Reduces; the limits of the variables.
    std::vector<Term> normalizeAndExplainParity(const LA::Integer& k);       // The equalities sum = j for j = 0, k, ...

    // Normalising:
    void normalizeLiteral();                 // Coprime integer coefficients, ceiling constants, constants decided.
    Term buildAtomTerm();                    // The atom in its shape; stored and marked valid.
};

}  // namespace sindral
