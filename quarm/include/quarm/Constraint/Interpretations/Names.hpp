#pragma once
// The constraint variables of parametric interpretations and the fatal errors of the model
// generator's interpretation code.
//
// Variables are never handed around as a pool: every builder makes the ones it needs, and equal
// arguments give equal variables. That is what ties the constraints of different generators to
// one interpretation, and the interpretation rebuilt after solving to the model's values.
//
// Families (indices from 1):
//   "x" [k, i]           component i of argument k (domain points; sorted or not)
//   "x" [j]              component j of a sort's generic point
//   f<id>s<t1>#..#<t0>   open coefficients of a symbol under one declaration; the caller's prefix
//                        then [i] or [i, j]
//   "v"<id> [i]          component i of a variable of a formula
//   "delta" [0]          the margin of strict comparisons, fixed to 1
//   s<tid>c, s<tid>b, s<tid>k, s<tid>alpha, f<id>s<t>alpha: domain and bound coefficients

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarm/Constraint/Interpretations/Language.hpp"
#include "support/Doc.hpp"
#include "trs/Identifiers.hpp"

namespace quarm {

// ---------------------------------------------------------------------------------------------
// Makers

template <Language L> std::vector<VarOf<L>> makeArgVars      (std::int64_t n, std::int64_t k);                       // "x" [k,1..n]
template <Language L> std::vector<VarOf<L>> makeSortedArgVars(std::int64_t n, const trs::Sort& s, std::int64_t k); // the same, of sort s
template <Language L> std::vector<VarOf<L>> makeGenericPoint (std::int64_t n);                                       // "x" [1..n]

// "f" id "s" then the tids of ins and out joined by "#": f7s2#3#2, f12s4.
std::string coefName(std::int64_t symbolId, const std::vector<trs::Sort>& ins, const trs::Sort& out);
template <class Sym>
    requires(!std::integral<Sym>)
std::string coefName(const Sym& f, const std::vector<trs::Sort>& ins, const trs::Sort& out) {
    return coefName(getId(f), ins, out);
}

// n variables named coefName(f, ins, out) with information prefix ++ [i].
template <Language L, class Sym>
std::vector<VarOf<L>> makeCoefVector(const Sym& f, const std::vector<trs::Sort>& ins, const trs::Sort& out,
                                     std::int64_t n, const std::vector<std::int64_t>& prefix);
// n rows of m variables with information prefix ++ [i, j], row-major.
template <Language L, class Sym>
std::vector<std::vector<VarOf<L>>> makeCoefMatrix(const Sym& f, const std::vector<trs::Sort>& ins,
                                                  const trs::Sort& out, std::int64_t n, std::int64_t m,
                                                  const std::vector<std::int64_t>& prefix);

// "v" followed by the variable's id, information [1..n].
template <Language L, class Var> std::vector<VarOf<L>> makeVNLinMonVars(const Var& v, std::int64_t n);

template <Language L> VarOf<L>  deltaVar() { return L::mkVar("delta", {0}, std::nullopt); }
template <Language L> PolyOf<L> delta   () { return L::var(deltaVar<L>()); }
template <Language L> ConsOf<L> deltaCs () { return L::equ(delta<L>(), L::nat(1)); }  // The margin equals 1.

// Names of the sort-domain coefficients of the sort with identifier t: "s" t suffix.
std::string sortCoefName(std::int64_t tid, std::string_view suffix);

// ---------------------------------------------------------------------------------------------
// Fatal errors (each ends the run with its exact text)

[[noreturn]] void errNoBoolTopSort();                                        // sort Bool ... list of top sorts.
[[noreturn]] void errNoNValue(const std::string& sortName);                  // sort S has no n-value.
[[noreturn]] void errNoSortDomain(const std::string& sortName);              // There is no sort domain for sort S.
[[noreturn]] void errBadSortDomainSize();                                    // n and m must be greater or equal than 1 ...
[[noreturn]] void errNoConvexDomain(const std::string& printedKey);          // There is no convex domain for sort S.
[[noreturn]] void errSubsortNMismatch(const std::string& first, const std::string& second);
[[noreturn]] void errFunctionNotFound(const std::string& printedSymbol, const std::string& printedDecl);
[[noreturn]] void errPredicateNotFound(const std::string& printedSymbol);    // The symbol printed bare.
[[noreturn]] void errPredicateNameNotFound(const std::string& name);         // The name as a quoted literal.
[[noreturn]] void errArgOutOfBounds(std::int64_t k, const std::string& printedSymbol);  // Shows k + 1.
[[noreturn]] void errNoNatSort();
[[noreturn]] void errNoIntSort();
[[noreturn]] void noCommonSortError(const std::string& left, const std::string& leftSort, const std::string& right,
                                  const std::string& rightSort);
[[noreturn]] void notPredicateError(const std::string& term);
[[noreturn]] void errNoTranslation(std::string_view atomOperator);           // Atoms the goal translation has no case for.
[[noreturn]] void errNoVariableToCopy();                                     // The empty variable set has no maximal element.
// A count of pieces or rows below 1 where the interpretation needs at least one.
[[noreturn]] void errCountBelowOne(std::string_view what, std::int64_t value, const std::string& printedSymbol,
                                   const std::string& printedDecl);
// "_+_" or "_-_" read as the built-in operation on a declaration whose sorts have different
// dimensions.
[[noreturn]] void errFixedOperationDimensions(const std::string& printedSymbol, const trs::FSort<trs::Sort>& d);
// Two declarations of one name that meet (their argument sorts have common subsorts) but whose
// results have different dimensions, so no value can be both.
[[noreturn]] void errOverloadDimensions(const std::string& printedSymbol, const trs::FSort<trs::Sort>& first,
                                        const trs::FSort<trs::Sort>& second);
[[noreturn]] void errShortDeclaration(const std::string& printedSymbol, const std::string& printedDecl);
[[noreturn]] void errNoPieces();                                             // pIntToConstraint of no pieces.
// A piecewise value or a congruence table larger than its limit.
[[noreturn]] void errTooManyPieces(const std::string& printedTerm, std::size_t limit);
[[noreturn]] void errTooManyCongruenceEntries(const std::string& printedSymbol, std::size_t limit);

// The largest number of pieces a term's value, or an atom's implications, may have; and the
// largest number of congruence entries one symbol may produce.
inline constexpr std::size_t maxPieces = 100000;
inline constexpr std::size_t maxCongruenceEntries = 100000;

// The printed form of a value in the standard layout (error texts).
template <class T> std::string printed(const T& x) { return support::render(pPrint(x)); }

// =============================================================================================
// Implementation

template <Language L>
std::vector<VarOf<L>> makeArgVars(std::int64_t n, std::int64_t k) {
    std::vector<VarOf<L>> out;
    for (std::int64_t i = 1; i <= n; ++i) out.push_back(L::mkVar("x", {k, i}, std::nullopt));
    return out;
}

template <Language L>
std::vector<VarOf<L>> makeSortedArgVars(std::int64_t n, const trs::Sort& s, std::int64_t k) {
    std::vector<VarOf<L>> out;
    for (std::int64_t i = 1; i <= n; ++i) out.push_back(L::mkVar("x", {k, i}, s));
    return out;
}

template <Language L>
std::vector<VarOf<L>> makeGenericPoint(std::int64_t n) {
    std::vector<VarOf<L>> out;
    for (std::int64_t j = 1; j <= n; ++j) out.push_back(L::mkVar("x", {j}, std::nullopt));
    return out;
}

template <Language L, class Sym>
std::vector<VarOf<L>> makeCoefVector(const Sym& f, const std::vector<trs::Sort>& ins, const trs::Sort& out,
                                     std::int64_t n, const std::vector<std::int64_t>& prefix) {
    std::vector<VarOf<L>> vs;
    if (n < 1) return vs;
    const std::string name = coefName(f, ins, out);
    for (std::int64_t i = 1; i <= n; ++i) {
        auto info = prefix;
        info.push_back(i);
        vs.push_back(L::mkVar(name, info, std::nullopt));
    }
    return vs;
}

template <Language L, class Sym>
std::vector<std::vector<VarOf<L>>> makeCoefMatrix(const Sym& f, const std::vector<trs::Sort>& ins,
                                                  const trs::Sort& out, std::int64_t n, std::int64_t m,
                                                  const std::vector<std::int64_t>& prefix) {
    std::vector<std::vector<VarOf<L>>> rows;
    if (n < 1) return rows;
    const std::string name = coefName(f, ins, out);
    for (std::int64_t i = 1; i <= n; ++i) {
        std::vector<VarOf<L>> row;
        for (std::int64_t j = 1; j <= m; ++j) {
            auto info = prefix;
            info.push_back(i);
            info.push_back(j);
            row.push_back(L::mkVar(name, info, std::nullopt));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

template <Language L, class Var>
std::vector<VarOf<L>> makeVNLinMonVars(const Var& v, std::int64_t n) {
    std::vector<VarOf<L>> out;
    const std::string name = "v" + std::to_string(getId(v));
    for (std::int64_t i = 1; i <= n; ++i) out.push_back(L::mkVar(name, {i}, std::nullopt));
    return out;
}

}  // namespace quarm
