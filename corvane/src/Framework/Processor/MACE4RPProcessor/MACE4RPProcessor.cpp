/*
 * Removes a pair from a rewriting problem once a model finder has made that pair strictly
 * decreasing in a well-founded relation. mace4RPStep writes the theory as text: head and tail are
 * shared, the formulas of the pairs go between them, and goals asks for well-foundedness. Each
 * attempt assembles its text and calls the finder only when it runs, and getSolution picks the
 * attempt whose model is used. R is never changed; without a model the step answers dontKnow.
 */
#include "corvane/Framework/Processor/MACE4RPProcessor/MACE4RPProcessor.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "Theory.hpp"
#include "corvane/Framework/Processor/Shared/ModelAttempts.hpp"

namespace corvane {

using support::field;

void showsPrec(support::ShowWriter& w, int prec, const MACE4RPProcessor& t) {
    support::showRecord(w, prec, "MACE4RPProcessor", field("startSize", t.startSize), field("endSize", t.endSize),
                        field("mace4needed", t.mace4needed), field("web", t.web));
}

// The theory is built from the rules T (the usable rules, with the two projection rules when
// some rule is not usable under minimality) and the pairs; every attempt shares all of it but
// the formulas of the pairs.
template <class P>
framework::Proof<P> mace4RPStep(const MACE4RPProcessor& tag, const P& p, const Mace4Run& run) {
    using R = MRelation;
    constexpr bool innermost = std::is_same_v<P, IDPProblem>;
    auto dontKnow = [&] { return framework::dontKnow<P>(MACE4RPDontKnow<P>{p}, p); };
    const auto& rules = getTRSRules(p.R);
    // The pairs are copied into a vector because an attempt is identified by an index into it; the
    // loops below rely on this order staying fixed.
    const std::vector<PRule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    const std::vector<trs::Sort> pairSorts = mace4rp::sortsMissingFrom(getOSSorts(p.P), getOSSorts(p.R));
    if (pairs.empty() || !mace4rp::hasProperSort(pairSorts)) return dontKnow();

    // Usable rules may replace all of R for innermost problems, or under minimality when the tag
    // asks for it. Otherwise the theory must contain every rule of R.
    const bool restricted = innermost || (getPSchemeFromProblem(p).first == Minimality::M && tag.mace4needed);
    const std::vector<PRule> usable = restricted ? getUsableRules(p.P, p.R) : std::vector<PRule>(rules.begin(), rules.end());
    std::vector<PRule> theoryRules = usable;
    // Under minimality, leaving out rules is paid for by the two projection rules. When all rules
    // are usable nothing was left out, and innermost problems do without them.
    if (!innermost && restricted && usable.size() < rules.size()) {
        mace4rp::Greatest symbol, variable;
        std::optional<OSVar> templ;
        // Both declared and occurring symbols and variables are noted, so the identifiers chosen
        // below are above all of them. With 17 as the greatest symbol identifier the projection
        // symbol gets 18; with no symbol at all it gets 0.
        for (const auto* sys : {&p.P, &p.R}) {
            symbol.noteAll(getTRSSymbols(*sys));
            symbol.noteAll(getTRSRels(*sys));
            variable.noteAll(getTRSVariables(*sys));
            for (const auto& r : getTRSRules(*sys)) {
                symbol.noteAll(trs::ruleSymbols(r));
                variable.noteAll(trs::ruleVars(r));
            }
            if (!getTRSVariables(*sys).empty() && (!templ || *templ < *getTRSVariables(*sys).rbegin()))
                templ = *getTRSVariables(*sys).rbegin();
        }
        OSSym pi = mace4rp::projectionSymbol(symbol.next(), getOSSorts(p.R));
        for (auto& r : trs::genPiRules(pi, mace4rp::projectionVariables(variable.next(), templ, getOSSorts(p.R))))
            theoryRules.push_back(std::move(r));
    }

    // Taken from theoryRules rather than usable, so the projection symbol, when present, gets its
    // congruence formulas too.
    std::set<OSSym> symbols;
    for (const auto& r : pairs) symbols.merge(trs::ruleSymbols(r));
    for (const auto& r : theoryRules) symbols.merge(trs::ruleSymbols(r));

    std::string head, tail, goals;
    for (std::size_t s = 0; s < pairSorts.size(); ++s)
        head += genCompatibility(R::GTRSIM, R::SQSUPSET, R::SQSUPSET) + genCompatibility(R::SUCCEQ, R::SQSUPSET, R::SQSUPSET) +
                genCompatibility(R::GTRSIM, R::SUCCEQ, R::GTRSIM);
    head += genCongruences(R::Arrow, symbols);
    for (const auto& r : theoryRules) head += genReplacement(R::Arrow, r);
    for (std::size_t s = 0; s < pairSorts.size(); ++s) head += genInclusion(R::Arrow, {R::GTRSIM});
    for (std::size_t s = 0; s < pairSorts.size(); ++s) {
        tail += genInclusion(R::SQSUPSET, {R::SQSUPSETStar}) + genCompatibility(R::SQSUPSET, R::SQSUPSETStar, R::SQSUPSETStar);
        goals += genWellFoundedness(R::SQSUPSETStar);
    }

    // A pair whose sides unify is equal to itself at some point of every model, so no model
    // makes it strict: the finder would search to its time limit for nothing.
    auto strictPossible = [](const PRule& r) { return !trs::unifies(r.left, r.right); };
    // The closures hold head, tail, goals, pairs and run by reference, so these must stay alive
    // and unchanged until getSolution returns.
    std::vector<Attempt<std::size_t>> attempts;
    if (tag.web && std::all_of(pairs.begin(), pairs.end(), strictPossible)) {
        attempts.push_back({[&] {
                                std::string a = head;
                                for (const auto& q : pairs) a += genReplacement(R::SQSUPSET, q);
                                return checkedModel(run, a + tail, goals);
                            },
                            pairs.size()});
    } else if (!tag.web) {
        // One attempt for each pair that can be strict. With three pairs and k = 1, pairs[1] is
        // written with SQSUPSET while pairs[0] and pairs[2] are written with SUCCEQ. The index is
        // captured by value since the loop variable changes before the attempt runs.
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            if (!strictPossible(pairs[k])) continue;
            attempts.push_back({[&, k] {
                                    std::string a = head + genReplacement(R::SQSUPSET, pairs[k]);
                                    for (std::size_t j = 0; j < pairs.size(); ++j)
                                        if (j != k) a += genReplacement(R::SUCCEQ, pairs[j]);
                                    return checkedModel(run, a + tail, goals);
                                },
                                k});
        }
    }
    auto found = getSolution(attempts);
    if (!found) return dontKnow();
    PRules kept;
    for (std::size_t j = 0; j < pairs.size(); ++j)
        if (j != found->first) kept.insert(pairs[j]);
    P q = p;
    q.P = trs::setTRSRules(std::move(kept), std::move(q.P));
    // The report receives the usable rules without the projection rules, which belong to the
    // theory only.
    MACE4RPProcInfo<P> info{p, PRules(usable.begin(), usable.end()), std::move(found->second)};
    return framework::singleP(std::move(info), p, std::move(q));
}

// The template is defined in this source file, so a further problem class needs its own
// instantiation here.
template framework::Proof<DPProblem> mace4RPStep(const MACE4RPProcessor&, const DPProblem&, const Mace4Run&);
template framework::Proof<IDPProblem> mace4RPStep(const MACE4RPProcessor&, const IDPProblem&,
                                                             const Mace4Run&);

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(MACE4RPProcessor, DPProblem) {
    return corvane::mace4RPStep(tag, problem, corvane::mace4Run(corvane::mace4Seconds, tag.startSize, tag.endSize));
}
CORVANE_PROCESSOR_APPLY(MACE4RPProcessor, IDPProblem) {
    return corvane::mace4RPStep(tag, problem, corvane::mace4Run(corvane::mace4Seconds, tag.startSize, tag.endSize));
}
