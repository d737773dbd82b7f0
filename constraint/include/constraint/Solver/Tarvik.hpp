#pragma once
// The linearising solver tarvik: its input (comparisons of polynomials over unknowns v0, v1, ...,
// searched over a finite domain of values given on its command line), the one writer of that
// input, the one exact check of the values it answers, and the route that runs it on a
// constraint of any type and checks its values before anyone uses them.
//
// The route is generic over the constraint type; `ops` offers:
//     Unknown                                        the unknown type;
//     bool existFailC(const C&)                      a requirement that cannot be met occurs;
//     std::vector<Unknown> unknowns(const C&)        distinct, in order of first occurrence;
//     C removeEmptyC(const C&)                       empty requirements dropped from connectives;
//     std::string showCSSMT(const C&, const std::vector<Unknown>&)   tarvik's input text;
//     std::optional<bool> checkSolution(const Assignment<Unknown>&, const C&)
//                                                    nothing when the check leaves 64 bits.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constraint/Solver/Solvers.hpp"

namespace constraint {

// A fraction kept reduced, the denominator positive; every operation refuses (gives nothing)
// a result outside 64 bits rather than wrap.
struct Fraction {
    std::int64_t num = 0;
    std::int64_t den = 1;
    bool operator==(const Fraction&) const = default;
};
std::optional<Fraction> makeFraction(std::int64_t num, std::int64_t den);   // Nothing for den 0.
std::optional<Fraction> addFraction (const Fraction& a, const Fraction& b);
std::optional<Fraction> mulFraction (const Fraction& a, const Fraction& b);
int                     compareFraction(const Fraction& a, const Fraction& b);  // -1, 0, 1; exact.

// ---------------------------------------------------------------------------------------------
// tarvik's input
// ---------------------------------------------------------------------------------------------

struct TarvikMonomial {
    std::string                 coefficient;       // Its text (may be left empty when only written).
    bool                        written = true;    // False: a unit coefficient left out before the unknowns.
    std::optional<std::int64_t> value;             // Nothing: a coefficient without an integer value.
    std::vector<std::size_t>    unknowns;          // The factors by number (a power repeated).
};
using TarvikSum = std::vector<TarvikMonomial>;     // Written "0" when empty.

// Comparisons of sums joined by conjunction and disjunction, kept as a list of nodes in which
// the operands of a connective come before it; the last node is the whole formula.
struct TarvikFormula {
    enum class Kind : std::uint8_t { True, False, Gr, Geq, Ls, Leq, Eq, And, Or };
    struct Node {
        Kind        kind = Kind::True;
        TarvikSum   lhs, rhs;                          // A comparison.
        std::size_t left = 0, right = 0;               // A connective: its operands' nodes.
        std::size_t number = 0;                        // A comparison: 1 for the first from the left.
    };
    std::vector<Node> nodes;
    std::size_t       comparisons = 0;

    std::size_t truth(bool holds);
    std::size_t compare(TarvikSum lhs, Kind relation, TarvikSum rhs);
    std::size_t join(Kind connective, std::size_t left, std::size_t right);
};

// The text, one comparison a line: "lhs rel rhs" with the sums' monomials joined by " + ", a
// monomial its coefficient and its unknowns "v"k joined by "."; ";" after a conjunct and "," after
// a disjunct. A true operand of a connective leaves the other alone; a conjunction of two true
// operands is "0>=0", and a lone truth the empty text. A false node has no text (fatal).
std::string showTarvikFormula(const TarvikFormula& f);

// The formula's value under the values of the unknowns (by number), checked exactly, operands
// left to right, a connective decided by its first operand not looking at the second.
struct TarvikCheck {
    enum Outcome : std::uint8_t { Holds, Fails, Unchecked, NoValue, NoCoefficientValue };
    Outcome     outcome = Holds;
    std::size_t comparison = 0;                        // Fails, Unchecked (outside 64 bits): which.
    std::size_t unknown = 0;                           // NoValue: which.
    std::string coefficient;                           // NoCoefficientValue: its text.
};
TarvikCheck checkTarvikFormula(const TarvikFormula& f, const std::vector<std::optional<Fraction>>& values);

// The domain on tarvik's command line: "1" (values given as a list), then each value's text.
std::vector<std::string> tarvikDomainArgs(const TypeCoef& domain);

// ---------------------------------------------------------------------------------------------
// The route
// ---------------------------------------------------------------------------------------------

template <class Unknown>
using Assignment = std::map<Unknown, std::pair<std::int64_t, std::int64_t>>;   // Later entries win.
template <class Unknown>
using SolutionList = std::vector<std::pair<Unknown, std::pair<std::int64_t, std::int64_t>>>;

// The answer text: after the first line "+SOLUTION:" (spaces removed first), the lines up to one
// that begins with "-", each a skipped first character, "v" k, "=", a numerator and an optional
// "/" denominator. Nothing without such a line; a malformed line, an index outside the unknowns
// or a denominator 0 also give nothing (with the reason in `trouble`): a broken answer is no
// solution, not an error of the run.
struct SolutionReading {
    std::optional<std::vector<std::pair<std::size_t, std::pair<std::int64_t, std::int64_t>>>> entries;
    std::string trouble;
};
SolutionReading readSolutionSMT(std::string_view answer, std::size_t unknowns);

// The route: no solution, or the values of the answer's lines in their order (checked).
template <class Ops, class C>
std::optional<SolutionList<typename Ops::Unknown>> solveSMT(const Ops& ops, const TypeCoef& domain,
                                                            std::int64_t seconds, const C& c);

// The limit of the route when its caller sets none.
inline constexpr std::int64_t preSolveSeconds = 15;

template <class Ops, class C>
std::optional<SolutionList<typename Ops::Unknown>> preSolve(const Ops& ops, const TypeCoef& domain, const C& c) {
    return solveSMT(ops, domain, preSolveSeconds, c);
}

// ---------------------------------------------------------------------------------------------

template <class Ops, class C>
std::optional<SolutionList<typename Ops::Unknown>> solveSMT(const Ops& ops, const TypeCoef& domain,
                                                            std::int64_t seconds, const C& c) {
    using Unknown = typename Ops::Unknown;
    if (ops.existFailC(c)) return std::nullopt;
    std::vector<Unknown> unknowns = ops.unknowns(c);
    std::string text = ops.showCSSMT(ops.removeEmptyC(c), unknowns);
    SolutionList<Unknown> solution;
    if (text.empty()) {
        // Nothing but empty requirements: it holds with any values, and tarvik is not asked to
        // read an empty input as a problem.
        std::optional<bool> holds = ops.checkSolution(Assignment<Unknown>{}, c);
        if (holds && *holds) return solution;
        return std::nullopt;
    }
    SolutionReading reading = readSolutionSMT(run(Solver::TARVIK, {text, 2, &domain}, seconds).output, unknowns.size());
    if (!reading.entries) return std::nullopt;
    Assignment<Unknown> assignment;
    for (const auto& [k, value] : *reading.entries) {
        solution.push_back({unknowns[k], value});
        assignment[unknowns[k]] = value;
    }
    std::optional<bool> holds = ops.checkSolution(assignment, c);
    if (!holds || !*holds) return std::nullopt;
    return solution;
}

}  // namespace constraint
