/*
 * Checks that a conditional system is a deterministic 3-CTRS before other processors work on it.
 * validCTRSFailure finds the first offending rule; the processor then answers don't know with that
 * rule, or else passes the problem on unchanged.
 */
#include "corvane/Framework/Processor/ValidCTRSProcessor/ValidCTRSProcessor.hpp"

#include "framework/Pretty.hpp"

namespace corvane {

// All rules are checked for their kind of condition before any is checked for determinism. If rule
// 1 has an unbound variable and rule 2 a wrong condition, rule 2 is the one reported.
std::optional<CTRSFailure> validCTRSFailure(const OSPlainCTRS& r) {
    const auto& rules = getCTRSRules(r);
    for (const auto& rule : rules)
        if (!trs::orientedConds(rule)) return CTRSFailure{rule, CTRSFault::ConditionKind};
    for (const auto& rule : rules)
        if (!trs::deterministic(rule)) return CTRSFailure{rule, CTRSFault::UnboundVariable};
    return std::nullopt;
}

support::Doc pPrint(const ValidCTRSProcInfo& i) {
    using support::text;
    // One line break before the title, not two as elsewhere.
    return text("\nValid CTRS Processor:") + text("\n-> Rules:\n ") + framework::pPrintSet(getCTRSRules(i.inProblem.R)) +
           text("\n-> The system is a deterministic 3-CTRS.");
}

support::Doc pPrint(const ValidCTRSDontKnow& i) {
    using support::text;
    // Every fault other than ConditionKind gets the second text, so a further fault would need its
    // own case.
    const char* why = i.failure.fault == CTRSFault::ConditionKind
                          ? " has a condition that is not a reachability condition s ->* t."
                          : " uses a variable that neither its left-hand side nor an earlier condition binds.";
    return text("\n\nThe system is not a deterministic 3-CTRS.") + text("\n-> The rule ") + pPrint(i.failure.rule) +
           text(why);
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(ValidCTRSProcessor, CRewProblem) {
    if (auto failure = corvane::validCTRSFailure(problem.R))
        return framework::dontKnow<Output>(corvane::ValidCTRSDontKnow{problem, std::move(*failure)}, problem);
    return framework::singleP(corvane::ValidCTRSProcInfo{problem}, problem, problem);
}
