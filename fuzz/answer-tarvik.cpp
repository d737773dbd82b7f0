// The reader of a solver's answer (tarvik), on any text.
#include "Fuzz.hpp"
#include "constraint/Solver/AnswerReaders.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::expectAnswerOrFatal([&] { (void)constraint::tarvikOParser(fuzz::text(data, size)); });
    return 0;
}
