// The SMT solver stand-in (yices-smt2) end to end: the built script on SMT-LIB 2 scripts in a
// folder of their own. Its answer lines are compared exactly; the answer is read back by the
// prover's reader of that form, which must give every declared name with its value; and z3,
// run directly, confirms each model: the script with the printed items asserted (names as the
// stand-in wrote them) stays satisfiable, and with their negation it is unsatisfiable, so the
// values printed are the only ones. The streams table runs it on the same bytes from a file and
// on standard input, under an ASCII and a UTF-8 locale, with its streams closed and with a z3
// that is missing, killed or not a program: names come back byte for byte, and every failure is
// one line on the error stream with exit code 1.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "constraint/Solver/AnswerReaders.hpp"
#include "support/Process.hpp"
#include "suite/Children.hpp"
#include "support/Show.hpp"
#include "support/TempFile.hpp"

namespace {

struct Outcome {
    int code = -1;
    std::string out, err;
};

Outcome run(const std::string& program, const std::vector<std::string>& args) {
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(120);
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "yices-smt2-e2e";
    support::ProcessResult r = support::runProcess(program, args, options);
    EXPECT_TRUE(r.exited()) << program << ": signal " << r.signal << (r.timedOut ? ", timed out" : "");
    return {r.exitCode, r.output, r.errorOutput};
}

// The stand-in, and z3 itself, on a script in a folder of the test's own.
Outcome standIn(const std::string& script) {
    support::TempDir dir("yices-smt2-e2e");
    return run(YICES_EXE, {dir.put("script.smt2", script)});
}

std::string z3(const std::string& script) {
    support::TempDir dir("yices-smt2-e2e");
    Outcome r = run("z3", {"-smt2", dir.put("script.smt2", script)});
    return r.out.substr(0, r.out.find('\n'));
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The declarations and assertions of a script, without its check.
std::string problemOf(const std::string& script) { return script.substr(0, script.find("(check-sat)")); }

// z3 confirms that the items (lines "(= name value)") are a model of the script, and its only one.
void confirmedByZ3(const std::string& script, const std::vector<std::string>& items) {
    std::string all;
    for (const std::string& item : items) all += " " + item;
    EXPECT_EQ(z3(problemOf(script) + "(assert (and true" + all + "))\n(check-sat)\n"), "sat") << script;
    EXPECT_EQ(z3(problemOf(script) + "(assert (not (and true" + all + ")))\n(check-sat)\n"), "unsat") << script;
}

// The answer as the prover's reader takes it: name to value, in the order printed.
std::vector<std::pair<std::string, std::string>> readBack(const std::string& out) {
    std::vector<std::pair<std::string, std::string>> model;
    support::parse::Result<constraint::Spec> r = constraint::yicesOParser(out);
    if (const auto* e = std::get_if<support::parse::ParseError>(&r)) {
        ADD_FAILURE() << "the reader refuses the answer: " << e->show() << "\n" << out;
        return model;
    }
    const constraint::Spec& spec = std::get<constraint::Spec>(r);
    EXPECT_FALSE(spec.decls.empty());
    for (std::size_t i = 1; i < spec.decls.size(); ++i)
        if (const auto* eq = std::get_if<constraint::Equation>(&spec.decls[i]))
            model.emplace_back(eq->name, support::show(eq->value));
    return model;
}

struct Name {
    std::string_view label;
    std::string_view declared;  // As the script declares it.
    std::string_view printed;   // As the answer writes it.
    std::string_view read;      // As the reader reads it back.
};

// Plain names as they stand; a name the reader would not read as itself, quoted.
const Name names[] = {
    {"plain", "v0", "v0", "v0"},
    {"plain with punctuation", "a!b@c$d%e^f&g*h_i.j?k/l<m>n~", "a!b@c$d%e^f&g*h_i.j?k/l<m>n~", "a!b@c$d%e^f&g*h_i.j?k/l<m>n~"},
    {"plain written quoted", "|v12|", "v12", "v12"},
    {"a blank", "|a b|", "|a b|", "a b"},
    {"a line feed", "|c\nd|", "|c\nd|", "c\nd"},
    {"a minus", "x-y", "|x-y|", "x-y"},
    {"plus and equals", "p+q=r", "|p+q=r|", "p+q=r"},
    {"parentheses and semicolon", "|(f x);|", "|(f x);|", "(f x);"},
    {"a double quote and a comma", "|say \"hi\", then|", "|say \"hi\", then|", "say \"hi\", then"},
    {"only digits", "|123|", "|123|", "123"},
    {"a leading digit", "|7up|", "|7up|", "7up"},
    {"a negative number", "|-5|", "|-5|", "-5"},
    {"a keyword", "|:named|", "|:named|", ":named"},
    {"an answer word", "|sat|", "|sat|", "sat"},
    {"another answer word", "|unknown|", "|unknown|", "unknown"},
    {"a reserved word", "|let|", "|let|", "let"},
    {"the reserved exclamation mark", "|!|", "|!|", "!"},
    {"an operator of the logic", "|and|", "and", "and"},
    {"a word of the reader's", "timeout", "timeout", "timeout"},
    {"UTF-8 letters", "|\xc3\xa9|", "|\xc3\xa9|", "\xc3\xa9"},
    // Bytes a reading as Latin-1 takes for white space (U+00A0 and U+0085).
    {"UTF-8 letters with the bytes A0 and 85", "|\xc3\xa0\xc3\x85|", "|\xc3\xa0\xc3\x85|", "\xc3\xa0\xc3\x85"},
    {"bytes that are not UTF-8", "|\xff\xfe|", "|\xff\xfe|", "\xff\xfe"},
};

void PrintTo(const Name& n, std::ostream* os) { *os << n.label; }

std::string printable(std::string_view label) {
    std::string s;
    for (char c : label) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return s;
}

std::string printableName(const testing::TestParamInfo<Name>& info) { return printable(info.param.label); }

class YicesStandInNames : public testing::TestWithParam<Name> {};

// One name at a time beside a plain one, the value fixed through the other: the exact answer,
// read back under both names, confirmed by z3.
TEST_P(YicesStandInNames, PrintedAndReadBack) {
    const Name& n = GetParam();
    const std::string script = "(set-logic QF_LIA)\n(declare-fun " + std::string(n.declared) +
                               " () Int)\n(declare-fun w () Int)\n(assert (= (+ w " + std::string(n.declared) +
                               ") 3))\n(assert (= (* 2 w) 14))\n(check-sat)\n(get-model)\n";
    Outcome r = standIn(script);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = linesOf(r.out);
    ASSERT_FALSE(lines.empty()) << r.out;
    EXPECT_EQ(lines[0], "sat");
    std::vector<std::string> items = {"(= " + std::string(n.printed) + " (- 4))", "(= w 7)"};
    std::vector<std::string> got(lines.begin() + 1, lines.end());
    // A name with a line feed takes two lines.
    std::string joined;
    for (const std::string& line : got) joined += line + "\n";
    EXPECT_TRUE(joined == items[0] + "\n" + items[1] + "\n" || joined == items[1] + "\n" + items[0] + "\n") << joined;
    std::map<std::string, std::string> read;
    for (auto& [name, value] : readBack(r.out)) read.emplace(name, value);
    EXPECT_EQ(read, (std::map<std::string, std::string>{{std::string(n.read), "I (-4)"}, {"w", "I 7"}}));
    confirmedByZ3(script, items);
}

INSTANTIATE_TEST_SUITE_P(Names, YicesStandInNames, testing::ValuesIn(names), printableName);

// All names in one script: each gets its own item, none is lost.
TEST(YicesStandIn, EveryDeclaredNameHasItsItem) {
    std::string script = "(set-logic QF_LIA)\n";
    for (const Name& n : names) script += "(declare-fun " + std::string(n.declared) + " () Int)\n";
    std::string previous;
    int value = -9;
    std::map<std::string, std::string> expected;
    std::vector<std::string> items;
    for (const Name& n : names) {
        // A chain of values: the first fixed, each next one more than the one before.
        script += previous.empty() ? "(assert (= " + std::string(n.declared) + " (- 9)))\n"
                                   : "(assert (= " + std::string(n.declared) + " (+ " + previous + " 1)))\n";
        previous = n.declared;
        const std::string number = std::to_string(value < 0 ? -value : value);
        expected.emplace(std::string(n.read), value < 0 ? "I (-" + number + ")" : "I " + number);
        items.push_back("(= " + std::string(n.printed) + " " + (value < 0 ? "(- " + number + ")" : number) + ")");
        ++value;
    }
    script += "(check-sat)\n(get-model)\n";
    Outcome r = standIn(script);
    EXPECT_EQ(r.code, 0) << r.err;
    std::map<std::string, std::string> read;
    for (auto& [name, v] : readBack(r.out)) read.emplace(name, v);
    EXPECT_EQ(read, expected);
    // The answer is "sat" and exactly these lines, in z3's order.
    std::size_t length = 4;
    for (const std::string& item : items) {
        EXPECT_NE(r.out.find("\n" + item + "\n"), std::string::npos) << item << "\n" << r.out;
        length += item.size() + 1;
    }
    EXPECT_TRUE(r.out.starts_with("sat\n"));
    EXPECT_EQ(r.out.size(), length) << r.out;
    confirmedByZ3(script, items);
}

// The script as it was found: every name gets its line, quoted where the reader needs it, and
// the truth value of a Boolean constant is printed too.
TEST(YicesStandIn, TheQuotedNameScriptAsFound) {
    std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/tests/e2e/yices-smt2/fixtures/yices-smt2-quoted-name.smt2");
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    Outcome r = standIn(text.str());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "sat\n(= ite true)\n(= Xor 9)\n(= |a b| 8)\n(= and 7)\n(= @b 4)\n(= a! (- 4))\n(= |x-y| 3)\n");
    confirmedByZ3(text.str(), {"(= ite true)", "(= Xor 9)", "(= |a b| 8)", "(= and 7)", "(= @b 4)", "(= a! (- 4))", "(= |x-y| 3)"});
}

// Without a model no item is printed, whatever the names.
TEST(YicesStandIn, AnswersWithoutAModel) {
    Outcome unsat = standIn("(declare-fun |a b| () Int)\n(assert (> |a b| 1))\n(assert (< |a b| 0))\n(check-sat)\n(get-model)\n");
    EXPECT_EQ(unsat.code, 0);
    EXPECT_EQ(unsat.out.substr(0, unsat.out.find('\n') + 1), "unsat\n");
    EXPECT_EQ(unsat.out.find("(="), std::string::npos) << unsat.out;
}

// A script it cannot read is said in one line, with exit code 1 and no answer.
TEST(YicesStandIn, AnUnreadableScriptIsOneLine) {
    support::TempDir dir("yices-smt2-e2e");
    const std::string missing = dir.path() + "/missing.smt2";
    for (const std::string& file : {missing, dir.path()}) {
        Outcome r = run(YICES_EXE, {file});
        EXPECT_EQ(r.code, 1) << file;
        EXPECT_EQ(r.out, "") << file;
        EXPECT_TRUE(r.err.starts_with("yices-smt2: cannot read " + file + ": ")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// How the script reaches the stand-in, and the streams and the z3 it finds there. z3's own
// output on the same bytes is the oracle wherever the stand-in passes z3's answer on.
enum class Input { File, StandardInput, Nothing };
enum class Z3 { Real, Missing, Killed, NotRunnable };
constexpr std::string_view asZ3 = "<z3's output>";

struct Stream {
    std::string_view label;
    std::string_view fixture;   // A file of fixtures/, or "" for the script below.
    std::string_view script;
    Input input;
    std::string_view argument;  // Named as FILE instead of the script, from the run's folder.
    std::string_view shell;     // Redirections applied by the shell that starts it.
    Z3 z3;
    int code;
    std::string_view out;       // Exact, or asZ3.
    std::string_view err;
};

const Stream streams[] = {
    {"UTF-8 name from a file", "yices-smt2-utf8-name.smt2", "", Input::File, "", "", Z3::Real, 0, "sat\n(= |\xc3\xa9| 4)\n", ""},
    {"UTF-8 name on standard input", "yices-smt2-utf8-name.smt2", "", Input::StandardInput, "", "", Z3::Real, 0,
     "sat\n(= |\xc3\xa9| 4)\n", ""},
    {"name not UTF-8 on standard input", "", "(declare-fun |\xff\xfe| () Int)\n(assert (= |\xff\xfe| 5))\n(check-sat)\n(get-model)\n",
     Input::StandardInput, "", "", Z3::Real, 0, "sat\n(= |\xff\xfe| 5)\n", ""},
    {"bytes not UTF-8 on standard input", "yices-smt2-invalid-utf8.bin", "", Input::StandardInput, "", "", Z3::Real, 1, asZ3, ""},
    {"bytes not UTF-8 from a file", "yices-smt2-invalid-utf8.bin", "", Input::File, "", "", Z3::Real, 1, asZ3, ""},
    {"script error", "yices-smt2-error-closed-stderr.smt2", "", Input::File, "", "", Z3::Real, 1, asZ3, ""},
    {"script error with the error stream closed", "yices-smt2-error-closed-stderr.smt2", "", Input::File, "", "2>&-",
     Z3::Real, 1, asZ3, ""},
    // A closed input reads as an empty one.
    {"empty standard input", "", "", Input::Nothing, "", "", Z3::Real, 1, "", ""},
    {"standard input closed", "", "", Input::Nothing, "", "<&-", Z3::Real, 1, "", ""},
    {"standard input open for writing only", "", "", Input::Nothing, "", "0>/dev/null", Z3::Real, 1, "",
     "yices-smt2: cannot read the standard input: Bad file descriptor\n"},
    // A folder opens but does not read; standard input is read only without a FILE.
    {"standard input a folder", "", "", Input::Nothing, "", "<.", Z3::Real, 1, "",
     "yices-smt2: cannot read the standard input: Is a directory\n"},
    {"a file named with standard input a folder", "yices-smt2-utf8-name.smt2", "", Input::File, "", "<.", Z3::Real, 0,
     "sat\n(= |\xc3\xa9| 4)\n", ""},
    {"a folder named", "", "", Input::File, ".", "", Z3::Real, 1, "", "yices-smt2: cannot read .: Is a directory\n"},
    {"missing file named in bytes not UTF-8", "", "", Input::File, "missing-\xff\xc3\xa9.smt2", "", Z3::Real, 1, "",
     "yices-smt2: cannot read missing-\xff\xc3\xa9.smt2: No such file or directory\n"},
    {"z3 missing", "yices-smt2-utf8-name.smt2", "", Input::File, "", "", Z3::Missing, 1, "",
     "yices-smt2: z3 is needed and was not found\n"},
    // Its "sat" is no answer once it was killed before it ended.
    {"z3 killed by a signal", "yices-smt2-utf8-name.smt2", "", Input::File, "", "", Z3::Killed, 1, "",
     "yices-smt2: z3 was ended by signal 9\n"},
    {"z3 not runnable", "yices-smt2-utf8-name.smt2", "", Input::File, "", "", Z3::NotRunnable, 1, "",
     "yices-smt2: cannot run z3: Exec format error\n"},
};

// Every row under these environments: an ASCII locale (with Python's own switch to UTF-8 turned
// off) and a UTF-8 one.
struct Locale {
    std::string_view label;
    std::vector<std::string> environment;
};
const Locale locales[] = {
    {"C", {"LC_ALL=C"}},
    {"C_without_UTF_8_mode", {"LC_ALL=C", "PYTHONCOERCECLOCALE=0", "PYTHONUTF8=0"}},
    {"UTF_8", {"LC_ALL=C.UTF-8"}},
};

void PrintTo(const Stream& s, std::ostream* os) { *os << s.label; }
void PrintTo(const Locale& l, std::ostream* os) { *os << l.label; }

std::string fixturePath(std::string_view name) {
    return std::string(SUITE_SOURCE_DIR) + "/tests/e2e/yices-smt2/fixtures/" + std::string(name);
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// z3 on the script as the stand-in hands it over: on its input, its answer's ends trimmed.
std::string z3Answer(const std::string& path) {
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(120);
    options.inputFile = path;
    options.tempPrefix = "yices-smt2-e2e";
    std::string out = support::runProcess("z3", std::vector<std::string>{"-smt2", "-in"}, options).output;
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!out.empty() && blank(out.back())) out.pop_back();
    out.erase(out.begin(), std::find_if_not(out.begin(), out.end(), blank));
    return out.empty() ? out : out + "\n";
}

class YicesStandInStreams : public testing::TestWithParam<std::tuple<Stream, Locale>> {};

// The exact answer, error line and exit code, whichever way the script comes and whatever the
// locale; a model is confirmed by z3.
TEST_P(YicesStandInStreams, AnswerByteForByte) {
    const auto& [s, locale] = GetParam();
    support::TempDir dir("yices-smt2-e2e");
    std::string script;
    std::string name = "script.smt2";
    if (!s.fixture.empty()) {
        name = std::string(s.fixture);
        script = bytesOf(fixturePath(s.fixture));
        ASSERT_FALSE(script.empty());
    } else {
        script = std::string(s.script);
    }
    const std::string path = dir.put(name, script);

    std::vector<std::string> environment = locale.environment;
    if (s.z3 != Z3::Real) {
        // A folder on PATH with no z3, or with a z3 that is killed or cannot be run.
        const std::string bin = dir.path() + "/bin";
        std::filesystem::create_directory(bin);
        if (s.z3 != Z3::Missing) {
            const std::string fake = s.z3 == Z3::Killed ? "#!/bin/sh\necho sat\nkill -KILL $$\n" : "\x7f" "ELF, but not a program\n";
            std::filesystem::rename(dir.put("bin-z3", fake), bin + "/z3");
            std::filesystem::permissions(bin + "/z3", std::filesystem::perms::owner_all);
        }
        environment.push_back("PATH=" + bin + (s.z3 == Z3::Missing ? "" : ":/usr/bin:/bin"));
    }
    std::vector<std::string> args = {"-c", "cd \"$1\" && shift && exec env \"$@\" " + std::string(s.shell), "sh", dir.path()};
    args.insert(args.end(), environment.begin(), environment.end());
    args.push_back(YICES_EXE);
    if (s.input == Input::File) args.push_back(s.argument.empty() ? name : std::string(s.argument));

    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(120);
    options.errorOutput = support::Sink::capture();
    options.inputFile = s.input == Input::StandardInput ? path : "/dev/null";
    options.temporaryFolder = dir.path();
    options.tempPrefix = "yices-smt2-e2e";
    support::ProcessResult r = support::runProcess("/bin/sh", args, options);
    ASSERT_TRUE(r.exited()) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, s.code) << r.errorOutput;
    EXPECT_EQ(r.errorOutput, s.err);
    if (s.out == asZ3) {
        const std::string expected = z3Answer(path);
        EXPECT_NE(expected, "");
        EXPECT_EQ(r.output, expected);
    } else {
        EXPECT_EQ(r.output, s.out);
    }
    if (s.code == 0 && r.output.starts_with("sat\n")) {
        std::vector<std::string> lines = linesOf(r.output);
        confirmedByZ3(script, std::vector<std::string>(lines.begin() + 1, lines.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, YicesStandInStreams, testing::Combine(testing::ValuesIn(streams), testing::ValuesIn(locales)),
                         [](const auto& info) {
                             return printable(std::get<0>(info.param).label) + "_" + std::string(std::get<1>(info.param).label);
                         });

// A signal that ends the stand-in while z3 solves (as timelimit's SIGTERM does) ends z3 with it,
// and the stand-in dies by that signal. The test is the subreaper of what it starts, so a z3 left
// behind would come to it as a living child. The script has no model z3 can find, so z3 is
// still solving when the signal comes.
class YicesStandInSignals : public testing::TestWithParam<int> {};

std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> out;
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (pid_t p; in >> p;) out.push_back(p);
    return out;
}

TEST_P(YicesStandInSignals, EndZ3WithTheStandIn) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    support::TempDir dir("yices-smt2-e2e");
    const std::string script = dir.put("cubes.smt2",
                                       "(set-logic QF_NIA)\n(declare-fun x () Int)\n(declare-fun y () Int)\n"
                                       "(declare-fun z () Int)\n(assert (and (> x 1) (> y 1) (> z 1)))\n"
                                       "(assert (= (+ (* x x x) (* y y y)) (* z z z)))\n(check-sat)\n");
    const std::string exe = YICES_EXE;
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
        ::execl(exe.c_str(), exe.c_str(), script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool solving = false;
    for (int i = 0; i < 600 && !solving; ++i) {
        solving = !childrenOf(pid).empty();
        if (!solving) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(solving) << "z3 was not started";
    ::kill(pid, GetParam());
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "wait status " << status;
    std::vector<pid_t> left;
    for (int i = 0; i < 100; ++i) {
        left = suite::livingChildren();
        if (left.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(left.empty()) << left.size() << " process(es) outlived the stand-in";
    for (pid_t p : left) ::kill(p, SIGKILL);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, YicesStandInSignals, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
