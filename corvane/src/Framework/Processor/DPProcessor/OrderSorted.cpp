#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"

framework::Proof<corvane::OSDPProblem> framework::Processor<corvane::DPProcessor, corvane::OSRewProblem>::apply(
    const corvane::DPProcessor&, const corvane::OSRewProblem& p) {
    using namespace corvane;
    OSDPProblem out{p.scheme, p.R, dependencyPairSystem(p.R, DPClass::OrderSorted)};
    SomeInfo info(DPProcInfo<OSDPProblem>{out}, [](const DPProcInfo<OSDPProblem>& i) {
        return pPrintDPStep(i.outProblem.R, i.outProblem.P, DPClass::OrderSorted);
    });
    return singleP(std::move(info), p, std::move(out));
}
