#pragma once
// The shift of a conditional dependency-pair problem to a plain one: once no Q pair is left and
// no pair, nor any rule outside RI, has a condition, the pairs and rules are handed to the plain
// dependency-pair plans as they stand. The plain problem is marked Black in its second
// component: the plain loop checks, which refute only problems whose second component is A,
// never answer NO for it.
//
//   shiftedProblem   the plain problem (built also when the shift does not apply)
//   shiftApplies     no Q pair, no condition on a pair or on a rule outside RI

#include "corvane/Framework/Processor/Shared/ConditionalPairs.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Processor.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(ShiftDPProcessor)
inline constexpr ShiftDPProcessor shiftdpProc{};   // The ready value: the tag, and its step.

DPProblem shiftedProblem(const CDPProblem& p, bool applies);
bool      shiftApplies  (const CDPProblem& p);

// The information record; both alternatives carry the plain problem.
struct ShiftDPProcInfo {
    CDPProblem inProblem;
    DPProblem outProblem;
};
struct ShiftDPDontKnow {
    CDPProblem inProblem;
    DPProblem outProblem;
};
support::Doc pPrint(const ShiftDPProcInfo& i);   // The title, the pairs and the rules of the plain problem.
support::Doc pPrint(const ShiftDPDontKnow& i);   // The title with " Failed".

}  // namespace corvane

CORVANE_PROCESSOR(ShiftDPProcessor, CDPProblem, DPProblem)
