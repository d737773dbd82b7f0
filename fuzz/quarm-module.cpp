// quarm's module reader, with the predefined modules for inputs of odd length and without them
// for the others (so that module files serve as seeds unchanged).
#include "Fuzz.hpp"
#include "quarm/Parser/Module/ModuleTheory.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::expectAnswerOrFatal([&] { (void)quarm::maude::parseMAUDE(size % 2 == 1, fuzz::text(data, size)); });
    return 0;
}
