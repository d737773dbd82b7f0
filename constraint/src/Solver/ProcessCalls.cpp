// The process calls: one solver run on a finished input, its answer read back.

#include <algorithm>
#include <chrono>

#include "constraint/Parser/Sindrals/Output/Parser.hpp"
#include "constraint/Parser/TARVIK/Output/Parser.hpp"
#include "constraint/Parser/Yices/Output/Parser.hpp"
#include "constraint/Parser/Z3/Output/Parser.hpp"
#include "constraint/Solver/SolverSMTExt.hpp"
#include "constraint/Solver/TarvikRoute.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace constraint {

namespace {

using Reader = support::parse::Result<Spec> (*)(std::string_view);

// A time limit in whole seconds as the process facility takes it; a negative one expires at once.
std::chrono::milliseconds limitOf(std::int64_t seconds) {
    constexpr std::int64_t longest = 1'000'000'000;  // About 30 years: no overflow in milliseconds.
    return std::chrono::seconds(std::clamp<std::int64_t>(seconds, 0, longest));
}

std::string prefix(std::string_view call) { return "Error (SolverSMTExt " + std::string(call) + "): "; }

SolverAnswer readAnswer(std::string_view call, Reader reader, std::string_view text) {
    support::parse::Result<Spec> r = reader(text);
    if (const auto* e = std::get_if<support::parse::ParseError>(&r)) return noAnswer(prefix(call) + e->show());
    return answerOf(std::get<Spec>(r));
}

// The last line of a text: lines end at line feeds, and a final line feed ends the last line.
std::string_view lastLine(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    std::size_t cut = text.rfind('\n');
    return cut == std::string_view::npos ? text : text.substr(cut + 1);
}

// Every call has a folder of its own (support::TempDir) for its input and output files and for
// whatever the solver writes beside them; the folder goes whole when the call ends, whatever
// ended it.

struct OutsideCall {
    std::string_view         call;        // The name in error texts.
    std::string_view         program;
    std::string_view         stem;        // Of the temporary files.
    std::vector<std::string> options;     // Before the input file.
    Reader                   reader;
};

// A solver that prints its answer and model on standard output, run under the time limit.
SolverAnswer runOutside(const OutsideCall& c, std::int64_t seconds, std::string_view script) {
    support::TempDir folder(c.stem);
    std::vector<std::string> args = c.options;
    args.push_back(folder.put("problem.in", script));
    support::RunOptions options;
    options.timeLimit = limitOf(seconds);
    options.output = support::Sink::toFile(folder.file("answer.out"));
    support::ProcessResult run = support::runProcess(c.program, args, options);

    SolverAnswer answer = readAnswer(c.call, c.reader, folder.read("answer.out"));
    // Killed by its limit before it could print a whole answer: it ran out of time.
    if (!answer.trouble.empty() && run.timedOut)
        return {Answer::Timeout, std::nullopt, prefix(c.call) + std::string(c.program) + " ran out of time"};
    return answer;
}

}  // namespace

SolverAnswer callToSindralNIA(int version, std::int64_t seconds, std::string_view script) {
    support::TempDir folder("sindral");
    std::string model = folder.put("model.out", "");
    std::vector<std::string> args = {"-file", folder.put("problem.in", script)};
    if (version == 1) args.insert(args.end(), {"-smtlib", "1"});
    args.insert(args.end(), {"-tlimit", std::to_string(seconds), "-model", model});
    support::RunOptions options;
    // sindralNIA keeps its own limit and answers "unknown" when it runs out; the facility's
    // limit, a little later, only guards against a run that does not stop.
    if (seconds > 0) options.timeLimit = limitOf(seconds) + std::chrono::seconds(10);
    options.output = support::Sink::toFile(folder.file("answer.out"));
    support::ProcessResult run = support::runProcess("sindralNIA", args, options);

    // Only the last line is the answer: the lines before it acknowledge the script's commands.
    std::string out = folder.read("answer.out");
    SolverAnswer answer = out.empty() ? noAnswer(prefix("callToSindralNIA'") + "sindralNIA gave no answer")
                                      : readAnswer("callToSindralNIA'", sindralOParser, std::string(lastLine(out)) + folder.read("model.out"));
    if (answer.trouble.empty()) return answer;
    // No answer could be read: say how the run ended, which tells why.
    if (run.timedOut)
        return {Answer::Timeout, std::nullopt, prefix("callToSindralNIA'") + "sindralNIA overran its time limit and was stopped"};
    if (run.signal != 0)
        return noAnswer(prefix("callToSindralNIA'") + "sindralNIA was ended by signal " + std::to_string(run.signal) +
                        " before it answered");
    // A run that ends normally ends with exit code 1 (0 after its help text).
    if (run.exitCode > 1)
        return noAnswer(prefix("callToSindralNIA'") + "sindralNIA failed with exit code " + std::to_string(run.exitCode) +
                        " before it answered");
    return answer;
}

SolverAnswer callToZ3NIA(int version, std::int64_t seconds, std::string_view script) {
    return runOutside({"callToZ3NIA'", "z3", "z3", {version == 1 ? "-smt" : "-smt2"}, z3OParser}, seconds, script);
}

SolverAnswer callToCVC4(int version, std::int64_t seconds, std::string_view script) {
    return runOutside({"callToCVC4'", "cvc4", "cvc4",
                       {"-m", "--produce-model", "--lang", version == 1 ? "smt" : "smt2"}, z3OParser},
                      seconds, script);
}

SolverAnswer callToYices(int, std::int64_t seconds, std::string_view script) {
    return runOutside({"callToYices'", "yices-smt2", "yices", {}, yicesOParser}, seconds, script);
}

SolverAnswer callSolver(Solver s, int version, std::int64_t seconds, std::string_view script) {
    switch (s) {
    case Solver::Sindrals: return callToSindralNIA(version, seconds, script);
    case Solver::Z3: return callToZ3NIA(version, seconds, script);
    case Solver::CVC4: return callToCVC4(version, seconds, script);
    case Solver::Yices: return callToYices(version, seconds, script);
    case Solver::TARVIK: break;
    }
    support::fatal("SolverSMTExt", "the tarvik route reads no SMT-LIB script");
}

// The run itself (its private folder, the time limit, the command line of the domain) is the
// one the reduction-pair processors use.
SolverAnswer callToTARVIK(const TypeCoef& domain, std::int64_t seconds, std::string_view input) {
    return readAnswer("callToTARVIK'", tarvikOParser, runTarvik(input, domain, seconds));
}

namespace {

// One finite-model finder run; its standard output (kept in the folder's file output), errors
// dropped.
std::string runFinder(std::string_view program, std::vector<std::string> args, std::optional<std::int64_t> seconds,
                      const support::TempDir& folder, std::string_view output) {
    support::RunOptions options;
    options.timeLimit = limitOf(seconds.value_or(30));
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
