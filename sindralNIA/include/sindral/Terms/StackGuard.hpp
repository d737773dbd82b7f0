#pragma once
// Walks over terms, which may be nested as deep as the input. The walks of a check keep their own
// stacks; the few that still recurse (through the nesting of connectives, or through the mutual
// calls of a linearisation) ask at each level how much of the machine stack is left. The stack is
// a share of the memory there is (under a cap an eighth of it, support/Memory.hpp), so where it
// runs out the run ends as where memory runs out: with the line of its phase and exit code 2,
// never with a signal.
//
//   guardStack()    throws StackExhausted when less than stackReserve is left below the caller

#include <cstddef>
#include <new>

#include "support/Stack.hpp"

namespace sindral {

// Room kept below the deepest level of a recursive walk: for what one level calls (the store, GMP,
// the allocator) and for unwinding.
inline constexpr std::size_t stackReserve = std::size_t{64} << 10;

// A std::bad_alloc: whoever reports memory that runs out reports this too.
struct StackExhausted : std::bad_alloc {
    const char* what() const noexcept override { return "stack exhausted"; }
};

inline void guardStack() {
    if (support::stackSpaceLeft() < stackReserve) throw StackExhausted();
}

}  // namespace sindral
