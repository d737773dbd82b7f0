#pragma once
// Reduction pairs from finite models: a pair leaves the problem when the finite model finder
// finds a model of a theory in which one rewrite step (closed under the contexts of the
// problem's symbols) is contained in a weak relation, every other pair is weak, the pair is
// strict, the strict relation absorbs the weak ones, and the transitive closure of the strict
// relation is irreflexive. On a finite domain that makes the strict part well-founded, so the
// pair cannot occur infinitely often in a chain.
//
// Plain and innermost problems orient (usable) rules; conditional problems orient the needed
// rules with one step relation and the usable rules of the conditions with another, each
// conditional rule under its conditions read as reachability premises (a semantic removal
// triple).
//
// The model is not part of the argument until it has been checked: every model the finder
// reports is read back and the very theory written for it evaluated on its domain
// (Shared/Mace4Theory.hpp); one that fails, or cannot be read, removes nothing. A problem with
// no pair sort gives a theory with no compatibility, inclusion or goal formulas, which every
// model would satisfy, so the step answers don't know without running the finder; so does a
// theory that would have to write a condition that is not a reachability condition.
//
//   mace4RPStep, mace4CRPStep    the step with a given finder run (the processors use the
//                                finder with the time limit of 20 seconds per attempt)

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Shared/Mace4Theory.hpp"
#include "corvane/Framework/Processor/Shared/ModelAttempts.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "corvane/Framework/Processor/Shared/UsableRules.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "support/Doc.hpp"
#include "support/Show.hpp"

namespace corvane {

// ---------------------------------------------------------------------------------------------
// The tag

struct MACE4RPProcessor {
    static constexpr std::string_view name = "MACE4RPProcessor";
    std::optional<std::int64_t> startSize, endSize;   // The finder's domain sizes; absent: its own.
    bool mace4needed, web;                            // Usable (and needed) rules only; all pairs at once.
    friend bool operator==(const MACE4RPProcessor&, const MACE4RPProcessor&) = default;
};
void showsPrec(support::ShowWriter& w, int prec, const MACE4RPProcessor& t);

// The time limit of every finder run, in seconds.
inline constexpr std::int64_t mace4Seconds = 20;

// ---------------------------------------------------------------------------------------------
// The information records

template <class P>
struct MACE4RPProcInfo {
    P inProblem;
    PRules usableR;                    // The rules the theory was built from, without projections.
    std::string output;                // The finder's text.
};
struct MACE4CRPProcInfo {
    CDPProblem inProblem;
    PCRules usableCR, neededCR;
    std::string output;
};
template <class P>
struct MACE4RPDontKnow {
    P inProblem;
};

template <class P>
support::Doc pPrint(const MACE4RPProcInfo<P>& i) {
    return pPrintModelPair(i.inProblem, i.usableR, "Mace4", i.output);
}
template <class P>
support::Doc pPrint(const MACE4RPDontKnow<P>&) { return support::text("\n\nReduction Pair Processor Failed"); }

support::Doc pPrint(const MACE4CRPProcInfo& i);
support::Doc pPrint(const MACE4RPDontKnow<CDPProblem>& i);

// ---------------------------------------------------------------------------------------------
// The steps

// With web false the first pair (ascending) with a checked model leaves P; with web true one
// model must make every pair strict and P becomes empty. Instantiated for the plain and the
// innermost class.
template <class P>
framework::Proof<P> mace4RPStep(const MACE4RPProcessor& tag, const P& p, const Mace4Run& run);

// The first pair of P, then of Q (ascending), with a checked model leaves both.
framework::Proof<CDPProblem> mace4CRPStep(const MACE4RPProcessor& tag, const CDPProblem& p,
                                                      const Mace4Run& run);

}  // namespace corvane

CORVANE_PROCESSOR(MACE4RPProcessor, DPProblem, DPProblem)
CORVANE_PROCESSOR(MACE4RPProcessor, IDPProblem, IDPProblem)
CORVANE_PROCESSOR(MACE4RPProcessor, CDPProblem, CDPProblem)
