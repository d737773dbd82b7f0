#pragma once
// Instantiation of pairs: every pair u -> v is replaced by its instances σ(u) -> σ(v) for the
// unifiers σ of u with the capped right-hand sides of the pairs that may come before it. A pair
// none of whose predecessors fits disappears; one that only reproduces itself stays as it is.
// What the pair transformations of every class share is a shared piece
// (Shared/PairTransformations.hpp).

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Shared/PairTransformations.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "support/Counter.hpp"
#include "support/Doc.hpp"
#include "trs/Rules.hpp"
#include "trs/Terms.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(InstProcessor)
inline constexpr InstProcessor instProc{};   // The ready value: the tag, and its step.

// ---------------------------------------------------------------------------------------------
// The information record

template <class P>
struct InstProcInfo {
    P inProblem;
    PairChanges<PairOf<P>> instantiated;
};
template <class P>
struct InstDontKnow {
    P inProblem;
};

template <class P>
support::Doc pPrint(const InstProcInfo<P>& i) {
    return pPrintChanges("\n\nInstantiation Processor:", "\n->Instantiated Pairs:", "\n->-> Instantiated pairs:\n ",
                         i.inProblem, i.instantiated);
}
template <class P>
support::Doc pPrint(const InstDontKnow<P>&) { return support::text("\n\nInstantiation Processor Failed"); }

// The plain and innermost cappings of the right-hand sides, threading one counter in pair order.
std::vector<PTerm> cappedRightSides(const OSPlainTRS& r, const std::vector<PRule>& pairs, std::int64_t start, bool innermost);

// The step: every pair replaced by its instances against the capped right-hand sides.
// Instantiated for the classes below (InstProcessor.cpp).
template <class P>
framework::Proof<P> instStep(const P& p, bool innermost);

}  // namespace corvane

CORVANE_PROCESSOR(InstProcessor, DPProblem, DPProblem)
CORVANE_PROCESSOR(InstProcessor, IDPProblem, IDPProblem)
