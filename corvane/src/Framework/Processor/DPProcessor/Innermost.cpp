/*
 * Hands innermost rewriting problems to the shared dpStep, with IDPProblem as the target.
 */
#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"

CORVANE_PROCESSOR_APPLY(DPProcessor, IRewProblem) {
    return corvane::dpStep<corvane::IDPProblem>(problem, corvane::DPClass::Innermost);
}
