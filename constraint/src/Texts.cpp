/*
 * Strips, splits and renames text and converts between numbers and digits, in free functions that
 * share no state. Functions for which a character may span several bytes step through the text
 * with decodeUtf8, while the others work on single bytes. Refused input and overflow end in a
 * fatal error under the Constraint.Auxiliary prefix.
 */
#include "constraint/Texts.hpp"

#include <unicode/uchar.h>

#include "constraint/Lists.hpp"
#include "constraint/Polynomials.hpp"
#include "support/Parse.hpp"
#include "support/ParseImpl.hpp"

namespace constraint {

namespace {
constexpr std::string_view auxPrefix = "Error (Constraint.Auxiliary): ";
}

std::string removeBlanks(std::string_view s) {
    std::string out;
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
    // negative there and be dropped as blanks.
    for (char c : s)
        if (static_cast<unsigned char>(c) > 32) out += c;
    return out;
}

std::vector<std::string> breakWith(char c, std::string_view s) {
    std::vector<std::string> fields;
    // The loop ends once nothing is left, so a separator at the end adds no empty field, though
    // one at the front or in the middle does.
    while (!s.empty()) {
        const auto at = s.find(c);
        fields.emplace_back(s.substr(0, at));
        if (at == std::string_view::npos) break;
        s.remove_prefix(at + 1);
    }
    return fields;
}

std::string removeInvalidChars(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t length = 1;
        const char32_t c = support::parse::decodeUtf8(s, i, length);
        if (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) out.append(s.substr(i, length));
        else out += '_';
        // Advancing by the decoded length gives one underscore per rejected character, not one per
        // byte.
        i += length;
    }
    return out;
}

// The empty text passes, yet strToNum refuses it.
bool isInteger(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string getName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = file.rfind('.');
    return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

// Digits come out lowest first: 6 in base 2 gives 0, 1, 1. Zero gives an empty list.
std::vector<std::int64_t> intToBase(std::int64_t b, std::int64_t n) {
    if (b < 2 || n < 0)
        auxiliaryError("intToBase: base " + std::to_string(b) + " and number " + std::to_string(n) +
                       " outside base >= 2, number >= 0");
    std::vector<std::int64_t> digits;
    for (; n > 0; n /= b) digits.push_back(n % b);
    return digits;
}

std::vector<std::int64_t> intToBinary(std::int64_t n) { return intToBase(2, n); }

// The range is not checked: 'a' gives 49.
std::int64_t charToNum(char32_t c) { return static_cast<std::int64_t>(c) - 48; }

std::int64_t strToNum(std::string_view s) {
    if (s.empty()) auxiliaryError("strToNum of the empty text");
    std::int64_t value = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t length = 1;
        const char32_t c = support::parse::decodeUtf8(s, i, length);
        value = addChecked(mulChecked(value, 10, auxPrefix), charToNum(c), auxPrefix);
        i += length;
    }
    return value;
}

}  // namespace constraint
