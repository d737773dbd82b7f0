#pragma once
// The one reader of an integer written in a text: a command-line value, a number in an input.
// Each caller names the form it accepts as an IntegerForm, so that every program keeps reading
// exactly what it always read.

#include <cstdint>
#include <optional>
#include <string_view>

namespace support {

struct IntegerForm {
    std::string_view leading = " \t\n\v\f\r";     // Characters skipped before the number.
    bool plusSign       = false;                  // "+" as well as "-" before the digits.
    bool basePrefixes   = false;                  // "0x"/"0X" hexadecimal, "0o"/"0O" octal, when a digit
                                                  // of that base follows.
    bool trailingBlanks = false;                  // The leading characters allowed after the number too.
    bool prefixOnly     = false;                  // Only the leading digits are read, the rest of the
                                                  // text is not looked at, and no digits read as 0.
    bool wraps          = false;                  // A value outside 64 bits wraps modulo 2^64, as
                                                  // machine integers do, rather than being refused.
    bool saturates      = false;                  // A value outside least..most (or 64 bits) becomes the
                                                  // nearer bound rather than being refused.
    std::int64_t least = INT64_MIN;               // Values outside least..most are refused.
    std::int64_t most  = INT64_MAX;
};

// The value, or nothing when the text is not an integer of that form or the value is refused.
std::optional<std::int64_t> readInteger(std::string_view text, const IntegerForm& form = {});

}  // namespace support
