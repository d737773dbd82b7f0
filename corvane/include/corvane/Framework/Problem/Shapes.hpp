#pragma once
// The operations shared by kinds whose records have the same shape, so that each kind module
// states only its tag, its record, its printing and which shape it has:
//   rules:            {scheme, R}         the rewriting kinds but conditional rewriting;
//   rules and pairs:  {scheme, R, P}      plain, innermost and order-sorted termination;
//   unhiding rules:   {scheme, R, P, S}   context-sensitive termination, plain and innermost.
// Each shape comes in two halves: the generic problem operations (framework::ProblemTraits)
// and the kind's own (KindTraits). They are kept apart so that a kind offers the pair
// interfaces of the prover and not the framework's dependency-pair interfaces.

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "corvane/Framework/Problems.hpp"

namespace corvane {

// The line that the innermost kinds add to their printing.
inline constexpr std::string_view strategyInnermostLine = "\n(STRATEGY INNERMOST)";

// A kind tag type with the given name: one field, the scheme.
#define CORVANE_KIND_TAG(Tag)                                                                    \
    struct Tag {                                                                                 \
        static constexpr bool isKindTag = true;                                                  \
        static constexpr std::string_view name = #Tag;                                           \
        PScheme scheme;                                                                          \
        friend bool operator==(const Tag&, const Tag&) = default;                                \
        friend auto operator<=>(const Tag&, const Tag&) = default;                               \
    };

namespace detail {

template <class F, class T>
using MappedTo = std::decay_t<std::invoke_result_t<F&, const T&>>;

// What every shape has: the kind from the scheme, and the rules.
template <template <class> class Rec, class Tag, class T>
struct ProblemBasics {
    using Kind = Tag;
    using RuleSystem = T;
    using Problem = Rec<T>;
    static Kind getProblemType(const Problem& p) { return Kind{p.scheme}; }
    static const T& getR(const Problem& p) { return p.R; }
};

// {scheme, R}
template <template <class> class Rec, class Tag, class T>
struct RulesProblem : ProblemBasics<Rec, Tag, T> {
    using Kind = Tag;
    using Problem = Rec<T>;
    template <class F>
    static auto mapRuleSystems(F f, const Problem& p) { return Rec<MappedTo<F, T>>{p.scheme, f(p.R)}; }
    static Problem mkProblem(const Kind& k, T r) { return Problem{k.scheme, std::move(r)}; }
    template <class F>
    static Problem mapR(F f, const Problem& p) { return Problem{p.scheme, f(p.R)}; }
    static Problem setR(T r, const Problem& p) { return Problem{p.scheme, std::move(r)}; }
};
template <template <class> class Rec, class Tag, class T>
struct RulesKind {
    using Problem = Rec<T>;
    static Problem setPScheme(PScheme s, const Problem& p) { return Problem{s, p.R}; }
};

// {scheme, R, P}
template <template <class> class Rec, class Tag, class T>
struct PairsProblem : ProblemBasics<Rec, Tag, T> {
    using Kind = Tag;
    using Problem = Rec<T>;
    template <class F>
    static auto mapRuleSystems(F f, const Problem& p) { return Rec<MappedTo<F, T>>{p.scheme, f(p.R), f(p.P)}; }
    [[noreturn]] static Problem mkProblem(const Kind&, T) { unusableBuilder("mkProblem", Tag::name); }
    template <class F>
    static Problem mapR(F f, const Problem& p) { return Problem{p.scheme, f(p.R), p.P}; }
    static Problem setR(T r, const Problem& p) { return Problem{p.scheme, std::move(r), p.P}; }
};
template <template <class> class Rec, class Tag, class T>
struct PairsKind {
    using Problem = Rec<T>;
    static Problem setPScheme(PScheme s, const Problem& p) { return Problem{s, p.R, p.P}; }
    static const T& getP(const Problem& p) { return p.P; }
    static Problem mkTermProblem(const Tag& k, T r, T pairs) { return Problem{k.scheme, std::move(r), std::move(pairs)}; }
    template <class F>
    static Problem mapP(F f, const Problem& p) { return Problem{p.scheme, p.R, f(p.P)}; }
    static Problem setP(T pairs, const Problem& p) { return Problem{p.scheme, p.R, std::move(pairs)}; }
};

// {scheme, R, P, S}
template <template <class> class Rec, class Tag, class T>
struct UnhidingProblem : ProblemBasics<Rec, Tag, T> {
    using Kind = Tag;
    using Problem = Rec<T>;
    template <class F>
    static auto mapRuleSystems(F f, const Problem& p) {
        return Rec<MappedTo<F, T>>{p.scheme, f(p.R), f(p.P), f(p.S)};
    }
    [[noreturn]] static Problem mkProblem(const Kind&, T) { unusableBuilder("mkProblem", Tag::name); }
    template <class F>
    static Problem mapR(F f, const Problem& p) { return Problem{p.scheme, f(p.R), p.P, p.S}; }
    static Problem setR(T r, const Problem& p) { return Problem{p.scheme, std::move(r), p.P, p.S}; }
};
template <template <class> class Rec, class Tag, class T>
struct UnhidingKind {
    using Problem = Rec<T>;
    static Problem setPScheme(PScheme s, const Problem& p) { return Problem{s, p.R, p.P, p.S}; }
    static const T& getP(const Problem& p) { return p.P; }
    [[noreturn]] static Problem mkTermProblem(const Tag&, T, T) { unusableBuilder("mkTermProblem", Tag::name); }
    template <class F>
    static Problem mapP(F f, const Problem& p) { return Problem{p.scheme, p.R, f(p.P), p.S}; }
    static Problem setP(T pairs, const Problem& p) { return Problem{p.scheme, p.R, std::move(pairs), p.S}; }
    static const T& getS(const Problem& p) { return p.S; }
    static Problem mkCSTermProblem(const Tag& k, T r, T pairs, T s) {
        return Problem{k.scheme, std::move(r), std::move(pairs), std::move(s)};
    }
    template <class F>
    static Problem mapS(F f, const Problem& p) { return Problem{p.scheme, p.R, p.P, f(p.S)}; }
    static Problem setS(T s, const Problem& p) { return Problem{p.scheme, p.R, p.P, std::move(s)}; }
};

}  // namespace detail

// Plugs a record template of one of the three shapes into both interfaces, and names the record
// type of its kind for the builders.
#define CORVANE_PLUG_SHAPE_(Shape, Rec, Tag)                                                    \
    template <class T>                                                                           \
    struct framework::ProblemTraits<corvane::Rec<T>> : corvane::detail::Shape##Problem<corvane::Rec, corvane::Tag, T> {}; \
    template <class T>                                                                           \
    struct corvane::KindTraits<corvane::Rec<T>> : corvane::detail::Shape##Kind<corvane::Rec, corvane::Tag, T> {}; \
    template <class T>                                                                           \
    struct framework::ProblemFor<corvane::Tag, T> {                                              \
        using type = corvane::Rec<T>;                                                            \
    };
#define CORVANE_RULES_SHAPE(Rec, Tag) CORVANE_PLUG_SHAPE_(Rules, Rec, Tag)
#define CORVANE_PAIRS_SHAPE(Rec, Tag) CORVANE_PLUG_SHAPE_(Pairs, Rec, Tag)
#define CORVANE_UNHIDING_SHAPE(Rec, Tag) CORVANE_PLUG_SHAPE_(Unhiding, Rec, Tag)

// A problem record of the given shape: its fields, equality, and the order wherever the rule
// system has one.
// Fields is the parenthesised list of rule-system fields; the rest are the shown fields.
#define CORVANE_FIELDS_(...) __VA_ARGS__
#define CORVANE_RECORD_(Rec, Fields, ...)                                                       \
    template <class T>                                                                           \
    struct Rec {                                                                                 \
        static constexpr std::string_view name = #Rec;                                           \
        PScheme scheme;                                                                          \
        T CORVANE_FIELDS_ Fields;                                                                \
        friend bool operator==(const Rec&, const Rec&) = default;                                \
        friend auto operator<=>(const Rec&, const Rec&) = default;                               \
    };                                                                                           \
    template <class T>                                                                           \
    void showsPrec(support::ShowWriter& w, int prec, const Rec<T>& p) {                          \
        support::showConstructor(w, prec, #Rec, p.scheme, __VA_ARGS__);                          \
    }
#define CORVANE_RULES_RECORD(Rec) CORVANE_RECORD_(Rec, (R), p.R)
#define CORVANE_PAIRS_RECORD(Rec) CORVANE_RECORD_(Rec, (R, P), p.R, p.P)
#define CORVANE_UNHIDING_RECORD(Rec) CORVANE_RECORD_(Rec, (R, P, S), p.R, p.P, p.S)

}  // namespace corvane
