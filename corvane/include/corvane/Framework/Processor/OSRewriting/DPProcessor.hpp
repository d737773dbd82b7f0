#pragma once
// Order-sorted dependency pairs: candidates are kept when the system narrows them in the
// order-sorted sense, and every sort, "Bool" included, is sent to the pair sort.

#include "corvane/Framework/Processor/Rewriting/DPProcessor.hpp"

template <>
struct framework::Processor<corvane::DPProcessor, corvane::OSRewProblem> {
    using Output = corvane::OSDPProblem;
    static framework::Proof<Output> apply(const corvane::DPProcessor&, const corvane::OSRewProblem& p);
};
