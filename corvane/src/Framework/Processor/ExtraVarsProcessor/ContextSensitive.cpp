#include "corvane/Framework/Processor/ExtraVarsProcessor/ContextSensitive.hpp"

using namespace corvane;

// An extra variable at a replacing position that can take an instance of the left-hand side.
CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, CSRewProblem) {
    const OSCSTRS& r = problem.R;
    return extraVarsStep(problem, [&r](const CSRule& rule) { return extraVariableTakesLeft(r, rule, trs::extraMuVars(rule)); });
}

CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, ICSRewProblem) {
    const OSCSTRS& r = problem.R;
    MuRedexFinder<OSCSTRS> finder(r);
    return extraVarsStep(problem, [&](const CSRule& rule) {
        return extraVariableTakesLeft(r, rule, trs::extraMuVars(rule)) && finder.noRedexAsProperMuSubterm(rule.left);
    });
}
