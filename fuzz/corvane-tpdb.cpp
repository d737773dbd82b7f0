// corvane's TPDB problem reader, on any text.
#include "Fuzz.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::expectAnswerOrFatal([&] { (void)corvane::tpdb::readTPDB(fuzz::text(data, size)); });
    return 0;
}
