/*
 * Turns a context-sensitive problem into the innermost one over the same rules when isOrthogonal
 * accepts them: left-linear, and with no overlap but that of a rule with itself at the root.
 * Otherwise the answer is don't know. Both outcomes carry their own printing function in a
 * SomeInfo.
 */
#include "corvane/Framework/Processor/InnEqProcessor/ContextSensitive.hpp"

#include "trs/OSTyping.hpp"

namespace corvane {

bool isOrthogonal(const OSCSTRS& r) {
    if (!trs::isLeftLinear(r)) return false;
    // Starting above every variable of r keeps the renamed copies apart from the rules they are
    // compared with.
    support::Counter counter(variablesAbove<OSCSTRS>({&r}));
    std::vector<RuleEntry<CSRule>> entries;
    for (const auto& rule : getTRSRules(r)) entries.emplace_back(rule, trs::freshRule(counter, rule));
    return overlapsOnlyAtRoots(entries, [](const CSRule& rule, const std::vector<RuleEntry<CSRule>>& found) {
        // A rule may meet its own renamed copy, which is no real overlap; another rule is refused
        // even if both right-hand sides would agree.
        for (const auto& e : found)
            if (!(e.first == rule)) return false;
        return true;
    });
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(InnEqProcessor, CSRewProblem) {
    using namespace corvane;
    if (!isOrthogonal(problem.R))
        return framework::dontKnow<ICSRewProblem>(
            framework::SomeInfo(InnEqDontKnow<CSRewProblem>{problem},
                                [](const auto&) { return support::text("\n\nInnermost Equivalent Processor failed."); }),
            problem);
    framework::SomeInfo info(InnEqProcInfo<CSRewProblem>{problem}, [](const InnEqProcInfo<CSRewProblem>& i) {
        using support::text;
        return text("\n\nInnermost Equivalent Processor:") + text("\n-> Rules:\n ") +
               framework::pPrintSet(getTRSRules(i.inProblem.R)) +
               text("\n-> The context-sensitive term rewriting system is an orthogonal system. Therefore, innermost "
                    "cs-termination implies cs-termination.\n ");
    });
    return framework::singleP(std::move(info), problem, ICSRewProblem{problem.scheme, problem.R});
}
