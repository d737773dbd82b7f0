#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using support::RunOptions;
using support::Sink;
using Args = std::vector<std::string>;

// A process counts as gone when /proc no longer has it or it is a zombie waiting for a
// parent that is not us.
bool isAlive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

// Waits for the kernel to finish a kill; the group was sent SIGKILL, so this is quick, but a
// loaded machine may take its time to run the killer (20 seconds at most).
bool goneSoon(pid_t pid) {
    for (int i = 0; i < 4000 && isAlive(pid); ++i) usleep(5000);
    return !isAlive(pid);
}

std::vector<pid_t> pidsIn(const std::string& text) {
    std::vector<pid_t> pids;
    std::istringstream in(text);
    for (pid_t p; in >> p;) pids.push_back(p);
    return pids;
}

TEST(Process, EveryArgumentArrivesUnchanged) {
    auto printf = support::findProgram("printf");
    ASSERT_TRUE(printf);
    const Args words = {
        "plain", "two words", "it's", "say \"hi\"", "$HOME", "${PATH}", "`id`", "$(id)", "line\nbreak",
        "-n", "--help", "", "*", "a;b", "a|b", "a&&b", "back\\slash", "'", "''", "tab\there", "é", "#", "~", ">out",
    };
    Args args{"[%s]\\n"};
    args.insert(args.end(), words.begin(), words.end());
    auto result = support::runProcess(*printf, args);
    ASSERT_TRUE(result.succeeded()) << result.exitCode;
    std::string expected;
    for (const auto& w : words) expected += "[" + w + "]\n";
    EXPECT_EQ(result.output, expected);
}

TEST(Process, QuotingIsTheOneShellForm) {
    struct Case { std::string word, quoted; };
    const Case cases[] = {
        {"a", "'a'"}, {"", "''"}, {"it's", "'it'\\''s'"}, {"$x `y`", "'$x `y`'"}, {"-n", "'-n'"},
    };
    for (const auto& c : cases) EXPECT_EQ(support::shellQuote(c.word), c.quoted) << c.word;
    EXPECT_EQ(support::shellCommand("/usr/bin/z3", Args{"-smt2", "/tmp/a b.smt2"}), "'/usr/bin/z3' '-smt2' '/tmp/a b.smt2'");
    EXPECT_THROW(support::shellQuote(std::string("a\0b", 3)), std::invalid_argument);
}

TEST(Process, ExitStatusAndStreams) {
    struct Case { std::string script; RunOptions options; int exitCode; std::string output, errorOutput; };
    RunOptions captureBoth;
    captureBoth.errorOutput = Sink::capture();
    RunOptions merged;
    merged.errorOutput = Sink::toOutput();
    RunOptions dropped;
    dropped.errorOutput = Sink::discard();
    const Case cases[] = {
        {"echo out; echo err >&2; exit 3", captureBoth, 3, "out\n", "err\n"},
        {"echo out; echo err >&2", merged, 0, "out\nerr\n", ""},
        {"echo err >&2; echo out", dropped, 0, "out\n", ""},
    };
    for (const auto& c : cases) {
        auto result = support::runProcess("sh", Args{"-c", c.script}, c.options);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.script;
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.output, c.output) << c.script;
        EXPECT_EQ(result.errorOutput, c.errorOutput) << c.script;
    }

    support::TempFile input("input"), output("output");
    input.write("first\nsecond\n");
    RunOptions files;
    files.inputFile = input.path();
    files.output = Sink::toFile(output.path());
    auto result = support::runProcess("tac", Args{}, files);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(output.readAll(), "second\nfirst\n");
}

TEST(Process, MissingProgramIsReportedNotSearchedInTheWorkingDirectory) {
    RunOptions options;
    options.errorOutput = Sink::capture();
    auto result = support::runProcess("no-such-solver-here", Args{"x"}, options);
    EXPECT_EQ(result.exitCode, 127);
    EXPECT_EQ(result.errorOutput, "no-such-solver-here: not found\n");
}

// The child ignores SIGTERM and leaves a grandchild that does too: both must be gone when the
// call returns, and the call must not wait for the grandchild's sleep. The limit leaves the
// shell far more than it needs to set its trap and print both pids, on a loaded machine too.
TEST(Process, TimeLimitKillsTheWholeGroup) {
    RunOptions options;
    options.timeLimit = 1s;
    options.killGrace = 200ms;
    auto start = std::chrono::steady_clock::now();
    auto result = support::runProcess("sh", Args{"-c", "trap '' TERM; echo $$; sleep 30 & echo $!; wait"}, options);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.signal, SIGKILL);  // SIGTERM was ignored, so the grace period ran out.
    EXPECT_GE(took, 1200ms);
    EXPECT_LT(took, 10s);
    auto pids = pidsIn(result.output);
    ASSERT_EQ(pids.size(), 2u) << result.output;
    for (pid_t pid : pids) EXPECT_TRUE(goneSoon(pid)) << pid;
}

// A child kept in the caller's group: a signal to that group (the caller's own caller ending
// it) reaches the child and whatever the child started; the time limit ends the child alone.
TEST(Process, ChildInTheCallersGroup) {
    RunOptions options;
    options.ownGroup = false;
    auto same = support::runProcess("sh", Args{"-c", "ps -o pgid= -p $$"}, options);
    ASSERT_TRUE(same.succeeded()) << same.errorOutput;
    EXPECT_EQ(std::stol(same.output), static_cast<long>(::getpgrp()));
    options.timeLimit = 1s;  // Far beyond what the shell needs to print its pid.
    options.killGrace = 200ms;
    auto start = std::chrono::steady_clock::now();
    auto limited = support::runProcess("sh", Args{"-c", "echo $$; exec sleep 30"}, options);
    EXPECT_TRUE(limited.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    auto pids = pidsIn(limited.output);
    ASSERT_EQ(pids.size(), 1u) << limited.output;
    EXPECT_TRUE(goneSoon(pids[0]));
}

TEST(Process, NothingOutlivesACommandThatEnded) {
    auto result = support::runProcess("sh", Args{"-c", "sleep 30 & echo $!"}, {});
    EXPECT_TRUE(result.succeeded());
    auto pids = pidsIn(result.output);
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(goneSoon(pids[0]));
}

TEST(Process, CaptureFilesAreRemoved) {
    auto prefix = "capture" + std::to_string(getpid()) + "x";
    auto leftovers = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(support::temporaryFolder()))
            if (e.path().filename().string().starts_with(prefix)) ++n;
        return n;
    };
    RunOptions options;
    options.tempPrefix = prefix;
    options.errorOutput = Sink::capture();
    options.timeLimit = 100ms;
    support::runProcess("sh", Args{"-c", "echo x"}, options);
    support::runProcess("sh", Args{"-c", "sleep 5"}, options);
    EXPECT_EQ(leftovers(), 0);
}

// A child given a temporary folder sees it as its TMPDIR and the rest of the environment as
// ours; one given none inherits our TMPDIR.
TEST(Process, TheChildsTemporaryFolderIsTheOneGiven) {
    support::TempDir dir("childtmp");
    const char* home = std::getenv("HOME");
    const std::string ours = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    const Args show = {"-c", "printf '%s|%s|%s' \"$TMPDIR\" \"$HOME\" \"$(env | grep -c '^TMPDIR=')\""};
    RunOptions given;
    given.temporaryFolder = dir.path();
    EXPECT_EQ(support::runProcess("sh", show, given).output, dir.path() + "|" + (home ? home : "") + "|1");
    EXPECT_EQ(support::runProcess("sh", show, {}).output,
              ours + "|" + (home ? home : "") + "|" + (std::getenv("TMPDIR") ? "1" : "0"));
}

TEST(Process, ProgramsComeFromThePathOrBesideUs) {
    support::TempDir dir("findprog");
    auto make = [&](const std::string& name, mode_t mode) {
        std::ofstream(dir.file(name)) << "#!/bin/sh\n";
        chmod(dir.file(name).c_str(), mode);
    };
    make("solver", 0755);
    make("notes", 0644);
    fs::create_directory(dir.file("folder"));
    std::string relative = fs::relative(dir.path(), fs::current_path()).string();

    EXPECT_EQ(support::findProgramIn("solver", "/nonexistent:" + dir.path(), ""), dir.file("solver"));
    EXPECT_EQ(support::findProgramIn("solver", "/nonexistent", dir.path()), dir.file("solver"));
    EXPECT_EQ(support::findProgramIn("solver", "", dir.path() + "/"), dir.file("solver"));
    EXPECT_EQ(support::findProgramIn("notes", dir.path(), dir.path()), std::nullopt);
    EXPECT_EQ(support::findProgramIn("folder", dir.path(), ""), std::nullopt);
    EXPECT_EQ(support::findProgramIn("solver", relative + ":.:", ""), std::nullopt);  // Working directory never.
    EXPECT_EQ(support::findProgramIn(dir.file("solver"), "", ""), dir.file("solver"));
    EXPECT_EQ(support::findProgramIn("", dir.path(), ""), std::nullopt);

    auto sh = support::findProgram("sh");
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->front(), '/');
    EXPECT_EQ(support::ownFolder(), fs::canonical("/proc/self/exe").parent_path().string());
}

// Reads the pids a worker's command wrote, waiting until there are count of them.
std::vector<pid_t> awaitPids(const char* path, std::size_t count) {
    std::vector<pid_t> pids;
    for (int i = 0; i < 1000 && pids.size() < count; ++i) {
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        pids = pidsIn(text);
        if (pids.size() < count) usleep(5000);
    }
    return pids;
}

// A worker process runs a solver that has started a child of its own, while it holds a
// temporary file and folder; then it gets a signal that ends it. Neither processes nor files
// may be left behind.
struct Ending {
    const char* what;
    void (*prepare)();   // Run in the worker before anything is started.
    int signal;          // Sent to the worker once its solver is running.
    bool exits;          // The worker then exits (with code) or dies of the signal.
    int code;
};

void endWorkerWhileRunning(const Ending& ending) {
    // Not a TempFile: the worker inherits this process's table, and its cleanup would take
    // this file with it.
    std::string pidPath = support::temporaryFolder() + "pidsXXXXXX";
    int pidFd = mkstemp(pidPath.data());
    ASSERT_GE(pidFd, 0);
    close(pidFd);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t worker = fork();
    ASSERT_GE(worker, 0);
    if (worker == 0) {
        close(pipeFds[0]);
        ending.prepare();
        support::TempFile scratch("scratch", ".smt2");
        support::TempDir folder("scratchdir");
        std::ofstream(folder.file("in.dec")) << "(benchmark";
        std::string paths = scratch.path() + "\n" + folder.path() + "\n";
        if (write(pipeFds[1], paths.data(), paths.size()) < 0) _exit(9);
        close(pipeFds[1]);
        RunOptions options;
        options.output = Sink::toFile(pidPath);
        support::runProcess("sh", Args{"-c", "echo $$; sleep 30 & echo $!; wait"}, options);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string paths;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) paths.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    auto pids = awaitPids(pidPath.c_str(), 2);
    kill(worker, ending.signal);
    int status = 0;
    ASSERT_EQ(waitpid(worker, &status, 0), worker);
    unlink(pidPath.c_str());
    if (ending.exits)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ending.code) << ending.what;
    else
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signal) << ending.what;

    std::istringstream lines(paths);
    std::string scratchPath, folderPath;
    std::getline(lines, scratchPath);
    std::getline(lines, folderPath);
    ASSERT_FALSE(folderPath.empty()) << ending.what;
    EXPECT_FALSE(fs::exists(scratchPath)) << ending.what;
    EXPECT_FALSE(fs::exists(folderPath)) << ending.what;
    ASSERT_EQ(pids.size(), 2u) << ending.what;
    for (pid_t pid : pids) EXPECT_TRUE(goneSoon(pid)) << ending.what << " " << pid;
}

TEST(Process, NothingLeftWhenTheProcessIsEndedBySignal) {
    const Ending endings[] = {
        // The time limit of a whole run: its handler cleans up and ends the process at once.
        {"time-limit handler",
         [] {
             signal(SIGALRM, [](int) {
                 support::emergencyCleanup();
                 _exit(2);
             });
         },
         SIGALRM, true, 2},
        {"termination", [] { signal(SIGTERM, SIG_DFL); support::installTerminationCleanup(); }, SIGTERM, false, 0},
        {"interrupt", [] { signal(SIGINT, SIG_DFL); support::installTerminationCleanup(); }, SIGINT, false, 0},
    };
    for (const auto& e : endings) endWorkerWhileRunning(e);
}

// The streams reach their files whichever descriptors those files get: with more descriptors open
// in the caller one of them opens as 9, the descriptor of the lifeline in the child.
TEST(Process, EndWithCallerStreamsReachTheirFilesWhateverTheirDescriptors) {
    support::TempDir dir("endwithcaller-streams");
    std::vector<int> extra;
    for (int open = 0; open <= 12; ++open) {
        RunOptions options;
        options.endWithCaller = true;
        options.output = Sink::toFile(dir.file("out"));
        options.errorOutput = Sink::toFile(dir.file("err"));
        auto result = support::runProcess("sh", Args{"-c", "echo out; echo err >&2"}, options);
        EXPECT_EQ(result.exitCode, 0) << open << " more descriptors open";
        EXPECT_EQ(dir.read("out"), "out\n") << open << " more descriptors open";
        EXPECT_EQ(dir.read("err"), "err\n") << open << " more descriptors open";
        options.output = Sink::capture();
        options.errorOutput = Sink::capture();
        result = support::runProcess("sh", Args{"-c", "echo out; echo err >&2"}, options);
        EXPECT_EQ(result.output, "out\n") << open << " more descriptors open";
        EXPECT_EQ(result.errorOutput, "err\n") << open << " more descriptors open";
        extra.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    for (int fd : extra) ::close(fd);
}

// With endWithCaller the child's group goes when its caller goes, even when the caller is killed
// outright and can clean nothing up; the program itself sees no trace of the watcher.
TEST(Process, EndWithCallerOutlivesNoCallerKilledOutright) {
    RunOptions plain;
    plain.endWithCaller = true;
    plain.errorOutput = Sink::capture();
    auto result = support::runProcess("sh", Args{"-c", "echo out; echo err >&2; [ -e /proc/$$/fd/9 ] && echo nine; exit 3"}, plain);
    EXPECT_EQ(result.output, "out\n");
    EXPECT_EQ(result.errorOutput, "err\n");
    EXPECT_EQ(result.exitCode, 3);
    RunOptions mixed = plain;
    mixed.ownGroup = false;
    EXPECT_THROW(support::runProcess("true", Args{}, mixed), std::invalid_argument);

    support::TempDir dir("endwithcaller");
    const std::string pidPath = dir.file("pids");
    pid_t caller = fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        RunOptions options;
        options.endWithCaller = true;
        options.output = Sink::toFile(pidPath);
        support::runProcess("sh", Args{"-c", "echo $$; sleep 30 & echo $!; wait"}, options);
        _exit(0);
    }
    // Waits for the two pids however long the machine takes, while the caller lives.
    std::vector<pid_t> pids;
    while (pids.size() < 2 && waitpid(caller, nullptr, WNOHANG) == 0) {
        std::ifstream in(pidPath);
        pids = pidsIn(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        if (pids.size() < 2) usleep(5000);
    }
    kill(caller, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(caller, &status, 0), caller);
    ASSERT_EQ(pids.size(), 2u);
    for (pid_t pid : pids) EXPECT_TRUE(goneSoon(pid)) << pid;
}

}  // namespace
