// Freeing trees of nodes with two shared operands, in both forms (plain pointers and handles), of
// nodes with any number of children (by value, in shared slots), of chains of memoised thunks,
// and of documents and their layouts: every shape is freed completely, on a small stack, without
// asking for memory (a run out of memory frees its trees while it unwinds), and the nodes someone
// else still holds stay intact. The allocation counts and refusals come from this binary's own
// operator new.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/Doc.hpp"
#include "support/Lazy.hpp"
#include "support/Release.hpp"
#include "suite/CountedAllocations.hpp"
#include "support/Stack.hpp"
#include "support/TempFile.hpp"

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


// ---------------------------------------------------------------------------------------------
// Children held by value, and children in shared slots: the shapes of terms, with the chains
// down the first and down the last child, wide nodes and bushes.

enum class Wide { FirstChain, LastChain, MiddleChain, Broad, Comb, Bushy };

const char* wideName(Wide w) {
    switch (w) {
    case Wide::FirstChain: return "FirstChain";
    case Wide::LastChain: return "LastChain";
    case Wide::MiddleChain: return "MiddleChain";
    case Wide::Broad: return "Broad";
    case Wide::Comb: return "Comb";
    case Wide::Bushy: return "Bushy";
    }
    return "?";
}

// Shown by its name, as the listings of the tests and of CTest print it, not as its bytes.
void PrintTo(Wide w, std::ostream* out) { *out << wideName(w); }

constexpr Wide wideShapes[] = {Wide::FirstChain, Wide::LastChain, Wide::MiddleChain, Wide::Broad, Wide::Comb, Wide::Bushy};

// A node with children by value; live counts every object made and not yet destroyed, moved-from
// ones included.
std::atomic<long> liveValues{0};
struct ValueNode {
    std::string name;
    std::vector<ValueNode> args;
    ValueNode(std::string n, std::vector<ValueNode> a) : name(std::move(n)), args(std::move(a)) { ++liveValues; }
    ValueNode(ValueNode&& o) noexcept : name(std::move(o.name)), args(std::move(o.args)) { ++liveValues; }
    ValueNode& operator=(ValueNode&&) noexcept = default;
    ~ValueNode() {
        support::releaseChildren(args, &ValueNode::args);
        --liveValues;
    }
};

// A node with children in shared slots, released as terms are.
struct SlotNode {
    long value;
    std::vector<std::shared_ptr<const SlotNode>> args;
    SlotNode(long v, std::vector<std::shared_ptr<const SlotNode>> a) : value(v), args(std::move(a)) { ++liveNodes; }
    ~SlotNode() {
        struct Access {
            std::shared_ptr<const SlotNode>* link(SlotNode& n) const noexcept { return n.args.empty() ? nullptr : &n.args.front(); }
            std::shared_ptr<const SlotNode>* last(SlotNode& n) const noexcept { return n.args.size() > 1 ? &n.args.back() : nullptr; }
            void drop(SlotNode& n) const noexcept { n.args.pop_back(); }
        };
        support::releaseSlots(*this, Access{});
        --liveNodes;
    }
};

// The tree of the shape, from a leaf maker and a maker of a node over its children.
template <class T, class Leaf, class Join>
T buildWide(Wide shape, Leaf leaf, Join join) {
    constexpr long chain = 100000;
    T t = leaf(0);
    switch (shape) {
    case Wide::FirstChain:
        for (long i = 1; i < chain; ++i) t = join(i, [&] { std::vector<T> a; a.push_back(std::move(t)); a.push_back(leaf(i)); a.push_back(leaf(i)); return a; }());
        break;
    case Wide::LastChain:
        for (long i = 1; i < chain; ++i) t = join(i, [&] { std::vector<T> a; a.push_back(leaf(i)); a.push_back(leaf(i)); a.push_back(std::move(t)); return a; }());
        break;
    case Wide::MiddleChain:  // Unary and ternary links by turns.
        for (long i = 1; i < chain; ++i)
            t = join(i, [&] {
                std::vector<T> a;
                if (i % 2) a.push_back(leaf(i));
                a.push_back(std::move(t));
                if (i % 2) a.push_back(leaf(i));
                return a;
            }());
        break;
    case Wide::Broad: {
        std::vector<T> a;
        for (long i = 0; i < chain; ++i) a.push_back(join(i, [&] { std::vector<T> b; b.push_back(leaf(i)); return b; }()));
        t = join(0, std::move(a));
        break;
    }
    case Wide::Comb:  // A chain whose other children are chains of their own.
        for (long i = 1; i < chain / 8; ++i) {
            T side = leaf(i);
            for (int k = 0; k < 6; ++k) side = join(k, [&] { std::vector<T> a; a.push_back(std::move(side)); return a; }());
            t = join(i, [&] { std::vector<T> a; a.push_back(std::move(side)); a.push_back(std::move(t)); return a; }());
        }
        break;
    case Wide::Bushy: {
        std::vector<T> level;
        for (long i = 0; i < 3 * 3 * 3 * 3 * 3 * 3 * 3 * 3 * 3 * 3; ++i) level.push_back(leaf(i));
        while (level.size() > 1) {
            std::vector<T> up;
            for (std::size_t i = 0; i < level.size(); i += 3) {
                std::vector<T> a;
                for (std::size_t k = 0; k < 3; ++k) a.push_back(std::move(level[i + k]));
                up.push_back(join(static_cast<long>(i), std::move(a)));
            }
            level = std::move(up);
        }
        t = std::move(level[0]);
        break;
    }
    }
    return t;
}

class ValueTreeShapes : public testing::TestWithParam<Wide> {};

TEST_P(ValueTreeShapes, FreedWithoutAllocatingOrRecursing) {
    support::runOnThreadWithStack(256 << 10, [] {
        const long before = liveValues.load(), blocksBefore = liveAllocations.load();
        std::optional<ValueNode> tree(buildWide<ValueNode>(
            GetParam(), [](long i) { return ValueNode(std::to_string(i) + " with a name past the short-string buffer", {}); },
            [](long i, std::vector<ValueNode> a) { return ValueNode(std::to_string(i), std::move(a)); }));
        EXPECT_EQ(suite::allocationsDuring([&] { tree.reset(); }), 0);
        EXPECT_EQ(liveValues.load(), before);
        EXPECT_EQ(liveAllocations.load(), blocksBefore);
    });
}

INSTANTIATE_TEST_SUITE_P(Shapes, ValueTreeShapes, testing::ValuesIn(wideShapes),
                         [](const testing::TestParamInfo<Wide>& info) { return std::string(wideName(info.param)); });

using SlotTree = std::shared_ptr<const SlotNode>;

SlotTree slotLeaf(long v) { return std::make_shared<const SlotNode>(v, std::vector<SlotTree>{}); }

std::string printSlots(const SlotTree& t) {
    std::string out;
    std::vector<const SlotNode*> todo{t.get()};
    while (!todo.empty()) {
        const SlotNode* n = todo.back();
        todo.pop_back();
        out += std::to_string(n->value);
        out += n->args.empty() ? " " : "(";
        for (auto a = n->args.rbegin(); a != n->args.rend(); ++a) todo.push_back(a->get());
    }
    return out;
}

class SlotTreeShapes : public testing::TestWithParam<Wide> {};

// Each shape once as it is and once with a small subtree shared into every node, which the release
// must leave as it was.
TEST_P(SlotTreeShapes, FreedWithoutAllocatingOrRecursing) {
    for (bool shareKept : {false, true}) {
        SCOPED_TRACE(shareKept ? "with a kept subtree" : "alone");
        support::runOnThreadWithStack(256 << 10, [&] {
            const SlotTree kept = std::make_shared<const SlotNode>(7, std::vector<SlotTree>{slotLeaf(8), slotLeaf(9)});
            const long nodesBefore = liveNodes.load(), blocksBefore = liveAllocations.load();
            std::optional<SlotTree> tree(buildWide<SlotTree>(GetParam(), slotLeaf, [&](long i, std::vector<SlotTree> a) {
                if (shareKept) a.insert(a.begin() + static_cast<long>(a.size() / 2), kept);
                return std::make_shared<const SlotNode>(i, std::move(a));
            }));
            EXPECT_EQ(suite::allocationsDuring([&] { tree.reset(); }), 0);
            EXPECT_EQ(liveNodes.load(), nodesBefore);
            EXPECT_EQ(liveAllocations.load(), blocksBefore);
            EXPECT_EQ(printSlots(kept), "7(8 9 ");
            EXPECT_EQ(kept.use_count(), 1);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SlotTreeShapes, testing::ValuesIn(wideShapes),
                         [](const testing::TestParamInfo<Wide>& info) { return std::string(wideName(info.param)); });

// 2^40 paths through 41 nodes of three slots: a release must not walk paths.
TEST(Release, SlotsSharedBetweenSlotsAreFreedOnce) {
    const long nodesBefore = liveNodes.load();
    std::optional<SlotTree> t(slotLeaf(0));
    for (int i = 0; i < 40; ++i) t = std::make_shared<const SlotNode>(i, std::vector<SlotTree>{*t, *t, *t});
    EXPECT_EQ(suite::allocationsDuring([&] { t.reset(); }), 0);
    EXPECT_EQ(liveNodes.load(), nodesBefore);
}

// ---------------------------------------------------------------------------------------------
// Chains of memoised thunks, each holding the one before as a Released value: freed beyond the
// nesting limit through the park, which lives in the thunks' own cells.

TEST(Release, ChainsOfThunksAreFreedWithoutAllocating) {
    for (bool evaluated : {false, true}) {
        SCOPED_TRACE(evaluated ? "evaluated" : "unevaluated");
        support::runOnThreadWithStack(256 << 10, [&] {
            const long blocksBefore = liveAllocations.load();
            std::optional<support::Lazy<long>> chain(support::Lazy<long>::ready(0));
            for (long i = 1; i < 100000; ++i) {
                support::Released<support::Lazy<long>> before(*chain);
                chain = support::Lazy<long>([before, i] { return before->get() + i; });
                if (evaluated && i % 1000 == 0) chain->get();  // Nothing below the last forced one recurses.
            }
            EXPECT_EQ(suite::allocationsDuring([&] { chain.reset(); }), 0);
            EXPECT_EQ(liveAllocations.load(), blocksBefore);
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Documents: their trees, and the layouts a render builds, which a render that runs out of memory
// frees while it unwinds.

support::Doc longDocument() {
    using namespace support;
    Doc chain;
    for (int i = 0; i < 20000; ++i) chain += text("x");
    std::vector<Doc> lines;
    for (int i = 0; i < 3000; ++i)
        lines.push_back(hang(text("rule " + std::to_string(i)), 2, fsep({text("f(x,"), text("g(h(x,y),"), text("h(y,x)))")})));
    Doc nested = text("leaf");
    for (int i = 0; i < 200; ++i) nested = sep({text("n"), nest(2, nested), vcat({text("a"), text("b")})});
    return vcat({chain, vcat(std::move(lines)), nested});
}

TEST(Release, DocumentsAreFreedWithoutAllocatingOrRecursing) {
    const support::Doc kept = support::text("a text past the short-string buffer, kept");
    support::runOnThreadWithStack(256 << 10, [&] {
        const long blocksBefore = liveAllocations.load();
        std::optional<support::Doc> d(longDocument());
        std::optional<support::Doc> shared(support::vcat({kept, *d, support::nest(2, kept)}));
        EXPECT_EQ(suite::allocationsDuring([&] { shared.reset(); }), 0);
        EXPECT_EQ(suite::allocationsDuring([&] { d.reset(); }), 0);
        EXPECT_EQ(liveAllocations.load(), blocksBefore);
    });
    EXPECT_EQ(support::render(kept), "a text past the short-string buffer, kept");
}

// A render refused memory at its n-th request unwinds and frees its layout without asking for
// more; on a fresh thread, whose lists of freed nodes have never grown. The same render then
// succeeds with the text it has without a refusal.
TEST(Release, RenderRefusedMemoryUnwinds) {
    const support::Doc d = longDocument();
    std::string whole;
    long requests = 0;
    support::runOnThreadWithStack(8 << 20, [&] { requests = suite::allocationsDuring([&] { whole = support::render(d); }); });
    ASSERT_GT(requests, 1000);
    for (long n : {0L, 1L, 10L, requests / 1000, requests / 100, requests / 10, requests / 2, requests - 2}) {
        SCOPED_TRACE("refused after " + std::to_string(n) + " of " + std::to_string(requests));
        bool refused = false;
        std::string again;
        support::runOnThreadWithStack(8 << 20, [&] {
            try {
                suite::failingAfter(n, [&] { (void)support::render(d); });
            } catch (const std::bad_alloc&) {
                refused = true;
            }
            again = support::render(d);
        });
        EXPECT_TRUE(refused);
        EXPECT_EQ(again, whole);
    }
}

// A temporary folder that goes while memory is refused (a run out of memory removes its folders
// while it unwinds) is removed all the same, with what its solver left in it.
TEST(Release, TemporaryFolderGoesWhileMemoryIsRefused) {
    std::optional<support::TempDir> folder(std::in_place, "release-test-");
    const std::string path = folder->path();
    std::filesystem::create_directories(path + "/a/b");
    std::ofstream(path + "/a/b/left") << "x";
    std::ofstream(path + "/input") << "y";
    suite::failingAfter(0, [&] { folder.reset(); });
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
