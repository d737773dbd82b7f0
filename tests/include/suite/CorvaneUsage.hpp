#pragma once
// corvane's usage text as -h prints it. The option parser's tests and the program's end-to-end
// tests compare against this one copy.

#include <string>

namespace suite {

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
