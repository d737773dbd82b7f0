// Monomial and polynomial arithmetic, and the choice of the case-split variables.

#include "sindral/Nonlinear/Monomial.hpp"

#include <algorithm>
#include <deque>
#include <set>

namespace sindral::nia {

Monomial multiplyMonomials(const Monomial& a, const Monomial& b) {
    Monomial m;
    m.reserve(a.size() + b.size());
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

std::map<Term, int> exponents(const Monomial& m) {
    std::map<Term, int> e;
    for (Term t : m) ++e[t];
    return e;
}

Monomial withoutVariable(const Monomial& m, Term x) {
    Monomial r;
    for (Term t : m)
        if (t != x) r.push_back(t);
    return r;
}

bool isConstant(const Polynomial& p) {
    return p.empty() || (p.size() == 1 && p.begin()->first.empty());
}

// The variable of each monomial is chosen so that few variables get windows: a variable with a
// small declared range first (its case analysis is complete at once), then one that is split
// already, then the one occurring in most monomials, then the oldest. Sub-monomials made as
// co-factors join the work list, so every monomial ends up tied to its factors by a chain of
// splits, each linear once its variable is fixed.
std::vector<SplitChoice> chooseCaseSplits(const std::vector<std::pair<Monomial, Term>>& monomials,
                                          const std::function<VariableFacts(Term)>& facts,
                                          const std::function<Term(const Monomial&)>& addMonomial) {
    std::map<Term, int> occurrences, splits;
    for (const auto& [m, v] : monomials)
        for (const auto& [x, k] : exponents(m)) ++occurrences[x];
    std::deque<std::pair<Monomial, Term>> work(monomials.begin(), monomials.end());
    std::set<Term> done;
    std::vector<SplitChoice> out;
    auto better = [&](Term a, Term b) {   // True when a is to be split before b.
        VariableFacts fa = facts(a), fb = facts(b);
        bool ka = fa.domainSize >= 0, kb = fb.domainSize >= 0;
        if (ka != kb) return ka;
        if (ka && fa.domainSize != fb.domainSize) return fa.domainSize < fb.domainSize;
        bool sa = splits[a] > 0, sb = splits[b] > 0;
        if (sa != sb) return sa;
        if (occurrences[a] != occurrences[b]) return occurrences[a] > occurrences[b];
        return a < b;
    };
    while (!work.empty()) {
        auto [m, z] = work.front();
        work.pop_front();
        if (m.size() < 2 || !done.insert(z).second) continue;
        std::map<Term, int> e = exponents(m);
        Term x;
        for (const auto& [v, k] : e)
            if (facts(v).isInt && (x == NOTERM || better(v, x))) x = v;
        if (x == NOTERM) continue;   // Two real factors: refused before this point.
        ++splits[x];
        Monomial rest = withoutVariable(m, x);
        Term cofactor;
        if (rest.size() == 1) cofactor = rest[0];
        else if (rest.size() >= 2) {
            cofactor = addMonomial(rest);
            for (const auto& [y, k] : exponents(rest)) ++occurrences[y];
            work.emplace_back(rest, cofactor);
        }
        out.push_back({x, z, e[x], cofactor});
    }
    return out;
}

}  // namespace sindral::nia
