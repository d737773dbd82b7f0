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

template <>
struct framework::Processor<corvane::FwdInstProcessor, corvane::CSDPProblem> {
    using Output = corvane::CSDPProblem;
    static framework::Proof<Output> apply(const corvane::FwdInstProcessor&, const corvane::CSDPProblem& p);
};
template <>
struct framework::Processor<corvane::FwdInstProcessor, corvane::ICSDPProblem> {
    using Output = corvane::ICSDPProblem;
    static framework::Proof<Output> apply(const corvane::FwdInstProcessor&, const corvane::ICSDPProblem& p);
};
