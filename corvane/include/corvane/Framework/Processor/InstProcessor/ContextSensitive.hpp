#pragma once
// Instantiation of the pairs of context-sensitive problems, full and innermost. A chain reaches
// a pair through the right-hand side of a pair or through an unhiding rule, so the candidates
// are the capped right-hand sides (tcapmu; icapmu after the left-hand side for innermost
// problems) of the non-collapsing pairs and of the unhiding rules with a non-variable
// right-hand side. A collapsing pair u -> x of an innermost problem is instantiated through
// the unhiding rules at once: its instances go from σ(u) to what an unhiding rule makes of a
// term exposed in σ(x) (instanceCollapsingPairs). The full class does not apply to problems
// with collapsing pairs.
//
//   unhidingCandidates        the unhiding rules with a non-variable right-hand side
//   csInstanceCandidates      the capped terms, pairs first, then unhiding rules
//   exposedTerms              the terms the projections of the unhiding rules expose
//   instanceCollapsingPairs   the instances of a collapsing pair

#include "corvane/Framework/Processor/InstProcessor/InstProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"

namespace corvane {

// The rules of s whose right-hand side is not a variable, ascending.
std::vector<CSRule> unhidingCandidates(const OSCSTRS& s);

// The capped terms against which the pairs are instantiated: the non-collapsing pairs in
// order, then the given unhiding rules in order, each capped and renamed apart, threading one
// counter.
std::vector<CSTerm> csInstanceCandidates(const OSCSTRS& r, const std::vector<CSRule>& nonCollapsing,
                                         const std::vector<CSRule>& unhiding, support::Counter& counter, bool innermost);

// The terms e that the projections of s (its rules with a variable right-hand side, by their
// left-hand roots) expose in t: t itself, and below a projection symbol every argument's
// exposed terms; ascending.
std::set<CSTerm> exposedTerms(const std::set<OSCSSym>& projections, const CSTerm& t);

// The instances of the collapsing pair u -> x against the candidates cs: for each unifier σ of
// a candidate with u, each unhiding rule l -> r with a non-variable right-hand side and each
// term e exposed in σ(x): σ(u) -> e when e is a variable, σ(u) -> θ(r) when e = θ(l).
std::vector<CSRule> instanceCollapsingPairs(const OSCSTRS& s, const std::vector<CSTerm>& cs, const CSRule& pair);

}  // namespace corvane

CORVANE_PROCESSOR(InstProcessor, CSDPProblem, CSDPProblem)
CORVANE_PROCESSOR(InstProcessor, ICSDPProblem, ICSDPProblem)
