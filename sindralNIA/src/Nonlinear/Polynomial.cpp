// Polynomial arithmetic over monomials written as sorted variable occurrences.

#include "sindral/Nonlinear/Polynomial.hpp"

#include <algorithm>

namespace sindral::nia {

Factors multiplyMonomials(const Factors& a, const Factors& b) {
    Factors m;
    m.reserve(a.size() + b.size());
    // Both inputs must be sorted; merging keeps the result sorted, so x*y times x becomes x,x,y,
    // one spelling per monomial.
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(m));
    return m;
}

Polynomial multiplyPolynomials(const Polynomial& a, const Polynomial& b) {
    Polynomial r;
    for (const auto& [ma, ca] : a)
        for (const auto& [mb, cb] : b) {
            mpq_class& c = r[multiplyMonomials(ma, mb)];
            c += ca * cb;
        }
    // Cancelled terms go, such as x*y in (x+y)*(x-y).
    for (auto it = r.begin(); it != r.end();) it = it->second == 0 ? r.erase(it) : std::next(it);
    return r;
}

void addTo(Polynomial& into, const Polynomial& p, const mpq_class& factor) {
    for (const auto& [m, c] : p) {
        mpq_class& s = into[m];
        s += factor * c;
        if (s == 0) into.erase(m);
    }
}

// The empty map is zero and the empty monomial holds the constant term; this relies on zero
// coefficients having been erased.
bool isConstant(const Polynomial& p) {
    return p.empty() || (p.size() == 1 && p.begin()->first.empty());
}

}  // namespace sindral::nia
