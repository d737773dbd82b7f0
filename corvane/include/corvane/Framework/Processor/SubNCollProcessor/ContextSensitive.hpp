#pragma once
// The subterm criterion of context-sensitive problems, full and innermost. Terms are compared by
// replacing subterms only (a subterm below a non-replacing argument is never reached by the
// chains the pairs stand for); when a pair is collapsing, the unhiding rules must decrease
// under the projection as well, and an unhiding rule made strictly smaller leaves S as a pair
// leaves P. The candidates, the lazy enumeration and the test of one projection are the plain
// criterion's, with the replacing relation in place of piRelation.
//
//   muRelation        NonStrict for equal terms, Strict for a proper replacing subterm
//   MuRelation        the same as a function object
//   getValidPrjsS     the candidate positions the unhiding rules leave
//   csSubNCollStep    the step on either class

#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/SubNCollProcessor.hpp"

namespace corvane {

// NonStrict when s and t are equal, Strict when t is a proper subterm of s at a replacing
// position, NoRelation otherwise.
Relationship muRelation(const CSTerm& s, const CSTerm& t);
struct MuRelation {
    Relationship operator()(const CSTerm& s, const CSTerm& t) const { return muRelation(s, t); }
};

// The candidate positions of the right-hand side roots of the unhiding rules, in order, from
// start: the whole left-hand side must reach the argument at a replacing position. Nothing when
// some rule admits no projection (a right-hand side without arguments included).
std::optional<CandidateMap<OSCSSym>> getValidPrjsS(CandidateMap<OSCSSym> start, const std::vector<CSRule>& unhiding);

// The step: the pairs and unhiding rules made strictly smaller by the first projection that
// works leave the problem.
template <class P>
framework::Proof<P> csSubNCollStep(const P& p);

support::Doc pPrint(const SubNCollProcInfo<CSDPProblem>& i);
support::Doc pPrint(const SubNCollProcInfo<ICSDPProblem>& i);
support::Doc pPrint(const SubNCollDontKnow<CSDPProblem>& i);
support::Doc pPrint(const SubNCollDontKnow<ICSDPProblem>& i);
support::Doc pPrint(const SubNCollMinimalDontKnow<CSDPProblem>& i);
support::Doc pPrint(const SubNCollMinimalDontKnow<ICSDPProblem>& i);

}  // namespace corvane

CORVANE_PROCESSOR(SubNCollProcessor, CSDPProblem, CSDPProblem)
CORVANE_PROCESSOR(SubNCollProcessor, ICSDPProblem, ICSDPProblem)
