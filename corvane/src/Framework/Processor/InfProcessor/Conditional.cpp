/*
 * Looks for a loop among the unconditional, number-free pairs of a conditional problem, starting
 * from ground right-hand sides, and gives the steps of the first cycle to conditionalLoopStep. The
 * set stays empty if there is none or the scheme is not Minimality::A.
 */
#include "corvane/Framework/Processor/InfProcessor/Conditional.hpp"

CORVANE_PROCESSOR_APPLY(InfProcessor, CDPProblem) {
    using namespace corvane;
    const CDPProblem& p = problem;
    PCRules looping;
    if (p.scheme.second == Minimality::A) {
        std::vector<PRule> pairs;
        for (const auto& pair : getCTRSRules(p.P))
            if (pair.conds.empty() && !hasNumber(pair.rule.left) && !hasNumber(pair.rule.right)) pairs.push_back(pair.rule);
        for (const auto& pair : pairs) {
            if (!isGround(pair.right)) continue;
            if (auto cycle = firstCycle(pair.right, pairs)) {
                for (const auto& step : *cycle) looping.insert(PCRule{step, {}});
                break;
            }
        }
    }
    return conditionalLoopStep(p, std::move(looping));
}
