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

// The readers descend one call per level of nesting. AddressSanitizer's fake stack, which looks
// for returns into dead frames, searches its slots on every call once the calls outnumber them, so
// a term nested 32,000 deep took 9 s to read instead of 1 s (and inputs near the length limit ran
// into the time limit under load). The targets therefore do without that one check; the asan
// preset's tests keep it. ASAN_OPTIONS still overrides this.
// Defined here, in the one file of each target that includes this header.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "detect_stack_use_after_return=0";
}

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
