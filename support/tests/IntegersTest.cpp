// The integer reader under the forms the programs use: a strict decimal with optional trailing
// blanks, the machine-integer form with base prefixes that wraps, and the prefix rule with a sign
// and an int range, and the saturating prefix rule that never refuses a text.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "support/Integers.hpp"

namespace support {
namespace {

struct Case {
    std::string                 text;
    std::optional<std::int64_t> value;
};

void expectAll(const IntegerForm& form, std::initializer_list<Case> cases, std::string_view formName) {
    for (const Case& c : cases) EXPECT_EQ(readInteger(c.text, form), c.value) << formName << " [" << c.text << "]";
}

TEST(Integers, StrictDecimal) {
    expectAll({}, {{"5", 5}, {" \t5", 5}, {"-3", -3}, {"007", 7}, {"-9223372036854775808", INT64_MIN},
                   {"9223372036854775807", INT64_MAX}, {"9223372036854775808", {}}, {"99999999999999999999999", {}},
                   {"+5", {}}, {"5 ", {}}, {"", {}}, {"-", {}}, {"0x10", {}}, {"5x", {}}, {"- 5", {}}},
              "strict");
    IntegerForm trailing;
    trailing.trailingBlanks = true;
    expectAll(trailing, {{"5 ", 5}, {" 5\n", 5}, {"5 x", {}}, {" ", {}}}, "trailing blanks");
}

TEST(Integers, MachineIntegersWithBases) {
    IntegerForm form;
    form.basePrefixes = true;
    form.wraps = true;
    expectAll(form, {{"0x10", 16}, {"0X1f", 31}, {"0o17", 15}, {"0O7", 7}, {"-0x10", -16}, {"0x", {}}, {"0xg", {}},
                     {"0o8", {}}, {"18446744073709551621", 5}, {"9223372036854775808", INT64_MIN}, {"5\n", {}}},
              "machine");
}

TEST(Integers, PrefixRuleInAnIntRange) {
    IntegerForm form;
    form.leading = " \t";
    form.plusSign = true;
    form.prefixOnly = true;
    form.least = INT_MIN;
    form.most = INT_MAX;
    expectAll(form, {{"12abc", 12}, {"+7", 7}, {" -4;", -4}, {"", 0}, {"-", 0}, {"x1", 0}, {"\n5", 0},
                     {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"2147483648", {}},
                     {"-99999999999999999999999999", {}}},
              "prefix");
}

TEST(Integers, SaturatingPrefixRule) {
    IntegerForm form;
    form.plusSign = true;
    form.prefixOnly = true;
    form.saturates = true;
    form.least = INT_MIN;
    form.most = INT_MAX;
    expectAll(form, {{"12abc", 12}, {"+7", 7}, {"\n\v\f\r\t 5", 5}, {"", 0}, {"-", 0}, {"+-3", 0}, {"x1", 0},
                     {"0x10", 0}, {" 1e5", 1}, {"-0", 0}, {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
                     {"4294967303", INT_MAX}, {"18446744073709551621", INT_MAX}, {"99999999999999999999999", INT_MAX},
                     {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN}, {"-4294967294", INT_MIN},
                     {"-99999999999999999999999", INT_MIN}},
              "saturating");
    IntegerForm symmetric = form;
    symmetric.least = -INT_MAX;
    expectAll(symmetric, {{"-2147483647", -INT_MAX}, {"-2147483648", -INT_MAX}, {"-99999999999999999999999", -INT_MAX},
                          {"2147483648", INT_MAX}, {"-12;", -12}},
              "symmetric");
    IntegerForm wide;
    wide.saturates = true;
    expectAll(wide, {{"99999999999999999999", INT64_MAX}, {"-9223372036854775809", INT64_MIN},
                     {"-9223372036854775808", INT64_MIN}, {"18446744073709551621", INT64_MAX}, {"5x", {}}, {"", {}}},
              "64 bits");
}

}  // namespace
}  // namespace support
