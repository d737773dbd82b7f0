#include "tarvik/Shell.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

namespace tarvik {

std::string shellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    return quoted;
}

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string ownDirectory() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

volatile sig_atomic_t childGroup = 0;

volatile sig_atomic_t receivedSignal = 0;

void forwardSignal(int sig) {
    receivedSignal = sig;
    if (childGroup > 0) ::kill(-childGroup, sig);
}

}  // namespace

std::optional<std::string> findHelper(const std::string& name) {
    if (std::string dir = ownDirectory(); !dir.empty() && isExecutableFile(dir + "/" + name)) return dir + "/" + name;
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string_view rest(path);
    while (true) {
        std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // Empty and relative entries name the working directory, whose programs are not ours.
        if (!dir.empty() && dir.front() == '/' && isExecutableFile(dir + "/" + name)) return dir + "/" + name;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

int runCommand(const std::string& command) {
    // The termination signals wait until the child's group is known, so none can end tarvik
    // between the fork and the forwarding and leave the script running.
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&blocked, sig);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous);
    pid_t pid = ::fork();
    if (pid < 0) {
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        return -1;
    }
    if (pid == 0) {
        // Its own process group, so that a forwarded signal reaches the script and its solver.
        ::setpgid(0, 0);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    childGroup = pid;
    receivedSignal = 0;
    struct sigaction forward {}, oldTerm {}, oldInt {}, oldHup {};
    forward.sa_handler = forwardSignal;
    sigemptyset(&forward.sa_mask);
    ::sigaction(SIGTERM, &forward, &oldTerm);
    ::sigaction(SIGINT, &forward, &oldInt);
    ::sigaction(SIGHUP, &forward, &oldHup);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    childGroup = 0;
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGHUP, &oldHup, nullptr);
    // Asked to stop while waiting: stop the way we were asked to, now that the child is gone.
    if (receivedSignal != 0) ::raise(receivedSignal);
    if (r < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

}  // namespace tarvik
