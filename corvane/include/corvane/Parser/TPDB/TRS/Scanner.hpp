#pragma once
// The token rules of the TPDB text format: white space without comments, identifiers made of
// letters, marks, numbers and the punctuation "<>~!\·$%&/.:;-_{}[]^*+ç¡'¿?=#@|" (so they may begin
// with a digit or "-"), the twelve keywords, the operators "->", "->=", "-><-" and "|", natural
// numbers and string literals. Every token skips the white space after it. The grammar reads the
// "|" before a rule's conditions only where no name character follows it (TRS/Parser.cpp).

#include "support/ParseToken.hpp"

namespace corvane::tpdb {

bool isIdentChar(char32_t c);                          // A character of an identifier.
const support::parse::TokenParser& scanner();         // The token parsers of the format.

}  // namespace corvane::tpdb
