/*
 * Checks fatal errors, counters and lazy values at their edges: the text an error carries, the
 * last number a counter gives out, and how often a Lazy runs its function. The lambdas count their
 * runs in captured variables, so a repeated run changes the value read as well.
 */
#include <gtest/gtest.h>

#include "support/Counter.hpp"
#include "support/Fatal.hpp"
#include "support/Lazy.hpp"

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

namespace {

TEST(Fatal, MessageCarriesModuleAndText) {
    try {
        support::fatal("CLI", "Can't parse timeout arg");
        FAIL() << "no throw";
    } catch (const support::FatalError& e) {
        EXPECT_STREQ(e.what(), "Error (CLI): Can't parse timeout arg");
    }
}

TEST(Counter, GetIntReturnsThenAdvances) {
    support::Counter c(5);
    EXPECT_EQ(c.getInt(), 5);
    EXPECT_EQ(c.getInt(), 6);
    EXPECT_EQ(c.peek(), 7);
}

TEST(Lazy, RunsOnceOnFirstReadAndSharesTheMemo) {
    int runs = 0;
    support::Lazy<int> l([&] { return ++runs * 10; });
    // Copied before the first read: without a shared memo, the second get() would run the function
    // again and return 20.
    auto copy = l;
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(copy.get(), 10);
    EXPECT_EQ(l.get(), 10);
    EXPECT_EQ(runs, 1);
}

TEST(Lazy, ErrorSurfacesOnlyWhenRead) {
    support::Lazy<int> l([]() -> int { support::fatal("Terms", "boom"); });
    EXPECT_FALSE(l.isEvaluated());
    EXPECT_THROW(l.get(), support::FatalError);
    EXPECT_THROW(l.get(), support::FatalError);  // Fails again, never yields garbage.
}

// Readers on several threads: one computes, the others wait and see its value; a failed run is
// tried again by the next reader.
TEST(Lazy, ThreadsShareOneComputation) {
    std::atomic<int> runs = 0;
    support::Lazy<int> l([&] {
        // The sleep holds the first run open while other readers arrive. One run gives 8 * 10 =
        // 80; a second would change the sum.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ++runs * 10;
    });
    std::vector<std::thread> readers;
    std::atomic<int> sum = 0;
    for (int i = 0; i < 8; ++i) readers.emplace_back([&] { sum += l.get(); });
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(sum.load(), 80);
    int attempts = 0;
    support::Lazy<int> flaky([&]() -> int {
        if (++attempts == 1) support::fatal("Terms", "first try");
        return attempts;
    });
    EXPECT_THROW(flaky.get(), support::FatalError);
    EXPECT_EQ(flaky.get(), 2);
    EXPECT_TRUE(flaky.isEvaluated());
}

}  // namespace

namespace {

TEST(Counter, NumbersAreSixtyFourBitAndNeverWrap) {
    // The first call returns max - 1 and advances to max; the second throws, so max itself is not
    // handed out.
    support::Counter c(std::numeric_limits<std::int64_t>::max() - 1);
    EXPECT_EQ(c.getInt(), std::numeric_limits<std::int64_t>::max() - 1);
    EXPECT_THROW(c.getInt(), support::FatalError);
}

}  // namespace
