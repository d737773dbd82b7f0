/*
 * Applies the subterm criterion to conditional problems marked M, treating the pairs of P and Q
 * together. Candidate projections are computed from the bare rules, then tried one after another
 * until applyPrj accepts one. The strict pairs it reports are removed from both P and Q, while R
 * stays unchanged.
 */
#include "corvane/Framework/Processor/SubNCollProcessor/Conditional.hpp"

namespace corvane {

namespace {

support::Doc pPrintSubterm(const SubNCollProcInfo<CDPProblem>& i) {
    using support::text;
    return text("\n\nSubterm Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getCTRSRules(i.inProblem.P)) +
           text("\n-> QPairs:\n ") + framework::pPrintSet(getCTRSRules(i.inProblem.Q)) + text("\n-> Rules:\n ") +
           framework::pPrintSet(getCTRSRules(i.inProblem.R)) + text("\n->Projection:\n") + pPrintProjection(i.prj);
}

PCRules without(const PCRules& pairs, const PRules& strict) {
    PCRules out;
    for (const auto& pair : pairs)
        if (!strict.contains(pair.rule)) out.insert(out.end(), pair);
    return out;
}

}  // namespace

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(SubNCollProcessor, CDPProblem) {
    using namespace corvane;
    if (getPSchemeFromProblem(problem).first != Minimality::M)
        return framework::dontKnow<Output>(SubNCollMinimalDontKnow<CDPProblem>{problem}, problem);
    const auto& pairs = getCTRSRules(problem.P);
    const auto& qPairs = getCTRSRules(problem.Q);
    // The candidates follow P then Q; every pair of either is tested once.
    std::vector<PRule> candidates;
    for (const auto* s : {&pairs, &qPairs})
        for (const auto& pair : *s) candidates.push_back(pair.rule);
    // Merging into a set removes a pair that P and Q share, whereas the candidate list above keeps
    // both copies.
    PCRules all = pairs;
    all.insert(qPairs.begin(), qPairs.end());
    std::vector<PRule> tested;
    for (const auto& pair : all) tested.push_back(pair.rule);

    auto candidateMap = getValidPrjsP<OSSym, OSVar>({}, candidates);
    // Without a candidate map there is nothing to enumerate, so the processor gives up before any
    // projection is tried.
    if (!candidateMap) return framework::dontKnow<Output>(SubNCollDontKnow<CDPProblem>{problem}, problem);
    ProjectionSearch<OSSym> search(*candidateMap);
    // The first projection that applyPrj accepts ends the search; later ones are not compared for
    // a better result.
    while (auto pi = search.next()) {
        auto found = applyPrj<OSSym, OSVar>(*pi, tested);
        if (!found) continue;
        CDPProblem q = problem;
        // One strict set filters both components, so a pair present in P and Q leaves both at
        // once.
        q.P = trs::setCTRSRules(without(pairs, found->second), std::move(q.P));
        q.Q = trs::setCTRSRules(without(qPairs, found->second), std::move(q.Q));
        framework::SomeInfo info(SubNCollProcInfo<CDPProblem>{problem, std::move(found->first)}, pPrintSubterm);
        return framework::singleP(std::move(info), problem, std::move(q));
    }
    return framework::dontKnow<Output>(SubNCollDontKnow<CDPProblem>{problem}, problem);
}
