/*
 * Removes conditions from the rules of P, Q and R by solving them with a unifier. For each rule,
 * qualifyingCondition picks a condition and simplifyUnifiable applies its unifier to the rest,
 * until no condition qualifies. A rule whose chosen condition has no unifier is dropped, and the
 * processor gives up only when no rule changed.
 */
#include "corvane/Framework/Processor/SimpUnifCProcessor/SimpUnifCProcessor.hpp"

namespace corvane {

namespace {

bool meets(const std::set<OSVar>& a, const std::set<OSVar>& b) {
    for (const auto& x : a)
        if (b.contains(x)) return true;
    return false;
}

}  // namespace

std::optional<std::size_t> qualifyingCondition(support::Counter& counter, const OSPlainCTRS& r, const PCRule& rule) {
    const auto& cs = rule.conds;
    for (const auto& t : trs::toList(rule))
        if (hasNumber(t)) return std::nullopt;         // Unifiers have no case for numbers.
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const auto& s = cs[i].left;
        if (cs[i].kind != trs::CondKind::Reach || !trs::isLinear(s)) continue;
        // A left side that can still be narrowed with r is passed over, as syntactic unification
        // alone would not cover its rewrite steps.
        if (narrowableBy(counter, s, r)) continue;
        const auto xs = trs::vars(s);
        // The variables of the left side may occur in the left side of the rule, but not in its
        // right side, in another condition's left side, or in the right side of any condition,
        // this one included.
        bool shared = meets(xs, trs::vars(rule.rule.right));
        for (std::size_t j = 0; j < cs.size() && !shared; ++j)
            shared = (j != i && meets(xs, trs::vars(cs[j].left))) || meets(xs, trs::vars(cs[j].right));
        if (!shared) return i;
    }
    return std::nullopt;
}

std::optional<PCRule> simplifyUnifiable(support::Counter& counter, const OSPlainCTRS& r, PCRule rule) {
    // Each pass removes one condition, so the loop ends after at most as many passes as the rule
    // has conditions. Qualification is tested afresh because the substitution changes the terms.
    while (auto i = qualifyingCondition(counter, r, rule)) {
        auto sigma = trs::mgu(rule.conds[*i].left, rule.conds[*i].right);
        if (!sigma) return std::nullopt;
        auto inst = [&sigma](const PTerm& t) { return trs::applySigma(*sigma, t); };
        // For f(x) -> x with the condition g(y) ->* g(b), the unifier maps y to b and the rule
        // becomes f(x) -> x without conditions, provided g(y) cannot be narrowed.
        PCRule next{{inst(rule.rule.left), inst(rule.rule.right)}, {}};
        for (std::size_t j = 0; j < rule.conds.size(); ++j)
            if (j != *i) next.conds.push_back({trs::CondKind::Reach, inst(rule.conds[j].left), inst(rule.conds[j].right)});
        rule = std::move(next);
    }
    return rule;
}

support::Doc pPrint(const SimpUnifCProcInfo& i) {
    using support::text;
    support::Doc d = text("\n\nSimplifying Unifiable Condition Processor:") + conditionalBlocks(i.inProblem) +
                     text("\n->Transformed Pairs/Rules:");
    if (i.ucondpairs.empty()) return d + text("\n Empty");
    for (const auto& [from, to] : i.ucondpairs)
        d = d + text("\n->->Original Pair/Rule:\n ") + pPrint(from) + text("\n->-> Transformed Pair/Rule:\n ") +
            (to ? pPrint(*to) : text("Empty"));
    return d;
}

support::Doc pPrint(const SimpUnifCDontKnow&) { return support::text("\n\nSimplifying Unifiable Condition Processor Failed"); }

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(SimpUnifCProcessor, CDPProblem) {
    using namespace corvane;
    const CDPProblem& p = problem;
    support::Counter counter(conditionalCounterStart(p));
    std::vector<UnifChange> pairChanges, ruleChanges;
    auto simplifyAll = [&](const OSPlainCTRS& sys, std::vector<UnifChange>& changes) {
        PCRules kept;
        for (const auto& rule : getCTRSRules(sys)) {
            auto result = simplifyUnifiable(counter, p.R, rule);
            // An empty result is recorded as a change but not kept, which the report prints as
            // Empty; an unchanged rule is kept without a record.
            if (!result || !(*result == rule)) changes.emplace_back(rule, result);
            if (result) kept.insert(std::move(*result));
        }
        return withCRules(std::move(kept), sys);
    };
    OSPlainCTRS pairs = simplifyAll(p.P, pairChanges);
    OSPlainCTRS qs = simplifyAll(p.Q, pairChanges);
    OSPlainCTRS rules = simplifyAll(p.R, ruleChanges);
    if (pairChanges.empty() && ruleChanges.empty()) return framework::dontKnow<CDPProblem>(SimpUnifCDontKnow{p}, p);
    // Changing only pairs leaves the scheme alone; once a rule of R changes, its second part
    // becomes A.
    const PScheme scheme = ruleChanges.empty() ? p.scheme : PScheme{p.scheme.first, Minimality::A};
    const bool rulesChanged = !ruleChanges.empty();
    // From here on pairChanges holds the changes of all three systems, for the report.
    pairChanges.insert(pairChanges.end(), ruleChanges.begin(), ruleChanges.end());
    CDPProblem out{scheme, rulesChanged ? rules : p.R, p.RI, std::move(pairs), std::move(qs)};
    return framework::singleP(SimpUnifCProcInfo{p, std::move(pairChanges)}, p, std::move(out));
}
