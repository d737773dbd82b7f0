/*
 * Finds a conditional rule or pair with a condition that can't be met, and marks it as infeasible.
 * mace4UnsatStep tries the pairs of P and Q and the feasible rules of R, one attempt for each
 * condition that qualifies, and asks a model finder for a model that excludes the condition. On
 * success the candidate enters RI and leaves P and Q, while R stays as it is. Both processors run
 * this step and differ only in whether rewrite steps themselves count as strict.
 */
#include "corvane/Framework/Processor/MACE4UnsatProcessor/MACE4UnsatProcessor.hpp"

#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/ConditionalPairs.hpp"
#include "corvane/Framework/Processor/Shared/ModelAttempts.hpp"
#include "framework/Pretty.hpp"

namespace corvane {

using support::field;

void showsPrec(support::ShowWriter& w, int prec, const MACE4UnsatProcessor& t) {
    support::showRecord(w, prec, "MACE4UnsatProcessor", field("startSize", t.startSize), field("endSize", t.endSize));
}
void showsPrec(support::ShowWriter& w, int prec, const MACE4UnsatProcessor2& t) {
    support::showRecord(w, prec, "MACE4UnsatProcessor2", field("startSize", t.startSize), field("endSize", t.endSize));
}

namespace {

// R keeps its infeasible rules and RI records them, so the rules that still matter are the
// difference. A rule put into RI by one step is thereby gone from the theory of the next.
PCRules feasibleRules(const CDPProblem& p) {
    PCRules out;
    for (const auto& r : getCTRSRules(p.R))
        if (!getCTRSRules(p.RI).contains(r)) out.insert(r);
    return out;
}

}  // namespace

// The feasible rules are computed from the input problem, so the list still contains a rule that
// this very step found infeasible.
support::Doc pPrint(const MACE4UnsatProcInfo& i) {
    using support::text;
    const CDPProblem& p = i.inProblem;
    return text("\n\nRemoving Infeasible Rule/Pair:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getCTRSRules(p.P)) +
           text("\n-> QPairs:\n ") + framework::pPrintSet(getCTRSRules(p.Q)) + text("\n-> Feasible Rules:\n ") +
           framework::pPrintSet(feasibleRules(p)) + text("\n->MACE4 Output:\n ") + text(i.output);
}
support::Doc pPrint(const MACE4UnsatDontKnow&) { return support::text("\n\nRemoving Infeasible Rule/Pair"); }

// The theory of an attempt for candidate x and condition i: the feasible rules' steps, their
// closure, and the i-th condition (under the ones before it) turned into a strict relation that
// would close a cycle; everything but that formula (and, for strict steps, the candidate's own
// rule) is shared by all attempts.
framework::Proof<CDPProblem> mace4UnsatStep(bool strictSteps, const CDPProblem& p, const Mace4Run& run) {
    using R = MRelation;
    auto dontKnow = [&] { return framework::dontKnow<CDPProblem>(MACE4UnsatDontKnow{p}, p); };
    const PCRules feasible = feasibleRules(p);
    std::vector<trs::Sort> sorts;
    for (const auto& s : getOSSorts(p.R))
        if (!isBool(s)) sorts.push_back(s);
    if (sorts.empty()) return dontKnow();
    // Every feasible rule has to be written. If one were skipped, a model could ignore its steps
    // and seem to rule out a condition that those steps fulfil.
    for (const auto& r : feasible)
        if (!writableConditions(r)) return dontKnow();
    const std::set<OSSym> symbols = getTRSSymbols(p.R);

    // Collecting into a set means that a rule found in both P and Q is tried once.
    PCRules candidates = getCTRSRules(p.P);
    candidates.insert(getCTRSRules(p.Q).begin(), getCTRSRules(p.Q).end());
    candidates.insert(feasible.begin(), feasible.end());

    // The pieces are kept apart because steps is the one part that an attempt may have to rewrite;
    // the others are reused as they are.
    std::string closure, strict, steps, inclusion, tail, goals;
    for (std::size_t s = 0; s < sorts.size(); ++s) {
        closure += genReflexivity(R::ArrowStar) + genCompatibility(R::Arrow, R::ArrowStar, R::ArrowStar);
        if (strictSteps) closure += genCompatibility(R::Arrow, R::ArrowPlus, R::ArrowPlus);
        strict += genCompatibility(R::GTRSIM, R::SQSUPSET, R::SQSUPSET);
        // With strict steps each rewrite step decreases strictly, and ArrowPlus is available for
        // conditions that need at least one step. Otherwise a step is only weakly decreasing and
        // the strictness comes from the condition's formula.
        inclusion += strictSteps ? genInclusion(R::Arrow, {R::SQSUPSET}) + genInclusion(R::Arrow, {R::ArrowPlus})
                                 : genInclusion(R::Arrow, {R::GTRSIM});
        tail += genInclusion(R::SQSUPSET, {R::SQSUPSETStar}) + genCompatibility(R::SQSUPSET, R::SQSUPSETStar, R::SQSUPSETStar);
        goals += genWellFoundedness(R::SQSUPSETStar);
    }
    const std::string head = closure + strict + genCongruences(R::Arrow, symbols);
    for (const auto& r : feasible) steps += genReplacement(R::Arrow, r);

    std::vector<Attempt<PCRule>> attempts;
    for (const auto& x : candidates) {
        // A candidate without conditions gets no attempt, as there is nothing to refute.
        for (std::size_t i = 0; i < x.conds.size(); ++i) {
            // The conditions up to the i-th stand as premises and must read as reachability
            // over symbols whose contexts the theory closes the steps under.
            bool usable = true;
            for (std::size_t k = 0; k <= i && usable; ++k) {
                usable = writableCondition(x.conds[k].kind);
                for (const auto& f : trs::condSymbols(x.conds[k])) usable = usable && symbols.contains(f);
            }
            // Later values of i would include the same unusable condition among their premises, so
            // the candidate is finished. If the second of three conditions is unusable, only the
            // first is tried.
            if (!usable) break;
            const PCond& c = x.conds[i];
            std::vector<PCond> before(x.conds.begin(), x.conds.begin() + static_cast<std::ptrdiff_t>(i));
            if (!strictSteps) {
                // Conditions up to the i-th that one substitution meets hold at some point of
                // every model: the strict formula fails there, so no model exists.
                std::vector<std::pair<PTerm, PTerm>> sides;
                for (std::size_t k = 0; k <= i; ++k) sides.emplace_back(x.conds[k].left, x.conds[k].right);
                // This goes on to the next condition instead of stopping, because a further
                // condition may make the joint unification fail.
                if (jointlyUnifiable(sides)) continue;
                // The sides are swapped on purpose. A condition from a to b gives b SQSUPSET a; if
                // a did rewrite to b, the weak steps composed with it would give a SQSUPSET a,
                // which well-foundedness forbids.
                PCRule strictness{{c.right, c.left}, std::move(before)};
                attempts.push_back({[&, strictness] { return checkedModel(run, head + steps + inclusion + genReplacement(R::SQSUPSET, strictness) + tail, goals); },
                                    x});
                continue;
            }
            // Here the cycle becomes strict only through a rewrite step. Sides that unify can meet
            // the condition in zero steps, which would leave no strict part, so such conditions
            // are passed over.
            if (c.kind != trs::CondKind::Reach || trs::unifies(c.left, c.right)) continue;
            PCRule weak{{c.right, c.left}, std::move(before)};
            std::optional<PCRule> replaced;
            // Since the sides don't unify, meeting the condition takes at least one step, and the
            // rule may demand ReachPlus in place of Reach. This concerns feasible rules only, as a
            // pair outside them has no replacement formula in steps.
            if (feasible.contains(x)) {
                PCRule plus = x;
                plus.conds[i].kind = trs::CondKind::ReachPlus;
                replaced = plus;
            }
            attempts.push_back({[&, x, weak, replaced] {
                                    std::string own = steps;
                                    // The steps are written anew from a copy of the feasible rules
                                    // in which the changed rule stands for x. Keeping the original
                                    // as well would allow its steps under the weaker condition.
                                    if (replaced) {
                                        PCRules rules = feasible;
                                        rules.erase(x);
                                        rules.insert(*replaced);
                                        own.clear();
                                        for (const auto& r : rules) own += genReplacement(R::Arrow, r);
                                    }
                                    return checkedModel(run, head + own + inclusion + genReplacement(R::GTRSIM, weak) + tail, goals);
                                },
                                x});
        }
    }
    auto found = getSolution(attempts);
    if (!found) return dontKnow();
    const PCRule& x = found->first;
    PCRules ri = getCTRSRules(p.RI), keptP = getCTRSRules(p.P), keptQ = getCTRSRules(p.Q);
    // The candidate enters RI whichever set it came from. Erasing it from a set that lacks it does
    // nothing, so its origin need not be known.
    ri.insert(x);
    keptP.erase(x);
    keptQ.erase(x);
    CDPProblem q{p.scheme, p.R, withCRules(std::move(ri), p.RI), trs::setCTRSRules(std::move(keptP), p.P),
                 trs::setCTRSRules(std::move(keptQ), p.Q)};
    return framework::singleP(MACE4UnsatProcInfo{p, std::move(found->second)}, p, std::move(q));
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(MACE4UnsatProcessor, CDPProblem) {
    return corvane::mace4UnsatStep(false, problem, corvane::mace4Run(corvane::mace4UnsatSeconds, tag.startSize, tag.endSize));
}
CORVANE_PROCESSOR_APPLY(MACE4UnsatProcessor2, CDPProblem) {
    return corvane::mace4UnsatStep(true, problem, corvane::mace4Run(corvane::mace4UnsatSeconds, tag.startSize, tag.endSize));
}
