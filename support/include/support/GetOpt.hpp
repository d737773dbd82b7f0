#pragma once
// Command-line options from one table. Each row names an option by its short letters and long
// names, says whether it takes an argument, and carries its help text; the same table gives the
// argument parser (getOpt) and the usage text (usageInfo), so the two never disagree.
//
// Parsing never stops at an error: every argument is examined, each recognised option is
// recorded in command-line order, and the error texts are collected (each ending in a newline)
// with the unrecognised-option texts after all the others. The caller decides what to do with
// them; nothing here writes to a stream or ends the process.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace support {

enum class ArgKind { None, Required, Optional };

// What an option takes after it. The placeholder names the argument in messages and usage.
struct ArgDescr {
    ArgKind     kind = ArgKind::None;
    std::string placeholder;

    static ArgDescr none    ()                       { return {ArgKind::None, ""}; }
    static ArgDescr required(std::string placeholder) { return {ArgKind::Required, std::move(placeholder)}; }
    static ArgDescr optional(std::string placeholder) { return {ArgKind::Optional, std::move(placeholder)}; }
};

// One row of an option table. The order of the rows is the order of the usage text and of the
// candidates listed by an ambiguity error.
struct OptDescr {
    std::string              key;           // How the caller knows the option in the result.
    std::string              shortLetters;  // Each character is one letter: "oO" gives -o and -O.
    std::vector<std::string> longNames;     // Without the leading "--".
    ArgDescr                 arg;
    std::string              help;          // May hold newlines: one usage row per line.
};

// Stop: the first non-option ends option processing; it and everything after it are
// non-options. Permute: non-options are collected wherever they stand. In both, "--" ends
// option processing and is dropped.
enum class ArgOrder { Stop, Permute };

// One recognised option: its table row, its key, and its argument when it was given one.
struct OptionFound {
    std::size_t                index = 0;
    std::string                key;
    std::optional<std::string> value;

    bool operator==(const OptionFound&) const = default;
};

struct GetOptResult {
    std::vector<OptionFound> options;     // In the order they were recognised.
    std::vector<std::string> nonOptions;  // In command-line order.
    std::vector<std::string> errors;      // Each text ends in "\n"; unrecognised options last.

    bool        ok       () const { return errors.empty(); }
    std::string errorText() const;                                  // The error texts joined.
};

// Parsing:
GetOptResult getOpt(ArgOrder order, std::span<const OptDescr> table,      // args excludes the program name.
                    std::span<const std::string> args);
GetOptResult getOpt(ArgOrder order, std::span<const OptDescr> table,      // Skips argv[0].
                    int argc, const char* const* argv);

// Usage:
std::string usageInfo     (std::string_view header, std::span<const OptDescr> table);  // Header line, then the rows.
std::string invocationName(std::string_view argv0);                                     // Last path component of argv0.

// What a program answers to a command line with errors: each error text followed by an empty
// line, then the usage text.
std::string refusalText(const GetOptResult& result, std::string_view usage);

// The rows every program of the suite has, with the same letters, names and help texts:
OptDescr helpOption   ();  // -h, --help: "Show usage info".
OptDescr inputOption  ();  // -i FILE, --input=FILE: "Input file".
OptDescr versionOption();  // -v, --version: "Print version".
OptDescr timeoutOption();  // -t SECONDS, --timeout=SECONDS: "Specify a timeout in seconds".

}  // namespace support
