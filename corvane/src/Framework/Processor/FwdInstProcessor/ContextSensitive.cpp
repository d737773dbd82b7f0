#include "corvane/Framework/Processor/FwdInstProcessor/ContextSensitive.hpp"

namespace corvane {

std::vector<CSTerm> csCappedLeftSides(const OSCSTRS& r, const std::vector<CSRule>& pairs, support::Counter& counter) {
    // A collapsing rule turns into one with a variable left-hand side, which meets every term:
    // everything it could have come from is capped, so such a system gives no instance.
    MuCapContext<OSCSTRS> context(trs::reverseTRS(r));
    std::vector<CSTerm> out;
    out.reserve(pairs.size());
    for (const auto& pair : pairs) out.push_back(renameApart(counter, tcapmu(context, counter, pair.left)));
    return out;
}

namespace {

// Both classes cap alike: the innermost strategy says nothing of the terms a pair comes from.
template <class P>
framework::Proof<P> csFwdInstStep(const P& p) {
    const std::vector<CSRule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    if (std::any_of(pairs.begin(), pairs.end(), [](const CSRule& pair) { return trs::isCollapsingP(pair); }))
        return framework::dontKnow<P>(FwdInstDontKnow<P>{p}, p);
    support::Counter counter(variablesAbove<OSCSTRS>({&p.R, &p.P, &p.S}));
    auto [all, changed] = instancesOfPairs(pairs, csCappedLeftSides(p.R, pairs, counter), true);
    if (changed.empty()) return framework::dontKnow<P>(FwdInstDontKnow<P>{p}, p);
    P q = replacePairs(p, all);
    return framework::singleP(FwdInstProcInfo<P>{p, std::move(changed)}, p, std::move(q));
}

}  // namespace

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(FwdInstProcessor, CSDPProblem) {
    return corvane::csFwdInstStep(problem);
}

CORVANE_PROCESSOR_APPLY(FwdInstProcessor, ICSDPProblem) {
    return corvane::csFwdInstStep(problem);
}
