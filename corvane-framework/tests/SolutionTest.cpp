// Solution: the answer sequence and its operations, on plain integers as proofs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Solution.hpp"

namespace {

using framework::Solution;
using Sol = Solution<int>;
using LazySol = support::Lazy<Sol>;

// The entries of a solution, read to its end: "Y1 Y2 N3", "Y1 M".
std::string entries(Sol s) {
    std::string out;
    while (true) {
        if (!out.empty()) out += ' ';
        if (s.isMaybe()) return out + "M";
        if (s.isNo()) return out + "N" + std::to_string(s.proof());
        out += "Y" + std::to_string(s.proof());
        s = Sol(s.further());
    }
}

Sol yes(std::vector<int> xs, Sol end = Sol::MAYBE()) {
    Sol s = end;
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) s = Sol::YES(*it, s);
    return s;
}

// A solution whose evaluation is observable.
LazySol watched(Sol s, int& reads) {
    return LazySol([s, &reads] { ++reads; return s; });
}

TEST(Solution, SplusTable) {
    struct Case { Sol a, b; const char* expected; };
    const Case cases[] = {
        {yes({1}), Sol::NO(2), "N2"},                    // A refutation at the head of b wins.
        {Sol::NO(1), Sol::NO(2), "N1"},                  // The left refutation first.
        {Sol::MAYBE(), Sol::MAYBE(), "M"},
        {Sol::MAYBE(), yes({2}), "Y2 M"},
        {yes({1, 2}), Sol::MAYBE(), "Y1 Y2 M"},
        {yes({1, 2}), yes({3}), "Y1 Y2 Y3 M"},
        {yes({1}, Sol::NO(2)), yes({3}), "Y1 N2"},       // A refutation inside a ends the sequence.
        {yes({1}), yes({3}, Sol::NO(4)), "Y1 Y3 N4"},
    };
    for (const auto& c : cases) EXPECT_EQ(entries(framework::splus(c.a, c.b)), c.expected);
}

TEST(Solution, SplusDoesNotComputeTheRightSideAfterARefutation) {
    int reads = 0;
    EXPECT_EQ(entries(framework::splus(Sol::NO(1), watched(yes({2}), reads))), "N1");
    EXPECT_EQ(reads, 0);
}

TEST(Solution, SconcatTable) {
    using Nested = Solution<Sol>;
    struct Case { Nested s; const char* expected; };
    const Case cases[] = {
        {Nested::MAYBE(), "M"},
        {Nested::YES(yes({1, 2}), Nested::YES(yes({3}))), "Y1 Y3 Y2 M"},  // Later elements before the rest of the first.
        {Nested::YES(Sol::MAYBE(), Nested::YES(Sol::MAYBE(), Nested::YES(yes({5})))), "Y5 M"},
        {Nested::YES(Sol::MAYBE(), Nested::YES(Sol::NO(4))), "N4"},
        {Nested::NO(yes({7, 8})), "N7"},
        {Nested::NO(Sol::MAYBE()), "M"},
        {Nested::YES(yes({1}), Nested::YES(Sol::NO(2))), "Y1 N2"},
    };
    for (const auto& c : cases) EXPECT_EQ(entries(framework::sconcat(c.s)), c.expected);
}

TEST(Solution, SconcatStopsAtARefutation) {
    using Nested = Solution<Sol>;
    bool restRead = false;
    auto rest = support::Lazy<Nested>([&restRead] { restRead = true; return Nested::YES(yes({9})); });
    auto s = framework::sconcat(Nested::YES(support::Lazy<Sol>::ready(Sol::NO(3)), rest));
    EXPECT_EQ(entries(s), "N3");
    EXPECT_FALSE(restRead);
}

TEST(Solution, MapAppliesTheFunctionOnlyToEntriesThatAreRead) {
    int calls = 0;
    auto s = framework::mapSolution(yes({1, 2, 3}), [&calls](const int& x) { ++calls; return x * 10; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(s.proof(), 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(entries(s), "Y10 Y20 Y30 M");
    EXPECT_EQ(entries(framework::mapSolution(Sol::NO(4), [](const int& x) { return -x; })), "N-4");
}

TEST(Solution, FlatMapOfARefutationKeepsTheFirstProofAsARefutation) {
    auto twice = [](const int& x) { return yes({x, x}); };
    EXPECT_EQ(entries(framework::flatMapSolution(Sol::NO(4), twice)), "N4");
    EXPECT_EQ(entries(framework::flatMapSolution(yes({1, 2}), twice)), "Y1 Y2 Y2 Y1 M");
    EXPECT_EQ(entries(framework::flatMapSolution(Sol::NO(4), [](const int&) { return Sol::MAYBE(); })), "M");
}

TEST(Solution, CombinationVariesTheFirstSolutionSlowest) {
    auto c = framework::combineSolutions<int>({yes({1, 2}), yes({3, 4, 5})});
    std::string seen;
    for (auto s = c; !s.isMaybe(); s = Solution<std::vector<int>>(s.further())) {
        for (int x : s.proof()) seen += std::to_string(x);
        seen += ' ';
    }
    // The first answers of both lead; the flattening puts the further combinations of the later
    // entries of the first solution before the remaining ones of its first entry.
    EXPECT_EQ(seen, "13 23 24 25 14 15 ");
    EXPECT_EQ(framework::combineSolutions<int>({}).proof().size(), 0u);
    EXPECT_TRUE(framework::combineSolutions<int>({yes({1}), Sol::MAYBE()}).isMaybe());
}

TEST(Solution, IsNoAndShead) {
    EXPECT_TRUE(framework::isNO(Sol::NO(1)));
    EXPECT_FALSE(framework::isNO(yes({1}, Sol::NO(2))));
    EXPECT_FALSE(framework::isNO(Sol::MAYBE()));
    EXPECT_EQ(framework::shead(yes({6, 7})), 6);
}

TEST(Solution, LongSequencesNeedNoDeepRecursion) {
    const int n = 100000;
    std::function<Sol(int)> from = [&from, n](int i) -> Sol {
        if (i == n) return Sol::MAYBE();
        return Sol::YES(support::Lazy<int>::ready(i), LazySol([&from, i] { return from(i + 1); }));
    };

    // Mapped and concatenated, walked to its end while the head is let go.
    long count = 0, last = 0;
    for (Sol s = framework::mapSolution(framework::splus(from(0), yes({-1})), [](const int& x) { return x + 1; });
         !s.isMaybe(); s = Sol(s.further())) {
        ++count;
        last = s.proof();
    }
    EXPECT_EQ(count, n + 1);
    EXPECT_EQ(last, 0);

    // Walked while the head is kept, then destroyed in one piece.
    {
        Sol head = from(0);
        count = 0;
        for (Sol s = head; !s.isMaybe(); s = Sol(s.further())) ++count;
        EXPECT_EQ(count, n);
    }

    // A long run of elements without answer before the first one with an answer.
    using Nested = Solution<Sol>;
    std::function<Nested(int)> maybes = [&maybes, n](int i) -> Nested {
        if (i == n) return Nested::YES(yes({42}));
        return Nested::YES(support::Lazy<Sol>::ready(Sol::MAYBE()), support::Lazy<Nested>([&maybes, i] { return maybes(i + 1); }));
    };
    EXPECT_EQ(entries(framework::sconcat(maybes(0))), "Y42 M");
}

}  // namespace

namespace {

TEST(Solution, DebuggingForm) {
    using framework::Solution;
    using Sol = Solution<int>;
    EXPECT_EQ(support::show(Sol::MAYBE()), "MAYBE");
    EXPECT_EQ(support::show(Sol::NO(-3)), "NO (-3)");
    EXPECT_EQ(support::show(Sol::YES(1, Sol::YES(2))), "YES 1 (YES 2 MAYBE)");
    EXPECT_EQ(support::showAt(support::argLevel, Sol::YES(1, Sol::NO(2))), "(YES 1 (NO 2))");
    EXPECT_EQ(support::showAt(support::argLevel, Sol::MAYBE()), "MAYBE");
}

}  // namespace
