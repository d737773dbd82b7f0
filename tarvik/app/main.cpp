// tarvik: solves polynomial constraints over a finite domain by linearisation and an outside
// linear solver script.

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "support/Memory.hpp"
#include "support/Process.hpp"
#include "support/StandardOutput.hpp"
#include "tarvik/Program.hpp"

// Memory that runs out in the static initialisation, before main's handler is set, ends the run
// with the same line and exit code as later on.
[[gnu::constructor(101)]] static void endOutOfMemoryBeforeMain() {
    support::endOutOfMemoryUntilMain("tarvik: out of memory\n", 255);
}

int main(int argc, char** argv) {
    support::guardStandardDescriptors();
    // A time limit or an interrupt ends tarvik with a signal; the group of the solver script and
    // its solver goes with it.
    support::installTerminationCleanup();
    std::vector<std::string> args(argv + 1, argv + argc);
    int code;
    try {
        support::outOfMemoryCaughtInMain();
        code = tarvik::run(args, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        // The script's answer is written whole at the end, so none has been given.
        std::cerr << "tarvik: out of memory\n";
        code = 255;
    } catch (const std::exception& e) {
        std::cerr << "tarvik: " << e.what() << "\n";
        code = 255;
    }
    return support::finishOutput("tarvik", code, 255);
}
