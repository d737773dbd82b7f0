#pragma once
// The loop search of context-sensitive problems: with minimal chains asked for, a pair whose
// ground right-hand side its own left-hand side matches; then paths of marked pairs from each
// ground right-hand side, each pair matched at the root of the term before it, until the path
// closes. Collapsing pairs lead to unmarked terms and take no part. The paths tried from one
// term are bounded by loopPathsLimit (their number grows exponentially with the pairs).
// Innermost problems are not searched: a loop of the full relation need not be innermost.

#include "corvane/Framework/Processor/InfProcessor/InfProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"
#include "corvane/Framework/Processor/Shared/LoopChecks.hpp"

namespace corvane {

// The most paths tried from one ground right-hand side.
inline constexpr std::size_t loopPathsLimit = 10000;

// The pairs of a loop of p, or none found.
CSRules findCSLoop(const CSDPProblem& p);

}  // namespace corvane

CORVANE_PROCESSOR(InfProcessor, CSDPProblem, CSDPProblem)
CORVANE_PROCESSOR(InfProcessor, ICSDPProblem, ICSDPProblem)
