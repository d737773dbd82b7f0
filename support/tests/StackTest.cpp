#include <gtest/gtest.h>

#include <stdexcept>

#include "support/Stack.hpp"

namespace {

TEST(Stack, LargeStackRunsTheWorkAndRethrowsItsFailure) {
    std::size_t size = 0, left = 0;
    support::runOnLargeStack([&] {
        size = support::stackSize();
        left = support::stackSpaceLeft();
    });
    EXPECT_GE(size, std::size_t{1} << 30);
    EXPECT_GT(left, std::size_t{1000} << 20);
    EXPECT_LT(left, size);

    // Nested use stays on the same stack.
    std::size_t nestedSize = 0;
    support::runOnLargeStack([&] { support::runOnLargeStack([&] { nestedSize = support::stackSize(); }); });
    EXPECT_EQ(nestedSize, size);

    // The full large stack is no stack a cap on memory cut; a smaller one is (a reader's depth
    // that runs out there is memory that ran out).
    bool cut = true;
    support::runOnLargeStack([&] { cut = support::stackCutByMemory(); });
    EXPECT_FALSE(cut);
    support::runOnThreadWithStack(std::size_t{8} << 20, [&] { cut = support::stackCutByMemory(); });
    EXPECT_TRUE(cut);

    EXPECT_THROW(support::runOnLargeStack([] { throw std::runtime_error("from the worker"); }), std::runtime_error);
    try {
        support::runOnLargeStack([] { throw std::out_of_range("kept"); });
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "kept");
    }
}

// A recursion far deeper than an ordinary thread's stack allows.
int depth(int n) {
    volatile char frame[512] = {};
    return n == 0 ? frame[0] : 1 + depth(n - 1) + frame[1];
}

TEST(Stack, DeepRecursionFitsOnTheLargeStack) {
    int result = 0;
    support::runOnLargeStack([&] { result = depth(200'000); });  // About 100 MiB of frames.
    EXPECT_EQ(result, 200'000);
}

}  // namespace
