#pragma once
// One monomial of a constraint line: as read (Monomi), and as the constraint keeps it for writing
// (MonomiPOL).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/NonlinearExpression.hpp"
#include "tarvik/Numbers.hpp"

namespace tarvik {

// The largest degree of a monomial, and so the largest exponent, that a line may hold: the
// clauses of a product list the int-sized factors of its powers, so their size grows with the
// degree, and a few thousand would already make files of many megabytes.
constexpr Int maxDegree = 1000;

struct Monomi {
    std::string                signe = "+";  // Sign in (left side) - (right side).
    Int                        num = 1;      // Product of the numbers and numerators.
    Int                        den = 1;      // Product of the denominators; never reduced.
    ExpMap                     varexps;      // Exponent of each variable ("s_" + its name).
    Int                        grau = 0;     // Sum of the exponents.
    std::map<std::string, Int> ocurr;        // Factors naming each variable.

    // Reads "[-]factor{.factor}"; keepSign is false on the right side, where the sign flips. In
    // the Boolean domain every exponent counts as 1. Throws FatalError on a malformed factor (a
    // number followed by other text, as in 2x, among them), a zero denominator, an overflowing
    // coefficient, or a degree above maxDegree.
    Monomi(std::string_view text, bool keepSign, bool boolean);

    bool eslineal        (std::string& name) const;  // Degree 0 (name "") or 1 (name its variable).
    void afegir_var_ocurr(const std::string& name);  // One more factor naming name.
};

struct MonomiPOL {
    std::string      signe;
    Int              num = 1;
    std::vector<Int> dens;        // The denominator as a product of factors.
    std::string      nom;         // Variable, "" for a constant, or product variable.
    int              index = -1;  // Position of its distinct nonlinear monomial, or -1.
};

// Whether a variable name (without its prefix) can stand in the benchmark as it is.
bool isVariableName(std::string_view name);

}  // namespace tarvik
