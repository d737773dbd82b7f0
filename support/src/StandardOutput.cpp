#include "support/StandardOutput.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace support {

int finishOutput(const char* program, int exitCode, int errorExitCode) {
    // std::cout writes through to stdout, whose error mark stays set once a write has failed, so
    // a failure long before the end is seen here too. (The reason is not: the failed flush that
    // set the mark dropped its buffer, and its errno is long gone.)
    std::cout.flush();
    bool lost = !std::cout;
    lost = std::fflush(stdout) != 0 || lost;
    lost = std::ferror(stdout) || lost;
    if (!lost) return exitCode;
    std::cerr.flush();
    std::fflush(stderr);
    reportLostOutput(program);
    return errorExitCode;
}

void reportLostOutput(const char* program) noexcept {
    // One write of the whole line, built without allocating.
    static constexpr char tail[] = ": cannot write the standard output\n";
    char line[256];
    std::size_t size = 0;
    for (; *program && size < sizeof line - sizeof tail; ++program) line[size++] = *program;
    for (char c : tail)
        if (c) line[size++] = c;
    for (const char* at = line; size > 0;) {
        ssize_t n = ::write(STDERR_FILENO, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace support
