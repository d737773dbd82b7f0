// The finite-model finder and the prover: their theory file, their count line, their runs.

#include "constraint/Solver/FiniteModels.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "constraint/Solver/Solvers.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace constraint {

ByteText mace4Input(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                    std::optional<std::int64_t> endSize, std::string_view assumptions, std::string_view goals) {
    ByteText out;
    if (startSize) append(out, {"assign(start_size,", std::to_string(*startSize), ").\n"});
    if (endSize) append(out, {"assign(end_size,", std::to_string(*endSize), ").\n"});
    if (seconds) append(out, {"assign(max_seconds,", std::to_string(*seconds), ").\n"});
    append(out, {"formulas(assumptions).\n\n", frmStr(assumptions), "\nend_of_list.\n", "\nformulas(goals).\n\n",
                 frmStr(goals), "\nend_of_list.\n"});
    return out;
}

std::optional<std::string> exitingCount(std::string_view output) {
    constexpr std::string_view head = "Exiting with ";
    std::optional<std::string> count;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(start, end - start);
        if (line.starts_with(head)) {
            std::string_view rest = line.substr(head.size());
            std::size_t digits = 0;
            while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
            count = digits ? std::optional<std::string>(rest.substr(0, digits)) : std::nullopt;
        }
        start = end + 1;
    }
    return count;
}

bool countAboveZero(const std::optional<std::string>& count) {
    return count && count->find_first_not_of('0') != std::string::npos;
}

namespace {

// One run of the finder (or of its formatter) on the text given as its input file, which goes
// last on its command line; its standard output (kept in the folder's file output), errors
// dropped. A run that ended by itself with an output that `whole` accepts is remembered, and an
// identical run (program, command line, limit and input) is answered from it.
std::string runFinder(std::string_view program, std::vector<std::string> args, std::string_view text,
                      std::optional<std::int64_t> seconds, const support::TempDir& folder, std::string_view input,
                      std::string_view output, bool (*whole)(std::string_view output)) {
    const std::int64_t limit = std::clamp<std::int64_t>(seconds.value_or(30), 0, 1'000'000'000);
    std::string key(program);
    key.push_back('\0');
    for (const std::string& a : args) key.append(a).push_back('\0');
    key.append(std::to_string(limit)).push_back('\0');
    key.append(text);
    if (std::optional<std::string> known = rememberedOutput(key)) return std::move(*known);

    // The formatter reads the finder's output where the finder left it; an answer remembered
    // has no file yet.
    std::string path = folder.file(input);
    if (!std::filesystem::exists(path)) folder.put(input, text);
    args.push_back(path);
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(limit);
    options.output = support::Sink::toFile(folder.file(output));
    options.errorOutput = support::Sink::discard();
    options.temporaryFolder = folder.path();  // The run's temporaries go with the folder.
    support::ProcessResult run = support::runProcess(program, args, options);
    std::string answer = folder.read(output);
    if (run.exited() && whole(answer)) rememberOutput(std::move(key), answer);
    return answer;
}

bool counted(std::string_view output) { return exitingCount(output).has_value(); }
bool printed(std::string_view output) { return !output.empty(); }

}  // namespace

std::optional<std::string> solveMACE4(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                                      std::optional<std::int64_t> endSize, std::string_view assumptions,
                                      std::string_view goals) {
    support::TempDir folder("mace4");
    std::string output = runFinder("mace4", {"-c", "-f"}, mace4Input(seconds, startSize, endSize, assumptions, goals),
                                   seconds, folder, "problem.in", "answer.out", counted);
    if (!countAboveZero(exitingCount(output))) return std::nullopt;
    std::string cooked =
        runFinder("interpformat", {"cooked", "-f"}, output, seconds, folder, "answer.out", "model.out", printed);
    return output + "\n\nMace4 cooked interpretation:\n\n" + cooked;
}

std::optional<std::string> solveProver9(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                                        std::optional<std::int64_t> endSize, std::string_view assumptions,
                                        std::string_view goals) {
    support::TempDir folder("prover9");
    std::string output = runFinder("prover9", {"-f"}, mace4Input(seconds, startSize, endSize, assumptions, goals),
                                   seconds, folder, "problem.in", "answer.out", counted);
    if (!countAboveZero(exitingCount(output))) return std::nullopt;
    return output;
}

}  // namespace constraint
