#pragma once
// Sort domains: every sort is a polytope {x in Z^n : A x >= b} whose entries of A and b are open
// coefficients. The sort-domain table holds (n, m) per sort; the convex-domain map holds the
// generic point x(1..n) and the domain constraint. "Bool" has a fixed domain, and so have "Int" and
// "Nat" while the predefined modules are read; without them a module's Int or Nat is a sort like
// any other.
//
// Also the per-declaration counts (pieces, rows) that the builders read from a declaration's
// properties, falling back to the settings.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "quarm/Constraint/Interpretations/Language.hpp"
#include "quarm/Constraint/Interpretations/Names.hpp"
#include "quarm/Constraint/Interpretations/Settings.hpp"
#include "trs/Identifiers.hpp"

namespace quarm {

using SortDomain = std::pair<std::int64_t, std::int64_t>;      // (dimension n, inequalities m)
using SortDomainTable = std::map<trs::Sort, SortDomain>;        // By tid.

template <Language L> using ConvexDomain = std::pair<std::vector<VarOf<L>>, ConsOf<L>>;  // (generic point, constraint)
template <Language L> using ConvexDomainMap = std::map<trs::Sort, ConvexDomain<L>>;

// Whether the sort is one of the predefined ones with a fixed domain: Bool always, Int and Nat with
// the predefined modules (the settings' predSymbols).
bool hasFixedDomain(const trs::Sort& s, bool predefined);

// Sort domains:
std::pair<trs::Sort, SortDomain> genSortDomain(const Interpretation& settings, const trs::Sort& s);  // Never fails.
std::optional<std::int64_t> genSortDomain_getN(const std::vector<trs::ExtraPropertySort>& props);   // The first N's value.
std::optional<std::int64_t> genSortDomain_getM(const std::vector<trs::ExtraPropertySort>& props);   // The first M's value.
SortDomainTable sortDomainTable(const Interpretation& settings, const std::set<trs::Sort>& sorts);    // Every sort's entry.
std::int64_t getN(const SortDomainTable& table, const trs::Sort& s);                                  // errNoNValue if absent.

// Convex domains (errors: no entry, n or m below 1; tested in that order, before the names):
// predefined: whether Int and Nat are the predefined sorts (hasFixedDomain).
template <Language L>
std::pair<trs::Sort, ConvexDomain<L>> genConvexDomain(const SortDomainTable& table, const trs::Sort& s, bool predefined = true);
template <Language L>
ConvexDomainMap<L> convexDomainMap(const SortDomainTable& table, const std::set<trs::Sort>& sorts, bool predefined = true);
// The stored domain of a sort; errNoConvexDomain with the sort's name if absent.
template <Language L> const ConvexDomain<L>& getSortDomain(const ConvexDomainMap<L>& m, const trs::Sort& s);

// The constraint that the polynomials ps lie in the domain d: its generic point replaced by ps,
// up to the shorter list.
template <Language L> ConsOf<L> membership(const ConvexDomain<L>& d, const std::vector<PolyOf<L>>& ps);

// Per-declaration counts: the first property of the kind decides; one without a number, or
// none at all, gives the setting.
std::int64_t getFunN   (const Interpretation& s, const std::vector<trs::ExtraProperty>& props);  // NF, else nf.
std::int64_t getCondM  (const Interpretation& s, const std::vector<trs::ExtraProperty>& props);  // MC, else mc.
std::int64_t getPredN  (const Interpretation& s, const std::vector<trs::ExtraProperty>& props);  // NF, else nP.
std::int64_t getPredM  (const Interpretation& s, const std::vector<trs::ExtraProperty>& props);  // MP, else mP.
inline std::int64_t getFunCondM(const Interpretation& s, const trs::FSort<trs::Sort>& d) { return getCondM(s, d.fprops); }
bool isWellFoundedDecl(const trs::FSort<trs::Sort>& d);                                          // fprops holds WellFounded.

// =============================================================================================
// Implementation

template <Language L>
std::pair<trs::Sort, ConvexDomain<L>> genConvexDomain(const SortDomainTable& table, const trs::Sort& s, bool predefined) {
    auto it = table.find(s);
    if (it == table.end()) errNoSortDomain(s.tname);
    const auto [n, m] = it->second;
    if (n < 1 || m < 1) errBadSortDomainSize();
    auto x1 = [] { return L::var(L::mkVar("x", {1}, std::nullopt)); };
    if (s.tname == "Bool")
        return {s, {makeGenericPoint<L>(1), L::conj(L::geq(x1(), L::nat(0)),
                                                    L::geq(L::mul(L::neg(L::nat(1)), x1()), L::neg(L::nat(1))))}};
    if (hasFixedDomain(s, predefined)) {
        if (s.tname == "Int") return {s, {makeGenericPoint<L>(1), L::geq(L::mul(L::nat(0), x1()), L::nat(0))}};
        if (s.tname == "Nat") return {s, {makeGenericPoint<L>(1), L::geq(x1(), L::nat(0))}};
    }
    const auto point = makeGenericPoint<L>(n);
    const std::string a = sortCoefName(s.tid, "c"), b = sortCoefName(s.tid, "b");
    std::vector<ConsOf<L>> rows;
    for (std::int64_t i = 1; i <= m; ++i) {
        std::vector<PolyOf<L>> terms;
        for (std::int64_t j = 1; j <= n; ++j)
            terms.push_back(L::mul(L::var(L::mkVar(a, {i, j}, std::nullopt)), L::var(point[j - 1])));
        rows.push_back(L::geq(sumFromFirst<L>(terms), L::var(L::mkVar(b, {i}, std::nullopt))));
    }
    return {s, {point, conjoinFromFirst<L>(rows)}};
}

template <Language L>
ConvexDomainMap<L> convexDomainMap(const SortDomainTable& table, const std::set<trs::Sort>& sorts, bool predefined) {
    ConvexDomainMap<L> out;
    for (const auto& s : sorts) {
        auto [k, v] = genConvexDomain<L>(table, s, predefined);
        out.emplace(std::move(k), std::move(v));
    }
    return out;
}

template <Language L>
const ConvexDomain<L>& getSortDomain(const ConvexDomainMap<L>& m, const trs::Sort& s) {
    auto it = m.find(s);
    if (it == m.end()) errNoConvexDomain(s.tname);
    return it->second;
}

template <Language L>
ConsOf<L> membership(const ConvexDomain<L>& d, const std::vector<PolyOf<L>>& ps) {
    SubstPairs<L> pairs;
    pairVars<L>(pairs, d.first, ps);
    return L::subst(substitutionOf<L>(pairs), d.second);
}

}  // namespace quarm
