#pragma once
// The end of every program's run: its standard output written out and checked. A write to a full
// disk or to a closed descriptor fails without a word, and a program that then ends with its
// usual exit code passes off an answer nobody received as given. So each program's main hands
// its exit code to finishOutput last, which says so on the error stream and gives the program's
// error exit code instead.

namespace support {

// Flushes std::cout and stdout. When a write to either has failed, at any time of the run, writes
// the lost-output line and returns errorExitCode; otherwise returns exitCode.
int  finishOutput    (const char* program, int exitCode, int errorExitCode);

// The lost-output line on the error stream: "<program>: cannot write the standard output".
// Async-signal-safe, for a handler that writes the output itself and ends the process.
void reportLostOutput(const char* program) noexcept;

}  // namespace support
