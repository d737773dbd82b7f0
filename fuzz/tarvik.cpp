// tarvik's constraint reader and the benchmark it writes, over the kinds of domain (integers,
// listed values with a fraction, scaled fractions); the length of the input chooses the domain, so
// that constraint files serve as seeds unchanged.
#include <sstream>

#include "Fuzz.hpp"
#include "tarvik/Program.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::vector<std::string>> domains = {
        {"0", "0", "1"}, {"0", "-2", "3"}, {"1", "0", "1/2", "3", "-1"}, {"2", "0", "4", "2"}};
    const auto& args = domains[size % domains.size()];
    std::istringstream in{std::string(fuzz::text(data, size))};
    std::ostringstream dec, form;
    fuzz::expectAnswerOrFatal([&] {
        tarvik::Domain domain = tarvik::llegirDomini(args);
        (void)tarvik::writeBenchmark(in, domain, dec, form);
    });
    return 0;
}
