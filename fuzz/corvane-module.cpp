// corvane's module reader (OBJ and Maude modules), on any text.
#include "Fuzz.hpp"
#include "corvane/Parser/Module/ModuleProblem.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::expectAnswerOrFatal([&] { (void)corvane::obj::parseOBJ(fuzz::text(data, size)); });
    return 0;
}
