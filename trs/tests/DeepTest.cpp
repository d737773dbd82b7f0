#include <gtest/gtest.h>


#include <exception>
#include <functional>
#include <optional>

#include "support/Stack.hpp"
#include "suite/CountedAllocations.hpp"
#include "Fixture.hpp"

namespace trs::testing {
namespace {

constexpr int kDepth = 10000;

// g(g(...g(bottom)...)) with n applications, built without recursion.
PTerm chain(const Plain& p, PTerm bottom, int n) {
    PTerm t = std::move(bottom);
    for (int i = 0; i < n; ++i) t = p.g_(std::move(t));
    return t;
}

// A 256 KiB stack, where a recursion ten thousand levels deep would overflow.
void onSmallStack(std::function<void()> work) { support::runOnThreadWithStack(256 * 1024, std::move(work)); }

// Every operation walks a chain of ten thousand nested applications with its own stack.
TEST(DeepTerms, OperationsDoNotRecurseOnTheMachineStack) {
    onSmallStack([] {
        Plain p;
        PTerm t = chain(p, p.X(), kDepth);
        PTerm same = chain(p, p.X(), kDepth);
        PTerm other = chain(p, p.Y(), kDepth);

        EXPECT_EQ(t, same);
        EXPECT_EQ(t.hash(), same.hash());
        EXPECT_LT(t, other);
        EXPECT_NE(t, other);
        EXPECT_EQ(vars(t).size(), 1u);
        EXPECT_EQ(symbols(t).size(), 1u);
        EXPECT_TRUE(isLinear(t));
        EXPECT_EQ(posMuSubterm(p.X(), {}, t).front().size(), static_cast<std::size_t>(kDepth));

        std::string printed = text(t);
        EXPECT_EQ(printed.size(), static_cast<std::size_t>(kDepth * 3 + 1));
        EXPECT_EQ(printed.substr(0, 6), "g(g(g(");
        EXPECT_EQ(support::show(t).size(), support::show(other).size());

        PTerm grounded = applySigma(PSubst{{{p.x, p.A()}}}, t);
        EXPECT_EQ(grounded, chain(p, p.A(), kDepth));
        support::Counter c(100);
        EXPECT_EQ(text(subTerm(ren(c, t), Position(kDepth, 1))), "x100");
        EXPECT_EQ(text(subTerm(fresh(c, t), Position(kDepth, 1))), "x101");
        EXPECT_EQ(replace(p.Y(), Position(kDepth, 1), t), other);

        auto sigma = mgu(t, other);
        ASSERT_TRUE(sigma);
        EXPECT_EQ(text(*sigma), "[(x, y)]");
        EXPECT_FALSE(unifies(p.X(), t));  // The occurs check walks the whole chain.
        EXPECT_TRUE(matches(t, grounded));

        // Ten thousand bindings, each holding the next variable.
        PSubst links;
        for (int i = 0; i < kDepth; ++i)
            links.unSubst.emplace(IdVTRS{100 + i, std::nullopt}, p.g_(Plain::V(IdVTRS{101 + i, std::nullopt})));
        PTerm unfolded = applySigma(links, Plain::V(IdVTRS{100, std::nullopt}));
        EXPECT_EQ(unfolded, chain(p, Plain::V(IdVTRS{100 + kDepth, std::nullopt}), kDepth));
    });
}

TEST(DeepTerms, LeastSortOfADeepTerm) {
    onSmallStack([] {
        Sort nat{0, "Nat", {}};
        using OT = Term<IdFOS<IdFTRS>, IdVOS<IdVTRS>>;
        IdFOS<IdFTRS> s{{1, "s", 1}, {{{nat}, nat, {}}}};
        OT t = OT::V({{1, "x"}, nat});
        for (int i = 0; i < kDepth; ++i) t = OT::F(s, {t});
        support::Edge none[] = {{0, 0}};
        EXPECT_EQ(leastSort(support::Graph(1, none), t).tname, "Nat");
    });
}

// Chains of uniquely owned nodes are destroyed without recursion, also above shared parts.
TEST(DeepTerms, DestructionDoesNotRecurse) {
    onSmallStack([] {
        Plain p;
        { PTerm t = chain(p, p.A(), 200000); }
        PTerm shared = chain(p, p.A(), 1000);
        { PTerm t = chain(p, shared, 200000); }
        EXPECT_EQ(subTerm(shared, Position(1000, 1)), p.A());
    });
}

// A term is freed without asking for memory (a run out of memory frees its terms while it
// unwinds) and without recursion, whatever its shape, and a part held elsewhere stays as it was.
struct FreedShape {
    const char* name;
    PTerm (*build)(const Plain& p, const PTerm& kept);
};

const FreedShape freedShapes[] = {
    {"UnaryChain", [](const Plain& p, const PTerm& kept) { return chain(p, kept, 200000); }},
    {"FirstArgumentChain",
     [](const Plain& p, const PTerm& kept) {
         PTerm t = kept;
         for (int i = 0; i < 100000; ++i) t = p.f_(std::move(t), p.g_(p.X()));
         return t;
     }},
    {"SecondArgumentChain",
     [](const Plain& p, const PTerm& kept) {
         PTerm t = kept;
         for (int i = 0; i < 100000; ++i) t = p.f_(p.g_(p.A()), std::move(t));
         return t;
     }},
    {"Zigzag",
     [](const Plain& p, const PTerm& kept) {
         PTerm t = kept;
         for (int i = 0; i < 100000; ++i) t = i % 2 ? p.f_(std::move(t), kept) : p.f_(kept, p.h_(std::move(t)));
         return t;
     }},
    {"Wide",
     [](const Plain& p, const PTerm& kept) {
         std::vector<PTerm> args;
         for (int i = 0; i < 100000; ++i) args.push_back(i % 3 ? chain(p, p.Y(), 3) : kept);
         return Plain::F(IdFTRS{6, "k", 100000}, std::move(args));
     }},
    {"Balanced",
     [](const Plain& p, const PTerm& kept) {
         std::vector<PTerm> level(1 << 16, kept);
         for (PTerm& t : level) t = p.g_(t);
         while (level.size() > 1) {
             std::vector<PTerm> up;
             for (std::size_t i = 0; i < level.size(); i += 2) up.push_back(p.f_(level[i], level[i + 1]));
             level = std::move(up);
         }
         return level[0];
     }},
};

// Shown by its name, not its bytes, which hold a pointer.
void PrintTo(const FreedShape& s, std::ostream* out) { *out << s.name; }

class TermsFreed : public ::testing::TestWithParam<FreedShape> {};

TEST_P(TermsFreed, WithoutAllocatingOrRecursing) {
    onSmallStack([] {
        Plain p;
        const PTerm kept = p.f_(p.g_(p.X()), p.A());
        const long before = suite::liveAllocations.load();
        std::optional<PTerm> t(GetParam().build(p, kept));
        EXPECT_EQ(suite::allocationsDuring([&] { t.reset(); }), 0);
        EXPECT_EQ(suite::liveAllocations.load(), before);
        EXPECT_EQ(text(kept), "f(g(x),a)");
    });
}

INSTANTIATE_TEST_SUITE_P(Shapes, TermsFreed, ::testing::ValuesIn(freedShapes),
                         [](const ::testing::TestParamInfo<FreedShape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trs::testing
