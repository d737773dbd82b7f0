#pragma once
// Dependency pairs of systems with associative or commutative symbols. Besides the pairs (of
// the rules and of their extension rules, which make rewriting below an associative root
// visible at it) the problem gets the axioms of the attributed symbols twice, over the marked
// symbols (F) and over the ordinary ones (E), and the S-rules that let a marked associative
// symbol drop to one of its nested arguments. A defined-rooted subterm of a right-hand side
// gives no pair when it is an argument-order variant of a proper subterm of the left-hand side.

#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"
#include "corvane/Framework/Processor/Shared/AvC.hpp"

namespace corvane {

inline constexpr std::string_view avcDPModule = "Framework.Processor.AvCRewriting.DPProcessor";

// The extension rules of R for the fresh variables x and y: for a rule l -> r whose left root
// f is associative, f(l,x) -> f(r,x), f(x,l) -> f(x,r) and f(y,f(l,x)) -> f(y,f(r,x)); for an
// associative-commutative f only the first; none for the others.
ARules getExtRules(const OSVar& x, const OSVar& y, const OSAvCTRS& r);

// The problem of R: its five systems after the pair construction.
AvCDPProblem avcDependencyPairs(const AvCRewProblem& p);

}  // namespace corvane

CORVANE_PROCESSOR(DPProcessor, AvCRewProblem, AvCDPProblem)
