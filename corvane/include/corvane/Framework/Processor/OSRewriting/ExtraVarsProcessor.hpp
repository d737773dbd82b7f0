#pragma once
// The extra-variables check for order-sorted systems. A sorted extra variable y can take the
// left-hand side l only when the least sort of l lies at or below the sort of y; otherwise the
// rule may well terminate (f(x) -> g(y) with y of a sort that no term containing f inhabits),
// and the check does not know.

#include "corvane/Framework/Processor/Rewriting/ExtraVarsProcessor.hpp"

template <>
struct framework::Processor<corvane::ExtraVarsProcessor, corvane::OSRewProblem> {
    using Output = corvane::OSRewProblem;
    static framework::Proof<Output> apply(const corvane::ExtraVarsProcessor&, const corvane::OSRewProblem& p);
};
