#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"

#include <unordered_set>

#include "corvane/Framework/Processor/Shared/Redexes.hpp"

namespace corvane {

support::Graph innermostGraph(const OSPlainTRS& r, const OSPlainTRS& pairs) {
    capping::CapContext context(r, sccInnermostModule);
    RedexFinder<OSPlainTRS> finder(r);
    auto top = greatestId(getTRSVariables(pairs));
    DeferredCounter counter(top ? *top + 1 : 0, sccInnermostModule, emptyVariablesMessage);
    const auto lefts = capping::pairLeftIndex(pairs);
    std::vector<support::Edge> edges;
    int i = 0;
    for (const auto& pair : getTRSRules(pairs)) {
        PTerm c = icap(context, counter, subtermsOf(pair.left), pair.right);
        PRule capped{pair.left, c};
        // A ground pair needs no fresh number, so a counter without a start is no error here.
        PRule renamed = trs::ruleVars(capped).empty() ? capped : trs::freshRule(counter.counter(), capped);
        lefts.forEachCandidate(renamed.right, [&](const std::pair<int, PTerm>& l) {
            auto sigma = trs::mgu(renamed.right, l.second);
            if (!sigma) return;
            if (finder.isNormalForm(trs::applySigma(*sigma, renamed.left)) && finder.isNormalForm(trs::applySigma(*sigma, l.second)))
                edges.emplace_back(i, l.first);
        });
        ++i;
    }
    return support::Graph(i, edges);
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(SCCProcessor, IDPProblem) {
    return corvane::sccStep(problem, corvane::innermostGraph(problem.R, problem.P), true);
}
