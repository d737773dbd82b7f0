#pragma once
// The subterm criterion of conditional dependency-pair problems: one simple projection must
// make every pair of P and every pair of Q weakly smaller by the subterm relation; the pairs it
// makes strictly smaller leave both P and Q. Only the two sides of a pair are compared, never
// its conditions.

#include "corvane/Framework/Processor/DPProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/SubNCollProcessor.hpp"

template <>
struct framework::Processor<corvane::SubNCollProcessor, corvane::CDPProblem> {
    using Output = corvane::CDPProblem;
    static framework::Proof<Output> apply(const corvane::SubNCollProcessor&, const corvane::CDPProblem& p);
};
