#pragma once
// The loop hunter for rewriting modulo associativity and commutativity: an oracle for
// non-termination of the TPDB files with a THEORY section, sharing no code with the prover.
// Terms are kept in a normal form modulo the axioms (the arguments of a nested associative
// symbol spliced into its parent, the arguments of a commutative symbol sorted), so equal
// terms modulo the axioms are equal values. Matching tries the two argument orders under a
// commutative symbol, the splits into consecutive groups under an associative one, and the
// distributions into groups under an associative-commutative one; a rule whose left-hand side
// has an associative root also applies to a part of a longer argument list (to a sublist for
// A, a sub-collection for AC), as rewriting modulo the axioms does. A ground term that reaches
// a term containing an equal copy of itself (modulo the axioms: a part of a longer argument
// list counts too) starts an infinite rewrite sequence; finding nothing proves nothing.
//
//   readEquationalSystem   the rules and the theory of a file, or nothing outside that part
//   huntEquationalLoop     the first loop found within the bounds, or nothing
//   normalise              the normal form of a term under the system's theory

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "LoopHunter.hpp"

namespace loophunter {

enum class Theory { A, C, AC };

struct EquationalSystem {
    System rules;                              // Full rewriting: no strategy.
    std::map<std::string, Theory> theory;      // The attributed symbols.
};

// The sections VAR, THEORY (entries (A f ...), (C f ...), (AC f ...)), RULES and COMMENT;
// nothing for anything else, for a strategy, for a file without attributed symbols (the plain
// hunter reads those), or for an attributed symbol with other than two arguments in the rules.
std::optional<EquationalSystem> readEquationalSystem(std::string_view text);

Term normalise(const EquationalSystem& system, const Term& t);

std::optional<Loop> huntEquationalLoop(const EquationalSystem& system, const Bounds& bounds = {});

}  // namespace loophunter
