#include "corvane/Framework/Processor/SubNCollProcessor/SubNCollProcessor.hpp"

namespace corvane {

// The step on a problem with rules R and pairs P (a record with the field P): the pairs made
// strictly smaller by the first projection that works leave P.
template <class P>
framework::Proof<P> subNCollStep(const P& p) {
    if (getPSchemeFromProblem(p).first != Minimality::M) return framework::dontKnow<P>(SubNCollMinimalDontKnow<P>{p}, p);
    const auto& rules = getTRSRules(p.P);
    using R = typename std::decay_t<decltype(rules)>::value_type;
    std::vector<R> pairs(rules.begin(), rules.end());
    auto found = findProjection(pairs);
    if (!found) return framework::dontKnow<P>(SubNCollDontKnow<P>{p}, p);
    std::set<R> kept;
    for (const auto& pair : pairs)
        if (!found->second.contains(pair)) kept.insert(pair);
    P q = p;
    q.P = trs::setTRSRules(std::move(kept), std::move(q.P));
    return framework::singleP(SubNCollProcInfo<P>{p, std::move(found->first)}, p, std::move(q));
}

template framework::Proof<DPProblem> subNCollStep(const DPProblem&);
template framework::Proof<IDPProblem> subNCollStep(const IDPProblem&);
template framework::Proof<OSDPProblem> subNCollStep(const OSDPProblem&);

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(SubNCollProcessor, DPProblem) { return corvane::subNCollStep(problem); }
CORVANE_PROCESSOR_APPLY(SubNCollProcessor, IDPProblem) { return corvane::subNCollStep(problem); }
CORVANE_PROCESSOR_APPLY(SubNCollProcessor, OSDPProblem) { return corvane::subNCollStep(problem); }
