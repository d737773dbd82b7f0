// A call of the polynomial route cut short leaves nothing: corvane (which runs tarvik) and tarvik
// (which runs its solver stand-in, which runs sindralNIA) ended by corvane's time limit, by SIGTERM
// or by SIGINT, at several moments of a call, leave no entry in the TMPDIR they were given and no
// process behind. The stand-in is killed outright in every one of these endings, so what it made
// can only go with its callers' folders.
//
// The moments are latches, not delays: the signal goes once the run has reached the state named
// (its run folder made, the stand-in's folder made, sindralNIA started on the benchmark). Orphans
// of a run come to this process (its subreaper), so none can hide.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFile.hpp"
#include "suite/Children.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// tarvik's long call: the solver searches a product over 0..1500 for minutes.
const char* const longTarvikInput = "x.y.z = 1000003\nx + y + z <= 3000\n";
// A collection problem on which corvane calls tarvik from its start (the stand-in's folder within
// a few hundredths of a second) until its proof, some 18 s later.
const std::string routeProblem = std::string(PROBLEM_DIR) + "/gen-28.trs";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything below dir, as paths relative to it.
std::vector<std::string> everythingIn(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(fs::relative(it->path(), dir).string());
    return out;
}

bool anyNamed(const fs::path& dir, const std::string& stem, int depth) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(stem)) return true;
        if (it.depth() >= depth) it.disable_recursion_pending();
    }
    return false;
}

// Some process runs with an argument that holds both texts (sindralNIA on a benchmark below a
// folder of this test).
bool processWithArgument(const std::string& folder, const std::string& name) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string pid = e.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = readFile(e.path() / "cmdline");
        for (std::size_t at = 0; at < cmdline.size();) {
            std::size_t end = cmdline.find('\0', at);
            if (end == std::string::npos) end = cmdline.size();
            std::string_view arg(cmdline.data() + at, end - at);
            if (arg.starts_with(folder) && arg.find(name) != std::string_view::npos) return true;
            at = end + 1;
        }
    }
    return false;
}

using suite::livingChildren;

// When the signal goes.
enum class Moment {
    AtOnce,         // Right after the start.
    RunFolder,      // corvane has made the folder of a tarvik call.
    StandInFolder,  // The stand-in has made its folder.
    SolverRuns,     // sindralNIA runs on the stand-in's benchmark.
};

struct Cut {
    const char* name;
    bool corvane;  // Else tarvik alone.
    int signal;
    Moment moment;
};

void PrintTo(const Cut& cut, std::ostream* os) { *os << cut.name; }

class CutSolverCall : public ::testing::TestWithParam<Cut> {
protected:
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

    support::TempDir scratch{"cuts-e2e"};
    fs::path tmp = scratch.file("tmp");    // The runs' TMPDIR.
    fs::path work = scratch.file("work");  // Their working folder.
    pid_t pid = -1;

    // Starts program with args in work/, with TMPDIR set to tmp/ and the signals a program
    // started from a terminal gets (this test may have inherited SIGINT ignored).
    void start(const std::string& program, const std::vector<std::string>& args) {
        fs::create_directories(tmp);
        fs::create_directories(work);
        std::vector<std::string> env = {"TMPDIR=" + tmp.string()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
        std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string out = scratch.file("out"), err = scratch.file("err");
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setpgid(0, 0);
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(work.c_str()) != 0) ::_exit(126);
            for (int sig : {SIGINT, SIGQUIT, SIGTERM}) ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
    }

    // Whether the run is still going; status holds its wait status once it has ended.
    bool running(int& status) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == 0;
    }

    // Waits until the run has reached moment (true), or has ended first (false).
    bool reach(Moment moment, int& status) {
        auto reached = [&] {
            switch (moment) {
                case Moment::AtOnce: return true;
                case Moment::RunFolder: return anyNamed(tmp, "tarvik", 0);
                case Moment::StandInFolder: return anyNamed(tmp, "callyices", 3);
                case Moment::SolverRuns: return processWithArgument(tmp.string() + "/", "/benchmark.smt");
            }
            return false;
        };
        for (auto deadline = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < deadline;) {
            if (reached()) return true;
            if (!running(status)) return false;
            std::this_thread::sleep_for(1ms);
        }
        ADD_FAILURE() << "the run did not reach the moment in two minutes";
        return false;
    }

    // The run's wait status, waiting two minutes at most.
    int finish() {
        int status = 0;
        for (int i = 0; i < 12000; ++i) {
            if (!running(status)) return status;
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "the run did not end (pid " << pid << ")";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return status;
    }

    // No process of the run outlives it (orphans still ending get a moment), and its TMPDIR is empty.
    void expectNothingLeft(const std::string& what) {
        std::vector<pid_t> left;
        for (int i = 0; i < 100 && !(left = livingChildren()).empty(); ++i) std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(left.empty()) << what << ": a process of the run outlived it (pid " << left.front() << ")";
        for (pid_t p : left) ::kill(p, SIGKILL);
        livingChildren();
        std::vector<std::string> files = everythingIn(tmp);
        std::string shown;
        for (const auto& f : files) shown += "\n  " + f;
        EXPECT_TRUE(files.empty()) << what << ": left in TMPDIR:" << shown;
        fs::remove_all(tmp);
    }
};

TEST_P(CutSolverCall, LeavesNothingInTMPDIR) {
    const Cut& cut = GetParam();
    fs::create_directories(work);
    std::ofstream(work / "long.txt") << longTarvikInput;
    if (cut.corvane)
        start(CORVANE_EXE, {"-t", "60", "-i", routeProblem});
    else
        start(TARVIK_EXE, {"long.txt", "0", "0", "1500"});
    int status = 0;
    ASSERT_TRUE(reach(cut.moment, status)) << cut.name << ": the run ended before the moment, with status " << status
                                           << ":\n" << readFile(scratch.file("out"));
    ::kill(pid, cut.signal);
    status = finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == cut.signal)
        << cut.name << ": status " << status << ", error output:\n" << readFile(scratch.file("err"));
    expectNothingLeft(cut.name);
}

const Cut cuts[] = {
    {"TarvikSigtermAtOnce", false, SIGTERM, Moment::AtOnce},
    {"TarvikSigtermOnceTheStandInHasItsFolder", false, SIGTERM, Moment::StandInFolder},
    {"TarvikSigtermWhileTheSolverRuns", false, SIGTERM, Moment::SolverRuns},
    {"TarvikSigintAtOnce", false, SIGINT, Moment::AtOnce},
    {"TarvikSigintOnceTheStandInHasItsFolder", false, SIGINT, Moment::StandInFolder},
    {"TarvikSigintWhileTheSolverRuns", false, SIGINT, Moment::SolverRuns},
    {"CorvaneSigtermAtOnce", true, SIGTERM, Moment::AtOnce},
    {"CorvaneSigtermOnceATarvikCallHasItsFolder", true, SIGTERM, Moment::RunFolder},
    {"CorvaneSigtermOnceTheStandInHasItsFolder", true, SIGTERM, Moment::StandInFolder},
    {"CorvaneSigtermWhileTheSolverRuns", true, SIGTERM, Moment::SolverRuns},
    {"CorvaneSigintAtOnce", true, SIGINT, Moment::AtOnce},
    {"CorvaneSigintOnceATarvikCallHasItsFolder", true, SIGINT, Moment::RunFolder},
    {"CorvaneSigintOnceTheStandInHasItsFolder", true, SIGINT, Moment::StandInFolder},
    {"CorvaneSigintWhileTheSolverRuns", true, SIGINT, Moment::SolverRuns},
};

INSTANTIATE_TEST_SUITE_P(Cuts, CutSolverCall, ::testing::ValuesIn(cuts),
                         [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

// corvane's own time limit ends the run in the middle of a tarvik call, with no signal sent:
// corvane kills tarvik outright, and tarvik's group goes after it. The limit lies far from both
// ends: far after the first call has started, far before the proof.
TEST_F(CutSolverCall, TimeLimitDuringTheRouteLeavesNothing) {
    for (int run = 1; run <= 3; ++run) {
        const std::string what = "corvane -t 2, run " + std::to_string(run);
        start(CORVANE_EXE, {"-t", "2", "-i", routeProblem});
        bool sawStandIn = false;
        int status = 0;
        while (running(status)) {
            sawStandIn = sawStandIn || anyNamed(tmp, "callyices", 3);
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_TRUE(WIFEXITED(status)) << what;
        EXPECT_EQ(readFile(scratch.file("out")), "MAYBE\n") << what;
        EXPECT_TRUE(sawStandIn) << what << ": the route was not reached";
        expectNothingLeft(what);
    }
}

}  // namespace
