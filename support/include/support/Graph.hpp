#pragma once
// Directed graphs on the vertices 0..n-1, built once from an edge list and read only after.
//
// Every vertex's successors and predecessors are kept in descending order without repeats,
// whatever order the edges came in: the order of the strongly connected components shows in
// proofs, and it follows from these lists (see components()). All searches are iterative and
// linear in the size of the graph, so a path of any length is safe.

#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace support {

using Edge = std::pair<int, int>;  // (from, to)

class Graph {
public:
    Graph() = default;                                        // No vertices.
    Graph(int vertexCount, std::span<const Edge> edges);      // Throws std::invalid_argument for an edge off 0..n-1.
    Graph(int vertexCount, std::initializer_list<Edge> edges)
        : Graph(vertexCount, std::span<const Edge>(edges.begin(), edges.size())) {}

    // Shape:
    int                  vertexCount () const { return n_; }
    bool                 isEmpty     () const { return n_ == 0; }                 // True when there is no vertex.
    bool                 isVertex    (int v) const { return v >= 0 && v < n_; }
    bool                 hasEdge     (int from, int to) const;                    // False when either is no vertex.
    bool                 hasIncoming (int v) const;                               // A loop v -> v counts.
    std::span<const int> successors  (int v) const;                               // Descending; empty for no vertex.
    std::span<const int> predecessors(int v) const;                               // Descending; empty for no vertex.
    std::vector<Edge>    edges       () const;                                    // Ascending, without repeats.

    // Strongly connected components, each listed as its vertices in visiting order.
    // Order: a depth-first search over predecessor lists from 0, 1, ..., n-1 gives a post-order;
    // going through it backwards, each vertex not yet placed starts a search over successor
    // lists that collects the unplaced vertices it meets (start first, then each successor's
    // search in list order). Components come in the order their searches start, which is
    // reverse topological: a component comes before every component that reaches it.
    std::vector<std::vector<int>> components      () const;
    std::vector<std::vector<int>> cyclicComponents() const;                       // Those of two or more vertices, or with a loop.
    bool                          isCyclic        (std::span<const int> component) const;

    // Reachability; a vertex always reaches itself.
    std::vector<int>  reachable    (int v) const;                                 // Depth-first order, v first; empty for no vertex.
    std::vector<bool> reachableFrom(std::span<const int> sources) const;          // Membership by vertex; non-vertices ignored.
    bool              isReachable  (int from, int to) const;                      // False when either is no vertex.

    bool operator==(const Graph&) const = default;                                // Same vertices, same edges.

private:
    // Adjacency in compressed rows: the successors of v are succ_[succStart_[v] .. succStart_[v+1]).
    int n_ = 0;
    std::vector<int> succStart_{0}, succ_, predStart_{0}, pred_;
};

}  // namespace support
