#pragma once
// Parametric interpretations of function and predicate symbols.
//
// A function symbol under one declaration is piecewise affine: m pieces, piece i a vector of
// affine polynomials in the argument components (one per result component) guarded by K affine
// vector inequalities, the guards made exclusive in first-match order (the last piece applies
// where no earlier one does). A user predicate is the same with a body of linear inequalities
// instead of a vector; the five relation predicates get one fixed form per top sort. Every
// coefficient is an open constraint variable named from the symbol's id and the declaration's
// sort ids (Names.hpp), so an interpretation built twice has the same coefficients.
//
// Each builder exists once, with a switch for whether argument variables carry their sort: the
// constraint problem is built without sorts, the report after solving with them.
//
// Counts below 1 where a conjunction or a piece list would be empty are refused with
// errCountBelowOne when they are read (the settings' defaults or a declaration's properties).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quarm/Constraint/Interpretations/Domains.hpp"
#include "quarm/Constraint/Interpretations/Language.hpp"
#include "quarm/Constraint/Interpretations/Names.hpp"
#include "quarm/Constraint/Interpretations/Settings.hpp"
#include "support/Graph.hpp"
#include "support/Lazy.hpp"
#include "trs/OSTyping.hpp"

namespace quarm {

using Decl = trs::FSort<trs::Sort>;

template <Language L> using PolyIntOf = PolyInt<VarOf<L>, ConsOf<L>, PolyOf<L>>;
template <Language L> using PolyIntPredOf = PolyIntPred<VarOf<L>, ConsOf<L>>;
template <Language L> using Piece = std::pair<ConsOf<L>, std::vector<PolyOf<L>>>;     // (condition, value)
template <Language L> using PredPiece = std::pair<ConsOf<L>, ConsOf<L>>;              // (condition, constraint)
template <Language L, class Sym> using FunTable = std::map<std::pair<Sym, Decl>, PolyIntOf<L>>;
template <Language L, class Sym> using PredTable = std::map<std::pair<Sym, Decl>, PolyIntPredOf<L>>;

enum class ArgSorts : bool { Unsorted, Sorted };   // Whether argument variables carry their sort.

// ---------------------------------------------------------------------------------------------
// Building blocks

// The affine vector with information prefix P: one row per result component r,
// add(...add(var b(r), T(1, r))..., T(L, r)) with b(r) = P++[0, r] and T(k, r) the left sum of
// mul(var A(k; r, c), var x(k, c)), A = P++[k, r, c]; L = min(arity, |X|).
template <Language L, class Sym>
std::vector<PolyOf<L>> affineVector(const SortDomainTable& table, const Sym& f, const Decl& d, std::int64_t arity,
                                    const std::vector<std::vector<VarOf<L>>>& xs, const std::vector<std::int64_t>& prefix);
template <Language L, class Sym>
std::vector<PolyOf<L>> mkPieceVector(const SortDomainTable& table, const Sym& f, const Decl& d, std::int64_t arity,
                                     const std::vector<std::vector<VarOf<L>>>& xs, std::int64_t piece);   // Prefix [i, 0].
// The first-match guards of m pieces with K conditions each: [true] for arity 0 or m = 0;
// and(R(i), and(...and(true, not R(1))..., not R(i-1))), R(m) made of `top()` only.
template <Language L, class Sym>
std::vector<ConsOf<L>> mkPieceGuards(const SortDomainTable& table, const std::vector<std::vector<VarOf<L>>>& xs,
                                     std::int64_t conds, std::int64_t pieces, const Sym& f, const Decl& d,
                                     std::int64_t arity);
// Condition (row) j of the body of piece i of a predicate: the affine vector with prefix
// [i, 0, j], or with the difference flag and j = 1 one matrix serving both arguments (the
// second negated), compared with 0 row by row.
template <Language L, class Sym>
ConsOf<L> mkPredPieceCondition(const SortDomainTable& table, const Sym& p, const Decl& d, std::int64_t arity,
                               const std::vector<std::vector<VarOf<L>>>& xs, bool difference, std::int64_t j,
                               std::int64_t i);
// The bodies of k pieces of m rows each (k = 0 gives one body; k < 0 none).
template <Language L, class Sym>
std::vector<ConsOf<L>> polyIntPredBodies(const SortDomainTable& table, const std::vector<std::vector<VarOf<L>>>& xs,
                                         bool wf, std::int64_t rows, std::int64_t pieces, const Sym& p,
                                         const Decl& d, std::int64_t arity);

// ---------------------------------------------------------------------------------------------
// Interpretation tables

// One PolyInt per symbol and declaration; the built-in "true", "false", "_+_", "_-_" fixed when
// the settings say so ("_+_" and "_-_" coordinate by coordinate, on arguments and a result of
// one dimension, else errFixedOperationDimensions).
template <Language L, class Sym>
FunTable<L, Sym> polyIntSig(const SortDomainTable& table, const Interpretation& settings, const std::set<Sym>& symbols,
                            ArgSorts sorted = ArgSorts::Unsorted);
template <Language L, class Sym>
FunTable<L, Sym> polyIntSigSort(const SortDomainTable& table, const Interpretation& settings, const std::set<Sym>& symbols) {
    return polyIntSig<L>(table, settings, symbols, ArgSorts::Sorted);
}

// One relation predicate on one sort s: key (p, [s, s] -> Bool with MP 2), a single piece
// (true, body) in the form the relation type selects (GRE, GR, EQU, AUTO).
template <Language L, class Sym>
std::pair<std::pair<Sym, Decl>, PolyIntPredOf<L>> polyIntPredSym(RelationType type, const SortDomainTable& table,
                                                                 const Sym& p, const trs::Sort& boolSort,
                                                                 std::int64_t arity, const trs::Sort& s,
                                                                 ArgSorts sorted = ArgSorts::Unsorted);
template <Language L, class Sym>
std::pair<std::pair<Sym, Decl>, PolyIntPredOf<L>> polyIntPredSymSort(RelationType type, const SortDomainTable& table,
                                                                     const Sym& p, const trs::Sort& boolSort,
                                                                     std::int64_t arity, const trs::Sort& s) {
    return polyIntPredSym<L>(type, table, p, boolSort, arity, s, ArgSorts::Sorted);
}

// The predicate table: relation predicates once per top sort (the two rewrite relations read as
// the caller's on-demand types say), user predicates once per own declaration.
template <Language L, class Sym>
PredTable<L, Sym> polyIntPred(const support::Lazy<RelationType>& arrow, const support::Lazy<RelationType>& arrowStar,
                              const SortDomainTable& table, const std::vector<trs::Sort>& topSorts,
                              const Interpretation& settings, const std::set<Sym>& preds,
                              ArgSorts sorted = ArgSorts::Unsorted);
template <Language L, class Sym>
PredTable<L, Sym> polyIntPredSort(const support::Lazy<RelationType>& arrow, const support::Lazy<RelationType>& arrowStar,
                                  const SortDomainTable& table, const std::vector<trs::Sort>& topSorts,
                                  const Interpretation& settings, const std::set<Sym>& preds) {
    return polyIntPred<L>(arrow, arrowStar, table, topSorts, settings, preds, ArgSorts::Sorted);
}

bool isRelationPredicateName(const std::string& name);    // "_->*_", "_->_", "_=_", "_>=_", "_>_".
const trs::Sort& findBoolSort(const std::vector<trs::Sort>& sorts);  // The first named "Bool"; errNoBoolTopSort.

// ---------------------------------------------------------------------------------------------
// Using interpretations

// The left-nested conjunction of or(not(condition), constraint) over the pieces (at least one).
template <Language L> ConsOf<L> pIntToConstraint(const std::vector<PredPiece<L>>& pieces);

// The first entry in key order whose symbol is named `name` and whose declaration has exactly
// the argument sorts [s, s]; errPredicateNameNotFound otherwise.
template <Language L, class Sym>
const PolyIntPredOf<L>& getPredPolyIntByName(const PredTable<L, Sym>& preds, const std::string& name, const trs::Sort& s);

// A predicate found by name and sort, instantiated at argument pieces (condition, vector): the
// conditions folded as and(c_k, ...and(c_1, base)), the vectors substituted for the arguments.
template <Language L, class Sym>
std::vector<PredPiece<L>> applyPredPolyInt(const PredTable<L, Sym>& preds, const std::string& name, const trs::Sort& s,
                                           const ConsOf<L>& base, const std::vector<Piece<L>>& args);

// A symbol applied to one combination of argument pieces, through the declaration compatible
// with the argument sorts (errors: no compatible typing, no table entry).
template <Language L, class Sym>
std::vector<Piece<L>> applyPolyIntSort(const Sym& f, const std::vector<trs::Sort>& argSorts, const support::Graph& g,
                                       const FunTable<L, Sym>& funs, const std::vector<Piece<L>>& combination);
template <Language L, class Sym>
std::vector<PredPiece<L>> applyPolyIntPredSort(const Sym& p, const std::vector<trs::Sort>& argSorts,
                                               const support::Graph& g, const PredTable<L, Sym>& preds,
                                               const std::vector<Piece<L>>& combination);

// =============================================================================================
// Implementation

namespace detail {

template <class Sym>
void requireAtLeastOne(std::string_view what, std::int64_t value, const Sym& f, const Decl& d) {
    if (value < 1) errCountBelowOne(what, value, printed(f), printed(d));
}

// The left sum of mul(var A[r][c], var x[c]) over c up to the shorter row; absent when empty.
template <Language L>
std::optional<PolyOf<L>> rowTimes(const std::vector<VarOf<L>>& row, const std::vector<VarOf<L>>& xs) {
    std::vector<PolyOf<L>> terms;
    for (std::size_t c = 0; c < row.size() && c < xs.size(); ++c) terms.push_back(L::mul(L::var(row[c]), L::var(xs[c])));
    if (terms.empty()) return std::nullopt;
    return sumFromFirst<L>(terms);
}

template <Language L>
std::vector<VarOf<L>> argVars(ArgSorts sorted, std::int64_t n, const trs::Sort& s, std::int64_t k) {
    return sorted == ArgSorts::Sorted ? makeSortedArgVars<L>(n, s, k) : makeArgVars<L>(n, k);
}

// The substitution that sends the variables of each formal vector to the polynomials of the
// actual vector at the same place, both levels up to the shorter list.
template <Language L>
SubstOf<L> argumentSubstitution(const std::vector<std::vector<VarOf<L>>>& formal,
                                const std::vector<std::vector<PolyOf<L>>>& actual) {
    SubstPairs<L> pairs;
    for (std::size_t i = 0; i < formal.size() && i < actual.size(); ++i) pairVars<L>(pairs, formal[i], actual[i]);
    return substitutionOf<L>(pairs);
}

template <Language L>
std::vector<PolyOf<L>> substAll(const SubstOf<L>& sigma, const std::vector<PolyOf<L>>& ps) {
    std::vector<PolyOf<L>> out;
    out.reserve(ps.size());
    for (const auto& p : ps) out.push_back(L::subst(sigma, p));
    return out;
}

// The condition of a combination, and(c_k, ...and(c_1, base)), and its vectors.
template <Language L>
std::pair<ConsOf<L>, std::vector<std::vector<PolyOf<L>>>> foldCombination(const ConsOf<L>& base,
                                                                            const std::vector<Piece<L>>& combo) {
    ConsOf<L> cond = base;
    std::vector<std::vector<PolyOf<L>>> values;
    for (const auto& [c, w] : combo) {
        cond = L::conj(c, cond);
        values.push_back(w);
    }
    return {cond, values};
}

}  // namespace detail

template <Language L, class Sym>
std::vector<PolyOf<L>> affineVector(const SortDomainTable& table, const Sym& f, const Decl& d, std::int64_t arity,
                                    const std::vector<std::vector<VarOf<L>>>& xs, const std::vector<std::int64_t>& prefix) {
    const std::int64_t rows = getN(table, d.foutsort);
    auto withTail = [&](std::int64_t k) {
        auto p = prefix;
        p.push_back(k);
        return p;
    };
    const auto b = makeCoefVector<L>(f, d.finsorts, d.foutsort, rows, withTail(0));
    std::vector<PolyOf<L>> out;
    for (const auto& v : b) out.push_back(L::var(v));
    std::size_t taken = arity < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(arity), xs.size());
    taken = std::min(taken, d.finsorts.size());
    for (std::size_t k = 0; k < taken; ++k) {
        const auto a = makeCoefMatrix<L>(f, d.finsorts, d.foutsort, rows, getN(table, d.finsorts[k]),
                                         withTail(static_cast<std::int64_t>(k) + 1));
        for (std::size_t r = 0; r < out.size() && r < a.size(); ++r)
            if (auto t = detail::rowTimes<L>(a[r], xs[k])) out[r] = L::add(out[r], *t);
    }
    return out;
}

template <Language L, class Sym>
std::vector<PolyOf<L>> mkPieceVector(const SortDomainTable& table, const Sym& f, const Decl& d, std::int64_t arity,
                                     const std::vector<std::vector<VarOf<L>>>& xs, std::int64_t piece) {
    return affineVector<L>(table, f, d, arity, xs, {piece, 0});
}

template <Language L, class Sym>
std::vector<ConsOf<L>> mkPieceGuards(const SortDomainTable& table, const std::vector<std::vector<VarOf<L>>>& xs,
                                     std::int64_t conds, std::int64_t pieces, const Sym& f, const Decl& d,
                                     std::int64_t arity) {
    if (arity == 0 || pieces == 0) return {L::top()};
    if (pieces < 0) return {};
    detail::requireAtLeastOne("number of conditions per piece", conds, f, d);
    std::vector<ConsOf<L>> raw;
    for (std::int64_t i = 1; i <= pieces; ++i) {
        std::vector<ConsOf<L>> parts;
        for (std::int64_t j = 1; j <= conds; ++j) {
            if (i == pieces) {
                parts.push_back(L::top());
                continue;
            }
            std::vector<ConsOf<L>> rows;
            for (const auto& v : affineVector<L>(table, f, d, arity, xs, {i, 1, j})) rows.push_back(L::geq(v, L::nat(0)));
            if (rows.empty()) errBadSortDomainSize();  // A result sort of dimension below 1.
            parts.push_back(conjoinFromFirst<L>(rows));
        }
        raw.push_back(conjoinFromFirst<L>(parts));
    }
    std::vector<ConsOf<L>> guards;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        ConsOf<L> earlier = L::top();
        for (std::size_t l = 0; l < raw.size() && !(raw[l] == raw[i]); ++l) earlier = L::conj(earlier, L::negate(raw[l]));
        guards.push_back(L::conj(raw[i], earlier));
    }
    return guards;
}

template <Language L, class Sym>
ConsOf<L> mkPredPieceCondition(const SortDomainTable& table, const Sym& p, const Decl& d, std::int64_t arity,
                               const std::vector<std::vector<VarOf<L>>>& xs, bool difference, std::int64_t j,
                               std::int64_t i) {
    std::vector<PolyOf<L>> q;
    if (!difference || j != 1) {
        q = affineVector<L>(table, p, d, arity, xs, {i, 0, j});
    } else {
        // One matrix for both arguments: c + E x1 + (-E) x2, the second argument's products
        // written as mul(mul(-1, e), x2(c)).
        const std::int64_t rows = getN(table, d.foutsort);
        for (const auto& v : makeCoefVector<L>(p, d.finsorts, d.foutsort, rows, {i, 0, 1, 0})) q.push_back(L::var(v));
        if (!xs.empty()) {
            const auto e = makeCoefMatrix<L>(p, d.finsorts, d.foutsort, rows, getN(table, d.finsorts.at(0)), {i, 0, 1, 1});
            for (std::size_t r = 0; r < q.size() && r < e.size(); ++r) {
                if (auto t = detail::rowTimes<L>(e[r], xs[0])) q[r] = L::add(q[r], *t);
                if (xs.size() < 2) continue;
                std::vector<PolyOf<L>> terms;
                for (std::size_t c = 0; c < e[r].size() && c < xs[1].size(); ++c)
                    terms.push_back(L::mul(L::mul(L::neg(L::nat(1)), L::var(e[r][c])), L::var(xs[1][c])));
                if (!terms.empty()) q[r] = L::add(q[r], sumFromFirst<L>(terms));
            }
        }
    }
    std::vector<ConsOf<L>> rows;
    for (const auto& v : q) rows.push_back(L::geq(v, L::nat(0)));
    if (rows.empty()) errBadSortDomainSize();
    return conjoinFromFirst<L>(rows);
}

template <Language L, class Sym>
std::vector<ConsOf<L>> polyIntPredBodies(const SortDomainTable& table, const std::vector<std::vector<VarOf<L>>>& xs,
                                         bool wf, std::int64_t rows, std::int64_t pieces, const Sym& p,
                                         const Decl& d, std::int64_t arity) {
    if (pieces < 0) return {};
    detail::requireAtLeastOne("number of rows of a predicate piece", rows, p, d);
    std::vector<ConsOf<L>> out;
    for (std::int64_t i = 1; i <= std::max<std::int64_t>(pieces, 1); ++i) {
        std::vector<ConsOf<L>> body;
        for (std::int64_t j = 1; j <= rows; ++j) body.push_back(mkPredPieceCondition<L>(table, p, d, arity, xs, wf, j, i));
        out.push_back(conjoinFromFirst<L>(body));
    }
    return out;
}

template <Language L, class Sym>
FunTable<L, Sym> polyIntSig(const SortDomainTable& table, const Interpretation& settings, const std::set<Sym>& symbols,
                            ArgSorts sorted) {
    FunTable<L, Sym> out;
    for (const auto& f : symbols) {
        const std::int64_t arity = getFArity(f);
        const std::string name = getName(f);
        for (const auto& d : getFSorts(f)) {
            PolyIntOf<L> pi;
            if (arity == 0) {
                std::vector<PolyOf<L>> v;
                if (settings.predSymbols && name == "false") {
                    v.push_back(L::nat(0));
                } else if (settings.predSymbols && name == "true") {
                    v.push_back(L::nat(1));
                } else {
                    for (const auto& c : makeCoefVector<L>(f, d.finsorts, d.foutsort, getN(table, d.foutsort), {0}))
                        v.push_back(L::var(c));
                }
                pi.pinterpretation.emplace_back(L::top(), std::move(v));
                out.insert_or_assign({f, d}, std::move(pi));
                continue;
            }
            if (static_cast<std::int64_t>(d.finsorts.size()) < arity) errShortDeclaration(printed(f), printed(d));
            for (std::int64_t i = 1; i <= arity; ++i) {
                const trs::Sort& s = d.finsorts[static_cast<std::size_t>(i - 1)];
                pi.arguments.push_back(detail::argVars<L>(sorted, getN(table, s), s, i));
            }
            if (settings.predSymbols && (name == "_+_" || name == "_-_")) {
                // Addition (subtraction) coordinate by coordinate: coordinate k is
                // [1]·x(1,k) plus [1] (or [-1] for "_-_") times x(2,k). Both arguments and the
                // result must have one number of coordinates.
                const std::int64_t n = getN(table, d.foutsort);
                for (const auto& a : pi.arguments)
                    if (static_cast<std::int64_t>(a.size()) != n) errFixedOperationDimensions(printed(f), d);
                std::vector<PolyOf<L>> v;
                for (std::int64_t k = 0; k < n; ++k) {
                    std::optional<PolyOf<L>> sum;
                    for (std::size_t i = 0; i < pi.arguments.size() && i < 2; ++i) {
                        auto t = L::mul(i == 1 && name == "_-_" ? L::neg(L::nat(1)) : L::nat(1),
                                        L::var(pi.arguments[i][static_cast<std::size_t>(k)]));
                        sum = sum ? L::add(*sum, t) : t;
                    }
                    if (sum) v.push_back(*sum);
                }
                pi.pinterpretation.emplace_back(L::top(), std::move(v));
                out.insert_or_assign({f, d}, std::move(pi));
                continue;
            }
            const std::int64_t pieces = getFunN(settings, d.fprops);
            const std::int64_t conds = getFunCondM(settings, d);
            detail::requireAtLeastOne("number of pieces", pieces, f, d);
            detail::requireAtLeastOne("number of conditions per piece", conds, f, d);
            const auto guards = mkPieceGuards<L>(table, pi.arguments, conds, pieces, f, d, arity);
            for (std::int64_t p = 1; p <= pieces && static_cast<std::size_t>(p) <= guards.size(); ++p)
                pi.pinterpretation.emplace_back(guards[static_cast<std::size_t>(p - 1)],
                                                mkPieceVector<L>(table, f, d, arity, pi.arguments, p));
            out.insert_or_assign({f, d}, std::move(pi));
        }
    }
    return out;
}

template <Language L, class Sym>
std::pair<std::pair<Sym, Decl>, PolyIntPredOf<L>> polyIntPredSym(RelationType type, const SortDomainTable& table,
                                                                 const Sym& p, const trs::Sort& boolSort,
                                                                 std::int64_t arity, const trs::Sort& s,
                                                                 ArgSorts sorted) {
    Decl key{{s, s}, boolSort, {trs::ExtraProperty::MP(2)}};
    const std::int64_t d = getN(table, s);
    if (d < 1) errBadSortDomainSize();
    PolyIntPredOf<L> pi;
    for (std::int64_t i = 1; i <= arity; ++i) pi.parguments.push_back(detail::argVars<L>(sorted, d, s, i));
    const auto& x1 = pi.parguments.at(0);
    const auto& x2 = pi.parguments.at(1);
    const PolyOf<L> zero = L::nat(0), one = L::nat(1), minusOne = L::neg(L::nat(1));
    // Row r of M·Y: the left sum of mul(M(r, j), var Y(j)); M given by its entries.
    auto rowTimes = [&](const std::function<PolyOf<L>(std::int64_t, std::int64_t)>& entry, std::int64_t r,
                        const std::vector<VarOf<L>>& y) {
        std::vector<PolyOf<L>> terms;
        for (std::int64_t j = 1; j <= d; ++j) terms.push_back(L::mul(entry(r, j), L::var(y[static_cast<std::size_t>(j - 1)])));
        return sumFromFirst<L>(terms);
    };
    auto identity = [&](std::int64_t r, std::int64_t j) { return r == j ? one : zero; };
    auto negIdentity = [&](std::int64_t r, std::int64_t j) { return r == j ? minusOne : zero; };
    std::vector<ConsOf<L>> rows;
    switch (type) {
    case RelationType::GRE:
        for (std::int64_t r = 1; r <= d; ++r)
            rows.push_back(L::geq(L::add(rowTimes(identity, r, x1), rowTimes(negIdentity, r, x2)), zero));
        break;
    case RelationType::GR:
        for (std::int64_t r = 1; r <= d; ++r) {
            const PolyOf<L> start = r == 1 ? L::mul(L::neg(L::nat(1)), delta<L>()) : zero;
            rows.push_back(L::geq(L::add(L::add(start, rowTimes(identity, r, x1)), rowTimes(negIdentity, r, x2)), zero));
        }
        break;
    case RelationType::EQU: {
        // E1 = I over N, E2 = N over I: rows 1..d say x1 >= x2, rows d+1..2d say x2 >= x1.
        for (std::int64_t r = 1; r <= 2 * d; ++r) {
            const bool upper = r <= d;
            const std::int64_t rr = upper ? r : r - d;
            auto e1 = [&](std::int64_t, std::int64_t j) { return upper ? identity(rr, j) : negIdentity(rr, j); };
            auto e2 = [&](std::int64_t, std::int64_t j) { return upper ? negIdentity(rr, j) : identity(rr, j); };
            rows.push_back(L::geq(L::add(rowTimes(e1, r, x1), rowTimes(e2, r, x2)), zero));
        }
        break;
    }
    case RelationType::AUTO: {
        const std::vector<trs::Sort> ins{s, s};
        const auto b = makeCoefVector<L>(p, ins, boolSort, 2 * d, {0});
        const auto c1 = makeCoefMatrix<L>(p, ins, boolSort, 2 * d, d, {1});
        const auto c2 = makeCoefMatrix<L>(p, ins, boolSort, 2 * d, d, {2});
        for (std::int64_t r = 1; r <= 2 * d; ++r) {
            const auto ri = static_cast<std::size_t>(r - 1);
            PolyOf<L> sum = L::var(b[ri]);
            sum = L::add(sum, *detail::rowTimes<L>(c1[ri], x1));
            sum = L::add(sum, *detail::rowTimes<L>(c2[ri], x2));
            rows.push_back(L::geq(sum, zero));
        }
        break;
    }
    }
    pi.ppinterpretation.emplace_back(L::top(), conjoinFromFirst<L>(rows));
    return {{p, std::move(key)}, std::move(pi)};
}

template <Language L, class Sym>
PredTable<L, Sym> polyIntPred(const support::Lazy<RelationType>& arrow, const support::Lazy<RelationType>& arrowStar,
                              const SortDomainTable& table, const std::vector<trs::Sort>& topSorts,
                              const Interpretation& settings, const std::set<Sym>& preds, ArgSorts sorted) {
    PredTable<L, Sym> out;
    std::optional<trs::Sort> boolSort;  // Looked up once, when a relation first needs it.
    for (const auto& p : preds) {
        const std::string name = getName(p);
        if (isRelationPredicateName(name)) {
            for (const auto& s : topSorts) {
                if (!boolSort) boolSort = findBoolSort(topSorts);
                RelationType type = name == "_=_"    ? RelationType::EQU
                                    : name == "_>=_" ? RelationType::GRE
                                    : name == "_>_"  ? RelationType::GR
                                    : name == "_->_" ? *arrow
                                                     : *arrowStar;
                auto entry = polyIntPredSym<L>(type, table, p, *boolSort, 2, s, sorted);
                out.insert_or_assign(std::move(entry.first), std::move(entry.second));
            }
            continue;
        }
        const std::int64_t n = getFArity(p);
        for (const auto& d : getFSorts(p)) {
            const std::int64_t pieces = getPredN(settings, d.fprops);
            const std::int64_t rows = getPredM(settings, d.fprops);
            const std::int64_t conds = getCondM(settings, d.fprops);
            PolyIntPredOf<L> pi;
            if (n == 0) {
                detail::requireAtLeastOne("number of pieces", pieces, p, d);
                std::vector<ConsOf<L>> gs;
                for (const auto& u : makeCoefVector<L>(p, d.finsorts, d.foutsort, pieces, {0}))
                    gs.push_back(L::geq(L::var(u), L::nat(0)));
                pi.ppinterpretation.emplace_back(L::top(), conjoinFromFirst<L>(gs));
                out.insert_or_assign({p, d}, std::move(pi));
                continue;
            }
            if (pieces < 0) detail::requireAtLeastOne("number of pieces", pieces, p, d);
            if (static_cast<std::int64_t>(d.finsorts.size()) < n) errShortDeclaration(printed(p), printed(d));
            std::vector<std::int64_t> dims;
            for (std::int64_t a = 1; a <= n; ++a) {
                const trs::Sort& s = d.finsorts[static_cast<std::size_t>(a - 1)];
                dims.push_back(getN(table, s));
                pi.parguments.push_back(detail::argVars<L>(sorted, dims.back(), s, a));
            }
            const auto guards = mkPieceGuards<L>(table, pi.parguments, conds, pieces, p, d, n);
            const bool wf = isWellFoundedDecl(d) && n == 2 && dims[0] == dims[1];
            const auto bodies = polyIntPredBodies<L>(table, pi.parguments, wf, rows, pieces, p, d, n);
            for (std::size_t i = 0; i < guards.size() && i < bodies.size(); ++i)
                pi.ppinterpretation.emplace_back(guards[i], bodies[i]);
            out.insert_or_assign({p, d}, std::move(pi));
        }
    }
    return out;
}

template <Language L>
ConsOf<L> pIntToConstraint(const std::vector<PredPiece<L>>& pieces) {
    if (pieces.empty()) errNoPieces();
    std::vector<ConsOf<L>> imps;
    for (const auto& [c, d] : pieces) imps.push_back(L::disj(L::negate(c), d));
    return conjoinFromFirst<L>(imps);
}

template <Language L, class Sym>
const PolyIntPredOf<L>& getPredPolyIntByName(const PredTable<L, Sym>& preds, const std::string& name, const trs::Sort& s) {
    for (const auto& [key, value] : preds) {
        const auto& ins = key.second.finsorts;
        if (getName(key.first) == name && ins.size() == 2 && ins[0] == s && ins[1] == s) return value;
    }
    errPredicateNameNotFound(name);
}

template <Language L, class Sym>
std::vector<PredPiece<L>> applyPredPolyInt(const PredTable<L, Sym>& preds, const std::string& name, const trs::Sort& s,
                                           const ConsOf<L>& base, const std::vector<Piece<L>>& args) {
    const auto [cond, values] = detail::foldCombination<L>(base, args);
    const auto& q = getPredPolyIntByName<L>(preds, name, s);
    const auto sigma = detail::argumentSubstitution<L>(q.parguments, values);
    std::vector<PredPiece<L>> out;
    for (const auto& [c, r] : q.ppinterpretation) out.emplace_back(L::conj(cond, L::subst(sigma, c)), L::subst(sigma, r));
    return out;
}

template <Language L, class Sym>
std::vector<Piece<L>> applyPolyIntSort(const Sym& f, const std::vector<trs::Sort>& argSorts, const support::Graph& g,
                                       const FunTable<L, Sym>& funs, const std::vector<Piece<L>>& combination) {
    const auto [cond, values] = detail::foldCombination<L>(L::top(), combination);
    const Decl d = trs::getCompatibleFSort(f, g, argSorts, getFSorts(f));
    auto it = funs.find({f, d});
    if (it == funs.end()) errFunctionNotFound(printed(f), printed(d));
    const auto sigma = detail::argumentSubstitution<L>(it->second.arguments, values);
    std::vector<Piece<L>> out;
    for (const auto& [c, ps] : it->second.pinterpretation)
        out.emplace_back(L::conj(cond, L::subst(sigma, c)), detail::substAll<L>(sigma, ps));
    return out;
}

template <Language L, class Sym>
std::vector<PredPiece<L>> applyPolyIntPredSort(const Sym& p, const std::vector<trs::Sort>& argSorts,
                                               const support::Graph& g, const PredTable<L, Sym>& preds,
                                               const std::vector<Piece<L>>& combination) {
    const auto [cond, values] = detail::foldCombination<L>(L::top(), combination);
    const Decl d = trs::getCompatibleFSort(p, g, argSorts, getFSorts(p));
    auto it = preds.find({p, d});
    if (it == preds.end()) errPredicateNotFound(printed(p));
    const auto sigma = detail::argumentSubstitution<L>(it->second.parguments, values);
    std::vector<PredPiece<L>> out;
    for (const auto& [c, r] : it->second.ppinterpretation)
        out.emplace_back(L::conj(cond, L::subst(sigma, c)), L::subst(sigma, r));
    return out;
}

}  // namespace quarm
