#pragma once
// The dependency-graph step: the pairs of (R, P) are the vertices of an estimated dependency
// graph, with an edge from pair i to pair j unless no chain can go from i to j; pairs on no
// cycle are dropped, and every strongly connected component that holds a cycle becomes a
// problem of its own. This is the technique's one home: the tag, the information record, the
// step built from a graph (shared by every class), the cappings tcap, icap and ostcap, and the
// graph of each class (SCCProcessor.cpp, Innermost.cpp, OrderSorted.cpp).

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Common.hpp"
#include "corvane/Framework/Processor/Tag.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "support/Graph.hpp"
#include "trs/RootIndex.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(SCCProcessor)

// The information record, two alternatives:
template <class P>
struct SCCProcInfo {                   // The components that hold a cycle, as problems, in order.
    P inProblem;
    std::vector<P> psccs;
};
template <class P>
struct SCCDontKnow {
    P inProblem;
};

template <class P>
support::Doc pPrint(const SCCProcInfo<P>& i) {
    using support::text;
    // Every component lists the rules of the problem: their document is made once and shared.
    const support::Doc rules = framework::pPrintSet(getTRSRules(getR(i.inProblem)));
    support::Doc d = text("\n\nSCC Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(getP(i.inProblem))) +
                     text("\n-> Rules:\n ") + rules + text("\n->Strongly Connected Components:");
    if (i.psccs.empty()) return d + text("\n There is no strongly connected component");
    for (const auto& c : i.psccs)
        d = d + text("\n->->Cycle:\n->->-> Pairs:\n ") + framework::pPrintSet(getTRSRules(getP(c))) +
            text("\n->->-> Rules:\n ") + rules;
    return d;
}
template <class P>
support::Doc pPrint(const SCCDontKnow<P>&) {
    return support::text("\n\nSCC Processor failed.");
}

// The step from the graph on the pairs of p (vertex i is the i-th pair in rule order). Without a
// cyclic component the problem is finite, except that a problem whose scheme starts with Black
// gets don't know when blackUnknown is set.
template <class P>
framework::Proof<P> sccStep(const P& p, const support::Graph& graph, bool blackUnknown) {
    std::vector<PRule> pairs(getTRSRules(getP(p)).begin(), getTRSRules(getP(p)).end());
    std::vector<P> components;
    for (const auto& c : graph.cyclicComponents()) {
        PRules rules;
        for (int v : c) rules.insert(pairs[static_cast<std::size_t>(v)]);
        P component = p;  // Problems are large values: one copy each, its pairs replaced in place.
        component.P = trs::setTRSRules(std::move(rules), std::move(component.P));
        components.push_back(std::move(component));
    }
    if (components.empty() && blackUnknown && getPSchemeFromProblem(p).first == Minimality::Black)
        return framework::dontKnow<P>(SCCDontKnow<P>{p}, p);
    SCCProcInfo<P> info{p, components};
    if (components.size() == 1) return framework::singleP(std::move(info), p, std::move(components.front()));
    return framework::andP(std::move(info), p, std::move(components));
}

// ---------------------------------------------------------------------------------------------
// Cappings

namespace sccdetail {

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

// Post-order capping of a term: leaf(x) for a variable, node(t, u) for an application t whose
// arguments were capped to give u; arguments left to right. Iterative for deep terms.
template <class Leaf, class Node>
PTerm capBottomUp(const PTerm& t, Leaf&& leaf, Node&& node) {
    struct Frame {
        const PTerm* term;
        std::size_t next = 0;
        std::vector<PTerm> args;
    };
    std::vector<Frame> stack;
    std::optional<PTerm> done;
    auto push = [&](const PTerm& u) {
        if (u.isF()) stack.push_back({&u, 0, {}});
        else done = u.isV() ? leaf(u) : u;
    };
    push(t);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (done) {
            f.args.push_back(std::move(*done));
            done.reset();
        }
        if (f.next < f.term->args().size()) {
            const PTerm& a = f.term->args()[f.next++];
            push(a);
            continue;
        }
        PTerm u = PTerm::F(f.term->symbol(), std::move(f.args));
        const PTerm* original = f.term;
        stack.pop_back();
        done = node(*original, std::move(u));
    }
    return *done;
}

}  // namespace sccdetail

inline constexpr std::string_view sccTerminationModule = "Framework.Processor.Termination.SCCProcessor";
inline constexpr std::string_view emptyVariablesMessage = "the set of variables cannot be empty";

// The capped term of t: every variable, and every subterm that (after capping its arguments)
// could be rewritten, becomes a fresh variable numbered from the counter.
PTerm tcap(const OSPlainTRS& r, DeferredCounter& counter, const PTerm& t);
PTerm tcap(const sccdetail::CapContext& r, DeferredCounter& counter, const PTerm& t);

// The estimated dependency graph of the plain class (edges i -> j for c_i unifying with l_j).
support::Graph termGraph(const OSPlainTRS& r, const OSPlainTRS& pairs);

}  // namespace corvane

template <>
struct framework::Processor<corvane::SCCProcessor, corvane::DPProblem> {
    using Output = corvane::DPProblem;
    static framework::Proof<Output> apply(const corvane::SCCProcessor&, const corvane::DPProblem& p);
};

// ---------------------------------------------------------------------------------------------

// The dependency graph of innermost problems: right-hand sides are capped with icap, which
// keeps variables and the subterms of the pair's own left-hand side (innermost rewriting never
// changes them), and an edge needs both instantiated left-hand sides to be normal forms.


namespace corvane {

inline constexpr std::string_view sccInnermostModule = "Framework.Processor.ITermination.SCCProcessor";

// The innermost capped term of t relative to s.
PTerm icap(const OSPlainTRS& r, DeferredCounter& counter, const PTerm& s, const PTerm& t);

// The estimated innermost dependency graph.
support::Graph innermostGraph(const OSPlainTRS& r, const OSPlainTRS& pairs);

}  // namespace corvane

template <>
struct framework::Processor<corvane::SCCProcessor, corvane::IDPProblem> {
    using Output = corvane::IDPProblem;
    static framework::Proof<Output> apply(const corvane::SCCProcessor&, const corvane::IDPProblem& p);
};

// ---------------------------------------------------------------------------------------------

// The dependency graph of order-sorted problems: capping and edges respect sorts (a subterm is
// capped only where rules apply to its least sort, and terms meet by order-sorted
// unification). Without a cyclic component the problem is always finite.


namespace corvane {

inline constexpr std::string_view sccOrderSortedModule = "Framework.Processor.OSTermination.SCCProcessor";

// The order-sorted capped term of t.
PTerm ostcap(const OSPlainTRS& r, support::Counter& counter, const PTerm& t);

// The estimated order-sorted dependency graph.
support::Graph orderSortedGraph(const OSPlainTRS& r, const OSPlainTRS& pairs);

}  // namespace corvane

template <>
struct framework::Processor<corvane::SCCProcessor, corvane::OSDPProblem> {
    using Output = corvane::OSDPProblem;
    static framework::Proof<Output> apply(const corvane::SCCProcessor&, const corvane::OSDPProblem& p);
};
