// Every program of the suite started with its standard input, output or error stream closed, on
// a run that opens files of its own. A closed descriptor must not be handed to one of those
// files: nothing the program writes to its streams may land in them. A closed standard output is
// one that cannot be written, so the run ends with the lost-output line and the program's error
// exit code; a closed input reads as an empty one and a closed error stream changes nothing else.
//
// The oracle is the same run with every stream open (the input on /dev/null), in a fresh folder:
// its exit code, its output and the content of the files it leaves.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Inputs.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

const std::string examples = EXAMPLES_DIR;
const std::string fixtures = FIXTURES_DIR;
const std::string bin = BIN_DIR;

std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Case {
    std::string name;
    std::string program;  // Path of the executable; its last part is the name it reports under.
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> inputs;  // Files put in the run's folder.
    std::vector<std::string> made;  // Files the run leaves in its folder.
    int errorCode;
    // The prover under a time limit that its search may or may not reach first: its answer is
    // MAYBE (exit 2) or NO (exit 0), which is all that is compared.
    bool timeLimited = false;
    // The run with every stream open ends with the error code too (a script its solver refuses,
    // an empty input); what it prints must still come through.
    bool failsAnyway = false;
};

struct Closing {
    std::string name;
    std::string redirections;  // Applied to the program by the shell that starts it.
    bool output, error;         // Whether these stay open.
};

struct Param {
    Case run;
    Closing closing;
};

void PrintTo(const Param& p, std::ostream* out) { *out << p.run.name << "_" << p.closing.name; }

std::string programName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

struct Outcome {
    support::ProcessResult result;
    std::set<std::string> left;                    // What the folder holds afterwards.
    std::vector<std::string> made;                 // The content of each of the case's made files.
};

// Runs the case in a folder of its own, which is also its TMPDIR: the temporaries a run makes
// and forgets show there too.
Outcome run(const Case& c, const std::string& redirections) {
    support::TempDir folder("closed-descriptors-e2e-");
    for (const auto& [name, text] : c.inputs) folder.put(name, text);
    std::vector<std::string> args = {"-c", "cd \"$1\" && shift && exec \"$@\" " + redirections, "sh", folder.path(),
                                     c.program};
    args.insert(args.end(), c.args.begin(), c.args.end());
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(120);
    options.inputFile = "/dev/null";
    options.output = support::Sink::capture();
    options.errorOutput = support::Sink::capture();
    options.temporaryFolder = folder.path();
    options.tempPrefix = "closed-descriptors-e2e";
    Outcome out;
    out.result = support::runProcess("/bin/sh", args, options);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        out.left.insert(entry.path().filename().string());
    for (const std::string& name : c.made) out.made.push_back(textOf(folder.file(name)));
    return out;
}

class ClosedDescriptor : public ::testing::TestWithParam<Param> {};

TEST_P(ClosedDescriptor, TakesNoFileAndLosesNoOutputUnsaid) {
    const Case& c = GetParam().run;
    const Closing& closing = GetParam().closing;
    std::set<std::string> expectedLeft(c.made.begin(), c.made.end());
    for (const auto& input : c.inputs) expectedLeft.insert(input.first);

    Outcome closed = run(c, closing.redirections);
    ASSERT_FALSE(closed.result.timedOut);
    EXPECT_EQ(closed.result.signal, 0);
    EXPECT_EQ(closed.left, expectedLeft);
    const std::string lost = programName(c.program) + ": cannot write the standard output\n";

    if (c.timeLimited) {
        if (!closing.output) {
            EXPECT_EQ(closed.result.exitCode, c.errorCode);
        } else if (closed.result.exitCode == 2) {
            EXPECT_EQ(closed.result.output, "MAYBE\n");
        } else {
            EXPECT_EQ(closed.result.exitCode, 0);
            EXPECT_EQ(closed.result.output.substr(0, 3), "NO\n");
        }
        if (closing.error) {
            EXPECT_EQ(closed.result.errorOutput, closing.output ? "" : lost);
        }
        return;
    }

    Outcome usual = run(c, "");
    ASSERT_FALSE(usual.result.timedOut);
    ASSERT_EQ(usual.result.signal, 0);
    if (!c.failsAnyway) {
        ASSERT_NE(usual.result.exitCode, c.errorCode) << usual.result.errorOutput;
    }
    ASSERT_EQ(usual.result.errorOutput, "");
    EXPECT_EQ(usual.left, expectedLeft);

    EXPECT_EQ(closed.result.exitCode, closing.output ? usual.result.exitCode : c.errorCode);
    if (closing.output) {
        EXPECT_EQ(closed.result.output, usual.result.output);
    }
    if (closing.error) {
        EXPECT_EQ(closed.result.errorOutput, closing.output ? "" : lost);
    }
    EXPECT_EQ(closed.made, usual.made);
}

std::vector<Case> cases() {
    using namespace lost_output;
    const std::string cores = "(set-option :print-success false)\n(set-option :produce-unsat-cores true)\n"
                              "(set-logic QF_LIA)\n(declare-fun x () Int)\n(declare-fun y () Int)\n"
                              "(assert (! (>= x 3) :named a))\n(assert (! (<= (+ x y) 1) :named b))\n"
                              "(assert (! (>= y 0) :named c))\n(assert (! (<= y 10) :named d))\n"
                              "(check-sat)\n(get-unsat-core)\n(exit)\n";
    std::vector<Case> out = {
        // The time limit comes while a solver call has its files open.
        {"corvane_time_limit", CORVANE_EXE, {"-t", "2", "-i", "p.trs"},
         {{"p.trs", textOf(fixtures + "/closed-stdout-timelimit.trs")}}, {}, 1, true},
        // Its search gives up after some seconds, so its answer is MAYBE whichever ends it.
        {"corvane_maybe", CORVANE_EXE, {"-t", "1", "-i", examples + "/nonlooping.trs"}, {}, {}, 1},
        {"sindralNIA_model_file", SINDRAL_EXE, {"-file", "s.smt2", "-model", "model.txt"},
         {{"s.smt2", nonlinearScript}}, {"model.txt"}, 10},
        {"sindralNIA_cores", SINDRAL_EXE, {"-file", "s.smt2"}, {{"s.smt2", cores}}, {}, 10},
        {"sindralNIA_standard_input", SINDRAL_EXE, {}, {}, {}, 10},
        {"tarvik", TARVIK_EXE, {"products.txt", "0", "0", "3"}, {{"products.txt", "x.y = 6\nx + 1 <= y\n"}},
         {"products.txt.dec", "products.txt.form"}, 255},
        {"mace4", bin + "/mace4", {"-c", "-f", "t.in"}, {{"t.in", theory}}, {}, 1},
        {"interpformat", bin + "/interpformat", {"cooked", "-f", "m.out"}, {{"m.out", finderModel}}, {}, 1},
        {"callyices", bin + "/callyices.sh", {"b.dec", "b.form"}, {{"b.dec", declarations}, {"b.form", formula}}, {}, 1},
        {"callyicesDen", bin + "/callyicesDen.sh", {"3", "b.dec", "b.form"}, {{"b.dec", declarations}, {"b.form", formula}}, {}, 1},
        {"yices_smt2", bin + "/yices-smt2", {"s.smt2"}, {{"s.smt2", nonlinearScript}}, {}, 1},
        {"yices_smt2_refused_script", bin + "/yices-smt2", {"e.smt2"}, {{"e.smt2", refusedScript}}, {}, 1, false, true},
        {"yices_smt2_standard_input", bin + "/yices-smt2", {}, {}, {}, 1, false, true},
    };
#ifdef QUARM_EXE
    out.push_back({"quarm", QUARM_EXE, {"-i", examples + "/quarm/peano.maude", "-p", examples + "/quarm/right-zero.prop"},
                   {}, {}, 1});
#endif
    return out;
}

std::vector<Param> params() {
    const std::vector<Closing> closings = {
        {"output", ">&-", false, true},
        {"input", "<&-", true, true},
        {"error", "2>&-", true, false},
        {"output_and_error", ">&- 2>&-", false, false},
        {"all", "<&- >&- 2>&-", false, false},
    };
    std::vector<Param> out;
    for (const Case& c : cases())
        for (const Closing& closing : closings) out.push_back({c, closing});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, ClosedDescriptor, ::testing::ValuesIn(params()),
                         [](const auto& info) { return info.param.run.name + "_" + info.param.closing.name; });

}  // namespace
