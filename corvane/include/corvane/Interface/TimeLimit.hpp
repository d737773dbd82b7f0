#pragma once
// The time limit of the -t option and the one output of a run.
//
// armTimeLimit sets a one-shot real-time alarm; when it expires before the run has claimed its
// output, the handler kills the process group of every live child, removes every live
// temporary file (support::emergencyCleanup), writes "MAYBE" and a newline to the standard
// output with write(2), and ends the process with exit code 2. The handler uses no stdio and
// nothing else that is not async-signal-safe.
//
// claimOutput is called once the run knows what it will print (an answer, a system text, an
// error message): from then on the alarm is held back and an expiry does nothing, so an answer
// is never followed by a stray "MAYBE". If the alarm won the race (its handler already runs on
// another thread), claimOutput never returns: the handler ends the process.

#include <cstdint>

namespace corvane::cli {

// Arms (or re-arms) the alarm: seconds taken to their low 32 bits as an unsigned count; 0
// cancels any alarm, a negative value wraps to a count too large to matter.
void armTimeLimit(std::int64_t seconds);

// Takes the output for the run; the alarm can no longer fire. Idempotent.
void claimOutput();

// The alarm count that armTimeLimit gives for a value (for tests).
unsigned alarmSeconds(std::int64_t seconds);

}  // namespace corvane::cli
