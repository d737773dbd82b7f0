#pragma once
// Strategy combinators. A strategy maps the value of an open leaf (normally a problem) to a proof
// tree; the combinators only build trees, and the evaluation (Evaluation.hpp) decides which
// alternatives are explored. Deeper levels are built through bind, on demand, so the processors of
// a level run only when the evaluation first reads it, and those of skipped alternatives never.
//
//   plan notation     here
//   P                 step<Problem>(tag)
//   A ; B             a & b
//   [A | B]           a | b
//   try P             try_<Problem>(tag)
//   fixSolver(S)      fixSolver(s)
//   id                unchanged<Problem>()
//   final             finalStrategy<Problem>()
//   (none)            withoutRefutation(s): refutations below count as do not know
//
// In C++ & binds tighter than |, so a & b | c is (a & b) | c, and the plan [A | B] ; C is written
// (a | b) & c.

#include <concepts>
#include <memory>
#include <utility>

#include "framework/Processor.hpp"
#include "framework/Proof.hpp"

namespace framework {

// The strategy x -> apply(tag, x) of a processor tag on problems of type P.
template <class P, class Tag>
    requires ProcessorFor<Tag, P>
Strategy<P, ProcessorOutput<Tag, P>> step(Tag tag) {
    return [tag](const P& x) { return framework::apply(tag, x); };
}

// The problem itself, unchanged, as an open leaf.
template <class A>
Strategy<A, A> unchanged() {
    return [](const A& x) { return openLeaf(x); };
}

// f .|. g: a Search whose first alternative is f(x) and second g(x). Each alternative is built
// only when the evaluation reaches it.
template <class A, class B>
Strategy<A, B> operator|(Strategy<A, B> f, Strategy<A, B> g) {
    return [f, g](const A& x) -> Proof<B> {
        using Child = support::Lazy<Proof<B>>;
        // Both thunks share one copy of the problem: problems hold whole rule systems, and a plan's
        // alternatives nest deeply, so a copy per thunk dominated long runs.
        auto shared = std::make_shared<const A>(x);
        auto second = singleton(Child([g, shared] { return g(*shared); }));
        return typename Proof<B>::Search{Solution<Proof<B>>::YES(Child([f, shared] { return f(*shared); }),
                                                                 support::Lazy<Solution<Proof<B>>>::ready(second))};
    };
}

// f .&. g: g applied to every open leaf of f(x), each leaf when it is first read.
template <class A, class B, class C>
Strategy<A, C> operator&(Strategy<A, B> f, Strategy<B, C> g) {
    return [f, g](const A& x) { return bind(f(x), g); };
}

// try: where the step does not know, the unchanged problem as an open leaf (the failed step leaves
// no node); a Search result gets the unchanged problem as its last alternative; any other result
// stays as it is. (Named with a trailing underscore because try is a keyword.)
template <class A>
Strategy<A, A> try_(Strategy<A, A> f) {
    return [f](const A& x) -> Proof<A> {
        Proof<A> r = f(x);
        if (r.kind() == ProofKind::DontKnow) return openLeaf(x);
        if (const auto* s = r.template as<typename Proof<A>::Search>())
            return typename Proof<A>::Search{splus(s->alternatives, singleton(openLeaf(x)))};
        return r;
    };
}
template <class P, class Tag>
    requires ProcessorFor<Tag, P> && std::same_as<ProcessorOutput<Tag, P>, P>
Strategy<P, P> try_(Tag tag) {
    return try_(step<P>(std::move(tag)));
}

// fixSolver: f, then fixSolver(f) on every open leaf, until f leaves no open leaf on a branch.
// There is no bound and no comparison of problems: f must close every branch eventually.
template <class A>
Strategy<A, A> fixSolver(Strategy<A, A> f) {
    return [f](const A& x) {
        Proof<A> r = f(x);
        // An open leaf at the root is the next repetition at once; loop rather than nest calls.
        while (r.isOpen()) r = f(A(r.leaf()));
        return bind(r, fixSolver(f));
    };
}

// repeatSolver: n repetitions of f on every open leaf; 0 leaves x as an open leaf, and a negative
// count repeats like fixSolver.
template <class A>
Strategy<A, A> repeatSolver(long n, Strategy<A, A> f) {
    if (n < 0) return fixSolver(std::move(f));
    return [n, f](const A& x) -> Proof<A> {
        if (n == 0) return openLeaf(x);
        Proof<A> r = f(x);
        long left = n - 1;
        while (r.isOpen() && left > 0) {
            r = f(A(r.leaf()));
            --left;
        }
        if (r.isOpen()) return r;
        return bind(r, repeatSolver(left, f));
    };
}

namespace detail {

// lfp over a step that is already tried.
template <class A>
Strategy<A, A> lfpTried(Strategy<A, A> tried) {
    return [tried](const A& x) -> Proof<A> {
        A current = x;
        while (true) {
            Proof<A> r = tried(current);
            if (!r.isOpen()) {
                Strategy<A, A> next = [tried, current](const A& y) -> Proof<A> {
                    if (y == current) return openLeaf(y);
                    return lfpTried(tried)(y);
                };
                return bind(r, next);
            }
            // An open leaf at the root is the next repetition at once.
            if (r.leaf() == current) return r;
            current = r.leaf();
        }
    };
}

}  // namespace detail

// lfp: try(f) repeated on every open leaf until a leaf equals the problem it came from.
template <class A>
    requires std::equality_comparable<A>
Strategy<A, A> lfp(Strategy<A, A> f) {
    return detail::lfpTried(try_(std::move(f)));
}
template <class P, class Tag>
    requires ProcessorFor<Tag, P> && std::same_as<ProcessorOutput<Tag, P>, P>
Strategy<P, P> lfp(Tag tag) {
    return lfp(step<P>(std::move(tag)));
}

// The tree with every refutation in it read as don't know (the same information and problem),
// each level rebuilt when it is first read.
template <class L>
Proof<L> refutationsUnknown(const Proof<L>& p) {
    if (const auto* n = p.template as<typename Proof<L>::Refuted>()) return typename Proof<L>::DontKnow{n->procInfo, n->problem};
    if (p.isOpen()) return p;
    return mapChildren<L>(p, [](const Proof<L>& c) { return refutationsUnknown(c); });
}

// withoutRefutation: f, where a refutation anywhere below counts as don't know. For a route
// through a transformation that preserves termination but not its failure: a proof below still
// proves the problem, a refutation below says nothing of it.
template <class A, class B>
Strategy<A, B> withoutRefutation(Strategy<A, B> f) {
    return [f](const A& x) { return refutationsUnknown(f(x)); };
}

// final: the open leaf that ends a plan; it prints nothing and evaluates to MAYBE.
inline Proof<FinalProcessor> final() { return openLeaf(FinalProcessor{}); }

// The constant strategy that ends every open leaf with final.
template <class A>
Strategy<A, FinalProcessor> finalStrategy() {
    return [](const A&) { return final(); };
}

}  // namespace framework
