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

#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Shared/PairTransformations.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "trs/OSTyping.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(NarrProcessor)
inline constexpr NarrProcessor narrProc{};   // The ready value: the tag, and its step.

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

// The step over a class's qualification test qualifies(renamed pairs, pair) and narrowings
// narrow(counter, renamed pair), the fresh numbers starting at start; every class's step of
// this folder is made of it.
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

// The steps of the plain and innermost classes (linear right-hand sides outside the innermost
// class, syntactic unifiers) and of the order-sorted class (order-sorted unification, the
// well-sorted unifiers). Instantiated for the classes below (NarrProcessor.cpp).
template <class P>
framework::Proof<P> plainNarrStep(const P& p, bool innermost);
template <class P>
framework::Proof<P> orderSortedNarrStep(const P& p);

}  // namespace corvane

CORVANE_PROCESSOR(NarrProcessor, DPProblem, DPProblem)
CORVANE_PROCESSOR(NarrProcessor, IDPProblem, IDPProblem)
CORVANE_PROCESSOR(NarrProcessor, OSDPProblem, OSDPProblem)
