#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>

#include "support/Stack.hpp"
#include "support/Graph.hpp"

namespace {

using support::Edge;
using support::Graph;
using Components = std::vector<std::vector<int>>;

// The component order written out the plain recursive way, straight from its definition:
// successor and predecessor lists in descending order, a post-order of a search over
// predecessors from 0..n-1, then searches over successors in the reverse of that post-order.
Components referenceComponents(int n, const std::vector<Edge>& edges) {
    std::vector<std::vector<int>> succ(n), pred(n);
    for (auto [a, b] : edges) {
        succ[a].push_back(b);
        pred[b].push_back(a);
    }
    for (auto* lists : {&succ, &pred})
        for (auto& l : *lists) {
            std::sort(l.rbegin(), l.rend());
            l.erase(std::unique(l.begin(), l.end()), l.end());
        }
    std::vector<bool> seen(n);
    std::vector<int> post;
    std::function<void(int)> first = [&](int v) {
        seen[v] = true;
        for (int w : pred[v])
            if (!seen[w]) first(w);
        post.push_back(v);
    };
    for (int v = 0; v < n; ++v)
        if (!seen[v]) first(v);
    std::fill(seen.begin(), seen.end(), false);
    Components result;
    std::function<void(int, std::vector<int>&)> second = [&](int v, std::vector<int>& comp) {
        seen[v] = true;
        comp.push_back(v);
        for (int w : succ[v])
            if (!seen[w]) second(w, comp);
    };
    for (auto it = post.rbegin(); it != post.rend(); ++it)
        if (!seen[*it]) {
            result.emplace_back();
            second(*it, result.back());
        }
    return result;
}

TEST(Graph, ComponentOrderOfTheDependencyGraph) {
    struct Case { int n; std::vector<Edge> edges; Components all, cyclic; };
    const Case cases[] = {
        // A component comes before the components that reach it.
        {3, {{0, 1}, {1, 0}, {1, 2}, {2, 2}}, {{2}, {0, 1}}, {{2}, {0, 1}}},
        {0, {}, {}, {}},
        {2, {{0, 1}}, {{1}, {0}}, {}},                        // Acyclic singletons are dropped...
        {2, {{0, 0}, {0, 1}}, {{1}, {0}}, {{0}}},             // ...a loop keeps one.
        // Visiting order inside a component: the start, then successors in descending order.
        {4, {{0, 1}, {0, 3}, {1, 2}, {2, 0}, {3, 0}}, {{0, 3, 1, 2}}, {{0, 3, 1, 2}}},
        {5, {{3, 4}, {4, 3}, {0, 1}, {1, 0}, {2, 2}}, {{3, 4}, {2}, {0, 1}}, {{3, 4}, {2}, {0, 1}}},
    };
    for (const auto& c : cases) {
        Graph g(c.n, c.edges);
        EXPECT_EQ(g.components(), c.all) << c.n;
        EXPECT_EQ(g.cyclicComponents(), c.cyclic) << c.n;
        EXPECT_EQ(g.components(), referenceComponents(c.n, c.edges)) << c.n;
    }
}

// Edge order and repeated edges never change the lists, so never the components.
TEST(Graph, AgreesWithTheRecursiveDefinitionOnRandomGraphs) {
    std::mt19937 rng(20261217);
    for (int round = 0; round < 400; ++round) {
        int n = 1 + static_cast<int>(rng() % 12);
        int m = static_cast<int>(rng() % (3 * n));
        std::vector<Edge> edges;
        for (int i = 0; i < m; ++i) edges.emplace_back(rng() % n, rng() % n);
        auto expected = referenceComponents(n, edges);
        EXPECT_EQ(Graph(n, edges).components(), expected) << "round " << round;
        std::shuffle(edges.begin(), edges.end(), rng);
        edges.insert(edges.end(), edges.begin(), edges.begin() + m / 2);
        EXPECT_EQ(Graph(n, edges).components(), expected) << "round " << round << " shuffled";
    }
}

// Runs body on a thread with a small stack, where a recursive search over a long path would
// certainly overflow.
void onSmallStack(const std::function<void()>& body) { support::runOnThreadWithStack(256 * 1024, body); }

TEST(Graph, LongPathsDoNotExhaustTheStack) {
    onSmallStack([] {
        const int n = 100000;
        std::vector<Edge> path, cycle;
        for (int v = 0; v + 1 < n; ++v) path.emplace_back(v, v + 1);
        cycle = path;
        cycle.emplace_back(n - 1, 0);

        Graph g(n, path);
        auto all = g.components();
        ASSERT_EQ(all.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(all.front(), std::vector<int>{n - 1});  // The end of the path is reached by all.
        EXPECT_TRUE(g.cyclicComponents().empty());
        EXPECT_EQ(g.reachable(0).size(), static_cast<std::size_t>(n));
        EXPECT_TRUE(g.isReachable(0, n - 1));
        EXPECT_FALSE(g.isReachable(n - 1, 0));

        auto ring = Graph(n, cycle).cyclicComponents();
        ASSERT_EQ(ring.size(), 1u);
        EXPECT_EQ(ring[0].size(), static_cast<std::size_t>(n));
        EXPECT_EQ(ring[0][1], 1);
    });
}

// The subsort-graph questions: vertices, incoming edges, what lies below a sort.
TEST(Graph, ReachabilityAndIncomingEdges) {
    // 0 -> 1 -> 2, 3 -> 2, 4 -> 4, 5 alone.
    Graph g(6, std::vector<Edge>{{0, 1}, {1, 2}, {3, 2}, {4, 4}});
    EXPECT_EQ(g.reachable(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g.reachable(5), (std::vector<int>{5}));
    EXPECT_TRUE(g.reachable(6).empty());
    EXPECT_TRUE(g.reachable(-1).empty());
    EXPECT_EQ(g.reachableFrom(std::vector<int>{3, 4, 9}), (std::vector<bool>{false, false, true, true, true, false}));
    EXPECT_TRUE(g.isReachable(2, 2));
    EXPECT_FALSE(g.isReachable(2, 0));
    EXPECT_FALSE(g.isReachable(0, 7));

    EXPECT_FALSE(g.hasIncoming(0));
    EXPECT_TRUE(g.hasIncoming(2));
    EXPECT_TRUE(g.hasIncoming(4));  // A loop counts.
    EXPECT_FALSE(g.hasIncoming(5));
    EXPECT_FALSE(g.hasIncoming(6));
    EXPECT_EQ(std::vector<int>(g.predecessors(2).begin(), g.predecessors(2).end()), (std::vector<int>{3, 1}));

    EXPECT_TRUE(Graph().isEmpty());
    EXPECT_TRUE(Graph().reachable(0).empty());
    EXPECT_FALSE(g.isEmpty());
    EXPECT_TRUE(g.isVertex(5));
    EXPECT_FALSE(g.isVertex(6));
}

TEST(Graph, EdgesAreCanonicalAndBadEdgesRejected) {
    Graph g(3, std::vector<Edge>{{2, 0}, {0, 2}, {0, 1}, {0, 2}});
    EXPECT_EQ(g.edges(), (std::vector<Edge>{{0, 1}, {0, 2}, {2, 0}}));
    EXPECT_EQ(g, Graph(3, g.edges()));
    EXPECT_EQ(g, Graph(3, {{0, 1}, {0, 2}, {2, 0}}));
    EXPECT_EQ(Graph(2, {}), Graph(2, std::vector<Edge>{}));
    EXPECT_NE(g, Graph(4, g.edges()));
    EXPECT_TRUE(g.hasEdge(2, 0));
    EXPECT_FALSE(g.hasEdge(1, 0));
    EXPECT_THROW(Graph(2, std::vector<Edge>{{0, 2}}), std::invalid_argument);
    EXPECT_THROW(Graph(2, std::vector<Edge>{{-1, 0}}), std::invalid_argument);
    EXPECT_THROW(Graph(-1, std::vector<Edge>{}), std::invalid_argument);
}

}  // namespace
