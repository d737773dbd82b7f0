#pragma once
// What every polynomial processor shares: the four settings of an interpretation (RPSettings),
// one solver call (solve), the first success among attempts run one after the other
// (getSolution), the text of a solved interpretation (showPolyInt, showSolvedInterpretation) and
// the bound on what interpreting a term may cost (interpretationCost, interpretable).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "constraint/ReductionPair/RPConstraints.hpp"
#include "constraint/ReductionPair/RPInterpretations.hpp"
#include "corvane/Framework/Processor/Shared/ModelAttempts.hpp"
#include "corvane/Framework/Processor/Shared/PolynomialSettings.hpp"
#include "corvane/Framework/Processor/Shared/UsableRules.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"

namespace corvane {

namespace rp = constraint::rp;

using RPModel = std::vector<rp::ModelValue>;                          // Coefficient values found.

// The four settings of a polynomial processor.
struct RPSettings {
    rp::Interpretation interpretation;
    rp::Coefficients coefficients;
    std::int64_t dimension, maxbound;
    friend bool operator==(const RPSettings&, const RPSettings&) = default;
};

// One solver call with the fixed limit of 15 seconds: a model of the constraint, or nothing
// (unsatisfiable, undecided, out of time, or FailC inside, which starts no solver).
std::optional<RPModel> solve(rp::Coefficients coefficients, std::int64_t bound, const rp::Constraint& c);

// An attempt of a reduction pair: one solver call, run only when reached, and the tag that
// names it; getSolution (ModelAttempts.hpp) runs them.
template <class Tag> using RPAttempt = Attempt<Tag, RPModel>;

// "\n[f](X1,X2) = poly" for every symbol in list order; a symbol the interpretation lacks is
// the fatal error "Error (RPProcessor): Function symbol f cannot be shown.".
template <class F>
support::Doc showPolyInt(const std::vector<F>& symbols, const rp::InterpretationMap<F>& interpretation) {
    std::string out;
    for (const auto& f : symbols) {
        auto it = interpretation.find(f);
        if (it == interpretation.end())
            support::fatalRaw("Error (RPProcessor): Function symbol " + support::render(pPrint(f)) + " cannot be shown.");
        out += "\n[" + getName(f) + "]";
        const auto& [args, poly] = it->second;
        if (!args.empty()) {
            out += "(";
            for (std::size_t k = 0; k < args.size(); ++k) out += (k ? "," : "") + rp::show(args[k]);
            out += ")";
        }
        out += " = " + rp::show(poly);
    }
    return support::text(out);
}

// The solved interpretation of the symbols (ascending) as a proof prints it.
template <class F>
support::Doc showSolvedInterpretationOf(const RPSettings& s, const std::set<F>& symbols, const RPModel& model) {
    std::vector<F> list(symbols.begin(), symbols.end());
    auto sig = rp::polyIntSig(s.dimension, s.interpretation, symbols);
    return showPolyInt(list, sig ? rp::solToPolyInt(list, model, *sig) : rp::InterpretationMap<F>{});
}

// The solved interpretation of the symbols of R and P (ascending) as a proof prints it.
template <class Sys>
support::Doc showSolvedInterpretation(const RPSettings& s, const Sys& r, const Sys& pairs, const RPModel& model) {
    using F = SymbolOf<Sys>;
    std::set<F> symbols = getTRSSymbols(r);
    for (const auto& f : getTRSSymbols(pairs)) symbols.insert(f);
    std::vector<F> list(symbols.begin(), symbols.end());
    auto sig = rp::polyIntSig(s.dimension, s.interpretation, symbols);
    return showPolyInt(list, sig ? rp::solToPolyInt(list, model, *sig) : rp::InterpretationMap<F>{});
}

// How much building the parametric polynomial of a term costs, bounded from above: the number
// of monomials of its expanded form times the length of the longest (coefficient and variable
// factors), as the interpretation map gives them. Every interpreted argument is multiplied into
// each monomial that mentions it, so a chain s(s(...s(x)...)) of depth d costs about d*d under
// a linear interpretation, and doubles its degree at each level under a quadratic one. The
// count saturates just above the limit, so the walk is linear in the term.
inline constexpr std::uint64_t maxInterpretationCost = 50000;

template <class F, class V>
std::uint64_t interpretationCost(std::int64_t dimension, const rp::InterpretationMap<F>& map, const trs::Term<F, V>& t) {
    static constexpr std::uint64_t cap = maxInterpretationCost + 1;
    auto add = [](std::uint64_t a, std::uint64_t b) { return std::min(cap, a + b); };  // Operands at most cap.
    auto mul = [](std::uint64_t a, std::uint64_t b) { return a == 0 || b <= cap / a ? std::min(cap, a * b) : cap; };
    struct Size {
        std::uint64_t monomials, length;
    };
    const Size leaf{1, 1};
    const Size size = trs::detail::foldTerm<Size>(
        t, [&](const trs::Term<F, V>&) { return leaf; },
        [&](const trs::Term<F, V>& a, std::vector<Size>&& args) {
            auto it = map.find(a.symbol());
            if (it == map.end()) return leaf;  // The interpretation itself reports the symbol.
            const auto& [vars, poly] = it->second;
            Size out{0, 1};
            for (const auto& m : poly.monomials) {
                // A matrix coefficient sums dimension products per entry of what it meets.
                std::uint64_t count = m.coef().kind() == rp::Coef::Kind::Mx ? static_cast<std::uint64_t>(dimension) : 1;
                std::uint64_t length = 1;
                for (const auto& y : m.vars) {
                    auto k = std::find(vars.begin(), vars.end(), y);
                    const auto i = static_cast<std::size_t>(k - vars.begin());
                    const Size arg = i < args.size() ? args[i] : leaf;
                    count = mul(count, arg.monomials);
                    length = add(length, arg.length);
                }
                out.monomials = add(out.monomials, count);
                out.length = std::max(out.length, length);
            }
            return out;
        });
    if (dimension == 1) return mul(size.monomials, size.length);
    // Matrices and vectors: the count above is per entry; every entry of a square matrix is
    // built, zeros included, and a product keeps its coefficient's position as a factor.
    const auto square = static_cast<std::uint64_t>(dimension) * static_cast<std::uint64_t>(dimension);
    return mul(mul(square, size.monomials), add(size.length, 1));
}

// Whether every rule's two sides are cheap enough to interpret (at most maxInterpretationCost
// together); a processor gives its don't-know otherwise instead of building, and sending to
// the solver, a polynomial that no bounded search would solve in time.
template <class F, class V>
bool interpretable(std::int64_t dimension, const rp::InterpretationMap<F>& map,
                   const std::vector<trs::Rule<trs::Term<F, V>>>& rules) {
    return std::all_of(rules.begin(), rules.end(), [&](const auto& r) {
        return interpretationCost(dimension, map, r.left) + interpretationCost(dimension, map, r.right) <=
               maxInterpretationCost;
    });
}

}  // namespace corvane
