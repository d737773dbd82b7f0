#pragma once
// The numbers every part of tarvik shares: the domain modes and values, the number reading rule,
// checked integer arithmetic, the splitting of a power into factors that each fit an int, and
// the writing of a possibly negative number in the benchmark's notation.
//
// Values are held in 64-bit words, but every number read from the input or the command line
// must fit an int; products of such numbers are checked, never left to wrap.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

using Int = std::int64_t;

// The three domain kinds of the command line.
enum Mode : int { INT = 0, LIST = 1, RACasINT = 2 };

// A domain value n/d, in lowest terms with d > 0 once normalised.
struct Fraction {
    Int num = 0;
    Int den = 1;
    bool operator==(const Fraction&) const = default;
};

// Numbers:
Int llegirEnter(std::string_view text);                 // Prefix rule: blanks, sign, digits; no digits reads 0. Throws when out of int range.
Int mulChecked (Int a, Int b, std::string_view what);   // a·b, or a FatalError naming what overflowed.
Int addChecked (Int a, Int b, std::string_view what);   // a+b, likewise.

// Error messages:
std::string quoted(std::string_view text);  // In quotes; a long text as its two ends around " ... " and its length.

// Powers as lists of int-sized factors (their product is b^k):
int              exp_max          (Int b);                                // The largest exponent whose power of b fits an int.
std::vector<Int> separate_exp     (Int k, int m);                         // k as parts of at most m: 23, 10 gives [10, 10, 3].
std::vector<Int> get_values_mult  (const std::vector<Int>& parts, Int b); // b raised to each part, in order.
std::vector<Int> get_values_basexp(Int b, Int k);                         // The factors of b^k; [1] for b = 1 or k = 0.

// Benchmark text:
void escriuNum(std::ostream& out, Int n);              // n, or "(~ |n|)" when negative.

}  // namespace tarvik
