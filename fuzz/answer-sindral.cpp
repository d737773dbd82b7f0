// The reader of a solver's answer (sindral), on any text.
#include "Fuzz.hpp"
#include "constraint/Solver/AnswerReaders.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::expectAnswerOrFatal([&] { (void)constraint::sindralOParser(fuzz::text(data, size)); });
    return 0;
}
