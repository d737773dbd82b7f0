#pragma once
// The command line of quarm: the option record with its defaults, the option table (from which
// both the parser and the usage text come), the usage and version texts, and the choice of the
// module reader by the extension of the input file's name.
//
// Where the run ends here (help, version, option errors, a bad number, a missing -i or -p, a
// file that cannot be read) these functions throw support::RunEnd with the exit code and the
// texts to write; only the program's entry point writes them and ends the process. Every text
// goes to the error stream.
//
// Numbers: -t and -b, and the six domain parameters, read as one decimal integer with an
// optional minus sign (blanks around it allowed) that fits 64 bits. -b and the domain parameters
// count something and must be at least 1; -t 0 and negative time limits are left to the program.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarm/Framework/Problem/Types.hpp"
#include "support/Fatal.hpp"
#include "support/GetOpt.hpp"

namespace quarm::cli {

struct Opt {
    std::string optName = "foo";
    std::function<std::string()> optInput;                         // Default: the missing-input action.
    std::optional<std::int64_t> optTimeout;
    std::string optPropName = "propertyName";
    std::function<std::string()> optPropInput;                     // Default: the missing-property action.
    std::string optIntArrow = "GR";
    std::string optIntArrowStar = "GRE";
    bool optRefl = true, optTran = true, optCong = true, optRepl = true;
    std::int64_t optns = 1, optms = 2, optNf = 1, optmc = 1, optmP = 1, optNP = 1;
    std::optional<std::int64_t> optBound;
    std::string optSolver = "Sindrals";
    bool optWithPredMods = true;
    bool optConfInterps = false;
    std::function<std::optional<std::string>()> optInConfInterps;  // Default: no preset file.
    bool optExperimental = false;
};

const std::vector<support::OptDescr>& options();

// The invocation name, one row per option, then an empty line.
std::string usageText(std::string_view invocationName);

inline constexpr std::string_view versionText = "Quarm, version 1.0\n";

// The record after the options (in command-line order, the last occurrence winning) and the
// plain arguments; throws support::RunEnd for help, version, option errors and bad numbers.
std::pair<Opt, std::vector<std::string>> parseOptions(std::string_view invocationName, std::span<const std::string> args);

// The whole file; support::RunEnd with the system's message when it cannot be read.
std::string readFile(const std::string& name);

// The module of a file by its extension (".obj", ".maude"); fatal for another extension and for
// a module that does not parse.
MProblem autoparse(const std::string& fileName, bool withPredefined, const std::string& text);

}  // namespace quarm::cli
