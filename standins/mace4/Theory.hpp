// The theory the stand-in finite model finder reads: its settings, its formulas as trees with
// every name resolved (a variable slot or a symbol), and the symbols in the order they occur.
//
// Reading (readTheory):
//   "%" starts a comment to the end of the line; assign(NAME,N). sets a setting (the last one
//   wins), NAME one of start_size, end_size and max_seconds; formulas(assumptions). ...
//   end_of_list. and formulas(goals). ... hold clauses, each ended by a period at the end of a
//   line, with attributes after "#" dropped. Nothing else stands outside the lists: other text,
//   another list, a list without its end_of_list., a setting of another name or a clause
//   without its period is an error.
// Formulas: "-" (not), "&", "|", "->", "<-", "<->", "all x F", "exists x F", "=", "!=", $T, $F.
//   "<->" and "->" group to the right, "&" and "|" to the left; a quantifier's body reaches as
//   far as it can. A name without arguments that begins with u, v, w, x, y or z is a variable;
//   the free ones are closed universally, in the order they first occur.

#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mace4 {

// A theory that does not read; the message names what was expected or found.
struct TheoryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A term: a variable (slot >= 0) or a symbol applied to arguments (symbol indexes
// Theory::functions).
struct Term {
    int slot = -1;
    int symbol = -1;
    std::vector<Term> args;
};

enum class Kind { True, False, Pred, Eq, Not, And, Or, Imp, Iff, All, Exists };

// A formula: Pred (symbol indexes Theory::predicates, args), Eq (args holds both sides), Not
// (sub[0]), the binary connectives (sub[0], sub[1]), All/Exists (slot bound in sub[0]).
struct Formula {
    Kind kind = Kind::True;
    int symbol = -1;
    int slot = -1;
    std::vector<Term> args;
    std::vector<Formula> sub;
};

// A clause with its free variables: slots 0 .. freeCount-1, in order of first occurrence; the
// bound variables have the slots after them, up to slotCount.
struct Clause {
    Formula formula;
    int freeCount = 0;
    int slotCount = 0;
};

struct Symbol {
    std::string name;
    int arity = 0;
};

struct Theory {
    std::map<std::string, std::int64_t> settings;   // assign(NAME,N). (saturated to 64 bits)
    std::vector<Clause> assumptions, goals;
    std::vector<Symbol> functions, predicates;       // In order of first occurrence.
};

// The theory in text (the file's bytes, read as Latin-1); throws TheoryError when a clause does
// not read or a symbol is used with two numbers of arguments.
Theory readTheory(std::string_view text);

}  // namespace mace4
