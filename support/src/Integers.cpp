/*
 * Reads a signed 64-bit integer from text under the rules of a form, which settles skipped
 * characters, signs, base prefixes and range handling. One pass over the digits keeps two values,
 * one modulo 2^64 and one capped. The form then picks which becomes the result and whether a value
 * out of range is clamped or refused.
 */
#include "support/Integers.hpp"

namespace support {

namespace {

unsigned digitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    // Larger than the bases 8, 10 and 16, so an unknown character ends the digits.
    return 99;
}

}  // namespace

std::optional<std::int64_t> readInteger(std::string_view text, const IntegerForm& form) {
    auto skipped = [&](char c) { return form.leading.find(c) != std::string_view::npos; };
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && skipped(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || (form.plusSign && text[i] == '+'))) negative = text[i++] == '-';
    unsigned base = 10;
    if (form.basePrefixes && i + 2 < n && text[i] == '0') {
        char mark = text[i + 1];
        // A prefix counts only with a digit of its base behind it: "0x1F" gives 31, while "0xg"
        // stays decimal and stops after the 0.
        if ((mark == 'x' || mark == 'X') && digitValue(text[i + 2]) < 16) base = 16;
        else if ((mark == 'o' || mark == 'O') && digitValue(text[i + 2]) < 8) base = 8;
        if (base != 10) i += 2;
    }
    const std::size_t start = i;
    std::uint64_t wrapped = 0;
    unsigned __int128 magnitude = 0;
    constexpr unsigned __int128 beyond = static_cast<unsigned __int128>(1) << 64;
    for (; i < n; ++i) {
        unsigned d = digitValue(text[i]);
        if (d >= base) break;
        wrapped = wrapped * base + d;
        // Stops growing once past 2^64, so it can't overflow 128 bits and still compares as too
        // large.
        if (magnitude <= beyond) magnitude = magnitude * base + d;
    }
    if (i == start) {
        if (!form.prefixOnly) return std::nullopt;
        magnitude = 0;
        wrapped = 0;
    }
    if (!form.prefixOnly) {
        if (form.trailingBlanks)
            while (i < n && skipped(text[i])) ++i;
        if (i != n) return std::nullopt;
    }
    std::int64_t value = 0;
    if (form.wraps) {
        value = static_cast<std::int64_t>(negative ? ~wrapped + 1 : wrapped);
    } else {
        const unsigned __int128 largest = negative ? static_cast<unsigned __int128>(1) << 63 : (static_cast<unsigned __int128>(1) << 63) - 1;
        if (magnitude > largest) {
            if (!form.saturates) return std::nullopt;
            magnitude = largest;
        }
        // Negated in 128 bits, as 2^63 itself doesn't fit the signed result.
        value = negative ? static_cast<std::int64_t>(-static_cast<__int128>(magnitude)) : static_cast<std::int64_t>(magnitude);
    }
    if (form.saturates) return value < form.least ? form.least : value > form.most ? form.most : value;
    if (value < form.least || value > form.most) return std::nullopt;
    return value;
}

}  // namespace support
