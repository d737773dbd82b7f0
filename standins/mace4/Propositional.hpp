// Deciding one domain size without z3: the theory grounded into clauses of a propositional
// formula (a value of every function application as one of `size` exclusive atoms) and searched
// by a small conflict-driven SAT solver of our own.
//
// The finder asks this first; only its "no model" is final. A model's values are chosen by z3
// (the models printed are the ones z3 finds), so for a size with a model, and for one this
// search gives up on (too many clauses, or more conflicts than the budget), the finder runs its
// search with z3 as before.

#pragma once

#include <chrono>
#include <cstdint>

#include "Theory.hpp"

namespace mace4 {

enum class Decision { NoModel, Model, Undecided };

struct Budget {
    std::uint64_t conflicts = 100'000;
    std::uint64_t literals = 10'000'000;   // Literals in the clauses of one size.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

Decision decide(const Theory& theory, std::int64_t size, const Budget& budget = {});

}  // namespace mace4
