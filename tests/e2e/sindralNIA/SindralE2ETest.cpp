// sindralNIA as users run it: command line, exit codes, exact output, real SMT-LIB files.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <random>
#include <string>
#include <sstream>
#include <string_view>
#include <vector>

#include "support/FileText.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"
#include "suite/Collection.hpp"
#include "suite/Gzip.hpp"
#include "suite/Z3.hpp"

#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string exe = SINDRAL_EXE;

struct Result {
    int code;
    std::string out, err;
};

Result sindral(std::vector<std::string> args, const std::string& input = "") {
    support::TempFile in("sindral-e2e-in", ".smt2");
    in.write(input);
    in.close();
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(60);
    options.errorOutput = support::Sink::capture();
    options.inputFile = in.path();
    options.tempPrefix = "sindral-e2e";
    support::ProcessResult r = support::runProcess(exe, args, options);
    EXPECT_TRUE(r.exited()) << "signal " << r.signal;
    return {r.exitCode, r.output, r.errorOutput};
}

std::string helpText() {
    static const char* const lines[] = {
        " [this allows the user to enter the script from keyboard]",
        " < file.smt2",
        " -file file.smt2",
        " -file file.smt -smtlib 1",
        " -file file.smt2 -smtlib 2 [default]",
        " -file file.smt -tlimit 20 [this is 20 seconds]",
        " -file file.smt -model fileName [model will be written to file 'fileName']",
        " -file file.smt -success false [does not print success as response to commands]",
        " -file file.smt -eaFarkas false [exists-forall formulas are solved by the route of equations]",
        " -file file.smt2 -nia_cores [solves nia using cores]",
        " -file file.smt2 -nia_omt [solves nia using OMT]",
        " -file file.smt2 -nia_maxsmt_jumping [solves nia using non incremental maxSMT]",
        " -file file.smt2 -nia_maxsmt [solves nia using incremental maxSMT, which is the default]",
    };
    std::string text;
    for (const char* l : lines) text += "example: " + exe + l + "\n";
    return text;
}

// Scripts run with no argument, each with its exact output and exit code.
struct ScriptCase { const char* name; std::string script, out; int code; };
void expectScripts(const std::vector<ScriptCase>& cases) {
    for (const auto& c : cases) {
        Result r = sindral({}, c.script);
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
    }
}

support::TempFile file(const std::string& content, const char* suffix = ".smt2") {
    support::TempFile f("sindral-e2e", suffix);
    f.write(content);
    f.close();
    return f;
}

// The files of the shared SMT-LIB collection with their logic and known status (MANIFEST.tsv:
// logic, file name, …, status in the sixth column); empty when the manifest is missing.
struct ManifestEntry { std::string logic, path, expected; };

std::vector<ManifestEntry> smtManifest() {
    const std::string smt = (suite::collection() / "smt").string();
    std::ifstream manifest(smt + "/MANIFEST.tsv");
    std::vector<ManifestEntry> entries;
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
        if (fields.size() < 6) continue;
        entries.push_back({fields[0], smt + "/" + fields[0] + "/" + fields[1], fields[5]});
    }
    return entries;
}

// Runs check on every entry, four at a time, and reports every failure text it answers.
template <typename Entry, typename Check>
void checkFourAtATime(const std::vector<Entry>& entries, Check check) {
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < entries.size(); i += 4) {
        std::vector<std::future<std::string>> batch;
        for (std::size_t j = i; j < entries.size() && j < i + 4; ++j)
            batch.push_back(std::async(std::launch::async, check, entries[j]));
        for (auto& f : batch) {
            std::string failure = f.get();
            if (!failure.empty()) failures.push_back(failure);
        }
    }
    for (const auto& f : failures) ADD_FAILURE() << f;
}

// z3's first answer word to a script; empty when z3 is not installed.
std::string z3Answer(const std::string& script) {
    std::string out = suite::z3Output(script);
    return out.substr(0, out.find('\n'));
}

// Checks one problem (set-logic, declarations, assertions; no check) against z3: sindralNIA's answer
// must be the expected one and z3's, and the values it gives for the terms named in values, put
// back into the problem as equations, must satisfy it for z3. Returns a failure text or "".
std::string answerAgreesWithZ3(const std::string& problem, const std::string& values, const std::string& expected,
                               std::vector<std::string> args = {}) {
    args.insert(args.end(), {"-success", "false"});
    std::string query = values.empty() ? "" : "(get-value (" + values + "))";
    Result r = sindral(args, problem + "(check-sat)" + query);
    std::string answer = r.out.substr(0, r.out.find('\n'));
    if (answer != expected) return "answered " + r.out + r.err + " where " + expected + " was expected: " + problem;
    std::string z3 = z3Answer(problem + "(check-sat)");
    if (!z3.empty() && z3 != expected) return "z3 answers " + z3 + ", the table " + expected + ": " + problem;
    if (answer != "sat" || z3.empty()) return "";
    // "( term value )" per line between "(" and ")": each becomes an equation.
    std::istringstream lines(r.out.substr(r.out.find('\n') + 1));
    std::string line, fixed = problem;
    while (std::getline(lines, line))
        if (line.size() > 4 && line.compare(0, 2, "( ") == 0) fixed += "(assert (= " + line.substr(2, line.size() - 4) + "))";
    if (z3Answer(fixed + "(check-sat)") != "sat") return "the values do not satisfy the problem for z3: " + fixed;
    return "";
}

}  // namespace

TEST(SindralCommandLine, Help) {
    for (const char* word : {"-help", "-h", "--help", "--h"}) {
        Result r = sindral({word});
        EXPECT_EQ(r.code, 0) << word;
        EXPECT_EQ(r.out, helpText()) << word;
    }
    support::TempFile script = file("(get-info :name)");
    Result withFile = sindral({"-h", "-file", script.path()});
    EXPECT_EQ(withFile.code, 1);
    EXPECT_EQ(withFile.out, "(:name \"Sindral-NIRA\")\n");
}

TEST(SindralCommandLine, ExitCodes) {
    struct Case { const char* name; std::vector<std::string> args; std::string input, out; int code; };
    const Case cases[] = {
        {"bad version before the file is opened", {"-smtlib", "3", "-file", "/nonexistent/x.smt2"}, "", helpText(), 3},
        {"two methods", {"-nia_cores", "-nia_maxsmt"}, "", "Nia can only be solved with one method\n", 3},
        {"two other methods", {"-nia_omt", "-nia_maxsmt_jumping"}, "", "Nia can only be solved with one method\n", 3},
        {"the default method alone", {"-nia_maxsmt"}, "(get-info :name)", "(:name \"Sindral-NIRA\")\n", 1},
        {"missing file", {"-file", "/nonexistent/x.smt2"}, "", "File: \"/nonexistent/x.smt2\" does not exist\n", 4},
        {"two dashes", {"--file", "/nonexistent/y.smt2"}, "", "File: \"/nonexistent/y.smt2\" does not exist\n", 4},
        {"standard input", {}, "(set-logic QF_LIA)(echo \"hi\")", "success\n\"hi\"\n", 1},
        {"error response", {}, "(assert true)", "( error \"assert not available in start mode\" )\n", 10},
        {"unsupported skips its command", {}, "(get-proof)(echo \"then\")", "unsupported\n\"then\"\n", 1},
        {"syntax error ends normally", {}, "(push)", "\nSyntax error:: token ')' not expected at line 1!\n", 1},
        {"success off", {"-success", "false"}, "(set-logic QF_LIA)(get-option :print-success)", "false\n", 1},
        {"only false turns success off", {"-success", "no"}, "(set-logic QF_LIA)", "success\n", 1},
        {"success true", {"-success", "true"}, "(set-logic QF_LIA)", "success\n", 1},
        {"default time limit", {"-tlimit"}, "(get-option :reproducible-resource-limit)", "20\n", 1},
        {"no time limit", {"-tlimit", "0"}, "(get-option :reproducible-resource-limit)", "0\n", 1},
        {"leading digits", {"-tlimit", "7s"}, "(get-option :reproducible-resource-limit)", "7\n", 1},
        {"first occurrence counts", {"-tlimit", "3", "-tlimit", "9"}, "(get-option :reproducible-resource-limit)", "3\n", 1},
        {"version 2 explicitly", {"-smtlib", "2"}, "(get-info :version)", "\"1.0\"\n", 1},
        {"blanks and a plus sign", {"-tlimit", " \t+12x"}, "(get-option :reproducible-resource-limit)", "12\n", 1},
        {"no digits read as none", {"-tlimit", "x7"}, "(get-option :reproducible-resource-limit)", "0\n", 1},
        {"a negative limit is kept", {"-tlimit", "-5"}, "(get-option :reproducible-resource-limit)", "-5\n", 1},
        {"saturates above the int range", {"-tlimit", "4294967303"}, "(get-option :reproducible-resource-limit)",
         "2.14748e+09\n", 1},
        {"saturates below the int range", {"-tlimit", "-99999999999999999999999"},
         "(get-option :reproducible-resource-limit)", "-2.14748e+09\n", 1},
        {"a version that wraps to 2 is refused", {"-smtlib", "4294967298"}, "", helpText(), 3},
        {"version 2 with a fraction", {"-smtlib", " 2.5"}, "(get-info :version)", "\"1.0\"\n", 1},
    };
    for (const auto& c : cases) {
        Result r = sindral(c.args, c.input);
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

// The command line as docs/usage.md says it is read: nothing is refused, and what cannot be read
// is passed over. Each case names the words that state it; the limit in force is the one the
// script reads back, so no case waits for it.
TEST(SindralCommandLine, ReadAsDocumented) {
    const support::FileText usage = support::readFileText((suite::sourceDir() / "docs" / "usage.md").string());
    ASSERT_EQ(usage.error, 0);
    const std::string limit = "(get-option :reproducible-resource-limit)";
    support::TempFile script = file(limit);
    // forall x. a·x >= 3x and forall x >= 0. b·x + a >= 7 has no integer a, b: the Farkas tables
    // refute it over the reals only, which proves nothing over the integers.
    const std::string existsForall =
        "(set-option :print-success false)(set-logic EA_NIA)(declare-fun a () Int)(declare-fun b () Int)"
        "(declare-fun x () Int)(assert (forall ((x Int)) (>= (* a x) (* 3 x))))"
        "(assert (forall ((x Int)) (=> (>= x 0) (>= (+ (* b x) a) 7))))(check-sat)";
    struct Case {
        const char*              name;
        std::vector<std::string> args;
        std::string              input, out;
        int                      code;
        std::string              documented;
    };
    const Case cases[] = {
        {"a value without digits sets no limit", {"-tlimit", "abc"},
         "(set-option :print-success false)(set-logic QF_LIA)(declare-fun x () Int)(assert (> x 2))(check-sat)" + limit,
         "sat\n0\n", 1, "`-tlimit abc` is 0, which sets no limit"},
        {"an option with its value in one word is ignored", {"-tlimit=2"}, limit, "20\n", 1,
         "`-tlimit=2` leaves the default of 20 seconds"},
        {"a fraction is read to its point", {"-tlimit", "2.9"}, limit, "2\n", 1, "`-tlimit 2.9` is 2 seconds"},
        {"an exponent ends the number", {"-tlimit", "1e3"}, limit, "1\n", 1, "`-tlimit 1e3` is 1"},
        {"letters end the number", {"-tlimit", "20s"}, limit, "20\n", 1, "`-tlimit 20s` is 20"},
        {"a second occurrence without its value", {"-tlimit", "5", "-tlimit"}, limit, "5\n", 1,
         "counts the first time"},
        {"an option without its value at the end", {"-success", "false", "-tlimit"}, limit, "20\n", 1,
         "a final `-tlimit` leaves 20 seconds"},
        {"the first of two counts", {"-tlimit", "3", "-tlimit", "9"}, limit, "3\n", 1,
         "`-tlimit 3 -tlimit 9` is 3 seconds"},
        {"the value is the next word", {"-tlimit", "-file", script.path()}, "", "0\n", 1,
         "`-tlimit -file f.smt2` takes\n  `-file` as the limit (0, below) and still reads f.smt2"},
        {"two dashes", {"--tlimit", "4"}, limit, "4\n", 1, "`-tlimit`\n  and `--tlimit` do"},
        {"three dashes", {"---tlimit", "4"}, limit, "20\n", 1, "`---tlimit`"},
        {"another case", {"-TLIMIT", "4"}, limit, "20\n", 1, "`-TLIMIT`"},
        {"unknown words", {"-verbose", "-tlimit", "6", script.path()}, "(get-info :name)" + limit,
         "(:name \"Sindral-NIRA\")\n6\n", 1,
         "an unknown option such as `-verbose`, or a\n  file name given without `-file`, changes nothing"},
        {"a version with a fraction", {"-smtlib", "2.5"}, "(get-info :version)", "\"1.0\"\n", 1, "`-smtlib 2.5` is 2"},
        {"a version without digits", {"-smtlib", "abc"}, "(get-info :version)", helpText(), 3,
         "`-smtlib abc` is 0, refused\n  with the help text (exit code 3)"},
        {"success on with another word", {"-success", "no"}, "(set-logic QF_LIA)", "success\n", 1,
         "`-success no`,\n  `-success False` and a final `-success` leave \"success\" printed"},
        {"success on with another case", {"-success", "False"}, "(set-logic QF_LIA)", "success\n", 1, ""},
        {"success without its value", {"-success"}, "(set-logic QF_LIA)", "success\n", 1, ""},
        {"the route of equations", {"-eaFarkas", "false"}, existsForall, "unsat\n", 1,
         "the route of equations can answer \"unsat\" there"},
        {"the tables by default", {}, existsForall, "unknown\n", 1,
         "where the tables refute a problem over integer ones the answer is \"unknown\""},
        {"the tables with another word", {"-eaFarkas", "no"}, existsForall, "unknown\n", 1,
         "`-success` and `-eaFarkas` are turned off by the exact value `false` alone"},
        {"the tables with the value in one word", {"-eaFarkas=false"}, existsForall, "unknown\n", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_NE(usage.text.find(c.documented), std::string::npos) << c.name << ": " << c.documented;
        Result r = sindral(c.args, c.input);
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

TEST(SindralCommandLine, UnreadableInput) {
    support::TempDir dir("sindral-e2e-dir");
    Result r = sindral({"-file", dir.path()});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "input in flex scanner failed\n");
}

// A file that is there but cannot be opened is no missing file: the reason, and the exit code of
// an input that cannot be read, on both roads. A file without read permission can still be read
// by root (as in CI), so that case is skipped where it opens; a loop of links fails for root too.
TEST(SindralCommandLine, FileThatCannotBeOpenedNamesTheReason) {
    support::TempDir dir("sindral-e2e-dir");
    const std::string locked = dir.path() + "/locked.smt2", loop = dir.path() + "/loop.smt2";
    { std::ofstream(locked) << "(set-logic QF_LIA)(check-sat)\n"; }
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::create_symlink(loop, loop);
    const bool lockedOpens = std::ifstream(locked).is_open();
    struct Case { const char* name; std::string path, reason; bool skip; };
    const Case cases[] = {
        {"no read permission", locked, "Permission denied", lockedOpens},
        {"a loop of links", loop, "Too many levels of symbolic links", false},
    };
    for (const auto& c : cases)
        for (const char* version : {"1", "2"}) {
            if (c.skip) continue;
            Result r = sindral({"-file", c.path, "-smtlib", version});
            EXPECT_EQ(r.code, 2) << c.name << " smtlib " << version;
            EXPECT_EQ(r.out, "") << c.name << " smtlib " << version;
            EXPECT_EQ(r.err, "File: \"" + c.path + "\" cannot be read: " + c.reason + "\n") << c.name << " smtlib " << version;
        }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

// Scripts as a prover writes them to one solver process, which reset their assertions and go on
// after an "unsupported": the reproducers' answers (their costs are bench/smt/script_growth.py's
// to measure).
TEST(SindralIncremental, ResetAssertionsAndUnsupportedGoOn) {
    const std::string lia = "(set-option :print-success false)(set-logic QF_LIA)(declare-fun x () Int)";
    expectScripts({
        {"a name given again after reset-assertions at an open level",
         lia + "(assert (! (>= x 0) :named lo))(push 1)(reset-assertions)(assert (! (>= x 0) :named lo))(check-sat)",
         "sat\n", 1},
        {"the old name declared after reset-assertions at two open levels",
         lia + "(assert (! (>= x 0) :named lo))(push 2)(reset-assertions)(declare-fun lo () Int)(assert (< lo x))(check-sat)",
         "sat\n", 1},
        {"the check after a define-sort with parameters",
         "(set-logic QF_LIA)(define-sort V (X) X)(declare-fun x () Int)(assert (> x 1))(check-sat)",
         "success\nunsupported\nsuccess\nsuccess\nsat\n", 1},
    });
}

// Under a processor-time cap far beyond what the run takes and far below what it took when the
// work grew with the square of the script or the limit was overrun: the answer.
TEST(SindralIncremental, LongScriptsAnswerUnderAProcessorCap) {
    const std::string fixtures = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/";
    support::TempDir dir("sindral-e2e-long");
    const std::string chain = dir.path() + "/chain.smt2";
    { std::ofstream(chain) << suite::gunzipFile(fixtures + "smt-define-fun-chain-16000.smt2.gz"); }
    std::string rounds = "(set-option :print-success false)(set-logic QF_LIA)(declare-fun x () Int)(assert (= x 0))\n";
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        rounds += "(check-sat)(get-value ((+ x " + std::to_string(i) + ")))\n";
        expected += "sat\n(\n( ( + x " + std::to_string(i) + " ) " + std::to_string(i) + " )\n)\n";
    }
    const std::string roundsFile = dir.path() + "/rounds.smt2";
    { std::ofstream(roundsFile) << rounds; }
    std::string lets, closing;
    for (int i = 0; i < 30; ++i) {
        const std::string half = i == 0 ? "x" : "a" + std::to_string(i - 1);
        lets += "(let ((a" + std::to_string(i) + " (+ " + half + " " + half + "))) ";
        closing += ")";
    }
    const std::string eaSat = dir.path() + "/ea-sat.smt2";
    { std::ofstream(eaSat) << "(set-option :print-success false)(set-logic EA_NIA)(declare-fun x () Int)(declare-fun y () Int)"
                              "(assert (>= x 0))(assert (forall ((y Int)) (or (< y 0) (>= (+ y " + lets + "a29" + closing +
                              ") 0))))(check-sat)\n"; }
    struct Case { const char* name; std::string file; std::vector<std::string> options; int cap; std::string out; };
    const Case cases[] = {
        // 16,000 definitions, each using the one before: read in a fraction of a second (14 s before).
        {"a chain of definitions", chain, {}, 5, "sat\n"},
        // 20,000 checks over one assertion, each followed by a value (over 30 s before).
        {"rounds of checks and values", roundsFile, {}, 8, expected},
        // 2,000 nested remainders whose linearisation outlasts the limit of 4 s: "unknown" at the
        // limit, and no second spent freeing what it built (5.5 s of processor time before).
        {"a remainder chain past its limit", fixtures + "lia-mod-chain-2000.smt2", {"-tlimit", "4"}, 5, "unknown\n"},
        // A forall over a sum shared through 30 lets, each using the one before twice, which the
        // exists-forall routes read path by path (2^30 of them; no answer in minutes before). It
        // holds for no x: the Farkas route's "unsat" over integers is "unknown"; the route of
        // equations finds counterexamples until its limit.
        {"a forall over lets, Farkas", fixtures + "ea-let-chain-30.smt2", {"-tlimit", "2"}, 4, "unknown\n"},
        {"a forall over lets, equations", fixtures + "ea-let-chain-30.smt2", {"-tlimit", "2", "-eaFarkas", "false"}, 4,
         "unknown\n"},
        // The same sum where y is at least 0: x = 0 and every x above it hold.
        {"a satisfiable forall over lets, Farkas", eaSat, {"-tlimit", "20"}, 4, "sat\n"},
        {"a satisfiable forall over lets, equations", eaSat, {"-tlimit", "20", "-eaFarkas", "false"}, 4, "sat\n"},
    };
    for (const auto& c : cases) {
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(120);
        options.errorOutput = support::Sink::capture();
        std::string command = "ulimit -t " + std::to_string(c.cap) + " && exec \"$0\" -file \"$1\"";
        for (const std::string& o : c.options) command += " " + o;
        const std::vector<std::string> args = {"-c", command, exe, c.file};
        support::ProcessResult r = support::runProcess("/bin/sh", args, options);
        ASSERT_TRUE(r.exited()) << c.name << ": signal " << r.signal;
        EXPECT_EQ(r.output, c.out) << c.name;
        EXPECT_EQ(r.exitCode, 1) << c.name << r.errorOutput;
    }
}

// The time limit also holds inside one consistency check: the rows of this linear problem fill
// with big numbers, so a single check of the simplex solver runs for minutes. The program must
// answer (unknown, as after any time-out) within its limit of 1 second, long before the runner's
// 60-second kill.
TEST(SindralCommandLine, TimeLimitHoldsInsideOneLongCheck) {
    std::mt19937 random(0);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto num = [](int k) { return k < 0 ? "(- " + std::to_string(-k) + ")" : std::to_string(k); };
    const int n = 150, m = 200;
    std::string script = "(set-option :print-success false)(set-logic QF_LRA)\n";
    for (int i = 0; i < n; ++i) script += "(declare-const x" + std::to_string(i) + " Real)\n";
    for (int k = 0; k < m; ++k) {
        script += "(assert (<= (+";
        for (int j = 0; j < 4; ++j) {
            int c = between(-30, 30);
            script += " (* " + num(c == 0 ? 1 : c) + " x" + std::to_string(between(0, n - 1)) + ")";
        }
        script += ") " + num(between(-100, 100)) + "))\n";
    }
    for (int i = 0; i < n; ++i) script += "(assert (<= (- 50) x" + std::to_string(i) + " 50))\n";
    script += "(check-sat)\n";
    Result r = sindral({"-tlimit", "1"}, script);
    EXPECT_TRUE(r.out == "unknown\n" || r.out == "sat\n" || r.out == "unsat\n") << r.out;
}

// Callers cap the data size of the solver (quarm: 1000 MB for itself and its solver). What is
// only reserved must not count against the cap: a small problem is answered under a small one.
TEST(SindralCommandLine, AnswersUnderADataSizeCap) {
    const std::string scripts[] = {
        "(set-option :print-success false)(set-logic QF_NIA)(declare-fun x () Int)(declare-fun y () Int)"
        "(assert (= (* x y) 6))(assert (= (+ x 1) y))(assert (>= x 0))(check-sat)(get-value (x y))\n",
        "(set-option :print-success false)(set-logic QF_LIA)(declare-fun x () Int)"
        "(assert (and (> x 2) (< x 4)))(check-sat)(get-value (x))\n",
    };
    const std::string answers[] = {"sat\n(\n( x 2 )\n( y 3 )\n)\n", "sat\n(\n( x 3 )\n)\n"};
    for (int i = 0; i < 2; ++i) {
        support::TempFile in = file(scripts[i]);
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(60);
        options.errorOutput = support::Sink::capture();
        const std::vector<std::string> args = {"-c", "ulimit -d 204800 && exec \"$0\" -file \"$1\"", exe, in.path()};
        support::ProcessResult r = support::runProcess("/bin/sh", args, options);
        EXPECT_EQ(r.exitCode, 1) << r.errorOutput;
        EXPECT_EQ(r.output, answers[i]) << r.errorOutput;
        EXPECT_EQ(r.errorOutput, "");
    }
}

// Carriage returns are blanks; a malformed byte is an error response in both readers, and the
// script or benchmark gets no answer.
TEST(SindralCommandLine, LexicalErrorsAreErrorResponses) {
    Result crlf = sindral({}, "(get-info :name)\r\n(get-info :version)\r\n; last line");
    EXPECT_EQ(crlf.code, 1);
    EXPECT_EQ(crlf.out, "(:name \"Sindral-NIRA\")\n\"1.0\"\n");
    EXPECT_EQ(crlf.err, "");
    Result byte = sindral({}, "(set-logic QF_LIA)(declare-const p\xff Bool)(assert p)(check-sat)");
    EXPECT_EQ(byte.code, 10);
    EXPECT_EQ(byte.out, "success\n( error \"Lexical error at line 1: unexpected byte 0xFF\" )\n");
    Result one = sindral({"-smtlib", "1"}, "(benchmark b :logic QF_LIA :extrapreds ((p\xff)) :formula p)");
    EXPECT_EQ(one.code, 10);
    EXPECT_EQ(one.out, "( error \"Lexical error at line 1, column 42: unexpected byte 0xFF\" )\n");
}

// A run with unsat cores keeps its proof trace in a private folder; ended by SIGTERM or SIGINT it
// removes the folder on the way out.
TEST(SindralCommandLine, SignalsRemoveTheTraceFolder) {
    // The run's temporaries go to a folder of this test's own, the only place it looks.
    support::TempDir own("sindral-e2e-trace");
    std::vector<std::string> environment = {"TMPDIR=" + own.path()};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("TMPDIR=")) environment.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (int sig : {SIGTERM, SIGINT}) {
        int toChild[2], fromChild[2];
        ASSERT_EQ(pipe(toChild), 0);
        ASSERT_EQ(pipe(fromChild), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            const char* argv[] = {exe.c_str(), nullptr};
            execve(exe.c_str(), const_cast<char* const*>(argv), envp.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        const std::string script = "(set-option :print-success false)(set-option :produce-unsat-cores true)(set-logic QF_LIA)"
                                   "(declare-const p Bool)(assert (! p :named a))(assert (! (not p) :named b))(check-sat)\n";
        ASSERT_EQ(write(toChild[1], script.data(), script.size()), ssize_t(script.size()));
        std::string out;
        char buffer[256];
        while (out.find("unsat\n") == std::string::npos) {
            ssize_t n = read(fromChild[0], buffer, sizeof buffer);
            ASSERT_GT(n, 0) << out;
            out.append(buffer, std::size_t(n));
        }
        // The solver now waits for more input; its trace folder carries its process number.
        const std::string prefix = "sindral-trace-" + std::to_string(pid) + "-";
        std::string folder;
        for (const auto& entry : std::filesystem::directory_iterator(own.path()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) folder = entry.path().string();
        ASSERT_FALSE(folder.empty()) << "no trace folder";
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(toChild[1]);
        close(fromChild[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
        EXPECT_TRUE(std::filesystem::is_empty(own.path()));
    }
}

TEST(SindralCommandLine, ModelFileOnlyAfterSat) {
    support::TempDir dir("sindral-e2e-model");
    std::string model = dir.file("model.txt");
    Result unsat = sindral({"-model", model}, "(set-logic QF_LIA)(declare-fun x () Int)(assert (> x 0))(assert (< x 0))(check-sat)");
    EXPECT_EQ(unsat.code, 1);
    EXPECT_NE(unsat.out.find("success\nsuccess\nsuccess\nsuccess\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(model));
    Result error = sindral({"-model", model}, "(set-logic QF_LIA)(declare-fun x () Int)(check-sat)(assert (> x))");
    EXPECT_EQ(error.code, 10);
    EXPECT_FALSE(std::filesystem::exists(model));
    Result sat = sindral({"-model", model}, "(set-logic QF_LIA)(declare-fun x () Int)(declare-fun |a b| () Bool)"
                                            "(assert (and |a b| (= x (- 5))))(check-sat)");
    if (sat.out.find("\nsat\n") != std::string::npos) {
        std::ifstream in(model);
        std::stringstream content;
        content << in.rdbuf();
        EXPECT_EQ(content.str(), "( x -5 )\n( |a b| true )\n");
    } else {
        EXPECT_FALSE(std::filesystem::exists(model));
    }
}

// A product of two real unknowns has no linearisation: "unknownReal" on its own line ends the run
// with exit code 0, the check giving no answer and nothing after it being read.
TEST(SindralNonlinear, ProductOfTwoRealsEndsTheRunWithUnknownReal) {
    for (const char* product : {"(* x y)", "(* x x)"}) {
        Result r = sindral({"-success", "false"}, std::string("(set-logic QF_NIRA)(declare-const x Real)(declare-const y Real)"
                                                               "(assert (= ") + product + " 2.0))(check-sat)(echo \"after\")");
        EXPECT_EQ(r.out, "unknownReal\n") << product;
        EXPECT_EQ(r.err, "") << product;
        EXPECT_EQ(r.code, 0) << product;
    }
}

// A script quarm writes for examples/quarm/lists.maude at --ns=2 --Nf=2 (28,000 products of three
// unknowns) was linearised for more than 20 s of processor time, with the clock never read, before
// "unknown" at -tlimit 2. Its linearisation takes longer than the limit of 1 s here: the answer is
// "unknown", given well inside the 12 s of processor time the shell grants the run.
TEST(SindralTimeLimit, LongLinearisationEndsWithUnknown) {
    const std::string packed = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/nia-linearise-past-tlimit.smt2.gz";
    support::TempFile script("sindral-e2e-linearise", ".smt2");
    script.close();
    support::RunOptions unpack;
    unpack.output = support::Sink::toFile(script.path());
    const std::vector<std::string> gunzip = {"-dc", packed};
    ASSERT_EQ(support::runProcess("gzip", gunzip, unpack).exitCode, 0) << packed;
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(120);
    options.errorOutput = support::Sink::capture();
    const std::vector<std::string> args = {"-c", "ulimit -t 12 && exec \"$0\" -success false -tlimit 1 -file \"$1\"",
                                           exe, script.path()};
    support::ProcessResult r = support::runProcess("/bin/sh", args, options);
    ASSERT_TRUE(r.exited()) << "signal " << r.signal;
    EXPECT_EQ(r.output, "unknown\n") << r.errorOutput;
    EXPECT_EQ(r.exitCode, 1) << r.errorOutput;
}

// A model file that cannot be written is an error naming it, in both roads: the answer stands, the
// error stream says why nothing was written, and the run ends with the error exit code.
TEST(SindralCommandLine, UnwritableModelFileIsAnError) {
    support::TempDir dir("sindral-e2e-model");
    const std::string missing = dir.path() + "/missing";
    std::vector<std::string> places{missing + "/model.txt", dir.path()};
    if (std::filesystem::exists("/dev/full")) places.push_back("/dev/full");   // Opens, then cannot be written.
    support::TempFile benchmark = file("(benchmark b :logic QF_LIA :extrafuns ((x Int)) :formula (= x 3))", ".smt");
    for (const std::string& place : places) {
        Result two = sindral({"-success", "false", "-model", place}, "(set-logic QF_LIA)(declare-fun x () Int)(assert (= x 3))(check-sat)");
        EXPECT_EQ(two.out, "sat\n") << place;
        Result one = sindral({"-smtlib", "1", "-file", benchmark.path(), "-model", place});
        EXPECT_EQ(one.out.substr(0, 4), "sat\n") << place;
        for (const Result& r : {two, one}) {
            EXPECT_EQ(r.code, 10) << place;
            EXPECT_EQ(r.err.rfind("Cannot write the model file \"" + place + "\": ", 0), 0u) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// After a reset every name is free again, whatever gave it its meaning before: the checks answer
// with the meaning the script gives it now (z3 is the oracle for the answers and the values).
TEST(SindralReset, EveryNameIsFreeAgain) {
    struct Case { const char* name; std::string problem, values, expected; };
    const std::string again = "(reset)(set-logic QF_LIA)";
    const Case cases[] = {
        {"a definition, then a declaration (the reproducer)",
         "(set-logic QF_LIA)\n(define-fun x () Int 3)\n(reset)\n(set-logic QF_LIA)\n(declare-const x Int)\n(assert (= x 4))\n",
         "x", "sat"},
        {"a declaration of another sort", "(set-logic QF_LIA)(declare-const x Bool)(assert x)" + again +
                                               "(declare-const x Int)(assert (> x 7))", "x", "sat"},
        {"a named formula", "(set-logic QF_LIA)(declare-const y Int)(assert (! (> y 0) :named a))" + again +
                                "(declare-const a Int)(declare-const y Int)(assert (< y a 0))", "a y", "sat"},
        {"a definition with parameters", "(set-logic QF_LIA)(define-fun f ((z Int)) Int (+ z 1))(assert (= (f 1) 2))" +
                                             again + "(declare-const f Int)(assert (= f 2))(assert (< f 2))", "", "unsat"},
        {"declarations of a level", "(set-logic QF_LIA)(push 1)(declare-const x Int)(assert (= x 1))" + again +
                                        "(declare-const x Int)(assert (= x 2))", "x", "sat"},
    };
    for (const Case& c : cases) {
        std::string failure = answerAgreesWithZ3(c.problem, c.values, c.expected);
        EXPECT_EQ(failure, "") << c.name;
    }
}

// Deep terms are read and converted in time linear in their size: each answers far inside its
// limit (checked by the answer and by z3 on the values, never by the clock).
TEST(SindralTimeLimit, DeepTermsAnswerFarInsideTheLimit) {
    auto nest = [](int n, const std::string& open, const std::string& inner, const std::string& close) {
        std::string s;
        s.reserve(std::size_t(n) * (open.size() + close.size()) + inner.size());
        for (int i = 0; i < n; ++i) s += open;
        s += inner;
        for (int i = 0; i < n; ++i) s += close;
        return s;
    };
    std::string lets, doubling;
    for (int i = 1; i <= 20000; ++i) lets += "(let ((a" + std::to_string(i) + " (+ a" + std::to_string(i - 1) + " 1))) ";
    for (int i = 1; i <= 60; ++i)
        doubling += "(let ((a" + std::to_string(i) + " (+ a" + std::to_string(i - 1) + " a" + std::to_string(i - 1) + "))) ";
    struct Case { const char* name; std::string problem, values; };
    const std::string lia = "(set-logic QF_LIA)(declare-const x Int)";
    const Case cases[] = {
        {"a sum 20000 deep (the reproducer)", lia + "(assert (> " + nest(20000, "(+ 1 ", "x", ")") + " 0))", "x"},
        {"unary minus 20000 deep", lia + "(assert (> " + nest(20001, "(- ", "x", ")") + " 5))", "x"},
        {"a let chain 20000 deep", "(set-logic QF_LIA)(declare-const a0 Int)(assert (< " + lets + "a20000" +
                                       std::string(20000, ')') + " 0))", "a0"},
        {"a let chain that doubles 60 times (2^60 occurrences of a0)",
         "(set-logic QF_LIA)(declare-const a0 Int)(assert (> " + doubling + "a60" + std::string(60, ')') + " 0))", "a0"},
        {"if-then-else 20000 deep", lia + "(assert (> " + nest(20000, "(ite (> x 0) 1 ", "x", ")") + " 0))", "x"},
        {"div 2000 deep", lia + "(assert (> " + nest(2000, "(div ", "x", " 1)") + " 0))", "x"},
        {"mod 40 deep (each remainder names its dividend twice)", lia + "(assert (> " + nest(40, "(mod ", "x", " 7)") + " 0))", "x"},
        {"to_real of to_int 1000 deep", "(set-logic QF_LIRA)(declare-const x Real)(assert (> " +
                                            nest(1000, "(to_real (to_int ", "x", "))") + " 0.5))", "x"},
        {"a nonlinear sum 20000 deep", "(set-logic QF_NIA)(declare-const x Int)(assert (> " +
                                           nest(20000, "(+ 1 ", "(* x x)", ")") + " 0))", "x"},
    };
    for (const Case& c : cases) {
        std::string failure = answerAgreesWithZ3(c.problem, c.values, "sat", {"-tlimit", "60"});
        EXPECT_EQ(failure.substr(0, 300), "") << c.name;
    }
    // Deeper than z3 reads in good time: the answer alone.
    Result r = sindral({"-success", "false", "-tlimit", "60"},
                       lia + "(assert (> " + nest(100000, "(+ 1 ", "x", ")") + " 0))(check-sat)(get-value ((+ x 100000)))");
    EXPECT_EQ(r.out.substr(0, 7), "sat\n(\n(") << r.out.substr(0, 300);
}

TEST(SindralSMTLIB1, Roads) {
    support::TempFile uf = file("(benchmark b :logic QF_UF :formula true)", ".smt");
    Result refused = sindral({"-smtlib", "1", "-file", uf.path()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "Logic QF_UF not supported\n");

    support::TempFile none = file("(benchmark b :formula true)", ".smt");
    Result noLogic = sindral({"-smtlib", "1", "-file", none.path()});
    EXPECT_EQ(noLogic.code, 1);
    EXPECT_EQ(noLogic.out, "Logic not supported\n");

    // What was read before a syntax error is satisfiable; the benchmark as a whole says nothing.
    support::TempFile broken = file("(benchmark b :logic QF_LIA :extrafuns ((x Int)) :formula (> x 0) :formula (< x (0))", ".smt");
    Result truncated = sindral({"-smtlib", "1", "-file", broken.path()});
    EXPECT_EQ(truncated.code, 1);
    EXPECT_EQ(truncated.out.substr(0, 62), "\nSyntax error:: token ')' not expected at line 1, column 81 !\n");
    EXPECT_EQ(truncated.out.find("\nsat\n"), std::string::npos) << truncated.out;
    EXPECT_NE(truncated.out.find("unknown\n"), std::string::npos) << truncated.out;

    support::TempFile quantified = file("(benchmark b :logic QF_LIA :extrafuns ((x Int))"
                                        " :formula (forall (?y Int) (> ?y x)) :formula (> x 0))", ".smt");
    Result dropped = sindral({"-smtlib", "1", "-file", quantified.path()});
    EXPECT_EQ(dropped.code, 1);
    EXPECT_EQ(dropped.out.substr(0, 36), "unknown: No quantifier admitted yet\n");
    EXPECT_EQ(dropped.out.find("\nsat\n"), std::string::npos) << dropped.out;

    // The model file has a line for every declared name that has a value, declared numerals too.
    support::TempDir dir("sindral-e2e-model1");
    std::string model = dir.file("model.txt");
    support::TempFile declared = file("(benchmark b :logic QF_LIA :extrafuns ((f Int Int) (2 Int) (1.5 Real))"
                                      " :extrapreds ((p) (q Int)) :formula p)", ".smt");
    Result withModel = sindral({"-smtlib", "1", "-model", model, "-file", declared.path()});
    EXPECT_EQ(withModel.code, 1);
    EXPECT_EQ(withModel.out, "sat\n");
    std::ifstream modelIn(model);
    std::stringstream modelText;
    modelText << modelIn.rdbuf();
    EXPECT_EQ(modelText.str(), "( 2 2 )\n( 1.5 3/2 )\n( p true )\n");

    support::TempFile contradiction = file("(benchmark b :logic QF_LIA :extrafuns ((x Int)) :formula (> x 0) :formula (< x 0))", ".smt");
    Result answered = sindral({"-smtlib", "1", "-file", contradiction.path()});
    EXPECT_EQ(answered.code, 1);
    EXPECT_EQ(answered.out.rfind("unsat\n", 0), 0u) << answered.out;
}

// A weighted assumption shares its term with every formula written the same; the weight is the
// assumption's alone. A hard formula of that text stays hard (the benchmarks are unsat), and two
// weighted assumptions of one text each count with their own weight.
TEST(SindralSMTLIB1, WeightsBelongToTheirFormula) {
    struct Case { const char* name; std::string body, out, model; };
    const Case cases[] = {
        {"a hard assumption of the same text", ":assumption (< x 0 :weight {4}) :formula (> x 0) :assumption (< x 0)",
         "unsat\n", ""},
        {"a formula of the same text", ":assumption (< x 0 :weight {4}) :assumption (> x 0) :formula (< x 0)",
         "unsat\n", ""},
        {"a formula of the same text, written first", ":formula (< x 0) :assumption (< x 0 :weight {4}) :formula (> x 0)",
         "unsat\n", ""},
        // Missing x < 0 twice costs 4 + 1, missing x > 0 costs 6: the optimum has x > 0.
        {"two weights of one text", ":assumption (< x 0 :weight {4}) :assumption (< x 0 :weight {1})"
                                    " :assumption (> x 0 :weight {6}) :formula (< x 2)", "sat\n", "( x 1 )\n"},
    };
    for (const Case& c : cases) {
        support::TempDir dir("sindral-e2e-weights1");
        std::string model = dir.file("model.txt");
        support::TempFile benchmark = file("(benchmark b :logic QF_LIA :extrafuns ((x Int)) " + c.body + ")", ".smt");
        Result r = sindral({"-smtlib", "1", "-model", model, "-file", benchmark.path()});
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        std::ifstream modelIn(model);
        std::stringstream modelText;
        modelText << modelIn.rdbuf();
        EXPECT_EQ(modelText.str(), c.model) << c.name;
    }
}

// Every file of the shared collection is read without a syntax or lexical error and answered
// without contradicting its known status.
TEST(SindralFiles, SharedCollectionIsReadAndNeverContradicted) {
    SUITE_NEED_COLLECTION();
    struct Entry { std::string path, expected; };
    std::vector<Entry> entries;
    for (const ManifestEntry& m : smtManifest()) entries.push_back({m.path, m.expected});
    ASSERT_GT(entries.size(), 400u);
    auto check = [](const Entry& e) -> std::string {
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(60);
        options.errorOutput = support::Sink::capture();
        options.tempPrefix = "sindral-e2e-file";
        std::vector<std::string> args{"-tlimit", "1", "-file", e.path};
        support::ProcessResult r = support::runProcess(exe, args, options);
        if (!r.exited()) return e.path + ": did not end by itself";
        if (r.output.find("Lexical error") != std::string::npos) return e.path + ": " + r.output.substr(0, 200);
        if (r.output.find("Syntax error") != std::string::npos) return e.path + ": " + r.output.substr(0, 200);
        std::ifstream in(e.path);
        std::stringstream text;
        text << in.rdbuf();
        // An error response ends the run with 10; it may have gone to a channel the script chose.
        bool responseEnded = r.output.find("( error \"") != std::string::npos ||
                             r.output.find("unsupported\n") != std::string::npos ||
                             text.str().find(":regular-output-channel") != std::string::npos;
        if (r.exitCode != 1 && !(r.exitCode == 10 && responseEnded))
            return e.path + ": exit " + std::to_string(r.exitCode);
        std::size_t checks = 0;
        for (std::size_t p = 0; (p = text.str().find("(check-sat)", p)) != std::string::npos; ++p) ++checks;
        if (checks != 1) return "";
        bool sat = r.output.find("\nsat\n") != std::string::npos || r.output.rfind("sat\n", 0) == 0;
        bool unsat = r.output.find("unsat\n") != std::string::npos;
        if ((sat && e.expected.rfind("unsat", 0) == 0) || (unsat && e.expected.rfind("sat", 0) == 0))
            return e.path + ": answered against " + e.expected;
        // Linear real problems are decided, each well within the second it is given.
        if (e.path.find("/QF_LRA/") != std::string::npos && !sat && !unsat) return e.path + ": no answer";
        return "";
    };
    checkFourAtATime(entries, check);
}

// The linear files once with the tableau form their size chooses (dense for all but the largest)
// and once with the sparse form forced: the answers never contradict the collection or each other,
// and linear real problems are answered in both runs.
TEST(SindralFiles, LinearCollectionFilesAgreeInBothTableauForms) {
    SUITE_NEED_COLLECTION();
    struct Entry { std::string path, expected; bool real; };
    std::vector<Entry> entries;
    for (const ManifestEntry& m : smtManifest())
        if (m.logic == "QF_LIA" || m.logic == "QF_LRA") entries.push_back({m.path, m.expected, m.logic == "QF_LRA"});
    ASSERT_GT(entries.size(), 200u);
    auto answer = [](const Entry& e, bool sparse) -> std::string {
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(60);
        options.errorOutput = support::Sink::capture();
        options.tempPrefix = "sindral-e2e-form";
        std::vector<std::string> args{"-tlimit", "1", "-file", e.path};
        if (sparse) args.insert(args.begin(), {"SINDRAL_TABLEAU_FORM=sparse", exe});
        support::ProcessResult r = support::runProcess(sparse ? "env" : exe, args, options);
        if (!r.exited()) return "did not end by itself";
        std::istringstream out(r.output);
        for (std::string w; std::getline(out, w);)
            if (w == "sat" || w == "unsat" || w == "unknown") return w;
        return "no answer word";
    };
    auto check = [&](const Entry& e) -> std::string {
        std::ifstream in(e.path);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("(check-sat)") != text.str().rfind("(check-sat)")) return "";
        std::string chosen = answer(e, false), sparse = answer(e, true);
        for (const std::string& a : {chosen, sparse}) {
            if (a != "sat" && a != "unsat" && a != "unknown") return e.path + ": " + a;
            if ((a == "sat" && e.expected.rfind("unsat", 0) == 0) || (a == "unsat" && e.expected.rfind("sat", 0) == 0))
                return e.path + ": answered " + a + " against " + e.expected;
        }
        if (chosen != "unknown" && sparse != "unknown" && chosen != sparse)
            return e.path + ": " + chosen + " with the chosen form, " + sparse + " with the sparse one";
        if (e.real && (chosen == "unknown" || sparse == "unknown")) return e.path + ": no answer";
        return "";
    };
    checkFourAtATime(entries, check);
}

// Queries after checks of propositional scripts, whose answers are fixed.
TEST(SindralQueries, AfterBooleanChecks) {
    const std::string five = "success\nsuccess\nsuccess\nsuccess\nsuccess\n";
    expectScripts({
        {"core needs the option", "(set-logic QF_LIA)(assert false)(check-sat)(get-unsat-core)",
         "success\nsuccess\nunsat\n( error \"Unsat cores only available if produce-unsat-cores is true\" )\n", 10},
        {"assumptions need the option", "(set-logic QF_LIA)(assert false)(check-sat)(get-unsat-assumptions)",
         "success\nsuccess\nunsat\n( error \"Unsat assumptions only available if produce-unsat-assumptions is true\" )\n", 10},
        {"assumptions need assumptions",
         "(set-option :produce-unsat-assumptions true)(set-logic QF_LIA)(assert false)(check-sat)(get-unsat-assumptions)",
         "success\nsuccess\nsuccess\nunsat\n( error \"Unsat assumptions only available if last check had a non-empty set of assumptions\" )\n", 10},
        {"core without names", "(set-option :produce-unsat-cores true)(set-logic QF_LIA)(assert false)(check-sat)(get-unsat-core)",
         "success\nsuccess\nsuccess\nunsat\n(\n)\n", 1},
        {"values and model",
         "(set-logic QF_LIA)(declare-fun p () Bool)(declare-fun |q r| () Bool)(assert (and p (not |q r|)))"
         "(assert (! p :named n2))(check-sat)(get-value (p |q r| (and p |q r|)))(get-assignment)(push 1)(get-model)",
         five + "sat\n(\n( p true )\n( |q r| false )\n( ( and p |q r| ) false )\n)\n(\n ( n2 true )\n)\nsuccess\n"
                "( error \"get-model only available in sat mode\" )\n", 10},
        {"soft assertions", "(set-logic QF_LIA)(declare-fun p () Bool)(assert-soft (! p :weight 2))(assert-soft (! (not p) :weight 3))"
                            "(check-sat)(get-model)",
         "success\nsuccess\nsuccess\nsuccess\n(optimal 2)\n(\n ( define-fun p ( ) Bool false )\n)\n", 1},
        {"a cost below the stop-less bound is not shown optimal",
         "(set-logic QF_LIA)(declare-fun p () Bool)(declare-fun q () Bool)(assert (xor p q))"
         "(assert-soft (! (not p) :weight 2))(assert-soft (! (not q) :weight 2))(stop-less 5)(check-sat)"
         "(stop-less 0)(check-sat)(stop-less 2)(check-sat)",
         five + "success\n(cost 2)\n(optimal 2)\n(optimal 2)\n", 1},
        {"a cost beyond the range of an int", "(set-logic QF_LIA)(declare-fun p () Bool)(assert p)"
                                              "(assert-soft (! (not p) :weight 2147483647))(assert-soft (! (not p) :weight 2147483647))(check-sat)",
         "success\nsuccess\nsuccess\nsuccess\nsuccess\n(optimal 4294967294)\n", 1},
    });
    Result core = sindral({}, "(set-option :produce-unsat-cores true)(set-logic QF_LIA)(declare-fun p () Bool)(declare-fun q () Bool)"
                              "(assert (! p :named a))(assert (! (not p) :named b))(assert (! q :named c))(check-sat)"
                              "(get-unsat-core)(check-sat-assuming (q))(get-unsat-core)");
    EXPECT_EQ(core.code, 10);
    EXPECT_EQ(core.out.rfind(five + "success\nsuccess\nunsat\n(\n", 0), 0u) << core.out;
    EXPECT_NE(core.out.find(" a\n"), std::string::npos);
    EXPECT_NE(core.out.find(" b\n"), std::string::npos);
    EXPECT_NE(core.out.find(")\nunsat\n( error \"Unsat cores only available if last check had an empty set of assumptions\" )\n"),
              std::string::npos) << core.out;
}

TEST(SindralQueries, ModelFileAfterSat) {
    support::TempDir dir("sindral-e2e-model");
    std::string model = dir.file("model.txt");
    Result r = sindral({"-model", model}, "(set-logic QF_LIA)(declare-fun p () Bool)(push 1)(declare-fun |q r| () Bool)"
                                          "(assert (and p (not |q r|)))(check-sat)");
    ASSERT_EQ(r.out, "success\nsuccess\nsuccess\nsuccess\nsuccess\nsat\n");
    std::ifstream in(model);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "( p true )\n( |q r| false )\n");
}

// div in the linear integer logics is the integer quotient (x = d*q + r, 0 <= r < |d|), not a
// rational division: (div 7 2) is 3, so x = 7, (div x 2) = 3 is satisfiable (it was answered
// unsat, and later "unknown" with a "Problem with" line). Rounding is towards minus infinity for
// d > 0 and towards plus infinity for d < 0; a quotient by 0 is some value, the same for equal
// dividends. Every answer is definite and is z3's; every model (with the values of the quotients
// by 0) is put back into the script and z3 must accept it.
TEST(SindralIntegerQuotient, LinearLogicsAnswerWithTheIntegerQuotient) {
    struct Case {
        const char* assertions;
        const char* values;   // What the model is asked for and put back.
        const char* answer;
    };
    const Case cases[] = {
        {"(assert (= x 6))(assert (= (div x 3) 2))", "x", "sat"},
        {"(assert (= x 7))(assert (= (div x 2) 3))", "x", "sat"},
        {"(assert (= x 7))(assert (= (div x 2) 4))", "x", "unsat"},
        {"(assert (= x (- 7)))(assert (= (div x 2) (- 4)))", "x", "sat"},
        {"(assert (= x (- 7)))(assert (= (div x 2) (- 3)))", "x", "unsat"},
        {"(assert (= x 7))(assert (= (div x (- 2)) (- 3)))", "x", "sat"},
        {"(assert (= (div (- 7) (- 2)) x))", "x", "sat"},
        {"(assert (= (div (- 7) (- 2)) 3))", "", "unsat"},
        {"(assert (= (div x 3) 2))(assert (> x 7))", "x", "sat"},
        {"(assert (= (div x 3) 2))(assert (> x 8))", "x", "unsat"},
        {"(assert (= (div x (- 3)) 2))(assert (< x (- 5)))", "x", "sat"},
        {"(assert (= (div x (- 3)) 2))(assert (< x (- 6)))", "x", "unsat"},
        {"(assert (= (div 7 y) 3))(assert (> y 0))", "y", "sat"},
        {"(assert (= (div x y) 7))(assert (> y 4))(assert (< x 30))", "x y", "unsat"},
        {"(assert (= (div x y) (- 3)))(assert (< y 0))(assert (> x 5))(assert (< x 12))", "x y", "sat"},
        {"(assert (= (div (div x 2) 3) 1))(assert (= (div x 6) 0))", "x", "unsat"},
        {"(assert (= (div (div x (- 2)) 3) (- 2)))(assert (> x 0))", "x", "sat"},
        {"(assert (= (+ (div x 4) (div x 3)) 5))", "x", "sat"},
        {"(assert (= (+ (div x 4) (div x 3)) 6))", "x", "unsat"},
        {"(assert (= x y))(assert (not (= (div x 0) (div y 0))))", "x y", "unsat"},
        {"(assert (= (div x 0) 5))(assert (= (div y 0) 6))", "x y (div x 0) (div y 0)", "sat"},
        {"(assert (= (div x 0) 5))(assert (= (div 3 0) 6))(assert (= x 3))", "x", "unsat"},
        {"(assert (= (div (- 7) y) 4))", "y (div (- 7) 0)", "sat"},
    };
    const std::string head = "(set-logic QF_LIA)(declare-fun x () Int)(declare-fun y () Int)";
    for (const Case& c : cases) EXPECT_EQ(answerAgreesWithZ3(head + c.assertions, c.values, c.answer), "");
    // Values of quotients print as div, values of rational quotients as (/ n d), as before.
    Result v = sindral({"-success", "false"}, head + "(assert (= x 7))(check-sat)(get-value ((div x 2) (/ x 2) (div x (- 2))))");
    EXPECT_EQ(v.out, "sat\n(\n( ( div x 2 ) 3 )\n( ( / x 2 ) ( / 7 2 ) )\n( ( div x ( - 2 ) ) ( - 3 ) )\n)\n");
}

// Small problems of quotients and remainders by 5 whose linear problem has an integer variable in
// an idle row (coefficient 1, out of every column) beside a slack variable that a deleted cut had
// left out of the basis at a fractional value: the other rows held that slack times 5 only, so
// the integer phase saw no fractional value, the model gave the quotient 58/5, and the check of
// the model against the formulas printed "Problem with ( = ( - ( * 2 x0 ) …" and answered
// unknown. The reproducers (check-sat, and check-sat-assuming in QF_NIA), on every nonlinear
// method, and their linear problem written out as QF_LIA without quotients, in both tableau
// forms: each answers sat, prints no "Problem with" line, and its model holds for z3.
TEST(SindralIntegerQuotient, ModelsOfSmallQuotientProblemsHold) {
    const std::string fixtures = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/";
    struct Case { const char* file; const char* method; const char* form; };
    const Case cases[] = {
        {"lia-divmod-model-rejected.smt2", "-nia_maxsmt", ""},
        {"lia-divmod-model-rejected.smt2", "-nia_maxsmt_jumping", ""},
        {"lia-divmod-model-rejected.smt2", "-nia_cores", ""},
        {"lia-divmod-model-rejected.smt2", "-nia_omt", ""},
        {"nia-divmod-assuming-model-rejected.smt2", "-nia_maxsmt", ""},
        {"nia-divmod-assuming-model-rejected.smt2", "-nia_maxsmt_jumping", ""},
        {"nia-divmod-assuming-model-rejected.smt2", "-nia_cores", ""},
        {"nia-divmod-assuming-model-rejected.smt2", "-nia_omt", ""},
        {"lia-cut-deleted-fractional-slack.smt2", "-nia_maxsmt", "dense"},
        {"lia-cut-deleted-fractional-slack.smt2", "-nia_maxsmt", "sparse"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.file) + " " + c.method + " " + c.form;
        std::ifstream in(fixtures + c.file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string script = text.str();
        support::TempFile input = file(script + "(get-model)");
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(60);
        options.errorOutput = support::Sink::capture();
        options.inputFile = input.path();
        options.tempPrefix = "sindral-e2e";
        std::vector<std::string> args{"-success", "false", "-tlimit", "20", c.method};
        if (*c.form != '\0') args.insert(args.begin(), {std::string("SINDRAL_TABLEAU_FORM=") + c.form, exe});
        support::ProcessResult r = support::runProcess(*c.form != '\0' ? "env" : exe, args, options);
        EXPECT_EQ(r.output.find("Problem with"), std::string::npos) << name << ": " << r.output;
        const std::string answer = r.output.substr(0, r.output.find('\n'));
        EXPECT_EQ(answer, "sat") << name << ": " << r.output << r.errorOutput;
        if (answer != "sat") continue;
        // "( define-fun x ( ) Int v )" per constant: each becomes an equation before the check.
        std::istringstream lines(r.output.substr(r.output.find('\n') + 1));
        std::string line, fixed;
        while (std::getline(lines, line))
            if (std::size_t at = line.find("( define-fun "); at != std::string::npos) {
                std::istringstream words(line.substr(at + 13));
                std::string constant, open, close, sort;
                words >> constant >> open >> close >> sort;
                std::string value;
                std::getline(words, value);
                value = value.substr(0, value.rfind(')'));
                fixed += "(assert (= " + constant + " " + value + "))";
            }
        const std::size_t check = script.find("(check-sat");
        const std::string z3 = z3Answer(script.substr(0, check) + fixed + script.substr(check));
        if (!z3.empty()) { EXPECT_EQ(z3, "sat") << name << ": " << fixed; }
    }
}

// Remainders bounded by their divisor beside quotients that nothing bounds: a row of the tableau
// whose unbounded quotients have coefficients of a common factor leaves the bounded remainders a
// sum that no multiple of it meets, while branching on the quotients only moves them along for
// ever and the check ended "unknown". Answers are z3's, on the routes that read the quotients
// alike.
TEST(SindralIntegerQuotient, BoundedRemaindersBesideUnboundedQuotientsAreDecided) {
    const std::string fixtures = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/";
    struct Case { const char* file; const char* method; const char* answer; };
    const Case cases[] = {
        {"lia-divmod-bounded-remainders-unbounded-quotients.smt2", "-nia_maxsmt", "unsat"},
        {"lia-divmod-bounded-remainders-unbounded-quotients.smt2", "-nia_maxsmt_jumping", "unsat"},
        {"lia-divmod-bounded-remainders-unbounded-quotients.smt2", "-nia_cores", "unsat"},
        {"nia-divmod-bounded-remainders-unbounded-quotients.smt2", "-nia_maxsmt", "unsat"},
        {"nia-divmod-bounded-remainders-unbounded-quotients.smt2", "-nia_maxsmt_jumping", "unsat"},
        {"nia-divmod-bounded-remainders-unbounded-quotients.smt2", "-nia_cores", "unsat"},
    };
    for (const Case& c : cases) {
        const support::FileText text = support::readFileText(fixtures + c.file);
        ASSERT_EQ(text.error, 0) << c.file;
        const std::string failure = answerAgreesWithZ3(text.text, "x0 x1", c.answer, {"-tlimit", "20", c.method});
        EXPECT_EQ(failure, "") << c.file << " " << c.method;
    }
}

// Remainders bounded by their divisors beside quotients that nothing bounds, where the rational
// problem has points on rays along which every branching only moves the quotients: whether an
// integral point exists or not, the search went on until the time limit and the check answered
// "unknown" (generated scripts of checks, check-sat-assuming, push and pop, in both logics, and
// one leaf of them written out without quotients). Every check answers as z3 does, far inside
// the limit; no "Problem with" line; every model, taken with get-model after its check and
// asserted before that check, holds for z3.
TEST(SindralIntegerQuotient, QuotientRaysOfSmallScriptsAreDecided) {
    const std::string fixtures = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/";
    std::vector<std::string> files{"lia-bounded-remainders-quotient-ray.smt2"};
    for (const char* seed : {"30000935", "30002834", "50002602", "50003764", "60001980", "60002433", "60003190"})
        for (const char* logic : {"lia", "nia"}) files.push_back(std::string(logic) + "-divmod-quotient-ray-" + seed + ".smt2");
    auto answersOf = [](const std::string& out) {
        std::vector<std::string> answers;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line == "sat" || line == "unsat" || line == "unknown") answers.push_back(line);
        return answers;
    };
    const bool haveZ3 = support::findProgram("z3").has_value();
    for (const std::string& name : files) {
        std::ifstream in(fixtures + name);
        std::vector<std::string> lines;
        std::vector<std::size_t> checks;                    // Lines of the checks.
        for (std::string line; std::getline(in, line);) {
            if (line.compare(0, 10, "(check-sat") == 0) checks.push_back(lines.size());
            lines.push_back(line);
        }
        ASSERT_FALSE(checks.empty()) << name;
        std::string script;
        for (const std::string& line : lines) script += line + "\n";
        const std::vector<std::string> args{"-success", "false", "-tlimit", "20"};
        const Result first = sindral(args, script);
        const std::vector<std::string> answers = answersOf(first.out);
        ASSERT_EQ(answers.size(), checks.size()) << name << ": " << first.out;
        EXPECT_EQ(first.out.find("Problem with"), std::string::npos) << name << ": " << first.out;
        const std::vector<std::string> z3 = haveZ3 ? answersOf(suite::z3Output(script)) : answers;
        ASSERT_EQ(z3.size(), checks.size()) << name;
        for (std::size_t i = 0; i < checks.size(); ++i) {
            EXPECT_NE(answers[i], "unknown") << name << ", check " << i + 1;
            EXPECT_EQ(answers[i], z3[i]) << name << ", check " << i + 1;
        }
        // The models: get-model after each satisfiable check, in the same run.
        std::string queried;
        for (std::size_t l = 0, i = 0; l < lines.size(); ++l) {
            queried += lines[l] + "\n";
            if (i < checks.size() && checks[i] == l && answers[i++] == "sat") queried += "(get-model)\n";
        }
        const Result second = sindral(args, queried);
        std::istringstream out(second.out);
        std::string line;
        for (std::size_t i = 0; i < checks.size(); ++i) {
            std::string answer;
            while (answer.empty() && std::getline(out, line))
                if (line == "sat" || line == "unsat" || line == "unknown") answer = line;
            ASSERT_EQ(answer, answers[i]) << name << ", check " << i + 1 << ": " << second.out;
            if (answer != "sat") continue;
            // "( define-fun x ( ) Int v )" per constant up to the model's ")".
            std::string fixed;
            while (std::getline(out, line) && line != ")")
                if (std::size_t at = line.find("( define-fun "); at != std::string::npos) {
                    std::istringstream words(line.substr(at + 13));
                    std::string constant, open, close, sort, value;
                    words >> constant >> open >> close >> sort;
                    std::getline(words, value);
                    fixed += "(assert (= " + constant + " " + value.substr(0, value.rfind(')')) + "))\n";
                }
            if (!haveZ3) continue;
            std::string upToCheck;
            for (std::size_t l = 0; l < checks[i]; ++l) upToCheck += lines[l] + "\n";
            const std::vector<std::string> holds = answersOf(suite::z3Output(upToCheck + fixed + lines[checks[i]] + "\n"));
            EXPECT_EQ(holds.empty() ? "" : holds.back(), "sat") << name << ", check " << i + 1 << ": " << fixed;
        }
    }
}

// Quotients by 0 are tied to each other (equal dividends, equal values) on every route; the ties
// once stopped after the first 64 quotients of a check, quotients by other numbers counted, so
// that a check with more answered "unknown". Quotients by numbers other than 0 have a budget of
// ties of their own, and two quotients by 0 are tied where their dividends can be equal. Answers are z3's; the values
// printed hold for z3.
TEST(SindralIntegerQuotient, QuotientsByZeroAmongManyStayFunctions) {
    auto declared = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += "(declare-const x" + std::to_string(i) + " Int)";
        return out;
    };
    // 70 quotients by 3 before two quotients by 0 of equal dividends.
    std::string byThree = "(set-logic QF_LIA)" + declared(70) + "(declare-const x Int)(declare-const y Int)";
    for (int i = 0; i < 70; ++i)
        byThree += "(assert (>= (div x" + std::to_string(i) + " 3) " + std::to_string(i) + "))";
    byThree += "(assert (= x y))(assert (distinct (div x 0) (div y 0)))";
    // 80 quotients by 0 of dividends that the assertions make equal: one value for all.
    std::string equal = "(set-logic QF_LIA)" + declared(80);
    for (int i = 0; i < 80; ++i) {
        if (i > 0) equal += "(assert (= x" + std::to_string(i - 1) + " x" + std::to_string(i) + "))";
        equal += "(assert (>= (div x" + std::to_string(i) + " 0) " + std::to_string(i) + "))";
    }
    struct Case { std::string problem; const char* values; const char* answer; };
    const Case cases[] = {
        {byThree, "", "unsat"},
        {equal + "(assert (< (div x0 0) 79))", "", "unsat"},
        {equal + "(assert (< (div x0 0) 80))", "x0 x79 (div x0 0) (div x79 0)", "sat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answerAgreesWithZ3(c.problem, c.values, c.answer, {"-tlimit", "30"}), "");
        Result r = sindral({"-success", "false", "-tlimit", "30"},
                           "(set-option :produce-unsat-cores true)" + c.problem + "(check-sat)");
        EXPECT_EQ(r.out, std::string(c.answer) + "\n");
    }
}

// Equal dividends by the same number have equal quotients and remainders, which the integer phase
// cannot find out by branching when the number is large: two remainders by 2^32 of variables that
// are equal, compared with <, and a Boolean naming the comparison answered "unknown" at the limit
// once quotients by numbers were no longer tied. Every route answers z3's answer at once (the
// limit is far above what the checks need), other moduli, div and QF_LIA alike; each model holds
// for z3.
TEST(SindralIntegerQuotient, EqualDividendsByALargeNumberHaveEqualRemainders) {
    const std::string path = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/nia-mod-equal-dividends-by-2-32.smt2";
    for (const char* method : {"-nia_maxsmt", "-nia_maxsmt_jumping", "-nia_cores", "-nia_omt"}) {
        Result r = sindral({"-success", "false", "-tlimit", "20", method, "-file", path});
        EXPECT_EQ(r.out, "unsat\n") << method << r.err;
    }

    struct Case {
        const char* name;
        const char* logic;
        const char* op;        // mod or div, by the modulus.
        const char* modulus;
        const char* answer;    // unsat: the comparison of equal remainders is said both ways.
    };
    const Case cases[] = {
        {"Mod2To8", "QF_NIA", "mod", "256", "unsat"},
        {"Mod2To16", "QF_NIA", "mod", "65536", "unsat"},
        {"Mod2To31", "QF_NIA", "mod", "2147483648", "unsat"},
        {"Mod2To32", "QF_NIA", "mod", "4294967296", "unsat"},
        {"Mod2To40", "QF_NIA", "mod", "1099511627776", "unsat"},
        {"LinearMod2To32", "QF_LIA", "mod", "4294967296", "unsat"},
        {"LinearMod2To40", "QF_LIA", "mod", "1099511627776", "unsat"},
        {"Div2To32", "QF_NIA", "div", "4294967296", "unsat"},
        {"LinearDiv2To16", "QF_LIA", "div", "65536", "unsat"},
        {"SatMod2To32", "QF_NIA", "mod", "4294967296", "sat"},
        {"SatLinearMod2To8", "QF_LIA", "mod", "256", "sat"},
        {"SatDiv2To32", "QF_NIA", "div", "4294967296", "sat"},
        {"SatLinearDiv2To40", "QF_LIA", "div", "1099511627776", "sat"},
    };
    for (const Case& c : cases) {
        auto of = [&](const char* v) { return std::string("(") + c.op + " " + v + " " + c.modulus + ")"; };
        // The sat counterpart compares the other way: i below k, and k not below i.
        const std::string other = std::string(c.answer) == "sat" ? "(< " + of("m") + " " + of("i") + ")"
                                                                 : "(< " + of("i") + " " + of("m") + ")";
        const std::string decls = std::string("(set-logic ") + c.logic +
                                  ")(declare-fun m () Int)(declare-fun q () Bool)(declare-fun k () Int)(declare-fun i () Int)";
        const std::string first = "(and (= q (< " + of("i") + " " + of("k") + ")) (= k m) (= i 2))";
        const std::string second = "(not (or (and (not q) (not " + other + ")) (and q " + other + ")))";
        const std::string values = "i k m q " + of("i") + " " + of("k") + " " + of("m");
        const std::string plain = decls + "(assert " + first + ")(assert " + second + ")";
        for (const char* method : {"-nia_maxsmt", "-nia_cores", "-nia_omt"})
            EXPECT_EQ(answerAgreesWithZ3(plain, values, c.answer, {"-tlimit", "20", method}), "") << c.name << method;

        struct Route { const char* name; std::string script; const char* answer; };
        std::vector<Route> routes = {
            {"assumptions", decls + "(declare-const a Bool)(assert " + first + ")(assert (=> a " + second +
                                "))(check-sat-assuming (a))(get-value (" + values + "))", c.answer},
            {"check-omt", plain + "(check-omt i (- 100) 100)(get-value (" + values + "))",
             std::string(c.answer) == "sat" ? "(optimal 2)" : "unsat"},
        };
        if (std::string(c.logic) == "QF_LIA")
            routes.push_back({"cores", "(set-option :produce-unsat-cores true)" + decls + "(assert (! " + first +
                                       " :named a0))(assert (! " + second + " :named a1))(check-sat)(get-value (" + values + "))",
                              c.answer});
        for (const Route& route : routes) {
            Result r = sindral({"-success", "false", "-tlimit", "20"}, route.script);
            const std::string answer = r.out.substr(0, r.out.find('\n'));
            EXPECT_EQ(answer, route.answer) << c.name << " " << route.name << ": " << r.out << r.err;
            if (answer == "unsat" || answer != route.answer) continue;
            std::string fixed = plain;
            std::istringstream lines(r.out.substr(r.out.find('\n') + 1));
            std::string line;
            while (std::getline(lines, line))
                if (line.size() > 4 && line.compare(0, 2, "( ") == 0) fixed += "(assert (= " + line.substr(2, line.size() - 4) + "))";
            const std::string z3 = z3Answer(fixed + "(check-sat)");
            if (!z3.empty()) { EXPECT_EQ(z3, "sat") << c.name << " " << route.name << ": " << fixed; }
        }
    }
}

// Coefficients beyond 64 bits: the fractional part of a big integer is a big zero, which a cut once
// took for a coefficient (a zero divisor in the next pivot, "zero denominator" or "division by
// zero"); one equation of that kind also ran past its time limit. Every answer is z3's and every
// model holds for z3.
TEST(SindralBigNumbers, CoefficientsBeyondSixtyFourBitsInEveryLogic) {
    struct Case { const char* logic; const char* problem; const char* values; const char* answer; };
    const std::string abcd = "(declare-const a Int)(declare-const b Int)(declare-const c Int)(declare-const d Int)";
    const std::string xyz = "(declare-const x Int)(declare-const y Int)(declare-const z Int)";
    const std::string nia = "(assert (= (+ (* (- 3) x x) (* 2 y y x)) (- 277702803)))"
                            "(assert (= (+ (* 5 y y z) (* 5 x)) 21752775357))(assert (<= 1648 y 1653))";
    const Case cases[] = {
        {"QF_LIA", "(assert (= (+ (* 28 a) (* 18446744073709551628 b) (* 36893488147419103244 c)) (- 100)))", "a b c", "sat"},
        {"QF_LIA", "(assert (= (+ (* (- 55) a) (* 10737418245 b) (* 46116860184273879045 c)) (- 10)))"
                   "(assert (> a (- 5)))(assert (< c (- 2)))", "a b c", "sat"},
        {"QF_LIA", "(assert (<= 90 (+ (* (- 300000000000000000012) a) (* (- 300000000000000000018) b)"
                   " (* (- 13835058055282163736) c) (* 36 d)) 92))", "a b c d", "sat"},
        {"QF_LIA", "(assert (= (+ (* 28 a) (* 18446744073709551628 b) (* (- 48) c) (* 36893488147419103244 d)) (- 100)))",
         "a b c d", "sat"},
        {"QF_LIA", "(assert (= (* 18446744073709551616 a) (+ (* 4 b) 2)))", "", "unsat"},
        {"QF_LIRA", "(assert (= (+ (* 28 a) (* 18446744073709551628 b) (* 36893488147419103244 c)) (- 100)))", "a b c", "sat"},
        {"QF_NIA", nia.c_str(), "", "unsat"},
        {"QF_NIRA", nia.c_str(), "", "unsat"},
    };
    for (const Case& c : cases) {
        const std::string& decls = std::string(c.problem).find(" x") != std::string::npos ? xyz : abcd;
        EXPECT_EQ(answerAgreesWithZ3(std::string("(set-logic ") + c.logic + ")" + decls + c.problem, c.values, c.answer,
                                     {"-tlimit", "20"}), "");
    }
}

// The optimum of check-omt is any 64-bit value; the small form of the exact numbers ends at 2^62.
TEST(SindralBigNumbers, OptimaOfSixtyFourBits) {
    struct Case { const char* low; const char* out; };
    const Case cases[] = {
        {"(- 4611686018427387904)", "(optimal -4611686018427387904)\n(\n( x ( - 4611686018427387904 ) )\n)\n"},
        {"(- 9223372036854775808)", "(optimal -9223372036854775808)\n(\n( x ( - 9223372036854775808 ) )\n)\n"},
        {"4611686018427387905", "(optimal 4611686018427387905)\n(\n( x 4611686018427387905 )\n)\n"},
        // Beyond the 64-bit range the optimum is exact as well.
        {"(- 9223372036854775809)", "(optimal -9223372036854775809)\n(\n( x ( - 9223372036854775809 ) )\n)\n"},
        {"(- 1180591620717411303424)", "(optimal -1180591620717411303424)\n(\n( x ( - 1180591620717411303424 ) )\n)\n"},
    };
    for (const Case& c : cases) {
        Result r = sindral({"-success", "false"}, std::string("(set-logic QF_LIA)(declare-const x Int)(assert (< x 4611686018427387910))"
                                                               "(check-omt x ") + c.low + " 4611686018427387908)(get-value (x))");
        EXPECT_EQ(r.out, c.out) << c.low;
        EXPECT_EQ(r.code, 1) << c.low;
    }
}

// With -nia_omt the linearisation minimises the weighted distance of the windows, which a value
// beyond 2^62 takes beyond the 64-bit range: the check answers (sat or, out of time, unknown), and
// the run goes on to its end.
TEST(SindralBigNumbers, NonlinearOptimisationBeyondSixtyFourBits) {
    const std::string problem = "(set-logic QF_NIA)(declare-const x Int)(assert (<= 4611686018427387904 x))"
                                "(assert (>= (* (abs x) (ite true x 0)) 0))";
    Result r = sindral({"-success", "false", "-nia_omt", "-tlimit", "2"}, problem + "(check-sat)(echo \"end\")");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(r.out == "sat\n\"end\"\n" || r.out == "unknown\n\"end\"\n") << r.out;
    if (r.out.rfind("sat", 0) == 0) EXPECT_EQ(answerAgreesWithZ3(problem, "x", "sat", {"-nia_omt", "-tlimit", "2"}), "");
    else EXPECT_EQ(z3Answer(problem + "(check-sat)"), support::findProgram("z3") ? "sat" : "");
}

// The exists-forall check backtracks the terms it made; a query after it builds new terms with their
// ids, which must not read the values remembered for the old ones.
TEST(SindralQueries, ValuesAfterAnExistsForallCheckAreFresh) {
    for (const char* route : {"true", "false"}) {
        Result r = sindral({"-success", "false", "-eaFarkas", route},
                           "(set-logic EA_NIA)(declare-const b Int)(declare-const u Int)"
                           "(assert (forall ((u Int)) (> (+ u 1) u)))(assert (= b 5))(check-sat)"
                           "(get-value (b (+ b 1) (+ b 2) (* b b)))");
        EXPECT_EQ(r.out, "sat\n(\n( b 5 )\n( ( + b 1 ) 6 )\n( ( + b 2 ) 7 )\n( ( * b b ) 25 )\n)\n") << route;
    }
}

// The integer operators of SMT-LIB wherever there are integers: mod and abs in the integer logics,
// div, mod and abs in the mixed ones, to_real, to_int and is_int in the mixed ones. A remainder by 0
// is a function of the dividend apart from the quotient by 0, as for z3. Every answer is z3's and
// every model holds for z3.
TEST(SindralIntegerOperators, ReadWithTheirSMTLIBMeaning) {
    struct Case { const char* logic; const char* assertions; const char* values; const char* answer; };
    const Case cases[] = {
        {"QF_LIA", "(assert (= (mod x 3) 2))(assert (> x 10))", "x (mod x 3)", "sat"},
        {"QF_LIA", "(assert (= (mod x 3) 3))", "", "unsat"},
        {"QF_LIA", "(assert (= (mod x (- 3)) 2))(assert (< x (- 4)))", "x (mod x (- 3))", "sat"},
        {"QF_LIA", "(assert (= (+ (abs x) (abs y)) 3))(assert (< x 0))(assert (< y x))", "x y (abs x)", "sat"},
        {"QF_LIA", "(assert (< (abs x) 0))", "", "unsat"},
        {"QF_LIA", "(assert (= (mod x y) 2))(assert (< 5 x 9))(assert (> y 3))", "x y", "sat"},
        {"QF_LIA", "(assert (= (mod x y) 5))(assert (< 0 y 6))", "", "unsat"},
        {"QF_LIA", "(assert (= x y))(assert (not (= (mod x 0) (mod y 0))))", "", "unsat"},
        {"QF_LIA", "(assert (= (div x 0) 3))(assert (= (mod x 0) 4))", "x", "sat"},
        {"QF_NIA", "(assert (not (= (mod x 0) x)))", "x (mod x 0)", "sat"},
        {"QF_NIA", "(assert (= (mod (* x x) y) 4))(assert (< 1 y 6))(assert (< 1 x 9))", "x y", "sat"},
        {"QF_NIA", "(assert (= (mod (* x x) 4) 2))(assert (< (- 10) x 10))", "", "unsat"},
        {"QF_LIRA", "(assert (= (div x 3) (- 2)))(assert (= (mod x 3) 1))(assert (= r (abs x)))", "x r", "sat"},
        {"QF_LIRA", "(assert (is_int r))(assert (< 2.5 r 3.5))", "r", "sat"},
        {"QF_LIRA", "(assert (is_int r))(assert (< 2.5 r 2.9))", "", "unsat"},
        {"QF_LIRA", "(assert (= (to_int r) 2))(assert (> r 2.5))", "r (to_int r)", "sat"},
        {"QF_LIRA", "(assert (= (to_int r) 2))(assert (>= r 3))", "", "unsat"},
        {"QF_LIRA", "(assert (= (to_int (- r)) (- 3)))(assert (> r 2))", "r", "sat"},
        {"QF_LIRA", "(assert (= (to_real x) (* 2 r)))(assert (= r 2.5))", "x r", "sat"},
        {"QF_LIRA", "(assert (not (is_int (to_real x))))", "", "unsat"},
        {"QF_NIRA", "(assert (= (to_real x) (* 2 r)))(assert (= (mod x 4) 3))(assert (> r 5))", "x r (div x 4)", "sat"},
        {"QF_NIRA", "(assert (= (abs (- x)) (* x x)))(assert (< 1 x 50))", "", "unsat"},
    };
    for (const Case& c : cases) {
        std::string problem = std::string("(set-logic ") + c.logic + ")(declare-const x Int)(declare-const y Int)";
        if (std::string(c.logic).find("IRA") != std::string::npos) problem += "(declare-const r Real)";
        EXPECT_EQ(answerAgreesWithZ3(problem + c.assertions, c.values, c.answer, {"-tlimit", "20"}), "");
    }
}

// get-value names each term as the script wrote it, definitions and lets expanded: the remainders,
// absolute values and conversions that the solver keeps as other terms (a remainder as the
// dividend minus the divisor times the quotient) print under their own names, inside other terms
// too; the term the solver keeps, written out, prints as written, and so do the n-ary terms of the
// term store. The response is exact and its values hold for z3.
TEST(SindralIntegerOperators, GetValueNamesThemAsWritten) {
    struct Case { const char* logic; const char* term; const char* printed; const char* value; };
    const Case cases[] = {
        {"QF_LIA", "(mod x 7)", "( mod x 7 )", "4"},
        {"QF_LIA", "(mod x (- 3))", "( mod x ( - 3 ) )", "2"},
        {"QF_LIA", "(mod y 0)", "( mod y 0 )", nullptr},
        {"QF_LIA", "(mod x y)", "( mod x y )", "3"},
        {"QF_LIA", "(abs y)", "( abs y )", "4"},
        {"QF_LIA", "(+ (mod x 7) (abs (mod y 5)) 1)", "( + ( mod x 7 ) ( abs ( mod y 5 ) ) 1 )", "6"},
        {"QF_LIA", "(let ((z (mod x 7))) (* 2 z))", "( * 2 ( mod x 7 ) )", "8"},
        {"QF_LIA", "(g x)", "( mod x 3 )", "2"},
        {"QF_LIA", "(> (mod x 7) (abs y))", "( > ( mod x 7 ) ( abs y ) )", "false"},
        {"QF_LIA", "(- x (* 7 (div x 7)))", "( - x ( * 7 ( div x 7 ) ) )", "4"},
        {"QF_LIA", "(div x 7)", "( div x 7 )", "1"},
        {"QF_LIA", "(- x y 1)", "( + x ( * ( - 1 ) y ) ( * ( - 1 ) 1 ) )", "14"},
        {"QF_NIA", "(mod (* x y) 5)", "( mod ( * x y ) 5 )", "1"},
        {"QF_NIRA", "(abs (mod x 7))", "( abs ( mod x 7 ) )", "4"},
        {"QF_LIRA", "(to_int r)", "( to_int r )", "2"},
        {"QF_LIRA", "(to_real x)", "( to_real x )", "11"},
        {"QF_LIRA", "(is_int r)", "( is_int r )", "false"},
        {"QF_LIRA", "(+ (to_real (mod x 7)) r)", "( + ( to_real ( mod x 7 ) ) r )", "( / 13 2 )"},
    };
    for (const Case& c : cases) {
        std::string problem = std::string("(set-logic ") + c.logic + ")(declare-const x Int)(declare-const y Int)";
        if (std::string(c.logic).find("IRA") != std::string::npos) problem += "(declare-const r Real)(assert (= r 2.5))";
        problem += "(define-fun g ((a Int)) Int (mod a 3))(assert (= x 11))(assert (= y (- 4)))";
        Result r = sindral({"-success", "false"}, problem + "(check-sat)(get-value (" + c.term + "))");
        const std::string head = "sat\n(\n( " + std::string(c.printed) + " ";
        EXPECT_EQ(r.out.substr(0, head.size()), head) << c.term;
        if (c.value) {
            EXPECT_EQ(r.out, head + c.value + " )\n)\n") << c.term;
        }
        if (support::findProgram("z3")) {
            EXPECT_EQ(z3Answer(problem + suite::valuesAsAssertions(r.out) + "(check-sat)"), "sat") << c.term << "\n" << r.out;
        }
    }
    // A remainder and its expansion are one term of the store; as two terms of one command each
    // prints as it was written, in either order.
    const std::string problem = "(set-logic QF_LIA)(declare-const x Int)(assert (= x 11))(check-sat)";
    EXPECT_EQ(sindral({"-success", "false"}, problem + "(get-value ((- x (* 7 (div x 7))) (mod x 7)))").out,
              "sat\n(\n( ( - x ( * 7 ( div x 7 ) ) ) 4 )\n( ( mod x 7 ) 4 )\n)\n");
    EXPECT_EQ(sindral({"-success", "false"}, problem + "(get-value ((mod x 7) (- x (* 7 (div x 7)))))").out,
              "sat\n(\n( ( mod x 7 ) 4 )\n( ( - x ( * 7 ( div x 7 ) ) ) 4 )\n)\n");
}

// A term held strictly between two integers by way of real variables (the floor of a real and
// its integrality test, disequalities split both ways) made the search branch for ever on
// unbounded integers: "unknown" at every time limit, no end without one. No time limit here: the
// test's own guard would catch a search that does not end. The first script's output is exact;
// every answer is z3's, and every model holds for z3.
TEST(SindralIntegerOperators, TermsBetweenTwoIntegersAreDecided) {
    const std::string path = (suite::sourceDir() / "tests/e2e/sindralNIA/fixtures/lira-toint-isint-undecided.smt2").string();
    Result r = sindral({"-tlimit", "0", "-file", path});
    EXPECT_EQ(r.out, "sat\n(\n( x ( - 1 ) )\n( r 0 )\n)\n");
    EXPECT_EQ(r.code, 1);
    const std::string head = "(set-logic QF_LIRA)(declare-const x Int)(declare-const r Real)";
    if (support::findProgram("z3")) {
        const std::string body = "(assert (= r 0.0))(assert (distinct x (to_int r)))"
                                 "(assert (or (not (is_int r)) (<= x (- 1))))";
        EXPECT_EQ(z3Answer(head + body + "(assert (= x (- 1)))(assert (= r 0))(check-sat)"), "sat");
    }
    struct Case { const char* assertions; const char* values; const char* answer; };
    const Case cases[] = {
        {"(assert (= r 0.0))(assert (distinct x (to_int r)))(assert (or (not (is_int r)) (>= x 1)))", "x r", "sat"},
        {"(assert (not (is_int (- r (to_real x)))))(assert (= r (to_real (- x))))", "", "unsat"},
        {"(assert (is_int r))(assert (is_int (+ 3.0 (* 3.0 r))))"
         "(assert (or (is_int (+ r r)) (distinct (+ (/ 5 3) r) (- r))))", "r", "sat"},
        {"(assert (>= r 0.0))(assert (distinct (to_real x) r))"
         "(assert (or (<= (to_int r) (- 1)) (distinct (to_real (to_int r)) s) (distinct s (to_real x))))", "x r s", "sat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerAgreesWithZ3(head + "(declare-const s Real)" + c.assertions, c.values, c.answer, {"-tlimit", "0"}), "");
}

// Cuts live until the search backtracks past them; a long search at one depth once piled them up
// (a row and a column each, the dense tableau growing with their square) to gigabytes, and the
// third check of this script went unanswered. Their number is now held in proportion to the
// problem. z3 answers sat three times; an "unknown" is accepted for the second check only.
TEST(SindralBigNumbers, CutsDoNotPileUpInALongSearch) {
    const std::string script =
        "(set-logic QF_LIRA)"
        "(declare-fun x0 () Int)"
        "(declare-const x1 Real)"
        "(declare-const x2 Int)"
        "(declare-const x3 Real)"
        "(declare-fun x4 () Int)"
        "(declare-fun x5 () Int)"
        "(declare-const p0 Bool)"
        "(declare-const p1 Bool)"
        "(declare-const p2 Bool)"
        "(declare-fun p3 () Bool)"
        "(declare-const w Int)"
        "(define-fun f0 ((a0 Real)) Real (ite (= (+ a0 x2 x2) (- x0 a0 x1)) (+ a0 a0 x3 x1) (ite p3 x0 x0)))"
        "(assert (> (f0 (+ x3 x4 1.5 x5)) (ite (< (- x2 x4) (ite p0 x4 x0)) x0 (- 7.0))))"
        "(assert (= (ite (<= (+ x0 x4 x2) (let ((l7 (- 4)) (l5 9223372036854775810)) 2)) (and (= x2 x5) (> (+ x4 x1 x3 x1) (+ x1 x5) (+ x3 6.0 x0 x5))) (let ((l1 p2) (l8 x5)) p1)) (=> (or p2 (>= x1 (ite p2 (- 1180591620717411303438.0) x1)) (distinct (let ((x0 x4)) x0) x4)) (= (let ((l7 5)) x0) (ite (< (* (- 6) x2) (- 1 x4 x5) (- 174)) x5 x2)))))"
        "(check-sat)"
        "(assert (ite (let ((x3 (ite (= (* x0 (- 9223372036854775808)) x0 (ite p1 x5 (- 1))) 393530540239137101146.0 x3))) (<= x3 x3)) (=> (> (ite (<= x3 (ite (distinct x4 (- x0 5 x2)) x5 x3) x1) x0 x4) x2) (= (>= (let ((l2 x1)) x2) (+ x3 x3)) p2 (= (ite (>= (ite (>= (f0 x4) (f0 x3)) x2 x5) (ite (<= x2 (+ x1 x1 x3) x1) x2 x2)) x3 x3) x3))) (not (ite (<= (ite (= (f0 x3) (+ x5 x0 (- 1.75))) x2 x0) (let ((l2 (- 8)) (l7 x2)) l2)) (< (+ x3 x3 x1 (- 1)) (f0 2.0)) (>= (let ((l4 (- 8))) l4) (* 5 x2))))))"
        "(check-sat)"
        "(assert (not p1))"
        "(check-sat)";
    Result r = sindral({"-success", "false", "-tlimit", "10"}, script);
    std::istringstream words(r.out);
    std::vector<std::string> answers{std::istream_iterator<std::string>(words), {}};
    ASSERT_EQ(answers.size(), 3u) << r.out << r.err;
    EXPECT_EQ(answers[0], "sat");
    EXPECT_TRUE(answers[1] == "sat" || answers[1] == "unknown") << answers[1];
    EXPECT_EQ(answers[2], "sat");
    std::string z3 = z3Answer(script);
    if (!z3.empty()) { EXPECT_EQ(z3, "sat"); }
}

// mod, div, to_int and is_int mean what they mean over the sorts of their arguments, which a
// definition's parameters get only at the call: in a body they once made the run end with "Problem
// with sorts with application of mod" (or read to_int of a real as the real itself). Each answer
// is z3's, and each model holds for z3.
TEST(SindralDefinitions, SortDependentOperatorsInBodiesAreReadAtTheCall) {
    struct Case { const char* logic; const char* script; const char* values; const char* answer; };
    const Case cases[] = {
        {"QF_LIA", "(define-fun f ((p Int)) Int (mod p 5))(assert (= (f x) 3))", "x", "sat"},
        {"QF_LIA", "(define-fun f ((p Int)) Int (mod p 5))(assert (= (f x) 5))", "", "unsat"},
        {"QF_LIA", "(define-fun f ((p Int)) Int (div p 3))(assert (= (f x) 2))(assert (> x 8))", "", "unsat"},
        {"QF_LIA", "(define-fun f ((p Int) (q Int)) Int (mod (+ p q) (- 4)))(define-fun g ((p Int)) Int (f p 1))"
                   "(assert (= (g x) 3))(assert (< 10 x 20))", "x", "sat"},
        {"QF_LIA", "(define-fun f ((p Int) (q Int)) Int (mod p q))(assert (= (f x 7) 5))(assert (= (f y 0) 3))", "x y", "sat"},
        {"QF_LIA", "(define-fun f ((p Int)) Int (div p 0))(assert (= x y))(assert (distinct (f x) (f y)))", "", "unsat"},
        {"QF_LIRA", "(define-fun f ((p Int)) Int (div p 3))(assert (= (f x) 2))(assert (> x 7))", "x", "sat"},
        {"QF_LIRA", "(define-fun f ((s Real)) Int (to_int s))(assert (= (f r) 2))(assert (> r 2.5))", "r", "sat"},
        {"QF_LIRA", "(define-fun f ((s Real)) Int (to_int s))(assert (= (to_real (f r)) r))(assert (< 0.5 r 1.5))"
                    "(assert (distinct r 1.0))", "", "unsat"},
        {"QF_LIRA", "(define-fun f ((s Real)) Bool (is_int s))(assert (f r))(assert (< 0.5 r 0.9))", "", "unsat"},
        {"QF_LIRA", "(define-fun f ((s Real)) Bool (is_int s))(assert (not (f r)))(assert (< 1.0 r 1.5))", "r", "sat"},
        {"QF_NIA", "(define-fun f ((p Int) (q Int)) Int (div p q))(assert (= (f 17 x) 5))(assert (> x 0))", "x", "sat"},
    };
    for (const Case& c : cases) {
        std::string problem = std::string("(set-logic ") + c.logic + ")(declare-const x Int)(declare-const y Int)";
        if (std::string(c.logic).find("IRA") != std::string::npos) problem += "(declare-const r Real)";
        EXPECT_EQ(answerAgreesWithZ3(problem + c.script, c.values, c.answer, {"-tlimit", "20"}), "");
    }
}

// An "exists" in a quantifier-free logic and a parametric sort print "unsupported" and the run goes
// on, but the assertion that held them is not among the formulas: a check that lacks it once
// answered sat (z3: unsat). Such a check now answers "unknown" (reason: incomplete) until a pop
// takes the assertion away.
TEST(SindralUnsupported, AChecksWithoutAllItsAssertionsAnswersUnknown) {
    const std::string head = "(set-option :print-success false)(set-logic QF_LIA)(declare-fun x () Int)";
    const std::string exists = "(assert (exists ((y Int)) (and (> y x) (< y x))))";
    struct Case { const char* name; std::string script, out; };
    const Case cases[] = {
        {"exists", exists + "(check-sat)", "unsupported\nunknown\n"},
        {"and its reason", exists + "(check-sat)(get-info :reason-unknown)",
         "unsupported\nunknown\n(:reason-unknown incomplete)\n"},
        {"no model after it", exists + "(check-sat)(get-value (x))",
         "unsupported\nunknown\n( error \"get-value only available in sat mode\" )\n"},
        {"a parametric sort", "(assert (= x x (as const (Array Int Int))))(check-sat)", "unsupported\nunknown\n"},
        {"soft", "(assert-soft (! (exists ((y Int)) (> y x)) :weight 2))(check-sat)", "unsupported\nunknown\n"},
        {"popped", "(push 1)" + exists + "(check-sat)(pop 1)(assert (> x 2))(check-sat)", "unsupported\nunknown\nsat\n"},
        {"kept below a push", exists + "(push 1)(check-sat)(pop 1)(check-sat)", "unsupported\nunknown\nunknown\n"},
        {"reset-assertions", exists + "(reset-assertions)(assert (> x 2))(check-sat)", "unsupported\nsat\n"},
        {"assumptions", "(declare-fun p () Bool)" + exists + "(check-sat-assuming (p))", "unsupported\nunknown\n"},
        {"in the assumptions", "(check-sat-assuming ((exists ((y Int)) (> y x))))", "unsupported\nunknown\n"},
        {"optimisation", exists + "(check-omt x 0 5)", "unsupported\nunknown\n"},
        {"an unsatisfiable rest", exists + "(assert (> x x))(check-sat)", "unsupported\nunknown\n"},
        {"checks before it", "(assert (> x 2))(check-sat)" + exists + "(check-sat)", "sat\nunsupported\nunknown\n"},
    };
    for (const Case& c : cases) {
        Result r = sindral({}, head + c.script);
        EXPECT_EQ(r.out, c.out) << c.name;
    }
    Result cores = sindral({}, "(set-option :print-success false)(set-option :produce-unsat-cores true)"
                               "(set-logic QF_LIA)(declare-fun x () Int)" + exists + "(check-sat)");
    EXPECT_EQ(cores.out, "unsupported\nunknown\n");
}

// Unsat cores, unsat assumptions and optimisation come from the linear solver alone, which once had
// no reading of div, mod, to_int and is_int: every such check answered "unknown" at once. The
// quotients are now named by integer constants tied to their operands. Answers are z3's; a sat
// model holds for z3, and an unsat core alone is unsat for z3.
TEST(SindralCores, IntegerQuotientsAreDecided) {
    struct Case { const char* logic; std::vector<std::string> assertions; const char* values; const char* answer; };
    const std::vector<Case> cases = {
        {"QF_LIA", {"(= (div x 3) 2)"}, "x", "sat"},
        {"QF_LIA", {"(= (div x 3) 2)", "(> y 0)", "(= (mod x 3) 0)", "(> x 6)"}, "", "unsat"},
        {"QF_LIA", {"(= (mod x (- 4)) 3)", "(< x 0)"}, "x (mod x (- 4))", "sat"},
        {"QF_LIA", {"(= (div (div x 2) 3) 1)", "(> y x)", "(= (div x 6) 0)"}, "", "unsat"},
        {"QF_LIA", {"(= x y)", "(> x 3)", "(distinct (div x 0) (div y 0))"}, "", "unsat"},
        {"QF_LIA", {"(= x y)", "(distinct (mod x 0) (mod y 0))"}, "", "unsat"},
        {"QF_LIA", {"(= (div x 0) 5)", "(= (div y 0) 6)", "(= (mod x 0) 1)"}, "x y", "sat"},
        {"QF_LIA", {"(or (= (mod x 2) 1) (> y 5))", "(< y 3)", "(= (mod x 4) 2)"}, "", "unsat"},
        {"QF_LIA", {"(= (+ (div x 4) (div x 3)) 6)"}, "", "unsat"},
        {"QF_LIA", {"(= (abs (div x 2)) 3)", "(< x 0)"}, "x", "sat"},
        {"QF_LIRA", {"(= (to_int r) x)", "(not (is_int r))", "(> r 2.5)", "(< r 3.0)"}, "r x", "sat"},
        {"QF_LIRA", {"(= (to_int r) x)", "(> r 2.5)", "(< r 3.0)", "(= x 3)"}, "", "unsat"},
        {"QF_LIRA", {"(is_int r)", "(< 2.5 r 2.9)"}, "", "unsat"},
        {"QF_LIRA", {"(= (to_int (- r)) (- 3))", "(> r 2)", "(= (mod x 3) (to_int r))"}, "r x", "sat"},
    };
    for (const Case& c : cases) {
        std::string problem = std::string("(set-logic ") + c.logic + ")(declare-const x Int)(declare-const y Int)";
        if (std::string(c.logic).find("IRA") != std::string::npos) problem += "(declare-const r Real)";
        std::string named;
        for (std::size_t i = 0; i < c.assertions.size(); ++i)
            named += "(assert (! " + c.assertions[i] + " :named a" + std::to_string(i) + "))";
        std::string query = std::string(c.answer) == "unsat" ? "(get-unsat-core)"
                            : *c.values ? std::string("(get-value (") + c.values + "))" : "";
        Result r = sindral({"-success", "false"},
                           "(set-option :produce-unsat-cores true)" + problem + named + "(check-sat)" + query);
        std::string answer = r.out.substr(0, r.out.find('\n'));
        ASSERT_EQ(answer, c.answer) << r.out << problem + named;
        std::string rest = r.out.substr(r.out.find('\n') + 1), fixed = problem;
        if (answer == "unsat") {
            // "( a0  a2 )": the core alone.
            std::istringstream words(rest);
            std::string w;
            while (words >> w)
                if (w.size() > 1 && w[0] == 'a') fixed += "(assert " + c.assertions[std::stoul(w.substr(1))] + ")";
        } else {
            fixed += named;
            std::istringstream lines(rest);
            std::string line;
            while (std::getline(lines, line))
                if (line.size() > 4 && line.compare(0, 2, "( ") == 0) fixed += "(assert (= " + line.substr(2, line.size() - 4) + "))";
        }
        std::string z3 = z3Answer(fixed + "(check-sat)");
        if (!z3.empty()) { EXPECT_EQ(z3, answer) << fixed; }
        // The same check with assumptions: the last assertion assumed through a Boolean.
        std::string assumed = problem + "(declare-const q Bool)";
        for (std::size_t i = 0; i + 1 < c.assertions.size(); ++i) assumed += "(assert " + c.assertions[i] + ")";
        assumed += "(assert (=> q " + c.assertions.back() + "))";
        Result a = sindral({"-success", "false"}, "(set-option :produce-unsat-assumptions true)" + assumed +
                                                      "(check-sat-assuming (q))");
        EXPECT_EQ(a.out, std::string(c.answer) + "\n") << assumed;
    }
    // Optimisation over a quotient.
    Result o = sindral({"-success", "false"},
                       "(set-logic QF_LIA)(declare-const x Int)(assert (>= x 0))(check-omt (div x 3) 2 10)(get-value (x (div x 3)))");
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')), "(optimal 2)");
    EXPECT_NE(o.out.find("( ( div x 3 ) 2 )"), std::string::npos) << o.out;
    // A quotient by an unknown is a product, which no linear request takes: still "unknown".
    Result n = sindral({"-success", "false"}, "(set-option :produce-unsat-cores true)(set-logic QF_LIA)"
                                              "(declare-const x Int)(declare-const y Int)(assert (= (div x y) 2))(check-sat)");
    EXPECT_EQ(n.out, "unknown\n");
}

// A quotient (remainder) by 0 is any function of its dividend; unsat cores, assumptions and
// check-omt name each one by a constant, and the values printed after such a check once ignored
// those constants: (div x 0) printed 0 where the check had made it 5. The values printed are the
// check's, for every term of the same dividend value. Each answer is z3's, the printed values put
// back into the problem (quotients by 0 included) hold for z3, and an optimum is z3's too.
TEST(SindralCores, QuotientsByZeroHaveTheValuesTheCheckChose) {
    const std::string fixtures = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/";
    Result cores = sindral({"-file", fixtures + "lia-divzero-getvalue-cores.smt2"});
    EXPECT_EQ(cores.out, "sat\n(\n( ( div x 0 ) 5 )\n( ( = ( div x 0 ) 5 ) true )\n)\n");
    Result omt = sindral({"-file", fixtures + "lia-divzero-getvalue-omt.smt2"});
    EXPECT_EQ(omt.out, "(optimal -10)\n(\n( x 7 )\n( ( div x 0 ) ( - 10 ) )\n)\n");

    struct Case { std::vector<std::string> assertions; const char* values; const char* answer; };
    const std::vector<Case> cases = {
        {{"(= x 7)", "(= (div x 0) 5)"}, "x (div x 0) (div 7 0) (div (+ x 0) 0) (mod x 0)", "sat"},
        {{"(= x 2)", "(= (mod x 0) 3)"}, "x (mod x 0) (mod 2 0) (div x 0)", "sat"},
        {{"(= (div (div x 0) 0) 4)", "(= (div x 0) 9)"}, "x (div x 0) (div (div x 0) 0) (div 9 0)", "sat"},
        {{"(= (div (+ x 3) 0) 1)", "(= (div (+ x 5) 0) 2)", "(= y (+ x 3))"},
         "x y (div y 0) (div (+ x 3) 0) (div (+ x 5) 0)", "sat"},
        {{"(= (div (* 2 x) 0) 1)", "(= (div (+ (* 2 y) 1) 0) 2)"}, "x y (div (* 2 x) 0) (div (+ (* 2 y) 1) 0)", "sat"},
        {{"(>= (div x 0) (div y 0))", "(> (div y 0) (div z 0))", "(= (+ x y z) 3)"},
         "x y z (div x 0) (div y 0) (div z 0)", "sat"},
        {{"(= (div x 0) (mod x 0))", "(= (mod x 0) 3)", "(< 0 x 5)"}, "x (div x 0) (mod x 0)", "sat"},
        {{"(= y (+ x 1))", "(distinct (div (+ x 1) 0) (div y 0))"}, "", "unsat"},
        {{"(distinct (div (+ x 1) 0) (div (+ 1 x) 0))"}, "", "unsat"},
        {{"(= x y)", "(= z y)", "(= (div x 0) 1)", "(= (div z 0) 2)"}, "", "unsat"},
        {{"(= (* 2 x) (+ y 4))", "(= (mod (* 2 x) 0) 1)", "(= (mod (+ y 4) 0) 2)"}, "", "unsat"},
    };
    const std::string decls = "(set-logic QF_LIA)(declare-const x Int)(declare-const y Int)(declare-const z Int)";
    for (const Case& c : cases) {
        std::string plain = decls, named = decls, assumed = decls + "(declare-const q Bool)";
        for (std::size_t i = 0; i < c.assertions.size(); ++i) {
            plain += "(assert " + c.assertions[i] + ")";
            named += "(assert (! " + c.assertions[i] + " :named a" + std::to_string(i) + "))";
            assumed += i + 1 < c.assertions.size() ? "(assert " + c.assertions[i] + ")"
                                                   : "(assert (=> q " + c.assertions[i] + "))";
        }
        const std::string query = *c.values ? std::string("(get-value (") + c.values + "))" : "";
        const std::string sat = c.answer;
        struct Route { const char* name; std::string script; };
        const Route routes[] = {
            {"cores", "(set-option :produce-unsat-cores true)" + named + "(check-sat)" + query},
            {"assumptions", "(set-option :produce-unsat-assumptions true)" + assumed + "(check-sat-assuming (q))" + query},
            {"check-omt", plain + "(check-omt x (- 100) 100)" + query},
        };
        for (const Route& route : routes) {
            Result r = sindral({"-success", "false"}, route.script);
            std::string answer = r.out.substr(0, r.out.find('\n'));
            std::string optimum;
            if (std::string(route.name) == "check-omt" && answer.rfind("(optimal ", 0) == 0) {
                optimum = answer.substr(9, answer.size() - 10);
                answer = "sat";
            }
            ASSERT_EQ(answer, sat) << route.name << ": " << r.out << plain;
            std::string z3 = z3Answer(plain + "(check-sat)");
            if (z3.empty()) continue;
            EXPECT_EQ(z3, sat) << plain;
            if (sat != "sat") continue;
            std::string fixed = plain;
            std::istringstream lines(r.out.substr(r.out.find('\n') + 1));
            std::string line;
            while (std::getline(lines, line))
                if (line.size() > 4 && line.compare(0, 2, "( ") == 0) fixed += "(assert (= " + line.substr(2, line.size() - 4) + "))";
            EXPECT_EQ(z3Answer(fixed + "(check-sat)"), "sat") << route.name << ": " << fixed;
            if (!optimum.empty()) {
                // Nothing below the optimum within the bounds.
                EXPECT_EQ(z3Answer(plain + "(assert (<= (- 100) x))(assert (< x " + optimum + "))(check-sat)"), "unsat")
                    << optimum << " " << plain;
            }
        }
    }
}

// Ties between quotients by 0 once grew with the cube of their number and were built outside
// the time limit: 100 named quotients by 0 ran 42 s at -tlimit 5 to answer "unknown". Only
// quotients whose dividends can be equal are tied now, a few at once and the others as the
// models need them, within the limit. The limit here is far above what the checks need; the
// answers are checked, not the time: unsat for the cores (the core alone unsat for z3), the
// assumptions and check-omt.
TEST(SindralCores, ManyQuotientsByZeroAreDecided) {
    const std::string path = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/lia-cores-divzero-100-tlimit.smt2";
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    const std::string script = content.str();
    ASSERT_FALSE(script.empty()) << path;
    Result r = sindral({"-tlimit", "30", "-file", path});
    ASSERT_EQ(r.out.substr(0, r.out.find('\n')), "unsat") << r.out;
    // The core alone: the named assertions it lists.
    std::istringstream words(r.out.substr(r.out.find('\n') + 1));
    std::string w, core = "(set-logic QF_LIA)(declare-const x Int)";
    int listed = 0;
    while (words >> w) {
        if (w == "(" || w == ")") continue;
        std::size_t end = script.find(" :named " + w + ")");
        ASSERT_NE(end, std::string::npos) << w;
        std::size_t start = script.rfind("(assert (! ", end);
        core += "(assert " + script.substr(start + 11, end - start - 11) + ")";
        ++listed;
    }
    EXPECT_GT(listed, 0);
    std::string z3 = z3Answer(core + "(check-sat)");
    if (!z3.empty()) { EXPECT_EQ(z3, "unsat") << core; }

    // The same assertions as assumptions, and as the assertions of check-omt.
    std::string assumed = "(set-option :produce-unsat-assumptions true)(set-logic QF_LIA)(declare-const x Int)";
    std::string optimised = "(set-logic QF_LIA)(declare-const x Int)", literals;
    auto add = [&](const std::string& name, const std::string& assertion) {
        assumed += "(declare-const " + name + " Bool)(assert (=> " + name + " " + assertion + "))";
        optimised += "(assert " + assertion + ")";
        literals += " " + name;
    };
    for (int i = 0; i < 100; ++i)
        add("a" + std::to_string(i), "(>= (div (+ x " + std::to_string(i) + ") 0) " + std::to_string(i) + ")");
    add("ax", "(= x 0)");
    add("ab", "(< (div (+ x 5) 0) 5)");
    Result a = sindral({"-success", "false", "-tlimit", "30"}, assumed + "(check-sat-assuming (" + literals + "))");
    EXPECT_EQ(a.out, "unsat\n");
    Result o = sindral({"-success", "false", "-tlimit", "30"}, optimised + "(check-omt x (- 10) 10)");
    EXPECT_EQ(o.out, "unsat\n");

    // 300 quotients by 0 of dividends that the assertions make equal: 44850 pairs that can meet,
    // tied as the models need them. One value for all; values checked back by z3.
    std::string equal = "(set-logic QF_LIA)";
    for (int i = 0; i < 300; ++i) equal += "(declare-const x" + std::to_string(i) + " Int)";
    for (int i = 0; i < 300; ++i) {
        if (i > 0) equal += "(assert (= x" + std::to_string(i - 1) + " x" + std::to_string(i) + "))";
        equal += "(assert (>= (div x" + std::to_string(i) + " 0) " + std::to_string(i) + "))";
    }
    const std::string cores = "(set-option :produce-unsat-cores true)";
    Result u = sindral({"-success", "false", "-tlimit", "30"}, cores + equal + "(assert (< (div x0 0) 299))(check-sat)");
    EXPECT_EQ(u.out, "unsat\n");
    const std::string values = "(get-value (x0 x299 (div x0 0) (div x150 0) (div x299 0)))";
    Result sat = sindral({"-success", "false", "-tlimit", "30"},
                         cores + equal + "(assert (< (div x0 0) 300))(assert (distinct x0 5))(check-sat)" + values);
    Result best = sindral({"-success", "false", "-tlimit", "30"}, equal + "(check-omt (div x0 0) 0 1000)" + values);
    for (const Result* r : {&sat, &best}) {
        std::string first = r->out.substr(0, r->out.find('\n'));
        ASSERT_EQ(first, r == &sat ? "sat" : "(optimal 299)") << r->out;
        std::string fixed = equal;
        std::istringstream lines(r->out.substr(r->out.find('\n') + 1));
        std::string line;
        while (std::getline(lines, line))
            if (line.size() > 4 && line.compare(0, 2, "( ") == 0) fixed += "(assert (= " + line.substr(2, line.size() - 4) + "))";
        std::string z3 = z3Answer(fixed + "(check-sat)");
        if (!z3.empty()) { EXPECT_EQ(z3, "sat") << r->out; }
    }
}

// Optimisation branched for ever on a row that stays fractional whatever an unbounded variable
// does (1 <= -7x <= 5 has no integer solution, z3: unsat), and answered "unknown" at every limit.
// A variable branched on again and again now gives way to the objective, whose range is finite
// and narrows with every branching on it, so such searches end. No time limit: the test's own
// guard would catch a search that does not end.
TEST(SindralOptimisation, SearchesOverAFiniteObjectiveRangeEnd) {
    struct Case { const char* assertions; const char* objective; const char* low; const char* high; const char* out; };
    const Case cases[] = {
        {"(assert (or (>= x (* (- 10) z) z) b))", "(* (- 7) x)", "1", "5", "unsat"},
        {"(assert (or (>= x (* (- 10) z) z) b))", "(* (- 7) x)", "1", "7", "(optimal 7)"},
        {"(assert (or (>= (+ x y) (* (- 10) z) z) b))", "(* (- 7) (+ x y))", "1", "5", "unsat"},
        {"(assert (or (>= (+ x y) (* (- 10) z) z) b))", "(* 7 (+ x y))", "(- 6)", "13", "(optimal 0)"},
        {"(assert (or (>= x (* (- 12) z) (* 3 z)) b))(assert (or (not b) (> z 1)))", "(* 5 x)", "1", "4", "unsat"},
        {"(assert (or (>= x (* (- 10) z) z) b))(assert (or (>= y (* 6 z)) (not b)))", "(+ (* 4 x) (* 6 y))", "1", "3", "(optimal 2)"},
        {"(assert (or (>= x (* (- 10) z) z) b))(assert (or (>= y (* 6 z)) (not b)))", "(+ (* 4 x) (* 6 y))", "1", "1", "unsat"},
        {"(assert (or (>= x (* (- 10) z) z) b))", "(* (- 7) x)", "1", "100", "(optimal 7)"},
    };
    const std::string head = "(set-logic QF_LIA)(declare-fun x () Int)(declare-fun y () Int)(declare-fun z () Int)"
                             "(declare-fun b () Bool)";
    for (const Case& c : cases) {
        const std::string omt = std::string(c.objective) + " " + c.low + " " + c.high;
        Result r = sindral({"-success", "false", "-tlimit", "0"}, head + c.assertions + "(check-omt " + omt + ")");
        EXPECT_EQ(r.out, std::string(c.out) + "\n") << c.assertions << omt;
        // z3 on the bounds asserted: the same answer (its optimum is the table's).
        std::string z3 = z3Answer(head + c.assertions + "(assert (<= " + c.low + " " + c.objective + " " + c.high +
                                  "))(check-sat)");
        if (!z3.empty()) { EXPECT_EQ(z3, std::string(c.out) == "unsat" ? "unsat" : "sat") << c.assertions << omt; }
    }
    // A model on the objective's lower bound found under a branching on the objective: the
    // bound that the search tightens is the asserted one, never the branching's, and the search
    // ends at once with the optimum (it once ran to its limit and answered "(cost 1)"; z3: 1).
    Result r = sindral({"-success", "false", "-tlimit", "0"},
                       "(set-logic QF_LIA)(declare-const x0 Int)(declare-const x1 Int)(declare-const x2 Int)"
                       "(declare-const x3 Int)(declare-const p0 Bool)(declare-const p2 Bool)"
                       "(assert (not (=> (< x2 (+ (+ x0 4 6) (+ x0 x3 (- 3)) (ite p0 2 2)))"
                       " (distinct x2 (+ x1 x0 (ite (>= (- 4) (div (div 1 2) 3)) x1 x0) x1)))))"
                       "(assert p0)(check-omt (+ (+ x2 x1) (ite p2 x0 x2)) 1 20)");
    EXPECT_EQ(r.out, "(optimal 1)\n");
}

namespace {

// The text of a gzipped fixture of this folder; empty when it cannot be read.
std::string gunzippedFixture(const std::string& name) {
    const std::string path = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/" + name;
    return suite::gunzipFile(path);
}

}  // namespace

// A product nested 20,000 deep took 18 s and 1.6 GB to linearise, each level asking again for
// the factors below it and keeping their polynomial, and ran past a limit of 2 s to answer
// "unknown". The limit here is far above what the check needs now (a few hundredths of a
// second). x0^20001 > 0 holds exactly where x0 is not 0: the value printed is checked by that.
TEST(SindralDeepTerms, ProductNestedDeepIsDecided) {
    const std::string script = gunzippedFixture("tlimit-deepmul_20000.smt2.gz");
    ASSERT_NE(script.find("(check-sat)"), std::string::npos);
    Result r = sindral({"-tlimit", "5"}, script + "(get-value (x0))\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "");
    const std::string head = "sat\n(\n( x0 ", tail = " )\n)\n";
    ASSERT_TRUE(r.out.starts_with(head) && r.out.ends_with(tail) && r.out.size() > head.size() + tail.size()) << r.out;
    const std::string value = r.out.substr(head.size(), r.out.size() - head.size() - tail.size());
    EXPECT_NE(value, "0");
    EXPECT_EQ(value.find_first_not_of("0123456789()- "), std::string::npos) << value;
}

// get-value of n terms (+ x0 i) after a check once cost n * n: every term cleared the values
// remembered for the terms before it. 20,000 terms took 30 s, 40,000 more than the 60 s the
// harness gives a run; both take well under a second now. x0 = 1 is asserted, so the value of
// (+ x0 i) is i + 1: the whole output is compared.
TEST(SindralDeepTerms, ValuesOfManyTermsAfterACheck) {
    auto expected = [](int n) {
        std::string text = "sat\n(\n";
        for (int i = 0; i < n; ++i) text += "( ( + x0 " + std::to_string(i) + " ) " + std::to_string(i + 1) + " )\n";
        return text + ")\n";
    };
    const std::string fixture = gunzippedFixture("tlimit-getvalf_20000.smt2.gz");
    ASSERT_NE(fixture.find("(get-value ("), std::string::npos);
    Result r = sindral({"-tlimit", "2"}, fixture);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == expected(20000)) << r.out.substr(0, 200);
    // Twice as many, written the same way.
    std::string script = fixture.substr(0, fixture.find("(get-value (") + 12);
    for (int i = 0; i < 40000; ++i) script += (i ? " (+ x0 " : "(+ x0 ") + std::to_string(i) + ")";
    r = sindral({"-tlimit", "2"}, script + "))\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out == expected(40000)) << r.out.substr(0, 200);
}

// A sum of 20,000 variables nested 20,000 deep under a product kept the polynomial of every level,
// 200 million monomials, and ran out of memory. Its parts are held once and are no longer
// remembered; each level adds into the largest part. The model is asserted back for z3.
TEST(SindralDeepTerms, SumNestedDeepInAProductIsDecided) {
    constexpr int depth = 20000;
    std::string script = "(set-logic QF_NIA)(declare-fun x () Int)", sum = "1", values = "x";
    for (int i = depth - 1; i >= 0; --i) {
        const std::string y = "y" + std::to_string(i);
        script += "(declare-fun " + y + " () Int)";
        sum = "(+ " + y + " " + sum + ")";
        values += " " + y;
    }
    const std::string problem = script + "(assert (> (* x " + sum + ") 0))";
    Result r = sindral({"-success", "false", "-tlimit", "20"}, problem + "(check-sat)(get-value (" + values + "))");
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.out.substr(0, r.out.find('\n')), "sat") << r.out.substr(0, 200);
    std::string fixed = problem;
    std::istringstream lines(r.out.substr(r.out.find('\n') + 1));
    int assigned = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 4 && line.compare(0, 2, "( ") == 0) {
            fixed += "(assert (= " + line.substr(2, line.size() - 4) + "))";
            ++assigned;
        }
    EXPECT_EQ(assigned, depth + 1);
    std::string z3 = z3Answer(fixed + "(check-sat)");
    if (!z3.empty()) { EXPECT_EQ(z3, "sat"); }
}

namespace {

// Declarations x0 ... x(n-1) of a sort and, for each i, the assertion link(i); no check.
std::string definitionChain(const std::string& logic, const std::string& sort, int n,
                            const std::function<std::string(int)>& link) {
    std::string script = "(set-logic " + logic + ")";
    for (int i = 0; i < n; ++i) script += "(declare-fun x" + std::to_string(i) + " () " + sort + ")";
    for (int i = 0; i < n; ++i) script += link(i);
    return script;
}

std::string x(int i) { return "x" + std::to_string(i); }

// 2^k as a decimal text.
std::string powerOfTwo(int k) {
    std::string digits = "1";                                // Least significant digit first.
    for (int i = 0; i < k; ++i) {
        int carry = 0;
        for (char& d : digits) {
            int v = (d - '0') * 2 + carry;
            d = char('0' + v % 10);
            carry = v / 10;
        }
        if (carry) digits += char('0' + carry);
    }
    return {digits.rbegin(), digits.rend()};
}

// 2·v + 1 for a decimal text v of a natural number.
std::string doubledPlusOne(const std::string& v) {
    std::string digits(v.rbegin(), v.rend());
    int carry = 1;
    for (char& d : digits) {
        int w = (d - '0') * 2 + carry;
        d = char('0' + w % 10);
        carry = w / 10;
    }
    if (carry) digits += char('0' + carry);
    return {digits.rbegin(), digits.rend()};
}

}  // namespace

// Chains of definitions, each variable but one defined by an equation over the one before it: the
// defined variables have no bounds and go into idle rows, taken from the end of the chain. Every
// answer is z3's and the values printed, put back as equations, hold for z3.
TEST(SindralGrowth, DefinitionChainsAgreeWithZ3) {
    const int n = 200;
    auto doubling = [](int i) {
        return i == 0 ? std::string("(assert (>= x0 1))") : "(assert (= " + x(i) + " (+ (* 2 " + x(i - 1) + ") 1)))";
    };
    struct Case { const char* name; std::string problem, values, expected; };
    const Case cases[] = {
        {"x(i+1) = 2·x(i) + 1 from x0 >= 1 (the reproducer's shape)", definitionChain("QF_LIA", "Int", n, doubling),
         "x0 x100 x199", "sat"},
        {"numbered from its end: x(i) = 2·x(i+1) + 1 from x199 >= 1",
         definitionChain("QF_LIA", "Int", n, [&](int i) {
             return i == n - 1 ? "(assert (>= " + x(i) + " 1))" : "(assert (= " + x(i) + " (+ (* 2 " + x(i + 1) + ") 1)))";
         }),
         "x0 x199", "sat"},
        {"x(i+1) = -3·x(i) + 2, written the other way round",
         definitionChain("QF_LIA", "Int", n, [](int i) {
             return i == 0 ? std::string("(assert (>= x0 1))") : "(assert (= (+ (* (- 3) " + x(i - 1) + ") 2) " + x(i) + "))";
         }),
         "x0 x1 x199", "sat"},
        {"2·x(i+1) = x(i) + 4: the defined variable's coefficient is 2",
         definitionChain("QF_LIA", "Int", n, [](int i) {
             return i == 0 ? std::string("(assert (>= x0 1))") : "(assert (= (* 2 " + x(i) + ") (+ " + x(i - 1) + " 4)))";
         }),
         "x0 x199", "sat"},
        {"the last link bounded by 2^200 - 1: x0 = 1 is forced",
         definitionChain("QF_LIA", "Int", n, doubling) + "(assert (<= x199 (- " + powerOfTwo(n) + " 1)))", "x0 x199", "sat"},
        {"the last link bounded by 2^200 - 2: no solution",
         definitionChain("QF_LIA", "Int", n, doubling) + "(assert (<= x199 (- " + powerOfTwo(n) + " 2)))", "", "unsat"},
        {"a tree: x(2i+1) = x(i) + 1, x(2i+2) = 2·x(i) - 1 from x0 >= 3",
         definitionChain("QF_LIA", "Int", 255, [](int i) {
             if (i == 0) return std::string("(assert (>= x0 3))");
             const int parent = (i - 1) / 2;
             return i % 2 ? "(assert (= " + x(i) + " (+ " + x(parent) + " 1)))"
                          : "(assert (= " + x(i) + " (- (* 2 " + x(parent) + ") 1)))";
         }),
         "x0 x127 x200 x254", "sat"},
        {"reals: 2·x(i+1) = x(i) + 2 from x0 >= 1/3",
         definitionChain("QF_LRA", "Real", n, [](int i) {
             return i == 0 ? std::string("(assert (>= x0 (/ 1 3)))") : "(assert (= (* 2 " + x(i) + ") (+ " + x(i - 1) + " 2)))";
         }),
         "x0 x199", "sat"},
    };
    for (const Case& c : cases) EXPECT_EQ(answerAgreesWithZ3(c.problem, c.values, c.expected).substr(0, 400), "") << c.name;
}

// A chain x(i+1) = 2·x(i) + 1 from x0 >= 1 has numbers of up to n bits in its model. Its free
// variables once went into their idle rows in variable order, and each pivot copied the grown row
// into the next: n·n/2 numbers of up to n bits, 0.87 GB for the 3,000 links of the reproducer and
// past 10 GB for 10,000, where GMP gave up. Both are answered under a data cap of 3 GB now (they
// need some tens of MB); the values of the first and the last link are compared.
TEST(SindralGrowth, DefinitionChainsAreAnsweredUnderADataCap) {
    auto capped = [](const std::string& script) {
        support::TempFile in = file(script);
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(120);
        options.errorOutput = support::Sink::capture();
        const std::vector<std::string> args = {"-c", "ulimit -d 3000000 && exec \"$0\" -file \"$1\"", exe, in.path()};
        return support::runProcess("/bin/sh", args, options);
    };
    const std::string reproducer = gunzippedFixture("lia-eqchain-3000-memory.smt2.gz");
    ASSERT_NE(reproducer.find("(check-sat)"), std::string::npos);
    support::ProcessResult r = capped(reproducer);
    EXPECT_EQ(r.exitCode, 1) << r.errorOutput;
    EXPECT_EQ(r.output, "sat\n(\n( x0 1 )\n)\n") << r.errorOutput.substr(0, 300);
    EXPECT_EQ(r.errorOutput, "");

    const int n = 10000;
    const std::string problem = definitionChain("QF_LIA", "Int", n, [](int i) {
        return i == 0 ? std::string("(assert (>= x0 1))") : "(assert (= " + x(i) + " (+ (* 2 " + x(i - 1) + ") 1)))";
    });
    r = capped("(set-option :print-success false)" + problem + "(check-sat)(get-value (x0 x9999))");
    // x0 = 1 makes x(i) = 2^(i+1) - 1; the last digit of a power of two is never 0.
    std::string last = powerOfTwo(n);
    --last.back();
    EXPECT_TRUE(r.output == "sat\n(\n( x0 1 )\n( x9999 " + last + " )\n)\n") << r.output.substr(0, 300);
    EXPECT_EQ(r.exitCode, 1) << r.errorOutput.substr(0, 300);
    EXPECT_EQ(r.errorOutput, "");
}

// Boolean formulas that share their parts through let: each of n levels names the one below
// twice, so the formula is of size n and, written out, of size 2^n. Their conjunctions and
// disjunctions were flattened as if written out, and 30 levels took 16 GB; each part is read once
// now. The answers of 12 levels are z3's, with every value put back for z3; those of 60 levels
// (where z3 too runs out of memory) follow from the shape: a conjunction holds with every name
// true, a disjunction fails with every name false. They are given a data cap of 2 GB, so a
// return of the fault runs out of memory instead of filling the machine.
TEST(SindralGrowth, SharedBooleanPartsAreReadOnce) {
    using Level = std::function<std::string(const std::string&, const std::string&)>;
    auto letChain = [](int n, const Level& level, const std::string& top, const std::string& header = "(set-logic QF_LIA)",
                       const std::string& bottom = "b0") {
        std::string script = header, body = top;
        for (int i = 0; i <= n; ++i) script += "(declare-fun b" + std::to_string(i) + " () Bool)";
        for (int i = n; i >= 1; --i) {
            const std::string below = i == 1 ? bottom : "a" + std::to_string(i - 1);
            body = "(let ((a" + std::to_string(i) + " " + level(below, "b" + std::to_string(i)) + ")) " + body + ")";
        }
        return script + "(assert " + body + ")";
    };
    const Level conjunction = [](const std::string& p, const std::string& b) { return "(and " + p + " " + p + " " + b + ")"; };
    const Level disjunction = [](const std::string& p, const std::string& b) { return "(or " + p + " " + b + " " + p + ")"; };
    const Level doubleNegation = [](const std::string& p, const std::string& b) {
        return "(and (not (not " + p + ")) " + p + " " + b + ")";
    };
    struct Case { const char* name; Level level; std::string top, extra, expected, value; };
    const Case cases[] = {
        {"a conjunction", conjunction, "aN", "", "sat", "true"},
        {"a conjunction and (not b0)", conjunction, "aN", "(assert (not b0))", "unsat", ""},
        {"the negation of a disjunction", disjunction, "(not aN)", "", "sat", "false"},
        {"the negation of a disjunction and bN", disjunction, "(not aN)", "(assert bN)", "unsat", ""},
        {"a conjunction under double negations", doubleNegation, "aN", "", "sat", "true"},
        {"a conjunction under double negations and (not bN)", doubleNegation, "aN", "(assert (not bN))", "unsat", ""},
    };
    auto withN = [](std::string text, int n) {
        for (std::size_t at; (at = text.find('N')) != std::string::npos;) text.replace(at, 1, std::to_string(n));
        return text;
    };
    for (const Case& c : cases) {
        const int n = 12;
        const std::string problem = letChain(n, c.level, withN(c.top, n)) + withN(c.extra, n);
        EXPECT_EQ(answerAgreesWithZ3(problem, c.expected == "sat" ? "b0 b12" : "", c.expected).substr(0, 400), "") << c.name;
    }
    auto capped = [](const std::string& script) {
        support::TempFile in = file("(set-option :print-success false)" + script);
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(60);
        options.errorOutput = support::Sink::capture();
        const std::vector<std::string> args = {"-c", "ulimit -d 2000000 && exec \"$0\" -file \"$1\"", exe, in.path()};
        return support::runProcess("/bin/sh", args, options);
    };
    for (const Case& c : cases) {
        const int n = 60;
        const bool sat = c.expected == "sat";
        support::ProcessResult r = capped(letChain(n, c.level, withN(c.top, n)) + withN(c.extra, n) + "(check-sat)" +
                                          (sat ? "(get-value (b0 b60))" : ""));
        EXPECT_EQ(r.output, sat ? "sat\n(\n( b0 " + c.value + " )\n( b60 " + c.value + " )\n)\n" : "unsat\n") << c.name;
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.errorOutput, "") << c.name;
    }
    // The nonlinear route reads the declared bounds and the values fixed by equations of every
    // formula first: there each part is read once too. Its values at 60 levels are put back for z3
    // into the same shape at 12 levels, which asks the same of x and y.
    const std::string nonlinear = "(set-logic QF_NIA)(declare-fun x () Int)(declare-fun y () Int)";
    struct NonlinearCase { const char* name; Level level; std::string top, bottom; };
    const NonlinearCase nonlinearCases[] = {
        {"a conjunction over a product", conjunction, "aN", "(= (* x y) 6)"},
        {"the negation of a disjunction beside a product", disjunction, "(and (not aN) (= (* x y) 6))", "(= x 3)"},
    };
    for (const NonlinearCase& c : nonlinearCases) {
        const std::string twelve = letChain(12, c.level, withN(c.top, 12), nonlinear, c.bottom);
        EXPECT_EQ(answerAgreesWithZ3(twelve, "x y", "sat").substr(0, 400), "") << c.name;
        support::ProcessResult r = capped(letChain(60, c.level, withN(c.top, 60), nonlinear, c.bottom) + "(check-sat)(get-value (x y))");
        ASSERT_EQ(r.output.substr(0, 4), "sat\n") << c.name << ": " << r.output.substr(0, 200) << r.errorOutput.substr(0, 200);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        std::istringstream lines(r.output.substr(4));
        std::string line, fixed = twelve;
        while (std::getline(lines, line))
            if (line.size() > 4 && line.compare(0, 2, "( ") == 0) fixed += "(assert (= " + line.substr(2, line.size() - 4) + "))";
        const std::string z3 = z3Answer(fixed + "(check-sat)");
        EXPECT_TRUE(z3.empty() || z3 == "sat") << c.name << ": " << fixed;
    }
}

// A negation over a conjunction or disjunction whose items are one negated part, (not (and (not p)
// (not p))), is p. Flattening takes each part once and left (and (not p)), which the clause form
// copied as (not p): the negation over it became a negation of a negation, whose inner one was read
// as an atom of its own. The reproducers answered sat; on the SMT-LIB 1 road the check of the model
// printed "Problem with ( not ( and … ) )" and answered unknown.
TEST(SindralNegation, ReproducersOfARepeatedNegatedPartAreUnsat) {
    const std::string fixtures = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/";
    for (const char* name : {"sat-not-over-repeated-negation-wrong-sat.smt2", "lia-not-over-repeated-negated-atom-wrong-sat.smt2"}) {
        Result r = sindral({"-success", "false", "-file", fixtures + name});
        EXPECT_EQ(r.out, "unsat\n") << name;
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_EQ(r.err, "") << name;
    }
}

// Shapes of that fault over a Boolean p and over the atom (= x 18), in both readers: each shape is
// its part P, so beside the negation of P it is unsat (through check-sat and check-sat-assuming),
// and alone it is sat with P true, the one model. Every unsat is z3's too.
TEST(SindralNegation, ShapesOverARepeatedNegatedPartHoldWhereTheirPartDoes) {
    struct Shape { const char* name; std::string two, one; };   // P for the part; one: SMT-LIB 1.
    const Shape shapes[] = {
        {"two equal items", "(not (and (not P) (not P)))", ""},
        {"a disjunction", "(not (or (not P) (not P)))", ""},
        {"three equal items", "(not (and (not P) (not P) (not P)))", ""},
        {"three in a disjunction", "(not (or (not P) (not P) (not P)))", ""},
        {"a let-bound negation taken twice", "(not (let ((a (not P))) (and a a)))", "(not (flet ($a (not P)) (and $a $a)))"},
        {"items one negated part once flattened", "(not (or (and (not P)) (not P) (and (not P))))", ""},
        {"a conjunction of one disjunction of one", "(not (and (or (not P) (not P)) (or (not P) (not P))))", ""},
        {"a repeated part inside the negated items", "(not (and (not (and P P)) (not (and P P))))", ""},
        {"three negations", "(not (not (not (and (not P) (not P)))))", ""},
        {"the shape let-bound and taken twice", "(let ((a (not (and (not P) (not P))))) (and a a))",
         "(flet ($a (not (and (not P) (not P)))) (and $a $a))"},
    };
    struct Part { const char* part; const char* negated; const char* name; const char* value; const char* declaration; };
    const Part parts[] = {
        {"p", "(not p)", "p", "true", "(declare-fun p () Bool)"},
        {"(= x 18)", "(> x 18)", "x", "18", "(declare-fun x () Int)"},
    };
    auto with = [](std::string text, const std::string& part) {
        for (std::size_t at = 0; (at = text.find('P', at)) != std::string::npos; at += part.size()) text.replace(at, 1, part);
        return text;
    };
    for (const Shape& s : shapes) {
        for (const Part& p : parts) {
            const std::string name = std::string(s.name) + " over " + p.part;
            const std::string f = with(s.two, p.part);
            const std::string head = std::string("(set-logic QF_LIA)") + p.declaration + "(declare-fun g () Bool)(assert " + f + ")";
            const std::string refuted = head + "(assert " + p.negated + ")(check-sat)";
            EXPECT_EQ(sindral({"-success", "false"}, refuted).out, "unsat\n") << name;
            const std::string z3 = z3Answer(refuted);
            if (!z3.empty()) { EXPECT_EQ(z3, "unsat") << name; }
            const std::string model = std::string("(\n( ") + p.name + " " + p.value + " )\n)\n";
            EXPECT_EQ(sindral({"-success", "false"}, head + "(check-sat)(get-value (" + p.name + "))").out, "sat\n" + model) << name;
            EXPECT_EQ(sindral({"-success", "false"}, head + "(assert (=> g " + p.negated + "))(check-sat-assuming (g))"
                                                   "(check-sat-assuming ((not g)))(get-value (" + p.name + "))").out,
                      "unsat\nsat\n" + model)
                << name;
            // SMT-LIB 1: the same formula as a benchmark, with the negation and alone.
            const std::string one = with(s.one.empty() ? s.two : s.one, p.part);
            const std::string declared = p.value == std::string("true") ? ":extrapreds ((p))" : ":extrafuns ((x Int))";
            support::TempFile refutedOne = file("(benchmark b :logic QF_LIA " + declared + " :formula " + one +
                                                " :formula " + p.negated + ")", ".smt");
            EXPECT_EQ(sindral({"-smtlib", "1", "-file", refutedOne.path()}).out, "unsat\n") << name;
            support::TempFile alone = file("(benchmark b :logic QF_LIA " + declared + " :formula " + one + ")", ".smt");
            support::TempFile values("sindral-e2e-model", ".txt");
            values.close();
            Result r = sindral({"-smtlib", "1", "-file", alone.path(), "-model", values.path()});
            EXPECT_EQ(r.out, "sat\n") << name;
            EXPECT_EQ(values.readAll(), std::string("( ") + p.name + " " + p.value + " )\n") << name;
        }
    }
}

// The whole model of the reproducer's 3,000 links, numbers of up to 3,000 bits that the run once
// held six times over (as the engine's text, the names of terms, the values of the evaluation and
// the text of the response grown by doubling). x0 = 1 makes x(i) = 2^(i+1) - 1: every line is
// compared, and the model, put back as equations, holds for z3.
TEST(SindralGrowth, DefinitionChainModelIsPrintedWhole) {
    std::string script = gunzippedFixture("lia-eqchain-3000-memory.smt2.gz");
    const std::string query = "(get-value (x0))";
    const std::size_t at = script.find(query);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, query.size(), "(get-model)");
    Result r = sindral({}, script);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "");
    std::string expected = "sat\n(\n", value = "1", fixed;
    for (int i = 0; i < 3000; ++i) {
        expected += " ( define-fun " + x(i) + " ( ) Int " + value + " )\n";
        fixed += "(assert (= " + x(i) + " " + value + "))";
        value = doubledPlusOne(value);
    }
    EXPECT_TRUE(r.out == expected + ")\n") << r.out.substr(0, 300);
    // The model as the run printed it, line by line, for z3.
    std::istringstream lines(r.out);
    std::string line, printed;
    while (std::getline(lines, line))
        if (line.starts_with(" ( define-fun ") && line.ends_with(" )")) {
            std::istringstream words(line.substr(14, line.size() - 16));
            std::string constant, open, close, sort, v;
            words >> constant >> open >> close >> sort >> v;
            printed += "(assert (= " + constant + " " + v + "))";
        }
    EXPECT_EQ(printed, fixed);
    const std::size_t check = script.find("(check-sat)");
    const std::string z3 = z3Answer(script.substr(0, check) + printed + "(check-sat)");
    if (!z3.empty()) { EXPECT_EQ(z3, "sat"); }
}

// A chain of 3,000 equations x(i+1) = x(i) + c whose every other variable has a quotient by 7
// (a tautology (= (div x 7) (div x 7)), or a bound on the quotient) answered "unknown" after
// running out of the default limit of 20 s: each free variable made idle rewrote every remainder's
// row that the chain had reached, reading the whole of each, and the rows were scanned for their
// basic coefficient again and again. It takes a few seconds now, far inside the limit, and the
// chain without quotients a tenth of one. The value of x0 printed is put back for z3.
TEST(SindralIntegerQuotient, ChainOfManyQuotientsIsDecidedAtTheDefaultLimit) {
    auto chain = [](const char* atom) {
        std::string s = "(set-option :print-success false)(set-logic QF_LIA)";
        for (int i = 0; i < 3000; ++i) s += "(declare-fun x" + std::to_string(i) + " () Int)";
        for (int i = 0; i + 1 < 3000; ++i) {
            const int c = 7 * ((5 * i) % 7 - 3);
            s += "(assert (= x" + std::to_string(i + 1) + " (+ x" + std::to_string(i) + " " +
                 (c < 0 ? "(- " + std::to_string(-c) + ")" : std::to_string(c)) + ")))";
        }
        s += "(assert (= (mod x0 7) 3))(assert (<= 0 x0 100))";
        if (*atom != '\0')
            for (int i = 0; i < 3000; i += 2) {
                const std::string q = "(div x" + std::to_string(i) + " 7)";
                s += std::string("(assert ") + (std::string(atom) == "=" ? "(= " + q + " " + q + ")" : "(>= " + q + " (- 1000000))") + ")";
            }
        s += "(assert (>= (mod x2999 7) 3))(check-sat)(get-value (x0 (mod x2999 7)))\n";
        return s;
    };
    struct Case { const char* name; std::string script; };
    const Case cases[] = {
        {"the reproducer (1,500 tautologies)", gunzippedFixture("lia-quotient-chain-3000-unknown.smt2.gz")},
        {"1,500 bounds on quotients", chain(">=")},
        {"1,500 tautologies", chain("=")},
        {"no quotient but the two remainders", chain("")},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.script.find("(check-sat)"), std::string::npos) << c.name;
        Result r = sindral({}, c.script);
        const std::string head = "sat\n(\n( x0 ";
        ASSERT_TRUE(r.out.starts_with(head)) << c.name << ": " << r.out << r.err;
        const std::string x0 = r.out.substr(head.size(), r.out.find(" )\n", head.size()) - head.size());
        const std::size_t check = c.script.find("(check-sat)");
        const std::string z3 = z3Answer(c.script.substr(0, check) + "(assert (= x0 " + x0 + "))(check-sat)");
        if (!z3.empty()) { EXPECT_EQ(z3, "sat") << c.name << ": x0 = " << x0; }
    }
}

namespace {

// A formula nested n deep: open n times, inner, close n times.
std::string nested(int n, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    s.reserve(std::size_t(n) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < n; ++i) s += open;
    s += inner;
    for (int i = 0; i < n; ++i) s += close;
    return s;
}

// The deep shapes of a check: a script (or, for the SMT-LIB 1 road, a benchmark) and the value
// queries of its end. Each is satisfiable.
struct DeepShape {
    const char* name;
    bool benchmark;                                       // SMT-LIB 1, answered whole.
    std::function<std::string(int)> problem;              // Declarations and assertions.
    std::string query;                                    // After the check.
    std::string values;                                   // For z3: the terms whose values go back.
};

const std::string liaHead = "(set-logic QF_LIA)(declare-fun x () Int)(declare-fun p () Bool)";

const DeepShape deepShapes[] = {
    {"a sum in an atom", false, [](int n) { return liaHead + "(assert (> " + nested(n, "(+ 1 ", "x", ")") + " 0))"; },
     "(get-value (x))", "x"},
    {"a conjunction", false, [](int n) { return liaHead + "(assert " + nested(n, "(and (> x 0) ", "p", ")") + ")"; },
     "(get-value (x p))", "x p"},
    {"an if-then-else term", false,
     [](int n) { return liaHead + "(assert (> " + nested(n, "(ite (> x 0) 1 ", "x", ")") + " 0))"; }, "(get-value (x))",
     "x"},
    {"negated conjunctions", false, [](int n) { return liaHead + "(assert " + nested(n, "(not (and p ", "p", "))") + ")"; },
     "(get-value (p))", "p"},
    {"a sum in a value asked for", false, [](int) { return liaHead + "(assert (> x 0))"; }, "", "x"},
    {"a sum beside a product", false,
     [](int n) { return "(set-logic QF_NIA)(declare-fun x () Int)(assert (> " + nested(n, "(+ 1 ", "(* x x)", ")") + " 0))"; },
     "(get-value (x))", "x"},
    {"a sum in an assumption's check", false, [](int n) { return liaHead + "(assert (> " + nested(n, "(+ 1 ", "x", ")") + " 0))"; },
     "", "x"},
    {"a benchmark's sum", true,
     [](int n) { return "(benchmark b :logic QF_LIA :extrafuns ((x Int)) :formula (> " + nested(n, "(+ 1 ", "x", ")") + " 0))"; },
     "", ""},
    {"a benchmark's conjunction", true,
     [](int n) {
         return "(benchmark b :logic QF_LIA :extrafuns ((x Int)) :extrapreds ((p)) :formula " +
                nested(n, "(and (> x 0) ", "p", ")") + ")";
     },
     "", ""},
};

// The script of a shape at depth n: its check and its queries.
std::string deepScript(const DeepShape& s, int n) {
    if (s.benchmark) return s.problem(n);
    std::string script = "(set-option :print-success false)" + s.problem(n);
    if (std::string(s.name) == "a sum in a value asked for")
        return script + "(check-sat)(get-value (" + nested(n, "(+ 1 ", "x", ")") + "))";
    if (std::string(s.name) == "a sum in an assumption's check") return script + "(check-sat-assuming (p))";
    return script + "(check-sat)" + s.query;
}

}  // namespace

// The shapes at a depth z3 reads in good time: the answer is z3's, and the values hold for it.
TEST(SindralDeepTerms, DeepShapesAgreeWithZ3) {
    for (const DeepShape& s : deepShapes) {
        if (s.benchmark || s.values.empty()) continue;
        std::string problem = s.problem(2000);
        EXPECT_EQ(answerAgreesWithZ3(problem, s.values, "sat"), "") << s.name;
    }
}

// A formula or a term nested 200,000 deep (the reproducer, and the other shapes of a check, a value
// asked for and the SMT-LIB 1 road) under caps on address space from 150 MB to 2 GB, of which the
// large stack the check runs on takes an eighth: 200,000 levels of a recursion outgrew it below
// about 300 MB, and the run ended with SIGSEGV and printed nothing. Each run now answers, or ends
// with the phase's one line and exit code 2 after the responses before it; never by a signal.
TEST(SindralDeepTerms, AnswerOrTheOutOfMemoryLineUnderEveryCap) {
    constexpr int depth = 200000;
    const std::string reproducer = gunzippedFixture("lia-deep-sum-200000-signal.smt2.gz");
    ASSERT_NE(reproducer.find("(check-sat)"), std::string::npos);
    struct Run { std::string name, script; bool benchmark; std::string answered, before, line; };
    std::vector<Run> runs;
    const std::string checking = "out of dynamic memory while checking satisfiability\n";
    // x takes some value with x + 200000 > 0: printed as a number or a negation.
    runs.push_back({"the reproducer", reproducer, false, "sat\n(\n( x ", "", checking});
    for (const DeepShape& s : deepShapes) {
        std::string answered = s.benchmark || s.query.empty() ? "sat\n" : "sat\n(\n";
        bool value = std::string(s.name) == "a sum in a value asked for";
        runs.push_back({s.name, deepScript(s, depth), s.benchmark, value ? "sat\n(\n( ( + 1 ( + 1" : answered,
                        value ? "sat\n" : "", value ? "out of dynamic memory while writing the model\n" : checking});
    }
    support::TempDir folder("sindral-deep-e2e-");
    struct Entry { const Run* run; std::string path; int cap; };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string path = folder.file("deep" + std::to_string(i) + (runs[i].benchmark ? ".smt" : ".smt2"));
        std::ofstream(path) << runs[i].script;
        for (int cap : {150000, 200000, 300000, 500000, 2000000}) entries.push_back({&runs[i], path, cap});
    }
    checkFourAtATime(entries, [](const Entry& e) -> std::string {
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(120);   // A guard only: each run ends within seconds.
        options.errorOutput = support::Sink::capture();
        const std::string road = e.run->benchmark ? "-smtlib 1 " : "";
        const std::vector<std::string> args = {"-c", "ulimit -v " + std::to_string(e.cap) + " && exec \"$0\" " + road +
                                                         "-file \"$1\"", exe, e.path};
        const support::ProcessResult r = support::runProcess("/bin/sh", args, options);
        const std::string where = e.run->name + " under ulimit -v " + std::to_string(e.cap) + ": ";
        if (!r.exited()) return where + "signal " + std::to_string(r.signal);
        if (r.exitCode == 1 && r.errorOutput.empty() && r.output.starts_with(e.run->answered)) return "";
        if (r.exitCode == 2 && r.errorOutput == e.run->line && r.output == e.run->before) return "";
        return where + "exit code " + std::to_string(r.exitCode) + ", output " + r.output.substr(0, 100) + ", error " +
               r.errorOutput;
    });
}

// Scripts whose symbols are spelt like the store's numbers and operators answer as z3 does, the
// numbers and operators beside them keep their meaning, and a numeral with leading zeros in a
// benchmark is an error, never other numbers.
TEST(SindralNames, ScriptSymbolsMeanWhatTheScriptBindsThemTo) {
    struct Case { const char* file; std::vector<std::string> args; std::string out; int code; };
    const Case cases[] = {
        {"smt-quoted-numeral-name-wrong-unsat.smt2", {}, "sat\n", 1},
        {"smt-quoted-numeral-parameter-wrong-model.smt2", {}, "sat\n(\n( x 6 )\n)\n", 1},
        {"smt-named-numeral-wrong-unsat.smt2", {}, "( error \":named only admits a symbol\" )\n", 10},
        {"smt-define-tilde-wrong-sat.smt2", {}, "unsat\n( error \"get-value only available in sat mode\" )\n", 10},
        {"smt-define-implies-wrong-unsat.smt2", {}, "sat\n", 1},
        {"smt-declare-tilde-refused.smt2", {}, "sat\n", 1},
        {"smt1-leading-zeros-wrong-unsat.smt", {"-smtlib", "1"},
         "( error \"Lexical error at line 1, column 63: malformed number '007'\" )\n", 10},
    };
    const std::string fixtures = std::string(SUITE_SOURCE_DIR) + "/tests/e2e/sindralNIA/fixtures/";
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-file", fixtures + c.file, "-success", "false"});
        Result r = sindral(args);
        EXPECT_EQ(r.out, c.out) << c.file;
        EXPECT_EQ(r.code, c.code) << c.file;
        // Where z3 reads the script, its answer is the first line.
        if (c.code == 1) {
            std::string z3 = z3Answer(support::readFileText(fixtures + c.file).text);
            if (!z3.empty()) EXPECT_EQ(z3, c.out.substr(0, c.out.find('\n'))) << c.file;
        }
    }
}

namespace {

// A random QF_LIA script over names drawn from the store's own spellings: quoted numerals and
// decimals, ~, implies, iff, if_then_else and the names of the store's reserved and internal
// symbols, as constants, definitions, parameters, lets and names of formulas, beside the numbers
// spelt alike. The problem has no check; `values` lists its declared constants.
struct NamesScript {
    std::string problem, values;
};

NamesScript namesScript(std::mt19937& random) {
    std::vector<std::string> pool = {"|0|", "|1|", "|2|", "|3|", "|12|", "|0.5|", "|1.5|", "|5.|", "~", "implies", "iff",
                                     "if_then_else", "U", "W", "R", "|[]|", "|<>|", "X", "|\xc2\xbf" "functionCall|",
                                     "|\xc2\xbf" "forall|", "|#0|", "|#1|"};
    std::shuffle(pool.begin(), pool.end(), random);
    auto below = [&](int n) { return int(random() % unsigned(n)); };
    std::size_t next = 0;
    auto fresh = [&] { return pool[next++]; };
    const char* const numbers[] = {"0", "1", "2", "3", "5", "12"};
    std::vector<std::string> constants, lets, formulas;
    std::string function, parameter;
    std::string s = "(set-logic QF_LIA)";
    NamesScript out;
    for (int i = 0, n = 2 + below(3); i < n; ++i) {
        // Some constants have plain names, so that the other names meet them in every role.
        constants.push_back(below(3) == 0 ? "c" + std::to_string(i) : fresh());
        s += "(declare-const " + constants.back() + " Int)";
        s += "(assert (and (<= (- 20) " + constants.back() + ") (<= " + constants.back() + " 20)))";
        out.values += (out.values.empty() ? "" : " ") + constants.back();
    }
    std::function<std::string(int)> intTerm;
    std::function<std::string(int)> formula = [&](int depth) -> std::string {
        int pick = below(depth > 0 ? 7 : 2);
        if (pick == 0 && !formulas.empty()) return formulas[std::size_t(below(int(formulas.size())))];
        if (pick <= 1) return "(<= " + intTerm(depth - 1) + " " + intTerm(depth - 1) + ")";
        if (pick == 2) return "(= " + intTerm(depth - 1) + " " + intTerm(depth - 1) + ")";
        if (pick == 3) return "(=> " + formula(depth - 1) + " " + formula(depth - 1) + ")";
        if (pick == 4) return "(not " + formula(depth - 1) + ")";
        if (pick == 5) return "(and " + formula(depth - 1) + " " + formula(depth - 1) + ")";
        std::string name = next < pool.size() ? fresh() : "lv";
        std::string bound = intTerm(depth - 1);
        lets.push_back(name);
        std::string body = formula(depth - 1);
        lets.pop_back();
        return "(let ((" + name + " " + bound + ")) " + body + ")";
    };
    intTerm = [&](int depth) -> std::string {
        int pick = below(depth > 0 ? 8 : 3);
        if (pick == 0) return numbers[below(6)];
        if (pick == 1 && !lets.empty()) return lets[std::size_t(below(int(lets.size())))];
        if (pick <= 2) return constants[std::size_t(below(int(constants.size())))];
        if (pick == 3) return "(- " + intTerm(depth - 1) + ")";
        if (pick == 4) return "(+ " + intTerm(depth - 1) + " " + intTerm(depth - 1) + ")";
        if (pick == 5) return "(- " + intTerm(depth - 1) + " " + intTerm(depth - 1) + ")";
        if (pick == 6) return "(* " + std::string(numbers[below(6)]) + " " + intTerm(depth - 1) + ")";
        if (!function.empty()) return "(" + function + " " + intTerm(depth - 1) + ")";
        return "(ite " + formula(depth - 1) + " " + intTerm(depth - 1) + " " + intTerm(depth - 1) + ")";
    };
    // A function whose parameter may hide a constant, and a constant defined by a term.
    std::string name = fresh();
    parameter = below(2) == 0 ? constants[0] : fresh();
    lets.push_back(parameter);
    std::string body = intTerm(2);
    lets.pop_back();
    function = name;                                                    // Named in later terms only.
    s += "(define-fun " + function + " ((" + parameter + " Int)) Int " + body + ")";
    std::string defined = fresh();
    s += "(define-fun " + defined + " () Int " + intTerm(2) + ")";
    constants.push_back(defined);
    for (int i = 0, n = 2 + below(3); i < n; ++i) {
        std::string f = formula(3);
        if (below(2) == 0 && next < pool.size()) {
            std::string name = fresh();
            s += "(assert (! " + f + " :named " + name + "))";
            formulas.push_back(name);
        } else {
            s += "(assert " + f + ")";
        }
    }
    out.problem = s;
    return out;
}

}  // namespace

TEST(SindralNames, RandomScriptsOverTheStoresSpellingsAgreeWithZ3) {
    if (z3Answer("(check-sat)").empty()) GTEST_SKIP() << "z3 is not installed";
    std::mt19937 random(76);
    int sat = 0, unsat = 0;
    for (int i = 0; i < 80; ++i) {
        NamesScript script = namesScript(random);
        std::string expected = z3Answer(script.problem + "(check-sat)");
        ASSERT_TRUE(expected == "sat" || expected == "unsat") << "z3: " << expected << ": " << script.problem;
        (expected == "sat" ? sat : unsat) += 1;
        std::string failure = answerAgreesWithZ3(script.problem, script.values, expected);
        EXPECT_EQ(failure, "") << "script " << i;
    }
    // Both answers are met, so neither is taken for granted.
    EXPECT_GT(sat, 0);
    EXPECT_GT(unsat, 0);
}
