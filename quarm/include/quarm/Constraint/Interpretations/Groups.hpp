#pragma once
// The constraint groups that make a parametric interpretation a model, one generator per group
// and item. All but genNonEmptyness and the strictness half of genWellFounded return entries
// (quantified unknowns, (premise, conclusion)); the constraint-set generator quantifies them and
// eliminates the unknowns by Farkas' lemma.
//
//   non-emptiness        a witness point s<t>k of every domain
//   bounded from below   every point of a marked domain is at least s<t>alpha
//   subsort compatible   a point of a sort lies in each direct supersort's domain
//   algebraicity         every piece of a symbol maps its argument domains into the result domain
//   overloading          two declarations of one name give one value where their argument sorts
//                        meet: on the domains of each tuple of greatest common subsorts
//   reflexivity          "_->*_" holds on the diagonal of each top sort
//   transitivity         x1 ->R x2 and x2 ->R* x3 give x1 ->R* x3 at each top sort
//   well-founded         a lower bound and a strict drop for the difference row of WellFounded
//                        predicates
//   congruence           "_->_" closed under every symbol at its replacing positions

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quarm/Constraint/Interpretations/Goal.hpp"

namespace quarm {

template <Language L> ConsOf<L> genNonEmptyness    (const ConvexDomainMap<L>& cd, const trs::Sort& s);
template <Language L> Entry<L>  genBoundedFromBelow(const ConvexDomainMap<L>& cd, const trs::Sort& s);

template <Language L, class Sys>
std::vector<Entry<L>> genSubsortCompatibilities(const Sys& sys, const ConvexDomainMap<L>& cd, const trs::Sort& s);

// The declarations of f that `keep` takes (every one without it).
template <Language L, class Sym>
std::vector<Entry<L>> applyAlgebraicity(const FunTable<L, Sym>& funs, const ConvexDomainMap<L>& cd, const Sym& f,
                                        const std::function<bool(const Decl&)>& keep = {});

// For each pair of declarations of f with argument sorts w1 and w2 and each tuple w of greatest
// sorts at or below both, position by position: on the domains of w, wherever a piece of each
// applies, the two values are equal. A term f(t) whose arguments have least sorts w or below may
// be read through either declaration. Declarations with the same argument and result sorts
// share their interpretation and need no entry; results of different dimensions that meet end
// the run (errOverloadDimensions).
template <Language L, class Sym>
std::vector<Entry<L>> genOverloadAgreement(const FunTable<L, Sym>& funs, const ConvexDomainMap<L>& cd,
                                           const support::Graph& graph, const std::set<trs::Sort>& sorts, const Sym& f);

template <Language L, class Sym>
Entry<L> genReflexivity(const ConvexDomainMap<L>& cd, const PredTable<L, Sym>& preds, const trs::Sort& s);
template <Language L, class Sym>
Entry<L> genTransitivity(const ConvexDomainMap<L>& cd, const PredTable<L, Sym>& preds, const trs::Sort& s);

// (bounds, strictness constraints) of the WellFounded declarations of p.
template <Language L, class Sym>
std::pair<std::vector<Entry<L>>, std::vector<ConsOf<L>>> genWellFounded(const SortDomainTable& table,
                                                                        const ConvexDomainMap<L>& cd,
                                                                        const Interpretation& settings, const Sym& p);

// |T_p| x |U_D| x h^2 entries per replacing position p of each declaration D of f that `keep`
// takes (every one without it), bounded by maxCongruenceEntries.
template <Language L, class Sym>
std::vector<Entry<L>> genCongruence(const FunTable<L, Sym>& funs, const std::set<trs::Sort>& topSorts,
                                    const support::Graph& graph, const SortDomainTable& table,
                                    const ConvexDomainMap<L>& cd, const PredTable<L, Sym>& preds, const Sym& f,
                                    const std::function<bool(const Decl&)>& keep = {});

// (a ++ the first parts, b ++ the second parts), in order.
template <class A, class B>
std::pair<std::vector<A>, std::vector<B>> concatPairs(std::vector<A> a, std::vector<B> b,
                                                      const std::vector<std::pair<std::vector<A>, std::vector<B>>>& pairs) {
    for (const auto& [p, q] : pairs) {
        a.insert(a.end(), p.begin(), p.end());
        b.insert(b.end(), q.begin(), q.end());
    }
    return {std::move(a), std::move(b)};
}

// =============================================================================================
// Implementation

namespace detail {
template <Language L>
VarSet<L> setOf(const std::vector<VarOf<L>>& xs) {
    return VarSet<L>(xs.begin(), xs.end());
}
// The relation of a predicate at two points: pIntToConstraint with the first argument vector
// sent to a and the second to b (up to the shorter lists).
template <Language L>
ConsOf<L> relationAt(const PolyIntPredOf<L>& r, const std::vector<PolyOf<L>>& a, const std::vector<PolyOf<L>>& b) {
    SubstPairs<L> pairs;
    if (!r.parguments.empty()) pairVars<L>(pairs, r.parguments[0], a);
    if (r.parguments.size() > 1) pairVars<L>(pairs, r.parguments[1], b);
    return L::subst(substitutionOf<L>(pairs), pIntToConstraint<L>(r.ppinterpretation));
}
}  // namespace detail

template <Language L>
ConsOf<L> genNonEmptyness(const ConvexDomainMap<L>& cd, const trs::Sort& s) {
    const auto& [g, d] = getSortDomain<L>(cd, s);
    const std::string k = sortCoefName(s.tid, "k");
    std::vector<PolyOf<L>> witness;
    for (std::size_t j = 1; j <= g.size(); ++j)
        witness.push_back(L::var(L::mkVar(k, {static_cast<std::int64_t>(j)}, std::nullopt)));
    return membership<L>({g, d}, witness);
}

template <Language L>
Entry<L> genBoundedFromBelow(const ConvexDomainMap<L>& cd, const trs::Sort& s) {
    const auto& [g, d] = getSortDomain<L>(cd, s);
    const std::string alpha = sortCoefName(s.tid, "alpha");
    std::vector<ConsOf<L>> bounds;
    for (std::size_t j = 1; j <= g.size(); ++j)
        bounds.push_back(L::geq(L::var(g[j - 1]), L::var(L::mkVar(alpha, {static_cast<std::int64_t>(j)}, std::nullopt))));
    return {detail::setOf<L>(g), {d, conjoinFromFirst<L>(bounds)}};
}

template <Language L, class Sys>
std::vector<Entry<L>> genSubsortCompatibilities(const Sys& sys, const ConvexDomainMap<L>& cd, const trs::Sort& s) {
    const support::Graph& g = getOSPrec(sys);
    const int node = trs::detail::sortVertex(s.tid);
    std::set<std::int64_t> above;
    if (g.isVertex(node))
        for (int v : g.predecessors(node)) above.insert(v);
    std::vector<Entry<L>> out;
    for (const auto& sup : getOSSorts(sys)) {
        if (!above.contains(sup.tid)) continue;
        const auto& [gs, ds] = getSortDomain<L>(cd, sup);
        const auto& [g0, d0] = getSortDomain<L>(cd, s);
        if (gs.size() != g0.size()) errSubsortNMismatch(sup.tname, s.tname);
        out.push_back({detail::setOf<L>(gs), {d0, ds}});
    }
    return out;
}

template <Language L, class Sym>
std::vector<Entry<L>> applyAlgebraicity(const FunTable<L, Sym>& funs, const ConvexDomainMap<L>& cd, const Sym& f,
                                        const std::function<bool(const Decl&)>& keep) {
    std::vector<Entry<L>> out;
    for (const auto& d : getFSorts(f)) {
        if (keep && !keep(d)) continue;
        auto it = funs.find({f, d});
        if (it == funs.end()) errFunctionNotFound(printed(f), printed(d));
        const auto& pi = it->second;
        if (pi.pinterpretation.empty()) continue;
        const auto& result = getSortDomain<L>(cd, d.foutsort);
        VarSet<L> quantified;
        for (const auto& a : pi.arguments) quantified.insert(a.begin(), a.end());
        ConsOf<L> premise = L::top();
        for (std::size_t j = 0; j < pi.arguments.size() && j < d.finsorts.size(); ++j)
            premise = L::conj(premise, membership<L>(getSortDomain<L>(cd, d.finsorts[j]), varsOf<L>(pi.arguments[j])));
        for (const auto& [c, v] : pi.pinterpretation)
            out.push_back({quantified, {premise, L::disj(L::negate(c), membership<L>(result, v))}});
    }
    return out;
}

template <Language L, class Sym>
std::vector<Entry<L>> genOverloadAgreement(const FunTable<L, Sym>& funs, const ConvexDomainMap<L>& cd,
                                           const support::Graph& graph, const std::set<trs::Sort>& sorts, const Sym& f) {
    std::vector<Entry<L>> out;
    const auto& decls = getFSorts(f);
    // The greatest sorts at or below both a and b.
    auto meet = [&](const trs::Sort& a, const trs::Sort& b) {
        std::vector<trs::Sort> below;
        for (const auto& s : sorts)
            if (trs::atOrBelow(graph, s, a) && trs::atOrBelow(graph, s, b)) below.push_back(s);
        std::vector<trs::Sort> greatest;
        for (const auto& s : below) {
            bool under = false;
            for (const auto& t : below)
                if (t != s && trs::atOrBelow(graph, s, t) && !trs::atOrBelow(graph, t, s)) under = true;
            if (!under) greatest.push_back(s);
        }
        return greatest;
    };
    auto lookup = [&](const Decl& d) -> const PolyIntOf<L>& {
        auto it = funs.find({f, d});
        if (it == funs.end()) errFunctionNotFound(printed(f), printed(d));
        return it->second;
    };
    for (std::size_t i = 0; i < decls.size(); ++i)
        for (std::size_t j = i + 1; j < decls.size(); ++j) {
            const Decl& d1 = decls[i];
            const Decl& d2 = decls[j];
            if (d1.finsorts.size() != d2.finsorts.size()) continue;
            if (d1.finsorts == d2.finsorts && d1.foutsort == d2.foutsort) continue;
            std::vector<std::vector<trs::Sort>> meets;
            bool apart = false;
            for (std::size_t k = 0; k < d1.finsorts.size() && !apart; ++k) {
                meets.push_back(meet(d1.finsorts[k], d2.finsorts[k]));
                apart = meets.back().empty();
            }
            if (apart) continue;
            const auto& p1 = lookup(d1);
            const auto& p2 = lookup(d2);
            if (p1.pinterpretation.empty() || p2.pinterpretation.empty()) continue;
            // The second declaration's argument variables renamed to the first's.
            SubstPairs<L> pairs;
            for (std::size_t k = 0; k < p2.arguments.size() && k < p1.arguments.size(); ++k)
                pairVars<L>(pairs, p2.arguments[k], varsOf<L>(p1.arguments[k]));
            const auto sigma = substitutionOf<L>(pairs);
            ConsOf<L> agree = L::top();
            bool first = true;
            for (const auto& [c1, v1] : p1.pinterpretation)
                for (const auto& [c2, v2] : p2.pinterpretation) {
                    const auto w2 = detail::substAll<L>(sigma, v2);
                    if (w2.size() != v1.size()) errOverloadDimensions(printed(f), d1, d2);
                    // Each coordinate equal, as two inequalities (what the elimination takes).
                    ConsOf<L> equal = L::top();
                    for (std::size_t k = 0; k < v1.size(); ++k) {
                        const auto both = L::conj(L::geq(v1[k], w2[k]), L::geq(w2[k], v1[k]));
                        equal = k == 0 ? both : L::conj(equal, both);
                    }
                    const auto one = L::disj(L::negate(L::conj(c1, L::subst(sigma, c2))), equal);
                    agree = first ? one : L::conj(agree, one);
                    first = false;
                }
            VarSet<L> quantified;
            for (const auto& a : p1.arguments) quantified.insert(a.begin(), a.end());
            for (const auto& w : pieceCombinations(meets)) {
                ConsOf<L> premise = L::top();
                for (std::size_t k = 0; k < w.size() && k < p1.arguments.size(); ++k)
                    premise = L::conj(premise, membership<L>(getSortDomain<L>(cd, w[k]), varsOf<L>(p1.arguments[k])));
                out.push_back({quantified, {premise, agree}});
            }
        }
    return out;
}

template <Language L, class Sym>
Entry<L> genReflexivity(const ConvexDomainMap<L>& cd, const PredTable<L, Sym>& preds, const trs::Sort& s) {
    const auto& [g, d] = getSortDomain<L>(cd, s);
    const auto& r = getPredPolyIntByName<L>(preds, "_->*_", s);
    SubstPairs<L> pairs;
    for (const auto& a : r.parguments) pairVars<L>(pairs, a, varsOf<L>(g));
    const auto conclusion = L::subst(substitutionOf<L>(pairs), pIntToConstraint<L>(r.ppinterpretation));
    return {detail::setOf<L>(g), {d, conclusion}};
}

template <Language L, class Sym>
Entry<L> genTransitivity(const ConvexDomainMap<L>& cd, const PredTable<L, Sym>& preds, const trs::Sort& s) {
    const auto& dom = getSortDomain<L>(cd, s);
    const auto n = static_cast<std::int64_t>(dom.first.size());
    std::vector<std::vector<PolyOf<L>>> points;
    VarSet<L> quantified;
    for (std::int64_t k = 1; k <= 3; ++k) {
        const auto xs = makeArgVars<L>(n, k);
        quantified.insert(xs.begin(), xs.end());
        points.push_back(varsOf<L>(xs));
    }
    const auto& star = getPredPolyIntByName<L>(preds, "_->*_", s);
    const auto& step = getPredPolyIntByName<L>(preds, "_->_", s);
    const auto premise = L::conj(L::conj(L::conj(L::conj(membership<L>(dom, points[0]), membership<L>(dom, points[1])),
                                                 membership<L>(dom, points[2])),
                                         detail::relationAt<L>(step, points[0], points[1])),
                                 detail::relationAt<L>(star, points[1], points[2]));
    return {std::move(quantified), {premise, detail::relationAt<L>(star, points[0], points[2])}};
}

template <Language L, class Sym>
std::pair<std::vector<Entry<L>>, std::vector<ConsOf<L>>> genWellFounded(const SortDomainTable& table,
                                                                        const ConvexDomainMap<L>& cd,
                                                                        const Interpretation& settings, const Sym& p) {
    std::vector<std::pair<std::vector<Entry<L>>, std::vector<ConsOf<L>>>> perDecl;
    for (const auto& d : getFSorts(p)) {
        if (!isWellFoundedDecl(d) || getFArity(p) != 2 || d.finsorts.size() < 2) continue;
        const std::int64_t n1 = getN(table, d.finsorts[0]);
        const std::int64_t n2 = getN(table, d.finsorts[1]);
        if (n1 != n2) continue;
        const std::int64_t pieces = getPredN(settings, d.fprops);
        if (pieces < 1) continue;
        const auto& [vs, dc] = getSortDomain<L>(cd, d.finsorts[0]);
        const auto xs = makeArgVars<L>(n1, 1);
        if (xs.empty()) errBadSortDomainSize();
        SubstPairs<L> pairs;
        pairVars<L>(pairs, vs, varsOf<L>(xs));
        const auto premise = L::subst(substitutionOf<L>(pairs), dc);
        const auto alpha = L::var(L::mkVar("f" + std::to_string(getId(p)) + "s" + std::to_string(d.foutsort.tid) + "alpha",
                                           {1}, std::nullopt));
        std::pair<std::vector<Entry<L>>, std::vector<ConsOf<L>>> part;
        for (std::int64_t i = 1; i <= pieces; ++i) {
            const auto e = makeCoefMatrix<L>(p, d.finsorts, d.foutsort, 1, n1, {i, 0, 1, 1}).front();
            const auto c = makeCoefVector<L>(p, d.finsorts, d.foutsort, 1, {i, 0, 1, 0}).front();
            part.first.push_back({detail::setOf<L>(xs), {premise, L::geq(*detail::rowTimes<L>(e, xs), alpha)}});
            part.second.push_back(L::geq(L::nat(0), L::add(L::var(c), delta<L>())));
        }
        perDecl.push_back(std::move(part));
    }
    return concatPairs<Entry<L>, ConsOf<L>>({}, {}, perDecl);
}

template <Language L, class Sym>
std::vector<Entry<L>> genCongruence(const FunTable<L, Sym>& funs, const std::set<trs::Sort>& topSorts,
                                    const support::Graph& graph, const SortDomainTable& table,
                                    const ConvexDomainMap<L>& cd, const PredTable<L, Sym>& preds, const Sym& f,
                                    const std::function<bool(const Decl&)>& keep) {
    std::vector<Entry<L>> out;
    const std::int64_t arity = getFArity(f);
    const auto mu = getFMu(f);
    for (const auto& d : getFSorts(f)) {
        if (keep && !keep(d)) continue;
        const auto results = topSortsReaching(topSorts, graph, d.foutsort);
        if (results.empty()) continue;
        const PolyIntOf<L>* pi = nullptr;  // Looked up when a position first needs it.
        std::optional<ConsOf<L>> argDomains;
        for (std::int64_t p : mu) {
            const auto k = static_cast<std::size_t>(p - 1);
            if (p < 1 || k >= d.finsorts.size()) errArgOutOfBounds(p - 1, printed(f));
            const auto above = topSortsReaching(topSorts, graph, d.finsorts[k]);
            if (above.empty()) continue;
            if (!pi) {
                auto it = funs.find({f, d});
                if (it == funs.end()) errFunctionNotFound(printed(f), printed(d));
                pi = &it->second;
            }
            const auto& pieces = pi->pinterpretation;
            if (pieces.empty()) continue;
            if (k >= pi->arguments.size()) errArgOutOfBounds(p - 1, printed(f));
            const std::size_t h = pieces.size();
            if (h > maxCongruenceEntries / h ||
                out.size() + h * h * above.size() * results.size() > maxCongruenceEntries)
                errTooManyCongruenceEntries(printed(f), maxCongruenceEntries);
            const auto& xp = pi->arguments[k];
            const auto yp = makeArgVars<L>(getN(table, d.finsorts[k]), arity + 1);
            SubstPairs<L> pairs;
            pairVars<L>(pairs, xp, varsOf<L>(yp));
            const auto sigma = substitutionOf<L>(pairs);
            std::vector<Piece<L>> primed;
            for (const auto& [c, q] : pieces) primed.emplace_back(L::subst(sigma, c), detail::substAll<L>(sigma, q));
            VarSet<L> quantified;
            for (const auto& a : pi->arguments) quantified.insert(a.begin(), a.end());
            quantified.insert(yp.begin(), yp.end());
            if (!argDomains) {
                ConsOf<L> a = L::top();
                for (std::size_t i = 0; i < pi->arguments.size() && i < d.finsorts.size(); ++i)
                    a = L::conj(a, membership<L>(getSortDomain<L>(cd, d.finsorts[i]), varsOf<L>(pi->arguments[i])));
                argDomains = a;
            }
            const auto bp = L::conj(*argDomains, membership<L>(getSortDomain<L>(cd, d.finsorts[k]), varsOf<L>(yp)));
            for (const auto& t : above) {
                const auto premise = L::conj(bp, detail::relationAt<L>(getPredPolyIntByName<L>(preds, "_->_", t),
                                                                       varsOf<L>(xp), varsOf<L>(yp)));
                for (const auto& u : results) {
                    const auto& ru = getPredPolyIntByName<L>(preds, "_->_", u);
                    for (const auto& [ci, qi] : pieces)
                        for (const auto& [cl, ql] : primed)
                            out.push_back({quantified,
                                           {premise, L::disj(L::negate(L::conj(ci, cl)), detail::relationAt<L>(ru, qi, ql))}});
                }
            }
        }
    }
    return out;
}

}  // namespace quarm
