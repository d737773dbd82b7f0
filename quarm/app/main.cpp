// quarm: the model generator. Reads a module (-i), a property (-p) and optional preset values
// (-c), and prints the model report, or why no model was found.

#include "quarm/Interface/Main.hpp"
#include "support/StandardOutput.hpp"

int main(int argc, char** argv) {
    support::guardStandardDescriptors();
    return support::finishOutput("quarm", quarm::runQuarm(argc, argv), 1);
}
