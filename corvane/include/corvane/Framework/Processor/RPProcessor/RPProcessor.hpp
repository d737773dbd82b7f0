#pragma once
// The polynomial reduction-pair processor: one pair is removed when a parametric polynomial
// interpretation, whose coefficients tarvik chooses, orients it strictly while the other pairs
// and the (usable) rules decrease weakly.
//
// The step is generic over the problem class, with the class's rules to orient and proof texts
// given by RPClass<P>; what every polynomial processor shares is a shared piece
// (Shared/Polynomials.hpp).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Shared/Polynomials.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "corvane/Framework/Processor/Shared/UsableRules.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"

namespace corvane {

// ---------------------------------------------------------------------------------------------
// The tag

struct RPProcessor {
    static constexpr std::string_view name = "RPProcessor";
    InterpretationShape interpretation;
    Coefficients coefficients;
    std::int64_t dimension, maxbound;
    bool web = false;                  // All pairs strict at once instead of one pair per step.
    friend bool operator==(const RPProcessor&, const RPProcessor&) = default;
    CORVANE_TAG_APPLIES(RPProcessor)
};
void showsPrec(support::ShowWriter& w, int prec, const RPProcessor& t);

// The tags by their settings' names: the shape and the coefficients, then the web flag, the
// dimension and the bound. Each gives the tag, which applied to a problem is its step
// (linnatrpProc(false, 1, 2)(p)).
template <InterpretationShape I, Coefficients C>
RPProcessor namedRPProcessor(bool web, std::int64_t dimension, std::int64_t bound) { return {I, C, dimension, bound, web}; }
using NamedRPProcessor = RPProcessor (*)(bool web, std::int64_t dimension, std::int64_t bound);
inline constexpr NamedRPProcessor linnatrpProc = namedRPProcessor<InterpretationShape::Linear, Coefficients::NoRational>;
inline constexpr NamedRPProcessor linintrpProc = namedRPProcessor<InterpretationShape::Linear, Coefficients::Integer>;
inline constexpr NamedRPProcessor linratrpProc = namedRPProcessor<InterpretationShape::Linear, Coefficients::Rational>;
inline constexpr NamedRPProcessor smnatrpProc = namedRPProcessor<InterpretationShape::SimpleMixed, Coefficients::NoRational>;
inline constexpr NamedRPProcessor smratrpProc = namedRPProcessor<InterpretationShape::SimpleMixed, Coefficients::Rational>;
inline constexpr NamedRPProcessor arbrpProc = namedRPProcessor<InterpretationShape::Arbitrary, Coefficients::NoRational>;

RPSettings rpSettings(const RPProcessor& t);                          // The tag's four settings.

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
// true all pairs must be strict at once and P becomes empty. Instantiated for the classes below
// (RPProcessor.cpp).
template <class P>
framework::Proof<P> rpStep(const RPSettings& s, bool web, const P& p);

// ---------------------------------------------------------------------------------------------
// The plain, innermost and order-sorted classes

template <>
struct RPClass<DPProblem> {
    static std::vector<PRule> weakRules(const DPProblem& p);
    static constexpr std::string_view title = "\n\nReduction Pair Processor:";
    static constexpr std::string_view failure = "\n\nReduction Pair Processor Failed";
    static constexpr std::string_view weakLabel = "\n-> Usable rules:\n ";
};
template <>
struct RPClass<IDPProblem> {
    static std::vector<PRule> weakRules(const IDPProblem& p);
    static constexpr std::string_view title = "\n\nReduction Pairs Processor:";
    static constexpr std::string_view failure = "\n\nReduction Pairs Processor Failed";
    static constexpr std::string_view weakLabel = "\n-> Usable rules:\n ";
};
template <>
struct RPClass<OSDPProblem> {
    static std::vector<PRule> weakRules(const OSDPProblem& p);
    static constexpr std::string_view title = "\n\nReduction Pairs Processor:";
    static constexpr std::string_view failure = "\n\nReduction Pairs Processor Failed";
    static constexpr std::string_view weakLabel = "\n-> Applicable rules:\n ";
};

}  // namespace corvane

CORVANE_PROCESSOR(RPProcessor, DPProblem, DPProblem)
CORVANE_PROCESSOR(RPProcessor, IDPProblem, IDPProblem)
CORVANE_PROCESSOR(RPProcessor, OSDPProblem, OSDPProblem)
