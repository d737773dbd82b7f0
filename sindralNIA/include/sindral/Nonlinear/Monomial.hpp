#pragma once
// The monomials among which the case-split variables are chosen. Each nonlinear monomial of a
// problem is solved by writing it as nameE = varName^exp * nameSubE: varName is the variable whose
// values are enumerated over a window, nameSubE the co-factor (a variable of the problem, the
// variable of another monomial, or NOTERM for a pure power). A forbidden variable is one that must
// stay a linear factor of this monomial (a real variable, or the one left undecided).

#include "sindral/Terms/TermsDB.hpp"

#include <iostream>
#include <map>
#include <set>
#include <vector>

namespace sindral::nia {

// Kinds of monomial:
constexpr int VV = 0;    // x*y (unsolved until chosen), or x*f with f forbidden (solved).
constexpr int EV = 1;    // x^k*y or x^k*f: split on x.
constexpr int E = 2;     // x^k: split on x.
constexpr int NOB = 3;   // Anything else: three or more variables, or x^k*y^l without forbidden.

// A monomial as the linearisation hands it over: its variable and its factors, sorted by term id,
// each repeated as often as its exponent.
struct mon_nolin {
    Term              monomialVar;
    std::vector<Term> factors;
};

class Monomial {
public:
    Monomial(Term nameE, const std::set<Term>& varsE1, const std::map<Term, int>& varExps,
             const std::set<Term>& allVars, bool hasForbidden, Term forbiddenVar, bool classify);

    // Solving:
    bool treatMonomial();                                  // Classifies; solves the kinds that need no choice.
    bool linVV(Term v);                                    // Two-variable monomial split on v, when v is one of them.
    bool compare_eqM(const Monomial* d);                   // this = v^e * d, d with the same variables.
    bool compare_difM(const Monomial* d, bool hasExp);     // this = v^e * d, d without v.
    bool compare_difM_EXP(const Monomial* d);              // The exponent form alone.
    bool compare_difM_NOEXP(const Monomial* d);            // The exponent-1 form alone.
    void modifyIfForbidden(const std::set<Term>& decided); // First undecided variable becomes forbidden.

    // Reading:
    int  getSort(const TermsDB& db) const;                 // Sort of a sub-monomial cut from this one.
    // Debug printer: one line per field ("nameE: ", "varsE1: ", …, the split of a solved one),
    // then two empty lines.
    void show(const TermsDB& db, std::ostream& out = std::cout) const;

    Term                nameE;
    std::set<Term>      varsE1;                            // Exponent 1, the forbidden variable left out.
    std::map<Term, int> varExps;                           // Exponent >= 2.
    Term                forbiddenVar;
    bool                hasForbidden = false;
    std::set<Term>      allVars;                           // All variables, the forbidden one included.
    int                 type = NOB;
    Term                varName;
    int                 exp = 1;
    Term                nameSubE;
    bool                solved = false;

private:
    bool solveThrough(const Monomial* d, Term v, int e);   // this = v^e * d: solved.
};

}  // namespace sindral::nia
