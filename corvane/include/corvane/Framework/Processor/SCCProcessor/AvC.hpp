#pragma once
// The dependency graph of problems with associative or commutative symbols. A right-hand side
// is capped respecting the attributes (a defined-rooted subterm becomes a fresh variable, an
// associative constructor keeps only its root over fresh arguments, since regrouping can move
// any argument anywhere below it), and pair i reaches pair j when some argument-order variant
// of the capped side unifies with the left-hand side of j. Every component that holds a cycle
// becomes a problem with the marked axioms and S-rules of the roots of its right-hand sides.
// Past commVariantsLimit variants of one side the step does not know.

#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"
#include "corvane/Framework/Processor/Shared/AvC.hpp"

namespace corvane {

inline constexpr std::string_view avcSCCModule = "Framework.Processor.AvCTermination.SCCProcessor";

// The estimated graph on the pairs of p in rule order, or nothing past the limit of variants.
std::optional<support::Graph> avcGraph(const AvCDPProblem& p);

}  // namespace corvane

CORVANE_PROCESSOR(SCCProcessor, AvCDPProblem, AvCDPProblem)
