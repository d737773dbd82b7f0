#pragma once
// Reader of Yices' answer to a script ending in (check-sat) (get-model). After leading white
// space one answer word, "sat", "unsat", "unknown" or "timeout"; after "sat" items
// "(" "=" name value ")" with no list around them, until the first text that does not begin with
// "(" (the rest is not read).

#include <string_view>

#include "constraint/Parser/Sindrals/Output/Grammar.hpp"
#include "support/Parse.hpp"

namespace constraint {

support::parse::Result<Spec> yicesOParser(std::string_view text);

}  // namespace constraint
