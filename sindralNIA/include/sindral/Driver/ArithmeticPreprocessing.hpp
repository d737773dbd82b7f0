#pragma once
// Canonical arithmetic atoms: a linear term read as a sum of constant terms and coefficient terms
// per variable (`ArithExpr`), written back in one canonical form (each variable once, in store
// order, with its exact coefficient, the constant last), and atoms of the difference fragment
// recognised and rewritten as a comparison of x - y with a constant.
//
// Products need a numeric factor and quotients a numeric, non-zero divisor; any other product or
// quotient is read as a variable of its own.

#include "sindral/Terms/TermsDB.hpp"

#include <gmpxx.h>
#include <string>
#include <vector>

namespace sindral {

class ArithExpr {
public:
    ArithExpr();                                             // Only the constant part's placeholder.

    // Building:
    void addIndep      (TermsDB& db, Term t);                // Appends t to the constant part.
    void addVar        (TermsDB& db, Term coefficient, Term v);  // To v's entry, or a new entry last.
    void multiplyPerNum(TermsDB& db, Term n);                // Every constant and coefficient x becomes (* n x).

    // Entry 0: [null, constant terms...]; entry i: [variable, coefficient terms...].
    const std::vector<std::vector<Term>>& entries() const { return entries_; }

private:
    std::vector<std::vector<Term>> entries_;
    friend ArithExpr add      (TermsDB&, const ArithExpr&, const ArithExpr&);
    friend ArithExpr substract(TermsDB&, const ArithExpr&, const ArithExpr&);
    friend ArithExpr neg      (TermsDB&, const ArithExpr&);
};

// coefficient * (x - y) + constant, a null x or y standing for 0; the coefficient is positive.
struct DLExpr {
    Term      x, y;
    mpq_class coefficient = 1;
    mpq_class constant = 0;
};

// Expression arithmetic:
ArithExpr add      (TermsDB& db, const ArithExpr& a, const ArithExpr& b);
ArithExpr substract(TermsDB& db, const ArithExpr& a, const ArithExpr& b);
ArithExpr neg      (TermsDB& db, const ArithExpr& a);

// Reading and writing terms:
ArithExpr term2arithExpr         (TermsDB& db, Term t);
Term      arithExpr2TermId       (TermsDB& db, const ArithExpr& e);
Term      canonizeArithExpression(TermsDB& db, Term t);
Term      constructMonomial      (TermsDB& db, Term coefficient, Term v);   // v, (~ v) or (* c v).

// Constants:
bool      evaluatesToNum (TermsDB& db, Term t, mpq_class* out);   // False when t is no constant expression.
mpq_class string2rational(const std::string& decimal);           // "0.50" is 1/2.

// The difference fragment: 0 difference form (out filled), 1 two variables with equal
// coefficients, 2 anything else.
int  detectFragment   (TermsDB& db, Term canonicalSum, DLExpr& out);
// (op p 0) with p canonical; inFragment tells whether the atom is a difference atom, which is then
// written to differenceAtom as (op (- x y) m), the zero constant standing in for a missing variable.
Term canonizeArithAtom(TermsDB& db, Term atom, bool* inFragment, Term* differenceAtom, const std::string& zeroName);
bool isDifferenceLogic(TermsDB& db, const std::vector<Term>& atoms, const std::string& zeroName);

}  // namespace sindral
