#include "corvane/Framework/Processor/InnEqProcessor/ContextSensitive.hpp"

#include "trs/OSTyping.hpp"

namespace corvane {

bool isOrthogonal(const OSCSTRS& r) {
    if (!trs::isLeftLinear(r)) return false;
    support::Counter counter(variablesAbove<OSCSTRS>({&r}));
    std::vector<RuleEntry<CSRule>> entries;
    for (const auto& rule : getTRSRules(r)) entries.emplace_back(rule, trs::freshRule(counter, rule));
    return overlapsOnlyAtRoots(entries, [](const CSRule& rule, const std::vector<RuleEntry<CSRule>>& found) {
        for (const auto& e : found)
            if (!(e.first == rule)) return false;
        return true;
    });
}

}  // namespace corvane

framework::Proof<corvane::ICSRewProblem> framework::Processor<corvane::InnEqProcessor, corvane::CSRewProblem>::apply(
    const corvane::InnEqProcessor&, const corvane::CSRewProblem& p) {
    using namespace corvane;
    if (!isOrthogonal(p.R))
        return framework::dontKnow<ICSRewProblem>(framework::SomeInfo(InnEqDontKnow<CSRewProblem>{p}, [](const auto&) {
                                                      return support::text("\n\nInnermost Equivalent Processor failed.");
                                                  }),
                                                  p);
    framework::SomeInfo info(InnEqProcInfo<CSRewProblem>{p}, [](const InnEqProcInfo<CSRewProblem>& i) {
        using support::text;
        return text("\n\nInnermost Equivalent Processor:") + text("\n-> Rules:\n ") +
               framework::pPrintSet(getTRSRules(i.inProblem.R)) +
               text("\n-> The context-sensitive term rewriting system is an orthogonal system. Therefore, innermost "
                    "cs-termination implies cs-termination.\n ");
    });
    return framework::singleP(std::move(info), p, ICSRewProblem{p.scheme, p.R});
}
