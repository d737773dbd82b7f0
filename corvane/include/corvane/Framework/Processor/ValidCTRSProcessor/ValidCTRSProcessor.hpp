#pragma once
// The gate of the conditional plan: a conditional rewriting problem goes on unchanged when its
// system is a deterministic 3-CTRS whose conditions are all reachability conditions s ->* t;
// otherwise the branch stops with don't know, naming the first rule that fails, so that no
// later conditional step ever meets a system of another shape.
//
//   validCTRSFailure   the first rule that fails and why, or nothing for a valid system
//   Processor<ValidCTRSProcessor, CRewProblem>   the step

#include <optional>
#include <string>

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Processor.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(ValidCTRSProcessor)
inline constexpr ValidCTRSProcessor validctrsProc{};   // The ready value: the tag, and its step.

// Why a rule keeps a system from being a deterministic 3-CTRS.
enum class CTRSFault {
    ConditionKind,       // A condition other than s ->* t.
    UnboundVariable,     // A condition's left term, or the right-hand side, uses a variable bound nowhere before.
};
struct CTRSFailure {
    PCRule rule;
    CTRSFault fault;
};

// Every rule's conditions are checked for their kind first, then every rule for determinism;
// the first failure in rule order is given.
std::optional<CTRSFailure> validCTRSFailure(const OSPlainCTRS& r);

// The information records of the check.
struct ValidCTRSProcInfo {
    CRewProblem inProblem;
};
struct ValidCTRSDontKnow {
    CRewProblem inProblem;
    CTRSFailure failure;
};
// The check's title, the rules of R and the verdict.
support::Doc pPrint(const ValidCTRSProcInfo& i);
// The verdict, then the rule that fails and why.
support::Doc pPrint(const ValidCTRSDontKnow& i);

}  // namespace corvane

CORVANE_PROCESSOR(ValidCTRSProcessor, CRewProblem, CRewProblem)
