#pragma once
// The value of one constraint variable in a solver's model: `I` n, an integer, or `R` p/q, a
// fraction. Both parts are signed 64-bit; a number that does not fit is refused where it is read,
// never wrapped.

#include <cstdint>
#include <string>

#include "support/Show.hpp"

namespace constraint {

struct Value {
    enum Kind : std::uint8_t { I, R };

    Kind         kind = I;
    std::int64_t num  = 0;     // The integer, or the numerator.
    std::int64_t den  = 1;     // 1 for I; the denominator for R.

    static Value integer (std::int64_t n)                  { return {I, n, 1}; }
    static Value rational(std::int64_t p, std::int64_t q)  { return {R, p, q}; }

    bool operator==(const Value&) const = default;
};

std::string showValue(const Value& v);                     // "5", "-5", "3/4": the user form.
void showsPrec(support::ShowWriter& w, int prec, const Value& v);  // I 5, R (3 % 4).

}  // namespace constraint
