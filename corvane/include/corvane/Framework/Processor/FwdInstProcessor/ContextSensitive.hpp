#pragma once
// Forward instantiation of the pairs of context-sensitive problems, full and innermost alike:
// the left-hand sides of the pairs, capped by tcapmu over the reversed rules, are the terms
// that may follow a pair. Only problems without collapsing pairs qualify; the unhiding rules
// take no part and are handed on unchanged.

#include "corvane/Framework/Processor/FwdInstProcessor/FwdInstProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"

namespace corvane {

// The left-hand sides of the pairs capped by tcapmu over the reversed rules, each renamed
// apart, threading one counter in pair order.
std::vector<CSTerm> csCappedLeftSides(const OSCSTRS& r, const std::vector<CSRule>& pairs, support::Counter& counter);

}  // namespace corvane

CORVANE_PROCESSOR(FwdInstProcessor, CSDPProblem, CSDPProblem)
CORVANE_PROCESSOR(FwdInstProcessor, ICSDPProblem, ICSDPProblem)
