#include "support/StandardOutput.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace support {

namespace {

std::atomic<bool> outputClosed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers read the mark");

// A stand-in for /dev/null where it cannot be opened: a pipe's reading end without a writer
// reads as an empty input, and a descriptor open for reading only refuses every write, as the
// closed descriptor did.
int substitute(int fd) noexcept {
    if (fd != STDIN_FILENO) return ::open("/", O_RDONLY | O_DIRECTORY);
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    ::close(ends[1]);
    return ends[0];
}

}  // namespace

void guardStandardDescriptors() noexcept {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) outputClosed.store(true);
        // The lowest free number is taken, which is fd itself once those below it are open.
        int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened < 0) opened = substitute(fd);
        if (opened < 0 || opened == fd) continue;
        ::dup2(opened, fd);
        ::close(opened);
    }
}

bool standardOutputWasClosed() noexcept { return outputClosed.load(); }

int finishOutput(const char* program, int exitCode, int errorExitCode) {
    // std::cout writes through to stdout, whose error mark stays set once a write has failed, so
    // a failure long before the end is seen here too. (The reason is not: the failed flush that
    // set the mark dropped its buffer, and its errno is long gone.)
    std::cout.flush();
    bool lost = !std::cout;
    lost = std::fflush(stdout) != 0 || lost;
    lost = std::ferror(stdout) || lost;
    lost = standardOutputWasClosed() || lost;
    if (!lost) return exitCode;
    std::cerr.flush();
    std::fflush(stderr);
    reportLostOutput(program);
    return errorExitCode;
}

void reportLostOutput(const char* program) noexcept {
    writeProgramLine(program, ": cannot write the standard output\n");
}

void writeProgramLine(const char* program, const char* tail) noexcept {
    char line[256];
    std::size_t tailSize = std::strlen(tail);
    if (tailSize > sizeof line) tailSize = sizeof line;
    std::size_t size = 0;
    for (; *program && size < sizeof line - tailSize; ++program) line[size++] = *program;
    for (std::size_t i = 0; i < tailSize; ++i) line[size++] = tail[i];
    for (const char* at = line; size > 0;) {
        ssize_t n = ::write(STDERR_FILENO, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace support
