#pragma once
// The readers of solver answers, one per answer dialect, each into the answer structure of
// Answer.hpp. All share the token scanner of AnswerScanner.hpp; a reader skips leading white
// space once and reads one answer word first.

#include <string_view>

#include "constraint/Solver/Answer.hpp"
#include "support/Parse.hpp"

namespace constraint {

// sindralNIA: the last line of its standard output directly followed by its model file. One
// answer word, "sat", "unsat" or "unknown"; after "sat" entries "(" name value ")" until the
// first text that does not begin with "(" (the rest is not read). A value is a number, "-" and
// a number, or "unknown": sindralNIA's word for a variable that no constraint fixes, read as the
// free value 0.
support::parse::Result<Spec> sindralOParser(std::string_view text);

// Z3 (and CVC4) on a script ending in (check-sat) (get-model). One answer word, "sat", "unsat",
// "unknown" or "timeout"; after "sat" the model, required: "(", the word "model" (older solvers
// print it, current ones do not: both forms are read), entries "(" "define-fun" name "(" names
// ")" sort value ")", and ")". Anything after the model is not read. A defined name may be a
// quoted symbol "|...|", read as the text between its bars.
support::parse::Result<Spec> z3OParser(std::string_view text);

// Yices on a script ending in (check-sat) (get-model). One answer word, "sat", "unsat",
// "unknown" or "timeout"; after "sat" items "(" "=" name value ")" with no list around them,
// until the first text that does not begin with "(" (the rest is not read). A name may be a
// quoted symbol "|...|", read as the text between its bars.
support::parse::Result<Spec> yicesOParser(std::string_view text);

// tarvik. A text that begins, at its very first character, with the word "+SOLUTION:" is a
// model block: lines "+" name "=" value, with value an optionally negative number and an
// optional "/" denominator, closed by a "-". Any other text ("+NO Solution:", an error report,
// nothing) is Unknown. A value with denominator 1 as written is `I`; any other is `R`, in lowest
// terms with the sign on the numerator; a denominator 0 is refused.
support::parse::Result<Spec> tarvikOParser(std::string_view text);

}  // namespace constraint
