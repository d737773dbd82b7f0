#pragma once
// The dependency graph of conditional dependency-pair problems. Its nodes are the pairs P; pair
// i reaches pair j when the capped right-hand side of i unifies with the left-hand side of j,
// directly or through a chain of Q pairs (the pairs that may be used inside conditions). Each
// component that holds a cycle becomes a problem with the Q pairs that lie on a cycle through
// one of its pairs. Conditions take no part; R and RI go on unchanged.
//
// Every right-hand side is capped once and every edge between two pairs of P ∪ Q tested once:
// the graph over P then follows from reachability through Q, and each component's Q pairs
// from the components of the graph over Q and the component, so a system of a hundred rules
// costs no more than its pairs squared.
//
//   ConditionalGraph   the edges between the pairs of P and Q, and the graph over P
//   qPairsOf           the positions in Q of the pairs a component keeps

#include <vector>

#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"

namespace corvane {

inline constexpr std::string_view sccConditionalModule = "Framework.Processor.CTermination.SCCProcessor";

class ConditionalGraph {
public:
    // P and Q in ascending order; vertex i < |P| is the i-th pair of P, vertex |P| + k the k-th of Q.
    ConditionalGraph(const OSPlainCTRS& r, const OSPlainCTRS& p, const OSPlainCTRS& q);

    // The graph over the pairs of P: i -> j when j follows i directly or through Q pairs.
    const support::Graph& pairGraph() const { return pairGraph_; }
    // The positions in Q (from 0) of the Q pairs on a cycle through a pair of the component.
    std::vector<int> qPairsOf(const std::vector<int>& component) const;

private:
    bool edge(int a, int b) const { return follows_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]; }
    int p_, q_;
    std::vector<std::vector<bool>> follows_;  // Over P then Q.
    support::Graph pairGraph_;
};

}  // namespace corvane

CORVANE_PROCESSOR(SCCProcessor, CDPProblem, CDPProblem)
