#pragma once
// The problem record of one run: every distinct nonlinear monomial of the input and every partial
// product of the linearisation, the choice of how each is linearised, the occurrence counts of the
// simple variables, and the writers of the declarations and of the linearisation clauses.
//
// The record owns its expressions; the lists below only point at them. The order of every list
// decides the order of declarations and clauses in the benchmark, so "put at the front" and
// "append" are kept exactly where they matter.

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/Counter.hpp"
#include "tarvik/NonlinearExpression.hpp"
#include "tarvik/Numbers.hpp"

namespace tarvik {

using ExpList = std::list<ExpNOLIN*>;

// The case split writes clauses for every value of the domain. A domain whose split would take
// more than this many clauses, as caseSplitSize counts them (some two hundred megabytes of
// benchmark, far more than a solver takes in), is refused before any clause is written.
constexpr Int maxCaseSplitSize = 5'000'000;

class Problema {
public:
    Problema() = default;
    Problema(const Problema&) = delete;
    Problema& operator=(const Problema&) = delete;

    // Registration while reading:
    std::string addifNoE         (const ExpMap& m, Int degree);               // The product variable of this monomial; new ones get "x" names.
    std::string obteNOM          (const std::string& prefix);                 // prefix + the next number of the one shared counter.
    void        inserir_a_l_mida (std::size_t n, ExpNOLIN* e);                // Files e under n distinct variables (at the front).
    void        afegir_vars_ocurr(const std::map<std::string, Int>& counts);  // Adds one written constraint's counts.

    // Linearisation choice (skipped in the Boolean domain):
    void linealitza();

    // Declarations file:
    void ordenalsimples      ();                                    // simples: by count descending, then name.
    void escriuIniciDecls    (std::ostream& out, bool real) const;  // Header and one declaration per variable.
    void escriuCondicionsSS  (std::ostream& out) const;             // Boolean: simple variables are 0 or 1.
    void escriuCondicionsSS  (std::ostream& out, const std::vector<Int>& ints, const std::vector<Fraction>& fracs, bool negative) const;
    void escriuCondicionsSS  (std::ostream& out, Int low, Int high) const;
    void escriuCondicionsSC  (std::ostream& out) const;             // Boolean: product variables are 0 or 1.
    void escriuCondicionsSC_L(std::ostream& out, Int p, Int q, bool negative) const;  // List: lower bound p/q of the products.
    void escriuCondicionsSC  (std::ostream& out, Int low, Int high) const;

    // Formula file, linearisation clauses:
    void escriuLinealitzacio(std::ostream& out) const;
    void escriuLinealitzacio(std::ostream& out, std::vector<Int> ints, const std::vector<Fraction>& fracs, bool negative) const;
    void escriuLinealitzacio(std::ostream& out, Int low, Int high) const;

    // Size of the case split, known once the linearisation has settled (not in the Boolean domain):
    std::size_t splitProducts() const;                         // The products split value by value.
    Int         caseSplitSize(Int values, Int largest) const;  // Their clauses over that many values of magnitude at most
                                                               // largest, a clause of a power once per factor; saturates.

    // State (read by the writers and the tests):
    std::map<ExpMap, ExpNOLIN*>              perClau;     // Input monomials by their variables and exponents.
    std::vector<ExpNOLIN*>                   compostos;   // Declaration order.
    ExpList                                  llistaVV, llistaSC, llistaOK;
    std::vector<ExpList>                     ltots, pendents;
    std::size_t                              maxPendent = 1;
    std::map<std::string, Int>               ocurr;
    std::vector<std::pair<std::string, Int>> simples;
    bool                                     hihaEXPS = false;  // Some monomial has an exponent above 1.

private:
    ExpNOLIN* make(ExpNOLIN e);

    // With exponents:
    void      treure_OK();
    void      treure_OK_M(ExpList& l, const ExpList& same, const ExpList& smaller);
    void      tractar_pendents();
    void      tractar_pendentsM(std::size_t n, ExpList& l);
    bool      tractar_pendents_varig(std::size_t n, ExpNOLIN* a, ExpList& l);
    ExpNOLIN* tractar_cas_igvars(const ExpNOLIN& a, const ExpNOLIN& b);
    void      tractar_pendents_minocurr(std::size_t n, ExpList& r);
    ExpNOLIN* lin_segons_varlin(ExpList& r, const std::string& v);
    void      tractar_nouE(std::size_t m, ExpList& x);
    // Without exponents:
    void      treure_OK_NOEXP();
    void      treure_OK_M_NOEXP(ExpList& l, const ExpList& smaller);
    void      tractar_pendents_NOEXP();
    void      tractar_pendents_minocurr_NOEXP(std::size_t n, ExpList& r);
    ExpNOLIN* lin_segons_varlin_NOEXP(ExpList& r, const std::string& v);
    void      tractar_nouE_NOEXP(std::size_t m, ExpList& x);
    // Shared by both:
    ExpNOLIN* splitOff(ExpList& r, ExpList::iterator it, const std::string& v, Int e, VarSet vars, ExpMap exps);
    void      placeNew(std::size_t m, ExpList& x, bool withExps);
    void      checkSettled() const;

    std::vector<std::unique_ptr<ExpNOLIN>> store_;
    support::Counter                       comptador_{1};
};

// The simple variable counted least often over P1 (P2 only adds to variables P1 has); ties go to
// the first name.
std::string tria_var_heuristica(const ExpList& p1, const ExpList& p2);

}  // namespace tarvik
