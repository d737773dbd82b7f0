#pragma once
// Polynomial removal triples for conditional problems: one pair of P or Q leaves the problem
// when a parametric polynomial interpretation, whose coefficients tarvik chooses, orients it
// strictly while the other pairs of P and Q, and the rules they need or use, decrease weakly
// whenever their conditions hold. The rules of RI are infeasible, so they are neither oriented
// nor followed when the needed and usable rules are collected; they stay in R and are printed.
//
// A weak decrease under conditions is a coefficient constraint by one of three methods, chosen
// by the shape: Farkas multipliers (Linear), fresh symbols around both sides (Simple, Simple
// mixed), or homogenisation (Quadratic). The fresh multiplier symbols these methods make must
// be monotone, which each attempt's constraint demands.
//
// The rules oriented are those of removalTripleRules (Shared/RemovalTripleRules.hpp).
//
//   cRPStep   the step with the tag's settings

#include <vector>

#include "corvane/Framework/Processor/RPProcessor/RPProcessor.hpp"
#include "corvane/Framework/Processor/Shared/RemovalTripleRules.hpp"

namespace corvane {

// The information record of a successful step: the problem (its P's defined symbols holding
// the fresh symbols of the attempt, which the printed interpretation leaves out), the rules
// oriented weakly and the coefficient values found.
template <class P>
struct CRPProcInfo {
    RPSettings settings;               // rpinterpretation, rpcoefficients, rpdimension, rpmaxbound.
    P inProblem;
    PCRules usableCR;
    RPModel mapping;
};

support::Doc pPrint(const CRPProcInfo<CDPProblem>& i);
support::Doc pPrint(const RPDontKnow<CDPProblem>& i);   // "\n\nRemoval Triple Processor Failed".

// Tries the pairs of P and Q (one set, ascending) one after the other and removes the first
// that can be oriented strictly; don't know when none can, or when there is none.
framework::Proof<CDPProblem> cRPStep(const RPSettings& s, const CDPProblem& p);

}  // namespace corvane

CORVANE_PROCESSOR(RPProcessor, CDPProblem, CDPProblem)
