#pragma once
// Dependency pairs of context-sensitive systems, full and innermost: the marked pairs (a
// defined-rooted replacing subterm of a right-hand side that may start a chain), the
// collapsing pairs l -> x for the migrating variables x (at a replacing position on the right,
// at none on the left), and the unhiding rules that lead from a hidden term (below a
// non-replacing position of a right-hand side) to the marked replacing subterms it can bring
// up. The closure of the unhiding rules is bounded by unhidingRulesLimit; past it the step does
// not know.

#include <cstddef>

#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"

namespace corvane {

// The most unhiding rules the closure builds before giving up.
inline constexpr std::size_t unhidingRulesLimit = 2000;

// The failure record of the construction (the closure ran past its limit).
template <class P>
struct DPDontKnow {
    P inProblem;
};

// The pairs, the unhiding rules and the signature of the produced problem, or none past the
// limit. innermost: only a rule whose replacing arguments of its left-hand side are normal
// forms gives marked pairs.
struct CSPairSystems {
    OSCSTRS pairs, unhiding;
};
std::optional<CSPairSystems> csDependencyPairs(const OSCSTRS& r, bool innermost);

}  // namespace corvane

CORVANE_PROCESSOR(DPProcessor, CSRewProblem, CSDPProblem)
CORVANE_PROCESSOR(DPProcessor, ICSRewProblem, ICSDPProblem)
