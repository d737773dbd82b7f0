#pragma once
// The value of one constraint variable in a solver's model: `I` n, an integer, or `R` p/q, a
// fraction kept reduced with a positive denominator. Both are signed 64-bit; a number that does
// not fit is refused where it is read, never wrapped.

#include <cstdint>
#include <string>

#include "support/Show.hpp"

namespace constraint {

struct Rational {
    std::int64_t num = 0;
    std::int64_t den = 1;
    friend bool operator==(const Rational&, const Rational&) = default;
};
Rational mkRational(std::int64_t num, std::int64_t den);              // Reduces; a zero denominator or a
                                                                       // result outside 64 bits is fatal.

struct Value {
    enum class Kind : std::uint8_t { I, R };
    Kind         kind = Kind::I;
    std::int64_t i    = 0;                                             // Of I.
    Rational     r;                                                    // Of R.

    static Value I(std::int64_t n) { return {Kind::I, n, {}}; }
    static Value R(Rational q)     { return {Kind::R, 0, q}; }
    friend bool operator==(const Value&, const Value&) = default;
};

std::string showValue(const Value& v);                                 // "5", "-5", "-3/4".
void showsPrec(support::ShowWriter& w, int prec, const Value& v);      // I 3, R (1 % 2)

}  // namespace constraint
