#include "corvane/Framework/Processor/ExtraVarsProcessor/ContextSensitive.hpp"

using namespace corvane;

CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, CSRewProblem) {
    return extraVarsStep(problem, [](const CSRule& r) { return !trs::extraMuVars(r).empty(); });
}

CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, ICSRewProblem) {
    MuRedexFinder<OSCSTRS> finder(problem.R);
    return extraVarsStep(problem, [&finder](const CSRule& r) {
        return !trs::extraMuVars(r).empty() && finder.noRedexAsProperMuSubterm(r.left);
    });
}
