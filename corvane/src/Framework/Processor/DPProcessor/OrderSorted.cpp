/*
 * Hands order-sorted rewriting problems to the shared dpStep, with OSDPProblem as the target.
 */
#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"

CORVANE_PROCESSOR_APPLY(DPProcessor, OSRewProblem) {
    return corvane::dpStep<corvane::OSDPProblem>(problem, corvane::DPClass::OrderSorted);
}
