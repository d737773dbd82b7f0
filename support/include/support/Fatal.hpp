#pragma once
// How a run ends before its work is done, in every program. Code below main throws: FatalError
// for an error, with the exact text the user sees; RunEnd for any other early end (help,
// version, a refused option, an error answer already written), with the exit code and the texts
// still to write. Only a program's main catches them, writes the texts and returns the code.
// Nothing below main ever calls exit.

#include <stdexcept>
#include <string>
#include <string_view>

namespace support {

class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

struct RunEnd {
    int exitCode = 0;
    std::string errorText;   // For the error stream, exactly as it is.
    std::string outputText;  // For the standard output, exactly as it is.
};

// Throws FatalError with "Error (<module>): <message>", the form every corvane and quarm
// failure takes.
[[noreturn]] void fatal(std::string_view module, std::string_view message);

// Throws FatalError with the message exactly as given.
[[noreturn]] void fatalRaw(std::string_view message);

// The message of the fatal error fn raises, or "<no error>" when it raises none: how tests pin
// exact error texts.
template <class Fn>
std::string fatalMessage(Fn&& fn) {
    try {
        fn();
    } catch (const FatalError& e) {
        return e.what();
    }
    return "<no error>";
}

}  // namespace support
