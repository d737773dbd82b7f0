// Freeing the trees of both families: every shape of tree is freed without asking for memory
// (a run out of memory frees them while it unwinds), on a small stack, completely, and leaving
// the nodes someone else still holds intact. The allocation counts come from this binary's own
// operator new.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>

#include "constraint/Formula/CCodeConstraints.hpp"
#include "constraint/Formula/PCodePolynomials.hpp"
#include "constraint/ReductionPair/RPInterpretations.hpp"
#include "support/Show.hpp"
#include "suite/CountedAllocations.hpp"
#include "support/Stack.hpp"

using suite::liveAllocations;

namespace constraint {
namespace {

// The shapes a release must free in linear time and constant stack. The sizes are far past what
// recursion on a 256 KiB stack survives.
enum class Shape { LeftChain, RightChain, Zigzag, Caterpillar, Balanced, SharedHalves, HeldOutside };

std::string shapeName(Shape s) {
    switch (s) {
    case Shape::LeftChain: return "LeftChain";
    case Shape::RightChain: return "RightChain";
    case Shape::Zigzag: return "Zigzag";
    case Shape::Caterpillar: return "Caterpillar";
    case Shape::Balanced: return "Balanced";
    case Shape::SharedHalves: return "SharedHalves";
    case Shape::HeldOutside: return "HeldOutside";
    }
    return "?";
}

constexpr Shape shapes[] = {Shape::LeftChain, Shape::RightChain, Shape::Zigzag, Shape::Caterpillar,
                            Shape::Balanced, Shape::SharedHalves, Shape::HeldOutside};

// One tree of the shape over leaves leaf(i) joined by join; kept is a small subtree that the
// HeldOutside shape shares into every level and that the caller still holds after the release.
template <class T>
T build(Shape shape, const std::function<T(int)>& leaf, const std::function<T(T, T)>& join, const T& kept) {
    constexpr int chain = 50000;
    T t = leaf(0);
    switch (shape) {
    case Shape::LeftChain:
        for (int i = 1; i < chain; ++i) t = join(std::move(t), leaf(i));
        break;
    case Shape::RightChain:
        for (int i = 1; i < chain; ++i) t = join(leaf(i), std::move(t));
        break;
    case Shape::Zigzag:
        for (int i = 1; i < chain; ++i) t = i % 2 ? join(leaf(i), std::move(t)) : join(std::move(t), leaf(i));
        break;
    case Shape::Caterpillar:  // Pairs pile up beside the chain: more than a short work list holds.
        for (int i = 1; i < chain; ++i) t = join(join(leaf(i), leaf(i + 1)), std::move(t));
        break;
    case Shape::Balanced: {
        std::function<T(int, int)> level = [&](int depth, int first) -> T {
            if (depth == 0) return leaf(first);
            return join(level(depth - 1, 2 * first), level(depth - 1, 2 * first + 1));
        };
        t = level(15, 0);
        break;
    }
    case Shape::SharedHalves:  // 2^40 paths through 41 nodes: a release must not walk paths.
        for (int i = 0; i < 40; ++i) t = join(t, t);
        break;
    case Shape::HeldOutside:
        for (int i = 1; i < chain; ++i) t = i % 2 ? join(kept, std::move(t)) : join(std::move(t), join(kept, leaf(i)));
        break;
    }
    return t;
}

struct Outcome {
    long allocations;   // Asked for while the tree was freed.
    long leftOver;      // Blocks still live once the tree and everything built for it are gone.
    std::string kept;   // The held subtree as printed after the release.
};

template <class T>
Outcome releaseOnSmallStack(Shape shape, const std::function<T(int)>& leaf, const std::function<T(T, T)>& join,
                            const std::function<T()>& small, const std::function<std::string(const T&)>& print) {
    Outcome o{};
    support::runOnThreadWithStack(256 << 10, [&] {
        const T kept = small();
        for (int i = 0; i < 6; ++i) leaf(i);  // The shared constants are made once and stay.
        const long before = liveAllocations.load();
        std::optional<T> tree(build<T>(shape, leaf, join, kept));
        o.allocations = suite::allocationsDuring([&] { tree.reset(); });
        o.leftOver = liveAllocations.load() - before;
        o.kept = print(kept);
    });
    return o;
}

// Each case: the family, the printing of the held subtree after the release.
struct Family {
    std::string name;
    std::function<Outcome(Shape)> run;
    std::string keptText;
};

TEST(NodeRelease, EveryShapeIsFreedWithoutAllocatingOrRecursing) {
    const UV x = mkUV("x"), y = mkUV("y");
    using PC = CCode<PCode>;
    const Family families[] = {
        {"PCode",
         [&](Shape s) {
             return releaseOnSmallStack<PCode>(
                 s, [&](int i) { return i % 3 ? PCode::PVar(x) : PCode::PNeg(PCode::PNat(i)); },
                 [](PCode a, PCode b) { return PCode::PAdd(std::move(a), std::move(b)); },
                 [&] { return PCode::PMul(PCode::PVar(x), PCode::PNeg(PCode::PVar(y))); },
                 [](const PCode& p) { return render(p); });
         },
         "(x * -(y))"},
        {"CCode",
         [&](Shape s) {
             return releaseOnSmallStack<PC>(
                 s,
                 [&](int i) {
                     return i % 3 ? PC::CGeq(PCode::PAdd(PCode::PVar(x), PCode::PNat(i)), PCode::PVar(y))
                                  : PC::CNot(i % 2 ? PC::CTrue() : PC::CFalse());
                 },
                 [](PC a, PC b) { return PC::COr(std::move(a), std::move(b)); },
                 [&] { return PC::CForAll({x}, PC::CAnd(PC::CGr(PCode::PVar(x), PCode::PNat(0)), PC::CTrue())); },
                 [](const PC& c) { return render(c); });
         },
         "(forall.(x) ((x > 0) /\\ true))"},
        {"ReductionPairConstraint",
         [&](Shape s) {
             using rp::Constraint;
             return releaseOnSmallStack<Constraint>(
                 s,
                 [](int i) {
                     return i % 3 ? Constraint::Gr(rp::cPolInt(i), rp::cPolInt(0)) : i % 2 ? Constraint::EmptyC() : Constraint::FailC();
                 },
                 [](Constraint a, Constraint b) { return Constraint::And(std::move(a), std::move(b)); },
                 [] { return Constraint::Or(Constraint::Geq(rp::cPolInt(1), rp::cPolInt(0)), Constraint::FailC()); },
                 [](const Constraint& c) { return support::show(c); });
         },
         "(1 :>= 0) :\\/ FailC"},
    };
    for (const auto& family : families) {
        for (Shape s : shapes) {
            SCOPED_TRACE(family.name + " " + shapeName(s));
            const Outcome o = family.run(s);
            EXPECT_EQ(o.allocations, 0);
            EXPECT_EQ(o.leftOver, 0);
            EXPECT_EQ(o.kept, family.keptText);
        }
    }
}

}  // namespace
}  // namespace constraint
