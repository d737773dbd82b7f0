// corvane: the termination prover. Reads a problem file and prints YES, NO or MAYBE with the
// proof, or the system with its canonical replacement map (-c) or in the COPS format (--cops).

#include "corvane/Interface/Driver.hpp"
#include "support/Memory.hpp"
#include "support/StandardOutput.hpp"

// Memory that runs out in the static initialisation, before main's handler is set, ends the run
// with the same line and exit code as later on.
[[gnu::constructor(101)]] static void endOutOfMemoryBeforeMain() {
    support::endOutOfMemoryUntilMain("corvane: out of memory\n", 1);
}

int main(int argc, char** argv) {
    support::guardStandardDescriptors();
    return support::finishOutput("corvane", corvane::cli::run(argc, argv), 1);
}
