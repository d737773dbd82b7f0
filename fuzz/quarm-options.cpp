// quarm's command line: one argument per input line. Files named there are never read: the
// options are only taken apart.
#include "Fuzz.hpp"
#include "quarm/Interface/CLI.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = fuzz::arguments(fuzz::text(data, size));
    fuzz::expectAnswerOrFatal([&] {
        try {
            (void)quarm::cli::parseOptions("quarm", args);
        } catch (const support::RunEnd&) {
        }
    });
    return 0;
}
