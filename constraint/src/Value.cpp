/*
 * Builds reduced 64-bit fractions and prints values in two forms, a plain one and a constructor
 * form with parentheses. A fraction made by mkRational has a positive denominator and no common
 * factor, so equal fractions have equal fields.
 */
#include "constraint/Value.hpp"

#include <numeric>

#include "support/Fatal.hpp"

namespace constraint {

Rational mkRational(std::int64_t num, std::int64_t den) {
    if (den == 0) support::fatal("Value", "zero denominator in the value " + std::to_string(num) + "/0");
    // Unsigned magnitudes, so that the most negative numbers reduce without overflow.
    auto magnitude = [](std::int64_t v) { return v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v); };
    std::uint64_t n = magnitude(num), d = magnitude(den);
    std::uint64_t g = std::gcd(n, d);
    n /= g;
    d /= g;
    // The sign is kept apart from the magnitudes: 6/-4 reduces to 3 and 2 and becomes -3/2. Zero
    // counts as not negative, so 0/-5 becomes 0/1.
    const bool negative = (num < 0) != (den < 0) && n != 0;
    // A negative numerator may reach 2^63, the magnitude of INT64_MIN; a positive one may not.
    if (d > static_cast<std::uint64_t>(INT64_MAX) || n > static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0))
        support::fatal("Value", "the value " + std::to_string(num) + "/" + std::to_string(den) + " does not fit 64 bits");
    std::int64_t signedNum = negative ? static_cast<std::int64_t>(~n + 1) : static_cast<std::int64_t>(n);
    return Rational{signedNum, static_cast<std::int64_t>(d)};
}

std::string showValue(const Value& v) {
    if (v.kind == Value::Kind::I) return std::to_string(v.i);
    return std::to_string(v.r.num) + "/" + std::to_string(v.r.den);
}

void showsPrec(support::ShowWriter& w, int prec, const Value& v) {
    if (v.kind == Value::Kind::I) {
        support::showConstructor(w, prec, "I", v.i);
        return;
    }
    support::showParen(w, prec >= support::argLevel, [&] {
        w << "R ";
        // The inner parentheses are unconditional, as in R ((-1) % 2).
        support::showParen(w, true, [&] { w << support::showAt(7, v.r.num) << " % " << support::showAt(7, v.r.den); });
    });
}

}  // namespace constraint
