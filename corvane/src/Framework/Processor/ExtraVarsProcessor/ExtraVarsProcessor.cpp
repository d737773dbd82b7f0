/*
 * Runs extraVarsStep with a test on rules: plain rewriting accepts each one, the innermost case
 * only those whose left-hand side has no redex strictly inside.
 */
#include "corvane/Framework/Processor/ExtraVarsProcessor/ExtraVarsProcessor.hpp"

#include "corvane/Framework/Processor/Shared/Redexes.hpp"

using namespace corvane;

CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, RewProblem) {
    return extraVarsStep(problem, [](const auto&) { return true; });
}

CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, IRewProblem) {
    RedexFinder<OSPlainTRS> finder(problem.R);
    return extraVarsStep(problem, [&finder](const PRule& r) { return finder.noRedexAsProperSubterm(r.left); });
}
