#include "corvane/Interface/Driver.hpp"

#include <cstdio>
#include <exception>
#include <new>
#include <set>
#include <type_traits>

#include "corvane/Plans/Solve.hpp"
#include "corvane/Interface/TimeLimit.hpp"
#include "framework/Pretty.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/GetOpt.hpp"
#include "support/Memory.hpp"
#include "support/Process.hpp"
#include "support/Stack.hpp"
#include "support/StandardOutput.hpp"
#include "trs/TRSs.hpp"

namespace corvane::cli {

namespace sp = support::parse;

// ---------------------------------------------------------------------------------------------
// Readers

ReadResult readTPDBText(std::string_view text) { return tpdb::readTPDB(text); }

const std::vector<ReaderEntry>& fileExtensions() {
    static const std::vector<ReaderEntry> table{
        {".trs", readTPDBText},
        {".obj", readModuleText},
        {".maude", readModuleText},
    };
    return table;
}

const std::vector<Reader>& fallbackReaders() {
    static const std::vector<Reader> readers{readTPDBText, readModuleText};
    return readers;
}

std::vector<ReadResult> megaParser(const std::vector<Reader>& readers, std::string_view text) {
    std::vector<ReadResult> errors;
    for (const auto& reader : readers) {
        ReadResult r = reader(text);
        if (std::holds_alternative<ReadProblem>(r)) {
            std::vector<ReadResult> out{std::move(r)};
            out.insert(out.end(), std::make_move_iterator(errors.rbegin()), std::make_move_iterator(errors.rend()));
            return out;
        }
        errors.push_back(std::move(r));
    }
    return {std::make_move_iterator(errors.rbegin()), std::make_move_iterator(errors.rend())};
}

namespace {

// The readers' depth is bounded by the stack they run on, which a cap on memory makes smaller (an
// eighth of the cap): a nesting that uses up such a stack is memory that ran out, not a fault of
// the file. (The walks after the reading recurse as deep as the readers go, so the bound stays.)
void outOfMemoryWhereNestingMetACap(const sp::ParseError& e) {
    if (e.nestedTooDeeply() && support::stackCutByMemory()) throw std::bad_alloc();
}

}  // namespace

std::function<ReadProblem(std::string_view)> autoparse(const std::string& fileName) {
    for (const auto& entry : fileExtensions()) {
        if (!fileName.ends_with(entry.ending)) continue;
        Reader reader = entry.reader;
        return [reader](std::string_view text) {
            ReadResult r = reader(text);
            if (auto* e = std::get_if<sp::ParseError>(&r)) {
                outOfMemoryWhereNestingMetACap(*e);
                support::fatal("CLI", e->show());
            }
            return std::move(std::get<ReadProblem>(r));
        };
    }
    return [](std::string_view text) {
        std::vector<ReadResult> results = megaParser(fallbackReaders(), text);
        if (auto* p = std::get_if<ReadProblem>(&results.front())) return std::move(*p);
        // Both failed: the module reader's error (tried last) comes first.
        const auto& objError = std::get<sp::ParseError>(results[0]);
        const auto& tpdbError = std::get<sp::ParseError>(results[1]);
        outOfMemoryWhereNestingMetACap(objError);
        outOfMemoryWhereNestingMetACap(tpdbError);
        support::fatalRaw("OBJ Parsing Error: " + objError.show() + "\n\nTPDB Parsing Error: " + tpdbError.show() +
                          "\n\n");
    };
}

// ---------------------------------------------------------------------------------------------
// Jobs

namespace {

[[noreturn]] void expectTRS() { throw support::RunEnd{1, "We expect a TRS.\n", ""}; }

std::string withNewline(const support::Doc& d) { return support::render(d) + "\n"; }

// The symbols a system's text lists with their positions, in that order.
template <class Sys>
auto listedSymbols(const Sys& s) {
    const auto& sig = trs::getTRSSignature(s);
    auto out = sig.constructors;
    out.insert(sig.defined.begin(), sig.defined.end());
    return out;
}

}  // namespace

void requirePrintedPositions(const ReadProblem& p) {
    if (p.deferred.empty()) return;
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, MCSRewriting> || std::is_same_v<M, MICSRewriting>) {
                p.deferred.requireAll(listedSymbols(m.problem.R));
            } else if constexpr (std::is_same_v<M, MCSTermProblem> || std::is_same_v<M, MICSTermProblem>) {
                p.deferred.requireAll(listedSymbols(m.problem.R));
                p.deferred.requireAll(listedSymbols(m.problem.P));
                p.deferred.requireAll(listedSymbols(m.problem.S));
            }
        },
        p.problem);
}

std::string canonicalJob(const ReadProblem& p) {
    return std::visit(
        [](const auto& m) -> std::string {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, MRewriting> || std::is_same_v<M, MIRewriting>) {
                const auto& plain = m.problem.R.ostrsprev;
                return withNewline(pPrint(trs::addRepMapTRS(trs::canonicalReplacementMap(plain), plain)));
            } else {
                expectTRS();
            }
        },
        p.problem);
}

std::string copsJob(const ReadProblem& p) {
    return std::visit(
        [&p](const auto& m) -> std::string {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, MRewriting> || std::is_same_v<M, MIRewriting> ||
                          std::is_same_v<M, MCSRewriting>) {
                requirePrintedPositions(p);
                return withNewline(trs::pPrintCOPS(m.problem.R.ostrsprev));
            } else {
                expectTRS();
            }
        },
        p.problem);
}

framework::SomeInfo packProblem(const MProblem& p) {
    return std::visit([](const auto& m) { return framework::SomeInfo(m.problem); }, p);
}

ProofOutcome proofJob(const ReadProblem& p) {
    Answer answer = solve(p.problem);
    // A module's evaluation rewrites an equation's redex once its arguments are normal forms, so
    // a loop of the problem, which rewrites it anywhere, may be none the module takes. A YES of a
    // problem with fewer steps than the module says nothing, and the search may find a loop.
    if (p.evaluationLoop && (!answer.isYes() || p.smallerRelation)) {
        if (auto loop = p.evaluationLoop())
            answer = std::move(*loop);
        else
            answer = p.innermost ? solve(*p.innermost) : Answer::MAYBE();
    }
    // The problem proved is not the one the file states.
    if (p.pairsLeftOut) return {Answer::MAYBE(), ""};
    // A NO for a relation with more steps (the rules without their conditions or strategy) says
    // nothing of the input's own.
    if (p.largerRelation && answer.isNo()) return {Answer::MAYBE(), ""};
    // Nor does a YES for a relation with fewer (an identity or a condition type left out).
    if (p.smallerRelation && answer.isYes()) return {Answer::MAYBE(), ""};
    // A loop of all the rules together may take all but finitely many of its steps with weak
    // rules, and then it is no infinite chain of the relative problem.
    if (p.weakRules && answer.isNo()) return {Answer::MAYBE(), std::string(weakRulesRemark)};
    if (!answer.isMaybe()) requirePrintedPositions(p);  // The proof text shows the problem.
    return {std::move(answer), ""};
}

// ---------------------------------------------------------------------------------------------
// The run

namespace {

void writeOut(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// "NAME: out of memory" in one write, from a buffer on the stack.
void writeOutOfMemory(const std::string& name) noexcept {
    std::fflush(stderr);
    support::writeProgramLine(name.c_str(), ": out of memory\n");
}

void runJobs(const std::string& name, std::span<const std::string> args) {
    ParsedOptions parsed = parseOptions(name, args, armTimeLimit);
    const Opt& opt = parsed.opt;
    std::string text = opt.optInput();
    ReadProblem problem = autoparse(opt.optName)(text);
    if (opt.optCanonical || opt.optCOPS) {
        std::string out = opt.optCanonical ? canonicalJob(problem) : copsJob(problem);
        claimOutput();
        writeOut(stdout, out);
        return;
    }
    ProofOutcome outcome = proofJob(problem);
    opt.optOutput(opt.optFormat, packProblem(problem.problem), outcome.answer);
    // The output is claimed by now: the time limit no longer cuts in.
    if (!outcome.remark.empty()) writeOut(stdout, outcome.remark);
}

}  // namespace

int run(int argc, const char* const* argv) {
    const std::string name = support::invocationName(argc > 0 ? argv[0] : "corvane");
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    support::installTerminationCleanup();
    int code = 0;
    std::string errorText;
    bool outOfMemory = false;
    try {
        support::outOfMemoryCaughtInMain();
        support::runOnLargeStack([&] {
            try {
                runJobs(name, args);
            } catch (const support::RunEnd& end) {
                claimOutput();
                writeOut(stdout, end.outputText);
                errorText = end.errorText;
                code = end.exitCode;
            } catch (const support::FatalError& e) {
                claimOutput();
                errorText = name + ": " + e.what() + "\n";
                code = 1;
            }
        });
    } catch (const std::bad_alloc&) {
        // The line is written without asking for memory: the memory may not be back yet.
        claimOutput();
        outOfMemory = true;
        code = 1;
    } catch (const std::exception& e) {
        claimOutput();
        errorText = name + ": internal error: " + e.what() + "\n";
        code = 1;
    } catch (...) {
        claimOutput();
        errorText = name + ": internal error\n";
        code = 1;
    }
    std::fflush(stdout);
    if (outOfMemory) writeOutOfMemory(name);
    else writeOut(stderr, errorText);
    return code;
}

}  // namespace corvane::cli
