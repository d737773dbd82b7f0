#pragma once
// Module to theory: the program record of a module becomes the model generator's order-sorted
// theory. Sorts (Bool always, Nat and Int with the predefined modules, Nat below Int), symbols in
// three numbered blocks (defined, constructors, the two rewrite relations "_->*_" and "_->_"),
// each with its replacement map, equational attribute and sort declarations (the built-in ones
// carry the property MP 2), variables, the sentences as conditional rules, and the subsort graph
// (an edge from each supersort to each immediate subsort); beside the theory, the equations of
// the operators' attributes (comm, assoc, idem, id:, left id:, right id:, dito), which a model
// must hold.
//
// A condition holds where the module's would: a rewrite condition t => u as t ->* u, a match
// P := u as u ->* P, an equality t = u as t ->* v and u ->* v over a fresh variable v of their
// common top sort (one rule for each, where there are several).
//
// A parse error of the module reader comes back unchanged; every later misfit ends the run, and
// so do the parts no equation of the theory states: special, an identity element that is no
// ground term of the module's operators, an attribute whose sides have no sort, a membership
// condition.

#include <string_view>
#include <variant>

#include "quarm/Framework/Problem/Types.hpp"
#include "support/Parse.hpp"

namespace quarm::maude {

std::variant<support::parse::ParseError, MProblem> parseMAUDE(bool withPredefined, std::string_view text);

}  // namespace quarm::maude
