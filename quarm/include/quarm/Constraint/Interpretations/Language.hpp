#pragma once
// What the interpretation builders and constraint-group generators need of a polynomial and
// constraint language. They are written once, generic over a traits type L, and run with the
// expression-tree polynomials while constraints are generated and with the signed-monomial
// polynomials when a model is read back.
//
// Every operation builds exactly the node it names; whether a constraint operation simplifies
// against true and false is the language's business. The builders call them in the literal
// shapes they document (left-nested conjunctions, leading `top()` where one is stated), so the
// constraints a solver sees, and the report prints, are the same whatever the language.

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "trs/Identifiers.hpp"

namespace quarm {

template <class L>
concept Language = requires(const typename L::Var& v, const typename L::Poly& p, const typename L::Cons& c,
                            std::int64_t n, const std::string& name, const std::vector<std::int64_t>& info,
                            const std::optional<trs::Sort>& sort,
                            const std::map<typename L::Var, typename L::Poly>& sigma) {
    // Constraint variables: a name, an information list and an optional sort.
    { L::mkVar(name, info, sort) } -> std::same_as<typename L::Var>;
    // Polynomials:
    { L::var(v) } -> std::same_as<typename L::Poly>;
    { L::nat(n) } -> std::same_as<typename L::Poly>;
    { L::neg(p) } -> std::same_as<typename L::Poly>;
    { L::add(p, p) } -> std::same_as<typename L::Poly>;
    { L::mul(p, p) } -> std::same_as<typename L::Poly>;
    // Constraints:
    { L::top() } -> std::same_as<typename L::Cons>;
    { L::bottom() } -> std::same_as<typename L::Cons>;
    { L::conj(c, c) } -> std::same_as<typename L::Cons>;
    { L::disj(c, c) } -> std::same_as<typename L::Cons>;
    { L::negate(c) } -> std::same_as<typename L::Cons>;
    { L::geq(p, p) } -> std::same_as<typename L::Cons>;
    { L::equ(p, p) } -> std::same_as<typename L::Cons>;
    // Simultaneous substitution of polynomials for variables.
    { L::subst(sigma, p) } -> std::same_as<typename L::Poly>;
    { L::subst(sigma, c) } -> std::same_as<typename L::Cons>;
    // Structural equality of constraints; a total order of variables.
    { c == c } -> std::convertible_to<bool>;
    { v < v } -> std::convertible_to<bool>;
};

// Shorthands for the types of a language.
template <class L> using VarOf = typename L::Var;
template <class L> using PolyOf = typename L::Poly;
template <class L> using ConsOf = typename L::Cons;
template <class L> using SubstOf = std::map<typename L::Var, typename L::Poly>;   // Variable to polynomial.
template <class L> using SubstPairs = std::vector<std::pair<typename L::Var, typename L::Poly>>;
template <class L> using VarSet = std::set<typename L::Var>;

// A substitution map from pairs; a later pair with the same key wins.
template <Language L>
SubstOf<L> substitutionOf(const SubstPairs<L>& pairs) {
    SubstOf<L> m;
    for (const auto& [k, v] : pairs) m.insert_or_assign(k, v);
    return m;
}

// Pairs each variable of xs with the polynomial at the same place of ps, up to the
// shorter list, appended to out.
template <Language L>
void pairVars(SubstPairs<L>& out, const std::vector<VarOf<L>>& xs,
              const std::vector<PolyOf<L>>& ps) {
    for (std::size_t i = 0; i < xs.size() && i < ps.size(); ++i) out.emplace_back(xs[i], ps[i]);
}

// `var` of each variable.
template <Language L>
std::vector<PolyOf<L>> varsOf(const std::vector<VarOf<L>>& xs) {
    std::vector<PolyOf<L>> out;
    out.reserve(xs.size());
    for (const auto& x : xs) out.push_back(L::var(x));
    return out;
}

// Left-nested conjunction of a non-empty list, the first element as seed: and(and(c1, c2), c3).
template <Language L>
ConsOf<L> conjoinFromFirst(const std::vector<ConsOf<L>>& cs) {
    ConsOf<L> out = cs.front();
    for (std::size_t i = 1; i < cs.size(); ++i) out = L::conj(out, cs[i]);
    return out;
}

// Left-nested sum of a non-empty list: add(add(p1, p2), p3).
template <Language L>
PolyOf<L> sumFromFirst(const std::vector<PolyOf<L>>& ps) {
    PolyOf<L> out = ps.front();
    for (std::size_t i = 1; i < ps.size(); ++i) out = L::add(out, ps[i]);
    return out;
}

}  // namespace quarm
