#pragma once
// Unraveling: every conditional rule and pair l -> r | s1 ->* t1, ..., sk ->* tk becomes the
// unconditional chain l -> U1(s1, X1), U1(t1, X1) -> U2(s2, X2), ..., Uk(tk, Xk) -> r through
// new symbols, one per condition, that carry the condition's left term and the variables bound
// so far (Xi: those of l and of t1 .. t(i-1)). The plain problem that results is marked Black
// in its second component, so no plain loop check answers NO for it: a loop of the unraveled
// system need not be one of the conditional system.
//
//   getNewOhlRules   the unconditional rules of one conditional rule
//   ohlTransformed   the plain problem of a conditional dependency-pair problem

#include <set>
#include <string>

#include "corvane/Framework/Processor/Shared/ConditionalPairs.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Processor.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(OhlTranProcessor)
inline constexpr OhlTranProcessor ohltranProc{};   // The ready value: the tag, and its step.

// The new symbols are copies of templ numbered by the counter, named U and their number (with
// "_1" after it where a symbol of namesInUse has that name); sorts come from sys.
std::vector<PRule> getNewOhlRules(support::Counter& counter, const OSSym& templ, const OSPlainCTRS& sys, const PCRule& rule,
                                  const std::set<std::string>& namesInUse = {});
DPProblem          ohlTransformed(const CDPProblem& p);

// The information record.
struct OhlTranProcInfo {
    CDPProblem inProblem;
    DPProblem outProblem;
};
support::Doc pPrint(const OhlTranProcInfo& i);   // The title, the input's blocks, the new pairs and rules.

}  // namespace corvane

CORVANE_PROCESSOR(OhlTranProcessor, CDPProblem, DPProblem)
