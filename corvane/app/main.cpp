// corvane: the termination prover. Reads a problem file and prints YES, NO or MAYBE with the
// proof, or the system with its canonical replacement map (-c) or in the COPS format (--cops).

#include "corvane/Interface/Driver.hpp"
#include "support/StandardOutput.hpp"

int main(int argc, char** argv) {
    support::guardStandardDescriptors();
    return support::finishOutput("corvane", corvane::cli::run(argc, argv), 1);
}
