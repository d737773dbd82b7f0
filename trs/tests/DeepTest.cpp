#include <gtest/gtest.h>


#include <exception>
#include <functional>

#include "support/Stack.hpp"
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

}  // namespace
}  // namespace trs::testing
