#include "corvane/Framework/Processor/ExtraVarsProcessor/ExtraVarsProcessor.hpp"

#include "trs/OSTyping.hpp"

using namespace corvane;

CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, OSRewProblem) {
    const OSPlainTRS& r = problem.R;
    return extraVarsStep(problem, [&r](const PRule& rule) {
        trs::SortAssignment<OSVar> own;
        for (const auto& x : trs::vars(rule.left)) own.emplace_back(x, x.vsort);
        trs::Sort left;
        try {
            left = trs::getLS(r, own, rule.left);
        } catch (const support::FatalError&) {
            return false;  // A left-hand side without a least sort never rewrites.
        }
        auto leftVars = trs::vars(rule.left);
        for (const auto& y : trs::vars(rule.right))
            if (!leftVars.contains(y) && trs::atOrBelow(getOSPrec(r), left, y.vsort)) return true;
        return false;
    });
}
