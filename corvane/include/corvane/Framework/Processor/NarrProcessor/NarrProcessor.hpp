#pragma once
// Narrowing of pairs: a pair u -> v from which no chain can go on without rewriting v (v is no
// variable, unifies with no left-hand side of a pair and, outside the innermost class, is
// linear) is replaced by its one-step narrowings σ(u) -> σ(v)[σ(r)]_p, one per position p of v
// and rule l -> r whose left-hand side unifies with v|_p. The pairs are renamed apart from each
// other and from the rules before they are narrowed.
//
// The narrowing functions are generic over the term type and the unifiability test, so the
// order-sorted and context-sensitive members share them.

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/InstProcessor/InstProcessor.hpp"
#include "trs/OSTyping.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(NarrProcessor)

// ---------------------------------------------------------------------------------------------
// Narrowing functions

template <class T> using Unifiable = std::function<bool(const T&, const T&)>;
template <class T> using Substitution = std::decay_t<decltype(*trs::mgu(std::declval<T>(), std::declval<T>()))>;
// The unifiers a narrowing is built with: the mgu, or (order-sorted) the well-sorted ones, which
// may take fresh variables from the counter.
template <class T> using Unifiers = std::function<std::vector<Substitution<T>>(support::Counter&, const T&, const T&)>;
template <class R> using NarrowingCandidate = std::pair<trs::Position, std::vector<R>>;

// The rules (ascending) whose left-hand side unifies with t, with their own variables.
template <class R, class T>
std::vector<R> getRootNarrowings(const std::vector<R>& rules, const T& t, const Unifiable<T>& unifiable) {
    std::vector<R> out;
    for (const auto& rule : rules)
        if (unifiable(t, rule.left)) out.push_back(rule);
    return out;
}

// (i:p, rs) for a candidate (p, rs) of argument i.
template <class R>
NarrowingCandidate<R> addIndexArg_(std::int64_t i, NarrowingCandidate<R> c) {
    c.first.insert(c.first.begin(), i);
    return c;
}

// The narrowing candidates of t in pre-order: the root first, then argument 1 with all its
// positions, then argument 2, ... Iterative, so deep terms are safe.
template <class R, class T>
std::vector<NarrowingCandidate<R>> getNarrowings(const std::vector<R>& rules, const T& t, const Unifiable<T>& unifiable) {
    std::vector<NarrowingCandidate<R>> out;
    std::vector<std::pair<const T*, trs::Position>> stack{{&t, {}}};
    while (!stack.empty()) {
        auto [u, p] = std::move(stack.back());
        stack.pop_back();
        if (!u->isF()) continue;                                   // Variables and numbers: no candidate.
        auto rs = getRootNarrowings(rules, *u, unifiable);
        if (!rs.empty()) out.emplace_back(p, std::move(rs));
        for (std::size_t i = u->args().size(); i-- > 0;) {
            trs::Position q = p;
            q.push_back(static_cast<std::int64_t>(i + 1));
            stack.emplace_back(&u->args()[i], std::move(q));
        }
    }
    return out;
}

// The unifiers of t|_p and l for every rule l -> r of the list, in order; a rule that does not
// unify gives none.
template <class R, class T>
std::vector<std::vector<Substitution<T>>> getMguToNarrow(const std::vector<R>& rules, const T& t, const trs::Position& p,
                                                         support::Counter& counter, const Unifiers<T>& unifiers) {
    T s = trs::subTerm(t, p);
    std::vector<std::vector<Substitution<T>>> out;
    for (const auto& rule : rules) out.push_back(unifiers(counter, s, rule.left));
    return out;
}

// σ(u) -> σ(v)[σ(ri)]_p for each unifier σ of the i-th list and the i-th rule.
template <class R, class Sigmas>
std::vector<R> applyNarrow(const trs::Position& p, const R& pair, const Sigmas& sigmas, const std::vector<R>& rules) {
    std::vector<R> out;
    for (std::size_t i = 0; i < sigmas.size() && i < rules.size(); ++i)
        for (const auto& sigma : sigmas[i])
            out.push_back({trs::applySigma(sigma, pair.left),
                           trs::replace(trs::applySigma(sigma, rules[i].right), p, trs::applySigma(sigma, pair.right))});
    return out;
}

// The syntactic unifiers: the mgu, if there is one.
template <class T>
std::vector<Substitution<T>> syntacticUnifiers(support::Counter&, const T& a, const T& b) {
    auto sigma = trs::mgu(a, b);
    if (!sigma) return {};
    return {std::move(*sigma)};
}

// Every narrowing of the pair's right-hand side, candidates in pre-order.
template <class R, class T>
std::vector<R> narrowPair(const std::vector<R>& rules, const R& pair, const Unifiable<T>& unifiable,
                          support::Counter& counter, const Unifiers<T>& unifiers) {
    std::vector<R> out;
    for (const auto& [p, rs] : getNarrowings(rules, pair.right, unifiable)) {
        auto more = applyNarrow(p, pair, getMguToNarrow(rs, pair.right, p, counter, unifiers), rs);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// v is no variable, (when linear is asked) linear, and unifies with no left-hand side of ps.
template <class R, class T>
bool isDPToNarrow(const std::vector<R>& ps, const R& pair, bool linear, const Unifiable<T>& unifiable) {
    const T& v = pair.right;
    if (v.isV()) return false;
    if (linear && trs::dupVars(v).size() != trs::vars(v).size()) return false;
    for (const auto& q : ps)
        if (unifiable(v, q.left)) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The information record

template <class P>
struct NarrProcInfo {
    P inProblem;
    PairChanges<PairOf<P>> narrowed;
};
template <class P>
struct NarrDontKnow {
    P inProblem;
};

template <class P>
support::Doc pPrint(const NarrProcInfo<P>& i) {
    return pPrintChanges("\n\nNarrowing Processor:", "\n->Narrowed Pairs:", "\n->-> Narrowed pairs:\n ", i.inProblem,
                         i.narrowed);
}
template <class P>
support::Doc pPrint(const NarrDontKnow<P>&) { return support::text("\n\nNarrowing Processor Failed"); }

// The fresh-number start of a narrowing step: above every variable of the pairs and the rules,
// declared or occurring, so that renamed pairs share no variable with the rules.
template <class Sys>
std::int64_t narrowingCounterStart(const Sys& pairs, const Sys& r) {
    std::int64_t start = std::max(pairCounterStart(pairs), pairCounterStart(r));
    for (const auto* sys : {&pairs, &r})
        for (const auto& rule : getTRSRules(*sys))
            for (const auto& x : trs::ruleVars(rule)) start = std::max(start, getId(x) + 1);
    return start;
}

// The step over a class's qualification test qualifies(renamed pairs, pair) and narrowings
// narrow(counter, renamed pair), the fresh numbers starting at start.
template <class P, class Qualifies, class Narrow>
framework::Proof<P> narrowingStep(const P& p, std::int64_t start, const Qualifies& qualifies, const Narrow& narrow) {
    using R = PairOf<P>;
    std::vector<R> ps(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    support::Counter counter(start);
    std::vector<R> rs;
    rs.reserve(ps.size());
    for (const auto& pair : ps) rs.push_back(trs::freshRule(counter, pair));
    std::set<R> qualifying;
    PairChanges<R> narrowed;
    std::vector<R> all;
    for (std::size_t k = 0; k < ps.size(); ++k) {
        if (!qualifies(rs, ps[k])) continue;
        qualifying.insert(ps[k]);
        std::vector<R> ns = narrow(counter, rs[k]);
        std::set<R> s(ns.begin(), ns.end());
        if (!isTrivial(ps[k], s)) narrowed.emplace_back(ps[k], std::move(s));
        all.insert(all.end(), ns.begin(), ns.end());
    }
    if (qualifying.empty() || narrowed.empty()) return framework::dontKnow<P>(NarrDontKnow<P>{p}, p);
    for (const auto& pair : ps)
        if (!qualifying.contains(pair)) all.push_back(pair);
    P q = replacePairs(p, all);
    return framework::singleP(NarrProcInfo<P>{p, std::move(narrowed)}, p, std::move(q));
}

// The step: linear asks for linear right-hand sides; unifiable is the class's unification test
// and unifiers its unifiers.
template <class P, class T>
framework::Proof<P> narrStep(const P& p, bool linear, const Unifiable<T>& unifiable, const Unifiers<T>& unifiers) {
    using R = PairOf<P>;
    std::vector<R> rules(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
    return narrowingStep(
        p, narrowingCounterStart(p.P, p.R),
        [&](const std::vector<R>& rs, const R& pair) { return isDPToNarrow(rs, pair, linear, unifiable); },
        [&](support::Counter& counter, const R& pair) { return narrowPair(rules, pair, unifiable, counter, unifiers); });
}

template <class P>
framework::Proof<P> plainNarrStep(const P& p, bool innermost) {
    using T = std::decay_t<decltype(std::declval<PairOf<P>>().left)>;
    return narrStep<P, T>(p, !innermost, [](const T& a, const T& b) { return trs::unifies(a, b); }, syntacticUnifiers<T>);
}

template <class P>
framework::Proof<P> orderSortedNarrStep(const P& p) {
    using T = std::decay_t<decltype(std::declval<PairOf<P>>().left)>;
    const auto& r = p.R;
    // The test may pass where only a specialisation of the variables unifies; the unifiers
    // built are the well-sorted ones.
    return narrStep<P, T>(p, true, [&r](const T& a, const T& b) { return trs::osunifies(r, a, b); },
                          [&r](support::Counter& c, const T& a, const T& b) { return trs::osmgus(r, c, a, b); });
}

}  // namespace corvane

template <>
struct framework::Processor<corvane::NarrProcessor, corvane::DPProblem> {
    using Output = corvane::DPProblem;
    static framework::Proof<Output> apply(const corvane::NarrProcessor&, const corvane::DPProblem& p) {
        return corvane::plainNarrStep(p, false);
    }
};
template <>
struct framework::Processor<corvane::NarrProcessor, corvane::IDPProblem> {
    using Output = corvane::IDPProblem;
    static framework::Proof<Output> apply(const corvane::NarrProcessor&, const corvane::IDPProblem& p) {
        return corvane::plainNarrStep(p, true);
    }
};
template <>
struct framework::Processor<corvane::NarrProcessor, corvane::OSDPProblem> {
    using Output = corvane::OSDPProblem;
    static framework::Proof<Output> apply(const corvane::NarrProcessor&, const corvane::OSDPProblem& p) {
        return corvane::orderSortedNarrStep(p);
    }
};
