#pragma once
// The quarm program: options, the module, the preset values (echoed), digram statistics on
// request, the property read into the constraints, one solver run, and the report made piece by
// piece (each piece followed by a line feed) and written on standard output when the run ends:
// after a failure what was made before it, before the message. Exit code 0 after the report,
// whatever the solver answered; 1 after a failure (its message on the error stream); the heap is
// capped at 1000 MB (or lower, where the caller set a lower cap), and a run that reaches a cap
// ends with "quarm: out of memory (the heap is capped at 1000 MB)", naming the caps in force,
// nothing of the report written, and exit code 1. The time limit holds for
// the whole run: the solver gets what quarm's own phases left of it, and is stopped on the wall
// clock once the run's limit has passed (the report then says "timeout"); a phase of quarm's own
// that reaches the limit ends the run with the same report, no solver started (with --conf the
// phases run unlimited).

#include <array>
#include <cstdint>

#include "support/Memory.hpp"

namespace quarm {

int runQuarm(int argc, char** argv);

// The line a run ends with when memory runs out, under the caps in force then: the heap's cap,
// and the address space's where one is set ("the address space is capped at 400000 KB" alone
// where it is below the heap's). Written into a buffer of its own: no allocation after the
// memory ran out.
std::array<char, 160> outOfMemoryLine(const support::MemoryLimits& caps);

// outOfMemoryLine under the caps in force now, in a buffer that lives as long as the process: the
// line of a run that ends at once (support::setOutOfMemoryEnd), from the static initialisation
// on, before the heap is capped, and again once it is.
const char* outOfMemoryLineNow() noexcept;

// The solver's limit when quarm's phases took `spent` seconds of the run's `seconds`: what is
// left, rounded up to whole seconds as the solvers' command lines take them (a part of a second
// left is a second: a run past its limit by less than one rather than a solver cut short), and at
// least 1, since they read 0 as no limit at all and the solver runs whatever is left.
std::int64_t solverSeconds(std::int64_t seconds, double spent);

}  // namespace quarm
