#pragma once
// The rules a removal triple of a conditional problem must orient: the needed rules of the
// pairs (reachable from their right-hand sides) and the usable rules of conditional rules
// (reachable from the terms their conditions rewrite). A rule rooted by a reachable symbol makes
// the symbols of its right-hand side and of its conditions' rewritten terms reachable. A rule
// whose left-hand side is a variable has no root and is never selected.
//
//   fwdCDependency, getCNeededRules, getCUsableRules   the closure and the two selections
//   removalTripleRules   what a step on a problem orients: the rules of RI left out, and the
//                        conditions of the Q pairs counted as those of P

#include <map>
#include <set>
#include <vector>

#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/UsableRules.hpp"

namespace corvane {

template <class Sys> using CRuleOf = typename std::decay_t<decltype(getCTRSRules(std::declval<const Sys&>()))>::value_type;

// The closure of accumulated and fresh under the rules of t.
template <class Sys>
std::set<SymbolOf<Sys>> fwdCDependency(const Sys& t, std::set<SymbolOf<Sys>> accumulated, std::set<SymbolOf<Sys>> fresh);

// The rules of t (in t's order) rooted by a symbol reachable from the pairs' right-hand sides.
template <class Sys>
std::vector<CRuleOf<Sys>> getCNeededRules(const std::set<CRuleOf<Sys>>& pairs, const Sys& t);
// The rules of t (in t's order) rooted by a symbol reachable from the rewritten terms of the
// conditions of the given rules; their right-hand sides do not count.
template <class Sys>
std::vector<CRuleOf<Sys>> getCUsableRules(const std::vector<CRuleOf<Sys>>& rules, const Sys& t);

// The rules of R outside RI that a removal triple orients weakly, in the order its constraint
// takes them. Under a minimal scheme: the usable rules of the pairs of P and Q and of the
// needed rules, then the needed rules of P and Q not yet listed. A chain takes a Q pair only
// where its conditions hold, and the pair's weak decrease under them is sound only when the
// rules that establish them decrease weakly too, so Q's conditions count as P's do. Under any
// other scheme every rule of R outside RI, ascending.
std::vector<PCRule> removalTripleRules(const CDPProblem& p);

// ---------------------------------------------------------------------------------------------

namespace removal {

template <class Sys>
std::vector<CRuleOf<Sys>> rootedIn(const Sys& t, const std::set<SymbolOf<Sys>>& reachable) {
    std::vector<CRuleOf<Sys>> out;
    for (const auto& cr : getCTRSRules(t))
        if (cr.rule.left.isF() && reachable.contains(cr.rule.left.symbol())) out.push_back(cr);
    return out;
}

}  // namespace removal

template <class Sys>
std::set<SymbolOf<Sys>> fwdCDependency(const Sys& t, std::set<SymbolOf<Sys>> accumulated, std::set<SymbolOf<Sys>> fresh) {
    using F = SymbolOf<Sys>;
    std::map<F, std::vector<const CRuleOf<Sys>*>> byRoot;
    for (const auto& cr : getCTRSRules(t))
        if (cr.rule.left.isF()) byRoot[cr.rule.left.symbol()].push_back(&cr);
    std::vector<F> work;
    for (const auto& f : fresh)
        if (accumulated.insert(f).second) work.push_back(f);
    auto reach = [&](const auto& term) {
        for (const auto& g : trs::symbols(term))
            if (accumulated.insert(g).second) work.push_back(g);
    };
    while (!work.empty()) {
        F f = work.back();
        work.pop_back();
        auto it = byRoot.find(f);
        if (it == byRoot.end()) continue;
        for (const auto* cr : it->second) {
            reach(cr->rule.right);
            for (const auto& c : cr->conds) reach(trs::lcond(c));
        }
    }
    return accumulated;
}

template <class Sys>
std::vector<CRuleOf<Sys>> getCNeededRules(const std::set<CRuleOf<Sys>>& pairs, const Sys& t) {
    std::set<SymbolOf<Sys>> start;
    for (const auto& p : pairs)
        for (const auto& f : trs::symbols(p.rule.right)) start.insert(f);
    return removal::rootedIn(t, fwdCDependency(t, {}, std::move(start)));
}

template <class Sys>
std::vector<CRuleOf<Sys>> getCUsableRules(const std::vector<CRuleOf<Sys>>& rules, const Sys& t) {
    std::set<SymbolOf<Sys>> start;
    for (const auto& r : rules)
        for (const auto& c : r.conds)
            for (const auto& f : trs::symbols(trs::lcond(c))) start.insert(f);
    return removal::rootedIn(t, fwdCDependency(t, {}, std::move(start)));
}

}  // namespace corvane
