/*
 * Narrows dependency pairs by what may come before them: cappedRightSides keeps of each right-hand
 * side the part that rewriting cannot change, and instancesOfPairs instantiates the pairs from
 * those caps. One changed pair is enough for a new problem; with none the answer is don't know.
 */
#include "corvane/Framework/Processor/InstProcessor/InstProcessor.hpp"

#include "corvane/Framework/Processor/Shared/Capping.hpp"

namespace corvane {

std::vector<PTerm> cappedRightSides(const OSPlainTRS& r, const std::vector<PRule>& pairs, std::int64_t start, bool innermost) {
    capping::CapContext context(r, innermost ? sccInnermostModule : sccTerminationModule);
    DeferredCounter counter(start, context.module, emptyVariablesMessage);
    std::vector<PTerm> out;
    out.reserve(pairs.size());
    for (const auto& pair : pairs) {
        // Without the innermost strategy a variable may stand for a reducible term, and two
        // occurrences of x can rewrite to different terms. Innermost steps bind variables to
        // normal forms, which lets icap keep them.
        if (!innermost) {
            out.push_back(tcap(context, counter, pair.right));
            continue;
        }
        // The innermost capping keeps the variables of u; renamed apart, two pairs that share
        // variable names never capture each other's variables.
        PTerm d = icap(r, counter, pair.left, pair.right);
        out.push_back(renameApart(counter.counter(), d));
    }
    return out;
}


template <class P>
framework::Proof<P> instStep(const P& p, bool innermost) {
    std::vector<PRule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    auto caps = cappedRightSides(p.R, pairs, pairCounterStart(p.P), innermost);
    auto [all, changed] = instancesOfPairs(pairs, caps, false);
    if (changed.empty()) return framework::dontKnow<P>(InstDontKnow<P>{p}, p);
    P q = replacePairs(p, all);
    return framework::singleP(InstProcInfo<P>{p, std::move(changed)}, p, std::move(q));
}

template framework::Proof<DPProblem> instStep(const DPProblem&, bool);
template framework::Proof<IDPProblem> instStep(const IDPProblem&, bool);

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(InstProcessor, DPProblem) { return corvane::instStep(problem, false); }
CORVANE_PROCESSOR_APPLY(InstProcessor, IDPProblem) { return corvane::instStep(problem, true); }
