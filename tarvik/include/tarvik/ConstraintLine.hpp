#pragma once
// One constraint line: "side relation side;", where a side is monomials joined by "+" and a
// monomial is factors joined by "." (numbers, fractions n/d, variables, powers v^k). Reading it
// classifies it (trivially true, impossible, or to be written), registers its nonlinear monomials
// with the problem record, and keeps its linear form for the formula file.

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/Numbers.hpp"
#include "tarvik/Monomial.hpp"
#include "tarvik/Problem.hpp"

namespace tarvik {

// One distinct nonlinear monomial within one constraint.
struct MonNOREP {
    ExpMap           varexps;
    Int              grau = 0;
    std::string      nom;
    std::vector<Int> dens;  // With fraction scaling: the factors of den^grau.
};

// The constraint reader's view of the domain.
struct LineContext {
    bool scaling = false;  // Mode RACasINT: values are numerators over den.
    Int  den = 1;
    bool boolean = false;
    Int  low = 0;          // The least value (its numerator).
};

class Polinomi {
public:
    // Reads one line (already through copia_nBc). Throws FatalError on a malformed line.
    Polinomi(std::string_view line, const LineContext& context, Problema& problema);

    std::string                relacio;   // ">=", "<=", "=", ">", "<"; "false" when it cannot hold.
    std::vector<MonomiPOL>     monomis;   // Non-zero monomials, left side first, in line order.
    bool                       trivial = false;
    std::map<std::string, Int> ocurr;

    void afegir_vars_ocurr(const std::map<std::string, Int>& counts);
    void escriuPolinomi   (std::ostream& out) const;  // "(rel (+ m1 m2 ...) 0)" and a newline.

private:
    void processaPolinomi(const std::vector<Monomi>& list, const LineContext& context, Problema& problema);
};

std::string copia_nBc        (std::string_view line);  // Spaces removed, ";" appended unless last.
void        escriureMonomiPOL(std::ostream& out, const MonomiPOL& m);
void        escriureConstant (std::ostream& out, Int a, const std::vector<Int>& dens);

}  // namespace tarvik
