// The finite-model finder and the prover: their theory file, their count line, their runs.

#include "constraint/Solver/FiniteModels.hpp"

#include <algorithm>
#include <chrono>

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

// One finite-model finder run; its standard output (kept in the folder's file output), errors
// dropped.
std::string runFinder(std::string_view program, std::vector<std::string> args, std::optional<std::int64_t> seconds,
                      const support::TempDir& folder, std::string_view output) {
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(std::clamp<std::int64_t>(seconds.value_or(30), 0, 1'000'000'000));
    options.output = support::Sink::toFile(folder.file(output));
    options.errorOutput = support::Sink::discard();
    support::runProcess(program, args, options);
    return folder.read(output);
}

}  // namespace

std::optional<std::string> solveMACE4(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                                      std::optional<std::int64_t> endSize, std::string_view assumptions,
                                      std::string_view goals) {
    support::TempDir folder("mace4");
    std::string input = folder.put("problem.in", mace4Input(seconds, startSize, endSize, assumptions, goals));

    std::string output = runFinder("mace4", {"-c", "-f", input}, seconds, folder, "answer.out");
    if (!countAboveZero(exitingCount(output))) return std::nullopt;
    std::string cooked = runFinder("interpformat", {"cooked", "-f", folder.file("answer.out")}, seconds, folder, "model.out");
    return output + "\n\nMace4 cooked interpretation:\n\n" + cooked;
}

std::optional<std::string> solveProver9(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                                        std::optional<std::int64_t> endSize, std::string_view assumptions,
                                        std::string_view goals) {
    support::TempDir folder("prover9");
    std::string input = folder.put("problem.in", mace4Input(seconds, startSize, endSize, assumptions, goals));

    std::string output = runFinder("prover9", {"-f", input}, seconds, folder, "answer.out");
    if (!countAboveZero(exitingCount(output))) return std::nullopt;
    return output;
}

}  // namespace constraint
