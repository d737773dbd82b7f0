#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"

framework::Proof<corvane::IDPProblem> framework::Processor<corvane::DPProcessor, corvane::IRewProblem>::apply(
    const corvane::DPProcessor&, const corvane::IRewProblem& p) {
    using namespace corvane;
    IDPProblem out{p.scheme, p.R, dependencyPairSystem(p.R, DPClass::Innermost)};
    SomeInfo info(DPProcInfo<IDPProblem>{out}, [](const DPProcInfo<IDPProblem>& i) {
        return pPrintDPStep(i.outProblem.R, i.outProblem.P, DPClass::Innermost);
    });
    return singleP(std::move(info), p, std::move(out));
}
