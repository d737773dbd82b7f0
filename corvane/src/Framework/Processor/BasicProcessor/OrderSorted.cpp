/*
 * Adds sorts to the self-loop test: once the plain match succeeds, each bound term must also fit
 * the sort of the variable it replaces. Pairs are tested only under flag A with sort-decreasing
 * rules; otherwise loopStep gets an empty set.
 */
#include "corvane/Framework/Processor/BasicProcessor/BasicProcessor.hpp"

#include "trs/OSTyping.hpp"

namespace corvane {

template <class Sys>
bool osMatches(const Sys& r, const typename Sys::TermT& pattern, const typename Sys::TermT& term) {
    auto sigma = trs::matchRigid(pattern, term);
    if (!sigma) return false;
    for (const auto& [x, u] : sigma->unSubst) {
        trs::SortAssignment<OSVar> own;
        // Variables inside the bound term keep their own declared sorts while its least sort is
        // computed.
        for (const auto& y : trs::vars(u)) own.emplace_back(y, y.vsort);
        try {
            if (!trs::atOrBelow(getOSPrec(r), trs::getLS(r, own, u), x.vsort)) return false;
        } catch (const support::FatalError&) {
            return false;  // A term without a least sort is no instance.
        }
    }
    return true;
}

// The template body is visible only here, so system types used elsewhere need an explicit
// instantiation.
template bool osMatches(const OSPlainTRS&, const OSPlainTRS::TermT&, const OSPlainTRS::TermT&);
template bool osMatches(const OSAvCTRS&, const OSAvCTRS::TermT&, const OSAvCTRS::TermT&);

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(BasicProcessor, OSDPProblem) {
    using namespace corvane;
    PRules looping;
    if (problem.scheme.second == Minimality::A && trs::isSortDecreasing(problem.R))
        for (const auto& pair : getTRSRules(problem.P))
            if (osMatches(problem.R, pair.left, renamedApart(pair))) looping.insert(pair);
    return loopStep(problem, std::move(looping));
}
