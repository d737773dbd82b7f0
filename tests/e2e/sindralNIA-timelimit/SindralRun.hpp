#pragma once
// sindralNIA run on a script written to a file of its own, under the runner's guard of a minute
// (far beyond what any script of these tests takes now): its exit code and both outputs. A run
// the guard kills or a signal ends is a failure of the test that made it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace sindralrun {

struct Result {
    int code;
    std::string out, err;
};

inline Result sindral(std::vector<std::string> args, const std::string& script, const char* suffix = ".smt2") {
    support::TempFile in("sindral-tlimit", suffix);
    in.write(script);
    in.close();
    args.insert(args.end(), {"-file", in.path()});
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(60);
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "sindral-tlimit";
    support::ProcessResult r = support::runProcess(SINDRAL_EXE, args, options);
    EXPECT_TRUE(r.exited()) << (r.timedOut ? "killed by the runner's guard" : "signal " + std::to_string(r.signal));
    return {r.exitCode, r.output, r.errorOutput};
}

}  // namespace sindralrun
