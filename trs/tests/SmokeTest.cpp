/*
 * Builds a one-argument application over an unnamed variable and counts its variables.
 */
#include <gtest/gtest.h>
#include "trs/Terms.hpp"
using namespace trs;
using T = Term<IdFTRS, IdVTRS>;
TEST(Smoke, Builds) {
    T x = T::V({1, std::nullopt});
    T t = T::F({1, "f", 1}, {x});
    EXPECT_EQ(vars(t).size(), 1u);
}
