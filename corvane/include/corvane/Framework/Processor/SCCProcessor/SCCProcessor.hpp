#pragma once
// The dependency-graph step: the pairs of (R, P) are the vertices of an estimated dependency
// graph, with an edge from pair i to pair j unless no chain can go from i to j; pairs on no
// cycle are dropped, and every strongly connected component that holds a cycle becomes a
// problem of its own. This is the technique's one home: the tag, the information record, the
// step built from a graph (shared by every class), the order-sorted capping ostcap, and the
// graph of each class (SCCProcessor.cpp, Innermost.cpp, OrderSorted.cpp); the plain and
// innermost cappings are shared pieces (Shared/Capping.hpp).

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/Framework/Problems.hpp"
#include "corvane/Framework/Processor/Shared/Capping.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "support/Graph.hpp"
#include "trs/RootIndex.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(SCCProcessor)
inline constexpr SCCProcessor sccProc{};   // The ready value: the tag, and its step.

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
// gets don't know when blackUnknown is set. Instantiated for the plain, innermost and
// order-sorted classes (SCCProcessor.cpp).
template <class P>
framework::Proof<P> sccStep(const P& p, const support::Graph& graph, bool blackUnknown);

// The estimated dependency graph of the plain class (edges i -> j for c_i unifying with l_j).
support::Graph termGraph(const OSPlainTRS& r, const OSPlainTRS& pairs);

}  // namespace corvane

CORVANE_PROCESSOR(SCCProcessor, DPProblem, DPProblem)

// ---------------------------------------------------------------------------------------------

// The dependency graph of innermost problems: right-hand sides are capped with icap, which
// keeps variables and the subterms of the pair's own left-hand side (innermost rewriting never
// changes them), and an edge needs both instantiated left-hand sides to be normal forms.


namespace corvane {

// The estimated innermost dependency graph.
support::Graph innermostGraph(const OSPlainTRS& r, const OSPlainTRS& pairs);

}  // namespace corvane

CORVANE_PROCESSOR(SCCProcessor, IDPProblem, IDPProblem)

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

CORVANE_PROCESSOR(SCCProcessor, OSDPProblem, OSDPProblem)
