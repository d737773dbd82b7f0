#pragma once
// The problem interfaces through which the framework, the strategies and the processors reach
// problems of every kind. A problem kind implements them by specialising ProblemTraits for its
// record type (and ProblemFor for its kind tag), for example:
//
//   template <class Trs> struct framework::ProblemTraits<TProblem<Trs>> {
//       using Kind = TermProblem;                                   // The kind tag type.
//       using RuleSystem = Trs;
//       static Kind getProblemType(const TProblem<Trs>&);           // IsProblem
//       static const Trs& getR(const TProblem<Trs>&);
//       template <class F> static auto mapRuleSystems(F f, const TProblem<Trs>&);  // Over every rule set; may change the type.
//       static TProblem<Trs> mkProblem(const Kind&, Trs r);         // MkProblem
//       static TProblem<Trs> setR(Trs r, const TProblem<Trs>&);     //   (and/or mapR(f, p))
//   };
//   template <class Trs> struct framework::ProblemFor<TermProblem, Trs> { using type = TProblem<Trs>; };
//
// The dependency-pair interfaces add getP, mkDPProblem and mapP and/or setP. Of each pair of
// replacing operations a kind provides at least one; the free functions below supply the other.
// Setters take the new value first; problems are values and every operation returns a new one.

#include <concepts>
#include <functional>
#include <utility>

namespace framework {

template <class Problem>
struct ProblemTraits;  // Specialised once per problem record type.

template <class Kind, class RuleSystem>
struct ProblemFor;  // The record type of a kind over a rule-system type: `using type = ...`.

template <class Problem>
using KindOf = typename ProblemTraits<Problem>::Kind;
template <class Problem>
using RuleSystemOf = typename ProblemTraits<Problem>::RuleSystem;

namespace detail {
template <class Problem>
using RuleMap = std::function<RuleSystemOf<Problem>(const RuleSystemOf<Problem>&)>;
}

// Interfaces:
template <class P>
concept IsProblem = requires(const P& p) {
    typename KindOf<P>;
    typename RuleSystemOf<P>;
    { ProblemTraits<P>::getProblemType(p) } -> std::convertible_to<KindOf<P>>;
    { ProblemTraits<P>::getR(p) } -> std::convertible_to<const RuleSystemOf<P>&>;
};

template <class P>
concept IsDPProblem = IsProblem<P> && requires(const P& p) {
    { ProblemTraits<P>::getP(p) } -> std::convertible_to<const RuleSystemOf<P>&>;
};

template <class P>
concept MkProblem = IsProblem<P> &&
    requires(const P& p, const KindOf<P>& k, const RuleSystemOf<P>& r, const detail::RuleMap<P>& f) {
        { ProblemTraits<P>::mkProblem(k, r) } -> std::same_as<P>;
    } &&
    (requires(const P& p, const detail::RuleMap<P>& f) { { ProblemTraits<P>::mapR(f, p) } -> std::same_as<P>; } ||
     requires(const P& p, const RuleSystemOf<P>& r) { { ProblemTraits<P>::setR(r, p) } -> std::same_as<P>; });

template <class P>
concept MkDPProblem = IsDPProblem<P> && MkProblem<P> &&
    requires(const KindOf<P>& k, const RuleSystemOf<P>& r) {
        { ProblemTraits<P>::mkDPProblem(k, r, r) } -> std::same_as<P>;
    } &&
    (requires(const P& p, const detail::RuleMap<P>& f) { { ProblemTraits<P>::mapP(f, p) } -> std::same_as<P>; } ||
     requires(const P& p, const RuleSystemOf<P>& r) { { ProblemTraits<P>::setP(r, p) } -> std::same_as<P>; });

// IsProblem:
template <IsProblem P>
KindOf<P> getProblemType(const P& p) { return ProblemTraits<P>::getProblemType(p); }             // The kind tag.
template <IsProblem P>
decltype(auto) getR(const P& p) { return ProblemTraits<P>::getR(p); }                            // The rules R.
template <IsProblem P, class F>
auto mapRuleSystems(F f, const P& p) { return ProblemTraits<P>::mapRuleSystems(std::move(f), p); }  // f on every rule set.

// IsDPProblem:
template <IsDPProblem P>
decltype(auto) getP(const P& p) { return ProblemTraits<P>::getP(p); }                            // The pairs P.

// MkProblem:
template <class Kind, class RuleSystem>
typename ProblemFor<Kind, RuleSystem>::type mkProblem(const Kind& kind, RuleSystem r) {          // A new problem of the kind.
    return ProblemTraits<typename ProblemFor<Kind, RuleSystem>::type>::mkProblem(kind, std::move(r));
}
template <MkProblem P, class F>
P mapR(F f, const P& p) {                                                                       // R replaced by f(R).
    if constexpr (requires { ProblemTraits<P>::mapR(f, p); }) return ProblemTraits<P>::mapR(std::move(f), p);
    else return ProblemTraits<P>::setR(f(getR(p)), p);
}
template <MkProblem P>
P setR(RuleSystemOf<P> r, const P& p) {                                                         // R replaced by r.
    if constexpr (requires { ProblemTraits<P>::setR(r, p); }) {
        return ProblemTraits<P>::setR(std::move(r), p);
    } else {
        detail::RuleMap<P> constant = [r](const RuleSystemOf<P>&) { return r; };
        return ProblemTraits<P>::mapR(constant, p);
    }
}

// MkDPProblem:
template <class Kind, class RuleSystem>
typename ProblemFor<Kind, RuleSystem>::type mkDPProblem(const Kind& kind, RuleSystem r, RuleSystem pairs) {
    return ProblemTraits<typename ProblemFor<Kind, RuleSystem>::type>::mkDPProblem(kind, std::move(r), std::move(pairs));
}
template <MkDPProblem P, class F>
P mapP(F f, const P& p) {                                                                       // P replaced by f(P).
    if constexpr (requires { ProblemTraits<P>::mapP(f, p); }) return ProblemTraits<P>::mapP(std::move(f), p);
    else return ProblemTraits<P>::setP(f(getP(p)), p);
}
template <MkDPProblem P>
P setP(RuleSystemOf<P> pairs, const P& p) {                                                     // P replaced by pairs.
    if constexpr (requires { ProblemTraits<P>::setP(pairs, p); }) {
        return ProblemTraits<P>::setP(std::move(pairs), p);
    } else {
        detail::RuleMap<P> constant = [pairs](const RuleSystemOf<P>&) { return pairs; };
        return ProblemTraits<P>::mapP(constant, p);
    }
}

// Derived constructors: a problem of the given kind with the rules (and pairs) of a problem of
// any kind.
template <class Kind, IsProblem Q>
auto mkDerivedProblem(const Kind& kind, const Q& q) { return mkProblem(kind, getR(q)); }
template <class Kind, IsDPProblem Q>
auto mkDerivedDPProblem(const Kind& kind, const Q& q) { return mkDPProblem(kind, getR(q), getP(q)); }

}  // namespace framework
