#pragma once
// Removal triples of conditional problems from models of the model generator: a rewrite
// relation "->N" holds for the needed rules, "->" (with its closure "->*") for the usable rules
// under their conditions, and gtrsim, succeq and sqsupset order the pairs, the candidate (a
// pair of P) strictly, with sqsupset well-founded. The rules shown infeasible (RI) take no part;
// a model removes the candidate from P and from Q.

#include "corvane/Framework/Processor/QuarmRPProcessor/QuarmRPProcessor.hpp"

namespace corvane {

support::Doc pPrint(const QuarmCRPProcInfo<CDPProblem>& i);
support::Doc pPrint(const QuarmRPDontKnow<CDPProblem>& i);

framework::Proof<CDPProblem> quarmCRPStep(const QuarmRPProcessor& tag, const CDPProblem& p);

}  // namespace corvane

CORVANE_PROCESSOR(QuarmRPProcessor, CDPProblem, CDPProblem)
