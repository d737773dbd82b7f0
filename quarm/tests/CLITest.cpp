// The command line of quarm: the usage text, option errors, numbers, prefixes of long names,
// the order in which effects apply, and the choice of the reader by the file name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarm/Interface/CLI.hpp"
#include "support/Fatal.hpp"

namespace quarm::cli {
namespace {

// Runs the option reader on hand-made argument lists and records either the options it read or the
// exit code and text with which it ended the run. The first test compares those endings with exact
// texts, the second looks at the recorded options and calls their stored actions, and the third
// skips the options and hands file names and module text straight to the reader. The usage text is
// kept once and appended to the expected messages that end with it.
struct Outcome {
    int exitCode = -1;  // -1: the options were read.
    std::string error;
    Opt opt;
    std::vector<std::string> plain;
};

// Only RunEnd is caught; another exception would leave this function and fail the test. When the
// run ends early, opt and plain keep their default values, so they mean something only while
// exitCode is -1.
Outcome run(std::vector<std::string> args) {
    Outcome o;
    try {
        auto [opt, plain] = parseOptions("quarm", args);
        o.opt = std::move(opt);
        o.plain = std::move(plain);
    } catch (const support::RunEnd& e) {
        o.exitCode = e.exitCode;
        o.error = e.errorText;
    }
    return o;
}

// This is compared character by character, so the column padding, the space at the end of the
// bound line and the empty last line all count.
const std::string usage =
    "quarm\n"
    "  -h                       --help                        Show usage info\n"
    "  -i FILE                  --input=FILE                  Input file\n"
    "                           --ns=n_s                      Global n for sorts\n"
    "                           --ms=m_s                      Global m for sorts\n"
    "                           --Nf=N_f                      Global N for functions\n"
    "                           --mc=mc                       Global m for conditions (functions and predicates\n"
    "                           --mP=m_P                      Global m for predicates\n"
    "                           --NP=N_P                      Global N for predicates\n"
    "  -x GR/GRE/EQU/AUTO       --inter1=GR/GRE/EQU/AUTO      Interpretation of the -> predicate [GR]\n"
    "  -y GR/GRE/EQU/AUTO       --inter2=GR/GRE/EQU/AUTO      Interpretation of the ->* predicate [GRE]\n"
    "  -p FILE                  --property=FILE               Properties to test\n"
    "  -v                       --version                     Print version\n"
    "  -t SECONDS               --timeout=SECONDS             Specify a timeout in seconds\n"
    "  -b Value greater than 0  --bound=Value greater than 0  Specify a positive bound b (integers from [-b,b]) \n"
    "                           --nRefl                       Deactivate Reflexivity inference rule constraints\n"
    "                           --nTran                       Deactivate Transitivity inference rule constraints\n"
    "                           --nCong                       Deactivate Congruence inference rule constraints\n"
    "                           --nRepl                       Deactivate Replacement inference rule constraints\n"
    "  -s Sindrals/Z3           --solver=Sindrals/Z3          Choose SMT solver to solve constraints\n"
    "                           --remPredMods                 Deactivate predefined modules\n"
    "                           --conf                        Returns the generated interpretations (not the solution)\n"
    "  -c FILE                  --inputconf=FILE              Input configuration file\n"
    "                           --experimental                Experimental optimizations\n"
    "\n";

TEST(QuarmCLI, EndsOfTheRunWithTheirTexts) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    };
    // Effects apply from left to right and the first that ends the run wins: -v hides the later
    // -h, and a bad -t is reported before -h can print the usage. Help and version end with code 0
    // but also carry their text in the error field. A number too large to hold counts as
    // unreadable, and "--NP -1" takes -1 as the value, not as another option. In the last case the
    // missing argument is listed ahead of the unrecognized options, although it comes last on the
    // command line.
    const std::vector<Case> cases = {
        {{"-h"}, 0, usage},
        {{"-v", "-h"}, 0, "Quarm, version 1.0\n"},
        {{"-t", "5x", "-h"}, 1, "Error (CLI): Can't parse timeout arg\n\n"},
        {{"-t", "99999999999999999999"}, 1, "Error (CLI): Can't parse timeout arg\n\n"},
        {{"-b", "x"}, 1, "Error (CLI): Can't parse bound arg\n\n"},
        {{"-b", "0"}, 1, "Error (CLI): The bound arg must be greater than 0\n\n"},
        {{"--Nf", "0"}, 1, "Error (CLI): The Nf arg must be greater than 0\n\n"},
        {{"--mc=0"}, 1, "Error (CLI): The mc arg must be greater than 0\n\n"},
        {{"--NP", "-1"}, 1, "Error (CLI): The NP arg must be greater than 0\n\n"},
        {{"--ns", "two"}, 1, "Error (CLI): Can't parse ns arg\n\n"},
        {{"--nRefl=yes"}, 1, "option `--nRefl' doesn't allow an argument\n\n" + usage},
        {{"-i"}, 1, "option `-i' requires an argument FILE\n\n" + usage},
        {{"--inp=m.maude"}, 1,
         "option `--inp' is ambiguous; could be one of:\n"
         "  -i FILE  --input=FILE      Input file\n"
         "  -c FILE  --inputconf=FILE  Input configuration file\n\n" + usage},
        {{"--in"}, 1,
         "option `--in' is ambiguous; could be one of:\n"
         "  -i FILE             --input=FILE              Input file\n"
         "  -x GR/GRE/EQU/AUTO  --inter1=GR/GRE/EQU/AUTO  Interpretation of the -> predicate [GR]\n"
         "  -y GR/GRE/EQU/AUTO  --inter2=GR/GRE/EQU/AUTO  Interpretation of the ->* predicate [GRE]\n"
         "  -c FILE             --inputconf=FILE          Input configuration file\n\n" + usage},
        {{"--frobnicate=1", "-q", "-i"}, 1,
         "option `-i' requires an argument FILE\n\nunrecognized option `--frobnicate=1'\n\nunrecognized option `-q'\n\n" + usage},
    };
    for (const auto& c : cases) {
        Outcome o = run(c.args);
        // front() needs at least one argument, so a case with an empty list must not be added to
        // the table.
        EXPECT_EQ(o.exitCode, c.exitCode) << c.args.front();
        EXPECT_EQ(o.error, c.error) << c.args.front();
    }
}

TEST(QuarmCLI, RecordsAndActions) {
    // Repeated options let the last one win: -t ends at -20 and -iM.maude replaces m.maude. The
    // list also covers a value attached to its short option, --prop as an unambiguous prefix,
    // spaces around numbers, and a negative timeout, which is accepted although bound and Nf must
    // be positive.
    Outcome o = run({"-t", "10", "-t", " -20", "--input=m.maude", "--prop=p.txt", "-iM.maude", "--nCong", "-b", "3", "-x", "EQU", "--Nf", " 4 "});
    ASSERT_EQ(o.exitCode, -1) << o.error;
    EXPECT_EQ(o.opt.optTimeout, -20);
    EXPECT_EQ(o.opt.optName, "M.maude");
    EXPECT_EQ(o.opt.optPropName, "p.txt");
    EXPECT_FALSE(o.opt.optCong);
    EXPECT_TRUE(o.opt.optRefl);
    EXPECT_EQ(o.opt.optBound, 3);
    EXPECT_EQ(o.opt.optIntArrow, "EQU");
    EXPECT_EQ(o.opt.optNf, 4);
    // Options stop at the first plain argument.
    Outcome p = run({"x.maude", "-t", "5"});
    EXPECT_EQ(p.plain, (std::vector<std::string>{"x.maude", "-t", "5"}));
    EXPECT_FALSE(p.opt.optTimeout);
    // The default actions end the run when their text is needed.
    try {
        // Input actions are stored and run only when called, so a missing -i goes unnoticed while
        // options are read and ends the run here.
        p.opt.optInput();
        ADD_FAILURE();
    } catch (const support::RunEnd& e) {
        EXPECT_EQ(e.errorText, "use -i option to set input\n\n" + usage);
    }
    try {
        p.opt.optPropInput();
        ADD_FAILURE();
    } catch (const support::RunEnd& e) {
        EXPECT_EQ(e.errorText, "use -p option to set property\n\n" + usage);
    }
    // Unlike the two actions above, this default returns an empty result, since the configuration
    // file is optional.
    EXPECT_FALSE(p.opt.optInConfInterps());
    // Reading the options does not open the file. The expected message also proves that -i was
    // recorded, because a default Opt would give the "use -i option" text instead.
    Outcome q = run({"-i", "/nonexistent/m.maude"});
    try {
        q.opt.optInput();
        ADD_FAILURE();
    } catch (const support::RunEnd& e) {
        EXPECT_EQ(e.errorText, "/nonexistent/m.maude: No such file or directory\n");
    }
}

TEST(QuarmCLI, ReaderByExtension) {
    const std::string module = "mod M is sort S . endm";
    // Only the last extension counts, and case matters: m.obj.txt is refused for its .txt,
    // m.obj.maude is accepted below.
    for (std::string name : {"m.MAUDE", "m.obj.txt", "foo"})
        EXPECT_EQ(support::fatalMessage([&] { autoparse(name, true, module); }), "Error (CLI): File Extension not supported") << name;
    // "<no error>" is what fatalMessage returns when the call finishes without ending the run.
    for (std::string name : {"m.obj.maude", "m.obj", "m.maude"})
        EXPECT_EQ(support::fatalMessage([&] { autoparse(name, true, module); }), "<no error>") << name;
    // The extension is accepted here, so the message comes from the module text: T is used by f
    // but never declared.
    EXPECT_EQ(support::fatalMessage([&] { autoparse("m.maude", true, "mod M is sort S . op f : S -> T . endm"); }),
              "Error (CLI): (line 0, column 0):\nThe following sorts are not defined: [\"T\"]");
}

}  // namespace
}  // namespace quarm::cli
