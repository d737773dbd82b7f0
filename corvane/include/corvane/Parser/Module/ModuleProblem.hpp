#pragma once
// The problem of a module: the first module of the text, read by the prover's dialect
// (Grammar.hpp), as an order-sorted problem, innermost context-sensitive when an operator has a
// "strat" attribute, A-or-C when one is "assoc" or "comm". Every error found after parsing (an
// undeclared operator in an equation, a variable left side, an unknown sort, a strategy position
// beyond the arity, input that is not UTF-8) is fatal; a parse error comes back.

#include <string_view>

#include "corvane/Framework/Problem/Types.hpp"
#include "support/Parse.hpp"

namespace corvane::obj {

// conditionsDropped, when given, tells whether a conditional sentence lost its conditions.
support::parse::Result<MProblem> parseOBJ(std::string_view text, bool* conditionsDropped = nullptr);

}  // namespace corvane::obj
