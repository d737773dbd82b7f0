#pragma once
// The one fatal-error path. Library code throws FatalError with the exact text the user sees;
// only a program's main catches it, prints the message to the error stream and sets the exit
// code. Nothing below main ever calls exit.

#include <stdexcept>
#include <string>
#include <string_view>

namespace support {

class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string& message) : std::runtime_error(message) {}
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
