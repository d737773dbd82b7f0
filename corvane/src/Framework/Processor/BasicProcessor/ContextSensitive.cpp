#include "corvane/Framework/Processor/BasicProcessor/ContextSensitive.hpp"

namespace corvane {

namespace {

// Whether every pair is a collapsing pair whose variable sits inside a non-replacing argument
// of its left-hand side's root (true without pairs).
bool allFromPx1(const OSCSTRS& pairs) {
    for (const auto& pair : getTRSRules(pairs))
        if (!trs::isPx1(pair)) return false;
    return true;
}

// The right-hand side with its variables renumbered apart from those of the pair, unnamed.
CSTerm renamedApart(const CSRule& pair) {
    support::Counter counter(0);
    for (const auto& x : trs::ruleVars(pair)) counter.reset(std::max(counter.peek(), getId(x) + 1));
    std::map<OSVar, OSVar> m;
    for (const auto& x : trs::vars(pair.right)) m.emplace_hint(m.end(), x, setName(std::nullopt, setId(counter.getInt(), x)));
    return trs::renVariables(m, pair.right);
}

}  // namespace

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(BasicProcessor, CSDPProblem) {
    using namespace corvane;
    if (allFromPx1(problem.P))
        return framework::success<CSDPProblem>(csBasicInfo(BasicProcInfo<CSDPProblem>{problem}), problem);
    CSRules looping;
    if (problem.scheme.second == Minimality::A)
        for (const auto& pair : getTRSRules(problem.P))
            if (trs::matchRigid(pair.left, renamedApart(pair))) looping.insert(pair);
    return csLoopStep(problem, std::move(looping));
}

CORVANE_PROCESSOR_APPLY(BasicProcessor, ICSDPProblem) {
    using namespace corvane;
    if (allFromPx1(problem.P))
        return framework::success<ICSDPProblem>(csBasicInfo(BasicProcInfo<ICSDPProblem>{problem}), problem);
    return framework::dontKnow<ICSDPProblem>(csBasicInfo(BasicDontKnow<ICSDPProblem>{problem}), problem);
}
