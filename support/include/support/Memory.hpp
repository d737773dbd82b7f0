#pragma once
// Memory that runs out. Users and benchmark harnesses run the programs under a cap on address
// space (ulimit -v) or on data (ulimit -d); reaching it must end a run with the program's one line
// on the error stream and its documented exit code, never with a signal.
//
// Allocations of C++ objects fail with std::bad_alloc, which each main catches. An allocator that
// must not return on failure (GMP's, GmpMemory.hpp) ends the run at once with endOutOfMemory: the
// same line and exit code, the children killed and the temporaries removed first.
//
// Address space reserved ahead of use (a large stack, a clause space) counts against such a cap
// from the start, so a reservation takes only a small share of it and leaves the rest to data.

#include <cstddef>
#include <cstdint>

namespace support {

// The caps the system sets on this process, in bytes; SIZE_MAX where there is none.
struct MemoryLimits {
    std::size_t addressSpace = SIZE_MAX;  // RLIMIT_AS: every mapping counts.
    std::size_t data         = SIZE_MAX;  // RLIMIT_DATA: private writable mappings and the heap count.

    std::size_t tighter() const { return addressSpace < data ? addressSpace : data; }
};
MemoryLimits memoryLimits();  // The soft limits in force now.

// The bytes to reserve for something that wants `wanted` under a cap of `cap` bytes: `wanted`
// without a cap (SIZE_MAX), else at most an eighth of the cap, in whole pages of 4096 bytes.
std::size_t reservationSize(std::size_t wanted, std::size_t cap);

// How this program ends when memory runs out: `line` (static text, ending in a line feed) on the
// error stream and exit code `exitCode`. A program sets it at start; one whose line says where the
// memory ran out sets it again at each phase.
void        setOutOfMemoryEnd(const char* line, int exitCode);
const char* outOfMemoryLine();
int         outOfMemoryExitCode();

// Ends the process now, without unwinding and without allocating: standard output loses what it
// holds unwritten (a response cut off in the middle, never a whole one: the programs that can
// run out inside an allocator write their responses whole and flush them), the children are
// killed and the temporary files removed (emergencyCleanup), the line is written and the
// process exits with the code.
[[noreturn]] void endOutOfMemory() noexcept;

// Memory that runs out before main's handlers are set (in the static initialisation, or in main
// before its try) has no handler to unwind to, and the exception itself may find no memory: a
// program sets its line and exit code at the start of its static initialisation (a constructor
// function of high priority in its main.cpp) with endOutOfMemoryUntilMain, and an allocation that
// fails from then on ends the run with endOutOfMemory, until main's handlers are set
// (outOfMemoryCaughtInMain: from there std::bad_alloc is thrown again). A small reserve taken
// with the line is given back at the first failure, so that the exception finds room even where
// the C++ runtime found none for its own; where the cap left no room for the reserve either, the
// run goes on ending at once.
void endOutOfMemoryUntilMain(const char* line, int exitCode) noexcept;
void outOfMemoryCaughtInMain() noexcept;
// outOfMemoryCaughtInMain with a reserve of `size` bytes in place of the small one, for a run
// whose unwinding needs more (removing a solver's folder, freeing large formulas); where the
// larger one cannot be had, the small one stays.
void outOfMemoryCaughtInMain(std::size_t size) noexcept;

}  // namespace support
