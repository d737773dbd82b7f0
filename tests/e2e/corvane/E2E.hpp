#pragma once
// Running the built corvane for the end-to-end tests: its standard output, error output and
// exit code, with a wall-clock limit, on a file written for the test.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/FileText.hpp"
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

// The address sanitizer's notes on the program's stack switch, which a sanitised build writes to
// the error stream before anything of the program's own; they are not part of the output.
inline std::string withoutSanitizerNotes(const std::string& err) {
    std::string out;
    std::size_t start = 0;
    while (start < err.size()) {
        std::size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        std::string_view line(err.data() + start, end - start);
        bool note = (line.starts_with("==") && line.find("WARNING: ASan") != std::string_view::npos) ||
                    line.starts_with("False positive error reports may follow") ||
                    line.starts_with("For details see https://github.com/google/sanitizers/issues/189");
        if (!note) out.append(line);
        start = end;
    }
    return out;
}

inline Result corvane(const std::vector<std::string>& args, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    support::RunOptions options;
    options.timeLimit = limit;
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "corvane-e2e";
    support::ProcessResult r = support::runProcess(exe, args, options);
    return {r.exitCode, r.output, withoutSanitizerNotes(r.errorOutput), r.timedOut, r.signal};
}

// A file with the given text and name ending, removed with the object.
inline support::TempFile file(const std::string& text, const std::string& ending = ".trs") {
    support::TempFile f("corvane-e2e-", ending);
    f.write(text);
    f.close();
    return f;
}

// A file of a test's data folder, whole (a copy of a fault reproducer, say).
inline std::string dataFile(const std::string& folder, const std::string& name) {
    support::FileText f = support::readFileText(folder + "/" + name);
    EXPECT_EQ(f.error, 0) << folder << "/" << name;
    return f.text;
}

}  // namespace corvanee2e
