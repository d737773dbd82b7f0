// The prover run on module files: the reader chosen by the file name, the answers of modules it
// reads, and the exact texts of the errors it finds (a parse error, an undeclared operator, a
// canonical printing asked of a module). End-to-end tests among the library's (label e2e): the
// build makes the prover before them (corvane/CMakeLists.txt).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Process.hpp"

namespace {

const std::string program = std::string(SUITE_BIN_DIR) + "/corvane";
const std::string data = std::string(SUITE_SOURCE_DIR) + "/corvane/tests/data/obj/";

support::ProcessResult run(std::vector<std::string> args) {
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "objendtoend";
    return support::runProcess(program, args, options);
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(OBJEndToEnd, ModulesAreReadAndAnswered) {
    // Neither answer may be NO: both systems terminate.
    struct Case {
        std::string file;
        std::vector<std::string> answers;
    };
    const std::vector<Case> cases = {
        {"noequations.obj", {"YES"}},
        {"nat.maude", {"YES", "MAYBE"}},
        {"module.txt", {"YES", "MAYBE"}},  // No known ending: the TPDB reader fails, the module reader reads it.
    };
    for (const auto& c : cases) {
        auto r = run({"-i", data + c.file});
        EXPECT_EQ(r.exitCode, 0) << c.file << "\n" << r.errorOutput;
        EXPECT_EQ(r.errorOutput, "") << c.file;
        EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), firstLine(r.output)), c.answers.end())
            << c.file << ": " << r.output;
    }
}

TEST(OBJEndToEnd, ErrorsAreReportedExactly) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"-i", data + "undeclared.obj"}, "corvane: Error (Parser.OBJ.Parser): Typing for \"u95num1\" not found in signature.\n"},
        {{"-i", data + "comment.maude"},
         "corvane: Error (CLI): (line 5, column 3):\nunexpected \"*\"\nexpecting space, \"endfm\", \"sort\", \"subsort\", "
         "\"protecting\", \"op\", \"var\", \"eq\", \"ceq\", \"rl\" or \"crl\"\n"},
        {{"-c", "-i", data + "nat.maude"}, "We expect a TRS.\n"},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.back();
        EXPECT_EQ(r.output, "") << c.args.back();
        EXPECT_EQ(r.errorOutput, c.error) << c.args.back();
    }
}

}  // namespace
