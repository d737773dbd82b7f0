// quarm: the model generator. Reads a module (-i), a property (-p) and optional preset values
// (-c), and prints the model report, or why no model was found.

#include "quarm/Interface/Main.hpp"
#include "support/Memory.hpp"
#include "support/StandardOutput.hpp"

// Memory that runs out in the static initialisation, before main's handler is set, ends the run
// with the same exit code as later on, and a line that names the caps in force then: the heap is
// capped only once main runs.
[[gnu::constructor(101)]] static void endOutOfMemoryBeforeMain() {
    support::endOutOfMemoryUntilMain(quarm::outOfMemoryLineNow(), 1);
}

int main(int argc, char** argv) {
    support::guardStandardDescriptors();
    return support::finishOutput("quarm", quarm::runQuarm(argc, argv), 1);
}
