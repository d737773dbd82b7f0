#pragma once
// GMP's allocation through functions of ours: GMP's own abort the process when memory runs out,
// and GMP's functions cannot be left by an exception (their state is undefined then), so ours end
// the run at once with the program's out-of-memory line and exit code (Memory.hpp). For the
// programs that link GMP; call installGmpAllocation() once at start, before any number is made.

#include <gmp.h>

#include <cstdlib>

#include "support/Memory.hpp"

namespace support {

namespace gmp_memory {

inline void* allocate(std::size_t bytes) {
    void* p = std::malloc(bytes);
    if (p == nullptr && bytes != 0) endOutOfMemory();
    return p;
}

inline void* reallocate(void* old, std::size_t, std::size_t bytes) {
    void* p = std::realloc(old, bytes);
    if (p == nullptr && bytes != 0) endOutOfMemory();
    return p;
}

inline void release(void* p, std::size_t) { std::free(p); }

}  // namespace gmp_memory

inline void installGmpAllocation() {
    mp_set_memory_functions(gmp_memory::allocate, gmp_memory::reallocate, gmp_memory::release);
}

}  // namespace support
