#pragma once
// Module to theory: the program record of a module becomes the model generator's order-sorted
// theory. Sorts (Bool always, Nat and Int with the predefined modules, Nat below Int), symbols in
// three numbered blocks (defined, constructors, the two rewrite relations "_->*_" and "_->_"),
// each with its replacement map, equational attribute and sort declarations (the built-in ones
// carry the property MP 2), variables, the sentences as conditional rules (conditions as
// reachability), and the subsort graph (an edge from each supersort to each immediate subsort).
//
// A parse error of the module reader comes back unchanged; every later misfit ends the run.

#include <string_view>
#include <variant>

#include "quarm/Framework/Problem/Types.hpp"
#include "support/Parse.hpp"

namespace quarm::maude {

std::variant<support::parse::ParseError, MProblem> parseMAUDE(bool withPredefined, std::string_view text);

}  // namespace quarm::maude
