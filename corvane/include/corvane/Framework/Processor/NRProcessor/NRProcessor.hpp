#pragma once
// Non-replacing projections, for context-sensitive problems full and innermost: every root
// symbol of the pairs is projected to one of its non-replacing arguments, where a chain never
// rewrites, so a projected pair's right-hand side stays what the next pair's left-hand side
// meets; one projected pair must then decrease strictly and the others weakly under a
// polynomial interpretation (the projected unhiding rules weakly too when a pair collapses).
// The rules are not oriented. The projections are enumerated lazily, the first symbol's
// position varying slowest, and nothing is built behind the first success.
//
//   NRProcessor, linnatnrProc     the tag and its shorthand (both apply to a problem)
//   NRProcInfo, NRDontKnow        the information record
//   getProjections                the (symbol, position) entries of the non-replacing positions
//   applyPrj                      the solver attempts of one projection, one per pair
//   nrStep                        the step on either class

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"
#include "corvane/Framework/Processor/Shared/PolynomialSettings.hpp"
#include "corvane/Framework/Processor/Shared/Polynomials.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/ProjectionSearch.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Pretty.hpp"

namespace corvane {

struct NRProcessor {
    static constexpr std::string_view name = "NRProcessor";
    InterpretationShape interpretation;
    Coefficients coefficients;
    std::int64_t dimension, maxbound;
    friend bool operator==(const NRProcessor&, const NRProcessor&) = default;
    CORVANE_TAG_APPLIES(NRProcessor)
};
void showsPrec(support::ShowWriter& w, int prec, const NRProcessor& t);
RPSettings nrSettings(const NRProcessor& t);

// The tag (Linear, NoRational) from a dimension and a bound; applied to a problem, its step.
inline NRProcessor linnatnrProc(std::int64_t dimension, std::int64_t bound) {
    return NRProcessor{InterpretationShape::Linear, Coefficients::NoRational, dimension, bound};
}

template <class P>
struct NRProcInfo {
    RPSettings settings;               // nrinterpretation, nrcoefficients, nrdimension, nrmaxbound.
    P inProblem;
    Projection<OSCSSym> prj;
    RPModel mapping;
};
template <class P>
struct NRDontKnow {
    P inProblem;
};

// The entries (f, i) for the positions 1..arity of f outside its replacement map, ascending.
std::vector<std::pair<OSCSSym, std::int64_t>> getProjections(const OSCSSym& f);

// The attempts for the projection pi, one per pair in ascending order, each tagged with the
// pair and pi. A projected pair or unhiding rule with a right-hand side variable its left-hand
// side lacks makes every attempt fail without a solver call.
using NRTag = std::pair<CSRule, Projection<OSCSSym>>;
std::vector<RPAttempt<NRTag>> applyPrj(const NRProcessor& tag, const OSCSTRS& pairs, const OSCSTRS& unhiding,
                                     const Projection<OSCSSym>& pi);

template <class P>
framework::Proof<P> nrStep(const NRProcessor& tag, const P& p);

support::Doc pPrint(const NRProcInfo<CSDPProblem>& i);
support::Doc pPrint(const NRProcInfo<ICSDPProblem>& i);
support::Doc pPrint(const NRDontKnow<CSDPProblem>& i);
support::Doc pPrint(const NRDontKnow<ICSDPProblem>& i);

}  // namespace corvane

CORVANE_PROCESSOR(NRProcessor, CSDPProblem, CSDPProblem)
CORVANE_PROCESSOR(NRProcessor, ICSDPProblem, ICSDPProblem)
