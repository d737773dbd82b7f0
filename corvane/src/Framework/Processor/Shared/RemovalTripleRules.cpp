/*
 * Selects rules of a conditional problem, leaving out the rules of R that also stand in RI. Unless
 * the problem is marked M, all the remaining rules are returned; otherwise the result is the
 * usable rules followed by the needed rules not yet among them.
 */
#include "corvane/Framework/Processor/Shared/RemovalTripleRules.hpp"

#include <utility>

namespace corvane {

namespace {

// R without the rules of RI.
OSPlainCTRS feasible(const CDPProblem& p) {
    const PCRules& infeasible = getCTRSRules(p.RI);
    PCRules kept;
    for (const auto& r : getCTRSRules(p.R))
        if (!infeasible.contains(r)) kept.insert(r);
    return trs::setCTRSRules(std::move(kept), p.R);
}

}  // namespace

std::vector<PCRule> removalTripleRules(const CDPProblem& p) {
    const OSPlainCTRS r = feasible(p);
    if (getPSchemeFromProblem(p).first != Minimality::M)
        return std::vector<PCRule>(getCTRSRules(r).begin(), getCTRSRules(r).end());
    PCRules pairs = getCTRSRules(p.P);
    pairs.insert(getCTRSRules(p.Q).begin(), getCTRSRules(p.Q).end());
    const std::vector<PCRule> needed = getCNeededRules(pairs, r);
    std::vector<PCRule> start(pairs.begin(), pairs.end());
    // Needed rules are starting points too, so the rules they use in turn are also collected.
    start.insert(start.end(), needed.begin(), needed.end());
    std::vector<PCRule> out = getCUsableRules(start, r);
    PCRules seen(out.begin(), out.end());
    for (const auto& rule : needed)
        if (seen.insert(rule).second) out.push_back(rule);
    return out;
}

}  // namespace corvane
