#pragma once
// Forward instantiation: the mirror of instantiation. Every pair u -> v is replaced by its
// instances σ(u) -> σ(v) for the unifiers σ of the capped left-hand sides of the pairs that may
// follow it (capped with respect to the reversed rules) with v. A system with a collapsing rule
// has no reversed system and the step does not apply.

#include <optional>
#include <vector>

#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Shared/PairTransformations.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(FwdInstProcessor)
inline constexpr FwdInstProcessor fwdInstProc{};   // The ready value: the tag, and its step.

// For every term t of ts in order with σ = mgu(t, v): σ(u) -> σ(v).
template <class S, class V>
std::vector<trs::Rule<trs::Term<S, V>>> forwardInstancePairs(const std::vector<trs::Term<S, V>>& ts,
                                                             const trs::Rule<trs::Term<S, V>>& pair) {
    return instancesOfPairs(std::vector<trs::Rule<trs::Term<S, V>>>{pair}, ts, true).first;
}

template <class P>
struct FwdInstProcInfo {
    P inProblem;
    PairChanges<PairOf<P>> instantiated;
};
template <class P>
struct FwdInstDontKnow {
    P inProblem;
};

template <class P>
support::Doc pPrint(const FwdInstProcInfo<P>& i) {
    return pPrintChanges("\n\nForward Instantiation Processor:", "\n->Instantiated Pairs:", "\n->-> Instantiated pairs:\n ",
                         i.inProblem, i.instantiated);
}
template <class P>
support::Doc pPrint(const FwdInstDontKnow<P>&) { return support::text("\n\nForward Instantiation Processor Failed"); }

// The cappings of the left-hand sides by the reversed rules, threading one counter in pair
// order; nothing when some rule of r collapses.
std::optional<std::vector<PTerm>> cappedLeftSides(const OSPlainTRS& r, const std::vector<PRule>& pairs, std::int64_t start,
                                                  bool innermost);

// The step: every pair replaced by its instances against the capped left-hand sides.
// Instantiated for the classes below (FwdInstProcessor.cpp).
template <class P>
framework::Proof<P> fwdInstStep(const P& p, bool innermost);

}  // namespace corvane

CORVANE_PROCESSOR(FwdInstProcessor, DPProblem, DPProblem)
CORVANE_PROCESSOR(FwdInstProcessor, IDPProblem, IDPProblem)
