#pragma once
// Running a built program from a folder of the test's own, as a user would from theirs: the
// program's relative paths and the files it writes beside them are read from there.
//
//   runIn   program with args, its working folder dir, under options

#include <string>
#include <vector>

#include "support/Process.hpp"

namespace suite {

inline support::ProcessResult runIn(const std::string& dir, const std::string& program,
                                    const std::vector<std::string>& args, const support::RunOptions& options = {}) {
    std::vector<std::string> all = {"-c", "cd \"$1\" && shift && exec \"$@\"", "sh", dir, program};
    all.insert(all.end(), args.begin(), args.end());
    return support::runProcess("/bin/sh", all, options);
}

}  // namespace suite
