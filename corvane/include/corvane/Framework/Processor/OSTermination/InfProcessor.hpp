#pragma once
// The basic loop check of order-sorted problems: as the plain one, with order-sorted matching,
// and only for sort-decreasing systems.

#include "corvane/Framework/Processor/Termination/InfProcessor.hpp"

template <>
struct framework::Processor<corvane::BasicProcessor, corvane::OSDPProblem> {
    using Output = corvane::OSDPProblem;
    static framework::Proof<Output> apply(const corvane::BasicProcessor&, const corvane::OSDPProblem& p);
};
