// What the random-system tests share: one run of the prover on a generated system.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace randomruns {

// corvane at -t 3 on the text, written to a file with the given name stem and extension: YES,
// NO, MAYBE, or what went wrong.
inline std::string answerOn(const std::string& text, const std::string& stem, const std::string& extension) {
    support::TempFile f(stem + "-", extension);
    f.write(text);
    f.close();
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.timeLimit = std::chrono::seconds(60);
    options.tempPrefix = stem;
    std::vector<std::string> args{"-t", "3", "-i", f.path()};
    auto r = support::runProcess(CORVANE_EXE, args, options);
    std::string first = r.output.substr(0, r.output.find('\n'));
    if (r.exitCode == 2 && first == "MAYBE") return "MAYBE";
    if (r.exitCode != 0 || !r.errorOutput.empty()) return "exit " + std::to_string(r.exitCode) + ": " + r.errorOutput;
    return first;
}

}  // namespace randomruns
