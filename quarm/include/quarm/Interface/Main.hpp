#pragma once
// The quarm program: options, the module, the preset values (echoed), digram statistics on
// request, the property read into the constraints, one solver run, and the report written piece
// by piece on standard output (each piece followed by a line feed), so what was written before a
// failure stays written. Exit code 0 after the report, whatever the solver answered; 1 after a
// failure (its message on the error stream); the heap is capped at 1000 MB, and a run that reaches
// the cap ends with "quarm: out of memory (the heap is capped at 1000 MB)" and exit code 1.

namespace quarm {

int runQuarm(int argc, char** argv);

}  // namespace quarm
