/*
 * Looks for pairs that loop by themselves: the left-hand side must match the pair's own renamed
 * right-hand side. loopStep turns the collected set into the proof step.
 */
#include "corvane/Framework/Processor/BasicProcessor/BasicProcessor.hpp"

namespace corvane {

// If the greatest id on the left is 3, the right-hand variables become 4, 5 and so on, even those
// shared with the left.
PTerm renamedApart(const PRule& pair) {
    auto top = greatestId(trs::vars(pair.left));
    std::int64_t next = top ? *top + 1 : 0;
    std::map<OSVar, OSVar> m;
    for (const auto& x : trs::vars(pair.right)) m.emplace_hint(m.end(), x, setName(std::nullopt, setId(next++, x)));
    return trs::renVariables(m, pair.right);
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(BasicProcessor, DPProblem) {
    using namespace corvane;
    PRules looping;
    if (problem.scheme.second == Minimality::A)
        for (const auto& pair : getTRSRules(problem.P))
            if (trs::matchRigid(pair.left, renamedApart(pair))) looping.insert(pair);
    return loopStep(problem, std::move(looping));
}

CORVANE_PROCESSOR_APPLY(BasicProcessor, IDPProblem) {
    return framework::dontKnow<corvane::IDPProblem>(corvane::BasicDontKnow<corvane::IDPProblem>{problem}, problem);
}
