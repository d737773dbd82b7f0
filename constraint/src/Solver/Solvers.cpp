// The solver table and the one run every call of a solver goes through.

#include "constraint/Solver/Solvers.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <mutex>
#include <unordered_map>

#include "constraint/Solver/AnswerReaders.hpp"
#include "constraint/Solver/Tarvik.hpp"
#include "support/Fatal.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace constraint {

namespace {

// A time limit in whole seconds as the process facility takes it; a negative one expires at once.
std::chrono::milliseconds limitOf(std::int64_t seconds) {
    constexpr std::int64_t longest = 1'000'000'000;  // About 30 years: no overflow in milliseconds.
    return std::chrono::seconds(std::clamp<std::int64_t>(seconds, 0, longest));
}

std::string prefix(std::string_view call) { return "Error (SolverSMTExt " + std::string(call) + "): "; }

// The last line of a text: lines end at line feeds, and a final line feed ends the last line.
std::string_view lastLine(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    std::size_t cut = text.rfind('\n');
    return cut == std::string_view::npos ? text : text.substr(cut + 1);
}

// ----- The columns of the table ----------------------------------------------------------------

ByteText sindralScript(int version, std::size_t count, std::string_view f) {
    return version == 1 ? smtLib1Benchmark(count, f) : smtLib2Script(Solver::Sindrals, count, f);
}
ByteText modelScript(int version, std::size_t count, std::string_view f) {
    return version == 1 ? smtLib1Benchmark(count, f) : smtLib2Script(Solver::Z3, count, f);
}

std::vector<std::string> sindralArgs(const SolverInput& in, std::int64_t seconds, const std::string& input,
                                     const support::TempDir& folder) {
    std::vector<std::string> args = {"-file", input};
    if (in.version == 1) args.insert(args.end(), {"-smtlib", "1"});
    args.insert(args.end(), {"-tlimit", std::to_string(seconds), "-model", folder.put("model.out", "")});
    return args;
}
std::vector<std::string> z3Args(const SolverInput& in, std::int64_t, const std::string& input, const support::TempDir&) {
    return {in.version == 1 ? "-smt" : "-smt2", input};
}
std::vector<std::string> cvc4Args(const SolverInput& in, std::int64_t, const std::string& input, const support::TempDir&) {
    return {"-m", "--produce-model", "--lang", in.version == 1 ? "smt" : "smt2", input};
}
std::vector<std::string> yicesArgs(const SolverInput&, std::int64_t, const std::string& input, const support::TempDir&) {
    return {input};
}
std::vector<std::string> tarvikArgs(const SolverInput& in, std::int64_t, const std::string& input, const support::TempDir&) {
    if (!in.domain) support::fatal("SolverSMTExt", "tarvik runs over a domain, and none was given");
    if (in.domain->kind == TypeCoef::DInt)
        support::fatal("Solver.CORVANESolverSMTExt", "integer coefficients have no domain for tarvik");
    std::vector<std::string> args = tarvikDomainArgs(*in.domain);
    args.insert(args.begin(), input);
    return args;
}

// A solver stopped by its limit before it could print a whole answer ran out of time.
SolverAnswer stoppedByItsLimit(const SolverRow& row, const support::ProcessResult& run, SolverAnswer answer) {
    if (run.timedOut)
        return {Answer::Timeout, std::nullopt, prefix(row.call) + std::string(row.program) + " ran out of time"};
    return answer;
}

// sindralNIA ends a normal run with exit code 1 (0 after its help text): how else it ended tells
// why it gave no answer.
SolverAnswer sindralEnding(const SolverRow& row, const support::ProcessResult& run, SolverAnswer answer) {
    const std::string who = prefix(row.call) + std::string(row.program);
    if (run.timedOut) return {Answer::Timeout, std::nullopt, who + " overran its time limit and was stopped"};
    if (run.signal != 0) return noAnswer(who + " was ended by signal " + std::to_string(run.signal) + " before it answered");
    if (run.exitCode > 1) return noAnswer(who + " failed with exit code " + std::to_string(run.exitCode) + " before it answered");
    return answer;
}

// tarvik ends with 1 once its solver ran, 0 when it had nothing to solve, 255 on an error; a
// decided answer of a run that ended by itself is taken again.
bool tarvikDecided(const support::ProcessResult& run, std::string_view output) {
    bool decided = output.starts_with("+SOLUTION:") || output.starts_with("+NO Solution:");
    return run.exited() && (run.exitCode == 0 || run.exitCode == 1) && decided;
}

// sindralNIA answers by itself within its own limit, which is on its command line: an answer it
// ended with and that reads, "unknown" at that limit among them, is taken again by a run with the
// same command line.
bool sindralDecided(const support::ProcessResult& run, std::string_view output) {
    return run.exited() && (run.exitCode == 0 || run.exitCode == 1) && !output.empty() &&
           !std::holds_alternative<support::parse::ParseError>(sindralOParser(output));
}

using enum TimeLimit;

// tarvik's domain has a fatal check of its own, before anything runs (tarvikArgs); the
// sindralNIA row is the only one that reads an SMT-LIB 1 benchmark in practice.
const SolverRow table[] = {
    {Solver::Sindrals, "Sindrals", true, "sindralNIA", "callToSindralNIA'", "sindral", sindralScript, sindralArgs,
     sindralOParser, Own, true, sindralEnding, sindralDecided},
    {Solver::TARVIK, "TARVIK", false, "tarvik", "callToTARVIK'", "tarvik", nullptr, tarvikArgs, tarvikOParser, Stopped,
     false, nullptr, tarvikDecided},
    {Solver::Z3, "Z3", true, "z3", "callToZ3NIA'", "z3", modelScript, z3Args, z3OParser, Stopped, false,
     stoppedByItsLimit, nullptr},
    {Solver::CVC4, "CVC4", false, "cvc4", "callToCVC4'", "cvc4", modelScript, cvc4Args, z3OParser, Stopped, false,
     stoppedByItsLimit, nullptr},
    {Solver::Yices, "Yices", true, "yices-smt2", "callToYices'", "yices", modelScript, yicesArgs, yicesOParser, Stopped,
     false, stoppedByItsLimit, nullptr},
};

// ----- Remembered runs ----------------------------------------------------------------------------

// A caller may ask one question again on an input it did not change, and each run starts the
// solver anew. A run cut short, failed or undecided is not kept.
class RememberedRuns {
public:
    std::optional<std::string> find(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto it = outputs_.find(key);
        if (it == outputs_.end()) return std::nullopt;
        return it->second;
    }
    void add(std::string key, const std::string& output) {
        std::lock_guard lock(mutex_);
        std::size_t size = key.size() + output.size();
        if (bytes_ + size > capacity) return;
        if (outputs_.emplace(std::move(key), output).second) bytes_ += size;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        outputs_.clear();
        bytes_ = 0;
    }

private:
    static constexpr std::size_t capacity = std::size_t{64} << 20;
    std::mutex mutex_;
    std::unordered_map<std::string, std::string> outputs_;
    std::size_t bytes_ = 0;
};

RememberedRuns& rememberedRuns() {
    static RememberedRuns runs;
    return runs;
}

// The reading of an output by the row's reader.
SolverAnswer readOutput(const SolverRow& row, std::string_view output) {
    support::parse::Result<Spec> r = row.reader(output);
    if (const auto* e = std::get_if<support::parse::ParseError>(&r)) return noAnswer(prefix(row.call) + e->show());
    return answerOf(std::get<Spec>(r));
}

// The line with which a solver ends when its memory runs out: sindralNIA's, which names the
// phase, the solver script's about sindralNIA or about itself, tarvik's, the stand-in's and z3's.
bool outOfMemoryLine(std::string_view line) {
    if (line == "(error \"out of memory\")") return true;
    for (std::string_view script : {"callyices.sh: ", "callyicesDen.sh: "}) {
        if (!line.starts_with(script)) continue;
        std::string_view rest = line.substr(script.size());
        if (rest == "out of memory") return true;
        constexpr std::string_view undecided = "sindralNIA did not decide the benchmark (";
        if (!rest.starts_with(undecided) || !rest.ends_with(")")) return false;
        line = rest.substr(undecided.size(), rest.size() - undecided.size() - 1);
    }
    return line.starts_with("out of dynamic memory while ") || line == "tarvik: out of memory" ||
           line == "yices-smt2: out of memory";
}

// Whether a line of the text is one of outOfMemoryLine's.
bool saysOutOfMemory(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        if (outOfMemoryLine(text.substr(at, end - at))) return true;
        at = end + 1;
    }
    return false;
}

// What a solver wrote on its error stream, passed on once it has ended, without the lines that
// say its memory ran out: such a solver failed and gave no answer, which its caller takes as any
// failure (its trouble says that the solver ran out of memory), and the line is not the caller's
// (a caller that runs out of memory itself says so in a line of its own).
void passOnErrors(const std::string& text) {
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        if (!outOfMemoryLine(line)) kept.append(line).push_back('\n');
        at = end + 1;
    }
    if (kept.empty()) return;
    std::fwrite(kept.data(), 1, kept.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::span<const SolverRow> solverTable() { return table; }

const SolverRow& solverRow(Solver s) {
    for (const SolverRow& row : table)
        if (row.solver == s) return row;
    support::fatal("SolverSMTExt", "no such solver");
}

std::string showSolver(Solver s) { return std::string(solverRow(s).name); }
void showsPrec(support::ShowWriter& w, int, Solver s) { w << showSolver(s); }

std::optional<Solver> readSolverOption(std::string_view text) {
    for (const SolverRow& row : table)
        if (row.option && row.name == text) return row.solver;
    return std::nullopt;
}

void forgetRememberedRuns() { rememberedRuns().clear(); }
std::optional<std::string> rememberedOutput(const std::string& key) { return rememberedRuns().find(key); }
void rememberOutput(std::string key, const std::string& output) { rememberedRuns().add(std::move(key), output); }

SolverRun run(Solver s, const SolverInput& in, std::int64_t seconds) {
    const SolverRow& row = solverRow(s);
    // The run has a private folder for its input and output files and for whatever the solver
    // writes beside them; it goes whole when the run ends, whatever ended it.
    support::TempDir folder(row.stem);
    std::string input = folder.put("problem.in", in.text);
    std::vector<std::string> args = row.arguments(in, seconds, input, folder);

    // The key leaves out the names of the run's own files: they differ from run to run.
    std::string key;
    if (row.decided) {
        const std::string own = folder.path() + "/";
        key.append(row.name).push_back('\0');
        for (const std::string& a : args)
            if (!a.starts_with(own)) key.append(a).push_back('\0');
        key.append(in.text);
        if (std::optional<std::string> known = rememberedOutput(key)) return {readOutput(row, *known), std::move(*known)};
    }

    support::RunOptions options;
    if (row.limit == Stopped) options.timeLimit = limitOf(seconds);
    else if (seconds > 0) options.timeLimit = limitOf(seconds) + std::chrono::seconds(10);
    if (in.deadline) {
        // What is left of the caller's limit now; a deadline already past stops the run at once.
        auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(*in.deadline - std::chrono::steady_clock::now()),
                             std::chrono::milliseconds(0));
        options.timeLimit = options.timeLimit ? std::min(*options.timeLimit, left) : left;
    }
    options.output = support::Sink::toFile(folder.file("answer.out"));
    options.errorOutput = support::Sink::toFile(folder.file("errors.out"));
    // What the solver and the programs it starts make in TMPDIR goes with the folder, also when
    // they are killed before they could remove it.
    options.temporaryFolder = folder.path();
    support::ProcessResult process = support::runProcess(row.program, args, options);
    const std::string errors = folder.read("errors.out");
    passOnErrors(errors);

    std::string output = folder.read("answer.out");
    const bool outOfMemory = saysOutOfMemory(errors) || saysOutOfMemory(output);
    SolverAnswer answer;
    if (row.modelFile) {
        // Only the last line is the answer: the lines before it acknowledge the script's commands.
        if (output.empty()) {
            answer = noAnswer(prefix(row.call) + std::string(row.program) + " gave no answer");
        } else {
            output = std::string(lastLine(output)) + folder.read("model.out");
            answer = readOutput(row, output);
        }
    } else {
        answer = readOutput(row, output);
    }
    if (row.decided && row.decided(process, output)) rememberOutput(std::move(key), output);
    // A solver that prints its answer line before it writes its model file and was stopped in
    // between leaves a model that may be cut short at any entry: it is no model.
    if (row.modelFile && process.timedOut && answer.answer == Answer::Sat)
        answer = noAnswer(prefix(row.call) + std::string(row.program) + " was stopped before its model was written");
    if (!answer.trouble.empty() && row.unread) answer = row.unread(row, process, std::move(answer));
    // What an answer that never came would read as (an end of input, an exit code) says less.
    if (!answer.trouble.empty() && answer.answer != Answer::Timeout && outOfMemory)
        answer = noAnswer(prefix(row.call) + std::string(row.program) + " ran out of memory");
    return {std::move(answer), std::move(output)};
}

// ----- SMT-LIB texts ------------------------------------------------------------------------------

ByteText smtlib2Declarations(std::int64_t first, std::size_t count) {
    ByteText out;
    for (std::size_t i = 0; i < count; ++i)
        append(out, {"\n(declare-fun v", std::to_string(first + static_cast<std::int64_t>(i)), " () Int)"});
    return out;
}

ByteText smtLib2Script(Solver s, std::size_t count, std::string_view f) {
    // sindralNIA writes its model to the file named on its command line; the others print it
    // after the answer word when asked.
    std::string_view closing =
        s == Solver::Sindrals ? "\n)\n(check-sat)\n" : "\n)\n(check-sat)\n(get-model)\n";
    ByteText out = "(set-logic QF_NIA)\n";
    out += smtlib2Declarations(0, count);
    append(out, {"\n(assert ", f, closing});
    return out;
}

ByteText smtLib1Benchmark(std::size_t count, std::string_view f) {
    ByteText out = "(benchmark CORVANECS\n:logic QF_NIA\n";
    for (std::size_t i = 0; i < count; ++i) append(out, {"\n:extrafuns ((v", std::to_string(i), " Int))"});
    append(out, {"\n:formula ", f, "\n)"});
    return out;
}

}  // namespace constraint
