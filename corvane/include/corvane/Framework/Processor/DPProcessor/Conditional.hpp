#pragma once
// Two-dimensional dependency pairs of conditional systems: a conditional rewriting problem R
// becomes conditional dependency-pair problems. Horizontal pairs l -> u | c follow the
// defined-rooted subterms u of the right-hand sides; vertical pairs l -> u | c1, ..., c(i-1)
// follow those of the left term of the i-th condition, carrying the conditions before it. The
// first problem holds the horizontal pairs (and no Q pairs); when V-termination or operational
// termination is asked, a second one holds the vertical pairs, with the horizontal pairs that
// can follow them as its Q pairs. Both sides of every pair have their root marked; conditions
// keep their symbols.
//
//   conditionalPairs     the unmarked horizontal, vertical and reachable horizontal pairs
//   conditionalProblems  the problems of the step (one or two)

#include <optional>
#include <set>
#include <vector>

#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"

namespace corvane {

struct ConditionalPairs {
    PCRules horizontal, vertical, reachable;  // H, V, and the pairs of H that can follow one of V.
};
ConditionalPairs conditionalPairs(const OSPlainCTRS& r);

// The problems of the step: the horizontal problem, then (when asked) the vertical one. Nothing
// when a rule has a variable left-hand side, which gives a pair whose root cannot be marked.
std::optional<std::vector<CDPProblem>> conditionalProblems(const CRewProblem& p);

// The failure record: the rule with a variable left-hand side.
struct CDPDontKnow {
    CRewProblem inProblem;
    PCRule rule;
};
support::Doc pPrint(const CDPDontKnow& i);

}  // namespace corvane

CORVANE_PROCESSOR(DPProcessor, CRewProblem, CDPProblem)
