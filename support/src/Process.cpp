#include "support/Process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <stop_token>
#include <stdexcept>

#include "support/Fatal.hpp"
#include "support/Stop.hpp"
#include "support/TempFile.hpp"

extern char** environ;

namespace support {

namespace {

using Clock = std::chrono::steady_clock;

// Live children, by the id of their process group (the child's own pid). A slot holds 0 when
// free, -1 while claimed for a child being started, and the pid while the child lives.
constexpr int childSlotCount = 64;
std::atomic<pid_t> liveChildren[childSlotCount];

int claimChildSlot() {
    for (int i = 0; i < childSlotCount; ++i) {
        pid_t expected = 0;
        if (liveChildren[i].compare_exchange_strong(expected, -1)) return i;
    }
    fatal("Process", "too many child processes alive at once");
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Descriptors opened for the child's streams, closed in the parent once it has started.
struct Descriptors {
    std::vector<int> fds;
    ~Descriptors() {
        for (int fd : fds) ::close(fd);
    }
    int open(const std::string& path, int flags) {
        int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
        if (fd < 0) fatal("Process", "cannot open " + path + ": " + std::strerror(errno));
        fds.push_back(fd);
        return fd;
    }
};

// An eventfd that a stop request makes readable, so that the wait for a child wakes at once.
struct StopWake {
    int fd = -1;
    void open() {
        fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0) fatal("Process", std::string("cannot make an event descriptor: ") + std::strerror(errno));
    }
    static void signal(int fd) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(fd, &one, sizeof one);
    }
    ~StopWake() {
        if (fd >= 0) ::close(fd);
    }
};

// The child's process group, killed and the child reaped on every path out of runProcess.
class Child {
public:
    Child(pid_t pid, int slot, bool ownGroup) : pid_(pid), slot_(slot), ownGroup_(ownGroup) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (!reaped_) reap();
    }

    pid_t pid() const { return pid_; }

    enum class Wait { Ended, TimedOut, Stopped };

    // Waits until the child has ended, without reaping it, until the deadline, or until the
    // work this runs for is asked to stop (stopFd becomes readable then). While the child is
    // not reaped its pid cannot be reused, so signals to its group reach only what it left
    // behind.
    Wait waitUntil(std::optional<Clock::time_point> deadline, const std::stop_token* stop = nullptr, int stopFd = -1) {
        if (pidfd_ == -2) pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        auto step = std::chrono::milliseconds(1);
        for (;;) {
            siginfo_t info{};
            int flags = WEXITED | WNOWAIT | (deadline || stop || pidfd_ >= 0 ? WNOHANG : 0);
            if (::waitid(P_PID, static_cast<id_t>(pid_), &info, flags) == 0) {
                if (info.si_pid == pid_) return Wait::Ended;
            } else if (errno != EINTR) {
                return Wait::Ended;  // Nothing left to wait for.
            }
            if (stop && stop->stop_requested()) return Wait::Stopped;
            auto now = Clock::now();
            if (deadline && now >= *deadline) return Wait::TimedOut;
            auto remaining = deadline ? std::chrono::ceil<std::chrono::milliseconds>(*deadline - now)
                                      : std::chrono::milliseconds(-1);
            if (pidfd_ >= 0) {
                pollfd p[2] = {{pidfd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
                ::poll(p, stopFd >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(remaining.count(), 1 << 30)));
            } else if (deadline || stop) {
                auto nap = deadline ? std::min(step, remaining) : step;
                timespec ts{0, static_cast<long>(std::chrono::nanoseconds(nap).count())};
                ::nanosleep(&ts, nullptr);
                step = std::min(step * 2, std::chrono::milliseconds(50));
            }
        }
    }

    // A child in the caller's group is signalled alone: the group is the caller's own.
    void signalGroup(int sig) const { ::kill(ownGroup_ ? -pid_ : pid_, sig); }

    // Kills what is left of the group, reaps the child and frees its slot; returns the wait
    // status, or nothing when the child was reaped elsewhere (SIGCHLD ignored).
    std::optional<int> reap() {
        SignalGuard guard;
        signalGroup(SIGKILL);
        int status = 0;
        pid_t got;
        while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        liveChildren[slot_].store(0);
        if (pidfd_ >= 0) ::close(pidfd_);
        pidfd_ = -1;
        reaped_ = true;
        if (got != pid_) return std::nullopt;
        return status;
    }

private:
    pid_t pid_;
    int slot_;
    bool ownGroup_;
    int pidfd_ = -2;
    bool reaped_ = false;
};

}  // namespace

std::string shellQuote(std::string_view word) {
    if (word.find('\0') != std::string_view::npos)
        throw std::invalid_argument("a shell argument cannot hold a NUL character");
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

std::string shellCommand(std::string_view program, std::span<const std::string> args) {
    std::string line = shellQuote(program);
    for (const auto& a : args) line.append(" ").append(shellQuote(a));
    return line;
}

std::string ownFolder() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    std::string path(buffer, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

std::optional<std::string> findProgramIn(std::string_view name, std::string_view searchPath, std::string_view ownDir) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return isExecutableFile(path) ? std::optional(path) : std::nullopt;
    }
    auto lookIn = [&](std::string_view folder) -> std::optional<std::string> {
        // An empty or relative entry means the working directory, from which nothing is run.
        if (folder.empty() || folder[0] != '/') return std::nullopt;
        std::string candidate(folder);
        if (candidate.back() != '/') candidate += '/';
        candidate.append(name);
        return isExecutableFile(candidate) ? std::optional(candidate) : std::nullopt;
    };
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = searchPath.find(':', start);
        auto found = lookIn(searchPath.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (found) return found;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return lookIn(ownDir);
}

std::optional<std::string> findProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    return findProgramIn(name, path ? path : "/usr/local/bin:/usr/bin:/bin", ownFolder());
}

ProcessResult runProcess(std::string_view program, std::span<const std::string> args, const RunOptions& options) {
    if (options.output.kind == Sink::ToOutput) throw std::invalid_argument("standard output cannot join itself");
    if (options.endWithCaller && !options.ownGroup)
        throw std::invalid_argument("a child in the caller's group cannot end its group alone");

    std::string line;
    std::string resolved(program);
    if (program.find('/') == std::string_view::npos) {
        auto found = findProgram(program);
        if (found) resolved = *found;
    }
    if (resolved.find('/') != std::string::npos) {
        // The shell replaces itself by the program, so the limit's signals and the exit
        // status are the program's own.
        line = std::string("exec ").append(shellCommand(resolved, args));
    } else {
        // Not found anywhere we run programs from: report it as a shell would, through the
        // same streams, without letting the shell search the working directory.
        line = std::string("printf '%s: not found\\n' ").append(shellQuote(program)).append(" >&2; exit 127");
    }

    // Work asked to stop starts nothing; a request while the child runs wakes the wait below.
    std::stop_token stop = currentStopToken();
    throwIfStopped();
    StopWake wake;
    std::optional<std::stop_callback<std::function<void()>>> onStop;
    if (stop.stop_possible()) {
        wake.open();
        onStop.emplace(stop, std::function<void()>([fd = wake.fd] { StopWake::signal(fd); }));
    }

    std::optional<TempFile> outFile, errFile;
    Descriptors fds;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    struct ActionsGuard {
        posix_spawn_file_actions_t* a;
        ~ActionsGuard() { posix_spawn_file_actions_destroy(a); }
    } actionsGuard{&actions};

    if (options.inputFile) posix_spawn_file_actions_adddup2(&actions, fds.open(*options.inputFile, O_RDONLY), 0);
    auto route = [&](const Sink& sink, int target, std::optional<TempFile>& capture, const char* suffix) {
        switch (sink.kind) {
            case Sink::Inherit: break;
            case Sink::Capture:
                capture.emplace(options.tempPrefix, suffix);
                posix_spawn_file_actions_adddup2(&actions, capture->fd(), target);
                break;
            case Sink::Discard:
                posix_spawn_file_actions_adddup2(&actions, fds.open("/dev/null", O_WRONLY), target);
                break;
            case Sink::ToFile:
                posix_spawn_file_actions_adddup2(&actions, fds.open(sink.path, O_WRONLY | O_CREAT | O_TRUNC), target);
                break;
            case Sink::ToOutput: posix_spawn_file_actions_adddup2(&actions, 1, target); break;
        }
    };
    route(options.output, 1, outFile, ".out");
    route(options.errorOutput, 2, errFile, ".err");

    // The lifeline: the child's shell starts a watcher on the pipe's reading end (as descriptor
    // 9) and closes it before it becomes the program. Its writing end is close-on-exec and stays
    // here, open until the call returns; when it closes (the call is over, or this process died)
    // the watcher's read ends and it kills the group it shares with the program. The reading end
    // lies above 9 and goes to 9 after the streams have theirs: a file of a stream opened as 9
    // (a caller with one more descriptor open) has then reached its stream before 9 is replaced.
    Descriptors lifeline;
    if (options.endWithCaller) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) fatal("Process", std::string("cannot make a pipe: ") + std::strerror(errno));
        int reading = ::fcntl(ends[0], F_DUPFD_CLOEXEC, 10);
        ::close(ends[0]);
        lifeline.fds = {reading, ends[1]};
        if (reading < 0) fatal("Process", std::string("cannot move a pipe's end: ") + std::strerror(errno));
        posix_spawn_file_actions_adddup2(&actions, reading, 9);
        line = "(read _ <&9; kill -9 0) </dev/null >/dev/null 2>&1 & exec 9<&-; " + line;
    }

    std::string shell = "/bin/sh", dashC = "-c";
    char* argv[] = {shell.data(), dashC.data(), line.data(), nullptr};

    // This process's environment, with the child's own TMPDIR when one is given.
    std::string tmpdir;
    std::vector<char*> childEnvironment;
    if (options.temporaryFolder) {
        tmpdir = "TMPDIR=" + *options.temporaryFolder;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "TMPDIR=", 7) != 0) childEnvironment.push_back(*e);
        childEnvironment.push_back(tmpdir.data());
        childEnvironment.push_back(nullptr);
    }

    std::optional<Child> child;
    auto start = Clock::now();
    {
        SignalGuard guard;
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setsigmask(&attr, &guard.previousMask());
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGXCPU})
            sigaddset(&defaults, sig);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (options.ownGroup) flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setflags(&attr, flags);
        int slot = claimChildSlot();
        pid_t pid = 0;
        int error = posix_spawn(&pid, argv[0], &actions, &attr, argv,
                                options.temporaryFolder ? childEnvironment.data() : environ);
        posix_spawnattr_destroy(&attr);
        if (error != 0) {
            liveChildren[slot].store(0);
            // The child's stack is mapped in this process first: under a cap on memory that is
            // memory running out, which ends the run with its one line as any other allocation.
            if (error == ENOMEM) throw std::bad_alloc();
            fatal("Process", std::string("cannot start /bin/sh for ") + std::string(program) + ": " + std::strerror(error));
        }
        // A child in the caller's group is noted by its negated pid (below -1, which marks a
        // claimed slot), so emergencyCleanup kills it alone.
        liveChildren[slot].store(options.ownGroup ? pid : -pid);
        child.emplace(pid, slot, options.ownGroup);
    }
    if (options.endWithCaller) {
        ::close(lifeline.fds[0]);
        lifeline.fds.erase(lifeline.fds.begin());
    }

    ProcessResult result;
    std::optional<Clock::time_point> deadline;
    // A limit too far off to reach is no limit, and must not overflow the clock.
    if (options.timeLimit && *options.timeLimit < std::chrono::hours(24 * 365 * 100))
        deadline = start + *options.timeLimit;
    Child::Wait waited = child->waitUntil(deadline, stop.stop_possible() ? &stop : nullptr, wake.fd);
    if (waited == Child::Wait::Stopped) {
        // Nobody needs the answer any more: the group goes at once (reap kills it), the capture
        // files with the unwinding.
        child->reap();
        throw Stopped{};
    }
    if (waited == Child::Wait::TimedOut) {
        result.timedOut = true;
        child->signalGroup(SIGTERM);
        if (child->waitUntil(Clock::now() + options.killGrace) != Child::Wait::Ended) {
            child->signalGroup(SIGKILL);
            child->waitUntil(std::nullopt);
        }
    }
    if (auto status = child->reap()) {
        if (WIFEXITED(*status)) result.exitCode = WEXITSTATUS(*status);
        if (WIFSIGNALED(*status)) result.signal = WTERMSIG(*status);
    }
    if (outFile) result.output = outFile->readAll();
    if (errFile) result.errorOutput = errFile->readAll();
    return result;
}

void emergencyCleanup() noexcept {
    for (auto& slot : liveChildren) {
        pid_t pid = slot.load();
        if (pid > 0) ::kill(-pid, SIGKILL);
        else if (pid < -1) ::kill(-pid, SIGKILL);
    }
    // A killed child may still be finishing the system call it was in (creating a file in its
    // folder, say): its files are removed once it has ended, or after a second at most.
    for (auto& slot : liveChildren) {
        pid_t pid = slot.load();
        if (pid < -1) pid = -pid;
        if (pid <= 0) continue;
        for (int waited = 0; waited < 1000; ++waited) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) != 0 ? errno != EINTR
                                                                                                 : info.si_pid == pid)
                break;
            timespec ms{0, 1'000'000};
            ::nanosleep(&ms, nullptr);
        }
    }
    removeLiveTemporaries();
}

void installTerminationCleanup() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = [](int caught) {
            emergencyCleanup();
            ::signal(caught, SIG_DFL);
            ::raise(caught);
        };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &action, nullptr);
    }
}

}  // namespace support
