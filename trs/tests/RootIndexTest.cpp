#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Fixture.hpp"
#include "trs/RootIndex.hpp"

namespace trs::testing {
namespace {

using Index = RootIndex<PTerm, int>;

std::vector<int> candidates(const Index& index, const PTerm& t) {
    std::vector<int> out;
    index.forEachCandidate(t, [&](int v) { out.push_back(v); });
    return out;
}

TEST(RootIndex, CandidatesByRootInTheOrderAdded) {
    Plain p;
    // Keys 0..5; the values are the keys' places.
    const std::vector<PTerm> keys{p.f_(p.X(), p.Y()), p.g_(p.X()), p.X(), p.f_(p.A(), p.B()), PTerm::IN(3), p.g_(p.A())};
    Index index;
    for (std::size_t i = 0; i < keys.size(); ++i) index.add(keys[i], static_cast<int>(i));
    Index rootedOnly;
    rootedOnly.add(p.f_(p.X(), p.Y()), 0);
    rootedOnly.add(p.g_(p.X()), 1);

    struct Case {
        const Index& index;
        PTerm term;
        std::vector<int> candidates;
    };
    const Case cases[] = {
        {index, p.f_(p.B(), p.A()), {0, 2, 3, 4}},       // Same root, then variable and number keys, merged in order.
        {index, p.g_(p.Y()), {1, 2, 4, 5}},
        {index, p.A(), {2, 4}},                          // No key applies a: only the unrooted ones.
        {index, p.Z(), {0, 1, 2, 3, 4, 5}},              // A variable meets every key.
        {index, PTerm::IN(7), {0, 1, 2, 3, 4, 5}},
        {rootedOnly, p.h_(p.X()), {}},
        {rootedOnly, p.g_(p.A()), {1}},
        {Index{}, p.X(), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(candidates(c.index, c.term), c.candidates) << text(c.term);
        EXPECT_EQ(c.index.mayMeet(c.term), !c.candidates.empty()) << text(c.term);
    }

    // The search stops at the first candidate the visitor accepts.
    std::vector<int> seen;
    EXPECT_TRUE(index.anyCandidate(p.f_(p.A(), p.A()), [&](int v) {
        seen.push_back(v);
        return v == 2;
    }));
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));
    EXPECT_FALSE(index.anyCandidate(p.f_(p.A(), p.A()), [](int) { return false; }));
    // By symbol: only the keys applying it.
    auto withRoot = [&](const IdFTRS& f) {
        std::vector<int> out;
        index.forEachWithRoot(f, [&](int v) { out.push_back(v); });
        return out;
    };
    EXPECT_EQ(withRoot(p.f), (std::vector<int>{0, 3}));
    EXPECT_EQ(withRoot(p.g), (std::vector<int>{1, 5}));
    EXPECT_EQ(withRoot(p.a), std::vector<int>{});
    EXPECT_EQ(index.size(), keys.size());
    EXPECT_EQ(index.at(3), 3);
}

// Oracle: every key that can meet a term at the root (unifies with it, renamed apart, or is an
// equal number or a variable against a number) is one of its candidates.
TEST(RootIndex, EveryUnifyingKeyIsACandidate) {
    Plain p;
    std::mt19937 rng(20261218);
    auto term = [&](auto&& self, int depth, std::int64_t varBase) -> PTerm {
        switch (std::uniform_int_distribution<int>(0, depth > 0 ? 5 : 2)(rng)) {
        case 0: return Plain::V(IdVTRS{varBase + std::uniform_int_distribution<int>(0, 2)(rng), std::nullopt});
        case 1: return p.A();
        case 2: return p.B();
        case 3: return p.g_(self(self, depth - 1, varBase));
        case 4: return p.h_(self(self, depth - 1, varBase));
        default: return p.f_(self(self, depth - 1, varBase), self(self, depth - 1, varBase));
        }
    };
    // Numbers stand only as whole terms: unification has no place for them below the root.
    auto termOrNumber = [&](std::int64_t varBase) {
        if (std::uniform_int_distribution<int>(0, 9)(rng) == 0) return PTerm::IN(std::uniform_int_distribution<int>(1, 2)(rng));
        return term(term, 2, varBase);
    };
    auto meets = [](const PTerm& k, const PTerm& t) {
        if (k.isIN() || t.isIN()) return k.isV() || t.isV() || (k.isIN() && t.isIN() && k.number() == t.number());
        return unifies(k, t);
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<PTerm> keys;
        Index index;
        for (int i = 0; i < 6; ++i) {
            keys.push_back(termOrNumber(1));
            index.add(keys.back(), i);
        }
        for (int j = 0; j < 10; ++j) {
            PTerm t = termOrNumber(10);
            std::vector<int> found = candidates(index, t);
            EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
            for (int i = 0; i < 6; ++i) {
                const PTerm& k = keys[static_cast<std::size_t>(i)];
                EXPECT_TRUE(!meets(k, t) || std::binary_search(found.begin(), found.end(), i)) << text(k) << " =? " << text(t);
            }
        }
    }
}

}  // namespace
}  // namespace trs::testing
