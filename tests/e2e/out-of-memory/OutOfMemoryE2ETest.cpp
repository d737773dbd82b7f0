// Every program of the suite run under a cap on its memory (ulimit -v, address space, or ulimit -d,
// data) on an input that needs far more than the cap, in the phase the case names: the run ends
// with the program's one line on the error stream and its documented exit code, never by a signal
// or with "terminate called". No time limit is set, so nothing races the memory: each input runs
// out of it within seconds whatever the machine's speed.

#include <gtest/gtest.h>

#include <gmpxx.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

const std::string bin = BIN_DIR;
const std::string examples = EXAMPLES_DIR;

// x0 >= 1 and x{i+1} = K·x{i} with K = 2^4000, for 1,000 unknowns: any model holds numbers of up
// to 4,000,000 bits, half a gigabyte of them together; the text is 1.2 MB. As an SMT-LIB 2 script,
// or as the SMT-LIB 1 benchmark tarvik would write, in its declarations and its formula.
std::string chainScript() {
    const std::string k = mpz_class(mpz_class(1) << 4000).get_str();
    std::string s = "(set-option :print-success false)\n(set-logic QF_LIA)\n";
    for (int i = 0; i < 1000; ++i) s += "(declare-fun x" + std::to_string(i) + " () Int)\n";
    s += "(assert (>= x0 1))\n";
    for (int i = 0; i + 1 < 1000; ++i)
        s += "(assert (= x" + std::to_string(i + 1) + " (* " + k + " x" + std::to_string(i) + ")))\n";
    return s + "(check-sat)\n(get-value (x0))\n";
}

std::string chainDeclarations() {
    std::string s = "(benchmark chain\n:logic QF_LIA\n";
    for (int i = 0; i < 1000; ++i) s += ":extrafuns ((x" + std::to_string(i) + " Int))\n";
    return s;
}

std::string chainFormula() {
    const std::string k = mpz_class(mpz_class(1) << 4000).get_str();
    std::string s = ":formula\n(and\n(>= x0 1)\n";
    for (int i = 0; i + 1 < 1000; ++i) s += "(= x" + std::to_string(i + 1) + " (* " + k + " x" + std::to_string(i) + "))\n";
    return s + ")\n)\n";
}

// A rewrite system of 300,000 rules, 10 MB: the prover's reading needs some 700 MB for it.
std::string manyRules() {
    std::string s = "(VAR x y)\n(RULES\n";
    for (int i = 0; i < 300000; ++i)
        s += "f" + std::to_string(i) + "(s(x),y) -> f" + std::to_string(i + 1) + "(x,s(y))\n";
    return s + ")\n";
}

// A theory whose model of size 2 the finder's z3 finds at once.
std::string involution() { return "formulas(assumptions).\nf(x) != x.\nf(f(x)) = x.\nend_of_list.\n"; }

// 400 MB of the letter a, from a pipe: one word that no reader can hold under the caps below.
const std::string endlessWord = "head -c 400000000 /dev/zero | tr '\\0' a";

struct Case {
    std::string name;
    std::string line;                // Run by sh in the case's folder: $BIN is the programs' folder,
                                     // $EXAMPLES the examples'.
    std::vector<std::pair<std::string, std::string (*)()>> files;  // Put in the folder first.
    int code;
    std::string error;               // The whole error stream.
    std::string output;              // The whole standard output.
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class OutOfMemory : public testing::TestWithParam<Case> {};

TEST_P(OutOfMemory, EndsWithTheProgramsLineAndExitCode) {
    const Case& c = GetParam();
    support::TempDir folder("out-of-memory-e2e-");
    for (const auto& [name, make] : c.files) {
        std::ofstream(folder.file(name), std::ios::binary) << make();
    }
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(240);  // A guard only: each run ends within seconds.
    options.errorOutput = support::Sink::capture();
    options.temporaryFolder = folder.path();
    const std::vector<std::string> args = {"-c", "cd \"$1\" && BIN=\"$2\" && EXAMPLES=\"$3\" && " + c.line, "sh",
                                           folder.path(), bin, examples};
    const support::ProcessResult r = support::runProcess("/bin/sh", args, options);
    ASSERT_TRUE(r.exited()) << "signal " << r.signal << "\n" << r.errorOutput;
    EXPECT_EQ(r.errorOutput, c.error);
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OutOfMemory,
    testing::Values(
        // sindralNIA: the numbers of the check run out in GMP's allocation, under either cap; the
        // reading of a script or a benchmark runs out in a word of its own.
        Case{"SindralScriptCheckUnderAddressSpaceCap", "ulimit -v 400000 && exec \"$BIN/sindralNIA\" -file chain.smt2",
             {{"chain.smt2", chainScript}}, 2, "out of dynamic memory while checking satisfiability\n", ""},
        Case{"SindralScriptCheckUnderDataCap", "ulimit -d 300000 && exec \"$BIN/sindralNIA\" -file chain.smt2",
             {{"chain.smt2", chainScript}}, 2, "out of dynamic memory while checking satisfiability\n", ""},
        Case{"SindralBenchmarkCheckUnderAddressSpaceCap",
             "cat chain.dec chain.form > chain.smt && ulimit -v 400000 && exec \"$BIN/sindralNIA\" -smtlib 1 -file chain.smt",
             {{"chain.dec", chainDeclarations}, {"chain.form", chainFormula}}, 2,
             "out of dynamic memory while checking satisfiability\n", ""},
        Case{"SindralScriptReading",
             "{ printf '(declare-fun '; " + endlessWord + "; } | { ulimit -v 200000 && exec \"$BIN/sindralNIA\"; }", {}, 2,
             "out of dynamic memory while reading the input\n", ""},
        Case{"SindralBenchmarkReading",
             "{ printf '(benchmark b :logic QF_LIA :extrafuns (('; " + endlessWord +
                 "; } | { ulimit -v 200000 && exec \"$BIN/sindralNIA\" -smtlib 1; }",
             {}, 2, "out of dynamic memory while reading the input\n", ""},
        // The solver script tarvik runs: its own reading, and its solver running out.
        Case{"SolverScriptReading",
             "mkfifo form && { { printf ':formula (and '; " + endlessWord +
                 "; } > form & } && ulimit -v 150000 && exec \"$BIN/callyices.sh\" chain.dec form",
             {{"chain.dec", chainDeclarations}}, 1, "callyices.sh: out of memory\n", ""},
        Case{"SolverScriptsSolverCheck", "ulimit -v 400000 && exec \"$BIN/callyices.sh\" chain.dec chain.form",
             {{"chain.dec", chainDeclarations}, {"chain.form", chainFormula}}, 1,
             "callyices.sh: sindralNIA did not decide the benchmark (out of dynamic memory while checking satisfiability)\n",
             ""},
        // tarvik: a line too long for memory, and its script's solver running out on a benchmark
        // that needs over 700 MB.
        Case{"TarvikReading",
             "mkfifo in && { " + endlessWord + " > in & } && ulimit -v 200000 && exec \"$BIN/tarvik\" in 0 0 3", {}, 255,
             "tarvik: out of memory\n", ""},
        Case{"TarvikSolverCheck",
             "cp \"$EXAMPLES/products.txt\" products.txt && ulimit -v 300000 && exec \"$BIN/tarvik\" products.txt 0 0 30000", {}, 1,
             "callyices.sh: sindralNIA did not decide the benchmark (out of dynamic memory while checking satisfiability)\n",
             ""},
        // A benchmark of 9 MB: the solver script holds it in some 40 MB, well inside the cap, and
        // hands it to its solver, which reads it and runs out in the check.
        Case{"TarvikWideDomainSolverCheck",
             "cp \"$EXAMPLES/products.txt\" products.txt && ulimit -v 250000 && exec \"$BIN/tarvik\" products.txt 0 0 100000", {}, 1,
             "callyices.sh: sindralNIA did not decide the benchmark (out of dynamic memory while checking satisfiability)\n",
             ""},
        Case{"CorvaneReading", "ulimit -v 300000 && exec \"$BIN/corvane\" -i rules.trs", {{"rules.trs", manyRules}}, 1,
             "corvane: out of memory\n", ""},
        Case{"QuarmUnderAddressSpaceCap",
             "ulimit -v 400000 && exec \"$BIN/quarm\" -i \"$EXAMPLES/quarm/lists.maude\" -p \"$EXAMPLES/quarm/lists.prop\" --ns=4 --Nf=3 -b 50 -t 5",
             {}, 1, "quarm: out of memory (the address space is capped at 400000 KB)\n", ""},
        // The finder's z3 cannot make its context under such a cap.
        Case{"ModelFinderContext", "ulimit -v 60000 && exec \"$BIN/mace4\" -c -f theory.in", {{"theory.in", involution}}, 1,
             "mace4: out of memory\n", ""},
        // The stand-ins of the model finder's formatter and of the SMT solver in Yices's form.
        Case{"ModelFormatterReading", endlessWord + " | { ulimit -v 100000 && exec \"$BIN/interpformat\"; }", {}, 1,
             "interpformat: out of memory\n", ""},
        Case{"YicesStandInReading", endlessWord + " | { ulimit -v 200000 && exec \"$BIN/yices-smt2\"; }", {}, 1,
             "yices-smt2: out of memory\n", ""}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Systems whose reading and printing come close to a cap: wherever the memory runs out, while
// terms, documents or proofs are built or freed, the prover prints its one line and exit code 1,
// or its whole answer. The caps are those at which the destructors' own allocations used to end
// the run with "terminate called after throwing an instance of 'std::bad_alloc'": for the 30,000
// rules of the reproducer in the reading, for the 20,000 others in the printing.
// (Where the caps reach solvers, see solverCalls below.)
std::string rulesOfTwoCalls() {
    std::string s = "(VAR x y)\n(RULES\n";
    for (int i = 0; i < 30000; ++i) s += "f" + std::to_string(i) + "(x,y) -> g(h(x,y),h(y,x))\n";
    return s + ")\n";
}

std::string chainOfRules() {
    std::string s = "(VAR x y)\n(RULES\n";
    for (int i = 0; i < 20000; ++i)
        s += "f" + std::to_string(i) + "(s(x),y) -> f" + std::to_string(i + 1) + "(x,s(y))\n";
    return s + ")\n";
}

// A system whose processors call sindralNIA and the solver script, which run out of memory under
// the prover's cap: each such solver fails and gives no answer, and its line is not passed on to
// the prover's error stream, which ends with one line or none.
std::string solverCalls() {
    return "(VAR x)\n(RULES\n  f(tt, x) -> f(h(x), s(x))\n  h(s(x)) -> h(x)\n  h(0) -> tt\n)\n";
}

// Twenty copies of the logarithm by division: each copy's steps call tarvik alike, so most calls
// are answered from the runs remembered, each still with a folder of its own for its input. Near
// the cap such a folder's removal found no memory and the folder stayed, one per call.
std::string twentyLogarithms() {
    std::string s = "(VAR x y)\n(RULES\n";
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i), m = "minus" + n, q = "quot" + n, l = "log" + n, z = "z" + n;
        auto succ = [&](const std::string& t) { return "s" + n + "(" + t + ")"; };
        s += m + "(x," + z + ") -> x\n" + m + "(" + succ("x") + "," + succ("y") + ") -> " + m + "(x,y)\n";
        s += q + "(" + z + "," + succ("y") + ") -> " + z + "\n";
        s += q + "(" + succ("x") + "," + succ("y") + ") -> " + succ(q + "(" + m + "(x,y)," + succ("y") + ")") + "\n";
        s += l + "(" + succ(z) + ") -> " + z + "\n";
        s += l + "(" + succ(succ("x")) + ") -> " + succ(l + "(" + succ(q + "(x," + succ(succ(z)) + ")") + ")") + "\n";
    }
    return s + ")\n";
}

// One rule whose left side is a tower 30,000 deep, as a system and as a module: the reading needs
// more stack than an eighth of the caps below gives it, and where it runs out that is memory, not
// a fault of the file.
std::string tower(int depth) {
    std::string t;
    for (int i = 0; i < depth; ++i) t += "s(";
    t += "x";
    return t + std::string(depth, ')');
}
std::string deepSystem() { return "(VAR x)\n(RULES\n a(" + tower(30000) + ") -> b(x)\n)\n"; }
std::string deepModule() {
    return "mod DEEP is\n sort S .\n ops a b s : S -> S .\n var x : S .\n rl a(" + tower(30000) + ") => b(x) .\nendm\n";
}

std::vector<long> capsFrom(long from, long to, long step) {
    std::vector<long> caps;
    for (long cap = from; cap <= to; cap += step) caps.push_back(cap);
    return caps;
}

struct Sweep {
    std::string name;
    std::string (*rules)();
    std::vector<long> caps;  // KB of address space.
    std::string file = "rules.trs";
};

void PrintTo(const Sweep& s, std::ostream* out) { *out << s.name; }

class CorvaneUnderCaps : public testing::TestWithParam<Sweep> {};

TEST_P(CorvaneUnderCaps, OutOfMemoryOrTheWholeAnswer) {
    const Sweep& c = GetParam();
    support::TempDir folder("out-of-memory-e2e-");
    std::ofstream(folder.file(c.file), std::ios::binary) << c.rules();
    auto run = [&](long cap) {
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(240);  // A guard only: each run ends within seconds.
        options.errorOutput = support::Sink::capture();
        options.temporaryFolder = folder.path();
        const std::string limit = cap > 0 ? "ulimit -v " + std::to_string(cap) + " && " : "";
        const std::vector<std::string> args = {"-c", "cd \"$1\" && " + limit + "exec \"$2/corvane\" -i \"$3\"", "sh",
                                               folder.path(), bin, c.file};
        support::ProcessResult r = support::runProcess("/bin/sh", args, options);
        // The folder is the run's TMPDIR: whatever ended the run, its temporaries are gone.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename() != c.file) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{}) << "left behind under ulimit -v " << cap;
        for (const std::string& name : left) std::filesystem::remove_all(folder.file(name));
        return r;
    };
    const support::ProcessResult whole = run(0);
    ASSERT_EQ(whole.exitCode, 0) << whole.errorOutput;
    ASSERT_EQ(whole.errorOutput, "");
    int outOfMemory = 0;
    for (long cap : c.caps) {
        SCOPED_TRACE("ulimit -v " + std::to_string(cap));
        const support::ProcessResult r = run(cap);
        ASSERT_TRUE(r.exited()) << "signal " << r.signal << "\n" << r.errorOutput;
        if (r.exitCode == 0) {
            EXPECT_EQ(r.output, whole.output);
            EXPECT_EQ(r.errorOutput, "");
            continue;
        }
        ++outOfMemory;
        EXPECT_EQ(r.errorOutput, "corvane: out of memory\n");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.output, "");
    }
    EXPECT_GT(outOfMemory, 0);  // The sweep reached the memory's end.
}

INSTANTIATE_TEST_SUITE_P(Sweeps, CorvaneUnderCaps,
                         testing::Values(Sweep{"ThirtyThousandRules", rulesOfTwoCalls, {203000, 205000, 209000, 212000, 216000}},
                                         Sweep{"ChainOfTwentyThousandRules", chainOfRules, {180000, 186000, 190000, 194000}},
                                         Sweep{"SolversOutOfMemory", solverCalls, {54000, 56000, 60000}},
                                         // From just above the loader's cap to where the answer is had.
                                         Sweep{"RememberedSolverCalls", twentyLogarithms, capsFrom(47000, 51000, 100)},
                                         Sweep{"DeepSystem", deepSystem, {150000, 250000, 400000}},
                                         Sweep{"DeepModule", deepModule, {150000, 250000, 400000}, "rules.maude"}),
                         [](const testing::TestParamInfo<Sweep>& info) { return info.param.name; });

// A program over a range of caps on an input that runs out of memory at many places of its work:
// each run ends with the answer of the run without a cap, or with one of the program's lines and
// its exit code and nothing on standard output, never by a signal, and leaves no temporary file.
struct Range {
    std::string name;
    std::string line;  // Run by sh in the case's folder with "ulimit -v CAP && exec " before it.
    std::vector<std::pair<std::string, std::string (*)()>> files;
    std::vector<long> caps;  // KB of address space.
    int code;
    std::vector<std::string> errors;  // The error streams that say memory ran out.
    std::vector<std::string> before = {""};  // What may stand on standard output then: the
                                             // responses made before the memory ran out.
};

void PrintTo(const Range& r, std::ostream* out) { *out << r.name; }

// x{i} + (i mod 5 + 1) <= x{i+1} for 3,000 unknowns, then get-value: the simplex's collections
// grow while the memory runs out, in the reading and all through the check.
std::string chainOfBounds() {
    std::string s = "(set-option :print-success false)\n(set-logic QF_LIA)\n";
    for (int i = 0; i < 3000; ++i) s += "(declare-fun x" + std::to_string(i) + " () Int)\n";
    for (int i = 0; i + 1 < 3000; ++i)
        s += "(assert (<= (+ x" + std::to_string(i) + " " + std::to_string(i % 5 + 1) + ") x" + std::to_string(i + 1) + "))\n";
    return s + "(assert (>= x0 0))\n(check-sat)\n(get-value (x0 x100 x2999))\n";
}

class ProgramUnderCaps : public testing::TestWithParam<Range> {};

TEST_P(ProgramUnderCaps, AnswerOrItsLineAtEveryCap) {
    const Range& c = GetParam();
    support::TempDir folder("out-of-memory-e2e-");
    for (const auto& [name, make] : c.files) std::ofstream(folder.file(name), std::ios::binary) << make();
    auto run = [&](long cap) {
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(60);  // A guard only: each run ends within a second.
        options.errorOutput = support::Sink::capture();
        options.temporaryFolder = folder.path();
        const std::string limit = cap > 0 ? "ulimit -v " + std::to_string(cap) + " && " : "";
        const std::vector<std::string> args = {"-c", "cd \"$1\" && BIN=\"$2\" && " + limit + "exec " + c.line, "sh",
                                               folder.path(), bin};
        return support::runProcess("/bin/sh", args, options);
    };
    const support::ProcessResult whole = run(0);
    ASSERT_TRUE(whole.exited());
    ASSERT_NE(whole.output, "");
    int outOfMemory = 0;
    for (long cap : c.caps) {
        SCOPED_TRACE("ulimit -v " + std::to_string(cap));
        const support::ProcessResult r = run(cap);
        ASSERT_TRUE(r.exited()) << "signal " << r.signal << "\n" << r.errorOutput;
        std::size_t left = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            left += std::none_of(c.files.begin(), c.files.end(), [&](const auto& f) { return entry.path().filename() == f.first; });
        EXPECT_EQ(left, 0u) << "temporaries left behind";
        if (r.exitCode == 127) continue;  // The loader, which a build's libraries may need more of.
        if (r.exitCode == whole.exitCode && r.errorOutput == whole.errorOutput) {
            EXPECT_EQ(r.output, whole.output);
            continue;
        }
        ++outOfMemory;
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), r.errorOutput), c.errors.end()) << r.errorOutput;
        EXPECT_NE(std::find(c.before.begin(), c.before.end(), r.output), c.before.end()) << r.output;
    }
    EXPECT_GT(outOfMemory, 0);  // The sweep reached the memory's end.
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ProgramUnderCaps,
    testing::Values(
        // Collections that grew while memory ran out were destroyed with slots never made, which
        // ended some of these runs with SIGSEGV or SIGABRT.
        Range{"SindralChainOfBounds", "\"$BIN/sindralNIA\" -file chain.smt2 -tlimit 20", {{"chain.smt2", chainOfBounds}},
              capsFrom(14000, 23000, 40), 2,
              {"out of dynamic memory while reading the input\n", "out of dynamic memory while checking satisfiability\n",
               "out of dynamic memory while writing the model\n"},
              {"", "sat\n"}},
        // z3 could not make its context over most of this range, and the finder used it.
        Range{"ModelFinder", "\"$BIN/mace4\" -c -f theory.in", {{"theory.in", involution}}, capsFrom(30000, 110000, 4000),
              1, {"mace4: out of memory\n"}}),
    [](const testing::TestParamInfo<Range>& info) { return info.param.name; });

// Each program under the caps just above the one its dynamic loader needs (which fails with its
// own message and exit code 127, before any of the program runs): memory runs out in the static
// initialisation, in main before its handlers are set, or when the exception itself finds no room,
// and the run ends with the program's one line and exit code, or answers as without a cap. The
// loader's cap is found by a scan, since it follows the build and the libraries.
struct Start {
    std::string name;
    std::string line;  // Run by sh in the case's folder with "ulimit -v CAP && exec " before it;
                       // $EXAMPLES is the examples' folder.
    std::vector<std::pair<std::string, std::string>> files;
    int code;
    std::string error;  // "{cap}" stands for the cap in KB.
    long span = 1500, step = 10;  // The caps above the loader's tried, in KB.
};

std::string withCap(std::string text, long cap) {
    for (std::size_t at; (at = text.find("{cap}")) != std::string::npos;) text.replace(at, 5, std::to_string(cap));
    return text;
}

void PrintTo(const Start& s, std::ostream* out) { *out << s.name; }

class StartUnderCaps : public testing::TestWithParam<Start> {};

TEST_P(StartUnderCaps, OutOfMemoryOrTheAnswer) {
    const Start& c = GetParam();
    support::TempDir folder("out-of-memory-e2e-");
    for (const auto& [name, text] : c.files) std::ofstream(folder.file(name), std::ios::binary) << text;
    auto run = [&](long cap) {
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(60);  // A guard only: each run takes milliseconds.
        options.errorOutput = support::Sink::capture();
        options.temporaryFolder = folder.path();
        const std::string limit = cap > 0 ? "ulimit -v " + std::to_string(cap) + " && " : "";
        const std::vector<std::string> args = {"-c", "cd \"$1\" && BIN=\"$2\" && EXAMPLES=\"$3\" && " + limit + "exec " + c.line,
                                               "sh", folder.path(), bin, examples};
        return support::runProcess("/bin/sh", args, options);
    };
    const support::ProcessResult whole = run(0);
    ASSERT_TRUE(whole.exited());
    // Far below, the loader cannot even start and the process ends by SIGSEGV, saying nothing.
    auto loaderFailed = [](const support::ProcessResult& r) {
        return r.exited() ? r.exitCode == 127 : r.signal == SIGSEGV && r.errorOutput.empty();
    };
    long cap = 2000;
    while (cap < 200000 && loaderFailed(run(cap))) cap += 100;
    ASSERT_LT(cap, 200000) << "the loader never got through";
    for (cap -= 100; loaderFailed(run(cap));) cap += 10;
    int outOfMemory = 0;
    for (long at = cap; at < cap + c.span; at += c.step) {
        SCOPED_TRACE("ulimit -v " + std::to_string(at));
        const support::ProcessResult r = run(at);
        ASSERT_TRUE(r.exited()) << "signal " << r.signal << "\n" << r.errorOutput;
        if (r.exitCode == 127) continue;  // The loader.
        if (r.exitCode == c.code && r.errorOutput == withCap(c.error, at)) {
            ++outOfMemory;
            EXPECT_EQ(r.output, "");
            continue;
        }
        EXPECT_EQ(r.exitCode, whole.exitCode) << r.errorOutput;
        EXPECT_EQ(r.output, whole.output);
        EXPECT_EQ(r.errorOutput, whole.errorOutput);
    }
    EXPECT_GT(outOfMemory, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StartUnderCaps,
    testing::Values(Start{"Corvane", "\"$BIN/corvane\" -i nats.trs",
                          {{"nats.trs", "(VAR x y)\n(RULES\nplus(0,y) -> y\nplus(s(x),y) -> s(plus(x,y))\n)\n"}}, 1,
                          "corvane: out of memory\n"},
                    Start{"Sindral", "\"$BIN/sindralNIA\" -file small.smt2",
                          {{"small.smt2", "(set-logic QF_LIA)\n(declare-fun x () Int)\n(assert (> x 2))\n(check-sat)\n"}}, 2,
                          "out of dynamic memory while reading the input\n"},
                    // Decided before the solver script would run.
                    Start{"Tarvik", "\"$BIN/tarvik\" none.txt 0 0 3", {{"none.txt", "0 > 0\n"}}, 255, "tarvik: out of memory\n"},
                    Start{"ModelFormatter", "\"$BIN/interpformat\" < empty", {{"empty", ""}}, 1, "interpformat: out of memory\n"},
                    // z3's library allocates while it is set up, before the finder's own code.
                    Start{"ModelFinder", "\"$BIN/mace4\" -c -f theory.in",
                          {{"theory.in", "formulas(assumptions).\np(a).\nend_of_list.\n"}}, 1, "mace4: out of memory\n"},
                    Start{"SolverScript", "\"$BIN/callyices.sh\" d.dec f.form",
                          {{"d.dec", ":extrafuns ((x Int))\n"}, {"f.form", "garbage\n"}}, 1, "callyices.sh: out of memory\n"},
                    // Up to where the report is had: on the way memory runs out before the heap is
                    // capped, and while the report is made.
                    Start{"Quarm", "\"$BIN/quarm\" -i \"$EXAMPLES/quarm/peano.maude\" -p \"$EXAMPLES/quarm/right-zero.prop\" -b 8",
                          {}, 1, "quarm: out of memory (the address space is capped at {cap} KB)\n", 2500, 50}),
    [](const testing::TestParamInfo<Start>& info) { return info.param.name; });

}  // namespace
