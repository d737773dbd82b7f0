/*
 * Lets a time limit end the run with MAYBE unless the answer is already being printed. The SIGALRM
 * handler and claimOutput compete for outputState by compare-and-exchange from 0, so only one of
 * them gets to write.
 */
#include "corvane/Interface/TimeLimit.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "support/Process.hpp"
#include "support/StandardOutput.hpp"

namespace corvane::cli {

namespace {

// 0: running; 1: the run has claimed its output; 2: the alarm expired first.
std::atomic<int> outputState{0};
static_assert(std::atomic<int>::is_always_lock_free, "the alarm handler needs a lock-free state");

// False when a write fails.
bool writeAll(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, text, size);
        if (n < 0) {
            // A signal that interrupts the write before any byte is out is no failure, so it is
            // tried again.
            if (errno == EINTR) continue;
            return false;
        }
        text += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void onAlarm(int) {
    int expected = 0;
    if (!outputState.compare_exchange_strong(expected, 2)) return;  // The answer is being printed.
    support::emergencyCleanup();
    static const char maybe[] = "MAYBE\n";
    if (!support::standardOutputWasClosed() && writeAll(STDOUT_FILENO, maybe, sizeof maybe - 1)) ::_exit(2);
    support::reportLostOutput("corvane");
    ::_exit(1);
}

void installHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = onAlarm;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGALRM, &action, nullptr);
        return true;
    }();
    (void)installed;
}

}  // namespace

unsigned alarmSeconds(std::int64_t seconds) {
    // The value is reduced modulo 2^32: -1 becomes 4294967295, and 4294967296 becomes 0, for which
    // alarm sets no limit.
    return static_cast<unsigned>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds)));
}

void armTimeLimit(std::int64_t seconds) {
    installHandler();
    ::alarm(alarmSeconds(seconds));
}

void claimOutput() {
    // SIGALRM is blocked on this thread before the state is tried, so a state of 2 means that
    // another thread runs the handler. A repeated claim finds 1 and returns.
    sigset_t alarmSet;
    sigemptyset(&alarmSet);
    sigaddset(&alarmSet, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &alarmSet, nullptr);
    int expected = 0;
    if (outputState.compare_exchange_strong(expected, 1) || expected == 1) return;
    // The handler runs on another thread and ends the process.
    for (;;) ::pause();
}

}  // namespace corvane::cli
