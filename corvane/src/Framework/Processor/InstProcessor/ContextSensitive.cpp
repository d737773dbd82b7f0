/*
 * Narrows context-sensitive dependency pairs by what may come before them. Non-collapsing pairs go
 * through instancesOfPairs; collapsing ones, whose right-hand side is a variable, also need the
 * rules of S to tell what comes next. Both kinds are compared with one list of candidate terms. A
 * problem that is not innermost and has a collapsing pair is answered don't know.
 */
#include "corvane/Framework/Processor/InstProcessor/ContextSensitive.hpp"

#include <algorithm>

namespace corvane {

// Rules with a variable on the right only take a term apart, which exposedTerms accounts for; the
// others produce the term that the next pair starts from.
std::vector<CSRule> unhidingCandidates(const OSCSTRS& s) {
    std::vector<CSRule> out;
    for (const auto& rule : getTRSRules(s))
        if (!rule.right.isV()) out.push_back(rule);
    return out;
}

// Builds the terms from which a pair may be reached. Collapsing pairs add none of their own, as
// what follows them comes in through the right-hand sides of the unhiding rules.
std::vector<CSTerm> csInstanceCandidates(const OSCSTRS& r, const std::vector<CSRule>& nonCollapsing,
                                         const std::vector<CSRule>& unhiding, support::Counter& counter, bool innermost) {
    MuCapContext<OSCSTRS> context(r);
    std::vector<CSTerm> out;
    out.reserve(nonCollapsing.size() + unhiding.size());
    for (const auto& pair : nonCollapsing) {
        CSTerm d = innermost ? icapmu(context, counter, pair.left, pair.right) : tcapmu(context, counter, pair.right);
        out.push_back(renameApart(counter, d));
    }
    // An unhiding rule's left-hand side is no instance known to be a normal form, so even the
    // innermost class caps its right-hand side with tcapmu.
    for (const auto& rule : unhiding) out.push_back(renameApart(counter, tcapmu(context, counter, rule.right)));
    return out;
}

// Collects t and, below each projecting root, the arguments: with f projecting and g not, f(g(a),
// x) exposes itself, g(a) and x. All arguments are taken, whichever of them the projecting rule
// returns, which can only add terms.
std::set<CSTerm> exposedTerms(const std::set<OSCSSym>& projections, const CSTerm& t) {
    std::set<CSTerm> out;
    std::vector<const CSTerm*> stack{&t};
    while (!stack.empty()) {
        const CSTerm* u = stack.back();
        stack.pop_back();
        if (!out.insert(*u).second) continue;                 // Met before: so are its exposed terms.
        if (u->isF() && projections.contains(u->symbol()))
            for (const auto& a : u->args()) stack.push_back(&a);
    }
    return out;
}

// For each candidate that unifies with the pair's left-hand side, joins the instantiated left-hand
// side u to what the unhiding rules make of the terms exposed by the instantiated right-hand side.
std::vector<CSRule> instanceCollapsingPairs(const OSCSTRS& s, const std::vector<CSTerm>& cs, const CSRule& pair) {
    std::vector<CSRule> out;
    const std::vector<CSRule> unhiding = unhidingCandidates(s);
    if (unhiding.empty()) return out;                         // Nothing can follow the pair.
    std::set<OSCSSym> projections;
    for (const auto& rule : getTRSRules(s))
        if (rule.right.isV() && rule.left.isF()) projections.insert(rule.left.symbol());
    for (const auto& t : cs) {
        auto sigma = trs::mgu(t, pair.left);
        if (!sigma) continue;
        const CSTerm u = trs::applySigma(*sigma, pair.left);
        const std::set<CSTerm> exposed = exposedTerms(projections, trs::applySigma(*sigma, pair.right));
        for (const auto& rule : unhiding)
            for (const auto& e : exposed) {
                // Nothing is known of the term behind a variable, so no unhiding rule can be ruled
                // out and the instance stays collapsing.
                if (e.isV()) {
                    out.push_back({u, e});
                    continue;
                }
                // The rule renamed apart from e, so that the bindings of the match never chain
                // through a variable of e.
                std::int64_t next = 0;
                // Ends one above the largest id in e: ids 2 and 5 give 6, and a ground e leaves 0.
                for (const auto& x : trs::vars(e)) next = std::max(next, getId(x) + 1);
                std::map<OSVar, OSVar> apart;
                for (const auto& x : trs::vars(rule.left)) apart.emplace(x, setName(std::nullopt, setId(next++, x)));
                if (auto theta = trs::matchRigid(trs::renVariables(apart, rule.left), e))
                    out.push_back({u, trs::applySigma(*theta, trs::renVariables(apart, rule.right))});
            }
    }
    return out;
}

namespace {

template <class P>
framework::Proof<P> csInstStep(const P& p, bool innermost) {
    std::vector<CSRule> nonCollapsing, collapsing;
    for (const auto& pair : getTRSRules(p.P)) (trs::isCollapsingP(pair) ? collapsing : nonCollapsing).push_back(pair);
    if (!innermost && !collapsing.empty()) return framework::dontKnow<P>(InstDontKnow<P>{p}, p);
    // One counter above every variable in play, so no fresh variable meets one of R, P or S.
    support::Counter counter(variablesAbove<OSCSTRS>({&p.R, &p.P, &p.S}));
    const std::vector<CSTerm> cs = csInstanceCandidates(p.R, nonCollapsing, unhidingCandidates(p.S), counter, innermost);
    auto [all, changed] = instancesOfPairs(nonCollapsing, cs, false);
    for (const auto& pair : collapsing) {
        std::vector<CSRule> is = instanceCollapsingPairs(p.S, cs, pair);
        std::set<CSRule> set(is.begin(), is.end());
        if (!isTrivial(pair, set)) changed.emplace_back(pair, std::move(set));
        // A pair without instances adds nothing here and so drops out of the new set, as each
        // collapsing pair does when S has no unhiding rule.
        all.insert(all.end(), is.begin(), is.end());
    }
    if (changed.empty()) return framework::dontKnow<P>(InstDontKnow<P>{p}, p);
    P q = replacePairs(p, all);
    return framework::singleP(InstProcInfo<P>{p, std::move(changed)}, p, std::move(q));
}

}  // namespace

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(InstProcessor, CSDPProblem) {
    return corvane::csInstStep(problem, false);
}

CORVANE_PROCESSOR_APPLY(InstProcessor, ICSDPProblem) {
    return corvane::csInstStep(problem, true);
}
