#pragma once
// Word-sized gcd helpers shared by the integers and the rationals.

#include <cstdint>

namespace LA {

// Divides two positive ints by their gcd, in place; unchanged when either is 1.
void xgcd_stein(int& a, int& b);

// With b > 0: divides a and b by gcd(|a|, b), in place; a = 0 gives b = 1.
void remove_common_factors_arg2_pos(std::int64_t& a, std::int64_t& b);

}  // namespace LA
