#pragma once
// The command line of corvane: the option table, the options record, the usage and
// version texts, the option errors, and the two actions the record carries into the run (the
// input and the plain-text output). corvane has no configuration file: every setting of a run
// comes from the command line.
//
// Where the run ends (help, version, an option error, an unreadable time limit, no input file),
// these functions throw support::RunEnd with the exit code and the texts to write; only the
// program's entry point writes them and ends the process.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/Plans/Solve.hpp"
#include "framework/Info.hpp"
#include "support/Fatal.hpp"
#include "support/GetOpt.hpp"

namespace corvane::cli {

enum class Output { Plain, HTML, XML };

using Answer = corvane::Answer;

struct Opt {
    std::string optName = "<no input file>";                                        // Read by nothing without -i.
    std::function<std::string()> optInput;                                           // The whole input text.
    std::function<void(Output, const framework::SomeInfo&, const Answer&)> optOutput; // Writes the answer.
    Output optFormat = Output::Plain;
    std::optional<std::int64_t> optTimeout;
    bool optCanonical = false;
    bool optCOPS = false;
};

struct ParsedOptions {
    Opt opt;
    std::vector<std::string> nonOptions;  // Ignored by the driver: with -i given there are none.
};

// The option table, in the order of the usage text.
const std::vector<support::OptDescr>& options();

// The usage text: the invocation name, one row per option, then an empty line.
std::string usageText(std::string_view invocationName);

inline constexpr std::string_view versionText = "Corvane, version 5.0\n";

// Reads the arguments (without the program name), options wherever they stand, and runs the
// actions of the options on a record with the defaults. armTimeLimit is called for every
// accepted -t value, in command-line order. Throws support::RunEnd for help, version, option
// errors (a word that is no option among them, once -i is given) and an unreadable -t value.
ParsedOptions parseOptions(std::string_view invocationName, std::span<const std::string> args,
                           const std::function<void(std::int64_t)>& armTimeLimit);

// Reads a -t value as the system's integer reader does: leading white space, an optional minus
// sign, then decimal digits, or hexadecimal after 0x/0X, or octal after 0o/0O; nothing after.
std::optional<std::int64_t> readTimeout(std::string_view text);

// The default input action: throws support::RunEnd with the missing-input message and the usage
// text.
[[noreturn]] void missingInput(std::string_view invocationName);

// The input action of -i: the whole file, which must be valid UTF-8 (fatal error otherwise, and
// when the file cannot be opened or read).
std::string readInputFile(const std::string& name);

// The problem of the input text's bytes as UTF-8: the position of the first invalid sequence
// (line and column counted from 1, columns in characters), or nothing when the text is valid.
struct Utf8Problem {
    std::size_t offset, line, column;
    unsigned char byte;
};
std::optional<Utf8Problem> checkUtf8(std::string_view text);

// The plain-text output: the rendered answer, without an added newline. plainOutput writes the
// same text to standard output, laid out one proof step at a time and written once complete.
std::string plainText(const Answer& answer);
void plainOutput(Output format, const framework::SomeInfo& problem, const Answer& answer);

}  // namespace corvane::cli
