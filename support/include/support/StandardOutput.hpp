#pragma once
// The start and the end of every program's run, as far as its standard streams go.
//
// At the start, guardStandardDescriptors: a program started with descriptor 0, 1 or 2 closed
// would hand that number to the first file it opens, and its answer (or a message) would land
// in that file, a solver's input or answer. Each closed one is opened on /dev/null first, and a
// standard output that was closed counts as one that cannot be written.
//
// At the end, finishOutput: a write to a full disk or to a closed descriptor fails without a
// word, and a program that then ends with its usual exit code passes off an answer nobody
// received as given. So each program's main hands its exit code to finishOutput last, which
// says so on the error stream and gives the program's error exit code instead.

namespace support {

// Opens each of the descriptors 0, 1 and 2 that is closed on /dev/null (reading for 0, writing
// for 1 and 2), and notes whether 1 was closed. Called first thing in main, before anything
// opens a file.
void guardStandardDescriptors() noexcept;

// True when guardStandardDescriptors found the standard output closed: nothing written to it
// reaches anyone. Async-signal-safe.
bool standardOutputWasClosed() noexcept;

// Flushes std::cout and stdout. When the standard output was closed at the start, or a write to
// std::cout or stdout has failed at any time of the run, writes the lost-output line and returns
// errorExitCode; otherwise returns exitCode.
int  finishOutput    (const char* program, int exitCode, int errorExitCode);

// The lost-output line on the error stream: "<program>: cannot write the standard output".
// Async-signal-safe, for a handler that writes the output itself and ends the process.
void reportLostOutput(const char* program) noexcept;

// "<program><tail>" on the error stream in one write, built on the stack without allocating (the
// program's name is cut short where the line would pass 255 bytes). Async-signal-safe, and safe
// where memory has run out.
void writeProgramLine(const char* program, const char* tail) noexcept;

}  // namespace support
