#pragma once
// Simplifying unifiable conditions: a condition s ->* t whose left term is linear, can be
// narrowed by no rule, and shares its variables with nothing of the rule but the left-hand side
// can only be met by steps inside the instances of its variables, which the left-hand side can
// take before the rule applies; so it holds just where s and t unify. The rule (pair, Q pair or
// rule of R alike) becomes its instance by their most general unifier without the condition,
// or is deleted when they do not unify. The first such condition is taken, then the scan starts
// again from the first condition.
//
//   qualifyingCondition   the index of the first condition that can be simplified
//   simplifyUnifiable     a rule after every simplification, or nothing when it is deleted

#include <optional>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/ConditionalPairs.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Processor.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(SimpUnifCProcessor)
inline constexpr SimpUnifCProcessor simpunifcProc{};   // The ready value: the tag, and its step.

// The counter renames condition terms apart from the rules of r before they are tested.
std::optional<std::size_t> qualifyingCondition(support::Counter& counter, const OSPlainCTRS& r, const PCRule& rule);
std::optional<PCRule>      simplifyUnifiable  (support::Counter& counter, const OSPlainCTRS& r, PCRule rule);

// A changed pair or rule with what it became (nothing: deleted).
using UnifChange = std::pair<PCRule, std::optional<PCRule>>;

// The information record.
struct SimpUnifCProcInfo {
    CDPProblem inProblem;
    std::vector<UnifChange> ucondpairs;    // Those of P and Q, then those of R.
};
struct SimpUnifCDontKnow {
    CDPProblem inProblem;
};
support::Doc pPrint(const SimpUnifCProcInfo& i);  // The title, the input's blocks, every change.
support::Doc pPrint(const SimpUnifCDontKnow& i);  // The title with " Failed".

}  // namespace corvane

CORVANE_PROCESSOR(SimpUnifCProcessor, CDPProblem, CDPProblem)
