// Process hygiene of the programs: a run ended by its own time limit (also in the middle of a
// solver call), or by SIGTERM or SIGINT at any moment, leaves no process behind and no file in
// its TMPDIR or /tmp; sixteen runs at once in one folder
// share no file (each gives the answer it gives alone, and the folder keeps only its inputs).
//
// Orphans of a run come to this process (it is their subreaper), so none can hide. Each run has
// a folder of this test as its TMPDIR, and sees it as /tmp too where the system allows a mount
// namespace; elsewhere the test says so and watches TMPDIR alone. Every program is run on the problems that make it
// start solver processes where it has any (quarm calls z3); as corvane's solver-backed
// techniques arrive, its slow problem below reaches them too.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "suite/Children.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path work = HARDENING_WORK_DIR;  // Outside /tmp, so that runs with their own /tmp find their inputs.

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename());
    return out;
}

using suite::livingChildren;

// No process of the runs outlives them: orphans that are still ending get a moment to end.
void expectNoSurvivor(const std::string& what) {
    std::vector<pid_t> left;
    for (int i = 0; i < 50; ++i) {
        left = livingChildren();
        if (left.empty()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << what << ": a process of the run outlived it (pid " << left.front() << ")";
    for (pid_t p : left) ::kill(p, SIGKILL);
    livingChildren();
}

// A scratch folder below work/, removed with the object.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& name) : path(work / (name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

struct Started {
    pid_t pid = -1;
    bool isolated = false;  // The run's /tmp is tmpDir.
};

// Starts program with args in folder cwd; its output goes to out and err, its TMPDIR is tmpDir,
// and with ownTmp it sees tmpDir as /tmp too where the system allows.
Started start(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
              const fs::path& tmpDir, const fs::path& out, const fs::path& err, bool ownTmp = true) {
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
        char isolated = 'N';
        if (::setenv("TMPDIR", tmpDir.c_str(), 1) != 0) ::_exit(126);
        if (ownTmp && ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount(tmpDir.c_str(), "/tmp", nullptr, MS_BIND, nullptr) == 0)
            isolated = 'Y';
        if (::write(status[1], &isolated, 1) != 1) ::_exit(126);
        // As a program started from a terminal gets them, whatever this test inherited (a
        // background job has SIGINT and SIGQUIT ignored).
        for (int sig : {SIGINT, SIGQUIT, SIGTERM}) ::signal(sig, SIG_DFL);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    ::close(status[1]);
    char isolated = '?';
    bool read = ::read(status[0], &isolated, 1) == 1;
    ::close(status[0]);
    return {read ? child : -1, isolated == 'Y'};
}

// The run's wait status; a run still going after two minutes is killed and reported.
int finish(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 1200; ++i) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "a run did not end (pid " << pid << ")";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return status;
}

// A program and the problems of its runs: a slow one (for the time limit and the signals) and
// sixteen small ones, each with the arguments that run it.
struct Program {
    const char* name;
    std::string exe;
    std::vector<std::string> slow;                       // Arguments of a run on the slow problem (a minute at most).
    std::vector<std::string> timeLimited;                // The same with a small time limit.
    std::vector<std::vector<std::string>> small;         // Sixteen runs, each on a problem of its own.
};

std::vector<Program> programs(const fs::path& inputs) {
    std::vector<Program> out;
    // corvane: 20000 rules whose dependency pairs all meet, far beyond a second's work.
    {
        std::ostringstream slow;
        slow << "(VAR x y)\n(RULES\n";
        for (int i = 0; i < 20000; ++i) slow << "  f" << i << "(s(x), y) -> f" << (i * 7 + 1) % 20000 << "(x, s(y))\n";
        slow << ")\n";
        writeFile(inputs / "slow.trs", slow.str());
        Program p{"corvane", CORVANE_EXE, {"-t", "60", "-i", (inputs / "slow.trs").string()}, {"-t", "1", "-i", (inputs / "slow.trs").string()}, {}};
        for (int i = 0; i < 16; ++i) {
            fs::path f = inputs / ("small" + std::to_string(i) + ".trs");
            // Half terminate at once; half do not terminate without looping, so that the whole
            // plan runs to MAYBE with all its solver calls. Each its own size.
            writeFile(f, i % 2 ? "(VAR x)\n(RULES\n  f(x) -> g(" + std::string(i, 's') + "(x))\n  g(x) -> f(x)\n)\n"
                               : "(VAR x)\n(RULES\n  f(s(x)) -> f(" + std::to_string(i) + "(x))\n)\n");
            p.small.push_back({"-i", f.string()});
        }
        out.push_back(p);
    }
    // sindralNIA: a product equal to a prime of some size, among others small ones.
    {
        std::string slow = "(set-logic QF_NIA)\n(declare-fun x () Int)\n(declare-fun y () Int)\n(declare-fun z () Int)\n"
                           "(assert (and (> x 1) (> y 1) (> z 1) (= (+ (* x x x y) (* y y z z) (* x z z z)) 1000000007)))\n"
                           "(check-sat)\n";
        writeFile(inputs / "slow.smt2", slow);
        Program p{"sindralNIA", SINDRAL_EXE, {"-file", (inputs / "slow.smt2").string(), "-tlimit", "60"},
                  {"-file", (inputs / "slow.smt2").string(), "-tlimit", "1"}, {}};
        for (int i = 0; i < 16; ++i) {
            fs::path f = inputs / ("small" + std::to_string(i) + ".smt2");
            writeFile(f, "(set-logic QF_LIA)\n(declare-fun p () Bool)\n(declare-fun q () Bool)\n(assert (and (or p q) " +
                             std::string(i % 2 ? "(not p) (not q)" : "(not p)") + "))\n(check-sat)\n(get-value (p q))\n");
            p.small.push_back({"-file", f.string(), "-model", (inputs / ("model" + std::to_string(i))).string()});
        }
        out.push_back(p);
    }
#ifdef QUARM_EXE
    // quarm: solved by z3, one solver process and its files per call. The runs differ by their
    // bound; z3's own search grows steeply with it (a minute at 9), so the bounds stay small.
    {
        const std::string ex = EXAMPLES_DIR;
        Program p{"quarm", QUARM_EXE,
                  {"-i", ex + "/quarm/lists.maude", "-p", ex + "/quarm/lists.prop", "-s", "Z3", "-t", "60"},
                  {"-i", ex + "/quarm/lists.maude", "-p", ex + "/quarm/lists.prop", "-s", "Z3", "-t", "1"}, {}};
        for (int i = 0; i < 16; ++i)
            p.small.push_back({"-i", ex + "/quarm/peano.maude", "-p", ex + "/quarm/right-zero.prop", "-s", "Z3", "--nCong",
                               "-b", std::to_string(2 + i % 4)});
        out.push_back(p);
    }
#endif
    return out;
}

class ProcessHygiene : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    Folder inputs{"hygiene-inputs"};
    Folder tmp{"hygiene-tmp"};     // What the runs see as /tmp.
    Folder runs{"hygiene-runs"};   // Their working folder and output files.

    // Runs one to its end (or until signal after delay), then checks that it left nothing.
    void runOnce(const Program& p, const std::vector<std::string>& args, int signal, std::chrono::milliseconds delay,
                 const std::string& what, bool ownTmp = true) {
        Started s = start(p.exe, args, runs.path, tmp.path, runs.path / "out", runs.path / "err", ownTmp);
        ASSERT_GT(s.pid, 0) << what;
        if (signal) {
            std::this_thread::sleep_for(delay);
            ::kill(s.pid, signal);
        }
        int status = finish(s.pid);
        ASSERT_TRUE(WIFEXITED(status) || WIFSIGNALED(status)) << what;
        if (!signal) {
            EXPECT_TRUE(WIFEXITED(status)) << what << ": ended by signal " << WTERMSIG(status);
        }
        expectNoSurvivor(what);
        EXPECT_EQ(entries(tmp.path), std::set<std::string>{}) << what << ": a temporary file outlived the run";
        for (const auto& e : entries(tmp.path)) fs::remove_all(tmp.path / e);
        noted = noted || (ownTmp && !s.isolated);
        EXPECT_EQ(entries(runs.path), (std::set<std::string>{"err", "out"})) << what << ": a file was left in the working folder";
    }
    bool noted = false;
    void TearDown() override {
        if (noted) std::cout << "[ note ] no mount namespace here: the runs' TMPDIR was watched, /tmp itself not\n";
    }
};

TEST_F(ProcessHygiene, TimeLimitLeavesNothing) {
    for (const auto& p : programs(inputs.path))
        for (int i = 0; i < 5; ++i)
            runOnce(p, p.timeLimited, 0, {}, std::string(p.name) + " with a time limit, run " + std::to_string(i + 1));
}

TEST_F(ProcessHygiene, SignalsLeaveNothing) {
    const int delays[] = {20, 150, 500, 1200};
    for (const auto& p : programs(inputs.path))
        for (int signal : {SIGTERM, SIGINT})
            for (int ms : delays)
                runOnce(p, p.slow, signal, std::chrono::milliseconds(ms),
                        std::string(p.name) + " sent " + strsignal(signal) + " after " + std::to_string(ms) + " ms");
}

// A solver killed by corvane's time limit while it writes beside its input (as tarvik does):
// the files it had begun go with the call's folder. The stand-in tarvik found first on PATH
// notes every file it makes. The runs keep the system's /tmp (a /tmp of their own would hide a
// stand-in in a build under /tmp) and have their TMPDIR watched.
TEST_F(ProcessHygiene, TimeLimitDuringASolverCallLeavesNothing) {
    Folder fake{"hygiene-fake"};
    writeFile(fake.path / "tarvik", "#!/bin/sh\nfor f in \"$1.dec.$$\" \"$1.form.$$\"; do : > \"$f\"; echo \"$f\" >> \"" +
                                        (fake.path / "made").string() + "\"; done\nexec sleep 60\n");
    fs::permissions(fake.path / "tarvik", fs::perms::owner_all);
    writeFile(inputs.path / "solver.trs", "(VAR x)\n(RULES\n  f(x) -> g(s(x))\n  g(x) -> f(x)\n)\n");
    const char* old = std::getenv("PATH");
    const std::string oldPath = old ? old : "";
    ::setenv("PATH", (fake.path.string() + ":" + oldPath).c_str(), 1);
    Program corvane{"corvane", CORVANE_EXE, {}, {}, {}};
    for (int i = 0; i < 3; ++i) {
        fs::remove(fake.path / "made");
        runOnce(corvane, {"-t", "1", "-i", (inputs.path / "solver.trs").string()}, 0, {},
                "corvane ended by its time limit during a solver call, run " + std::to_string(i + 1), false);
        std::istringstream made(readFile(fake.path / "made"));
        int files = 0;
        for (std::string file; std::getline(made, file); ++files)
            EXPECT_FALSE(fs::exists(file)) << file << " outlived the run";
        EXPECT_EQ(files, 2) << "the solver was not reached";
    }
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(ProcessHygiene, SixteenRunsInOneFolderShareNoFile) {
    for (const auto& p : programs(inputs.path)) {
        // Alone first: the answer each gives with a working folder and a /tmp of its own (the
        // sixteen run side by side, but share nothing).
        std::vector<std::string> alone;
        {
            Folder apart{"hygiene-apart"};
            std::vector<Started> started;
            for (std::size_t i = 0; i < p.small.size(); ++i) {
                fs::path own = apart.path / std::to_string(i);
                fs::create_directories(own / "run");
                fs::create_directories(own / "tmp");
                started.push_back(start(p.exe, p.small[i], own / "run", own / "tmp", own / "out", own / "err"));
                ASSERT_GT(started.back().pid, 0);
            }
            for (std::size_t i = 0; i < started.size(); ++i) {
                finish(started[i].pid);
                alone.push_back(readFile(apart.path / std::to_string(i) / "out"));
            }
            expectNoSurvivor(std::string(p.name) + " sixteen apart");
        }
        for (const auto& e : entries(inputs.path))
            if (e.starts_with("model")) fs::remove(inputs.path / e);
        // Then all at once, in one folder, with one /tmp.
        std::vector<Started> started;
        for (std::size_t i = 0; i < p.small.size(); ++i) {
            std::string n = std::to_string(i);
            started.push_back(start(p.exe, p.small[i], runs.path, tmp.path, runs.path / ("out" + n), runs.path / ("err" + n)));
            ASSERT_GT(started.back().pid, 0);
        }
        std::set<std::string> outputs;
        for (std::size_t i = 0; i < started.size(); ++i) {
            int status = finish(started[i].pid);
            std::string n = std::to_string(i);
            EXPECT_TRUE(WIFEXITED(status)) << p.name << " run " << i;
            EXPECT_EQ(readFile(runs.path / ("out" + n)), alone[i]) << p.name << " run " << i << " alongside fifteen others";
            outputs.insert("out" + n), outputs.insert("err" + n);
        }
        expectNoSurvivor(std::string(p.name) + " sixteen at once");
        EXPECT_EQ(entries(runs.path), outputs) << p.name << ": a file was left in the shared folder";
        EXPECT_EQ(entries(tmp.path), std::set<std::string>{}) << p.name << ": a temporary file outlived the runs";
        for (const auto& e : entries(runs.path)) fs::remove_all(runs.path / e);
        for (const auto& e : entries(tmp.path)) fs::remove_all(tmp.path / e);
    }
}

}  // namespace
