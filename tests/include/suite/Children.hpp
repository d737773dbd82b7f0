#pragma once
// The processes a test started and that still live, for the checks that a run leaves none (the
// test process is the subreaper of what its runs start, so orphans come to it).
//
//   livingChildren   the pids of this process's living children; zombies are reaped first

#include <sys/types.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace suite {

inline std::vector<pid_t> livingChildren() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::vector<pid_t> out;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "children");
        for (pid_t p; in >> p;) out.push_back(p);
    }
    return out;
}

}  // namespace suite
