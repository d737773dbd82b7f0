/*
 * Collects the pairs of P that trs::osmatches accepts against a renamed-apart copy of themselves
 * and gives them to loopStep; without scheme A or a sort-decreasing R the set stays empty.
 */
#include "corvane/Framework/Processor/OSTermination/InfProcessor.hpp"

#include "trs/OSTyping.hpp"

framework::Proof<corvane::OSDPProblem> framework::Processor<corvane::BasicProcessor, corvane::OSDPProblem>::apply(
    const corvane::BasicProcessor&, const corvane::OSDPProblem& p) {
    using namespace corvane;
    PRules looping;
    if (p.scheme.second == Minimality::A && trs::isSortDecreasing(p.R))
        for (const auto& pair : getTRSRules(p.P))
            if (trs::osmatches(p.R, pair.left, renamedApart(pair))) looping.insert(pair);
    return loopStep(p, std::move(looping));
}
