#pragma once
// Running the built corvane for the end-to-end tests: its standard output, error output and
// exit code, with a wall-clock limit, on a file written for the test.

#include <chrono>
#include <string>
#include <vector>

#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace corvanee2e {

inline const std::string exe = CORVANE_EXE;

struct Result {
    int code = -1;
    std::string out, err;
    bool timedOut = false;
    int signal = 0;
};

inline Result corvane(const std::vector<std::string>& args, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    support::RunOptions options;
    options.timeLimit = limit;
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "corvane-e2e";
    support::ProcessResult r = support::runProcess(exe, args, options);
    return {r.exitCode, r.output, r.errorOutput, r.timedOut, r.signal};
}

// A file with the given text and name ending, removed with the object.
inline support::TempFile file(const std::string& text, const std::string& ending = ".trs") {
    support::TempFile f("corvane-e2e-", ending);
    f.write(text);
    f.close();
    return f;
}

}  // namespace corvanee2e
