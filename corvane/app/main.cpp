// corvane: the termination prover. Reads a problem file and prints YES, NO or MAYBE with the
// proof, or the system with its canonical replacement map (-c) or in the COPS format (--cops).

#include "corvane/Interface/Driver.hpp"

int main(int argc, char** argv) { return corvane::cli::run(argc, argv); }
