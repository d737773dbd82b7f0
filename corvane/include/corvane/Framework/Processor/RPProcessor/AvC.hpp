#pragma once
// Polynomial reduction pairs for problems with associative or commutative symbols: one pair or
// S-rule is removed when it decreases strictly while the other pairs and S-rules and the usable
// rules decrease weakly, and both sides of every marked axiom and of every usable equation get
// equal values, so that the interpretation respects the axioms. The usable symbols are those
// of the right-hand sides of the pairs, S-rules and marked axioms (and of the axioms' left-hand
// sides), closed under the rules of R; an equation is usable when one of its roots is.

#include "corvane/Framework/Processor/RPProcessor/RPProcessor.hpp"
#include "corvane/Framework/Processor/Shared/AvC.hpp"

namespace corvane {

// The information record, two alternatives:
template <class P>
struct AvCRPProcInfo {
    RPSettings settings;               // rpinterpretation, rpcoefficients, rpdimension, rpmaxbound.
    P inProblem;
    ARules usableR, usableE;           // The rules oriented weakly, the equations kept equal.
    RPModel mapping;
};
template <class P>
struct AvCRPDontKnow {
    P inProblem;
};

// The usable rules of R and the usable equations of E.
std::pair<ARules, ARules> avcUsable(const AvCDPProblem& p);

framework::Proof<AvCDPProblem> avcRPStep(const RPSettings& s, bool web, const AvCDPProblem& p);

}  // namespace corvane

CORVANE_PROCESSOR(RPProcessor, AvCDPProblem, AvCDPProblem)
