/*
 * Performs one removal-triple step on a conditional dependency-pair problem: it seeks a polynomial
 * interpretation that orients one rule of P or Q strictly and the others weakly, then removes that
 * rule. cRPStep builds a base signature, and weakConstraint extends it through a builder with the
 * fresh symbols of the method that the interpretation shape selects. Those symbols must be
 * numbered after the problem's own and after delta, so the counter is set up before any constraint
 * is built. The problem stored for printing carries the fresh symbols, while the resulting problem
 * does not.
 */
#include "corvane/Framework/Processor/RPProcessor/Conditional.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace corvane {

namespace {

using Problem = CDPProblem;

// Searching with rfind from position 0 can match only at the start, so this is a prefix test:
// lambda12 passes, mylambda does not.
bool isLambda(const OSSym& f) { return getName(f).rfind("lambda", 0) == 0; }
bool isPQVar(const OSSym& f) {
    const std::string& n = getName(f);
    return n.rfind("pvar", 0) == 0 || n.rfind("qvar", 0) == 0;
}
// The fresh symbols of the method the shape chooses, by name: the multipliers, with the margin.
bool isFresh(rp::Interpretation shape, const OSSym& f) {
    // delta is recognised by its full name whatever the shape, because cRPStep creates it for all
    // of them.
    if (getName(f) == "delta") return true;
    return shape == rp::Interpretation::Linear ? isLambda(f) : isPQVar(f);
}

// cRPStep calls this before the fresh symbols exist; pPrint calls it on the stored problem, where
// addNewSymbols has added them to P, and so gets the larger set.
std::set<OSSym> signatureOf(std::initializer_list<const OSPlainCTRS*> systems) {
    std::set<OSSym> out;
    for (const auto* s : systems)
        for (const auto& f : getTRSSymbols(*s)) out.insert(f);
    return out;
}

// A conditional rule as the plain rules whose sides the constraints interpret.
std::vector<PRule> sides(const std::vector<PCRule>& rules) {
    // A rule with two conditions gives three plain rules: its own, then one for each condition in
    // order. The result serves the interpretable checks only; the constraints are built from the
    // conditional rules themselves.
    std::vector<PRule> out;
    for (const auto& r : rules) {
        out.push_back(r.rule);
        for (const auto& c : r.conds) out.push_back(trs::fromCondToRule(c));
    }
    return out;
}

// A rule whose left-hand side is a variable has no root for the fresh symbols to copy.
bool rooted(const std::vector<PCRule>& rules) {
    // An empty list passes, so a problem without weak rules is not turned away by this test.
    return std::all_of(rules.begin(), rules.end(), [](const PCRule& r) { return r.rule.left.isF(); });
}

// The weak constraint of conditional rules by the shape's method, with the fresh symbols made.
rp::WithSymbols<OSSym> weakConstraint(const RPSettings& s, support::Counter& counter, const OSSym& delta,
                                      const rp::Builder<OSSym>& builder, const std::vector<PCRule>& rules) {
    // Arbitrary leaves the switch and reaches the last return, the one method that is not given
    // delta. The caller must keep the returned symbols as well as the constraint, since the
    // monotony constraint and the printed interpretation both need them.
    switch (s.interpretation) {
    case rp::Interpretation::Linear:
        return rp::weakConstrCompCRulesFarkas(counter, s.dimension, delta, builder, rules);
    case rp::Interpretation::Simple:
    case rp::Interpretation::SimpleMixed:
        return rp::weakConstrCompCRulesFreshPQ(counter, s.dimension, delta, builder, rules);
    case rp::Interpretation::Arbitrary:
        break;
    }
    return rp::weakConstrCompCRulesZHomog(counter, s.dimension, builder, rules);
}

// Works on its own copy of the problem and adds the symbols to the defined symbols of P, which is
// how pPrint later finds them when it rebuilds the signature.
Problem addNewSymbols(Problem p, const std::vector<OSSym>& symbols) {
    std::set<OSSym> defined = getTRSDSymbols(p.P);
    defined.insert(symbols.begin(), symbols.end());
    p.P = trs::setTRSDSymbols(std::move(defined), std::move(p.P));
    return p;
}

framework::Proof<Problem> dontKnow(const Problem& p) { return framework::dontKnow<Problem>(RPDontKnow<Problem>{p}, p); }

}  // namespace

framework::Proof<Problem> cRPStep(const RPSettings& s, const Problem& p) {
    // P and Q are merged into one set, so a rule that occurs in both is oriented once and, if
    // chosen, leaves both.
    PCRules pairSet = getCTRSRules(p.P);
    pairSet.insert(getCTRSRules(p.Q).begin(), getCTRSRules(p.Q).end());
    const std::vector<PCRule> pairs(pairSet.begin(), pairSet.end());
    if (pairs.empty()) return dontKnow(p);
    const std::vector<PCRule> weakRules = removalTripleRules(p);
    if (!rooted(pairs) || !rooted(weakRules)) return dontKnow(p);

    const std::set<OSSym> symbols = signatureOf({&p.R, &p.P, &p.Q});
    const auto base = rp::polyIntSig(s.dimension, s.interpretation, symbols);
    if (!base || !interpretable(s.dimension, *base, sides(pairs)) || !interpretable(s.dimension, *base, sides(weakRules)))
        return dontKnow(p);
    // Gives the interpretation of the problem's symbols plus the extra ones a method asks for. It
    // extends a copy of the base, so one attempt never sees the symbols of another, and insert
    // leaves an existing base entry as it is. If the extra symbols have no signature, the builder
    // gives none at all.
    const rp::Builder<OSSym> builder = [&](const std::vector<OSSym>& extra) -> std::optional<rp::InterpretationMap<OSSym>> {
        if (extra.empty()) return *base;
        std::set<OSSym> more(extra.begin(), extra.end());
        auto entries = rp::polyIntSig(s.dimension, s.interpretation, more);
        if (!entries) return std::nullopt;
        rp::InterpretationMap<OSSym> out = *base;
        out.insert(entries->begin(), entries->end());
        return out;
    };

    // The margin: a constant numbered after every symbol, the fresh symbols after it.
    std::int64_t top = -1;
    for (const auto& f : symbols) top = std::max(top, getId(f));
    // An existing symbol serves as the template for delta, with its number, name and arity
    // replaced. This needs at least one symbol; the returns above have already dealt with an empty
    // list of pairs and with variables as left-hand sides.
    const OSSym delta = setFArity(0, setName(trs::Name("delta"), setId(top + 1, *symbols.begin())));
    const auto shape = s.interpretation;
    // If the highest number is 6, delta takes 7 and the counter starts at 8, so fresh symbols
    // collide with neither.
    support::Counter counter(top + 2);
    const auto [wRules, rulesFresh] = weakConstraint(s, counter, delta, builder, weakRules);
    const rp::Constraint positive = rp::grConstantSymbol(s.dimension, shape, delta, 0);
    // Every attempt restarts its numbering here. Two attempts may use the same numbers because
    // each is solved as a constraint of its own, but neither may reuse those of rulesFresh, which
    // enter each attempt through wRules.
    const std::int64_t afterRules = counter.peek();

    // The fresh symbols of an attempt, known once it has run.
    std::vector<std::vector<OSSym>> freshOf(pairs.size());
    std::vector<RPAttempt<std::size_t>> attempts;
    for (std::size_t k = 0; k < pairs.size(); ++k)
        attempts.emplace_back(
            [&, k]() -> std::optional<RPModel> {
                std::vector<PCRule> others;
                for (std::size_t j = 0; j < pairs.size(); ++j)
                    if (j != k) others.push_back(pairs[j]);
                support::Counter next(afterRules);
                auto [wOthers, othersFresh] = weakConstraint(s, next, delta, builder, others);
                const std::vector<PCRule> strict{pairs[k]};
                // Both strict methods receive the base signature and neither the builder nor the
                // counter, so the strict pair adds no fresh symbols to record.
                rp::Constraint sx = shape == rp::Interpretation::Arbitrary
                                        ? rp::strictConstrCompCRulesZHomog(s.dimension, *base, strict)
                                        : rp::strictConstrCompCRules(s.dimension, *base, strict);
                // The slot outlives the attempt. Once a solution is found for k, slot k has been
                // filled and supplies the symbols for addNewSymbols.
                std::vector<OSSym>& fresh = freshOf[k];
                fresh = {delta};
                fresh.insert(fresh.end(), rulesFresh.begin(), rulesFresh.end());
                fresh.insert(fresh.end(), othersFresh.begin(), othersFresh.end());
                std::vector<OSSym> multipliers;
                // delta is in fresh but has none of the prefixes, so the monotony constraint does
                // not cover it.
                for (const auto& f : fresh)
                    if (shape == rp::Interpretation::Linear ? isLambda(f) : isPQVar(f)) multipliers.push_back(f);
                // positive and wRules are shared by all attempts and must be copied here; only the
                // parts built in this attempt may be moved.
                rp::Constraint c = rp::Constraint::And(
                    rp::Constraint::And(rp::Constraint::And(rp::Constraint::And(positive, std::move(wOthers)), std::move(sx)),
                                        wRules),
                    rp::constrCMonotony(s.dimension, shape, multipliers));
                return solve(s.coefficients, s.maxbound, c);
            },
            k);
    auto found = getSolution(attempts);
    if (!found) return dontKnow(p);
    const std::size_t k = found->first;
    // This refers to the element in pairs, not to one in the sets edited below, so it stays valid
    // through both erases.
    const PCRule& removed = pairs[k];
    Problem q = p;
    PCRules keptP = getCTRSRules(p.P), keptQ = getCTRSRules(p.Q);
    keptP.erase(removed);
    keptQ.erase(removed);
    q.P = trs::setCTRSRules(std::move(keptP), std::move(q.P));
    q.Q = trs::setCTRSRules(std::move(keptQ), std::move(q.Q));
    // Only the info gets the extended problem. q was copied from p, so the next step starts
    // without delta or multipliers and can number its own from the symbols it finds.
    CRPProcInfo<Problem> info{s, addNewSymbols(p, freshOf[k]), PCRules(weakRules.begin(), weakRules.end()),
                              std::move(found->second)};
    return framework::singleP(std::move(info), p, std::move(q));
}

support::Doc pPrint(const CRPProcInfo<Problem>& i) {
    using support::text;
    const auto& p = i.inProblem;
    const auto& s = i.settings;
    // The values found name the fresh symbols too; they are read for all, shown for the others.
    const std::set<OSSym> all = signatureOf({&p.R, &p.P, &p.Q});
    const std::vector<OSSym> list(all.begin(), all.end());
    std::vector<OSSym> shown;
    for (const auto& f : list)
        if (!isFresh(s.interpretation, f)) shown.push_back(f);
    // The mapping is read over the full list, and the filter affects only what is displayed: with
    // the Linear shape and the symbols f, delta and lambda8, only f is shown.
    auto sig = rp::polyIntSig(s.dimension, s.interpretation, all);
    const auto solved = sig ? rp::solToPolyInt(list, i.mapping, *sig) : rp::InterpretationMap<OSSym>{};
    return text("\n\nRemoval Triple Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getCTRSRules(p.P)) +
           text("\n-> QPairs:\n ") + framework::pPrintSet(getCTRSRules(p.Q)) + text("\n-> Rules:\n ") +
           framework::pPrintSet(getCTRSRules(p.R)) + text("\n-> Usable rules:\n ") + framework::pPrintSet(i.usableCR) +
           text("\n->Interpretation type:\n ") + rp::pPrint(s.interpretation) + text("\n->Coefficients:\n ") +
           rp::pPrint(s.coefficients) + text("\n->Dimension:\n " + std::to_string(s.dimension)) +
           text("\n->Bound:\n " + std::to_string(s.maxbound)) + text("\n->Interpretation:\n ") +
           showPolyInt(shown, solved);
}

support::Doc pPrint(const RPDontKnow<Problem>&) { return support::text("\n\nRemoval Triple Processor Failed"); }

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(RPProcessor, CDPProblem) {
    return corvane::cRPStep(corvane::rpSettings(tag), problem);
}
