#pragma once
// The U transformation of context-sensitive problems, full and innermost: the collapsing pairs
// and the unhiding rules become ordinary pairs over one new symbol U without replacing
// arguments (u -> U(x) for a collapsing pair u -> x, U(l) -> U(x) for an unhiding rule l -> x,
// U(l) -> r for any other unhiding rule), so the problem has no unhiding rules left.

#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Processor.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(UProcessor)
inline constexpr UProcessor uProc{};   // The ready value: the tag, and its step.

template <class P>
struct UProcInfo {
    P inProblem, outProblem;
};

// The problem with its collapsing pairs and unhiding rules encoded over U.
template <class P>
P uTransformation(const P& p);

// "U Transformation Processor:", the input's pairs, rules and unhiding rules, the pairs removed
// and the pairs added.
template <class P>
support::Doc pPrint(const UProcInfo<P>& i);

}  // namespace corvane

CORVANE_PROCESSOR(UProcessor, CSDPProblem, CSDPProblem)
CORVANE_PROCESSOR(UProcessor, ICSDPProblem, ICSDPProblem)
