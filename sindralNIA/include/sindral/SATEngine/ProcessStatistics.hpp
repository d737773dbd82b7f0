#pragma once
// The operating system's record of a process ("/proc/<pid>/stat"), for statistics of memory and
// time beside the engine's own counters.

#include <optional>
#include <string>
#include <vector>

namespace sindral {

struct ProcStat {
    int                    pid = 0;
    std::string            command;       // Without its parentheses; it may hold blanks and ')'.
    char                   state = '?';
    std::vector<long long> fields;        // The numeric fields after the state, in file order.
};

// None when the file cannot be read or does not have that form.
std::optional<ProcStat> read_proc_stat(int pid);

}  // namespace sindral
