#pragma once
// The end of a run requested deep inside the solver (an error response, a sort error, a refused
// logic). The message has been printed already; only main catches this, flushes the streams and
// returns the code.

namespace sindral {

struct ProgramExit {
    int code;
};

}  // namespace sindral
