#include "corvane/Framework/Processor/ExtraVarsProcessor/ExtraVarsProcessor.hpp"

#include "trs/OSTyping.hpp"

using namespace corvane;

namespace {

// Past this many typings of a left-hand side, only its variables' own sorts are tried.
constexpr std::size_t typingsTried = 10000;

}  // namespace

// An extra variable y shows a loop where some instance of the left side, its variables at sorts
// at or below their own, has a least sort at or below y's: y may take that instance.
CORVANE_PROCESSOR_APPLY(ExtraVarsProcessor, OSRewProblem) {
    const OSPlainTRS& r = problem.R;
    return extraVarsStep(problem, [&r](const PRule& rule) {
        auto leftVars = trs::vars(rule.left);
        std::size_t typings = 1;
        trs::SortAssignment<OSVar> own;
        for (const auto& x : leftVars) {
            own.emplace_back(x, x.vsort);
            typings *= trs::specialized(r, x).size();
            if (typings > typingsTried) break;
        }
        for (const auto& y : trs::vars(rule.right)) {
            if (leftVars.contains(y)) continue;
            try {
                if (typings <= typingsTried ? trs::rulesdetail::bindable(r, y, rule.left)
                                            : trs::atOrBelow(getOSPrec(r), trs::getLS(r, own, rule.left), y.vsort))
                    return true;
            } catch (const support::FatalError&) {
                // A left-hand side without a least sort under some typing shows nothing.
            }
        }
        return false;
    });
}
