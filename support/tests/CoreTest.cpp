#include <gtest/gtest.h>

#include "support/Counter.hpp"
#include "support/Fatal.hpp"
#include "support/Lazy.hpp"

#include <limits>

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

}  // namespace

namespace {

TEST(Counter, NumbersAreSixtyFourBitAndNeverWrap) {
    support::Counter c(std::numeric_limits<std::int64_t>::max() - 1);
    EXPECT_EQ(c.getInt(), std::numeric_limits<std::int64_t>::max() - 1);
    EXPECT_THROW(c.getInt(), support::FatalError);
}

}  // namespace
