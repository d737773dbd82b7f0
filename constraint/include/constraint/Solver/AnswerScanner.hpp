#pragma once
// The token scanner every solver-answer reader shares. Names are runs of letters, combining
// marks, numbers and the punctuation solvers put into names ("<>~!\·$%&/.:;_{}[]^*ç¡'¿?#@|");
// never "-", "+", "=", "(", ")", "," or white space. "sat", "unsat" and "unknown" are reserved
// words (never names); "=", "~" and "-" are reserved operators; "(" and ")" are the only
// operator characters, so an operator followed directly by a parenthesis is not that operator.
// Numbers are unsigned: decimal (leading zeros allowed), 0x hexadecimal or 0o octal. There are no
// comments; case matters.
//
// Every token skips the white space after it; a reader skips leading white space once.

#include <cstdint>
#include <string>

#include "support/ParseToken.hpp"

namespace constraint::answer {

namespace parse = support::parse;

const parse::TokenParser& lexer();                          // Built once from the definition above.
bool                      isIdentChar(char32_t c);          // A character that may stand in a name.

// A model number: `natural`, negated when `negative`, as a 64-bit value. A number outside the
// 64-bit range is refused (the read fails there) rather than wrapped into a wrong model.
parse::Parser<std::int64_t> number64(bool negative);

// A model value as Z3, CVC4 and Yices print it: a natural, or "(" "-" natural ")".
parse::Parser<std::int64_t> smtValue();

}  // namespace constraint::answer
