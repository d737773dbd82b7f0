#pragma once
// The sorts of a module, checked by name before its problem is trusted: every term of its
// equations and rules has a least sort (its variables at their declared sorts), or the module is
// refused with a line that names the term; and what the order-sorted problem may assume of the
// module's rewriting.
//
// The order-sorted steps of the prover (the graph's capping by a variable of a term's least sort,
// the rules applicable to a sort, the loop check) hold where every rule keeps or lowers the sort
// of what it rewrites (sort-decreasing) and every application of an operator of the equations has
// a least sort whatever the sorts of its arguments (preregular). Where either fails, the problem
// is read over kinds instead (overKinds): each connected part of the subsort graph becomes its
// first sort, so every step of the module is a step of the problem, and a loop of the problem
// may be one the module never takes.
//
// A variable on a right side that its left side lacks: where some sort at or below the
// variable's is a least sort of an instance of the left side, that instance rewrites to a term
// that holds it, a loop of the module. Otherwise, where a term of the variable's sort can hold an
// instance of some left side (through any operator of the module, also those no equation uses),
// dropping the variable, as the dependency pairs do, proves nothing.
//
// Contents:
//   SortReading    what the sorts allow
//   readSorts      the check and the reading (fatal for a term without a least sort)
//   overKinds      the module with every sort replaced by its kind
//   termText       a term in functional form, for messages

#include <string>

#include "corvane/Parser/Module/Grammar.hpp"

namespace corvane::obj {

struct SortReading {
    bool kinds = false;              // Not sort-decreasing or not preregular: read over kinds.
    bool extraVariableLoop = false;  // An extra variable takes an instance of its left side: a loop.
    bool extraVariableOpen = false;  // An extra variable may hold a left side's instance, no loop shown.
    friend bool operator==(const SortReading&, const SortReading&) = default;
};

// Fatal "Error (TRS): Term t has no compatible sort declaration" for a term of the equations no
// declaration types, and "Error (Terms): Term t has no least sort." for one whose sorts have no
// least (the innermost such term is named). Declarations with undeclared sorts and undeclared
// operators are left to the problem's building, which reports them.
SortReading readSorts(const OBJProgram& p);

// Every sort of the profiles and variables replaced by the first sort ("Bool" first, then as
// declared) of its kind, and no subsorts. A kind is a connected part of the subsort graph; the
// kinds of the two sides of a sentence are one, and so are two kinds that an operator of the
// equations gives as results for arguments of the same kinds, so that every term a rewrite step
// makes keeps a least sort.
OBJProgram overKinds(OBJProgram p);

// "f(a,g(X))": the name of each operator, then its arguments in parentheses.
std::string termText(const Term& t);

}  // namespace corvane::obj
