#pragma once
// What the fifteen problem kinds of the prover share beyond the framework's problem interfaces:
// the scheme every kind tag carries, the termination property of conditional rewriting
// problems, and the interfaces through which strategies and processors read and replace the
// pair set P and the further rule sets S, Q, RI, F, E and S' and build termination problems.
//
// A kind plugs in twice: framework::ProblemTraits<Record> gives the generic part (kind tag, R,
// building, mapping over every rule set), and KindTraits<Record> below the kind's own part
// (scheme, property, pairs and further sets). The kind tags hold their scheme (and, for
// conditional rewriting, the property); a record stores the tag's content as its first field
// and rebuilds the tag when asked. Every replacing operation takes the new value (or the
// function) first and the problem last, and returns a new record differing in the named field
// only.

#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/Problem.hpp"
#include "support/Show.hpp"

namespace corvane {

// The generic problem operations, reachable from this namespace (and so by argument-dependent
// lookup on the kinds' records).
using framework::getProblemType;
using framework::getR;
using framework::mapR;
using framework::mapRuleSystems;
using framework::mkDerivedProblem;
using framework::mkProblem;
using framework::setR;

// ---------------------------------------------------------------------------------------------
// Schemes and properties

// Ordered as declared: M < A < Black < Undefined.
enum class Minimality : std::uint8_t { M, A, Black, Undefined };

// The scheme of a problem; first tells whether it is minimal (M). Ordered lexicographically.
struct PScheme {
    Minimality first = Minimality::A;
    Minimality second = Minimality::A;
    friend bool operator==(const PScheme&, const PScheme&) = default;
    friend auto operator<=>(const PScheme&, const PScheme&) = default;
};

// The property a conditional rewriting problem asks for. Ordered as declared.
enum class TProperty : std::uint8_t { Termination, VTermination, OTermination };

std::string_view minimalityName(Minimality m);                    // "M", "A", "Black", "Undefined".
std::string_view tpropertyName(TProperty t);                      // "Termination", ...
void showsPrec(support::ShowWriter& w, int prec, Minimality m);   // Its name, never parenthesised.
void showsPrec(support::ShowWriter& w, int prec, TProperty t);    // Its name.
void showsPrec(support::ShowWriter& w, int prec, const PScheme& s);  // "(M,A)", never further parenthesised.

// ---------------------------------------------------------------------------------------------
// Kind tags

// A kind tag: a record of the kind's scheme (and property) with the kind's name.
template <class K>
concept KindTag = K::isKindTag && requires(const K& k) {
    { k.scheme } -> std::convertible_to<PScheme>;
    { K::name } -> std::convertible_to<std::string_view>;
};

// The debugging form of a tag: its name and its scheme ("TermProblem (A,A)").
template <KindTag K>
void showsPrec(support::ShowWriter& w, int prec, const K& k) {
    support::showConstructor(w, prec, K::name, k.scheme);
}

// HasPScheme, on the tag:
template <KindTag K>
PScheme getPScheme(const K& k) { return k.scheme; }                // The scheme the tag holds.

// HasTProperty, on the tag:
template <KindTag K>
    requires requires(const K& k) { { k.property } -> std::convertible_to<TProperty>; }
TProperty getTProperty(const K& k) { return k.property; }          // The property the tag holds.

// The operations no realisation of a kind can serve (a builder that cannot fill the kind's
// other rule sets); nothing calls them, and a call is an internal error.
[[noreturn]] void unusableBuilder(std::string_view builder, std::string_view kind);

// ---------------------------------------------------------------------------------------------
// The kinds' own interfaces

template <class Problem>
struct KindTraits;  // Specialised once per problem record type.

template <class P>
using RuleSystemOf = framework::RuleSystemOf<P>;

namespace detail {
template <class P, class X>
using SetMap = std::function<X(const X&)>;
}

template <class P>
concept HasPScheme = framework::IsProblem<P> && requires(const P& p, PScheme s) {
    { KindTraits<P>::setPScheme(s, p) } -> std::same_as<P>;
} && KindTag<framework::KindOf<P>>;

template <class P>
concept HasTProperty = framework::IsProblem<P> && requires(const P& p, TProperty t) {
    { getTProperty(framework::getProblemType(p)) } -> std::same_as<TProperty>;
    { KindTraits<P>::setTProperty(t, p) } -> std::same_as<P>;
};

template <class P>
concept IsTermProblem = framework::IsProblem<P> && requires(const P& p) {
    { KindTraits<P>::getP(p) } -> std::convertible_to<const RuleSystemOf<P>&>;
};

template <class P>
concept IsCSTermProblem = IsTermProblem<P> && requires(const P& p) {
    { KindTraits<P>::getS(p) } -> std::convertible_to<const RuleSystemOf<P>&>;
};

template <class P>
concept IsCTermProblem = IsTermProblem<P> && requires(const P& p) {
    { KindTraits<P>::getQ(p) } -> std::convertible_to<const RuleSystemOf<P>&>;
    { KindTraits<P>::getRI(p) } -> std::convertible_to<const RuleSystemOf<P>&>;
};

template <class P>
concept IsAvCTermProblem = IsTermProblem<P> && requires(const P& p) {
    KindTraits<P>::getF(p);
    KindTraits<P>::getE(p);
    { KindTraits<P>::getSPrime(p) } -> std::convertible_to<const RuleSystemOf<P>&>;
};

template <class P>
concept MkTermProblem = IsTermProblem<P> && framework::MkProblem<P> &&
    requires(const framework::KindOf<P>& k, const RuleSystemOf<P>& r) {
        { KindTraits<P>::mkTermProblem(k, r, r) } -> std::same_as<P>;
    } &&
    (requires(const P& p, const detail::SetMap<P, RuleSystemOf<P>>& f) { { KindTraits<P>::mapP(f, p) } -> std::same_as<P>; } ||
     requires(const P& p, const RuleSystemOf<P>& r) { { KindTraits<P>::setP(r, p) } -> std::same_as<P>; });

template <class P>
concept MkCSTermProblem = IsCSTermProblem<P> && MkTermProblem<P> &&
    requires(const framework::KindOf<P>& k, const RuleSystemOf<P>& r) {
        { KindTraits<P>::mkCSTermProblem(k, r, r, r) } -> std::same_as<P>;
    } &&
    (requires(const P& p, const detail::SetMap<P, RuleSystemOf<P>>& f) { { KindTraits<P>::mapS(f, p) } -> std::same_as<P>; } ||
     requires(const P& p, const RuleSystemOf<P>& r) { { KindTraits<P>::setS(r, p) } -> std::same_as<P>; });

template <class P>
concept MkCTermProblem = IsCTermProblem<P> && MkTermProblem<P> &&
    requires(const framework::KindOf<P>& k, const RuleSystemOf<P>& r) {
        { KindTraits<P>::mkCTermProblem(k, r, r, r, r) } -> std::same_as<P>;
    } &&
    (requires(const P& p, const detail::SetMap<P, RuleSystemOf<P>>& f) { { KindTraits<P>::mapQ(f, p) } -> std::same_as<P>; } ||
     requires(const P& p, const RuleSystemOf<P>& r) { { KindTraits<P>::setQ(r, p) } -> std::same_as<P>; });

template <class P>
using AxiomsOf = std::decay_t<decltype(KindTraits<P>::getF(std::declval<const P&>()))>;

template <class P>
concept MkAvCTermProblem = IsAvCTermProblem<P> && MkTermProblem<P> &&
    requires(const P& p, const framework::KindOf<P>& k, const RuleSystemOf<P>& r, const AxiomsOf<P>& ax,
             const detail::SetMap<P, AxiomsOf<P>>& fa) {
        { KindTraits<P>::mkAvCTermProblem(k, ax, r, ax, r, r) } -> std::same_as<P>;
        { KindTraits<P>::mapF(fa, p) } -> std::same_as<P>;
        { KindTraits<P>::mapE(fa, p) } -> std::same_as<P>;
    } &&
    (requires(const P& p, const detail::SetMap<P, RuleSystemOf<P>>& f) { { KindTraits<P>::mapSPrime(f, p) } -> std::same_as<P>; } ||
     requires(const P& p, const RuleSystemOf<P>& r) { { KindTraits<P>::setSPrime(r, p) } -> std::same_as<P>; });

// ---------------------------------------------------------------------------------------------
// The operations. Of each pair of replacing operations a kind supplies at least one; the other
// comes from it: set(x, p) is map(const x, p), map(f, p) is set(f(get(p)), p). F and E have
// only the first of these defaults.

// HasPScheme:
template <HasPScheme P>
P setPScheme(PScheme s, const P& p) { return KindTraits<P>::setPScheme(s, p); }     // The scheme replaced.
template <HasPScheme P>
PScheme getPSchemeFromProblem(const P& p) { return getPScheme(framework::getProblemType(p)); }

// HasTProperty:
template <HasTProperty P>
P setTProperty(TProperty t, const P& p) { return KindTraits<P>::setTProperty(t, p); }  // The property replaced.
template <HasTProperty P>
TProperty getTPropertyFromProblem(const P& p) { return getTProperty(framework::getProblemType(p)); }

// Replacing operations of one rule set, with the defaults of the pair.
#define CORVANE_SET_OPERATIONS(Concept, get, map, set)                                          \
    template <Concept P, class F>                                                                \
    P map(F f, const P& p) {                                                                     \
        if constexpr (requires { KindTraits<P>::map(f, p); }) return KindTraits<P>::map(std::move(f), p); \
        else return KindTraits<P>::set(f(KindTraits<P>::get(p)), p);                            \
    }                                                                                            \
    template <Concept P>                                                                         \
    P set(RuleSystemOf<P> x, const P& p) {                                                       \
        if constexpr (requires { KindTraits<P>::set(x, p); }) {                                  \
            return KindTraits<P>::set(std::move(x), p);                                          \
        } else {                                                                                 \
            detail::SetMap<P, RuleSystemOf<P>> constant = [x](const RuleSystemOf<P>&) { return x; }; \
            return KindTraits<P>::map(constant, p);                                              \
        }                                                                                        \
    }

// IsTermProblem, MkTermProblem:
template <IsTermProblem P>
decltype(auto) getP(const P& p) { return KindTraits<P>::getP(p); }                  // The pairs P.
template <class Kind, class RuleSystem>
typename framework::ProblemFor<Kind, RuleSystem>::type mkTermProblem(const Kind& k, RuleSystem r, RuleSystem pairs) {
    using P = typename framework::ProblemFor<Kind, RuleSystem>::type;
    return KindTraits<P>::mkTermProblem(k, std::move(r), std::move(pairs));
}
CORVANE_SET_OPERATIONS(MkTermProblem, getP, mapP, setP)

// IsCSTermProblem, MkCSTermProblem:
template <IsCSTermProblem P>
decltype(auto) getS(const P& p) { return KindTraits<P>::getS(p); }                  // The unhiding rules S.
template <class Kind, class RuleSystem>
typename framework::ProblemFor<Kind, RuleSystem>::type mkCSTermProblem(const Kind& k, RuleSystem r, RuleSystem pairs,
                                                                       RuleSystem s) {
    using P = typename framework::ProblemFor<Kind, RuleSystem>::type;
    return KindTraits<P>::mkCSTermProblem(k, std::move(r), std::move(pairs), std::move(s));
}
CORVANE_SET_OPERATIONS(MkCSTermProblem, getS, mapS, setS)

// IsCTermProblem, MkCTermProblem (RI is read only; another RI means a new problem):
template <IsCTermProblem P>
decltype(auto) getQ(const P& p) { return KindTraits<P>::getQ(p); }                  // The Q pairs.
template <IsCTermProblem P>
decltype(auto) getRI(const P& p) { return KindTraits<P>::getRI(p); }                // The second rule set RI.
template <class Kind, class RuleSystem>
typename framework::ProblemFor<Kind, RuleSystem>::type mkCTermProblem(const Kind& k, RuleSystem r, RuleSystem ri,
                                                                      RuleSystem pairs, RuleSystem q) {
    using P = typename framework::ProblemFor<Kind, RuleSystem>::type;
    return KindTraits<P>::mkCTermProblem(k, std::move(r), std::move(ri), std::move(pairs), std::move(q));
}
CORVANE_SET_OPERATIONS(MkCTermProblem, getQ, mapQ, setQ)

// IsAvCTermProblem, MkAvCTermProblem (F and E are axioms wrappers around the rule system):
template <IsAvCTermProblem P>
decltype(auto) getF(const P& p) { return KindTraits<P>::getF(p); }                  // The axioms F.
template <IsAvCTermProblem P>
decltype(auto) getE(const P& p) { return KindTraits<P>::getE(p); }                  // The axioms E.
template <IsAvCTermProblem P>
decltype(auto) getSPrime(const P& p) { return KindTraits<P>::getSPrime(p); }        // The rule set S'.
template <class Kind, class Ax, class RuleSystem>
typename framework::ProblemFor<Kind, RuleSystem>::type mkAvCTermProblem(const Kind& k, Ax f, RuleSystem pairs, Ax e,
                                                                        RuleSystem r, RuleSystem sPrime) {
    using P = typename framework::ProblemFor<Kind, RuleSystem>::type;
    return KindTraits<P>::mkAvCTermProblem(k, std::move(f), std::move(pairs), std::move(e), std::move(r),
                                           std::move(sPrime));
}
template <MkAvCTermProblem P, class F>
P mapF(F f, const P& p) { return KindTraits<P>::mapF(std::move(f), p); }            // F replaced by f(F).
template <MkAvCTermProblem P>
P setF(AxiomsOf<P> x, const P& p) {                                                  // F replaced by x.
    if constexpr (requires { KindTraits<P>::setF(x, p); }) return KindTraits<P>::setF(std::move(x), p);
    else return KindTraits<P>::mapF(detail::SetMap<P, AxiomsOf<P>>([x](const AxiomsOf<P>&) { return x; }), p);
}
template <MkAvCTermProblem P, class F>
P mapE(F f, const P& p) { return KindTraits<P>::mapE(std::move(f), p); }            // E replaced by f(E).
template <MkAvCTermProblem P>
P setE(AxiomsOf<P> x, const P& p) {                                                  // E replaced by x.
    if constexpr (requires { KindTraits<P>::setE(x, p); }) return KindTraits<P>::setE(std::move(x), p);
    else return KindTraits<P>::mapE(detail::SetMap<P, AxiomsOf<P>>([x](const AxiomsOf<P>&) { return x; }), p);
}
CORVANE_SET_OPERATIONS(MkAvCTermProblem, getSPrime, mapSPrime, setSPrime)

#undef CORVANE_SET_OPERATIONS

// Every rule set of a problem replaced by x (inside the axioms wrappers for F and E); the
// scheme and the property are kept.
template <framework::IsProblem P, class X>
auto replaceRuleSystems(const X& x, const P& p) {
    return framework::mapRuleSystems([&x](const auto&) { return x; }, p);
}

}  // namespace corvane
