#pragma once
// Polynomial reduction triples for context-sensitive problems, full and innermost: one element
// leaves the problem when a parametric polynomial interpretation, whose coefficients tarvik
// chooses, orients it strictly while the other elements and the usable rules decrease weakly.
// The elements are the pairs, and the unhiding rules as well when some pair is collapsing; a
// strictly oriented unhiding rule leaves S as a pair leaves P.
//
// No monotonicity constraint is sent to the solver: every coefficient domain a tag can name
// for tarvik is the natural numbers or the non-negative rationals (integer coefficients have no
// domain there and end the run), so every interpretation is weakly monotone in every argument,
// the replacing ones included, which is what the weak part of the triple needs.
//
//   csRPStep                     the step on either class

#include "corvane/Framework/Processor/RPProcessor/ContextSensitiveUsableRules.hpp"
#include "corvane/Framework/Processor/RPProcessor/RPProcessor.hpp"

namespace corvane {

// The step with the tag's settings; web orients every element strictly at once.
template <class P>
framework::Proof<P> csRPStep(const RPSettings& s, bool web, const P& p);

support::Doc pPrint(const RPProcInfo<CSDPProblem>& i);
support::Doc pPrint(const RPProcInfo<ICSDPProblem>& i);
support::Doc pPrint(const RPDontKnow<CSDPProblem>& i);
support::Doc pPrint(const RPDontKnow<ICSDPProblem>& i);

}  // namespace corvane

CORVANE_PROCESSOR(RPProcessor, CSDPProblem, CSDPProblem)
CORVANE_PROCESSOR(RPProcessor, ICSDPProblem, ICSDPProblem)
