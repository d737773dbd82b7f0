#pragma once
// Text helpers of the constraint package: text clean-up, file names, digits of integers and
// decimal digit strings. Fatal errors begin "Error (Constraint.Auxiliary): "; arithmetic is
// checked, never wrapped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace constraint {

// Texts (UTF-8):
std::string              removeBlanks      (std::string_view s);       // Without the characters of code 32 or less.
std::vector<std::string> breakWith         (char c, std::string_view s);  // Fields separated by c; no field for "".
std::string              removeInvalidChars(std::string_view s);       // Every character but a Unicode letter or number becomes "_".
bool                     isInteger         (std::string_view s);       // Only ASCII digits (true for "").
std::string              getName           (std::string_view path);    // File name without directory and last extension.

// Numbers:
std::vector<std::int64_t> intToBase  (std::int64_t b, std::int64_t n); // Digits, least significant first; [] for 0.
std::vector<std::int64_t> intToBinary(std::int64_t n);                 // intToBase(2, n).
std::int64_t              charToNum  (char32_t c);                     // Code minus 48.
std::int64_t              strToNum   (std::string_view s);             // Decimal value; fatal for "" and on overflow.

}  // namespace constraint
