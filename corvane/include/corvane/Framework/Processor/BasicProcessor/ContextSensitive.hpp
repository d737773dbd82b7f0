#pragma once
// The basic check of context-sensitive problems: a problem whose pairs are all collapsing pairs
// l -> x with x inside a non-replacing argument of l's root (or that has no pairs) is finite;
// under full context-sensitive rewriting, with minimal chains asked for, a pair whose
// right-hand side is an instance of its left-hand side loops. Innermost problems are only ever
// closed, never refuted. The texts of this check serve the context-sensitive loop search too.

#include "corvane/Framework/Processor/BasicProcessor/BasicProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"

namespace corvane {

// "Basic Processor:", the pairs, rules and unhiding rules, then the verdict of the record.
framework::SomeInfo csBasicInfo(BasicInfo<CSDPProblem, CSRules> info);
framework::SomeInfo csBasicInfo(BasicInfo<ICSDPProblem, CSRules> info);

// The refutation or don't-know step of a context-sensitive loop search.
template <class P>
framework::Proof<P> csLoopStep(const P& p, CSRules looping) {
    if (looping.empty()) return framework::dontKnow<P>(csBasicInfo(BasicDontKnow<P>{p}), p);
    return framework::refuted<P>(csBasicInfo(BasicRefutedProcInfo<P, CSRules>{p, std::move(looping)}), p);
}

}  // namespace corvane

template <>
struct framework::Processor<corvane::BasicProcessor, corvane::CSDPProblem> {
    using Output = corvane::CSDPProblem;
    static framework::Proof<Output> apply(const corvane::BasicProcessor&, const corvane::CSDPProblem& p);
};
template <>
struct framework::Processor<corvane::BasicProcessor, corvane::ICSDPProblem> {
    using Output = corvane::ICSDPProblem;
    static framework::Proof<Output> apply(const corvane::BasicProcessor&, const corvane::ICSDPProblem& p);
};
