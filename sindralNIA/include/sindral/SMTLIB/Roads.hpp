#pragma once
// The program's two roads, as the command line chooses them: an SMT-LIB 2 script answered command
// by command, or an SMT-LIB 1 benchmark read whole and answered once. Both answer on standard
// output, write the model file of the settings after a satisfiable end, and return the exit code.

#include <exception>
#include <iosfwd>

#include "sindral/Driver/Settings.hpp"

namespace sindral {

int answerScript   (std::istream& in, const Settings& settings);   // SMT-LIB 2.
int answerBenchmark(std::istream& in, const Settings& settings);   // SMT-LIB 1.

// Thrown by the program's input stream when reading fails (not at the end of the input).
struct InputReadFailure {};

// The ends of a run that come from deep inside (an error response, a fatal condition of the
// solver, an input that cannot be read, memory exhausted while reading): what they print, and
// their exit code.
int endOfRun(const std::exception_ptr& end);

}  // namespace sindral
