// Freeing trees of nodes with two shared operands, in both forms (plain pointers and handles):
// every shape is freed completely, on a small stack, without asking for memory (a run out of
// memory frees its trees while it unwinds), and the nodes someone else still holds stay intact.
// The allocation counts come from this binary's own operator new.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/Release.hpp"
#include "suite/CountedAllocations.hpp"
#include "support/Stack.hpp"

using suite::liveAllocations;

namespace {

std::atomic<long> liveNodes{0};  // Nodes of both forms not yet destroyed.

// Plain form: the operands are the shared pointers.
struct PlainNode {
    long value;
    std::shared_ptr<const PlainNode> a, b;
    PlainNode(long v, std::shared_ptr<const PlainNode> x, std::shared_ptr<const PlainNode> y)
        : value(v), a(std::move(x)), b(std::move(y)) { ++liveNodes; }
    ~PlainNode() {
        support::releaseOperands(a, b);
        --liveNodes;
    }
};

struct Plain {
    using Tree = std::shared_ptr<const PlainNode>;
    static Tree leaf(long v) { return std::make_shared<const PlainNode>(v, nullptr, nullptr); }
    static Tree join(Tree x, Tree y) { return std::make_shared<const PlainNode>(0, std::move(x), std::move(y)); }
    static const PlainNode* node(const Tree& t) { return t.get(); }
    static const Tree& first(const PlainNode& n) { return n.a; }
    static const Tree& second(const PlainNode& n) { return n.b; }
};

// Handle form: the operands are values that hold the pointer as a member.
struct HandleNode;
struct Expr {
    std::shared_ptr<const HandleNode> node;
};
struct HandleNode {
    long value;
    Expr a, b;
    HandleNode(long v, Expr x, Expr y) : value(v), a(std::move(x)), b(std::move(y)) { ++liveNodes; }
    ~HandleNode() {
        support::releaseOperands(a, b, &Expr::node);
        --liveNodes;
    }
};

struct Handle {
    using Tree = Expr;
    static Tree leaf(long v) { return Expr{std::make_shared<const HandleNode>(v, Expr{}, Expr{})}; }
    static Tree join(Tree x, Tree y) { return Expr{std::make_shared<const HandleNode>(0, std::move(x), std::move(y))}; }
    static const HandleNode* node(const Tree& t) { return t.node.get(); }
    static const Tree& first(const HandleNode& n) { return n.a; }
    static const Tree& second(const HandleNode& n) { return n.b; }
};

static_assert(noexcept(support::releaseOperands(std::declval<std::shared_ptr<const PlainNode>&>(),
                                                std::declval<std::shared_ptr<const PlainNode>&>())));
static_assert(noexcept(support::releaseOperands(std::declval<Expr&>(), std::declval<Expr&>(), &Expr::node)));

// The tree below t as text, walked with a list of its own: what a holder sees of it.
template <class F>
std::string print(const typename F::Tree& t) {
    std::string out;
    std::vector<const typename F::Tree*> todo{&t};
    while (!todo.empty()) {
        const auto* n = F::node(*todo.back());
        todo.pop_back();
        if (!n) { out += '.'; continue; }
        if (!F::node(F::first(*n)) && !F::node(F::second(*n))) { out += std::to_string(n->value) + ' '; continue; }
        out += '(';
        todo.push_back(&F::second(*n));
        todo.push_back(&F::first(*n));
    }
    return out;
}

// The shapes a release must free in linear time and constant stack. The sizes are far past what
// recursion on a 256 KiB stack survives.
enum class Shape { LeftChain, RightChain, Zigzag, Comb, Balanced, SharedHalves, HeldOutside };

const char* shapeName(Shape s) {
    switch (s) {
    case Shape::LeftChain: return "LeftChain";
    case Shape::RightChain: return "RightChain";
    case Shape::Zigzag: return "Zigzag";
    case Shape::Comb: return "Comb";
    case Shape::Balanced: return "Balanced";
    case Shape::SharedHalves: return "SharedHalves";
    case Shape::HeldOutside: return "HeldOutside";
    }
    return "?";
}

// One tree of the shape; kept is a small subtree that HeldOutside shares into every level.
template <class F>
typename F::Tree build(Shape shape, const typename F::Tree& kept) {
    using T = typename F::Tree;
    constexpr long chain = 100000;
    T t = F::leaf(0);
    switch (shape) {
    case Shape::LeftChain:
        for (long i = 1; i < chain; ++i) t = F::join(std::move(t), F::leaf(i));
        break;
    case Shape::RightChain:
        for (long i = 1; i < chain; ++i) t = F::join(F::leaf(i), std::move(t));
        break;
    case Shape::Zigzag:
        for (long i = 1; i < chain; ++i) t = i % 2 ? F::join(F::leaf(i), std::move(t)) : F::join(std::move(t), F::leaf(i));
        break;
    case Shape::Comb:  // Pairs pile up beside the chain: more than a short work list holds.
        for (long i = 1; i < chain; ++i) t = F::join(F::join(F::leaf(i), F::leaf(i + 1)), std::move(t));
        break;
    case Shape::Balanced: {
        std::vector<T> level;
        for (long i = 0; i < (1 << 16); ++i) level.push_back(F::leaf(i));
        while (level.size() > 1) {
            std::vector<T> up;
            for (std::size_t i = 0; i < level.size(); i += 2) up.push_back(F::join(level[i], level[i + 1]));
            level = std::move(up);
        }
        t = level[0];
        break;
    }
    case Shape::SharedHalves:  // 2^40 paths through 41 nodes: a release must not walk paths.
        for (int i = 0; i < 40; ++i) t = F::join(t, t);
        break;
    case Shape::HeldOutside:
        for (long i = 1; i < chain; ++i)
            t = i % 2 ? F::join(kept, std::move(t)) : F::join(std::move(t), F::join(kept, F::leaf(i)));
        break;
    }
    return t;
}

struct Outcome {
    long allocations = -1;  // Asked for while the tree was freed.
    long leftOver = -1;     // Blocks still live once the tree is gone.
    long nodesLeft = -1;    // Nodes still live once the tree is gone (the held subtree's).
    std::string kept;       // The held subtree as printed after the release.
};

template <class F>
Outcome releaseOnSmallStack(Shape shape) {
    Outcome o;
    support::runOnThreadWithStack(256 << 10, [&] {
        const typename F::Tree kept = F::join(F::leaf(7), F::join(F::leaf(8), F::leaf(9)));
        const long before = liveAllocations.load(), nodesBefore = liveNodes.load();
        std::optional<typename F::Tree> tree(build<F>(shape, kept));
        o.allocations = suite::allocationsDuring([&] { tree.reset(); });
        o.leftOver = liveAllocations.load() - before;
        o.nodesLeft = liveNodes.load() - nodesBefore;
        o.kept = print<F>(kept);
    });
    return o;
}

struct Case {
    const char* form;
    Shape shape;
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
    return std::string(info.param.form) + shapeName(info.param.shape);
}

// Shown by its name: the bytes of the case hold a pointer, which differs from run to run and
// would make the names CTest lists differ with it.
void PrintTo(const Case& c, std::ostream* out) { *out << c.form << shapeName(c.shape); }

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const char* form : {"Plain", "Handle"})
        for (Shape s : {Shape::LeftChain, Shape::RightChain, Shape::Zigzag, Shape::Comb, Shape::Balanced,
                        Shape::SharedHalves, Shape::HeldOutside})
            all.push_back({form, s});
    return all;
}

class ReleaseShapes : public testing::TestWithParam<Case> {};

TEST_P(ReleaseShapes, FreedWithoutAllocatingOrRecursing) {
    const Case c = GetParam();
    const Outcome o = std::string(c.form) == "Plain" ? releaseOnSmallStack<Plain>(c.shape)
                                                     : releaseOnSmallStack<Handle>(c.shape);
    EXPECT_EQ(o.allocations, 0);
    EXPECT_EQ(o.leftOver, 0);
    EXPECT_EQ(o.nodesLeft, 0);
    EXPECT_EQ(o.kept, "(7 (8 9 ");
}

INSTANTIATE_TEST_SUITE_P(Forms, ReleaseShapes, testing::ValuesIn(cases()), caseName);

// Random trees with random nodes held elsewhere: after the release, exactly the nodes reachable
// from a held one are alive, and each of them keeps its operands. The reachable set is computed
// before the release by a plain walk.
template <class F>
void randomTreesKeepExactlyWhatIsHeld(unsigned seed) {
    using T = typename F::Tree;
    std::mt19937 random(seed);
    std::vector<T> forest;
    for (long i = 0; i < 3000; ++i) forest.push_back(F::leaf(i));
    std::vector<T> held;
    while (forest.size() > 1) {
        // Joining the last tree mostly with a recent one grows long chains as well as bushes.
        std::size_t i = forest.size() - 1 - random() % std::min<std::size_t>(forest.size() - 1, 3);
        T x = std::move(forest[i]);
        forest.erase(forest.begin() + static_cast<long>(i));
        T y = std::move(forest.back());
        forest.pop_back();
        T joined = random() % 2 ? F::join(std::move(x), std::move(y)) : F::join(std::move(y), std::move(x));
        if (random() % 40 == 0) held.push_back(joined);
        if (random() % 60 == 0) forest.push_back(joined);  // Shared below two parents.
        forest.push_back(std::move(joined));
    }
    // Each node reachable from a held one, with its operands: what must be left as it is.
    std::vector<std::array<const void*, 3>> seen;
    std::vector<const T*> todo;
    for (const T& h : held) todo.push_back(&h);
    while (!todo.empty()) {
        const auto* n = F::node(*todo.back());
        todo.pop_back();
        if (!n || std::any_of(seen.begin(), seen.end(), [n](const auto& e) { return e[0] == n; })) continue;
        seen.push_back({n, F::node(F::first(*n)), F::node(F::second(*n))});
        todo.push_back(&F::first(*n));
        todo.push_back(&F::second(*n));
    }
    const long reachable = static_cast<long>(seen.size());
    const long nodesBefore = liveNodes.load();
    long nodesInTree = 0;
    {
        std::vector<const void*> all;
        std::vector<const T*> walk{&forest[0]};
        while (!walk.empty()) {
            const auto* n = F::node(*walk.back());
            walk.pop_back();
            if (!n || std::find(all.begin(), all.end(), n) != all.end()) continue;
            all.push_back(n);
            walk.push_back(&F::first(*n));
            walk.push_back(&F::second(*n));
        }
        nodesInTree = static_cast<long>(all.size());
    }
    support::runOnThreadWithStack(256 << 10, [&] {
        EXPECT_EQ(suite::allocationsDuring([&] { forest.clear(); }), 0);
    });
    EXPECT_EQ(nodesBefore - liveNodes.load(), nodesInTree - reachable);
    for (const auto& [n, first, second] : seen) {
        const auto* node = static_cast<decltype(F::node(held[0]))>(n);
        EXPECT_EQ(F::node(F::first(*node)), first);
        EXPECT_EQ(F::node(F::second(*node)), second);
    }
    held.clear();
    EXPECT_EQ(liveNodes.load(), nodesBefore - nodesInTree);
}

TEST(Release, RandomTreesKeepExactlyWhatIsHeld) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        randomTreesKeepExactlyWhatIsHeld<Plain>(seed);
        randomTreesKeepExactlyWhatIsHeld<Handle>(seed);
    }
}

}  // namespace
