#pragma once
// The dependency graph of order-sorted problems: capping and edges respect sorts (a subterm is
// capped only where rules apply to its least sort, and terms meet by order-sorted
// unification). Without a cyclic component the problem is always finite.

#include "corvane/Framework/Processor/Termination/SCCProcessor.hpp"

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
