#include "corvane/Framework/Processor/ExtraVarsProcessor/ContextSensitive.hpp"

using namespace corvane;

framework::Proof<CSRewProblem> framework::Processor<ExtraVarsProcessor, CSRewProblem>::apply(const ExtraVarsProcessor&,
                                                                                              const CSRewProblem& p) {
    return extraVarsStep(p, [](const CSRule& r) { return !trs::extraMuVars(r).empty(); });
}

framework::Proof<ICSRewProblem> framework::Processor<ExtraVarsProcessor, ICSRewProblem>::apply(const ExtraVarsProcessor&,
                                                                                                const ICSRewProblem& p) {
    MuRedexFinder<OSCSTRS> finder(p.R);
    return extraVarsStep(p, [&finder](const CSRule& r) {
        return !trs::extraMuVars(r).empty() && finder.noRedexAsProperMuSubterm(r.left);
    });
}
