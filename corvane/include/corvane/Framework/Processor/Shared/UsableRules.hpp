#pragma once
// The rules a reduction pair must orient weakly for a set of pairs: the usable rules of plain
// problems (the rules of every symbol reachable from the pairs' right-hand sides), of innermost
// problems (the same closure, then only rules whose left-hand side has normal-form arguments)
// and the sort-applicable rules of order-sorted problems. Generic over the rule system.

#include <set>
#include <vector>

#include "corvane/Framework/Processor/Shared/Redexes.hpp"
#include "trs/OSTyping.hpp"
#include "trs/RootIndex.hpp"
#include "trs/Rules.hpp"
#include "trs/TRSs.hpp"

namespace corvane {

template <class Sys> using RuleOf   = typename std::decay_t<decltype(getTRSRules(std::declval<const Sys&>()))>::value_type;
template <class Sys> using SymbolOf = typename Sys::Symbol;

// The least symbol set holding accumulated and fresh that is closed under "f in the set and
// f(...) -> r a rule of R: every symbol of r in the set".
template <class Sys>
std::set<SymbolOf<Sys>> fwdDependency(const Sys& r, std::set<SymbolOf<Sys>> accumulated, std::set<SymbolOf<Sys>> fresh) {
    const auto rules = trs::indexByLeftRoot(getTRSRules(r));
    std::vector<SymbolOf<Sys>> work;
    for (const auto& f : fresh)
        if (accumulated.insert(f).second) work.push_back(f);
    while (!work.empty()) {
        SymbolOf<Sys> f = work.back();
        work.pop_back();
        rules.forEachWithRoot(f, [&](const RuleOf<Sys>& rule) {
            for (const auto& g : trs::symbols(rule.right))
                if (accumulated.insert(g).second) work.push_back(g);
        });
    }
    return accumulated;
}

namespace usable {

template <class Sys>
std::set<SymbolOf<Sys>> reachable(const Sys& pairs, const Sys& r) {
    std::set<SymbolOf<Sys>> start;
    for (const auto& pair : getTRSRules(pairs))
        for (const auto& f : trs::symbols(pair.right)) start.insert(f);
    return fwdDependency(r, {}, std::move(start));
}

}  // namespace usable

// The usable rules of pairs in R, in rule order.
template <class Sys>
std::vector<RuleOf<Sys>> getUsableRules(const Sys& pairs, const Sys& r) {
    auto s = usable::reachable(pairs, r);
    std::vector<RuleOf<Sys>> out;
    for (const auto& rule : getTRSRules(r))
        if (rule.left.isF() && s.contains(rule.left.symbol())) out.push_back(rule);
    return out;
}

// The innermost usable rules: usable rules whose left-hand side arguments R cannot rewrite.
template <class Sys>
std::vector<RuleOf<Sys>> getInnermostUsableRules(const Sys& pairs, const Sys& r) {
    auto s = usable::reachable(pairs, r);
    RedexFinder<Sys> finder(r);
    std::vector<RuleOf<Sys>> out;
    for (const auto& rule : getTRSRules(r)) {
        if (!rule.left.isF() || !s.contains(rule.left.symbol())) continue;
        bool normal = true;
        for (const auto& a : rule.left.args())
            if (!finder.isNormalForm(a)) {
                normal = false;
                break;
            }
        if (normal) out.push_back(rule);
    }
    return out;
}

// The rules that can apply below the root of some pair's right-hand side, by the least sorts of
// its arguments (each variable of its own declared sort); each rule once, in rule order.
template <class Sys>
std::vector<RuleOf<Sys>> getPApplicableRules(const Sys& pairs, const Sys& r) {
    std::set<RuleOf<Sys>> found;
    for (const auto& pair : getTRSRules(pairs)) {
        const auto& v = pair.right;
        if (!v.isF()) continue;
        for (const auto& t : v.args()) {
            using V = typename std::decay_t<decltype(t)>::Variable;
            trs::SortAssignment<V> own;
            for (const auto& x : trs::vars(t)) own.emplace_back(x, x.vsort);
            trs::Sort s = trs::getLS(r, own, t);
            for (const auto& rule : trs::getApplicableRules(r, {s})) found.insert(rule);
        }
    }
    return std::vector<RuleOf<Sys>>(found.begin(), found.end());
}

}  // namespace corvane
