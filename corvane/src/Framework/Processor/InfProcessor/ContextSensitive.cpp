/*
 * Searches context-sensitive pairs for a cycle that starts at a ground right-hand side and passes
 * the pairs on it to csLoopStep. The innermost problem is answered don't know without a search.
 */
#include "corvane/Framework/Processor/InfProcessor/ContextSensitive.hpp"

namespace corvane {

CSRules findCSLoop(const CSDPProblem& p) {
    if (getTRSRules(p.P).empty()) return {};
    std::vector<CSRule> pairs;
    for (const auto& pair : getTRSRules(p.P))
        if (!pair.right.isV()) pairs.push_back(pair);
    auto asSet = [](const Path<CSRule>& path) {
        CSRules out;
        for (const auto& step : path) out.insert(step);
        return out;
    };

    // A ground right-hand side matched by its own left-hand side loops in one step: with F(x) ->
    // F(a), the term F(a) gives F(a) again.
    if (p.scheme.second == Minimality::A) {
        CSRules single;
        for (const auto& pair : pairs)
            if (isGround(pair.right) && trs::matchRigid(pair.left, pair.right)) single.insert(pair);
        if (!single.empty()) return single;
    }
    for (const auto& pair : pairs) {
        if (!isGround(pair.right)) continue;
        PathGenerator<CSRule> paths(pair.right, pairs);
        // The limit holds for each starting pair anew and cuts the enumeration short, so an empty
        // result does not prove that there is no loop.
        for (std::size_t tried = 0; tried < loopPathsLimit; ++tried) {
            auto path = paths.next();
            if (!path) break;
            if (!path->empty() && isInCycle(*path)) return asSet(*path);
        }
    }
    return {};
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(InfProcessor, CSDPProblem) {
    return corvane::csLoopStep(problem, corvane::findCSLoop(problem));
}

CORVANE_PROCESSOR_APPLY(InfProcessor, ICSDPProblem) {
    using corvane::ICSDPProblem;
    return framework::dontKnow<ICSDPProblem>(corvane::csBasicInfo(corvane::BasicDontKnow<ICSDPProblem>{problem}), problem);
}
