// corvane as users run it: the command line and the run driver, with
// the standard output, the error output and the exit code checked exactly; the time limit on a
// slow problem, with no child process or temporary file left behind.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "E2E.hpp"
#include "suite/Children.hpp"
#include "suite/CorvaneShared.hpp"

namespace {

using namespace corvanee2e;

// The cases below expect this text on the error stream both for help, with exit code 0, and after
// a command-line error, with exit code 1.
const std::string& usage = suite::corvaneUsage;

// A problem proved at once (its dependency graph has no cycle) and one that stays MAYBE (it
// does not terminate, but without a loop).
const std::string acyclic = "(VAR x)\n(RULES\n  f(s(x)) -> g(x)\n)\n";
// Each round adds an s to the second argument while h strips the copy in the first down to tt:
// f(tt, 0) -> f(h(0), s(0)) -> f(tt, s(0)) -> f(h(s(0)), s(s(0))) and so on. The run goes on for
// ever, yet the term grows, so it gives no plain loop.
const std::string nonLooping = "(VAR x)(RULES f(tt, x) -> f(h(x), s(x)) h(s(x)) -> h(x) h(0) -> tt)";
// A module in the other input syntax, used under several file endings to show which reader a name
// selects.
const std::string module = "fmod M is\n  sort S .\n  op a : -> S .\n  op f : S -> S .\n  eq f(a) = a .\nendfm\n";

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// expanded again. `from` must not be empty, since an empty match is found at every position and
// the loop would not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// The tables fill this by position, so the order of the fields is part of every row.
struct Case {
    std::string name;
    std::vector<std::string> args;  // "{A}" stands for the acyclic problem's file, "{M}" for the MAYBE one.
    // Both streams are compared whole, so an empty string demands silence. "{A}" is also expanded
    // in `err`, for messages that quote the file name, but not in `out`.
    std::string out, err;           // "{YES}" stands for the acyclic problem's answer.
    int code;
};

// Runs each row and checks its streams and exit code. The checks inside the loop are EXPECTs
// labelled with the row's name, so one failing row doesn't hide the next; a failed ASSERT on the
// reference run returns before any row is tried.
void runCases(const std::vector<Case>& cases) {
    support::TempFile a = file(acyclic), m = file(nonLooping);
    // The plain run on the acyclic problem supplies the text for "{YES}". Rows that use it
    // therefore show that their options leave the answer unchanged, without the whole proof being
    // spelled out here.
    Result reference = corvane({"-i", a.path()});
    ASSERT_EQ(reference.code, 0);
    // rfind with position 0 matches only at the start, so this pins the head of the answer and
    // leaves the rest of the proof free.
    ASSERT_EQ(reference.out.rfind("YES\n\nProblem 1: \n\n(VAR vu95NonEmpty x)\n(RULES\nf(s(x)) -> g(x)\n)\n", 0), 0u)
        << reference.out;
    for (const auto& c : cases) {
        std::vector<std::string> args;
        // The placeholders are replaced anywhere within an argument, which lets rows such as
        // "-i{A}" and "--input={A}" glue the path to the option.
        for (const auto& x : c.args) args.push_back(replaceAll(replaceAll(x, "{A}", a.path()), "{M}", m.path()));
        Result r = corvane(args);
        EXPECT_FALSE(r.timedOut) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.out, replaceAll(c.out, "{YES}", reference.out)) << c.name;
        EXPECT_EQ(r.err, replaceAll(c.err, "{A}", a.path())) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// The command line

TEST(CorvaneCommandLine, EdgeCases) {
    // Unlike the other command-line errors, this one is not followed by the usage text.
    const std::string timeoutError = "Error (CLI): Can't parse timeout arg\n\n";
    const std::string missing = "use -i option to set input\n\n" + usage;
    // Several rows pin an order of precedence. "-h -t x" gives help but "-t x -h" gives the
    // timeout error, so the earlier option decides; a missing -i is reported ahead of a stray
    // word; a missing option argument is listed before an unrecognised option even when it comes
    // later. The time limit accepts a leading blank, a minus sign and hexadecimal, but nothing
    // after the number: " 5" passes and "5 " fails.
    runCases({
        {"no arguments", {}, "", missing, 1},
        {"a file without -i", {"a.trs"}, "", missing, 1},
        {"help", {"-h"}, "", usage, 0},
        {"help, long", {"--help"}, "", usage, 0},
        {"help, prefix", {"--he"}, "", usage, 0},
        {"version", {"-v"}, "", "Corvane, version 5.0\n", 0},
        {"version, long", {"--version", "-i", "{A}"}, "", "Corvane, version 5.0\n", 0},
        {"grouped -cv", {"-cv"}, "", "Corvane, version 5.0\n", 0},
        {"a word after the input", {"-i", "{A}", "extra", "-t", "1"}, "", "unexpected argument `extra'\n\n" + usage, 1},
        {"a word before the input", {"extra", "-t", "1", "-i", "{A}"}, "", "unexpected argument `extra'\n\n" + usage, 1},
        {"a word between two -i", {"-i", "{A}", "extra", "-i", "/nonexistent"}, "", "unexpected argument `extra'\n\n" + usage, 1},
        {"the file named twice", {"-i", "{A}", "{A}"}, "", "unexpected argument `{A}'\n\n" + usage, 1},
        {"a file without -i, then a time limit", {"a.trs", "-t", "100"}, "", missing, 1},
        {"help after a file without -i", {"a.trs", "-h"}, "", usage, 0},
        {"ambiguous --h", {"--h"}, "",
         "option `--h' is ambiguous; could be one of:\n  -h  --help  Show usage info\n      --html  Output in HTML format\n\n" +
             usage,
         1},
        {"ambiguous --c", {"--c", "-i", "{A}"}, "",
         "option `--c' is ambiguous; could be one of:\n"
         "  -c  --canonical  Return the input system adding the canonical replacement map\n"
         "      --cops       Return the input system in COPS format\n\n" + usage,
         1},
        {"-i last", {"-i"}, "", "option `-i' requires an argument FILE\n\n" + usage, 1},
        {"--timeout last", {"-i", "{A}", "--timeout"}, "", "option `--timeout' requires an argument SECONDS\n\n" + usage, 1},
        {"an argument to --cops", {"--cops=1", "-i", "{A}"}, "", "option `--cops' doesn't allow an argument\n\n" + usage, 1},
        {"-v -x", {"-v", "-x"}, "", "unrecognized option `-x'\n\n" + usage, 1},
        {"unrecognised after the others", {"--frobnicate=3", "-i"}, "",
         "option `-i' requires an argument FILE\n\nunrecognized option `--frobnicate=3'\n\n" + usage, 1},
        {"-h -t x", {"-h", "-t", "x"}, "", usage, 0},
        {"-t x -h", {"-t", "x", "-h"}, "", timeoutError, 1},
        {"-t 5x", {"-i", "{A}", "-t", "5x"}, "", timeoutError, 1},
        {"-t 5.0", {"-i", "{A}", "-t", "5.0"}, "", timeoutError, 1},
        {"-t '5 '", {"-i", "{A}", "-t", "5 "}, "", timeoutError, 1},
        {"-t ''", {"-i", "{A}", "-t", ""}, "", timeoutError, 1},
        {"-t ' 5'", {"-i", "{A}", "-t", " 5"}, "{YES}", "", 0},
        {"-t -3", {"-i", "{A}", "-t", "-3"}, "{YES}", "", 0},
        {"-t 0x10", {"-i", "{A}", "-t", "0x10"}, "{YES}", "", 0},
        {"-t 0", {"-t", "0", "-i", "{A}"}, "{YES}", "", 0},
        {"--timeout=30", {"--timeout=30", "-i", "{A}"}, "{YES}", "", 0},
        {"--html", {"--html", "-i", "{A}"}, "{YES}", "", 0},
        {"--xml", {"-i", "{A}", "--xml"}, "{YES}", "", 0},
        {"--input=", {"--input={A}"}, "{YES}", "", 0},
        {"--inp", {"--inp", "{A}"}, "{YES}", "", 0},
        {"-iFILE", {"-i{A}"}, "{YES}", "", 0},
        {"the last -i wins", {"-i", "/nonexistent/a.trs", "-i", "{A}"}, "{YES}", "", 0},
        {"-- and nothing after it", {"-i", "{A}", "--"}, "{YES}", "", 0},
        {"a word after --", {"-i", "{A}", "--", "-x"}, "", "unexpected argument `-x'\n\n" + usage, 1},
        {"MAYBE", {"-i", "{M}"}, "MAYBE\n", "", 0},
    });
}

// ---------------------------------------------------------------------------------------------
// The run driver

TEST(CorvaneDriver, ReaderChoice) {
    // With the .trs ending only the TPDB reader's complaint is expected, at the very first
    // character, so the module text is not retried with the other reader.
    support::TempFile moduleAsTrs = file(module, ".trs");
    Result r = corvane({"-i", moduleAsTrs.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "corvane: Error (CLI): (line 1, column 1):\nunexpected \"f\"\nexpecting \"(\"\n");

    // The reverse case: a .maude ending keeps valid TPDB text from being accepted.
    support::TempFile tpdbAsMaude = file(acyclic, ".maude");
    r = corvane({"-i", tpdbAsMaude.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("corvane: Error (CLI): (line 1, column 1):\n", 0), 0u) << r.err;

    support::TempFile a = file(acyclic);
    Result reference = corvane({"-i", a.path()});
    // The match on endings is exact: ".TRS" and ".trs.orig" behave like unknown ones. The next
    // loop shows it for ".TRS", where a module is accepted although ".trs" refuses it.
    for (std::string ending : {".TRS", ".txt", "", ".trs.orig"}) {
        support::TempFile f = file(acyclic, ending);
        r = corvane({"-i", f.path()});
        EXPECT_EQ(r.code, 0) << ending;
        EXPECT_EQ(r.out, reference.out) << ending;
        EXPECT_EQ(r.err, "") << ending;
    }
    for (std::string ending : {".TRS", ".txt", ""}) {
        support::TempFile f = file(module, ending);
        r = corvane({"-i", f.path()});
        EXPECT_EQ(r.code, 0) << ending << r.err;
        EXPECT_EQ(r.err, "") << ending;
    }
    // When neither syntax fits a file with an unknown ending, both readers' errors are reported,
    // the OBJ one first.
    support::TempFile neither = file("neither a module\nnor sections", ".txt");
    r = corvane({"-i", neither.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("corvane: OBJ Parsing Error: (line 1, column 1):\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\n\nTPDB Parsing Error: (line 1, column 1):\nunexpected \"n\"\nexpecting \"(\"\n\n\n"),
              std::string::npos)
        << r.err;
}

TEST(CorvaneDriver, Jobs) {
    support::TempFile plain = file("(VAR x y)(RULES f(g(x)) -> x h(y) -> k(y))");
    // In the canonical map f keeps position 1 because f(g(x)) has the non-variable g there, while
    // g and h have only variables below them on the left-hand sides and get empty lists.
    const std::string canonical =
        "(VAR vu95NonEmpty x y)\n(STRATEGY CONTEXTSENSITIVE\n(f 1)\n(h)\n(fSNonEmpty)\n(g)\n(k 1)\n)\n"
        "(RULES\nf(g(x)) -> x\nh(y) -> k(y)\n)\n";
    const std::string cops = "(VAR vu95NonEmpty x y)\n(RULES\nf(g(x)) -> x\nh(y) -> k(y)\n)\n";
    support::TempFile cs =
        file("(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1) (g 1 2) (a))(RULES f(x) -> g(x, a))");
    // The COPS form carries the strategy as a REPLACEMENT-MAP section, with commas between
    // positions: (g 1 2) becomes (g 1, 2).
    const std::string csCops =
        "(VAR vu95NonEmpty x)\n(REPLACEMENT-MAP\n(f 1)\n(a)\n(fSNonEmpty)\n(g 1, 2)\n)\n(RULES\nf(x) -> g(x,a)\n)\n";
    support::TempFile outermost = file("(VAR x)(RULES f(x) -> x)(STRATEGY OUTERMOST)");
    support::TempFile conditional = file("(VAR x)(RULES f(x) -> x | x -> a)");
    // The strategy names g and leaves out f, and the run is expected to fail on the arity of f
    // although the rule applies it to one argument.
    support::TempFile leftRootOnly = file("(VAR x)(STRATEGY CONTEXTSENSITIVE (g 1))(RULES f(x) -> g(x))");
    support::TempFile latin1 = file("(VAR x)\n(RULES f(\xE9) -> x)\n");
    // The same rules as `plain`, so the -c row can expect the same text: the INNERMOST strategy
    // does not show in the result.
    support::TempFile innermost = file("(VAR x y)(RULES f(g(x)) -> x h(y) -> k(y))(STRATEGY INNERMOST)");
    support::TempFile variableLeft = file("(VAR x)(RULES x -> a)");
    support::TempFile acu = file("(VAR x)(THEORY (ACU f))(RULES f(x, x) -> x)");
    support::TempFile malformed = file("(VAR x)\n(RULES\n  f(x) -> x\n  g(x)->x\n  x->y\n)\n");
    // This message has no "corvane: " in front, unlike the refusal of the outermost problem when a
    // proof is asked for.
    const std::string expectTRS = "We expect a TRS.\n";
    // These rows hold the paths as plain strings, so the TempFile objects above must stay alive
    // until runCases returns, or the files would be gone.
    runCases({
        {"-c", {"-c", "-i", plain.path()}, canonical, "", 0},
        {"-c on innermost", {"-i", innermost.path(), "-c"}, canonical, "", 0},
        {"--cops", {"--cops", "-i", plain.path()}, cops, "", 0},
        {"both: only -c", {"--cops", "-c", "-i", plain.path()}, canonical, "", 0},
        {"--cops on context-sensitive", {"--cops", "-i", cs.path()}, csCops, "", 0},
        {"-c on context-sensitive", {"-c", "-i", cs.path()}, "", expectTRS, 1},
        {"--cops on conditional", {"--cops", "-i", conditional.path()}, "", expectTRS, 1},
        {"-c on outermost", {"-c", "-i", outermost.path()}, "", expectTRS, 1},
        {"outermost proof", {"-i", outermost.path()}, "", "corvane: Problem not supported\n", 1},
        {"deferred positions", {"--cops", "-i", leftRootOnly.path()}, "",
         "corvane: Error (Parser): Arity of \"f\" cannot be infered.\n", 1},
        {"missing file", {"-i", "/nonexistent/dir/a.trs"}, "",
         "corvane: Error (CLI): Can't read the input file /nonexistent/dir/a.trs: No such file or directory\n", 1},
        {"a folder", {"-i", "/"}, "", "corvane: Error (CLI): Can't read the input file /: Is a directory\n", 1},
        {"not UTF-8", {"-i", latin1.path()}, "",
         "corvane: Error (CLI): The input file " + latin1.path() +
             " is not valid UTF-8: the byte 0xE9 at line 2, column 10 does not begin a valid character\n",
         1},
        {"variable left side", {"-i", variableLeft.path()}, "",
         "corvane: Error (Parser.TPDB.Parser): a rule of the RULES section has the variable x as its left-hand side\n", 1},
        {"theory", {"-i", acu.path()}, "", "corvane: Problem not supported\n", 1},
        {"parse error", {"-i", malformed.path()}, "",
         "corvane: Error (CLI): (line 6, column 1):\nunexpected \")\"\nexpecting \"(\", \"->\" or \"->=\"\n", 1},
    });
}

TEST(CorvaneDriver, Examples) {
    for (const char* name : {"arith.trs", "booleans.trs", "nats.trs", "nonlooping.trs"}) {
        std::string path = std::string(EXAMPLES_DIR) + "/" + name;
        Result r = corvane({"-i", path});
        EXPECT_EQ(r.code, 0) << name << r.err;
        EXPECT_EQ(r.err, "") << name;
        // YES and NO may be followed by a proof, so only their first line is checked; MAYBE has to
        // be the entire output.
        EXPECT_TRUE(r.out.rfind("YES\n", 0) == 0 || r.out.rfind("NO\n", 0) == 0 || r.out == "MAYBE\n") << name << r.out;
        Result cops = corvane({"--cops", "-i", path});
        EXPECT_EQ(cops.code, 0) << name << cops.err;
    }
    EXPECT_EQ(corvane({"-i", std::string(EXAMPLES_DIR) + "/nonlooping.trs"}).out, "MAYBE\n");
    // The README's demo: proved by the dependency graph alone.
    EXPECT_EQ(corvane({"-i", std::string(EXAMPLES_DIR) + "/booleans.trs"}).out.rfind("YES\n", 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// The time limit

// A problem too large to finish in a second: 20000 rules whose dependency pairs all meet.
std::string slowProblem() {
    std::ostringstream text;
    text << "(VAR x y)\n(RULES\n";
    const int n = 20000;
    // The step i -> 7i + 1 modulo n links the rules: f3 calls f22, and f19999 wraps round to
    // f19994. As 7 and 20000 share no factor, each symbol is called by exactly one rule. The first
    // argument loses an s while the second gains one.
    for (int i = 0; i < n; ++i) text << "  f" << i << "(s(x), y) -> f" << (i * 7 + 1) % n << "(x, s(y))\n";
    text << ")\n";
    return text.str();
}

using suite::readAll;

using suite::livingChildren;

TEST(CorvaneTimeLimit, SlowProblemGivesMaybeAndExitCodeTwo) {
    // Orphans of the run come to this process, so none can hide; its /tmp is a folder of ours
    // where the system allows a mount namespace.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    support::TempFile problem = file(slowProblem());
    support::TempDir tmp("corvane-e2e-tmp");
    int out[2], err[2], status[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    // Close-on-exec keeps this pipe out of the program under test; it serves only for the one byte
    // the child sends before it executes.
    ASSERT_EQ(::pipe2(status, O_CLOEXEC), 0);
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The problem file lies under the real /tmp, which the bind mount hides, and so may the
        // program: open both first.
        int fd = ::open(problem.path().c_str(), O_RDONLY);
        // The program's descriptor closes on exec, but the problem's must stay open, because the
        // program reads that file through its descriptor number after the exec.
        int program = ::open(exe.c_str(), O_RDONLY | O_CLOEXEC);
        char isolated = 'N';
        // The mounts are made private first so that the bind over /tmp does not spread to the rest
        // of the system. If any step is refused the flag stays 'N' and the run goes ahead without
        // the check on temporary files.
        if (::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount(tmp.path().c_str(), "/tmp", nullptr, MS_BIND, nullptr) == 0)
            isolated = 'Y';
        // The child leaves through _exit, so it does not run the test process's exit handlers or
        // flush its copied buffers.
        if (::write(status[1], &isolated, 1) != 1) ::_exit(99);
        std::string path = "/proc/self/fd/" + std::to_string(fd);
        const char* argv[] = {"corvane", "-t", "1", "-i", path.c_str(), nullptr};
        ::fexecve(program, const_cast<char* const*>(argv), environ);
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::close(status[1]);
    char isolated = '?';
    // The parent has closed its own write end, so a child that dies before reporting yields a read
    // of 0 and a failure here, not an endless wait.
    ASSERT_EQ(::read(status[0], &isolated, 1), 1);
    ::close(status[0]);
    // Output is read before waitpid, since a child that filled the pipe would block and never
    // exit. End of file comes only once every holder of the write end has closed it, which is why
    // the parent closed its copies above.
    std::string stdoutText = readAll(out[0]);
    std::string stderrText = withoutSanitizerNotes(readAll(err[0]));
    int wstatus = 0;
    // Waiting for this one pid leaves any adopted orphan unreaped, so that the check on living
    // children can still find it.
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(wstatus)) << "signal " << WTERMSIG(wstatus);
    // Code 2 sets the time limit apart from a MAYBE reached within the time, which prints the same
    // line but exits with 0.
    EXPECT_EQ(WEXITSTATUS(wstatus), 2);
    EXPECT_EQ(stdoutText, "MAYBE\n");
    EXPECT_EQ(stderrText, "");
    // The lower bound, a little under the limit of one second, shows that the run was stopped by
    // the clock and did not give up early; the upper one leaves room for start-up and clean-up on
    // a busy machine.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(20));
    EXPECT_EQ(livingChildren(), std::vector<pid_t>{}) << "a process of the run outlived it";
    if (isolated == 'Y') {
        std::vector<std::string> left;
        // The bind mount shows the same folder under another name, so whatever the run left in its
        // /tmp is visible here through the real path. Collecting the names makes a failure print
        // them.
        for (const auto& e : std::filesystem::directory_iterator(tmp.path())) left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{}) << "a temporary file of the run outlived it";
    } else {
        std::cout << "[ note ] no mount namespace here: the temporary files of the run were not watched\n";
    }
}

}  // namespace
