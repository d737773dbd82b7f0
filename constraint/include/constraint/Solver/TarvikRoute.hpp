#pragma once
// Solving a coefficient constraint over a finite domain by linearisation: the constraint is
// written as the input of the linearising solver (the program tarvik; unknowns named v0, v1, ...
// by first occurrence), the solver runs on it with the finite domain of coefficient values on its
// command line, and the values it answers are checked against the constraint before anyone uses
// them.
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

#include "constraint/Solver/SolverSMTExt.hpp"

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

// The domain on tarvik's command line: "1" (values given as a list), then each value's text.
std::vector<std::string> tarvikDomainArgs(const TypeCoef& domain);

// Runs tarvik on the input text with the domain, under the time limit: its standard output.
// The call has a private folder holding the input file, the output file and what tarvik writes
// beside its input; it is gone when this returns. A call identical to one that ran to its end
// before (same domain, same input) gives that call's output without running tarvik again.
std::string runTarvik(std::string_view input, const TypeCoef& domain, std::int64_t seconds);
void        forgetTarvikAnswers();   // Drops the remembered outputs (for a caller that changes tarvik between calls).

// The route: no solution, or the values of the answer's lines in their order (checked).
template <class Ops, class C>
std::optional<SolutionList<typename Ops::Unknown>> solveSMT(const Ops& ops, const TypeCoef& domain,
                                                            std::int64_t seconds, const C& c);

// Fixed limit of the polynomial reduction-pair processors.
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
    SolutionReading reading = readSolutionSMT(runTarvik(text, domain, seconds), unknowns.size());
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
