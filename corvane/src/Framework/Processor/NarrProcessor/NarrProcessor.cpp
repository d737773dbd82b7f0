#include "corvane/Framework/Processor/NarrProcessor/NarrProcessor.hpp"

#include <algorithm>

namespace corvane {

// The fresh-number start of a narrowing step: above every variable of the pairs and the rules,
// declared or occurring, so that renamed pairs share no variable with the rules.
template <class Sys>
std::int64_t narrowingCounterStart(const Sys& pairs, const Sys& r) {
    std::int64_t start = std::max(pairCounterStart(pairs), pairCounterStart(r));
    for (const auto* sys : {&pairs, &r})
        for (const auto& rule : getTRSRules(*sys))
            for (const auto& x : trs::ruleVars(rule)) start = std::max(start, getId(x) + 1);
    return start;
}

// The step: linear asks for linear right-hand sides; unifiable is the class's unification test
// and unifiers its unifiers.
template <class P, class T>
framework::Proof<P> narrStep(const P& p, bool linear, const Unifiable<T>& unifiable, const Unifiers<T>& unifiers) {
    using R = PairOf<P>;
    std::vector<R> rules(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
    return narrowingStep(
        p, narrowingCounterStart(p.P, p.R),
        [&](const std::vector<R>& rs, const R& pair) { return isDPToNarrow(rs, pair, linear, unifiable); },
        [&](support::Counter& counter, const R& pair) { return narrowPair(rules, pair, unifiable, counter, unifiers); });
}

template <class P>
framework::Proof<P> plainNarrStep(const P& p, bool innermost) {
    using T = std::decay_t<decltype(std::declval<PairOf<P>>().left)>;
    return narrStep<P, T>(p, !innermost, [](const T& a, const T& b) { return trs::unifies(a, b); }, syntacticUnifiers<T>);
}

template <class P>
framework::Proof<P> orderSortedNarrStep(const P& p) {
    using T = std::decay_t<decltype(std::declval<PairOf<P>>().left)>;
    const auto& r = p.R;
    // The test may pass where only a specialisation of the variables unifies; the unifiers
    // built are the well-sorted ones.
    return narrStep<P, T>(p, true, [&r](const T& a, const T& b) { return trs::osunifies(r, a, b); },
                          [&r](support::Counter& c, const T& a, const T& b) { return trs::osmgus(r, c, a, b); });
}

template framework::Proof<DPProblem> plainNarrStep(const DPProblem&, bool);
template framework::Proof<IDPProblem> plainNarrStep(const IDPProblem&, bool);
template framework::Proof<OSDPProblem> orderSortedNarrStep(const OSDPProblem&);

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(NarrProcessor, DPProblem) { return corvane::plainNarrStep(problem, false); }
CORVANE_PROCESSOR_APPLY(NarrProcessor, IDPProblem) { return corvane::plainNarrStep(problem, true); }
CORVANE_PROCESSOR_APPLY(NarrProcessor, OSDPProblem) { return corvane::orderSortedNarrStep(problem); }
