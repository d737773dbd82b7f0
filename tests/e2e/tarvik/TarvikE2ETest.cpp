// tarvik as its callers run it: the program, the solver scripts beside it and z3, on files in a
// folder of their own. Every test checks that nothing but the files it expects is left behind.

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.hpp"
#include "support/TempFile.hpp"
#include "suite/Collection.hpp"
#include "suite/RunIn.hpp"

namespace {

struct Outcome {
    int         code = -1;
    std::string out, err;
};

// Runs tarvik (or another program) from the folder dir.
Outcome runIn(const std::string& dir, const std::string& program, const std::vector<std::string>& args) {
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    support::ProcessResult r = suite::runIn(dir, program, args, options);
    return {r.exitCode, r.output, r.errorOutput};
}

Outcome tarvik(const std::string& dir, const std::vector<std::string>& args) { return runIn(dir, TARVIK_EXE, args); }

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// tarvik in dir on a file "in" holding input, with the domain's arguments after the name.
Outcome tarvikOn(const support::TempDir& dir, const std::string& input, const std::vector<std::string>& domain) {
    writeFile(dir.file("in"), input);
    std::vector<std::string> args = {"in"};
    args.insert(args.end(), domain.begin(), domain.end());
    return tarvik(dir.path(), args);
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string n = e->d_name; n != "." && n != "..") names.insert(n);
        closedir(d);
    }
    return names;
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// ---- Answers and files ----

TEST(TarvikRun, WritesTheBenchmarkAndPrintsTheScriptsAnswer) {
    support::TempDir dir("tarvik-e2e");
    Outcome r = tarvikOn(dir, "x.y>=1\n", {"1", "0", "1", "2", "1/2"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(readFile(dir.file("in.dec")), readFile(GOLDEN_DIR "/xy-list-fraction.dec"));
    EXPECT_EQ(readFile(dir.file("in.form")), readFile(GOLDEN_DIR "/xy-list-fraction.form"));
    // x·y >= 1 over {0, 1, 2, 1/2}: any of the solutions, each value in the domain.
    const std::set<std::string> answers = {
        "+SOLUTION:\n+x=1\n+y=1\n-\n",   "+SOLUTION:\n+x=1\n+y=2\n-\n", "+SOLUTION:\n+x=2\n+y=1\n-\n",
        "+SOLUTION:\n+x=2\n+y=2\n-\n",   "+SOLUTION:\n+x=2\n+y=1/2\n-\n", "+SOLUTION:\n+x=1/2\n+y=2\n-\n"};
    EXPECT_TRUE(answers.count(r.out)) << r.out;
    // The files are the caller's to remove, with its input.
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"in", "in.dec", "in.form"}));
}

TEST(TarvikRun, AnswersWithoutSolution) {
    struct Case {
        const char*              input;
        std::vector<std::string> domain;
        const char*              out;
        int                      code;
        bool                     filesKept;
    };
    const Case cases[] = {
        {"x.y>=5\n", {"0", "0", "2"}, "+NO Solution:\n", 1, true},      // the solver finds none
        {"x>=1\n0>0\n", {"0", "0", "2"}, "+NO Solution:\n", 0, false},  // impossible before solving
        {"x>=1\n", {"0", "3", "2"}, "+NO Solution:\n", 0, false},       // empty range
        {"x>=1\n", {"2", "3", "2", "4"}, "+NO Solution:\n", 0, false},
        // The value 1 next to negative values: x = 1 still fixes the product.
        {"x^2<0\n", {"0", "-1", "1"}, "+NO Solution:\n", 1, true},
        {"x.y<0\nx>=0\ny>=0\n", {"0", "-1", "1"}, "+NO Solution:\n", 1, true},
        {"x^2<0\n", {"2", "-2", "1", "2"}, "+NO Solution:\n", 1, true},
    };
    for (const auto& c : cases) {
        support::TempDir dir("tarvik-e2e");
        Outcome r = tarvikOn(dir, c.input, c.domain);
        EXPECT_EQ(r.out, c.out) << c.input;
        EXPECT_EQ(r.code, c.code) << c.input;
        std::set<std::string> expected = {"in"};
        if (c.filesKept) expected.insert({"in.dec", "in.form"});
        EXPECT_EQ(listing(dir.path()), expected) << c.input;
    }
}

// The empty conjunction is true: an input without constraints has a solution without values.
TEST(TarvikRun, EmptyInputsHaveASolution) {
    for (const char* input : {"", "\n \t\n", "0>=0\n"}) {
        support::TempDir dir("tarvik-e2e");
        Outcome r = tarvikOn(dir, input, {"0", "0", "3"});
        EXPECT_EQ(r.out, "+SOLUTION:\n-\n") << input;
        EXPECT_EQ(r.code, 1);
    }
}

// A constraint that always holds leaves no trace, nor does a monomial with the coefficient 0: a
// variable that only they name gets no value line (every value of the domain serves for it);
// every other variable gets one, with a value of the domain.
TEST(TarvikRun, VariablesOnlyOfConstraintsThatAlwaysHoldGetNoValue) {
    struct Case {
        const char*              input;
        std::vector<std::string> domain;
        std::set<std::string>    names;    // Of the value lines, in any order.
        std::set<std::string>    values;   // The domain.
        const char*              fixed;    // A line the answer must hold, or "".
    };
    const Case cases[] = {
        {"y = 1\nx >= 0\n", {"0", "0", "3"}, {"y"}, {"0", "1", "2", "3"}, "+y=1\n"},
        {"x.y+z>=0\n", {"0", "0", "3"}, {}, {"0", "1", "2", "3"}, ""},
        {"x.y+z>=0\nz<=2\n", {"0", "0", "3"}, {"z"}, {"0", "1", "2", "3"}, ""},
        {"y=1\n0.x>=0\n", {"0", "0", "1"}, {"y"}, {"0", "1"}, "+y=1\n"},
        {"y=1/2\nx.w>0\n", {"1", "1", "1/2"}, {"y"}, {"1", "1/2"}, "+y=1/2\n"},
        // Over values that may be negative nothing holds by its form alone.
        {"y=1\nx>=0\n", {"0", "-1", "3"}, {"x", "y"}, {"-1", "0", "1", "2", "3"}, "+y=1\n"},
    };
    for (const auto& c : cases) {
        support::TempDir dir("tarvik-e2e");
        Outcome r = tarvikOn(dir, c.input, c.domain);
        EXPECT_EQ(r.code, 1) << c.input;
        std::istringstream lines(r.out);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line) && line == "+SOLUTION:") << c.input << r.out;
        std::set<std::string> names;
        while (std::getline(lines, line) && line != "-") {
            const std::size_t eq = line.find('=');
            ASSERT_TRUE(line.starts_with("+") && eq != std::string::npos) << c.input << r.out;
            EXPECT_TRUE(names.insert(line.substr(1, eq - 1)).second) << c.input << r.out;
            EXPECT_TRUE(c.values.count(line.substr(eq + 1))) << c.input << r.out;
        }
        EXPECT_EQ(line, "-") << c.input << r.out;
        EXPECT_FALSE(std::getline(lines, line)) << c.input << r.out;
        EXPECT_EQ(names, c.names) << c.input << r.out;
        EXPECT_NE(r.out.find(c.fixed), std::string::npos) << c.input << r.out;
    }
}

TEST(TarvikRun, ErrorsLeaveNoFiles) {
    struct Case {
        std::vector<std::string> args;
        const char*              input;
        const char*              out;
        const char*              errPart;
    };
    const Case cases[] = {
        {{"missing", "0", "0", "1"}, nullptr, "Error a l'obrir el fitxer d'entrada: missing\n", ""},
        {{"in", "1", "2", "1/0"}, "x>=1\n", "Domain Error\n", ""},
        {{"in", "2", "0", "4", "0"}, "x>=1\n", "Domain Error\n", ""},
        {{"in", "0", "0", "3"}, "x>=1\nx+y\n", "", "line 2: no relation"},
        {{"in", "0", "0", "3"}, "1/0.x>=1\n", "", "zero denominator"},
        {{"in", "0", "0", "3"}, "9999999.9999999.9999999>=1\n", "", "too large"},
        // A factor that begins with a digit is a number through to its end.
        {{"in", "0", "0", "3"}, "x>=1\n2x<=1\n", "", "line 2: bad number \"2x\" in \"2x\""},
        {{"in", "0", "0", "3"}, "x^2y>=1\n", "", "line 1: bad exponent \"2y\" in \"x^2y\""},
        // Powers beyond the named limit, before any clause is written.
        {{"in", "0", "0", "3"}, "x^100000000>=1\n", "", "line 1: exponent 100000000 above the limit of 1000"},
        {{"in", "1", "0", "1", "2"}, "x.y^2147483647>=1\n", "", "line 1: exponent 2147483647 above the limit of 1000"},
        {{"in", "7", "0", "3"}, "x>=1\n", "", "unknown mode"},
        {{"in", "0", "0"}, "x>=1\n", "", "mode 0 needs LOW and HIGH"},
        {{"in", "1"}, "x>=1\n", "", "at least one value"},
        // Every domain argument is a whole number (or n/d in a list), nothing less or more.
        {{"in", "0", "a", "b"}, "x>=1\n", "", "Error (tarvik): bad domain value \"a\""},
        {{"in", "0", "0", "3x"}, "x>=1\n", "", "Error (tarvik): bad domain value \"3x\""},
        {{"in", "0", "0", ""}, "x>=1\n", "", "Error (tarvik): bad domain value \"\""},
        {{"in", "1", "0", "one"}, "x>=1\n", "", "Error (tarvik): bad domain value \"one\""},
        {{"in", "1", "0", "1/x"}, "x>=1\n", "", "Error (tarvik): bad domain value \"1/x\""},
        {{"in", "2", "0", "4", "d"}, "x>=1\n", "", "Error (tarvik): bad domain value \"d\""},
        {{"in", "zero", "0", "3"}, "x>=1\n", "", "Error (tarvik): unknown mode \"zero\""},
        // Numbers are ints: the limit is named, never wrapped.
        {{"in", "0", "0", "2147483648"}, "x>=1\n", "", "Error (tarvik): number out of range -2147483648..2147483647: \"2147483648\""},
        {{"in", "0", "0", "3"}, "x>=2147483648\n", "", "line 1: number out of range -2147483648..2147483647: \"2147483648\""},
    };
    for (const auto& c : cases) {
        support::TempDir dir("tarvik-e2e");
        if (c.input) writeFile(dir.file("in"), c.input);
        Outcome r = tarvik(dir.path(), c.args);
        EXPECT_EQ(r.code, 255) << c.args[1];
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        std::set<std::string> expected;
        if (c.input) expected.insert("in");
        EXPECT_EQ(listing(dir.path()), expected) << r.err;
    }
}

// A temporary folder that cannot be made: TMPDIR names a folder that is missing, a file where
// the folder should be, or a path through a file (as root, a folder without write permission
// still takes new entries, so these stand for the folders nobody can write in). tarvik needs
// one for its script and fails with its error code and a line naming the folder, leaving
// nothing beside its input; its scripts say so in their own line and decide nothing; corvane
// (tarvik's caller, which hands it a folder of its own) fails on its own folder first. Answers
// that need no script are given as before.
TEST(TarvikRun, ATemporaryFolderThatCannotBeMadeIsAnError) {
    const std::string bin = std::string(TARVIK_EXE).substr(0, std::string(TARVIK_EXE).rfind('/'));
    struct Folder {
        const char* name;  // Below the test's folder.
        const char* why;
    };
    const Folder folders[] = {
        {"missing", "No such file or directory"},
        {"file", "Not a directory"},
        {"file/below", "Not a directory"},
    };
    struct Run {
        std::string              program;
        std::vector<std::string> args;
        std::string              out, errBefore;  // errBefore: the words before "Error (TempFile)".
        int                      code;
    };
    const Run runs[] = {
        {TARVIK_EXE, {"in", "0", "0", "3"}, "", "", 255},
        {TARVIK_EXE, {"in", "1", "0", "1", "2", "1/2"}, "", "", 255},
        {TARVIK_EXE, {"in", "2", "0", "6", "2"}, "", "", 255},
        {bin + "/callyices.sh", {"b.dec", "b.form"}, "", "callyices.sh: ", 1},
        {bin + "/callyicesDen.sh", {"2", "b.dec", "b.form"}, "", "callyicesDen.sh: ", 1},
        {CORVANE_EXE, {"-i", "in.trs"}, "", "corvane: ", 1},
    };
    for (const Folder& f : folders) {
        for (const Run& run : runs) {
            SCOPED_TRACE(std::string(f.name) + ": " + run.program + " " + run.args[0] + " " + run.args[1]);
            support::TempDir dir("tarvik-e2e");
            writeFile(dir.file("file"), "");
            writeFile(dir.file("in"), "x.y = 6\nx + 1 <= y\n");
            writeFile(dir.file("b.dec"), "(benchmark b\n:logic QF_LIA\n:extrafuns ((s_x Int))\n:formula\n(and\n");
            writeFile(dir.file("b.form"), "(> s_x 0)\n)\n)");
            // A system on which corvane calls its solvers.
            writeFile(dir.file("in.trs"), "(VAR x)\n(RULES\n  f(tt, x) -> f(h(x), s(x))\n  h(s(x)) -> h(x)\n  h(0) -> tt\n)\n");
            const std::set<std::string> before = listing(dir.path());
            support::RunOptions options;
            options.errorOutput = support::Sink::capture();
            options.temporaryFolder = dir.file("") + f.name;
            support::ProcessResult r = suite::runIn(dir.path(), run.program, run.args, options);
            EXPECT_EQ(r.exitCode, run.code);
            EXPECT_EQ(r.output, run.out);
            EXPECT_EQ(r.errorOutput, run.errBefore + "Error (TempFile): cannot create a temporary folder in " +
                                         *options.temporaryFolder + "/: " + f.why + "\n");
            EXPECT_EQ(listing(dir.path()), before);
        }
        // "+NO Solution:" found before solving needs no folder.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"in", "0", "3", "2"}, std::vector<std::string>{"false", "0", "0", "3"}}) {
            support::TempDir dir("tarvik-e2e");
            writeFile(dir.file("file"), "");
            writeFile(dir.file("in"), "x >= 1\n");
            writeFile(dir.file("false"), "x >= 1\n0 > 0\n");
            support::RunOptions options;
            options.errorOutput = support::Sink::capture();
            options.temporaryFolder = dir.file("") + f.name;
            support::ProcessResult r = suite::runIn(dir.path(), TARVIK_EXE, args, options);
            EXPECT_EQ(r.output, "+NO Solution:\n") << args[0];
            EXPECT_EQ(r.exitCode, 0) << args[0];
            EXPECT_EQ(r.errorOutput, "") << args[0];
        }
    }
}

// A domain whose case split would write more than five million clauses is refused at once, in
// one line, before anything is left beside the input; the domains the prover passes, and the
// wide ones inside the bound, are written as before (their count is tested without files).
TEST(TarvikRun, CaseSplitsPastTheBoundAreRefusedBeforeWriting) {
    struct Case {
        const char*              input;  // nullptr: examples/products.txt.
        std::vector<std::string> domain;
        const char*              err;
    };
    const Case cases[] = {
        {nullptr, {"0", "0", "2147483647"},
         "Error (tarvik): splitting 1 product over 2147483648 values takes 4294967296 clauses; tarvik writes at most "
         "5000000: narrow the domain\n"},
        {nullptr, {"2", "0", "2147483647", "1000"},
         "Error (tarvik): splitting 1 product over 2147483648 values takes 4294967296 clauses; tarvik writes at most "
         "5000000: narrow the domain\n"},
        {"x.y >= 1\nx.z + y.z <= 4\n", {"0", "0", "1000000"},
         "Error (tarvik): splitting 3 products over 1000001 values takes 6000006 clauses; tarvik writes at most "
         "5000000: narrow the domain\n"},
        {"x.y >= 1\n", {"0", "-1250000", "1250000"},
         "Error (tarvik): splitting 1 product over 2500001 values takes 5000002 clauses; tarvik writes at most "
         "5000000: narrow the domain\n"},
        {"x^1000 >= 1\n", {"0", "0", "10000"},
         "Error (tarvik): splitting 1 product over 10001 values takes 5000500 clauses; tarvik writes at most "
         "5000000: narrow the domain\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input ? c.input : "examples/products.txt");
        support::TempDir dir("tarvik-e2e");
        Outcome r = tarvikOn(dir, c.input ? c.input : readFile((suite::sourceDir() / "examples/products.txt").string()), c.domain);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.code, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(listing(dir.path()), std::set<std::string>{"in"});
    }
}

// A second run replaces the files of the first whole: an existing file is replaced, a link in
// a file's place is replaced and its target never written.
TEST(TarvikRun, RunsAgainReplacingTheFilesOfTheLast) {
    support::TempDir dir("tarvik-e2e");
    Outcome first = tarvikOn(dir, "x.y>=4\n", {"0", "0", "2"});
    EXPECT_EQ(first.out, "+SOLUTION:\n+x=2\n+y=2\n-\n");
    const std::string form = readFile(dir.file("in.form"));
    Outcome again = tarvikOn(dir, "x.y>=4\n", {"0", "0", "2"});
    EXPECT_EQ(again.out, first.out) << again.err;
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(readFile(dir.file("in.form")), form);

    ASSERT_EQ(unlink(dir.file("in.dec").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("in.dec").c_str()), 0);
    Outcome other = tarvikOn(dir, "x<=100\n", {"0", "3", "3"});
    EXPECT_EQ(other.out, "+SOLUTION:\n+x=3\n-\n") << other.err;
    EXPECT_EQ(readFile(dir.file("in.form")), "(<= (+ s_x (~ 100 ) ) 0)\n)\n)");
    EXPECT_FALSE(exists(dir.file("target")));
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"in", "in.dec", "in.form"}));
}

// Runs on one input at once, each with its own domain of one value: each answers from its own
// two files, never from another run's.
TEST(TarvikRun, ParallelRunsOnOneInputKeepTheirFilesApart) {
    support::TempDir dir("tarvik-e2e");
    writeFile(dir.file("in"), "x<=100\n");
    const std::string script =
        "for round in 1 2 3; do for v in 1 2 3 4 5 6 7 8; do \"$1\" in 0 $v $v > out.$round.$v 2>&1 & done; wait; done";
    Outcome r = runIn(dir.path(), "/bin/sh", {"-c", script, "sh", TARVIK_EXE});
    ASSERT_EQ(r.code, 0) << r.err;
    for (int round = 1; round <= 3; ++round)
        for (int v = 1; v <= 8; ++v)
            EXPECT_EQ(readFile(dir.file("out." + std::to_string(round) + "." + std::to_string(v))),
                      "+SOLUTION:\n+x=" + std::to_string(v) + "\n-\n")
                << round << " " << v;
    std::set<std::string> inputFiles;  // No temporary file left behind.
    for (const std::string& name : listing(dir.path()))
        if (name.starts_with("in")) inputFiles.insert(name);
    EXPECT_EQ(inputFiles, (std::set<std::string>{"in", "in.dec", "in.form"}));
}

// A named pipe as input: read once, and nothing waits on it for a writer that is gone.
TEST(TarvikRun, ReadsANamedPipe) {
    support::TempDir dir("tarvik-e2e");
    const std::string script = "mkfifo in && { printf 'x.y>=4\\n' > in & } && exec \"$1\" in 0 0 2";
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(60);
    options.errorOutput = support::Sink::capture();
    std::vector<std::string> args = {"-c", "cd \"$1\" && shift && " + script, "sh", dir.path(), TARVIK_EXE};
    support::ProcessResult r = support::runProcess("/bin/sh", args, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.output, "+SOLUTION:\n+x=2\n+y=2\n-\n") << r.errorOutput;
    EXPECT_EQ(r.exitCode, 1);
}

TEST(TarvikRun, InputNamesReachTheShellQuoted) {
    support::TempDir dir("tarvik-e2e");
    const std::string name = "a b;touch pwned;$(touch pwned2)'x";
    writeFile(dir.file(name), "x.y>=4\n");
    Outcome r = tarvik(dir.path(), {name, "0", "0", "2"});
    EXPECT_EQ(r.out, "+SOLUTION:\n+x=2\n+y=2\n-\n");
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{name, name + ".dec", name + ".form"}));
}

TEST(TarvikRun, FractionModeDividesByTheDenominator) {
    support::TempDir dir("tarvik-e2e");
    // Values 0, 1/4, ..., 8/4: x·y = 3/8 with x - y >= 1/2 only as 3/2 and 1/4.
    Outcome r = tarvikOn(dir, "8.x.y=3\nx+-y>=1/2\n", {"2", "0", "8", "4"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "+SOLUTION:\n+x=3/2\n+y=1/4\n-\n");
    EXPECT_NE(readFile(dir.file("in.form")).find("(* (/ 8 16) x1)"), std::string::npos);
}

// Answers that only one assignment gives, where a clause too many would lose it.
TEST(TarvikRun, SingleSolutions) {
    struct Case {
        const char*              input;
        std::vector<std::string> domain;
        const char*              out;
    };
    const Case cases[] = {
        // A product of negative factors can be 1.
        {"x.y=1\nx+1<=0\n", {"0", "-2", "2"}, "+SOLUTION:\n+x=-1\n+y=-1\n-\n"},
        {"x.y=1\nx+1<=0\n", {"1", "-1", "0", "1"}, "+SOLUTION:\n+x=-1\n+y=-1\n-\n"},
        {"x^2.y^3=-1\n", {"1", "-1", "0", "1"}, "+SOLUTION:\n+x=1\n+y=-1\n-\n"},
        {"x.y=-1\nx>=1\n", {"0", "-1", "1"}, "+SOLUTION:\n+x=1\n+y=-1\n-\n"},
        {"x^3.y=-1/8\nx>0\n", {"2", "-3", "1", "2"}, "+SOLUTION:\n+x=1/2\n+y=-1\n-\n"},
        // Products of values below 1 fall below the least value.
        {"4.x.y<=1\n", {"1", "1/2"}, "+SOLUTION:\n+x=1/2\n+y=1/2\n-\n"},
        {"x^2.y.z=1/16\n", {"1", "1/2", "1"}, "+SOLUTION:\n+x=1/2\n+y=1/2\n+z=1/2\n-\n"},
        // The ends of the int range, in the file and on the command line.
        {"x = -2147483648\n", {"0", "-2147483648", "0"}, "+SOLUTION:\n+x=-2147483648\n-\n"},
        {"x + -2147483648 >= -1\nx <= 2147483647\n", {"0", "2147483646", "2147483647"}, "+SOLUTION:\n+x=2147483647\n-\n"},
    };
    for (const auto& c : cases) {
        support::TempDir dir("tarvik-e2e");
        Outcome r = tarvikOn(dir, c.input, c.domain);
        EXPECT_EQ(r.out, c.out) << c.input << r.err;
    }
}

// Products whose names read alike once joined (a name may hold "-" and "s_") are two products:
// each case has solutions, every one of which is listed.
TEST(TarvikRun, ProductsOfNamesThatReadAlikeJoinedAreApart) {
    struct Case {
        std::string              input;
        std::vector<std::string> domain;
        std::set<std::string>    answers;
    };
    const Case cases[] = {
        {readFile(FIXTURES_DIR "/dash-names-two-products.txt"), {"0", "0", "1"},
         {"+SOLUTION:\n+a=1\n+a-s_b=0\n+b-s_c=1\n+c=0\n-\n", "+SOLUTION:\n+a=1\n+a-s_b=0\n+b-s_c=1\n+c=1\n-\n",
          "+SOLUTION:\n+a=1\n+a-s_b=1\n+b-s_c=1\n+c=0\n-\n"}},
        {"a.b^2 = 4\na-s_b^2 = 0\n", {"0", "0", "2"}, {"+SOLUTION:\n+a=1\n+a-s_b=0\n+b=2\n-\n"}},
        // The variables named most often come first.
        {"a.b.c = 1\na-s_b.c = 0\n", {"0", "0", "1"}, {"+SOLUTION:\n+c=1\n+a=1\n+a-s_b=0\n+b=1\n-\n"}},
        {"a-s_b.c.d = 1\na.b-s_c.d = 0\n", {"1", "0", "1"},
         {"+SOLUTION:\n+d=1\n+a=0\n+a-s_b=1\n+b-s_c=0\n+c=1\n-\n", "+SOLUTION:\n+d=1\n+a=0\n+a-s_b=1\n+b-s_c=1\n+c=1\n-\n",
          "+SOLUTION:\n+d=1\n+a=1\n+a-s_b=1\n+b-s_c=0\n+c=1\n-\n"}},
    };
    for (const auto& c : cases) {
        support::TempDir dir("tarvik-e2e");
        Outcome r = tarvikOn(dir, c.input, c.domain);
        EXPECT_EQ(r.code, 1) << c.input;
        EXPECT_TRUE(c.answers.count(r.out)) << c.input << r.out << r.err;
    }
}

// ---- Finding the script ----

struct ScriptFolder {
    support::TempDir bin{"tarvik-e2e-bin"};
    std::string      tarvikCopy;

    // A copy of tarvik with the given callyices.sh beside it (none when script is empty).
    explicit ScriptFolder(const std::string& script) {
        tarvikCopy = bin.file("tarvik");
        writeFile(tarvikCopy, readFile(TARVIK_EXE));
        chmod(tarvikCopy.c_str(), 0700);
        if (!script.empty()) {
            writeFile(bin.file("callyices.sh"), script);
            chmod(bin.file("callyices.sh").c_str(), 0700);
        }
    }
};

TEST(TarvikScript, BesideTheProgramNeverFromTheWorkingFolder) {
    ScriptFolder beside("#!/bin/sh\necho beside \"$#\"\n");
    support::TempDir dir("tarvik-e2e");
    writeFile(dir.file("in"), "x>=1\n");
    writeFile(dir.file("callyices.sh"), "#!/bin/sh\necho working-folder\n");
    chmod(dir.file("callyices.sh").c_str(), 0700);
    Outcome r = runIn(dir.path(), beside.tarvikCopy, {"in", "0", "0", "1"});
    EXPECT_EQ(r.out, "beside 2\n");

    // Without one beside it, PATH is searched, but its relative entries (the working folder) not.
    ScriptFolder alone("");
    support::TempDir path("tarvik-e2e-path");
    writeFile(path.file("callyices.sh"), "#!/bin/sh\necho on-path\n");
    chmod(path.file("callyices.sh").c_str(), 0700);
    ASSERT_EQ(unlink(dir.file("in.dec").c_str()), 0);
    ASSERT_EQ(unlink(dir.file("in.form").c_str()), 0);
    r = runIn(dir.path(), "env", {"PATH=.:" + path.path() + ":/usr/bin:/bin", alone.tarvikCopy, "in", "0", "0", "1"});
    EXPECT_EQ(r.out, "on-path\n");

    ASSERT_EQ(unlink(dir.file("in.dec").c_str()), 0);
    ASSERT_EQ(unlink(dir.file("in.form").c_str()), 0);
    r = runIn(dir.path(), "env", {"PATH=.:/usr/bin:/bin", alone.tarvikCopy, "in", "0", "0", "1"});
    EXPECT_EQ(r.out, "error a l'invocar al solver\n");
    EXPECT_EQ(r.code, 0);
}

// The scripts on benchmarks of their own: what they cannot translate or z3 cannot take never
// reads as a solution.
TEST(TarvikScript, AnswersOnlyWhatZ3Decided) {
    const std::string bin = std::string(TARVIK_EXE).substr(0, std::string(TARVIK_EXE).rfind('/'));
    struct Case {
        const char* dec;
        const char* form;
        const char* out;
        bool        ok;
    };
    const Case cases[] = {
        {"(benchmark b\n:logic QF_LRA\n:extrafuns ((s_x Real))\n:extrafuns ((y2 Real))\n:formula\n(and\n",
         "(= s_x (/ (~ 1) 2))\n(iff (= y2 0) (= s_x 0))\n)\n)", "+SOLUTION:\n+x=-1/2\n-\n", true},
        {"(benchmark b\n:logic QF_LIA\n:extrafuns ((s_x Int))\n:formula\n(and\n", "(> s_x 0)\n(< s_x 1)\n)\n)",
         "+NO Solution:\n", true},
        {"(benchmark b\n:logic QF_LIA\n:extrafuns ((s_x Int))\n:formula\n(and\n", "(> s_x 0)\n", "", false},
        {"(benchmark b\n:unknown-attribute 1\n:formula\n(and\n", ")\n)", "", false},
        {"(benchmark b\n:formula\n(and\n", "(> s_undeclared 0)\n)\n)", "", false},
    };
    for (const auto& c : cases) {
        support::TempDir dir("tarvik-e2e");
        writeFile(dir.file("b.dec"), c.dec);
        writeFile(dir.file("b.form"), c.form);
        Outcome r = runIn(dir.path(), bin + "/callyices.sh", {"b.dec", "b.form"});
        EXPECT_EQ(r.out, c.out) << c.form << r.err;
        EXPECT_EQ(r.code == 0, c.ok) << c.form << r.err;
    }
}

// A time limit stops tarvik with a signal; the script and whatever it started stop with it. The
// limit leaves the script far more than it needs to write both pids, on a loaded machine too.
TEST(TarvikScript, TimeLimitEndsTheScriptToo) {
    support::TempDir dir("tarvik-e2e");
    ScriptFolder slow("#!/bin/sh\necho $$ > \"$1.pid\"\nsleep 60 &\necho $! > \"$1.child\"\nwait\n");
    writeFile(dir.file("in"), "x>=1\n");
    Outcome r = runIn(dir.path(), "timelimit", {"-q", "-t", "2", "-T", "1", slow.tarvikCopy, "in", "0", "0", "1"});
    for (const char* file : {"in.dec.pid", "in.dec.child"}) {
        pid_t pid = std::stoi(readFile(dir.file(file)));
        bool gone = false;
        for (int i = 0; i < 50 && !gone; ++i) {
            gone = kill(pid, 0) != 0;
            if (!gone) usleep(100000);
        }
        EXPECT_TRUE(gone) << file;
    }
}

// ---- Ending tarvik while its solver runs ----

// A process as /proc shows it: its parent, its start time (which tells it apart from a later
// process of the same number), its state and the CPU time it used.
struct ProcessInfo {
    std::string        name;  // The program's name, as the kernel keeps it.
    pid_t              pid = 0, parent = 0;
    unsigned long long start = 0, ticks = 0;
    char               state = '?';
};

std::optional<ProcessInfo> processInfo(pid_t pid) {
    std::string text = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    ProcessInfo p;
    p.name = text.substr(open + 1, close - open - 1);
    p.pid = pid;
    std::string skip;
    unsigned long long utime = 0, stime = 0;
    fields >> p.state >> p.parent;
    for (int i = 0; i < 9; ++i) fields >> skip;  // Group, session, terminal, ..., major faults.
    fields >> utime >> stime;
    for (int i = 0; i < 6; ++i) fields >> skip;  // Children's times, priority, nice, threads, alarm.
    fields >> p.start;
    if (!fields) return std::nullopt;
    p.ticks = utime + stime;
    return p;
}

// Every live process below root, with its depth (1 for a child).
std::vector<std::pair<ProcessInfo, int>> descendants(pid_t root) {
    std::map<pid_t, std::vector<ProcessInfo>> children;
    for (const std::string& name : listing("/proc"))
        if (name.find_first_not_of("0123456789") == std::string::npos)
            if (auto p = processInfo(std::stoi(name)); p && p->state != 'Z') children[p->parent].push_back(*p);
    std::vector<std::pair<ProcessInfo, int>> out;
    std::vector<std::pair<pid_t, int>> todo = {{root, 0}};
    while (!todo.empty()) {
        auto [pid, depth] = todo.back();
        todo.pop_back();
        for (const ProcessInfo& c : children[pid]) {
            out.push_back({c, depth + 1});
            todo.push_back({c.pid, depth + 1});
        }
    }
    return out;
}

bool stillRunning(const ProcessInfo& p) {
    auto now = processInfo(p.pid);
    return now && now->start == p.start && now->state != 'Z' && now->state != 'X';
}

// Waits for a killed process to go; a loaded machine may take a while to run the killer.
bool goneSoon(const ProcessInfo& p) {
    for (int i = 0; i < 2000 && stillRunning(p); ++i) usleep(10000);
    return !stillRunning(p);
}

// Starts program with args in dir, standard output and error to files there, with the default
// action for the signals a caller ends it with, and dir as its TMPDIR: what a program killed
// outright leaves goes with dir.
pid_t startIn(const std::string& dir, const std::string& program, const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    if (chdir(dir.c_str()) != 0 || setenv("TMPDIR", dir.c_str(), 1) != 0) _exit(126);
    int out = open("out", O_WRONLY | O_CREAT | O_TRUNC, 0600), err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// tarvik is ended while its solver works: by a signal to tarvik alone (a caller's time limit, an
// interrupt), or by SIGKILL to tarvik alone, which it cannot answer. ready says from the
// processes below tarvik that the solver is at work. Then no process that was below tarvik
// survives it, and nothing more reaches its output; after a signal tarvik can answer, nothing of
// its temporaries is left either (beside the input, only the files of its input and output).
void endTarvikWhileSolving(const std::string& program, const std::string& input, const std::vector<std::string>& domain,
                           bool (*ready)(const std::vector<std::pair<ProcessInfo, int>>&)) {
    for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        support::TempDir dir("tarvik-e2e-kill");
        writeFile(dir.file("in"), input);
        std::vector<std::string> args = {"in"};
        args.insert(args.end(), domain.begin(), domain.end());
        pid_t tarvik = startIn(dir.path(), program, args);
        ASSERT_GT(tarvik, 0);
        std::vector<std::pair<ProcessInfo, int>> below;
        int status = 0;
        bool ended = false;
        while (!ended && !ready(below = descendants(tarvik))) {
            ended = waitpid(tarvik, &status, WNOHANG) == tarvik;
            usleep(10000);
        }
        ASSERT_FALSE(ended) << "tarvik ended before its solver was at work: " << readFile(dir.file("out"));
        ASSERT_EQ(kill(tarvik, sig), 0);
        ASSERT_EQ(waitpid(tarvik, &status, 0), tarvik);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        for (const auto& [p, depth] : below) EXPECT_TRUE(goneSoon(p)) << "process " << p.pid << " at depth " << depth;
        for (const auto& [p, depth] : below)
            if (stillRunning(p)) kill(p.pid, SIGKILL);  // Not left to run after a failure.
        EXPECT_EQ(readFile(dir.file("out")), "");
        if (sig != SIGKILL)
            for (const std::string& name : listing(dir.path()))
                EXPECT_TRUE(name == "in" || name == "in.dec" || name == "in.form" || name == "out" || name == "err")
                    << "left in TMPDIR: " << name;
    }
}

// A stand-in solver that starts a process of its own, which would print an answer much later.
TEST(TarvikEnds, ItsSolversGroupGoesWithIt) {
    ScriptFolder slow("#!/bin/sh\n(sleep 60; echo '+NO Solution:') &\nwait\n");
    endTarvikWhileSolving(slow.tarvikCopy, "x>=1\n", {"0", "0", "1"}, [](const auto& below) {
        return std::any_of(below.begin(), below.end(), [](const auto& p) { return p.second >= 3; });
    });
}

// The real script and solver on a problem that takes them long: x·y·z = 1000003 (a prime) with
// x + y + z <= 3000 over 0..1500. The solver is at work once a program other than a shell runs
// below the script, or once a process below tarvik (a program that solves in its own process)
// has used a tenth of a second of CPU time.
TEST(TarvikEnds, ItsRealSolverGoesWithIt) {
    endTarvikWhileSolving(TARVIK_EXE, "x.y.z = 1000003\nx + y + z <= 3000\n", {"0", "0", "1500"}, [](const auto& below) {
        return std::any_of(below.begin(), below.end(), [](const auto& p) {
            return (p.second >= 2 && p.first.name != "sh" && p.first.name != "dash") || p.first.ticks >= 10;
        });
    });
}

// A termination signal while tarvik writes its benchmark leaves nothing of it beside the input.
// The input is a named pipe the test keeps open: tarvik has written part of its formula file
// and waits for more lines when the signal comes.
TEST(TarvikEnds, WhileWritingItLeavesNoPartialFile) {
    std::string lines;
    for (int i = 1; i <= 20000; ++i) lines += "x.y <= " + std::to_string(i) + "\n";  // Far more than tarvik buffers.
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        support::TempDir dir("tarvik-e2e-kill");
        ASSERT_EQ(mkfifo(dir.file("in").c_str(), 0600), 0);
        pid_t tarvik = startIn(dir.path(), TARVIK_EXE, {"in", "0", "0", "3"});
        ASSERT_GT(tarvik, 0);
        const int pipe = open(dir.file("in").c_str(), O_WRONLY);  // Once tarvik has opened it.
        ASSERT_GE(pipe, 0);
        ASSERT_EQ(write(pipe, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        auto partial = [&] {
            for (const std::string& name : listing(dir.path())) {
                struct stat st {};
                if (name.starts_with("in.form.") && stat(dir.file(name).c_str(), &st) == 0 && st.st_size > 0) return true;
            }
            return false;
        };
        for (int i = 0; i < 6000 && !partial(); ++i) usleep(10000);
        EXPECT_TRUE(partial()) << "no formula file being written";
        ASSERT_EQ(kill(tarvik, sig), 0);
        int status = 0;
        ASSERT_EQ(waitpid(tarvik, &status, 0), tarvik);
        close(pipe);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(readFile(dir.file("out")), "");
        EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"in", "out", "err"}));
    }
}

// ---- Equisatisfiability against brute force ----

struct Monomial {
    mpq_class                                coef;
    std::vector<std::pair<std::string, int>> factors;  // As written; a name may repeat.
};

struct Constraint {
    std::vector<Monomial> left, right;
    std::string           rel;
};

std::string text(const mpq_class& q) {
    return q.get_den() == 1 ? q.get_num().get_str() : q.get_num().get_str() + "/" + q.get_den().get_str();
}

std::string writeSide(const std::vector<Monomial>& side) {
    if (side.empty()) return "0";
    std::string s;
    for (std::size_t i = 0; i < side.size(); ++i) {
        const Monomial& m = side[i];
        if (i) s += " + ";
        if (m.coef < 0) s += "-";
        mpq_class a = abs(m.coef);
        std::string body;
        if (a != 1 || m.factors.empty()) body = text(a);
        for (const auto& [v, e] : m.factors) {
            if (!body.empty()) body += ".";
            body += v + (e > 1 ? "^" + std::to_string(e) : "");
        }
        s += body;
    }
    return s;
}

mpq_class value(const std::vector<Monomial>& side, const std::map<std::string, mpq_class>& at) {
    mpq_class sum = 0;
    for (const Monomial& m : side) {
        mpq_class p = m.coef;
        for (const auto& [v, e] : m.factors)
            for (int i = 0; i < e; ++i) p *= at.at(v);
        sum += p;
    }
    return sum;
}

bool holds(const Constraint& c, const std::map<std::string, mpq_class>& at) {
    mpq_class l = value(c.left, at), r = value(c.right, at);
    if (c.rel == ">=") return l >= r;
    if (c.rel == "<=") return l <= r;
    if (c.rel == ">") return l > r;
    if (c.rel == "<") return l < r;
    return l == r;
}

std::vector<Constraint> randomConstraints(std::mt19937& rng, const std::vector<std::string>& vars, int maxDegree) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const mpq_class coefs[] = {mpq_class(1), mpq_class(2), mpq_class(3), mpq_class(1, 2), mpq_class(3, 2)};
    const char* rels[] = {">=", "<=", ">", "<", "="};
    std::vector<Constraint> cs(1 + pick(3));
    for (Constraint& c : cs) {
        c.rel = rels[pick(5)];
        for (auto* side : {&c.left, &c.right}) {
            int count = (side == &c.left ? 1 : 0) + pick(3);
            for (int i = 0; i < count; ++i) {
                Monomial m;
                m.coef = coefs[pick(5)] * (pick(3) == 0 ? -1 : 1);
                int degree = pick(maxDegree + 1);  // 0 is a constant
                while (degree > 0) {
                    int e = 1 + pick(std::min(degree, 3));
                    m.factors.emplace_back(vars[pick(static_cast<int>(vars.size()))], e);
                    degree -= e;
                }
                side->push_back(m);
            }
        }
    }
    return cs;
}

// Assignments of every variable, in order, while f returns false; true when f accepted one.
template <class F>
bool anyAssignment(const std::vector<std::string>& vars, const std::vector<mpq_class>& domain, F f) {
    std::vector<std::size_t> index(vars.size(), 0);
    std::map<std::string, mpq_class> at;
    for (;;) {
        for (std::size_t i = 0; i < vars.size(); ++i) at[vars[i]] = domain[index[i]];
        if (f(at)) return true;
        std::size_t i = 0;
        while (i < vars.size() && ++index[i] == domain.size()) index[i++] = 0;
        if (i == vars.size()) return false;
    }
}

// The printed solution: "+SOLUTION:", then "+name=value" lines, then "-".
bool readSolution(const std::string& out, std::map<std::string, mpq_class>& at, std::string& problem) {
    std::istringstream in(out);
    std::string line;
    if (!std::getline(in, line) || line != "+SOLUTION:") return false;
    while (std::getline(in, line) && line != "-") {
        std::size_t eq = line.find('=');
        if (line.empty() || line[0] != '+' || eq == std::string::npos) {
            problem = "bad line " + line;
            return true;
        }
        at[line.substr(1, eq - 1)] = mpq_class(line.substr(eq + 1));
        at[line.substr(1, eq - 1)].canonicalize();
    }
    if (line != "-") problem = "no closing line";
    return true;
}

struct RandomInput {
    std::vector<std::string> vars;
    std::vector<Constraint>  cs;
};
using InputMaker = std::function<RandomInput(std::mt19937&)>;

// Each of rounds inputs that make gives has a solution exactly when brute force finds one, and
// the solution printed is one.
void checkEquisatisfiable(const std::vector<std::string>& domainArgs, const std::vector<mpq_class>& domain,
                          unsigned seed, int rounds, const InputMaker& make) {
    std::mt19937 rng(seed);
    int solved = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto [vars, cs] = make(rng);
        std::string input;
        for (const Constraint& c : cs) input += writeSide(c.left) + " " + c.rel + " " + writeSide(c.right) + "\n";

        const bool exists = anyAssignment(vars, domain, [&](const auto& at) {
            return std::all_of(cs.begin(), cs.end(), [&](const Constraint& c) { return holds(c, at); });
        });

        support::TempDir dir("tarvik-e2e");
        Outcome r = tarvikOn(dir, input, domainArgs);
        std::map<std::string, mpq_class> at;
        std::string problem;
        const bool found = readSolution(r.out, at, problem);
        ASSERT_EQ(found, exists) << input << r.out << r.err;
        ASSERT_EQ(problem, "") << input << r.out;
        if (!found) continue;
        ++solved;
        for (const auto& [v, q] : at) {
            ASSERT_TRUE(std::find(vars.begin(), vars.end(), v) != vars.end()) << input << r.out;
            ASSERT_TRUE(std::find(domain.begin(), domain.end(), q) != domain.end()) << input << r.out;
        }
        // A variable the benchmark leaves out occurs only in constraints true everywhere.
        for (const auto& v : vars)
            if (!at.count(v)) at[v] = domain.front();
        for (const Constraint& c : cs) ASSERT_TRUE(holds(c, at)) << input << r.out;
    }
    // The generator must give both answers, or the comparison proves little.
    EXPECT_GT(solved, rounds / 10);
    EXPECT_LT(solved, rounds - rounds / 10);
}

// Random constraints over two to four of the variables a, b, c and d.
void checkEquisatisfiable(const std::vector<std::string>& domainArgs, const std::vector<mpq_class>& domain,
                          unsigned seed, int rounds, int maxDegree = 4) {
    checkEquisatisfiable(domainArgs, domain, seed, rounds, [maxDegree](std::mt19937& rng) {
        const std::vector<std::string> names = {"a", "b", "c", "d"};
        std::vector<std::string> vars(names.begin(), names.begin() + 2 + static_cast<int>(rng() % 3));
        std::vector<Constraint> cs = randomConstraints(rng, vars, maxDegree);
        return RandomInput{std::move(vars), std::move(cs)};
    });
}

// A name may hold "-" and "s_" (the prefix of every variable in the benchmark): names that group
// the letters a, b, c (and d) into runs joined by "-s_" name the one product of those letters in
// many ways, as a·b-s_c and a-s_b·c, each different and all reading alike once joined. Two such
// products, with one power on the last name, are compared with constants; random constraints
// over their names join them.
RandomInput productsReadingAlike(std::mt19937& rng) {
    const char* letters[] = {"a", "b", "c", "d"};
    const std::size_t n = 3 + rng() % 2;
    const int power = 1 + static_cast<int>(rng() % 2);
    const mpq_class constants[] = {mpq_class(0), mpq_class(1), mpq_class(2), mpq_class(1, 2)};
    const char* rels[] = {">=", "<=", ">", "<", "="};
    RandomInput in;
    for (int product = 0; product < 2; ++product) {
        Monomial m{mpq_class(1 + static_cast<int>(rng() % 2)), {}};
        std::string name;
        for (std::size_t i = 0; i < n; ++i) {
            name += (name.empty() ? "" : "-s_") + std::string(letters[i]);
            if (i + 1 < n && rng() % 2) continue;
            m.factors.emplace_back(name, i + 1 == n ? power : 1);
            if (std::find(in.vars.begin(), in.vars.end(), name) == in.vars.end()) in.vars.push_back(name);
            name.clear();
        }
        in.cs.push_back(Constraint{{m}, {Monomial{constants[rng() % 4], {}}}, rels[rng() % 5]});
    }
    for (Constraint& c : randomConstraints(rng, in.vars, 3)) in.cs.push_back(std::move(c));
    return in;
}

std::vector<mpq_class> values(std::initializer_list<const char*> texts) {
    std::vector<mpq_class> v;
    for (const char* t : texts) {
        v.emplace_back(t);
        v.back().canonicalize();
    }
    return v;
}

TEST(TarvikEquisatisfiable, BooleanRange) { checkEquisatisfiable({"0", "0", "1"}, values({"0", "1"}), 1, 60); }
TEST(TarvikEquisatisfiable, BooleanList) { checkEquisatisfiable({"1", "1", "0"}, values({"0", "1"}), 2, 60); }
TEST(TarvikEquisatisfiable, ZeroToTwo) { checkEquisatisfiable({"1", "0", "1", "2"}, values({"0", "1", "2"}), 3, 60); }
TEST(TarvikEquisatisfiable, MinusTwoToTwo) {
    checkEquisatisfiable({"0", "-2", "2"}, values({"-2", "-1", "0", "1", "2"}), 4, 60);
}
TEST(TarvikEquisatisfiable, ListWithFractions) {
    checkEquisatisfiable({"1", "0", "1/2", "1", "3/2", "2"}, values({"0", "1/2", "1", "3/2", "2"}), 5, 60);
}
TEST(TarvikEquisatisfiable, NegativeListWithFractions) {
    checkEquisatisfiable({"1", "-1", "-1/2", "0", "1/3", "2"}, values({"-1", "-1/2", "0", "1/3", "2"}), 6, 60);
}
TEST(TarvikEquisatisfiable, FractionsBelowOne) {
    checkEquisatisfiable({"1", "1/2", "2/3"}, values({"1/2", "2/3"}), 7, 60);
}
// Longer products with powers take the partial-product paths of the linearisation.
TEST(TarvikEquisatisfiable, HigherDegrees) {
    checkEquisatisfiable({"1", "0", "1", "2"}, values({"0", "1", "2"}), 9, 50, 7);
    checkEquisatisfiable({"0", "-1", "2"}, values({"-1", "0", "1", "2"}), 10, 50, 7);
}
TEST(TarvikEquisatisfiable, NumeratorsOverADenominator) {
    checkEquisatisfiable({"2", "-2", "4", "2"}, values({"-1", "-1/2", "0", "1/2", "1", "3/2", "2"}), 8, 40);
}
TEST(TarvikEquisatisfiable, ProductsOfNamesReadingAlikeJoined) {
    struct Case {
        std::vector<std::string> args;
        std::vector<mpq_class>   domain;
    };
    const Case cases[] = {
        {{"0", "0", "1"}, values({"0", "1"})},
        {{"1", "0", "1", "2"}, values({"0", "1", "2"})},
        {{"0", "-1", "1"}, values({"-1", "0", "1"})},
        {{"1", "0", "1/2", "1"}, values({"0", "1/2", "1"})},
        {{"2", "0", "2", "2"}, values({"0", "1/2", "1"})},
    };
    unsigned seed = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
        checkEquisatisfiable(c.args, c.domain, seed++, 40, productsReadingAlike);
    }
}

// Ranges whose ends decide which clauses are written: 1 as the largest value after negative
// ones, only negative values, only values above 1, and a single value.
TEST(TarvikEquisatisfiable, RangeEnds) {
    struct Case {
        std::vector<std::string> args;
        std::vector<mpq_class>   domain;
        int                      maxDegree;
    };
    const Case cases[] = {
        {{"0", "-1", "1"}, values({"-1", "0", "1"}), 4},
        {{"0", "-2", "1"}, values({"-2", "-1", "0", "1"}), 6},
        {{"2", "-2", "1", "2"}, values({"-1", "-1/2", "0", "1/2"}), 4},
        {{"2", "-1", "2", "2"}, values({"-1/2", "0", "1/2", "1"}), 4},
        {{"0", "-3", "-1"}, values({"-3", "-2", "-1"}), 4},
        {{"0", "2", "3"}, values({"2", "3"}), 4},
        {{"1", "-1", "1"}, values({"-1", "1"}), 6},
    };
    unsigned seed = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        checkEquisatisfiable(c.args, c.domain, seed++, 40, c.maxDegree);
    }
}

}  // namespace
