#pragma once
// Solution<E>: the prover's answer, a sequence of zero or more YES entries (each with its proof)
// ended by MAYBE or by one NO entry. The first entry is the answer; the further answers exist so
// that a combination can fall back on other proofs. The same type holds the alternatives of a
// Search node, one YES entry per alternative, in order.
//
// A Solution value always has its first entry computed; its elements and its tail are memoised
// thunks, computed when first read, because computing them may run processors.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/Lazy.hpp"
#include "support/Release.hpp"
#include "support/Show.hpp"

namespace framework {

template <class E>
class Solution {
public:
    using Element = E;
    using LazyElement = support::Lazy<E>;
    using LazySolution = support::Lazy<Solution>;

    // Constructors:
    static Solution MAYBE() { return Solution(); }                           // No (further) answer.
    static Solution YES(LazyElement first, LazySolution further) {           // An answer, then more.
        return Solution(false, std::move(first), std::move(further));
    }
    static Solution YES(E first, Solution further = MAYBE()) {               // The same, from values.
        return YES(LazyElement::ready(std::move(first)), LazySolution::ready(std::move(further)));
    }
    static Solution NO(LazyElement proof) {                                  // A refutation; nothing follows.
        return Solution(true, std::move(proof), LazySolution());
    }
    static Solution NO(E proof) { return NO(LazyElement::ready(std::move(proof))); }

    // The first entry:
    bool isYes  () const { return entry_ && !entry_->refuted; }
    bool isNo   () const { return entry_ && entry_->refuted; }
    bool isMaybe() const { return !entry_; }
    const E&           proof      () const { return entry_->proof.get(); }   // YES or NO only; forces it.
    const LazyElement& lazyProof  () const { return entry_->proof; }         // YES or NO only.
    const Solution&    further    () const { return entry_->further.get(); } // YES only; forces the tail.
    const LazySolution& lazyFurther() const { return entry_->further; }      // YES only.

private:
    friend struct support::ParkAccess;  // Long sequences are freed through releaseDeferred.
    struct Entry {
        bool refuted;
        LazyElement proof;
        LazySolution further;
        support::ParkLink park;
        ~Entry() {
            support::releaseDeferred(further);
            support::releaseDeferred(proof);
        }
    };

    Solution() = default;
    Solution(bool refuted, LazyElement proof, LazySolution further)
        : entry_(new Entry{refuted, std::move(proof), std::move(further)}) {}

    std::shared_ptr<const Entry>& parkedNode() noexcept { return entry_; }
    std::shared_ptr<const Entry> entry_;
};

// The one-element container: YES(x, MAYBE).
template <class E>
Solution<E> singleton(support::Lazy<E> x) {
    return Solution<E>::YES(std::move(x), support::Lazy<Solution<E>>::ready(Solution<E>::MAYBE()));
}
template <class E>
Solution<E> singleton(E x) { return singleton(support::Lazy<E>::ready(std::move(x))); }

// True when the first entry is NO.
template <class E>
bool isNO(const Solution<E>& s) { return s.isNo(); }

// The proof of the first entry; the first entry must be YES or NO.
template <class E>
const E& shead(const Solution<E>& s) { return s.proof(); }

// Concatenation, and the choice of the search container. A refutation at the head of either
// operand wins, the left one first; b is not computed when a starts with NO.
template <class E>
Solution<E> splus(const Solution<E>& a, const support::Lazy<Solution<E>>& b) {
    if (a.isNo()) return a;
    const Solution<E>& head = b.get();
    if (head.isNo()) return head;
    if (a.isMaybe()) return head;
    if (head.isMaybe()) return a;
    support::Released tail = a.lazyFurther();
    support::Released rest = b;
    return Solution<E>::YES(a.lazyProof(), support::Lazy<Solution<E>>([tail, rest] { return splus(tail->get(), *rest); }));
}
template <class E>
Solution<E> splus(const Solution<E>& a, Solution<E> b) {
    return splus(a, support::Lazy<Solution<E>>::ready(std::move(b)));
}

// Flattening: the first answer of the first element that is not MAYBE leads, then come the answers
// of the later elements, and only then the remaining answers of that element. Elements that are
// MAYBE are skipped in a loop, so a long run of them costs no stack.
template <class E>
Solution<E> sconcat(Solution<Solution<E>> s) {
    while (true) {
        if (s.isMaybe()) return Solution<E>::MAYBE();
        const Solution<E>& t = s.proof();
        if (s.isNo()) return t.isMaybe() ? Solution<E>::MAYBE() : Solution<E>::NO(t.lazyProof());
        if (t.isNo()) return Solution<E>::NO(t.lazyProof());
        if (t.isYes()) {
            support::Released rest = s.lazyFurther();
            support::Released ys = t.lazyFurther();
            return Solution<E>::YES(t.lazyProof(), support::Lazy<Solution<E>>([rest, ys] {
                return splus(sconcat(rest->get()), *ys);
            }));
        }
        s = Solution<Solution<E>>(s.further());
    }
}

namespace detail {

template <class E, class R>
using SharedFunction = std::shared_ptr<const std::function<R(const E&)>>;

template <class E, class R>
Solution<R> mapWith(const Solution<E>& s, const SharedFunction<E, R>& f) {
    if (s.isMaybe()) return Solution<R>::MAYBE();
    support::Released x = s.lazyProof();
    support::Lazy<R> fx([x, f] { return (*f)(x->get()); });
    if (s.isNo()) return Solution<R>::NO(std::move(fx));
    support::Released rest = s.lazyFurther();
    return Solution<R>::YES(std::move(fx), support::Lazy<Solution<R>>([rest, f] { return mapWith(rest->get(), f); }));
}

}  // namespace detail

// The same sequence with f applied to every proof, entry by entry, each when it is read.
template <class E, class F, class R = std::decay_t<std::invoke_result_t<const F&, const E&>>>
Solution<R> mapSolution(const Solution<E>& s, F f) {
    return detail::mapWith(s, std::make_shared<const std::function<R(const E&)>>(std::move(f)));
}

// sconcat of the map of s with f (f gives a solution per proof); f runs on an entry's proof only
// when that entry is needed. For NO(x) the result is NO of the first proof of f(x), or MAYBE.
template <class E, class F,
          class R = typename std::decay_t<std::invoke_result_t<const F&, const E&>>::Element>
Solution<R> flatMapSolution(const Solution<E>& s, F f) {
    return sconcat(mapSolution(s, std::move(f)));
}

namespace detail {

template <class E>
Solution<std::vector<E>> combineFrom(const std::shared_ptr<const std::vector<Solution<E>>>& cs, std::size_t k) {
    if (k == cs->size()) return singleton(std::vector<E>{});
    // The combination of the later solutions is computed once and shared by every entry of this one.
    support::Released<support::Lazy<Solution<std::vector<E>>>> rest =
        support::Lazy<Solution<std::vector<E>>>([cs, k] { return combineFrom(cs, k + 1); });
    return flatMapSolution((*cs)[k], [rest](const E& q) {
        return mapSolution(rest->get(), [q](const std::vector<E>& qs) {
            std::vector<E> all;
            all.reserve(qs.size() + 1);
            all.push_back(q);
            all.insert(all.end(), qs.begin(), qs.end());
            return all;
        });
    });
}

}  // namespace detail

// The solution of lists made from a list of solutions: every combination of their proofs, the
// first solution varying slowest.
template <class E>
Solution<std::vector<E>> combineSolutions(std::vector<Solution<E>> cs) {
    return detail::combineFrom(std::make_shared<const std::vector<Solution<E>>>(std::move(cs)), 0);
}

// The debugging form: "YES p further", "NO p", "MAYBE", fields as arguments, in parentheses as
// an argument. It reads the whole sequence; a long one is written without nesting calls.
template <class E>
void showsPrec(support::ShowWriter& w, int prec, const Solution<E>& s) {
    int open = 0;
    Solution<E> cur = s;
    while (!cur.isMaybe()) {
        if (prec >= support::argLevel) {
            w << '(';
            ++open;
        }
        w << (cur.isNo() ? "NO " : "YES ");
        showsPrec(w, support::argLevel, cur.proof());
        if (cur.isNo()) break;
        w << ' ';
        cur = Solution<E>(cur.further());
        prec = support::argLevel;
    }
    if (cur.isMaybe()) w << "MAYBE";
    while (open-- > 0) w << ')';
}

}  // namespace framework
