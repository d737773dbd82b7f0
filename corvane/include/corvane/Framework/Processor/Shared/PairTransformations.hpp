#pragma once
// What the pair transformations of every class share (instantiation, forward instantiation,
// narrowing): the instances of a pair (instancePairs, instancesOfPairs), whether a pair only
// reproduces itself (isTrivial), the change list of a step (PairChanges) and its text
// (pPrintChanges), the declaration of the variables a step makes (variablesOutside,
// pPrintNewVariables, pPrintVariablesOutside, which the dependency-pair steps that make
// variables use too), the fresh-number start and renaming of a step (pairCounterStart,
// renameApart) and the problem whose pairs are replaced by their instances (replacePairs).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/UsableRules.hpp"
#include "framework/Pretty.hpp"
#include "support/Counter.hpp"
#include "support/Doc.hpp"
#include "trs/Rules.hpp"
#include "trs/Terms.hpp"

namespace corvane {

// For every term t of ts in order with a unifier σ = mgu(t, u): σ(u) -> σ(v).
template <class S, class V>
std::vector<trs::Rule<trs::Term<S, V>>> instancePairs(const std::vector<trs::Term<S, V>>& ts,
                                                      const trs::Rule<trs::Term<S, V>>& pair) {
    std::vector<trs::Rule<trs::Term<S, V>>> out;
    for (const auto& t : ts)
        if (auto sigma = trs::mgu(t, pair.left))
            out.push_back({trs::applySigma(*sigma, pair.left), trs::applySigma(*sigma, pair.right)});
    return out;
}

// True exactly when s = {p}.
template <class R>
bool isTrivial(const R& p, const std::set<R>& s) { return s.size() == 1 && *s.begin() == p; }

// The pairs of a step that changed, each with the set that replaces it, in ascending order.
template <class R> using PairChanges = std::vector<std::pair<R, std::set<R>>>;

// The fresh-number start of a step on the pairs: above their greatest declared variable.
template <class Sys>
std::int64_t pairCounterStart(const Sys& pairs) {
    auto top = greatestId(getTRSVariables(pairs));
    return top ? *top + 1 : 0;
}

// The variables of t renamed apart, in ascending order, to fresh ones without names.
template <class S, class V>
trs::Term<S, V> renameApart(support::Counter& counter, const trs::Term<S, V>& t) {
    std::map<V, V> m;
    for (const auto& x : trs::vars(t)) m.emplace_hint(m.end(), x, setName(std::nullopt, setId(counter.getInt(), x)));
    return trs::renVariables(m, t);
}

// The problem whose pairs are replaced by all of the new ones (a list, made a set), its variable
// set extended by their variables.
template <class P, class R>
P replacePairs(const P& p, const std::vector<R>& newPairs) {
    std::set<R> rules(newPairs.begin(), newPairs.end());
    auto vs = getTRSVariables(p.P);
    std::set<std::decay_t<decltype(*vs.begin())>> variables(vs.begin(), vs.end());
    for (const auto& r : newPairs)
        for (const auto& x : trs::ruleVars(r)) variables.insert(x);
    P q = p;
    q.P = trs::setTRSVariables(std::move(variables), trs::setTRSRules(std::move(rules), std::move(q.P)));
    return q;
}

// Variables that a step makes are declared in its text before the pairs and rules that use
// them, as the system's own are in its (VAR ...) list: without that a name such as x6 reads as
// a constant. variablesOutside gathers the variables of some rules that a set lacks;
// pPrintNewVariables declares them, and says nothing when there are none; pPrintVariablesOutside
// declares those of some sets of rules that a set lacks.
template <class V, class Rules>
void variablesOutside(std::set<V>& out, const std::set<V>& known, const Rules& rules) {
    for (const auto& r : rules) {
        std::set<V> xs;
        if constexpr (requires { r.conds; }) xs = trs::cRuleVars(r);
        else xs = trs::ruleVars(r);
        for (const auto& x : xs)
            if (!known.contains(x)) out.insert(x);
    }
}
template <class V>
support::Doc pPrintNewVariables(const std::set<V>& fresh) {
    if (fresh.empty()) return support::empty();
    std::vector<support::Doc> names;
    for (const auto& x : fresh) names.push_back(pPrint(x));
    return support::text("\n->New variables:\n (VAR ") + support::hsep(std::move(names)) + support::text(")");
}
template <class V, class... Rules>
support::Doc pPrintVariablesOutside(const std::set<V>& known, const Rules&... rules) {
    std::set<V> fresh;
    (variablesOutside(fresh, known, rules), ...);
    return pPrintNewVariables(fresh);
}

// The variables of the new pairs of a change list that neither the pairs nor the rules of the
// problem have.
template <class P, class Changes>
support::Doc pPrintNewVariables(const P& in, const Changes& changes) {
    using V = std::decay_t<decltype(*getTRSVariables(in.P).begin())>;
    std::set<V> known(getTRSVariables(in.P).begin(), getTRSVariables(in.P).end()), fresh;
    known.insert(getTRSVariables(in.R).begin(), getTRSVariables(in.R).end());
    for (const auto& change : changes) variablesOutside(fresh, known, change.second);
    return pPrintNewVariables(fresh);
}

// The text of a change list: the title, the input pairs and rules (and unhiding rules, for the
// context-sensitive classes), the list heading, then per entry the original pair and its set;
// "\n Empty" for an empty list.
template <class P, class R>
support::Doc pPrintChanges(std::string_view title, std::string_view heading, std::string_view setLabel, const P& in,
                           const PairChanges<R>& changes) {
    using support::text;
    support::Doc d = text(std::string(title)) + text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(in.P)) +
                     text("\n-> Rules:\n ") + framework::pPrintSet(getTRSRules(in.R));
    if constexpr (requires { in.S; }) d = d + text("\n-> Unhiding rules:\n ") + framework::pPrintSet(getTRSRules(in.S));
    d = d + pPrintNewVariables(in, changes) + text(std::string(heading));
    if (changes.empty()) return d + text("\n Empty");
    for (const auto& [pair, set] : changes)
        d = d + text("\n->->Original Pair:\n ") + pPrint(pair) + text(std::string(setLabel)) + framework::pPrintSet(set);
    return d;
}

template <class P> using PairOf = RuleOf<std::decay_t<decltype(std::declval<const P&>().P)>>;

// The instances of every pair (ascending) against the candidate terms, and the changed entries.
template <class R, class T>
std::pair<std::vector<R>, PairChanges<R>> instancesOfPairs(const std::vector<R>& pairs, const std::vector<T>& candidates,
                                                           bool forward) {
    std::vector<R> all;
    PairChanges<R> changed;
    for (const auto& pair : pairs) {
        std::vector<R> is;
        if (forward) {
            // σ = mgu(t, v): the pair's right-hand side meets the capped left-hand sides.
            for (const auto& t : candidates)
                if (auto sigma = trs::mgu(t, pair.right))
                    is.push_back({trs::applySigma(*sigma, pair.left), trs::applySigma(*sigma, pair.right)});
        } else {
            is = instancePairs(candidates, pair);
        }
        std::set<R> s(is.begin(), is.end());
        if (!isTrivial(pair, s)) changed.emplace_back(pair, std::move(s));
        all.insert(all.end(), is.begin(), is.end());
    }
    return {std::move(all), std::move(changed)};
}

}  // namespace corvane
