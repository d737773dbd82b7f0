#pragma once
// Deep inputs must not overflow the stack. Recursive readers and recursive walks over
// user-controlled structures run their work on a thread with a large reserved stack, and check
// how much of it is left where the depth is decided by the input.

#include <array>
#include <cstddef>
#include <functional>

namespace support {

// Running on a large stack:
void        runOnLargeStack(std::function<void()> work);  // Runs work to its end on this thread's large stack
                                                          // (1 GiB reserved once per thread, committed as used;
                                                          // under a memory cap an eighth of it, Memory.hpp);
                                                          // rethrows what work throws. Runs work in place when
                                                          // already on it, or when the system refuses even
                                                          // the last size of largeStackSizes.
std::array<std::size_t, 3>                                // The sizes tried for the large stack under a cap of
            largeStackSizes(std::size_t cap);             // cap bytes (SIZE_MAX: none), largest first, each a
                                                          // quarter of the one before; 0 past the last, none
                                                          // below 16 MiB.
void        runOnThreadWithStack(std::size_t bytes,      // Runs work to its end on a new thread whose stack is
                                 std::function<void()> work);  // bytes large, waits for it, and rethrows what it
                                                          // throws. Tests use a small one to show a walk keeps
                                                          // its own stack.
// Stack queries:
std::size_t stackSpaceLeft();                             // Bytes left below the current frame on this thread.
std::size_t stackSize();                                  // Size of this thread's stack.
bool        stackCutByMemory();                           // The stack in use is smaller than the large stack
                                                          // without a cap: a cap on memory made it so, or the
                                                          // system refused the full reservation.

}  // namespace support
