#pragma once
// z3 as the tests' oracle for SMT-LIB 2 scripts.
//
//   z3Output   z3's whole output for a script read in logic ALL (z3 refuses quotients by 0 and
//              by unknowns in the linear logics); empty when z3 is not installed
//   valuesAsAssertions   the values of a get-value response's "( term value )" lines as
//              assertions, so that z3 can check a model together with the script

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace suite {

inline std::string z3Output(const std::string& script) {
    if (!support::findProgram("z3")) return "";
    std::string all = script;
    std::size_t at = all.find("(set-logic ");
    if (at != std::string::npos) all.replace(at, all.find(')', at) - at + 1, "(set-logic ALL)");
    support::TempFile f("suite-z3", ".smt2");
    f.write(all);
    f.close();
    support::RunOptions o;
    o.timeLimit = std::chrono::seconds(60);
    std::vector<std::string> args{"-smt2", f.path()};
    return support::runProcess("z3", args, o).output;
}

// The values of "( term value )" lines, as assertions.
inline std::string valuesAsAssertions(const std::string& out) {
    std::istringstream lines(out);
    std::string line, fixed;
    while (std::getline(lines, line))
        if (line.size() > 4 && line.compare(0, 2, "( ") == 0) fixed += "(assert (= " + line.substr(2, line.size() - 4) + "))\n";
    return fixed;
}

}  // namespace suite
