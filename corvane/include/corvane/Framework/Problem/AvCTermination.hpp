#pragma once
// A-or-C termination problems: the dependency-pair problem of a system with associative or
// commutative symbols, with five sets in this order: the axioms F, the pairs P, the axioms E,
// the rules R and the rule set S'. F and E are axiom wrappers around the rule-system type, so
// they print as equations; the functions and values given to mapF, setF, mapE and setE work on
// the wrappers.

#include <string_view>
#include <utility>

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"
#include "trs/TRSs.hpp"

namespace corvane {

CORVANE_KIND_TAG(AvCTermProblem)

template <class T>
struct AvCTProblem {
    static constexpr std::string_view name = "AvCTProblem";
    PScheme scheme;
    trs::Axioms<T> F;
    T P;
    trs::Axioms<T> E;
    T R;
    T SPrime;
    friend bool operator==(const AvCTProblem&, const AvCTProblem&) = default;
    friend auto operator<=>(const AvCTProblem&, const AvCTProblem&) = default;
};

template <class T>
void showsPrec(support::ShowWriter& w, int prec, const AvCTProblem<T>& p) {
    support::showConstructor(w, prec, AvCTProblem<T>::name, p.scheme, p.F, p.P, p.E, p.R, p.SPrime);
}

// R, a line break, P, two line breaks, F, a line break, E and S' with nothing between them;
// nothing after S'.
template <class T>
support::Doc pPrint(const AvCTProblem<T>& p) {
    const support::Doc nl = support::char_('\n');
    return pPrint(p.R) + nl + pPrint(p.P) + nl + nl + pPrint(p.F) + nl + pPrint(p.E) + pPrint(p.SPrime);
}

namespace detail {
template <class T>
struct AvCTProblemProblem {
    using Kind = AvCTermProblem;
    using RuleSystem = T;
    using Problem = AvCTProblem<T>;
    static Kind getProblemType(const Problem& p) { return Kind{p.scheme}; }
    static const T& getR(const Problem& p) { return p.R; }
    // The function reaches F and E inside their wrappers; the wrappers stay.
    template <class F>
    static auto mapRuleSystems(F f, const Problem& p) {
        using U = MappedTo<F, T>;
        return AvCTProblem<U>{p.scheme, trs::Axioms<U>{f(p.F.axioms)}, f(p.P), trs::Axioms<U>{f(p.E.axioms)}, f(p.R),
                              f(p.SPrime)};
    }
    [[noreturn]] static Problem mkProblem(const Kind&, T) { unusableBuilder("mkProblem", Kind::name); }
    template <class F>
    static Problem mapR(F f, const Problem& p) { return Problem{p.scheme, p.F, p.P, p.E, f(p.R), p.SPrime}; }
    static Problem setR(T r, const Problem& p) { return Problem{p.scheme, p.F, p.P, p.E, std::move(r), p.SPrime}; }
};
template <class T>
struct AvCTProblemKind {
    using Problem = AvCTProblem<T>;
    using Ax = trs::Axioms<T>;
    static Problem setPScheme(PScheme s, const Problem& p) { return Problem{s, p.F, p.P, p.E, p.R, p.SPrime}; }
    static const T& getP(const Problem& p) { return p.P; }
    [[noreturn]] static Problem mkTermProblem(const AvCTermProblem&, T, T) {
        unusableBuilder("mkTermProblem", AvCTermProblem::name);
    }
    template <class F>
    static Problem mapP(F f, const Problem& p) { return Problem{p.scheme, p.F, f(p.P), p.E, p.R, p.SPrime}; }
    static Problem setP(T pairs, const Problem& p) { return Problem{p.scheme, p.F, std::move(pairs), p.E, p.R, p.SPrime}; }
    static const Ax& getF(const Problem& p) { return p.F; }
    static const Ax& getE(const Problem& p) { return p.E; }
    static const T& getSPrime(const Problem& p) { return p.SPrime; }
    static Problem mkAvCTermProblem(const AvCTermProblem& k, Ax f, T pairs, Ax e, T r, T sPrime) {
        return Problem{k.scheme, std::move(f), std::move(pairs), std::move(e), std::move(r), std::move(sPrime)};
    }
    template <class F>
    static Problem mapF(F f, const Problem& p) { return Problem{p.scheme, f(p.F), p.P, p.E, p.R, p.SPrime}; }
    static Problem setF(Ax x, const Problem& p) { return Problem{p.scheme, std::move(x), p.P, p.E, p.R, p.SPrime}; }
    template <class F>
    static Problem mapE(F f, const Problem& p) { return Problem{p.scheme, p.F, p.P, f(p.E), p.R, p.SPrime}; }
    static Problem setE(Ax x, const Problem& p) { return Problem{p.scheme, p.F, p.P, std::move(x), p.R, p.SPrime}; }
    template <class F>
    static Problem mapSPrime(F f, const Problem& p) { return Problem{p.scheme, p.F, p.P, p.E, p.R, f(p.SPrime)}; }
    static Problem setSPrime(T x, const Problem& p) { return Problem{p.scheme, p.F, p.P, p.E, p.R, std::move(x)}; }
};
}  // namespace detail

}  // namespace corvane

template <class T>
struct framework::ProblemTraits<corvane::AvCTProblem<T>> : corvane::detail::AvCTProblemProblem<T> {};
template <class T>
struct corvane::KindTraits<corvane::AvCTProblem<T>> : corvane::detail::AvCTProblemKind<T> {};
template <class T>
struct framework::ProblemFor<corvane::AvCTermProblem, T> {
    using type = corvane::AvCTProblem<T>;
};
