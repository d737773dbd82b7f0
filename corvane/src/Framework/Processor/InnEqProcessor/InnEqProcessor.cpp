/*
 * Replaces a rewriting problem by the innermost one over the same rules when these overlap only at
 * the root and each such overlap is trivial, since innermost termination then implies termination.
 */
#include "corvane/Framework/Processor/InnEqProcessor/InnEqProcessor.hpp"

namespace corvane {

bool isInnermostEquivalent(const OSPlainTRS& r) {
    auto top = greatestId(getTRSVariables(r));
    support::Counter counter(top ? *top + 1 : 0);
    std::vector<RuleEntry<PRule>> entries;
    for (const auto& rule : getTRSRules(r)) entries.emplace_back(rule, trs::freshRule(counter, rule));
    return overlapsOnlyAtRoots(entries, [](const PRule& rule, const std::vector<RuleEntry<PRule>>& found) {
        bool onlyItself = true;
        for (const auto& e : found) onlyItself = onlyItself && e.first == rule;
        if (onlyItself) return true;
        for (const auto& [original, copy] : found) {
            // Unified at the root, both rules must give the same result: f(x, b) -> x and f(a, y)
            // -> a meet in f(a, b), and both yield a.
            auto sigma = trs::mgu(rule.left, copy.left);
            if (!sigma || !(trs::applySigma(*sigma, copy.right) == trs::applySigma(*sigma, rule.right))) return false;
        }
        return true;
    });
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(InnEqProcessor, RewProblem) {
    using namespace corvane;
    if (!isInnermostEquivalent(problem.R)) return dontKnow<IRewProblem>(InnEqDontKnow<RewProblem>{problem}, problem);
    return singleP(InnEqProcInfo<RewProblem>{problem}, problem, IRewProblem{problem.scheme, problem.R});
}
