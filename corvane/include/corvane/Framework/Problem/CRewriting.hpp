/*
 * Pairs a small tag, holding the scheme and the property, with a record that adds the rules R, and
 * connects both to the framework through the trait specialisations at the end. getProblemType
 * takes the tag out of a problem and mkProblem joins a tag to new rules, so the property survives
 * the round trip. The mapping and setting operations leave their argument as it is and return a
 * new record with the other fields copied.
 */
#pragma once
// Conditional rewriting problems: does a conditional system have the termination property
// asked for? The tag carries the property beside the scheme; the conditional dependency-pair
// step reads it to make one conditional termination problem (Termination) or two. The
// property is never printed.

#include <string_view>
#include <utility>

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

struct CRewriting {
    static constexpr bool isKindTag = true;
    static constexpr std::string_view name = "CRewriting";
    PScheme scheme;
    // A tag built from a scheme alone, CRewriting{s}, asks for Termination.
    TProperty property = TProperty::Termination;
    friend bool operator==(const CRewriting&, const CRewriting&) = default;
    friend auto operator<=>(const CRewriting&, const CRewriting&) = default;
};

// "CRewriting (M,A) OTermination".
inline void showsPrec(support::ShowWriter& w, int prec, const CRewriting& k) {
    support::showConstructor(w, prec, CRewriting::name, k.scheme, k.property);
}

template <class T>
struct CRew {
    static constexpr std::string_view name = "CRew";
    PScheme scheme;
    // A positional initialiser must give this before R; comparison follows the same order: scheme,
    // property, R.
    TProperty property = TProperty::Termination;
    T R;
    friend bool operator==(const CRew&, const CRew&) = default;
    friend auto operator<=>(const CRew&, const CRew&) = default;
};

template <class T>
void showsPrec(support::ShowWriter& w, int prec, const CRew<T>& p) {
    support::showConstructor(w, prec, CRew<T>::name, p.scheme, p.property, p.R);
}

// R alone.
template <class T>
support::Doc pPrint(const CRew<T>& p) {
    return pPrint(p.R);
}

namespace detail {
template <class T>
struct CRewProblem {
    using Kind = CRewriting;
    using RuleSystem = T;
    using Problem = CRew<T>;
    // The property must be passed on: Kind{p.scheme} would still compile and turn another property
    // into Termination.
    static Kind getProblemType(const Problem& p) { return Kind{p.scheme, p.property}; }
    static const T& getR(const Problem& p) { return p.R; }
    // f may yield another rule-system type, so the record type changes with it; mapR below stays
    // with T.
    template <class F>
    static auto mapRuleSystems(F f, const Problem& p) { return CRew<MappedTo<F, T>>{p.scheme, p.property, f(p.R)}; }
    static Problem mkProblem(const Kind& k, T r) { return Problem{k.scheme, k.property, std::move(r)}; }
    template <class F>
    static Problem mapR(F f, const Problem& p) { return Problem{p.scheme, p.property, f(p.R)}; }
    static Problem setR(T r, const Problem& p) { return Problem{p.scheme, p.property, std::move(r)}; }
};
template <class T>
struct CRewKind {
    using Problem = CRew<T>;
    static Problem setPScheme(PScheme s, const Problem& p) { return Problem{s, p.property, p.R}; }
    static Problem setTProperty(TProperty t, const Problem& p) { return Problem{p.scheme, t, p.R}; }
};
}  // namespace detail

}  // namespace corvane

template <class T>
struct framework::ProblemTraits<corvane::CRew<T>> : corvane::detail::CRewProblem<T> {};
template <class T>
struct corvane::KindTraits<corvane::CRew<T>> : corvane::detail::CRewKind<T> {};
// Leads from the tag and a rule-system type to the record, the reverse of Kind in CRewProblem.
template <class T>
struct framework::ProblemFor<corvane::CRewriting, T> {
    using type = corvane::CRew<T>;
};
