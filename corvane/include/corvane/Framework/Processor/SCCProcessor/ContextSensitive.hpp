#pragma once
// The dependency graph of context-sensitive problems, full and innermost. A marked pair reaches
// a pair whose left-hand side unifies with its right-hand side capped by tcapmu (icapmu for
// innermost problems); a collapsing pair reaches every pair that the capped right-hand side of
// an unhiding rule (with a non-variable right-hand side) reaches. Every component that holds a
// cycle becomes a problem with the unhiding rules it can still use: none without a collapsing
// pair, otherwise those with a variable right-hand side and those that reach one of its pairs.

#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"

namespace corvane {

// The estimated graph on the pairs of p in rule order (innermost: the innermost graph).
support::Graph csGraph(const OSCSTRS& r, const OSCSTRS& pairs, const OSCSTRS& unhiding, bool innermost);

}  // namespace corvane

CORVANE_PROCESSOR(SCCProcessor, CSDPProblem, CSDPProblem)
CORVANE_PROCESSOR(SCCProcessor, ICSDPProblem, ICSDPProblem)
