// The command line of corvane read in process: the usage text, the options record
// after the actions, the errors and the ends of the run, the -t values, the UTF-8 check of the
// input, and the time limit's handler in a child process that has a temporary file and a
// running child of its own.

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corvane/Interface/CLI.hpp"
#include "corvane/Interface/TimeLimit.hpp"
#include "support/Fatal.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"
#include "suite/CorvaneShared.hpp"

namespace {

using namespace corvane::cli;

// Runs the command-line layer inside the test process and compares whole texts: an end of the run
// arrives as a support::RunEnd exception, so outcome can turn a parsed record or an exit into one
// string for a table. Value parsing and the UTF-8 check are called directly. The time limit ends
// the process it expires in, so those tests fork through runInChild, which reads the child's
// standard output back over a pipe and keeps its wait status. The expiry test then looks from
// outside, with folderHasPrefix and alive, for what the child left behind.
const std::string& usage = suite::corvaneUsage;

// What parseOptions did: the end of the run, or the record, the armed limits and the rest.
std::string outcome(std::vector<std::string> args) {
    // Declared outside the try so that values armed before an end of the run can still be reported
    // by the handler: -t 7 -h gives armed=7, ahead of the usage text.
    std::vector<std::int64_t> armed;
    try {
        // The callback records the seconds and sets no alarm, so a limit such as -t 5 can't expire
        // in the test process. With -t 5 -t 0 it leaves 5,0, here, while optTimeout keeps the last
        // value, 0.
        ParsedOptions p = parseOptions("corvane", args, [&](std::int64_t s) { armed.push_back(s); });
        const Opt& o = p.opt;
        std::string out = "name=" + o.optName;
        out += " format=" + std::string(o.optFormat == Output::Plain ? "Plain" : o.optFormat == Output::HTML ? "HTML" : "XML");
        out += " timeout=" + (o.optTimeout ? std::to_string(*o.optTimeout) : std::string("none"));
        out += o.optCanonical ? " c" : "";
        out += o.optCOPS ? " cops" : "";
        out += " armed=";
        for (auto s : armed) out += std::to_string(s) + ",";
        out += " rest=";
        for (const auto& a : p.nonOptions) out += a + ",";
        return out;
    } catch (const support::RunEnd& end) {
        // The error text and the output text are joined below, so the table can't tell which of
        // the two carried a message; MissingInput checks them apart.
        std::string out = "end " + std::to_string(end.exitCode) + " armed=";
        for (auto s : armed) out += std::to_string(s) + ",";
        return out + "\n" + end.errorText + end.outputText;
    }
}

TEST(CLIUsage, TheUsageText) {
    EXPECT_EQ(usageText("corvane"), usage);
    EXPECT_EQ(usageText("prover").substr(0, 8), "prover\n ");
    EXPECT_EQ(versionText, "Corvane, version 5.0\n");
}

// A long option may be cut to a prefix that fits one option: --co can be --cops alone, while --c
// also fits --canonical and --h fits both --help and --html, which is an error. Short options can
// be bundled (-cv) or carry their argument attached (-ia.trs, -t-3).
TEST(CLIOptions, RecordsAndEnds) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::string none = "name=<no input file> format=Plain timeout=none";
    // Syntax errors win over the actions, so -h -i a.trs b.trs reports b.trs and arms nothing.
    // Their texts follow the kind of error and not the order of the arguments: missing option
    // arguments, then unrecognized options, then unexpected arguments. Without such errors the
    // actions run from left to right and the first end wins: -h -t x prints the usage, -t x -h
    // reports the bad value. Leftover arguments are an error once -i is given, before or after
    // them, and otherwise land in nonOptions.
    const Case cases[] = {
        {{}, none + " armed= rest="},
        {{"a.trs"}, none + " armed= rest=a.trs,"},
        {{"a.trs", "-t", "5"}, "name=<no input file> format=Plain timeout=5 armed=5, rest=a.trs,"},
        {{"-i", "a.trs", "extra", "-t", "5"}, "end 1 armed=\nunexpected argument `extra'\n\n" + usage},
        {{"extra", "-i", "a.trs"}, "end 1 armed=\nunexpected argument `extra'\n\n" + usage},
        {{"-t", "7", "-i", "F", "extra", "-i", "/nonexistent"}, "end 1 armed=\nunexpected argument `extra'\n\n" + usage},
        {{"-i", "a.trs", "--", "-t", "5"},
         "end 1 armed=\nunexpected argument `-t'\n\nunexpected argument `5'\n\n" + usage},
        {{"-i", "a.trs", "-", "-x"}, "end 1 armed=\nunrecognized option `-x'\n\nunexpected argument `-'\n\n" + usage},
        {{"-h", "-i", "a.trs", "b.trs"}, "end 1 armed=\nunexpected argument `b.trs'\n\n" + usage},
        {{"-i", "a.trs"}, "name=a.trs format=Plain timeout=none armed= rest="},
        {{"-ia.trs"}, "name=a.trs format=Plain timeout=none armed= rest="},
        {{"--input=a.trs"}, "name=a.trs format=Plain timeout=none armed= rest="},
        {{"--inp", "a.trs"}, "name=a.trs format=Plain timeout=none armed= rest="},
        {{"-i", "a.trs", "-i", "b.trs"}, "name=b.trs format=Plain timeout=none armed= rest="},
        {{"--html"}, "name=<no input file> format=HTML timeout=none armed= rest="},
        {{"--xml", "--html", "--xm"}, "name=<no input file> format=XML timeout=none armed= rest="},
        {{"-c", "--cops"}, none + " c cops armed= rest="},
        {{"--co"}, none + " cops armed= rest="},
        {{"--canonical"}, none + " c armed= rest="},
        {{"-t", "5", "-t", "0"}, "name=<no input file> format=Plain timeout=0 armed=5,0, rest="},
        {{"-t", " 5"}, "name=<no input file> format=Plain timeout=5 armed=5, rest="},
        {{"-t-3"}, "name=<no input file> format=Plain timeout=-3 armed=-3, rest="},
        {{"--timeout=0x10"}, "name=<no input file> format=Plain timeout=16 armed=16, rest="},
        {{"--", "-h"}, none + " armed= rest=-h,"},
        {{"-", "-h"}, "end 0 armed=\n" + usage},
        {{"-", "-t", "3"}, "name=<no input file> format=Plain timeout=3 armed=3, rest=-,"},
        {{"-h"}, "end 0 armed=\n" + usage},
        {{"--help", "-x"}, "end 1 armed=\nunrecognized option `-x'\n\n" + usage},
        {{"-v"}, "end 0 armed=\nCorvane, version 5.0\n"},
        {{"-cv"}, "end 0 armed=\nCorvane, version 5.0\n"},
        {{"-v", "-x"}, "end 1 armed=\nunrecognized option `-x'\n\n" + usage},
        {{"-h", "-t", "x"}, "end 0 armed=\n" + usage},
        {{"-t", "x", "-h"}, "end 1 armed=\nError (CLI): Can't parse timeout arg\n\n"},
        {{"-t", "7", "-h"}, "end 0 armed=7,\n" + usage},
        {{"-t", "7", "-t", "5x"}, "end 1 armed=7,\nError (CLI): Can't parse timeout arg\n\n"},
        {{"--h"},
         "end 1 armed=\noption `--h' is ambiguous; could be one of:\n"
         "  -h  --help  Show usage info\n"
         "      --html  Output in HTML format\n\n" + usage},
        {{"--c"},
         "end 1 armed=\noption `--c' is ambiguous; could be one of:\n"
         "  -c  --canonical  Return the input system adding the canonical replacement map\n"
         "      --cops       Return the input system in COPS format\n\n" + usage},
        {{"-i"}, "end 1 armed=\noption `-i' requires an argument FILE\n\n" + usage},
        {{"--input"}, "end 1 armed=\noption `--input' requires an argument FILE\n\n" + usage},
        {{"--tim"}, "end 1 armed=\noption `--tim' requires an argument SECONDS\n\n" + usage},
        {{"--cops=yes"}, "end 1 armed=\noption `--cops' doesn't allow an argument\n\n" + usage},
        {{"--verbose=2", "-t"},
         "end 1 armed=\noption `-t' requires an argument SECONDS\n\nunrecognized option `--verbose=2'\n\n" + usage},
        {{"-qz"}, "end 1 armed=\nunrecognized option `-q'\n\nunrecognized option `-z'\n\n" + usage},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += "[" + a + "]";
        // The brackets keep the argument borders and blanks visible in a failure, as in [-t][ 5].
        EXPECT_EQ(outcome(c.args), c.expected) << joined;
    }
}

TEST(CLIOptions, MissingInput) {
    ParsedOptions p = parseOptions("corvane", {}, [](std::int64_t) {});
    try {
        // Parsing without -i succeeds; the error is raised when the input is asked for, so
        // optInput has to be called to see it.
        p.opt.optInput();
        ADD_FAILURE() << "no end";
    } catch (const support::RunEnd& end) {
        EXPECT_EQ(end.exitCode, 1);
        EXPECT_EQ(end.errorText, "use -i option to set input\n\n" + usage);
        EXPECT_EQ(end.outputText, "");
    }
}

// Leading white space is skipped and a minus may stand right before the digits or the 0x or 0o
// prefix, but the number must reach the end of the text: "\t\n5" gives 5, "5\n" and "5 " give
// nothing. The wrapping cases are 2^64 + 5, which leaves 5, and 2^63, which becomes INT64_MIN.
TEST(CLIOptions, TimeoutValues) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"5", 5},       {" 5", 5},      {"\t\n5", 5},    {"-3", -3},      {"0x10", 16},     {"0X1f", 31},
        {"0o17", 15},   {"0O7", 7},     {"007", 7},      {"0", 0},        {"-0x10", -16},   {"5x", {}},
        {"5.0", {}},    {"5 ", {}},     {"", {}},        {" ", {}},       {"-", {}},        {"0x", {}},
        {"0xg", {}},    {"0o8", {}},    {"+5", {}},      {"1e3", {}},     {"- 5", {}},      {"5\n", {}},
        {"18446744073709551621", 5},  // Wraps as machine integers do.
        {"9223372036854775808", INT64_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(readTimeout(c.text), c.value) << "[" << c.text << "]";
    // The count keeps the low 32 bits of the value: -3 becomes 2^32 - 3 = 4294967293, and 2^32 + 5
    // becomes 5. So 2^32 itself comes out as 0, the same count as for -t 0.
    EXPECT_EQ(alarmSeconds(0), 0u);
    EXPECT_EQ(alarmSeconds(7), 7u);
    EXPECT_EQ(alarmSeconds(-3), 4294967293u);
    EXPECT_EQ(alarmSeconds(4294967296LL + 5), 5u);
    EXPECT_EQ(alarmSeconds(4294967296LL), 0u);
}

TEST(CLIInput, Utf8Check) {
    struct Case {
        std::string text;
        // Set together for a bad text and left empty for a valid one. The offset counts bytes from
        // 0, line and column count from 1, and the column counts characters: in "ab\n\xC3\xA7\xFF"
        // the bad byte has offset 5 but column 2, since the two bytes before it are one character.
        // A sequence cut short is reported at its first byte.
        std::optional<std::size_t> offset, line, column;
    };
    const Case cases[] = {
        {"(VAR x)", {}, {}, {}},
        {"(VAR \xC3\xA7 \xE2\x82\xAC \xF0\x9F\x98\x80)", {}, {}, {}},
        {"ab\n\xC3\xA7\xFF", 5, 2, 2},
        {"\x80", 0, 1, 1},
        {"\xC0\x80", 0, 1, 1},             // Overlong.
        {"\xED\xA0\x80", 0, 1, 1},         // A surrogate.
        {"\xF4\x90\x80\x80", 0, 1, 1},     // Beyond U+10FFFF.
        {"x\xE2\x82", 1, 1, 2},            // Cut short at the end.
        {"x\xE2(\x82", 1, 1, 2},
    };
    for (const auto& c : cases) {
        auto p = checkUtf8(c.text);
        EXPECT_EQ(p.has_value(), c.offset.has_value()) << c.text;
        // Both sides are tested before they are read, so a mismatch already reported above doesn't
        // go on to read an empty optional.
        if (p && c.offset) {
            EXPECT_EQ(p->offset, *c.offset) << c.text;
            EXPECT_EQ(p->line, *c.line) << c.text;
            EXPECT_EQ(p->column, *c.column) << c.text;
        }
    }
}

TEST(CLIInput, InputFiles) {
    support::TempFile good("corvane-cli-input", ".trs");
    good.write("(VAR x)\n(RULES f(x) -> x)\n");
    good.close();
    EXPECT_EQ(readInputFile(good.path()), "(VAR x)\n(RULES f(x) -> x)\n");
    support::TempFile bad("corvane-cli-input", ".trs");
    bad.write("(VAR x)\n(RULES f(\xE9) -> x)\n");
    bad.close();
    // The column is counted within the second line: "(RULES f(" takes columns 1 to 9, so the byte
    // 0xE9 stands in column 10.
    EXPECT_EQ(support::fatalMessage([&] { readInputFile(bad.path()); }),
              "Error (CLI): The input file " + bad.path() +
                  " is not valid UTF-8: the byte 0xE9 at line 2, column 10 does not begin a valid character");
    EXPECT_EQ(support::fatalMessage([&] { readInputFile("/nonexistent/a.trs"); }),
              "Error (CLI): Can't read the input file /nonexistent/a.trs: No such file or directory");
    support::TempDir dir("corvane-cli-input");
    // Linux lets a folder be opened for reading and fails at the read, so this case needs the
    // read's own error to be reported.
    EXPECT_EQ(support::fatalMessage([&] { readInputFile(dir.path()); }),
              "Error (CLI): Can't read the input file " + dir.path() + ": Is a directory");
}

// ---------------------------------------------------------------------------------------------
// The time limit, in a child process

using suite::readAll;

// What a forked child wrote to its standard output, and how it ended. The child runs body and
// then exits 0, unless body ends it first.
struct ChildRun {
    std::string text;
    // The raw status from waitpid, to be taken apart with WIFEXITED and WEXITSTATUS; it stays -1
    // when the pipe or the fork fails.
    int status = -1;
};
ChildRun runInChild(const std::function<void()>& body) {
    ChildRun run;
    int out[2];
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "no fork";
        return run;
    }
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        // From here the body's standard output is the pipe. The _exit after it skips the exit
        // handlers and the flushing of stdio buffers that the child inherited, which would
        // otherwise run a second time in the copy.
        body();
        ::_exit(0);
    }
    ::close(out[1]);
    // The parent's write end must be closed before this read, as a pipe reports its end once no
    // process holds a write end. Reading comes before waitpid because a child that fills the pipe
    // would block while the parent waits for it.
    run.text = readAll(out[0]);
    ::close(out[0]);
    if (::waitpid(child, &run.status, 0) != child) ADD_FAILURE() << "the child was not reaped";
    return run;
}

bool folderHasPrefix(const std::string& folder, const std::string& prefix) {
    bool found = false;
    // A match at position 0 is a match at the start of the name. A folder that can't be opened
    // counts as having no such file.
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) found = true;
        ::closedir(d);
    }
    return found;
}

bool alive(pid_t pid) {
    // Reap whatever was handed to us as the subreaper; a zombie is not alive.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    // Signal 0 delivers nothing and just asks whether the pid exists. A zombie still answers it,
    // hence the look at the state below.
    if (::kill(pid, 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, comm, state;
    stat >> pidText >> comm >> state;
    // The state is the third field of the stat line, after the pid and the name in parentheses;
    // splitting at blanks works for names without blanks, such as (sleep). If the process vanishes
    // before the read, state is empty and the answer is true until the next call.
    return state != "Z";
}

// Being the subreaper makes this process the new parent of the sleeper once the forked child is
// gone, so alive can reap it.
TEST(CLITimeLimit, ExpiryKillsChildrenRemovesFilesWritesMaybeAndExitsTwo) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The child's temporary files go to a folder of this test's own (its TMPDIR). Not a TempDir:
    // the child inherits this process's table of temporaries, and its cleanup would take the
    // folder with it.
    std::string folder = support::temporaryFolder() + "corvane-cli-limit-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // Shared by the held file and the capture file, so one scan of the folder covers both, while
    // sleeper.pid doesn't match it.
    const std::string prefix = "corvane-cli-limit-";
    const std::string pidFile = folder + "/sleeper.pid";
    auto start = std::chrono::steady_clock::now();
    ChildRun run = runInChild([&] {
        ::setenv("TMPDIR", folder.c_str(), 1);
        // TMPDIR is set and the limit armed before the file and the sleeper exist, so both are
        // there when the second runs out. The shell's exec keeps its pid, so the number it writes
        // is also that of sleep.
        armTimeLimit(1);
        support::TempFile held(prefix + "held", ".tmp");
        held.write("kept until the end");
        support::RunOptions options;
        options.output = support::Sink::capture();  // A capture file lives while the child runs.
        options.tempPrefix = prefix + "capture";
        // The sleeper writes its pid (to a path quoted: TMPDIR may hold blanks), then sleeps far
        // beyond the limit, which expires first.
        support::runProcess("/bin/sh", std::vector<std::string>{"-c", "echo $$ > " + support::shellQuote(pidFile) + "; exec sleep 30"}, options);
    });
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 2);
    EXPECT_EQ(run.text, "MAYBE\n");
    // Ten seconds lie between the limit of 1 and the sleeper's 30, so a run that waited for the
    // sleeper fails here.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    std::ifstream pidIn(pidFile);
    pid_t sleeper = 0;
    pidIn >> sleeper;
    std::remove(pidFile.c_str());
    // A missing or empty pid file leaves 0 here, and kill with pid 0 would address the test's own
    // process group.
    ASSERT_GT(sleeper, 0) << "the sleeper never started";
    bool gone = false;
    // Polls for about two seconds (100 times 20 ms), since a killed process may take a moment to
    // disappear.
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = !alive(sleeper);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone) << "the child process outlived the time limit";
    EXPECT_FALSE(folderHasPrefix(folder, prefix)) << "a temporary file outlived the time limit";
    std::filesystem::remove_all(folder);
}

TEST(CLITimeLimit, NoMaybeOnceTheOutputIsClaimed) {
    ChildRun run = runInChild([] {
        armTimeLimit(1);
        // Claimed before the first write, so that an expiry between the two can't add MAYBE to an
        // answer already begun. The alarm may cut the sleep short, which changes nothing in the
        // expected text.
        claimOutput();
        ::write(1, "YES\n", 4);
        ::sleep(2);  // The alarm expires here and must do nothing.
        ::write(1, "proof\n", 6);
    });
    EXPECT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.text, "YES\nproof\n");
}

TEST(CLITimeLimit, ZeroAndRearming) {
    ChildRun run = runInChild([] {
        armTimeLimit(1);
        armTimeLimit(0);   // A later -t 0 sets no limit at all.
        ::sleep(2);
        // The count is 4294967293 seconds, about 136 years. An expiry in either sleep would show
        // as MAYBE and exit status 2.
        armTimeLimit(-3);  // A negative value wraps to a count too large to matter.
        ::sleep(1);
        ::write(1, "done\n", 5);
    });
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.text, "done\n");
}

}  // namespace
