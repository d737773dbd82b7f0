#include "tarvik/Numbers.hpp"

#include <climits>
#include <optional>
#include <string>

#include "support/Fatal.hpp"
#include "support/Integers.hpp"

namespace tarvik {

namespace {

[[noreturn]] void outOfRange(std::string_view text) {
    support::fatalRaw("number out of range " + std::to_string(INT_MIN) + ".." + std::to_string(INT_MAX) + ": " +
                      quoted(text));
}

}  // namespace

Int llegirEnter(std::string_view text) {
    support::IntegerForm form;
    form.leading = " \t";
    form.plusSign = true;
    form.prefixOnly = true;
    form.least = INT_MIN;
    form.most = INT_MAX;
    std::optional<std::int64_t> value = support::readInteger(text, form);
    if (!value) outOfRange(text);
    return *value;
}

Int mulChecked(Int a, Int b, std::string_view what) {
    Int r;
    if (__builtin_mul_overflow(a, b, &r)) support::fatalRaw(std::string(what) + " too large");
    return r;
}

Int addChecked(Int a, Int b, std::string_view what) {
    Int r;
    if (__builtin_add_overflow(a, b, &r)) support::fatalRaw(std::string(what) + " too large");
    return r;
}

// A line may hold hundreds of kilobytes; its message shows enough of it to find it (the reader
// puts the line number before the message) and stays one screen line long.
std::string quoted(std::string_view text) {
    constexpr std::size_t whole = 80, end = 36;
    if (text.size() <= whole) return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, end)) + " ... " + std::string(text.substr(text.size() - end)) + "\" (" +
           std::to_string(text.size()) + " characters)";
}

int exp_max(Int b) {
    if (b <= 8) return 10;
    if (b <= 20) return 7;
    if (b <= 73) return 5;
    if (b <= 199) return 4;
    // Beyond 46340 even a square leaves the int range, so such a base stands alone in each factor.
    if (b <= 46340) return 2;
    return 1;
}

std::vector<Int> separate_exp(Int k, int m) {
    std::vector<Int> parts;
    while (k > m) {
        parts.push_back(m);
        k -= m;
    }
    parts.push_back(k);
    return parts;
}

std::vector<Int> get_values_mult(const std::vector<Int>& parts, Int b) {
    std::vector<Int> values;
    values.reserve(parts.size());
    for (Int part : parts) {
        Int v = 1;
        for (Int i = 0; i < part; ++i) v = mulChecked(v, b, "power");
        values.push_back(v);
    }
    return values;
}

std::vector<Int> get_values_basexp(Int b, Int k) {
    if (b == 1 || k == 0) return {1};
    return get_values_mult(separate_exp(k, exp_max(b)), b);
}

void escriuNum(std::ostream& out, Int n) {
    if (n >= 0)
        out << n;
    else
        out << "(~ " << -n << ")";
}

}  // namespace tarvik
