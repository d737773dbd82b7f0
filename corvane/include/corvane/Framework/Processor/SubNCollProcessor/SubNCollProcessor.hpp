#pragma once
// The subterm criterion: a simple projection picks one argument of every symbol at the root of
// a pair; when every projected left side contains its projected right side (or equals it), the
// pairs whose projected right side is a proper subterm leave the problem. No solver is asked.
// The projection search itself is a shared piece (Shared/ProjectionSearch.hpp).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/ProjectionSearch.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "support/Doc.hpp"
#include "support/Show.hpp"
#include "trs/Rules.hpp"
#include "trs/Terms.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(SubNCollProcessor)
inline constexpr SubNCollProcessor subNCollProc{};   // The ready value: the tag, and its step.

// ---------------------------------------------------------------------------------------------
// The information record, three alternatives, generic in the problem

template <class P>
struct SubNCollProcInfo {
    P inProblem;
    Projection<typename std::decay_t<decltype(std::declval<const P&>().P)>::Symbol> prj;
};
template <class P>
struct SubNCollDontKnow {
    P inProblem;
};
template <class P>
struct SubNCollMinimalDontKnow {
    P inProblem;
};

template <class P>
support::Doc pPrint(const SubNCollProcInfo<P>& i) {
    using support::text;
    return text("\n\nSubterm Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(getP(i.inProblem))) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(getR(i.inProblem))) + text("\n->Projection:\n") +
           pPrintProjection(i.prj);
}
template <class P>
support::Doc pPrint(const SubNCollDontKnow<P>&) { return support::text("\n\nSubterm Processor Failed"); }
template <class P>
support::Doc pPrint(const SubNCollMinimalDontKnow<P>&) {
    return support::text("\n\nSubterm Processor Failed. Problem is not minimal.");
}

// The step on a problem with rules R and pairs P (a record with the field P): the pairs made
// strictly smaller by the first projection that works leave P. Instantiated for the classes
// below (SubNCollProcessor.cpp).
template <class P>
framework::Proof<P> subNCollStep(const P& p);

}  // namespace corvane

// The plain, innermost and order-sorted classes: the same candidates (plain subterms and
// equality, no sorts), the same search and the same texts.
CORVANE_PROCESSOR(SubNCollProcessor, DPProblem, DPProblem)
CORVANE_PROCESSOR(SubNCollProcessor, IDPProblem, IDPProblem)
CORVANE_PROCESSOR(SubNCollProcessor, OSDPProblem, OSDPProblem)
