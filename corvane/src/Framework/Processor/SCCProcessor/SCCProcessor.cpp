#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"

namespace corvane {

template <class P>
framework::Proof<P> sccStep(const P& p, const support::Graph& graph, bool blackUnknown) {
    std::vector<PRule> pairs(getTRSRules(getP(p)).begin(), getTRSRules(getP(p)).end());
    std::vector<P> components;
    for (const auto& c : graph.cyclicComponents()) {
        PRules rules;
        for (int v : c) rules.insert(pairs[static_cast<std::size_t>(v)]);
        P component = p;  // Problems are large values: one copy each, its pairs replaced in place.
        component.P = trs::setTRSRules(std::move(rules), std::move(component.P));
        components.push_back(std::move(component));
    }
    if (components.empty() && blackUnknown && getPSchemeFromProblem(p).first == Minimality::Black)
        return framework::dontKnow<P>(SCCDontKnow<P>{p}, p);
    SCCProcInfo<P> info{p, components};
    if (components.size() == 1) return framework::singleP(std::move(info), p, std::move(components.front()));
    return framework::andP(std::move(info), p, std::move(components));
}

template framework::Proof<DPProblem> sccStep(const DPProblem&, const support::Graph&, bool);
template framework::Proof<IDPProblem> sccStep(const IDPProblem&, const support::Graph&, bool);
template framework::Proof<OSDPProblem> sccStep(const OSDPProblem&, const support::Graph&, bool);

support::Graph termGraph(const OSPlainTRS& r, const OSPlainTRS& pairs) {
    capping::CapContext context(r, sccTerminationModule);
    auto top = greatestId(getTRSVariables(pairs));
    // Pairs without variables: fresh numbers from 0 clash with nothing.
    DeferredCounter counter(top ? *top + 1 : 0, sccTerminationModule, emptyVariablesMessage);
    // Only left-hand sides that may meet the capped term at the root can unify with it.
    const auto lefts = capping::pairLeftIndex(pairs);
    std::vector<support::Edge> edges;
    int i = 0;
    for (const auto& pair : getTRSRules(pairs)) {
        PTerm c = tcap(context, counter, pair.right);
        lefts.forEachCandidate(c, [&](const std::pair<int, PTerm>& l) {
            if (trs::unifies(c, l.second)) edges.emplace_back(i, l.first);
        });
        ++i;
    }
    return support::Graph(i, edges);
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(SCCProcessor, DPProblem) {
    return corvane::sccStep(problem, corvane::termGraph(problem.R, problem.P), true);
}
