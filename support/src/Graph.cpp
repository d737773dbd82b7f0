/*
 * Stores a directed graph on vertices 0..n-1 and answers edge, reachability and strongly connected
 * component queries. The constructor checks the edges, then builds two sets of compressed rows,
 * one by source and one by target, which the queries only read. Rows are descending without
 * repeats: hasEdge relies on this for its search, and depthFirst tries higher-numbered neighbours
 * first. Traversals keep their own stacks, so long paths do not deepen the call stack.
 */
#include "support/Graph.hpp"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace support {

namespace {

// Compressed rows keyed by one end of each edge, holding the other end in descending order
// without repeats. Two stable counting sorts (by the held end, then by the key) keep this
// linear in the number of edges.
void buildRows(int n, std::span<const Edge> edges, bool keyedByFrom, std::vector<int>& start, std::vector<int>& items) {
    auto key = [&](const Edge& e) { return keyedByFrom ? e.first : e.second; };
    auto held = [&](const Edge& e) { return keyedByFrom ? e.second : e.first; };
    const std::size_t m = edges.size();

    std::vector<std::size_t> slot(static_cast<std::size_t>(n) + 1, 0);
    // Counts go one place to the right, so the running sums leave in slot[v] the first position
    // for v, which the placing loop then advances.
    for (const auto& e : edges) ++slot[held(e) + 1];
    for (int v = 0; v < n; ++v) slot[v + 1] += slot[v];
    std::vector<std::size_t> byHeld(m);
    for (std::size_t i = 0; i < m; ++i) byHeld[slot[held(edges[i])]++] = i;

    std::vector<std::size_t> keyStart(static_cast<std::size_t>(n) + 1, 0);
    for (const auto& e : edges) ++keyStart[key(e) + 1];
    for (int v = 0; v < n; ++v) keyStart[v + 1] += keyStart[v];
    std::vector<std::size_t> next(keyStart.begin(), keyStart.end() - 1);
    std::vector<int> sorted(m);
    for (std::size_t i : byHeld) sorted[next[key(edges[i])]++] = held(edges[i]);

    start.assign(static_cast<std::size_t>(n) + 1, 0);
    items.clear();
    items.reserve(m);
    for (int v = 0; v < n; ++v) {
        start[v] = static_cast<int>(items.size());
        // Each row is ascending in sorted and is read backwards. Repeats are neighbours, so
        // comparing with the last item kept suffices; the size test stops a new row being compared
        // with the end of the previous one. For n = 3 and edges 0->1, 0->2, 0->1, row 0 of sorted
        // is 1, 1, 2, items becomes 2, 1 and start becomes 0, 2, 2, 2.
        for (std::size_t k = keyStart[v + 1]; k > keyStart[v]; --k) {
            int w = sorted[k - 1];
            if (items.size() > static_cast<std::size_t>(start[v]) && items.back() == w) continue;
            items.push_back(w);
        }
    }
    start[n] = static_cast<int>(items.size());
}

// Depth-first search from start over rows (start/items), visiting only vertices not yet
// marked and calling visit on each in the order a recursive search would first meet it, and
// finish on each when everything reached from it is done.
template <class Visit, class Finish>
void depthFirst(int from, const std::vector<int>& start, const std::vector<int>& items, std::vector<char>& marked,
                Visit visit, Finish finish) {
    struct Frame { int vertex, next; };
    std::vector<Frame> stack;
    marked[from] = 1;
    visit(from);
    stack.push_back({from, start[from]});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < start[top.vertex + 1]) {
            // next must be advanced before the push below, which may move the frames and leave top
            // dangling.
            int w = items[top.next++];
            if (marked[w]) continue;
            marked[w] = 1;
            visit(w);
            stack.push_back({w, start[w]});
        } else {
            finish(top.vertex);
            stack.pop_back();
        }
    }
}

}  // namespace

Graph::Graph(int vertexCount, std::span<const Edge> edges) : n_(vertexCount) {
    if (vertexCount < 0) throw std::invalid_argument("Graph: negative number of vertices");
    // Must precede buildRows, which uses the endpoints as array indexes unchecked.
    for (const auto& [from, to] : edges)
        if (!isVertex(from) || !isVertex(to))
            throw std::invalid_argument("Graph: edge " + std::to_string(from) + " -> " + std::to_string(to) +
                                        " is not between vertices 0.." + std::to_string(vertexCount - 1));
    buildRows(n_, edges, true, succStart_, succ_);
    buildRows(n_, edges, false, predStart_, pred_);
}

std::span<const int> Graph::successors(int v) const {
    if (!isVertex(v)) return {};
    return std::span<const int>(succ_).subspan(succStart_[v], succStart_[v + 1] - succStart_[v]);
}

std::span<const int> Graph::predecessors(int v) const {
    if (!isVertex(v)) return {};
    return std::span<const int>(pred_).subspan(predStart_[v], predStart_[v + 1] - predStart_[v]);
}

bool Graph::hasEdge(int from, int to) const {
    auto s = successors(from);
    // The search uses greater because rows are descending; an out-of-range to is simply not found.
    return std::binary_search(s.begin(), s.end(), to, std::greater<>());
}

bool Graph::hasIncoming(int v) const { return !predecessors(v).empty(); }

std::vector<Edge> Graph::edges() const {
    std::vector<Edge> out;
    out.reserve(succ_.size());
    for (int v = 0; v < n_; ++v) {
        auto s = successors(v);
        for (auto it = s.rbegin(); it != s.rend(); ++it) out.emplace_back(v, *it);
    }
    return out;
}

// The first pass records finishing order along predecessors; the second collects along successors,
// starting from the vertex finished last. A component therefore comes after every other component
// it can reach: edges 0->1, 1->0, 1->2 give postOrder 1, 0, 2 and the result {2}, {0, 1}.
std::vector<std::vector<int>> Graph::components() const {
    std::vector<int> postOrder;
    postOrder.reserve(n_);
    std::vector<char> marked(n_, 0);
    for (int v = 0; v < n_; ++v)
        if (!marked[v])
            depthFirst(v, predStart_, pred_, marked, [](int) {}, [&](int w) { postOrder.push_back(w); });

    std::vector<std::vector<int>> result;
    std::fill(marked.begin(), marked.end(), 0);
    for (auto it = postOrder.rbegin(); it != postOrder.rend(); ++it) {
        if (marked[*it]) continue;
        std::vector<int> component;
        depthFirst(*it, succStart_, succ_, marked, [&](int w) { component.push_back(w); }, [](int) {});
        result.push_back(std::move(component));
    }
    return result;
}

// The argument must be a whole strongly connected component, since two or more vertices are taken
// as a cycle unchecked; a single vertex needs an edge to itself.
bool Graph::isCyclic(std::span<const int> component) const {
    return component.size() >= 2 || (component.size() == 1 && hasEdge(component[0], component[0]));
}

std::vector<std::vector<int>> Graph::cyclicComponents() const {
    auto all = components();
    std::vector<std::vector<int>> kept;
    for (auto& c : all)
        if (isCyclic(c)) kept.push_back(std::move(c));
    return kept;
}

// v itself comes first in the result, even without a cycle; an out-of-range v gives an empty list.
std::vector<int> Graph::reachable(int v) const {
    std::vector<int> out;
    if (!isVertex(v)) return out;
    std::vector<char> marked(n_, 0);
    depthFirst(v, succStart_, succ_, marked, [&](int w) { out.push_back(w); }, [](int) {});
    return out;
}

std::vector<bool> Graph::reachableFrom(std::span<const int> sources) const {
    std::vector<char> marked(n_, 0);
    // Marks are shared between sources, so no vertex is expanded twice; sources out of range or
    // already reached are skipped.
    for (int s : sources)
        if (isVertex(s) && !marked[s]) depthFirst(s, succStart_, succ_, marked, [](int) {}, [](int) {});
    return std::vector<bool>(marked.begin(), marked.end());
}

bool Graph::isReachable(int from, int to) const {
    if (!isVertex(from) || !isVertex(to)) return false;
    std::vector<char> marked(n_, 0);
    std::vector<int> stack{from};
    marked[from] = 1;
    while (!stack.empty()) {
        int v = stack.back();
        stack.pop_back();
        // Tested before any edge is followed, so a vertex reaches itself even without an edge.
        if (v == to) return true;
        for (int w : successors(v))
            if (!marked[w]) {
                marked[w] = 1;
                stack.push_back(w);
            }
    }
    return false;
}

}  // namespace support
