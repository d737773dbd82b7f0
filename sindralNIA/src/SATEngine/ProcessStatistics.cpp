#include "sindral/SATEngine/ProcessStatistics.hpp"

#include <fstream>
#include <sstream>

namespace sindral {

std::optional<ProcStat> read_proc_stat(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // The command is the text between the first '(' and the last ')': a command may contain
    // blanks and parentheses itself, so the fields cannot be split at blanks alone.
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcStat stat;
    std::istringstream head(line.substr(0, open));
    if (!(head >> stat.pid)) return std::nullopt;
    stat.command = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    if (!(rest >> stat.state)) return std::nullopt;
    long long v;
    while (rest >> v) stat.fields.push_back(v);
    return stat;
}

}  // namespace sindral
