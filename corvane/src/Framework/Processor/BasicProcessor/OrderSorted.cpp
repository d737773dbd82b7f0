#include "corvane/Framework/Processor/BasicProcessor/BasicProcessor.hpp"

#include "trs/OSTyping.hpp"

namespace {

using namespace corvane;

// Order-sorted matching: a syntactic matcher whose every binding x -> u gives u a least sort at
// or below the sort of x (the variables of u at their own sorts). A repeated variable must meet
// equal terms, whatever the terms' own variables are called.
bool osMatches(const OSPlainTRS& r, const PTerm& pattern, const PTerm& term) {
    auto sigma = trs::matchRigid(pattern, term);
    if (!sigma) return false;
    for (const auto& [x, u] : sigma->unSubst) {
        trs::SortAssignment<OSVar> own;
        for (const auto& y : trs::vars(u)) own.emplace_back(y, y.vsort);
        try {
            if (!trs::atOrBelow(getOSPrec(r), trs::getLS(r, own, u), x.vsort)) return false;
        } catch (const support::FatalError&) {
            return false;  // A term without a least sort is no instance.
        }
    }
    return true;
}

}  // namespace

CORVANE_PROCESSOR_APPLY(BasicProcessor, OSDPProblem) {
    using namespace corvane;
    PRules looping;
    if (problem.scheme.second == Minimality::A && trs::isSortDecreasing(problem.R))
        for (const auto& pair : getTRSRules(problem.P))
            if (osMatches(problem.R, pair.left, renamedApart(pair))) looping.insert(pair);
    return loopStep(problem, std::move(looping));
}
