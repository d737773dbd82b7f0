#include "corvane/Framework/Processor/ExtraVarsProcessor/ExtraVarsProcessor.hpp"

#include "trs/OSTyping.hpp"

using namespace corvane;

// An extra variable y shows a loop where some instance of the left side, its variables at sorts
// at or below their own, has a least sort at or below y's: y may take that instance.
CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, OSRewProblem) {
    const OSPlainTRS& r = problem.R;
    return extraVarsStep(problem, [&r](const PRule& rule) {
        auto leftVars = trs::vars(rule.left);
        for (const auto& y : trs::vars(rule.right)) {
            if (leftVars.contains(y)) continue;
            try {
                if (trs::rulesdetail::bindable(r, y, rule.left)) return true;
            } catch (const support::FatalError&) {
                // A left-hand side without a least sort under some typing shows nothing.
            }
        }
        return false;
    });
}
