#pragma once
// Reader of the tarvik route's answer. A text that begins, at its very first character, with the
// word "+SOLUTION:" is a model block: lines "+" name "=" value, with value an optionally negative
// number and an optional "/" denominator, closed by a "-". Any other text ("+NO Solution:", an
// error report, nothing) is Unknown. A value with denominator 1 as written is `I`; any other is
// `R`, in lowest terms with the sign on the numerator; a denominator 0 is refused.

#include <string_view>

#include "constraint/Parser/Sindrals/Output/Grammar.hpp"
#include "support/Parse.hpp"

namespace constraint {

support::parse::Result<Spec> tarvikOParser(std::string_view text);

}  // namespace constraint
