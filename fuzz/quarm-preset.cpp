// quarm's preset-values reader.
#include "Fuzz.hpp"
#include "quarm/Parser/Configuration/Parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parsed value is dropped; of what the reader throws, only support::FatalError is
    // absorbed.
    fuzz::expectAnswerOrFatal([&] { (void)quarm::conf::confParser(fuzz::text(data, size)); });
    return 0;
}
