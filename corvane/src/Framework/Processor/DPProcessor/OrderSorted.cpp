#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"

framework::Proof<corvane::OSDPProblem> framework::Processor<corvane::DPProcessor, corvane::OSRewProblem>::apply(
    const corvane::DPProcessor&, const corvane::OSRewProblem& p) {
    return corvane::dpStep<corvane::OSDPProblem>(p, corvane::DPClass::OrderSorted);
}
