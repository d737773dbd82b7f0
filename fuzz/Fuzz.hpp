#pragma once
// What every fuzz target shares: the input as text, and the one outcome a reader may have
// besides an answer. A reader answers, returns its located error, or raises the program's fatal
// error; anything else that leaves it (another exception, a crash, a sanitizer report, a hang)
// is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/Fatal.hpp"

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Runs the reader; a fatal error is one of its answers.
template <class Fn>
void expectAnswerOrFatal(Fn&& read) {
    try {
        read();
    } catch (const support::FatalError&) {
    }
}

// A command line from the input: the arguments are separated by newlines.
inline std::vector<std::string> arguments(std::string_view input) {
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        args.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

}  // namespace fuzz
