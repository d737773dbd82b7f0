#pragma once
// What corvane's unit tests and its end-to-end tests share: the usage text as -h prints it, and
// the reading of a child's output from a pipe.

#include <unistd.h>

#include <string>

namespace suite {

// Everything to be read from fd until its end.
inline std::string readAll(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

inline const std::string corvaneUsage =
    "corvane\n"
    "  -h          --help             Show usage info\n"
    "  -i FILE     --input=FILE       Input file\n"
    "              --html             Output in HTML format\n"
    "              --xml              Output in XML format\n"
    "  -c          --canonical        Return the input system adding the canonical replacement map\n"
    "              --cops             Return the input system in COPS format\n"
    "  -v          --version          Print version\n"
    "  -t SECONDS  --timeout=SECONDS  Specify a timeout in seconds\n"
    "\n";

}  // namespace suite
