#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/Memory.hpp"
#include "support/Stack.hpp"

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// What a reservation takes under a cap: all it wants without one, at most an eighth of a cap, in
// whole pages, so that the data of a capped run keeps the rest.
TEST(MemoryReservation, TakesAnEighthOfACapAtMost) {
    struct Row {
        const char* name;
        std::size_t wanted, cap, expected;
    };
    const Row rows[] = {
        {"no cap: all of it", std::size_t{1} << 30, SIZE_MAX, std::size_t{1} << 30},
        {"no cap: the clause space", 536870912, SIZE_MAX, 536870912},
        {"a cap eight times the wish", 512 * MiB, 4096 * MiB, 512 * MiB},
        {"ulimit -v 2000000", std::size_t{1} << 30, std::size_t{2000000} * 1024, 256000000},
        {"ulimit -d 409600", std::size_t{1} << 30, std::size_t{409600} * 1024, 50 * MiB},
        {"a cap not a multiple of pages", 512 * MiB, 8 * 4096 + 8 * 100, 4096},
        {"a cap below eight pages", 512 * MiB, 8 * 4096 - 8, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(support::reservationSize(r.wanted, r.cap), r.expected) << r.name;
}

// The large stack under a cap: the share of it first, then smaller ones a quarter each, none
// below 16 MiB; without a cap 1 GiB, 256 MiB and 64 MiB as before.
TEST(MemoryReservation, LargeStackSizesFollowTheCap) {
    using Sizes = std::array<std::size_t, 3>;
    EXPECT_EQ(support::largeStackSizes(SIZE_MAX), (Sizes{1024 * MiB, 256 * MiB, 64 * MiB}));
    EXPECT_EQ(support::largeStackSizes(std::size_t{16} << 30), (Sizes{1024 * MiB, 256 * MiB, 64 * MiB}));
    EXPECT_EQ(support::largeStackSizes(1000 * MiB), (Sizes{125 * MiB, 125 * MiB / 4 / 4096 * 4096, 0}));
    EXPECT_EQ(support::largeStackSizes(400 * MiB), (Sizes{50 * MiB, 0, 0}));
    EXPECT_EQ(support::largeStackSizes(100 * MiB), (Sizes{0, 0, 0}));
}

// The caps read back as the system holds them; RLIM_INFINITY is no cap.
TEST(MemoryReservation, LimitsAreTheSoftLimits) {
    const support::MemoryLimits limits = support::memoryLimits();
    EXPECT_GT(limits.addressSpace, std::size_t{0});
    EXPECT_GT(limits.data, std::size_t{0});
    EXPECT_EQ(limits.tighter(), std::min(limits.addressSpace, limits.data));
}

// The line and exit code a program sets are the ones it reports.
TEST(MemoryReservation, OutOfMemoryEndIsTheLastOneSet) {
    const char* line = support::outOfMemoryLine();
    const int code = support::outOfMemoryExitCode();
    support::setOutOfMemoryEnd("test: out of memory\n", 7);
    EXPECT_STREQ(support::outOfMemoryLine(), "test: out of memory\n");
    EXPECT_EQ(support::outOfMemoryExitCode(), 7);
    support::setOutOfMemoryEnd(line, code);
}

}  // namespace
