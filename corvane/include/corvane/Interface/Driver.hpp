#pragma once
// The run driver of corvane: the reader chosen by the input file's name, and the
// three jobs of a run: the system with its canonical replacement map (-c), the system in the
// COPS format (--cops), and the proof of termination by the plan of the problem's kind.
//
// A run: the options (CLI.hpp), the input text, the reader, one job, the output, the exit code:
// 0 for an answer ("MAYBE" included), a printed system, help and version; 1 for every error; 2
// when the time limit expired (after "MAYBE").

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/Interface/CLI.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"
#include "support/Parse.hpp"

namespace corvane::cli {

// What a reader gives: the problem with the replacement positions it could not give.
using ReadProblem = tpdb::TPDBProblem;
using ReadResult = support::parse::Result<ReadProblem>;
using Reader = std::function<ReadResult(std::string_view)>;

ReadResult readTPDBText(std::string_view text);    // The TPDB reader.
ReadResult readModuleText(std::string_view text);  // The OBJ/Maude module reader.

struct ReaderEntry {
    std::string ending;  // Compared case-sensitively with the end of the file name.
    Reader reader;
};
const std::vector<ReaderEntry>& fileExtensions();  // ".trs", ".obj", ".maude".
const std::vector<Reader>& fallbackReaders();      // The TPDB reader, then the module reader.

// The readers tried in order until one succeeds: its result first (if any), then the errors of
// the readers that failed before it, the latest-tried first.
std::vector<ReadResult> megaParser(const std::vector<Reader>& readers, std::string_view text);

// The reader for a file name; the function it returns raises the fatal errors of the choice:
// "Error (CLI): " and the shown error for a known ending, or both readers' errors
// ("OBJ Parsing Error: ... TPDB Parsing Error: ...") for any other name.
std::function<ReadProblem(std::string_view)> autoparse(const std::string& fileName);

// The jobs. The texts are what goes to the standard output; "We expect a TRS." ends the run
// (support::RunEnd) for a problem of another kind.
std::string canonicalJob(const ReadProblem& p);  // -c: plain and innermost rewriting only.
std::string copsJob(const ReadProblem& p);       // --cops: plain, innermost and context-sensitive.

// The proof job: the answer by the plan of the problem's kind, and the remark printed after it.
// A NO the input does not bear out is MAYBE: for a problem read with more steps than the input
// (conditions or a strategy dropped; no remark), and for a problem with weak rules (a loop of them
// may be all but finitely many weak steps; weakRulesRemark). A YES the input does not bear out is
// MAYBE, with no remark: for a problem read with fewer steps than the input (an attribute that
// adds steps left out, conditions read as oriented ones under another condition type, the
// evaluation of dropped conditions). Every answer is MAYBE for a file whose pairs were left out.
// For a module whose equations the problem rewrites at every position (evaluationLoop set), an
// answer other than a YES that stands (a YES of a problem with fewer steps does not) gives way to
// the NO of a loop of the module's evaluation, else to the answer of the module read innermost
// (innermost), else to MAYBE.
struct ProofOutcome {
    Answer answer;
    std::string remark;  // Empty, or the text after "MAYBE\n".
};
ProofOutcome proofJob(const ReadProblem& p);
inline constexpr std::string_view weakRulesRemark =
    "\nThe rules, the weak ones (->=) read as ordinary rules, do not terminate.\n"
    "Relative termination is neither proved nor refuted.\n";

// The problem packed with its printer, as the output action receives it.
framework::SomeInfo packProblem(const MProblem& p);

// Raises the deferred error of the first symbol (in the order the texts list symbols) whose
// replacement positions a text of the problem would print.
void requirePrintedPositions(const ReadProblem& p);

// The whole run, from the program arguments; returns the exit code (or ends the process when
// the time limit expires).
int run(int argc, const char* const* argv);

}  // namespace corvane::cli
