#pragma once
// The polynomial reduction-pair processor: one pair is removed when a parametric polynomial
// interpretation, whose coefficients tarvik chooses, orients it strictly while the other pairs
// and the (usable) rules decrease weakly.
//
// This module also holds what every polynomial processor shares: one solver call (solve), the
// first success among attempts run one after the other (getSolution), the text of a solved
// interpretation (showPolyInt) and the bound on what interpreting a term may cost
// (interpretationCost, interpretable); and the step itself, generic over the problem class, with the
// class's rules to orient and proof texts given by RPClass<P>.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "constraint/RPConstraints.hpp"
#include "constraint/RPInterpretations.hpp"
#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Common.hpp"
#include "corvane/Framework/Processor/Tag.hpp"
#include "corvane/Framework/Processor/RPProcessor/UsableRules.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"

namespace corvane {

namespace rp = constraint::rp;

// ---------------------------------------------------------------------------------------------
// The tag

enum class InterpretationShape { Linear, Simple, SimpleMixed, Arbitrary };   // The form of each symbol's polynomial.
enum class Coefficients { NoRational, Integer, Rational };                  // The values of the coefficients.
void showsPrec(support::ShowWriter& w, int prec, InterpretationShape x);
void showsPrec(support::ShowWriter& w, int prec, Coefficients x);

struct RPProcessor {
    static constexpr std::string_view name = "RPProcessor";
    InterpretationShape interpretation;
    Coefficients coefficients;
    std::int64_t dimension, maxbound;
    bool web = false;                  // All pairs strict at once instead of one pair per step.
    friend bool operator==(const RPProcessor&, const RPProcessor&) = default;
};
void showsPrec(support::ShowWriter& w, int prec, const RPProcessor& t);

// The tags by their settings' names: the shape and the coefficients, then the web flag, the
// dimension and the bound.
template <InterpretationShape I, Coefficients C>
RPProcessor namedRPProcessor(bool web, std::int64_t dimension, std::int64_t bound) { return {I, C, dimension, bound, web}; }
using NamedRPProcessor = RPProcessor (*)(bool web, std::int64_t dimension, std::int64_t bound);
inline constexpr NamedRPProcessor linnatrpProc = namedRPProcessor<InterpretationShape::Linear, Coefficients::NoRational>;
inline constexpr NamedRPProcessor linintrpProc = namedRPProcessor<InterpretationShape::Linear, Coefficients::Integer>;
inline constexpr NamedRPProcessor linratrpProc = namedRPProcessor<InterpretationShape::Linear, Coefficients::Rational>;
inline constexpr NamedRPProcessor smnatrpProc = namedRPProcessor<InterpretationShape::SimpleMixed, Coefficients::NoRational>;
inline constexpr NamedRPProcessor smratrpProc = namedRPProcessor<InterpretationShape::SimpleMixed, Coefficients::Rational>;
inline constexpr NamedRPProcessor arbrpProc = namedRPProcessor<InterpretationShape::Arbitrary, Coefficients::NoRational>;

// ---------------------------------------------------------------------------------------------
// Shared by the polynomial processors

using RPModel = std::vector<rp::ModelValue>;                          // Coefficient values found.

// The four settings of a polynomial processor.
struct RPSettings {
    rp::Interpretation interpretation;
    rp::Coefficients coefficients;
    std::int64_t dimension, maxbound;
    friend bool operator==(const RPSettings&, const RPSettings&) = default;
};

RPSettings rpSettings(const RPProcessor& t);                          // The tag's four settings.

// One solver call with the fixed limit of 15 seconds: a model of the constraint, or nothing
// (unsatisfiable, undecided, out of time, or FailC inside, which starts no solver).
std::optional<RPModel> solve(rp::Coefficients coefficients, std::int64_t bound, const rp::Constraint& c);

// An attempt: a solver call, run only when reached, and the tag that names it.
template <class Tag> using Attempt = std::pair<std::function<std::optional<RPModel>()>, Tag>;

// The tag of the first attempt (in list order) that yields a model, with the model; the
// attempts behind it are never run.
template <class Tag>
std::optional<std::pair<Tag, RPModel>> getSolution(const std::vector<Attempt<Tag>>& attempts) {
    for (const auto& [call, tag] : attempts)
        if (auto model = call()) return std::make_pair(tag, std::move(*model));
    return std::nullopt;
}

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

// ---------------------------------------------------------------------------------------------
// The information record, generic in the problem

template <class P> using RuleSetOf = std::set<RuleOf<std::decay_t<decltype(std::declval<const P&>().P)>>>;

template <class P>
struct RPProcInfo {
    RPSettings settings;               // rpinterpretation, rpcoefficients, rpdimension, rpmaxbound.
    P inProblem;
    RuleSetOf<P> usableR;              // The rules oriented weakly.
    RPModel mapping;
};
template <class P>
struct RPDontKnow {
    P inProblem;
};

// What a problem class decides: the rules to orient weakly and the texts of its proofs.
//   static std::vector<Rule> weakRules(const P&);
//   static constexpr std::string_view title, failure, weakLabel;
template <class P>
struct RPClass;

template <class P>
support::Doc pPrint(const RPProcInfo<P>& i) {
    using support::text;
    const auto& s = i.settings;
    return text(std::string(RPClass<P>::title)) + text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(i.inProblem.P)) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(i.inProblem.R)) + text(std::string(RPClass<P>::weakLabel)) +
           framework::pPrintSet(i.usableR) + text("\n->Interpretation type:\n ") + rp::pPrint(s.interpretation) +
           text("\n->Coefficients:\n ") + rp::pPrint(s.coefficients) + text("\n->Dimension:\n " + std::to_string(s.dimension)) +
           text("\n->Bound:\n " + std::to_string(s.maxbound)) + text("\n->Interpretation:\n ") +
           showSolvedInterpretation(s, i.inProblem.R, i.inProblem.P, i.mapping);
}
template <class P>
support::Doc pPrint(const RPDontKnow<P>&) { return support::text(std::string(RPClass<P>::failure)); }

// ---------------------------------------------------------------------------------------------
// The step

// With web false the first pair (ascending) that can be oriented strictly leaves P; with web
// true all pairs must be strict at once and P becomes empty. The interpretation covers every
// symbol of R and P; the weak constraint of the rules is built once for all attempts, and the
// constraint of an attempt only when it is reached.
template <class P>
framework::Proof<P> rpStep(const RPSettings& s, bool web, const P& p) {
    using Sys = std::decay_t<decltype(p.P)>;
    using R = RuleOf<Sys>;
    using F = SymbolOf<Sys>;
    std::vector<R> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    if (pairs.empty()) return framework::dontKnow<P>(RPDontKnow<P>{p}, p);
    std::vector<R> weakRules = RPClass<P>::weakRules(p);
    std::set<F> symbols = getTRSSymbols(p.R);
    for (const auto& f : getTRSSymbols(p.P)) symbols.insert(f);
    auto sig = rp::polyIntSig(s.dimension, s.interpretation, symbols);
    if (!sig || !interpretable(s.dimension, *sig, pairs) || !interpretable(s.dimension, *sig, weakRules))
        return framework::dontKnow<P>(RPDontKnow<P>{p}, p);
    const rp::Constraint w = rp::weakConstrCompRules(s.dimension, *sig, weakRules);
    auto call = [&](rp::Constraint c) { return solve(s.coefficients, s.maxbound, c); };
    std::optional<std::pair<std::size_t, RPModel>> found;
    if (web) {
        if (auto model = call(rp::Constraint::And(rp::strictConstrCompRules(s.dimension, *sig, pairs), w)))
            found = std::make_pair(pairs.size(), std::move(*model));
    } else {
        std::vector<Attempt<std::size_t>> attempts;
        for (std::size_t k = 0; k < pairs.size(); ++k)
            attempts.emplace_back(
                [&, k] {
                    std::vector<R> others;
                    for (std::size_t j = 0; j < pairs.size(); ++j)
                        if (j != k) others.push_back(pairs[j]);
                    rp::Constraint c = rp::Constraint::And(
                        rp::Constraint::And(rp::weakConstrCompRules(s.dimension, *sig, others),
                                            rp::strictConstrCompRules(s.dimension, *sig, std::vector<R>{pairs[k]})),
                        w);
                    return call(std::move(c));
                },
                k);
        found = getSolution(attempts);
    }
    if (!found) return framework::dontKnow<P>(RPDontKnow<P>{p}, p);
    std::set<R> kept;
    if (!web)
        for (std::size_t j = 0; j < pairs.size(); ++j)
            if (j != found->first) kept.insert(pairs[j]);
    P q = p;
    q.P = trs::setTRSRules(std::move(kept), std::move(q.P));
    RPProcInfo<P> info{s, p, RuleSetOf<P>(weakRules.begin(), weakRules.end()), std::move(found->second)};
    return framework::singleP(std::move(info), p, std::move(q));
}

// ---------------------------------------------------------------------------------------------
// The plain, innermost and order-sorted classes

template <>
struct RPClass<DPProblem> {
    static std::vector<PRule> weakRules(const DPProblem& p) {
        if (getPSchemeFromProblem(p).first == Minimality::M) return getUsableRules(p.P, p.R);
        return std::vector<PRule>(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
    }
    static constexpr std::string_view title = "\n\nReduction Pair Processor:";
    static constexpr std::string_view failure = "\n\nReduction Pair Processor Failed";
    static constexpr std::string_view weakLabel = "\n-> Usable rules:\n ";
};
template <>
struct RPClass<IDPProblem> {
    static std::vector<PRule> weakRules(const IDPProblem& p) { return getInnermostUsableRules(p.P, p.R); }
    static constexpr std::string_view title = "\n\nReduction Pairs Processor:";
    static constexpr std::string_view failure = "\n\nReduction Pairs Processor Failed";
    static constexpr std::string_view weakLabel = "\n-> Usable rules:\n ";
};
template <>
struct RPClass<OSDPProblem> {
    static std::vector<PRule> weakRules(const OSDPProblem& p) {
        if (getPSchemeFromProblem(p).first == Minimality::M) return getPApplicableRules(p.P, p.R);
        return std::vector<PRule>(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
    }
    static constexpr std::string_view title = "\n\nReduction Pairs Processor:";
    static constexpr std::string_view failure = "\n\nReduction Pairs Processor Failed";
    static constexpr std::string_view weakLabel = "\n-> Applicable rules:\n ";
};

}  // namespace corvane

#define CORVANE_RP(Problem)                                                                      \
    template <>                                                                                  \
    struct framework::Processor<corvane::RPProcessor, corvane::Problem> {                        \
        using Output = corvane::Problem;                                                         \
        static framework::Proof<Output> apply(const corvane::RPProcessor& t, const corvane::Problem& p) { \
            return corvane::rpStep(corvane::rpSettings(t), t.web, p);                            \
        }                                                                                        \
    };
CORVANE_RP(DPProblem)
CORVANE_RP(IDPProblem)
CORVANE_RP(OSDPProblem)
#undef CORVANE_RP
