#pragma once
// Conditional termination problems: the conditional dependency-pair problem, with the rules R,
// a second set of rules RI over the signature of R, the pairs P and the Q pairs Q. The
// operations on R act on RI as well; RI has no replacing operation of its own (a problem with
// another RI is built anew), and it is never printed.

#include <string_view>
#include <utility>

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(CTermProblem)

template <class T>
struct CTProblem {
    static constexpr std::string_view name = "CTProblem";
    PScheme scheme;
    T R, RI, P, Q;
    friend bool operator==(const CTProblem&, const CTProblem&) = default;
    friend auto operator<=>(const CTProblem&, const CTProblem&) = default;
};

template <class T>
void showsPrec(support::ShowWriter& w, int prec, const CTProblem<T>& p) {
    support::showConstructor(w, prec, CTProblem<T>::name, p.scheme, p.R, p.RI, p.P, p.Q);
}

// P, a line break, Q, a line break, R; no blanks, nothing after R.
template <class T>
support::Doc pPrint(const CTProblem<T>& p) {
    return pPrint(p.P) + support::char_('\n') + pPrint(p.Q) + support::char_('\n') + pPrint(p.R);
}

namespace detail {
template <class T>
struct CTProblemProblem {
    using Kind = CTermProblem;
    using RuleSystem = T;
    using Problem = CTProblem<T>;
    static Kind getProblemType(const Problem& p) { return Kind{p.scheme}; }
    static const T& getR(const Problem& p) { return p.R; }
    template <class F>
    static auto mapRuleSystems(F f, const Problem& p) {
        return CTProblem<MappedTo<F, T>>{p.scheme, f(p.R), f(p.RI), f(p.P), f(p.Q)};
    }
    [[noreturn]] static Problem mkProblem(const Kind&, T) { unusableBuilder("mkProblem", Kind::name); }
    template <class F>
    static Problem mapR(F f, const Problem& p) { return Problem{p.scheme, f(p.R), f(p.RI), p.P, p.Q}; }
    static Problem setR(T r, const Problem& p) { return Problem{p.scheme, r, r, p.P, p.Q}; }
};
template <class T>
struct CTProblemKind {
    using Problem = CTProblem<T>;
    static Problem setPScheme(PScheme s, const Problem& p) { return Problem{s, p.R, p.RI, p.P, p.Q}; }
    static const T& getP(const Problem& p) { return p.P; }
    [[noreturn]] static Problem mkTermProblem(const CTermProblem&, T, T) {
        unusableBuilder("mkTermProblem", CTermProblem::name);
    }
    template <class F>
    static Problem mapP(F f, const Problem& p) { return Problem{p.scheme, p.R, p.RI, f(p.P), p.Q}; }
    static Problem setP(T pairs, const Problem& p) { return Problem{p.scheme, p.R, p.RI, std::move(pairs), p.Q}; }
    static const T& getQ(const Problem& p) { return p.Q; }
    static const T& getRI(const Problem& p) { return p.RI; }
    static Problem mkCTermProblem(const CTermProblem& k, T r, T ri, T pairs, T q) {
        return Problem{k.scheme, std::move(r), std::move(ri), std::move(pairs), std::move(q)};
    }
    template <class F>
    static Problem mapQ(F f, const Problem& p) { return Problem{p.scheme, p.R, p.RI, p.P, f(p.Q)}; }
    static Problem setQ(T q, const Problem& p) { return Problem{p.scheme, p.R, p.RI, p.P, std::move(q)}; }
};
}  // namespace detail

}  // namespace corvane

template <class T>
struct framework::ProblemTraits<corvane::CTProblem<T>> : corvane::detail::CTProblemProblem<T> {};
template <class T>
struct corvane::KindTraits<corvane::CTProblem<T>> : corvane::detail::CTProblemKind<T> {};
template <class T>
struct framework::ProblemFor<corvane::CTermProblem, T> {
    using type = corvane::CTProblem<T>;
};
