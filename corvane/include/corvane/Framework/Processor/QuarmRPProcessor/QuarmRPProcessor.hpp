#pragma once
// Reduction pairs from models that the model generator finds. For a candidate pair the step
// builds a theory (the problem's signature with the relation symbols gtrsim, succeq and
// sqsupset, no rules) and a property: the rewrite relation holds for the (usable) rules and is
// closed under contexts and contained in gtrsim on the pair sorts, every other pair lies in
// gtrsim, succeq or sqsupset, the candidate in sqsupset, the three are compatible, and sqsupset
// is well-founded. A model of the theory with the property removes the candidate; the model
// generator's report goes into the proof, after the report has been checked here (ModelCheck).
//
// For plain, innermost and order-sorted problems here; the conditional variant (removal
// triples) in Conditional.hpp.
//
//   QuarmRPProcessor                     the tag
//   QuarmRPProcInfo, QuarmCRPProcInfo,   the information records (the conditional one is built
//   QuarmRPDontKnow                      by the conditional variant)
//   quarmRPStep                          the step on the plain, innermost and order-sorted classes

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constraint/Solver/Solvers.hpp"
#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Shared/ModelAttempts.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "corvane/Framework/Processor/Shared/UsableRules.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "quarm/Constraint/Interpretations/Settings.hpp"
#include "support/Doc.hpp"

namespace corvane {

// ---------------------------------------------------------------------------------------------
// The tag

struct QuarmRPProcessor {
    static constexpr std::string_view name = "QuarmRPProcessor";
    quarm::Interpretation quarmInterpretation;   // Handed to the model generator unchanged.
    std::int64_t quarmTimeout;                   // Seconds, the solver's own limit.
    constraint::Solver quarmSolver;
    bool quarmNeeded;                            // Plain problems: the usable rules instead of all.
    bool web;                                    // All pairs strict at once instead of one per step.
    friend bool operator==(const QuarmRPProcessor&, const QuarmRPProcessor&) = default;
};
void showsPrec(support::ShowWriter& w, int prec, const QuarmRPProcessor& t);

// ---------------------------------------------------------------------------------------------
// The information records

template <class P> using PairRulesOf = std::set<RuleOf<std::decay_t<decltype(std::declval<const P&>().P)>>>;

template <class P>
struct QuarmRPProcInfo {
    P inProblem;
    PairRulesOf<P> usableR;            // The rules the property was built from, without projections.
    std::string output;                // The model generator's report.
};
template <class P>
struct QuarmCRPProcInfo {
    P inProblem;
    PCRules usableCR, neededCR;
    std::string output;
};
template <class P>
struct QuarmRPDontKnow {
    P inProblem;
};

template <class P>
support::Doc pPrint(const QuarmRPProcInfo<P>& i) {
    return pPrintModelPair(i.inProblem, i.usableR, "Quarm", i.output);
}
support::Doc pPrint(const QuarmRPDontKnow<DPProblem>& i);
support::Doc pPrint(const QuarmRPDontKnow<IDPProblem>& i);
support::Doc pPrint(const QuarmRPDontKnow<OSDPProblem>& i);

// ---------------------------------------------------------------------------------------------
// The step

// With web false the first pair (ascending) whose property has a checked model leaves P; with
// web true every pair must be strict at once and P becomes empty. Instantiated for the three
// classes below.
template <class P>
framework::Proof<P> quarmRPStep(const QuarmRPProcessor& tag, const P& p);

}  // namespace corvane

CORVANE_PROCESSOR(QuarmRPProcessor, DPProblem, DPProblem)
CORVANE_PROCESSOR(QuarmRPProcessor, IDPProblem, IDPProblem)
CORVANE_PROCESSOR(QuarmRPProcessor, OSDPProblem, OSDPProblem)
