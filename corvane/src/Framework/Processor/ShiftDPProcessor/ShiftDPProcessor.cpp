/*
 * Moves a conditional dependency pair problem to the unconditional form. shiftApplies decides
 * whether that is allowed and shiftedProblem builds the result, which is built in both cases
 * because the failure report carries it as well.
 */
#include "corvane/Framework/Processor/ShiftDPProcessor/ShiftDPProcessor.hpp"

namespace corvane {

DPProblem shiftedProblem(const CDPProblem& p, bool applies) {
    PCRules rules;
    for (const auto& r : getCTRSRules(p.R))
        if (!getCTRSRules(p.RI).contains(r)) rules.insert(r);
    PCRules pairs(getCTRSRules(p.P).begin(), getCTRSRules(p.P).end());
    Minimality first = p.scheme.first;
    // When the shift does not apply, the mark M is lowered to A, so the problem in the failure
    // report makes no claim of minimality; other marks stay as they are.
    if (!applies && first == Minimality::M) first = Minimality::A;
    return DPProblem{PScheme{first, Minimality::Black}, plainPart(rules, p.R), plainPart(pairs, p.P)};
}

bool shiftApplies(const CDPProblem& p) {
    if (!getCTRSRules(p.Q).empty()) return false;
    for (const auto& r : getCTRSRules(p.R))
        if (!r.conds.empty() && !getCTRSRules(p.RI).contains(r)) return false;
    for (const auto& r : getCTRSRules(p.P))
        if (!r.conds.empty()) return false;
    return true;
}

support::Doc pPrint(const ShiftDPProcInfo& i) {
    using support::text;
    return text("\n\nShift to Dependency Pair Processor:") + text("\n-> Pairs:\n ") +
           framework::pPrintSet(getTRSRules(i.outProblem.P)) + text("\n-> Rules:\n ") +
           framework::pPrintSet(getTRSRules(i.outProblem.R));
}

support::Doc pPrint(const ShiftDPDontKnow&) { return support::text("\n\nShift to Dependency Pair Processor Failed"); }

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(ShiftDPProcessor, CDPProblem) {
    using namespace corvane;
    const CDPProblem& p = problem;
    const bool applies = shiftApplies(p);
    DPProblem out = shiftedProblem(p, applies);
    if (!applies) return framework::dontKnow<DPProblem>(ShiftDPDontKnow{p, std::move(out)}, p);
    return framework::singleP(ShiftDPProcInfo{p, out}, p, out);
}
