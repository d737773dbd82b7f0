#pragma once
// The two number types of the difference-logic solver: a value plus a whole multiple `delta` of a
// positive infinitesimal, so that strict bounds over the reals are exact (x - y < 3 is
// x - y <= 3 - 1@). NumberDL keeps the value in one machine word (sums are checked), NumberDLPrec
// keeps it as an exact rational. Both order lexicographically, value first.

#include <cstdint>
#include <gmpxx.h>
#include <ostream>

namespace sindral {

struct NumberDL {
    int64_t value = 0;
    int32_t delta = 0;

    NumberDL() = default;
    NumberDL(int64_t v, int32_t d) : value(v), delta(d) {}

    // Conversions:
    static bool fits(const mpq_class& q);                  // An integer below 2^62 in absolute value.
    static NumberDL fromRational(const mpq_class& q, int32_t d);   // Requires fits(q).
    static NumberDL unreached() { return {int64_t{1} << 62, 0}; }  // The distance no path reaches.
    int32_t hashPart() const { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

    // Arithmetic (values checked against overflow, deltas plain):
    NumberDL operator+(const NumberDL& o) const;
    NumberDL operator-(const NumberDL& o) const;
    NumberDL operator-() const;
    NumberDL minusValue(int64_t k) const;                   // (value - k, delta).

    bool operator==(const NumberDL& o) const = default;
    bool operator<(const NumberDL& o) const { return value < o.value || (value == o.value && delta < o.delta); }
    bool operator>(const NumberDL& o) const { return o < *this; }
};

struct NumberDLPrec {
    mpq_class value = 0;
    int32_t   delta = 0;

    NumberDLPrec() = default;
    NumberDLPrec(mpq_class v, int32_t d) : value(std::move(v)), delta(d) { value.canonicalize(); }

    static bool fits(const mpq_class&) { return true; }
    static NumberDLPrec fromRational(const mpq_class& q, int32_t d) { return {q, d}; }
    static NumberDLPrec unreached() { return {mpq_class(mpz_class(1) << 62), 0}; }
    int32_t hashPart() const;                               // Integer part of the double value.

    NumberDLPrec operator+(const NumberDLPrec& o) const { return {value + o.value, delta + o.delta}; }
    NumberDLPrec operator-(const NumberDLPrec& o) const { return {value - o.value, delta - o.delta}; }
    NumberDLPrec operator-() const { return {-value, -delta}; }
    NumberDLPrec minusValue(int64_t k) const { return {value - k, delta}; }

    bool operator==(const NumberDLPrec& o) const { return value == o.value && delta == o.delta; }
    bool operator<(const NumberDLPrec& o) const { return value < o.value || (value == o.value && delta < o.delta); }
    bool operator>(const NumberDLPrec& o) const { return o < *this; }
};

// "(-3)", "5 - 1@", "7/2 + 2@": the value (in parentheses when negative), then the delta part.
std::ostream& operator<<(std::ostream& out, const NumberDL& n);
std::ostream& operator<<(std::ostream& out, const NumberDLPrec& n);

}  // namespace sindral
