// quarm's property reader, over a theory with infix operators of its own (among them the empty
// token of juxtaposition).
#include "Fuzz.hpp"
#include "quarm/Parser/PROP/TRS/Parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quarm::prop::InfixOps ops = {{"+", "_+_"}, {"*", "_*_"}, {"<=", "_<=_"}, {"", "__"}};
    fuzz::expectAnswerOrFatal([&] { (void)quarm::prop::propParser(ops, fuzz::text(data, size)); });
    return 0;
}
