#pragma once
// The solvers: one table with a row per solver (its name, its program, the script it reads, the
// reader of its answer, the form of its time limit) and one `run` through which every call of a
// solver goes.
//
// Every run goes through support::Process: the program is found on PATH or beside our own
// executables (never in the working directory), every argument is quoted, the time limit is kept
// by the process facility, and the run's private folder (new, in the temporary folder) with its
// input, its output and whatever the solver writes beside them is gone when `run` returns,
// however the run ended. The folder is also the solver's TMPDIR, so the temporaries of the
// solver and of what it starts go with it even when they are killed before they remove them. An answer that cannot be read (empty, cut short, malformed: a solver
// killed by its limit looks like that) is no answer, Unknown for the caller with the reason in
// `trouble`, never a fatal error of the run.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "constraint/ByteText.hpp"
#include "constraint/Solver/Answer.hpp"
#include "constraint/Solver/Domains.hpp"
#include "support/Parse.hpp"
#include "support/Show.hpp"

namespace support {
struct ProcessResult;
class TempDir;
}  // namespace support

namespace constraint {

enum class Solver { Sindrals, TARVIK, Z3, CVC4, Yices };   // Printed as their names.

// What one run is given.
struct SolverInput {
    std::string_view text;                                 // The finished script or input.
    int              version = 2;                          // The SMT-LIB version of a script: 1 or 2.
    const TypeCoef*  domain  = nullptr;                    // tarvik: the values its unknowns may take.
    // The end of a caller whose own limit covers the whole of its run, on the wall clock: the
    // process is stopped there at the latest, whatever the row's limit. A solver that keeps its
    // limit itself counts only its checks (sindralNIA reads a large script uncounted), so that
    // limit alone does not bound the run. None: the row's limit alone.
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

// What one run gives back: the answer as the solver's reader read it, and the text it read.
struct SolverRun {
    SolverAnswer answer;
    std::string  output;
};

// How a solver is held to its time limit.
enum class TimeLimit : std::uint8_t {
    Stopped,    // The process facility stops it at the limit.
    Own,        // It keeps the limit itself (given on its command line); the facility stops it ten
                // seconds later, and only when there is a limit.
};

struct SolverRow {
    Solver           solver;
    std::string_view name;                                 // Its printed name.
    bool             option;                               // Chosen by that name on a command line.
    std::string_view program;
    std::string_view call;                                 // In error texts: "Error (SolverSMTExt " call "): ".
    std::string_view stem;                                 // Of the run's private folder.
    // The SMT-LIB text asserting a formula over v0 .. v(count-1), for version 1 or 2; nothing for
    // a solver that reads an input of its own (tarvik: Tarvik.hpp).
    ByteText (*script)(int version, std::size_t count, std::string_view formula);
    // The command line for the input file; a solver that writes its model to a file of its own
    // gets that file in the folder.
    std::vector<std::string> (*arguments)(const SolverInput& in, std::int64_t seconds, const std::string& inputFile,
                                          const support::TempDir& folder);
    support::parse::Result<Spec> (*reader)(std::string_view text);
    TimeLimit        limit;
    bool             modelFile;                            // The answer is the output's last line, then the model file.
    // How the run ended tells why no answer could be read: the answer to give then. Nothing: as read.
    SolverAnswer (*unread)(const SolverRow& row, const support::ProcessResult& process, SolverAnswer read);
    // A run that ended so with this output (for a row with a model file: the answer line and the
    // model) is remembered and an identical run answered from it; nothing: runs are never
    // remembered.
    bool (*decided)(const support::ProcessResult& process, std::string_view output);
};

std::span<const SolverRow> solverTable();
const SolverRow&           solverRow(Solver s);

std::string           showSolver(Solver s);                // The row's name: "Sindrals", "TARVIK", "Z3", "CVC4", "Yices".
void showsPrec(support::ShowWriter& w, int prec, Solver s);  // The same name, as a debugging form.
std::optional<Solver> readSolverOption(std::string_view text);  // The name of a row chosen by option, exactly.

// One run of the solver on the input under the time limit in whole seconds (a negative one
// expires at once), and stopped at the input's deadline when it has one. A run stopped so, or by
// its limit, is a Timeout when it left no answer; a solver whose model file is written after its
// answer line may leave a "sat" with its model cut short, which is then no model but a Timeout.
SolverRun run(Solver s, const SolverInput& input, std::int64_t seconds);
void      forgetRememberedRuns();                          // For a caller that changes a solver between runs.

// The outputs of runs that ended with a whole answer, kept for this process by a key naming the
// program, its command line without temporary paths, its time limit where it bounds the answer,
// and its input: `run` keeps there the runs its row's `decided` accepts, the finite-model finder
// its runs that reported a count. An identical run later is answered from the first one's output. Held to a
// bounded size; runs past it run again. Safe from several threads.
std::optional<std::string> rememberedOutput(const std::string& key);
void                       rememberOutput(std::string key, const std::string& output);

// ---------------------------------------------------------------------------------------------
// SMT-LIB texts (k unknowns, named v0 .. v(k-1); F the constraint's text, one closed term)
// ---------------------------------------------------------------------------------------------

ByteText smtlib2Declarations(std::int64_t first, std::size_t count);          // "\n(declare-fun vN () Int)" each.
ByteText smtLib2Script     (Solver s, std::size_t count, std::string_view f); // Sindrals: no (get-model).
ByteText smtLib1Benchmark  (std::size_t count, std::string_view f);          // "(benchmark CORVANECS" ... "\n)".

}  // namespace constraint
