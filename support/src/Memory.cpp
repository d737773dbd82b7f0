#include "support/Memory.hpp"

#include <stdio_ext.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "support/Process.hpp"

namespace support {

namespace {

std::size_t softLimit(int resource) {
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return limit.rlim_cur >= SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(limit.rlim_cur);
}

std::atomic<const char*> endLine{"out of memory\n"};
std::atomic<int> endCode{1};

}  // namespace

MemoryLimits memoryLimits() { return {softLimit(RLIMIT_AS), softLimit(RLIMIT_DATA)}; }

std::size_t reservationSize(std::size_t wanted, std::size_t cap) {
    constexpr std::size_t page = 4096;
    if (cap == SIZE_MAX) return wanted;
    std::size_t share = cap / 8 / page * page;
    return wanted < share ? wanted : share;
}

void setOutOfMemoryEnd(const char* line, int exitCode) {
    endLine.store(line);
    endCode.store(exitCode);
}

const char* outOfMemoryLine() { return endLine.load(); }

int outOfMemoryExitCode() { return endCode.load(); }

void endOutOfMemory() noexcept {
    __fpurge(stdout);
    emergencyCleanup();
    const char* line = endLine.load();
    std::size_t left = std::strlen(line);
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, line, left);
        if (n <= 0) break;
        line += n;
        left -= static_cast<std::size_t>(n);
    }
    ::_exit(endCode.load());
}

namespace {

// A std::bad_alloc is itself allocated when it is thrown, and the C++ runtime's pool for that may be
// missing under a small cap: a reserve taken at start is given back at the first allocation that
// fails, which still fails, so that its exception and the unwinding find room.
constexpr std::size_t reserveSize = std::size_t{64} << 10;
std::atomic<void*> reserve{nullptr};

void giveBackReserve() {
    std::free(reserve.exchange(nullptr));
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

}  // namespace

void endOutOfMemoryUntilMain(const char* line, int exitCode) noexcept {
    setOutOfMemoryEnd(line, exitCode);
    std::set_new_handler([] { endOutOfMemory(); });
    reserve.store(std::malloc(reserveSize));
}

// Without the reserve (the cap left no room even for it) an exception would find none either: the
// run goes on ending at once.
void outOfMemoryCaughtInMain() noexcept {
    if (reserve.load()) std::set_new_handler(giveBackReserve);
}

void outOfMemoryCaughtInMain(std::size_t size) noexcept {
    if (void* larger = std::malloc(size)) std::free(reserve.exchange(larger));
    outOfMemoryCaughtInMain();
}

}  // namespace support
