// The semantic removal triple of conditional problems: the needed rules (reached from the
// right-hand sides of the pairs) make one step relation, contained in the weak part; the usable
// rules of the conditions make another, whose reflexive-transitive closure reads the conditions.
// The rules shown infeasible (RI) enter no theory.

#include <utility>
#include <vector>

#include "Theory.hpp"
#include "corvane/Framework/Processor/MACE4RPProcessor/MACE4RPProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ModelAttempts.hpp"
#include "corvane/Framework/Processor/Shared/RemovalTripleRules.hpp"

namespace corvane {

support::Doc pPrint(const MACE4CRPProcInfo& i) {
    using support::text;
    return text("\n\nSemantic Removal Triple Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getCTRSRules(i.inProblem.P)) +
           text("\n-> Rules:\n ") + framework::pPrintSet(getCTRSRules(i.inProblem.R)) + text("\n-> Usable rules:\n ") +
           framework::pPrintSet(i.usableCR) + text("\n-> Needed rules:\n ") + framework::pPrintSet(i.neededCR) +
           text("\n->Mace4 Output:\n ") + text(i.output);
}
support::Doc pPrint(const MACE4RPDontKnow<CDPProblem>&) { return support::text("\n\nSemantic Removal Triple Processor Failed"); }

// Looks for a model in which one pair x of P or Q decreases strictly while the other pairs and the
// needed rules decrease weakly, then removes x from both sets. Each candidate pair gets an attempt
// of its own. The answer is don't know if there are no pairs, no proper sort for them, a condition
// that cannot be written, or no model.
framework::Proof<CDPProblem> mace4CRPStep(const MACE4RPProcessor& tag, const CDPProblem& p, const Mace4Run& run) {
    using R = MRelation;
    auto dontKnow = [&] { return framework::dontKnow<CDPProblem>(MACE4RPDontKnow<CDPProblem>{p}, p); };
    PCRules feasible;
    for (const auto& r : getCTRSRules(p.R))
        if (!getCTRSRules(p.RI).contains(r)) feasible.insert(r);
    // From here on the feasible rules stand for R, but the resulting problem still carries p.R and
    // p.RI unchanged.
    const OSPlainCTRS rp = trs::setCTRSRules(feasible, p.R);

    const std::vector<PCRule> pairsP(getCTRSRules(p.P).begin(), getCTRSRules(p.P).end());
    const std::vector<PCRule> pairsQ(getCTRSRules(p.Q).begin(), getCTRSRules(p.Q).end());
    const std::vector<trs::Sort> pairSorts = mace4rp::sortsMissingFrom(getOSSorts(p.P), getOSSorts(rp));
    std::vector<trs::Sort> ruleSorts;
    for (const auto& s : getOSSorts(rp))
        if (!isBool(s)) ruleSorts.push_back(s);
    if ((pairsP.empty() && pairsQ.empty()) || !mace4rp::hasProperSort(pairSorts)) return dontKnow();

    // Only under Minimality::M with mace4needed set are the rules cut down; otherwise needed and
    // usable both hold every feasible rule.
    const bool restricted = getPSchemeFromProblem(p).first == Minimality::M && tag.mace4needed;
    std::vector<PCRule> needed(feasible.begin(), feasible.end()), usable = needed;
    if (restricted) {
        PCRules pairs = getCTRSRules(p.P);
        pairs.insert(getCTRSRules(p.Q).begin(), getCTRSRules(p.Q).end());
        needed = getCNeededRules(pairs, rp);
        // A chain takes a Q pair only where its conditions hold, so the rules that establish
        // them must be steps of the model as those of P's conditions are.
        std::vector<PCRule> start = pairsP;
        start.insert(start.end(), pairsQ.begin(), pairsQ.end());
        // Needed rules have conditions too, so the rules that establish those must be usable as
        // well.
        start.insert(start.end(), needed.begin(), needed.end());
        usable = getCUsableRules(start, rp);
    }

    // The greatest symbol and variable are noted across P, Q and the feasible rules, variables of
    // conditions included, so that pi and the projection variables are new to all of them.
    mace4rp::Greatest symbol, variable;
    std::optional<OSVar> templ;
    for (const OSPlainCTRS* sys : {&p.Q, &p.P, &rp}) {
        symbol.noteAll(getTRSSymbols(*sys));
        symbol.noteAll(getTRSRels(*sys));
        variable.noteAll(getTRSVariables(*sys));
        for (const auto& r : getCTRSRules(*sys)) variable.noteAll(trs::cRuleVars(r));
        if (!getTRSVariables(*sys).empty() && (!templ || *templ < *getTRSVariables(*sys).rbegin()))
            templ = *getTRSVariables(*sys).rbegin();
    }
    const OSSym pi = mace4rp::projectionSymbol(symbol.next(), getOSSorts(rp));
    const std::vector<PCRule> projections =
        trs::genPiCRules(pi, mace4rp::projectionVariables(variable.next(), templ, getOSSorts(rp)));
    auto withProjections = [&](std::vector<PCRule> rules) {
        // Leaving rules out is sound only if the order also copes with the projection rules of pi,
        // so a cut-down list gets them. A list that still holds every feasible rule goes without.
        if (restricted && rules.size() < feasible.size()) rules.insert(rules.end(), projections.begin(), projections.end());
        return rules;
    };
    const std::vector<PCRule> neededT = withProjections(needed), usableT = withProjections(usable);

    // Every condition written must read as reachability, and reachability needs its closure.
    bool conditional = false;
    for (const auto* rs : {&neededT, &usableT, &pairsP, &pairsQ})
        for (const auto& r : *rs) {
            if (!writableConditions(r)) return dontKnow();
            conditional = conditional || !r.conds.empty();
        }
    // The ArrowStar axioms are written once for each rule sort, so with no such sort a condition
    // would use a relation that nothing describes.
    if (conditional && ruleSorts.empty()) return dontKnow();

    // The step relations are closed under the contexts of every symbol their rules and the
    // pairs can build.
    std::set<OSSym> arrowSymbols = getTRSSymbols(rp), stepSymbols = getTRSSymbols(rp);
    arrowSymbols.insert(pi);
    stepSymbols.insert(pi);
    // Needed steps also happen inside the terms of pairs, so their congruences cover the symbols
    // of P and Q. Steps for conditions need only those of the rules, of pi and of the conditions
    // themselves.
    for (const OSPlainCTRS* sys : {&p.P, &p.Q}) stepSymbols.merge(getTRSSymbols(*sys));
    for (const auto* rs : {&pairsP, &pairsQ, &usableT, &neededT})
        for (const auto& r : *rs) {
            stepSymbols.merge(trs::cruleSymbols(r));
            for (const auto& c : r.conds) arrowSymbols.merge(trs::condSymbols(c));
        }

    // Head and tail are shared by all attempts, which put their own pair axioms between them; the
    // goals ask that the closure of the strict order be well-founded.
    std::string head, tail, goals;
    for (std::size_t s = 0; s < ruleSorts.size(); ++s)
        head += genReflexivity(R::ArrowStar) + genCompatibility(R::Arrow, R::ArrowStar, R::ArrowStar);
    // These let a weak step be absorbed by the step after it: a rule step or weak pair before a
    // strict pair still counts as strict. A chain that used x infinitely often would thus descend
    // strictly without end.
    for (std::size_t s = 0; s < pairSorts.size(); ++s)
        head += genCompatibility(R::GTRSIM, R::SQSUPSET, R::SQSUPSET) + genCompatibility(R::SUCCEQ, R::SQSUPSET, R::SQSUPSET) +
                genCompatibility(R::GTRSIM, R::SUCCEQ, R::GTRSIM);
    head += genCongruences(R::Arrow, arrowSymbols) + genCongruences(R::NArrow, stepSymbols);
    for (const auto& r : usableT) head += genReplacement(R::Arrow, r);
    for (const auto& r : neededT) head += genReplacement(R::NArrow, r);
    for (std::size_t s = 0; s < pairSorts.size(); ++s) head += genInclusion(R::NArrow, {R::GTRSIM});
    for (std::size_t s = 0; s < pairSorts.size(); ++s) {
        tail += genInclusion(R::SQSUPSET, {R::SQSUPSETStar}) + genCompatibility(R::SQSUPSET, R::SQSUPSETStar, R::SQSUPSETStar);
        goals += genWellFoundedness(R::SQSUPSETStar);
    }

    std::vector<PCRule> candidates = pairsP;
    for (const auto& q : pairsQ)
        if (!getCTRSRules(p.P).contains(q)) candidates.push_back(q);   // The same theory twice finds nothing new.
    // The theory is written and checked only when an attempt runs. Attempts refer to head, tail
    // and goals by reference, so they must run before this function returns; x is copied.
    std::vector<Attempt<PCRule>> attempts;
    for (const auto& x : candidates)
        // A pair whose sides unify together with those of its conditions is strict in no model.
        if (!jointlyUnifiable(x, x.conds.size())) attempts.push_back({[&, x] {
                                std::string a = head + genReplacement(R::SQSUPSET, x);
                                // x is skipped in both sets, so a pair that P and Q share is not
                                // stated as weak as well.
                                for (const auto* rs : {&pairsP, &pairsQ})
                                    for (const auto& y : *rs)
                                        if (y != x) a += genReplacement(R::SUCCEQ, y);
                                return checkedModel(run, a + tail, goals);
                            },
                            x});
    auto found = getSolution(attempts);
    if (!found) return dontKnow();
    const PCRule& x = found->first;
    // Erasing x where it is absent changes nothing, and it came from at least one of the sets, so
    // the new problem has fewer pairs.
    PCRules keptP = getCTRSRules(p.P), keptQ = getCTRSRules(p.Q);
    keptP.erase(x);
    keptQ.erase(x);
    CDPProblem q{p.scheme, p.R, p.RI, trs::setCTRSRules(std::move(keptP), p.P), trs::setCTRSRules(std::move(keptQ), p.Q)};
    MACE4CRPProcInfo info{p, PCRules(usable.begin(), usable.end()), PCRules(needed.begin(), needed.end()),
                          std::move(found->second)};
    return framework::singleP(std::move(info), p, std::move(q));
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(MACE4RPProcessor, CDPProblem) {
    return corvane::mace4CRPStep(tag, problem, corvane::mace4Run(corvane::mace4Seconds, tag.startSize, tag.endSize));
}
