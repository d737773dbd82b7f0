/*
 * Defines the lexical rules of the TPDB format and hands out one shared token parser built from
 * them. The character test isIdentChar feeds the language definition, and the grammar's own checks
 * on names use it too, so a change to it moves both together.
 */
#include "corvane/Parser/TPDB/TRS/Scanner.hpp"

#include <string_view>

namespace corvane::tpdb {

namespace sp = support::parse;

bool isIdentChar(char32_t c) {
    static constexpr std::u32string_view punctuation = U"<>~!\\\u00B7$%&/.:;-_{}[]^*+\u00E7\u00A1'\u00BF?=#@|";
    return sp::isLetter(c) || sp::isMark(c) || sp::isNumber(c) || punctuation.find(c) != std::u32string_view::npos;
}

namespace {

sp::LanguageDef tpdbLanguage() {
    sp::LanguageDef def;
    def.commentStart = "";
    def.commentEnd = "";
    def.commentLine = "";
    def.nestedComments = false;
    // Start and later characters follow the same rule, so a name may begin with a digit or a bar,
    // as "0" or "|g|" does.
    def.identStart = sp::satisfy(isIdentChar);
    def.identLetter = sp::satisfy(isIdentChar);
    // An operator is recognised only when none of these follows it, so "->" is not read at the
    // start of "->=" or "-><-".
    def.opLetter = sp::oneOf(")(\",><=");
    def.opStart = def.opLetter;
    // COMMENT is not listed: the grammar reads it as an ordinary identifier and picks it out by
    // its text.
    def.reservedNames = {"RULES", "STRATEGY", "INNERMOST", "OUTERMOST", "CONTEXTSENSITIVE", "EQUATIONS",
                         "THEORY", "VAR", "PAIRS", "QPAIRS", "UNHRULES", "CHECK-TERMINATION"};
    def.reservedOpNames = {"->", "->=", "-><-", "|", "=="};
    def.caseSensitive = true;
    return def;
}

}  // namespace

const sp::TokenParser& scanner() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const sp::TokenParser tokens(tpdbLanguage());
    return tokens;
}

}  // namespace corvane::tpdb
