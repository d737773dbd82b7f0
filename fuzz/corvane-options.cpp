// corvane's command line: one argument per input line. Nothing is read or run; the options are
// only taken apart, as the program does before anything else.
#include "Fuzz.hpp"
#include "corvane/Interface/CLI.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = fuzz::arguments(fuzz::text(data, size));
    fuzz::expectAnswerOrFatal([&] {
        try {
            (void)corvane::cli::parseOptions("corvane", args, [](std::int64_t) {});
        } catch (const support::RunEnd&) {
        }
    });
    return 0;
}
