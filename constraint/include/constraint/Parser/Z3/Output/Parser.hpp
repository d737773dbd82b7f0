#pragma once
// Reader of Z3's (and CVC4's) answer to a script ending in (check-sat) (get-model). After leading
// white space one answer word, "sat", "unsat", "unknown" or "timeout"; after "sat" the model,
// required: "(", the word "model" (older solvers print it, current ones do not: both forms are
// read), entries "(" "define-fun" name "(" names ")" sort value ")", and ")". Anything after the
// model is not read.

#include <string_view>

#include "constraint/Parser/Sindrals/Output/Grammar.hpp"
#include "support/Parse.hpp"

namespace constraint {

support::parse::Result<Spec> z3OParser(std::string_view text);

}  // namespace constraint
