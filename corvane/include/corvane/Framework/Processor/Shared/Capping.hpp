#pragma once
// The cappings of plain order-sorted systems, which the dependency graph and the pair
// transformations (instantiation, forward instantiation) share: tcap replaces every variable and
// every subterm that could be rewritten by a fresh variable; icap, for innermost rewriting,
// keeps variables and the subterms of a given left-hand side.
//
//   capping::CapContext       what every capping reads of R (built once per system)
//   capping::rebuildBottomUp  the iterative post-order rebuilding of a term (AC variants too)
//   capping::capBottomUp      the walk every capping is made of
//   capping::pairLeftIndex    the pairs' left-hand sides by root, with their places
//   tcap, icap, subtermsOf    the cappings themselves

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "trs/RootIndex.hpp"

namespace corvane {

namespace capping {

// What every capping reads of R: its left-hand sides indexed by root, its greatest variable and
// the renaming offset, and the error to give when R has no variable but one is needed.
struct CapContext {
    CapContext(const OSPlainTRS& r, std::string_view module);
    const OSPlainTRS& system;
    trs::RootIndex<PTerm, PTerm> lefts;                // The left-hand sides.
    std::optional<OSVar> greatest;
    std::string_view module;

    OSVar greatestVariable() const;                    // A template variable when R has none.
    std::int64_t offset() const;                       // Greatest identifier + 1; 0 without one.
    PTerm renamed(const PTerm& u, std::optional<std::int64_t> start) const;  // Variables to start, start+1, ...
    bool unifiesWithLeft(const PTerm& u) const;        // Syntactic unification with some left-hand side.
    // Whether some left-hand side has u's root or is a variable. Without one u unifies with no
    // left-hand side, and the cappings skip the renaming, whose cost grows with u: over a deep
    // side it would make the capping quadratic.
    bool mayUnify(const PTerm& u) const { return lefts.mayMeet(u); }
};

// The left-hand sides of the pairs, each with its place in rule order, indexed by root.
trs::RootIndex<PTerm, std::pair<int, PTerm>> pairLeftIndex(const OSPlainTRS& pairs);

// Post-order rebuilding of a term: leaf(x) for a term without arguments to walk (a variable,
// a number), node(t, args) for an application t whose arguments were rebuilt to give args;
// arguments left to right. Iterative for deep terms.
template <class T, class Leaf, class Node>
T rebuildBottomUp(const T& t, Leaf&& leaf, Node&& node) {
    struct Frame {
        const T* term;
        std::size_t next = 0;
        std::vector<T> args;
    };
    std::vector<Frame> stack;
    std::optional<T> done;
    auto push = [&](const T& u) {
        if (u.isF()) stack.push_back({&u, 0, {}});
        else done = leaf(u);
    };
    push(t);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (done) {
            f.args.push_back(std::move(*done));
            done.reset();
        }
        if (f.next < f.term->args().size()) {
            const T& a = f.term->args()[f.next++];
            push(a);
            continue;
        }
        std::vector<T> args = std::move(f.args);
        const T* original = f.term;
        stack.pop_back();
        done = node(*original, std::move(args));
    }
    return *done;
}

// Post-order capping of a term: leaf(x) for a variable, node(t, u) for an application t whose
// arguments were capped to give u; numbers stay.
template <class Leaf, class Node>
PTerm capBottomUp(const PTerm& t, Leaf&& leaf, Node&& node) {
    return rebuildBottomUp(
        t, [&](const PTerm& x) { return x.isV() ? leaf(x) : x; },
        [&](const PTerm& original, std::vector<PTerm> args) { return node(original, PTerm::F(original.symbol(), std::move(args))); });
}

}  // namespace capping

// The modules the cappings name in their errors, and the error of a system without variables.
inline constexpr std::string_view sccTerminationModule = "Framework.Processor.Termination.SCCProcessor";
inline constexpr std::string_view sccInnermostModule = "Framework.Processor.ITermination.SCCProcessor";
inline constexpr std::string_view emptyVariablesMessage = "the set of variables cannot be empty";

// The capped term of t: every variable, and every subterm that (after capping its arguments)
// could be rewritten, becomes a fresh variable numbered from the counter.
PTerm tcap(const OSPlainTRS& r, DeferredCounter& counter, const PTerm& t);
PTerm tcap(const capping::CapContext& r, DeferredCounter& counter, const PTerm& t);

// The innermost capped term of t relative to s.
PTerm icap(const OSPlainTRS& r, DeferredCounter& counter, const PTerm& s, const PTerm& t);
// The same with the subterms of s given (subtermsOf), for many terms against one context.
PTerm icap(const capping::CapContext& r, DeferredCounter& counter, const std::unordered_set<PTerm>& below, const PTerm& t);
std::unordered_set<PTerm> subtermsOf(const PTerm& s);

}  // namespace corvane
