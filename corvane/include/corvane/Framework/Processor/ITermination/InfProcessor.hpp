#pragma once
// The loop checks of innermost problems: a loop of the full relation need not be innermost, so
// both checks answer don't know without looking at the problem.

#include "corvane/Framework/Processor/Termination/InfProcessor.hpp"
#include "corvane/Framework/Processor/Termination/InfProcessor2.hpp"

template <>
struct framework::Processor<corvane::BasicProcessor, corvane::IDPProblem> {
    using Output = corvane::IDPProblem;
    static framework::Proof<Output> apply(const corvane::BasicProcessor&, const corvane::IDPProblem& p) {
        return framework::dontKnow<Output>(corvane::BasicDontKnow<Output>{p}, p);
    }
};
template <>
struct framework::Processor<corvane::InfProcessor, corvane::IDPProblem> {
    using Output = corvane::IDPProblem;
    static framework::Proof<Output> apply(const corvane::InfProcessor&, const corvane::IDPProblem& p) {
        return framework::dontKnow<Output>(corvane::BasicDontKnow<Output>{p}, p);
    }
};
