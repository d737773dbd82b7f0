/*
 * Narrows dependency pairs by what may follow them: left-hand sides are capped with respect to the
 * reversed rules, and instancesOfPairs instantiates the pairs from those caps. One step serves
 * both the full and the innermost problem. If no pair changes, or no caps can be given, the answer
 * is don't know; otherwise it is a single problem with the pairs replaced.
 */
#include "corvane/Framework/Processor/FwdInstProcessor/FwdInstProcessor.hpp"

#include "corvane/Framework/Processor/Shared/Capping.hpp"

namespace corvane {

std::optional<std::vector<PTerm>> cappedLeftSides(const OSPlainTRS& r, const std::vector<PRule>& pairs, std::int64_t start,
                                                  bool innermost) {
    // Reversed, a collapsing rule such as f(x) -> x has a variable on the left, which would match
    // every term, so no caps are given and the step ends in don't know.
    for (const auto& rule : getTRSRules(r))
        if (rule.right.isV()) return std::nullopt;
    OSPlainTRS reversed = trs::reverseTRS(r);
    capping::CapContext context(reversed, sccTerminationModule);
    DeferredCounter counter(start, context.module, emptyVariablesMessage);
    std::vector<PTerm> out;
    out.reserve(pairs.size());
    for (const auto& pair : pairs) {
        PTerm c = tcap(context, counter, pair.left);
        out.push_back(innermost ? renameApart(counter.counter(), c) : std::move(c));
    }
    return out;
}


template <class P>
framework::Proof<P> fwdInstStep(const P& p, bool innermost) {
    std::vector<PRule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    auto caps = cappedLeftSides(p.R, pairs, pairCounterStart(p.P), innermost);
    if (!caps) return framework::dontKnow<P>(FwdInstDontKnow<P>{p}, p);
    auto [all, changed] = instancesOfPairs(pairs, *caps, true);
    if (changed.empty()) return framework::dontKnow<P>(FwdInstDontKnow<P>{p}, p);
    P q = replacePairs(p, all);
    return framework::singleP(FwdInstProcInfo<P>{p, std::move(changed)}, p, std::move(q));
}

template framework::Proof<DPProblem> fwdInstStep(const DPProblem&, bool);
template framework::Proof<IDPProblem> fwdInstStep(const IDPProblem&, bool);

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(FwdInstProcessor, DPProblem) { return corvane::fwdInstStep(problem, false); }
CORVANE_PROCESSOR_APPLY(FwdInstProcessor, IDPProblem) { return corvane::fwdInstStep(problem, true); }
