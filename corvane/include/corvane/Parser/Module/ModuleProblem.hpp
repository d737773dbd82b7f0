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

// largerRelation, when given, tells whether the problem has more steps than the module: a
// conditional sentence lost its conditions, or the operators' strategies were left out because
// some operator has an equational attribute (the A-or-C kind has no replacement map).
support::parse::Result<MProblem> parseOBJ(std::string_view text, bool* largerRelation = nullptr);

}  // namespace corvane::obj
