// Inputs the fuzz targets found troublesome (kept under fuzz/seeds/<target>/, where they also
// seed the next runs), read by the programs as a user would give them: each gets its clear
// answer. Every row was once slow or wrong; the message it must give today is in the row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/Collection.hpp"
#include "support/Process.hpp"

namespace {

struct Finding {
    const char* name;
    std::string program;
    std::vector<std::string> args;  // The file of the finding is the last argument.
    std::string file;               // Below fuzz/seeds.
    int code;
    std::string errorStart, errorEnd;
    std::string output;             // The standard output.
};

TEST(FuzzFindings, ReadersAnswerThem) {
    const Finding findings[] = {
        // Alternatives failing at one place merge their errors, and merged errors share parts:
        // wording this one unfolded the shared parts again and again (half a minute under the
        // sanitizers, three seconds without; the unfolding grows exponentially with the file).
        {"errors merged many times", CORVANE_EXE, {"-i"}, "corvane-module/errors-merged-many-times.obj", 1,
         "corvane: Error (CLI): (line 54, column 13):\nunexpected \":\"\nexpecting \"(\", \"Y\", \"X\", \"implies\",",
         ", \"Li\" or \"0\"\n"},
        // An argument list left open over equations whose remnants read as a juxtaposition, with
        // an operator of two arities whose argument places read in different contexts: every
        // alternative read the rest of the file anew (twice the time and memory per line).
        {"argument left open", CORVANE_EXE, {"-i"}, "corvane-module/argument-left-open.maude", 1,
         "corvane: Error (CLI): (line 33, column 8):\nunexpected \"=\"\nexpecting \"(\", \"Y\", \"X\", \"implies\", \"and\", "
         "\"or\", \"__\", \"not\", \"ff\", \"tt\" or \",\"\n",
         ""},
#ifdef QUARM_EXE
        // The same in the other dialect, where the first argument of "or(_,_)" reads in the
        // context of the form (four times the time and memory per line).
        {"argument left open, the other dialect", QUARM_EXE, {"-p", EXAMPLES_DIR "/quarm/lists.prop", "-i"},
         "quarm-module/argument-left-open.maude", 1,
         "Error (CLI): (line 23, column 8):\nunexpected \".\"\nexpecting \"(\", \"Y\", \"X\", \"implies\", \"and\", \"or\", "
         "\"not\", \"ff\", \"tt\", \"false\", \"true\", \"_>=_\", \"_>_\", \"_=_\", \"_-_\", \"_+_\", \"__\", digit, \"+\", "
         "\"-\", letter, \"=\", \">\", \">=\" or \")\"\n\"tt\" is a declared symbol\n",
         "", "\n\n"},
#endif
    };
    for (const Finding& f : findings) {
        std::vector<std::string> args = f.args;
        args.push_back((suite::sourceDir() / "fuzz" / "seeds" / f.file).string());
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(60);
        options.errorOutput = support::Sink::capture();
        support::ProcessResult r = support::runProcess(f.program, args, options);
        EXPECT_EQ(r.exitCode, f.code) << f.name;
        EXPECT_EQ(r.output, f.output) << f.name;
        EXPECT_TRUE(r.errorOutput.starts_with(f.errorStart)) << f.name << "\n" << r.errorOutput;
        EXPECT_TRUE(r.errorOutput.ends_with(f.errorEnd)) << f.name << "\n" << r.errorOutput;
    }
}

}  // namespace
