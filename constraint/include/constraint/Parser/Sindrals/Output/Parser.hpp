#pragma once
// Reader of sindralNIA's answer: the last line of its standard output directly followed by its
// model file. After leading white space one answer word, "sat", "unsat" or "unknown"; after "sat"
// entries "(" name value ")" until the first text that does not begin with "(" (the rest is not
// read). A value is a number, "-" and a number, or "unknown": sindralNIA's word for a variable
// that no constraint fixes, read as the free value 0.

#include <string_view>

#include "constraint/Parser/Sindrals/Output/Grammar.hpp"
#include "support/Parse.hpp"

namespace constraint {

support::parse::Result<Spec> sindralOParser(std::string_view text);

}  // namespace constraint
