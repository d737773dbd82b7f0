// Every program with its standard output on /dev/full, where every write fails: one line on the
// error stream says the output was lost, and the exit code is the program's error code. The same
// command with its output read ends as usual, so the difference is the lost output alone.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "Inputs.hpp"
#include "suite/RunIn.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

const std::string examples = EXAMPLES_DIR;
const std::string bin = BIN_DIR;

struct Case {
    std::string name;
    std::string program;
    std::vector<std::string> args;
    int usualCode;  // With the output read.
    int errorCode;  // The program's error exit code.
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string programName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A problem far beyond a second: 20000 rules whose dependency pairs all meet (corvane proves
// nothing of it in a minute), so that a time limit of 1 s always comes first.
std::string slowProblem() {
    std::string text = "(VAR x y)\n(RULES\n";
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        text += "  f" + std::to_string(i) + "(s(x), y) -> f" + std::to_string((i * 7 + 1) % n) + "(x, s(y))\n";
    return text + ")\n";
}

// tarvik writes its files beside its input, so every run works in a folder of its own, which
// holds the inputs of all. With the domain 5..3, which has no values, tarvik answers by itself;
// over 0..3 its solver script answers, and tarvik passes the answer on.
support::ProcessResult runInOwnFolder(const Case& c, support::Sink output) {
    support::TempDir folder("lost-output-e2e-");
    folder.put("c.txt", "x >= 1\n");
    folder.put("products.txt", "x.y = 6\nx + 1 <= y\n");
    folder.put("b.dec", lost_output::declarations);
    folder.put("b.form", lost_output::formula);
    folder.put("t.in", lost_output::theory);
    folder.put("m.out", lost_output::finderModel);
    folder.put("s.smt2", lost_output::nonlinearScript);
    folder.put("e.smt2", lost_output::refusedScript);
    folder.put("slow.trs", slowProblem());
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(120);
    options.output = std::move(output);
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "lost-output-e2e";
    return suite::runIn(folder.path(), c.program, c.args, options);
}

class LostOutput : public ::testing::TestWithParam<Case> {};

TEST_P(LostOutput, IsReportedWithTheErrorCode) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    const Case& c = GetParam();
    support::ProcessResult usual = runInOwnFolder(c, support::Sink::capture());
    ASSERT_FALSE(usual.timedOut);
    EXPECT_EQ(usual.exitCode, c.usualCode) << usual.errorOutput;
    EXPECT_NE(usual.output, "");
    EXPECT_EQ(usual.errorOutput, "");

    support::ProcessResult lost = runInOwnFolder(c, support::Sink::toFile("/dev/full"));
    ASSERT_FALSE(lost.timedOut);
    EXPECT_EQ(lost.signal, 0);
    EXPECT_EQ(lost.exitCode, c.errorCode);
    EXPECT_EQ(lost.errorOutput, programName(c.program) + ": cannot write the standard output\n");
}

std::vector<Case> cases() {
    std::vector<Case> out = {
        {"corvane", CORVANE_EXE, {"-i", examples + "/booleans.trs"}, 0, 1},
        // The time limit's MAYBE is written by the alarm, which ends the run at once.
        {"corvane_time_limit", CORVANE_EXE, {"-t", "1", "-i", "slow.trs"}, 2, 1},
        {"sindralNIA", SINDRAL_EXE, {"-file", examples + "/party.smt2"}, 1, 10},
        {"sindralNIA_help", SINDRAL_EXE, {"-h"}, 0, 10},
        {"tarvik", TARVIK_EXE, {"c.txt", "0", "5", "3"}, 0, 255},
        {"tarvik_solver_script", TARVIK_EXE, {"products.txt", "0", "0", "3"}, 1, 255},
        {"mace4", bin + "/mace4", {"-c", "-f", "t.in"}, 0, 1},
        {"interpformat", bin + "/interpformat", {"cooked", "-f", "m.out"}, 0, 1},
        {"callyices", bin + "/callyices.sh", {"b.dec", "b.form"}, 0, 1},
        {"callyicesDen", bin + "/callyicesDen.sh", {"3", "b.dec", "b.form"}, 0, 1},
        {"yices_smt2", bin + "/yices-smt2", {"s.smt2"}, 0, 1},
        // z3's error line is its answer, lost the same way.
        {"yices_smt2_refused_script", bin + "/yices-smt2", {"e.smt2"}, 1, 1},
    };
#ifdef QUARM_EXE
    out.push_back({"quarm", QUARM_EXE, {"-i", examples + "/quarm/peano.maude", "-p", examples + "/quarm/right-zero.prop"}, 0, 1});
#endif
    return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, LostOutput, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
