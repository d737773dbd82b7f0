#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"

framework::Proof<corvane::IDPProblem> framework::Processor<corvane::DPProcessor, corvane::IRewProblem>::apply(
    const corvane::DPProcessor&, const corvane::IRewProblem& p) {
    return corvane::dpStep<corvane::IDPProblem>(p, corvane::DPClass::Innermost);
}
