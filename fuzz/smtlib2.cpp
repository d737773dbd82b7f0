// sindralNIA's SMT-LIB 2 reader, with every command carried out as the program does. A check
// gets one second, so that a hard problem is not taken for a hang.
#include <sstream>

#include "Fuzz.hpp"
#include "sindral/SMTLIB/Parser.hpp"
#include "support/Fatal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in{std::string(fuzz::text(data, size))};
    std::ostringstream out, err;
    sindral::SMTLIBSolver solver(out, err);
    solver.setHardTimeLimit(1);
    try {
        sindral::smtlib2_parse(in, solver);
    } catch (const support::RunEnd&) {
    }
    return 0;
}
