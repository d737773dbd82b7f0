#pragma once
// The token layer: parsers for identifiers, reserved words and operators, numbers, literals,
// symbols and white space, all made from one language definition. Every token skips the white
// space (and comments) after it, never before it; a grammar skips leading white space once.

#include "support/Parse.hpp"

namespace support::parse {

struct LanguageDef {
    std::string commentStart;                       // Block comment opener; "" for none.
    std::string commentEnd;                         // Block comment closer.
    std::string commentLine;                        // Line comment opener; "" for none.
    bool nestedComments = true;                     // Block comments nest.
    Parser<char32_t> identStart;                    // First character of an identifier.
    Parser<char32_t> identLetter;                   // Further characters of an identifier.
    Parser<char32_t> opStart;                       // First character of an operator.
    Parser<char32_t> opLetter;                      // Further characters of an operator; also the
                                                    // continuation test of reservedOp.
    std::vector<std::string> reservedNames;         // Words that are never identifiers.
    std::vector<std::string> reservedOpNames;       // Operators that operator_ refuses.
    bool caseSensitive = true;                      // Reserved words match in any case when false.
};

LanguageDef emptyDef();  // No comments; identifiers letter|"_" then alphaNum|"_"|"'"; operators
                         // of ":!#$%&*+./<=>?@\\^|-~"; nothing reserved; case-sensitive.

class TokenParser {
public:
    explicit TokenParser(LanguageDef def);

    // White space and lexemes:
    Parser<Unit> whiteSpace;                         // Spaces and comments; no expectation of its own.
    template <class T, class U> Parser<T, U> lexeme(const Parser<T, U>& p) const;  // p, then whiteSpace.
    Parser<std::string_view> symbol(std::string_view text) const;                   // The exact text.

    // Words and operators:
    Parser<std::string> identifier;                  // Not a reserved word.                  "identifier"
    Parser<Unit> reserved(std::string_view word) const;      // word, not followed by identLetter.
    Parser<std::string> operator_;                   // Not a reserved operator.              "operator"
    Parser<Unit> reservedOp(std::string_view op) const;      // op, not followed by opLetter.

    // Numbers, as decimal text of any size ("0" for zero; "-" before a negative integer):
    Parser<std::string> natural;                     // Decimal, 0x/0X hex, 0o/0O octal.      "natural"
    Parser<std::string> integer;                     // An optional sign, then a natural.     "integer"

    // Literals (escapes as in the shown texts of Parse.hpp, plus \^X, \&, gaps, \o and \x):
    Parser<std::string> stringLiteral;               // "...", its UTF-8 value.               "literal string"
    Parser<char32_t> charLiteral;                    // 'c'.                                  "character"

    // Punctuation:
    Parser<std::string_view> semi, comma, colon, dot;
    template <class T, class U> Parser<T, U> parens(const Parser<T, U>& p) const;    // ( p )
    template <class T, class U> Parser<T, U> braces(const Parser<T, U>& p) const;    // { p }
    template <class T, class U> Parser<T, U> angles(const Parser<T, U>& p) const;    // < p >
    template <class T, class U> Parser<T, U> brackets(const Parser<T, U>& p) const;  // [ p ]
    template <class T, class U> Parser<std::vector<T>, U> commaSep(const Parser<T, U>& p) const;   // p, p, ...
    template <class T, class U> Parser<std::vector<T>, U> commaSep1(const Parser<T, U>& p) const;
    template <class T, class U> Parser<std::vector<T>, U> semiSep(const Parser<T, U>& p) const;    // p; p; ...
    template <class T, class U> Parser<std::vector<T>, U> semiSep1(const Parser<T, U>& p) const;

    const LanguageDef& definition() const { return def_; }

private:
    LanguageDef def_;
};

// Conversions for number tokens:
std::string digitsToDecimal(std::string_view digits, unsigned base);  // "1F", 16 -> "31"; any length.

// ---------------------------------------------------------------------------------------------

template <class T, class U>
Parser<T, U> TokenParser::lexeme(const Parser<T, U>& p) const {
    return p << whiteSpace;
}
template <class T, class U>
Parser<T, U> TokenParser::parens(const Parser<T, U>& p) const {
    return between(symbol("("), symbol(")"), p);
}
template <class T, class U>
Parser<T, U> TokenParser::braces(const Parser<T, U>& p) const {
    return between(symbol("{"), symbol("}"), p);
}
template <class T, class U>
Parser<T, U> TokenParser::angles(const Parser<T, U>& p) const {
    return between(symbol("<"), symbol(">"), p);
}
template <class T, class U>
Parser<T, U> TokenParser::brackets(const Parser<T, U>& p) const {
    return between(symbol("["), symbol("]"), p);
}
template <class T, class U>
Parser<std::vector<T>, U> TokenParser::commaSep(const Parser<T, U>& p) const {
    return sepBy(p, comma);
}
template <class T, class U>
Parser<std::vector<T>, U> TokenParser::commaSep1(const Parser<T, U>& p) const {
    return sepBy1(p, comma);
}
template <class T, class U>
Parser<std::vector<T>, U> TokenParser::semiSep(const Parser<T, U>& p) const {
    return sepBy(p, semi);
}
template <class T, class U>
Parser<std::vector<T>, U> TokenParser::semiSep1(const Parser<T, U>& p) const {
    return sepBy1(p, semi);
}

}  // namespace support::parse
