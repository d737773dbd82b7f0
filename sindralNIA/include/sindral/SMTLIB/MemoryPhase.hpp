#pragma once
// Where a run's memory ran out. A run that runs out ends with one line on the error stream that
// names the phase it was in, and exit code 2, whether an allocation of ours failed (std::bad_alloc,
// caught by main) or one of GMP's (which ends the run at once, support/GmpMemory.hpp).

#include <exception>

#include "support/Memory.hpp"

namespace sindral {

inline constexpr int outOfMemoryExitCode = 2;
inline constexpr const char* readingOutOfMemory = "out of dynamic memory while reading the input\n";
inline constexpr const char* checkingOutOfMemory = "out of dynamic memory while checking satisfiability\n";
inline constexpr const char* writingOutOfMemory = "out of dynamic memory while writing the model\n";

// The phase of a scope: the phase before comes back when the scope ends normally. An exception
// that leaves the scope ends the run, so it leaves the phase as it is, for main to report.
class MemoryPhase {
public:
    explicit MemoryPhase(const char* line) : before_(support::outOfMemoryLine()) {
        support::setOutOfMemoryEnd(line, outOfMemoryExitCode);
    }
    ~MemoryPhase() {
        if (std::uncaught_exceptions() == exceptions_) support::setOutOfMemoryEnd(before_, outOfMemoryExitCode);
    }
    MemoryPhase(const MemoryPhase&) = delete;
    MemoryPhase& operator=(const MemoryPhase&) = delete;

private:
    const char* before_;
    int exceptions_ = std::uncaught_exceptions();
};

}  // namespace sindral
