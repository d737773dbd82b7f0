#include "quarm/Interface/Main.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <new>
#include <mutex>
#include <condition_variable>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "constraint/Formula/PreSolver.hpp"
#include "quarm/Constraint/Output/Report.hpp"
#include "quarm/Interface/CLI.hpp"
#include "quarm/Parser/Configuration/Parser.hpp"
#include "quarm/Parser/Module/TreeRePair.hpp"
#include "quarm/Parser/PROP/TRS/Parser.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "support/Memory.hpp"
#include "support/Process.hpp"
#include "support/Stop.hpp"

namespace quarm {

namespace {

constexpr rlim_t heapCap = rlim_t{1000} << 20;

// A solver that keeps its share of the limit answers by itself at that share, which is rounded up
// to whole seconds and counted in processor time; one still running this long after the run's
// limit did not keep it and is stopped.
constexpr std::chrono::seconds solverGrace{1};

void capHeap() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    struct rlimit limit;
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > heapCap)) {
        limit.rlim_cur = heapCap;
        setrlimit(RLIMIT_DATA, &limit);
    }
#endif
}

// The limit of quarm's own phases (reading the module, making the constraints and the script),
// counted in processor time as the solver's share is: a watcher reads the clock every few
// milliseconds and, once the run has used its seconds, asks the work to stop. The phases notice
// at their natural boundaries (support::throwIfStopped) and unwind with support::Stopped. The
// watcher ends when the solver is about to start, so the solver keeps its share and its
// wall-clock deadline as they were. Without a thread for the watcher (its stack beyond a low
// cap) the phases run unlimited.
class PhaseLimit {
public:
    explicit PhaseLimit(std::int64_t seconds) {
        try {
            watcher_ = std::jthread([this, seconds](std::stop_token end) { watch(end, static_cast<double>(seconds)); });
        } catch (const std::system_error&) {
        }
    }
    ~PhaseLimit() { end(); }
    PhaseLimit(const PhaseLimit&) = delete;
    PhaseLimit& operator=(const PhaseLimit&) = delete;

    std::stop_token token() const { return source_.get_token(); }
    void end() {
        if (!watcher_.joinable()) return;
        watcher_.request_stop();
        watcher_.join();
    }

private:
    std::stop_source source_;
    std::jthread watcher_;

    void watch(std::stop_token end, double seconds) {
        // Signals are the main thread's to take: the run's cleanup on a termination runs there.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        std::mutex m;
        std::condition_variable_any wake;
        std::unique_lock lock(m);
        while (!end.stop_requested()) {
            if (static_cast<double>(std::clock()) / CLOCKS_PER_SEC >= seconds) {
                source_.request_stop();
                return;
            }
            wake.wait_for(lock, end, std::chrono::milliseconds(5), [] { return false; });
        }
    }
};

// The report as far as it is made. It is written when the run ends: whole after the report, up
// to the failure after an error, and not at all when memory runs out, since a report cut short
// there is no answer.
std::string& reportSoFar() {
    static std::string text;
    return text;
}

// One piece of the report: its text and a line feed.
void piece(const std::string& text) {
    reportSoFar().append(text).push_back('\n');
}

void writeReport() {
    std::string& text = reportSoFar();
    std::cout << text << std::flush;
    std::string().swap(text);
}

void dropReport() noexcept { std::string().swap(reportSoFar()); }

RelationType relationType(const std::string& text) {
    if (text == "EQU") return RelationType::EQU;
    if (text == "GR") return RelationType::GR;
    if (text == "GRE") return RelationType::GRE;
    if (text == "AUTO") return RelationType::AUTO;
    support::fatal("Main", "Arrows can only be interpreted as GRE, GR, EQU or AUTO.");
}

std::string presetLine(const std::vector<conf::Preset>& presets) {
    std::vector<support::Doc> pairs;
    for (const auto& [name, value] : presets)
        pairs.push_back(support::parens(support::fsep({support::text(support::parse::showStringLiteral(name)) + support::comma(), support::integer(value)})));
    return support::render(support::hcat(std::move(pairs)));
}

// The report up to its results: the two input files.
void reportInputs(const std::string& moduleText, const std::string& propertyText) {
    piece("\nModel Results\n");
    piece("\nSystem:\n");
    piece(moduleText);
    piece("\nProperty:\n");
    piece(propertyText);
    piece("\nResults:\n");
}

constexpr const char* timeOutResult = "\nUnable to find a model. Reason: timeout.";

// The run from the module on: its phases under the limit, when there is one, until the solver
// starts; the report after.
int solveAndReport(const cli::Opt& opt, const std::string& moduleText, const std::string& propertyText,
                   const std::vector<conf::Preset>& presets, std::chrono::steady_clock::time_point started,
                   std::int64_t seconds, PhaseLimit* limit) {
    std::optional<support::StopScope> limited;
    if (limit) limited.emplace(limit->token());
    MProblem problem = cli::autoparse(opt.optName, opt.optWithPredMods, moduleText);
    const Theory& theory = theoryOf(problem);
    if (opt.optExperimental) reportSoFar() += maude::digramStatistics(theory);

    std::optional<constraint::Solver> solver = constraint::readSolverOption(opt.optSolver);
    if (!solver) support::fatal("Main", "Only Sindral, Z3 and Yices solvers allowed.");

    // The property is parsed before the settings are consulted.
    auto parsed = prop::propParser(prop::theoryInfixOps(theory), propertyText);
    if (auto* e = std::get_if<support::parse::ParseError>(&parsed)) support::fatal("Main", e->show());

    Interpretation settings;
    settings.iRelations = {{Relation::Arrow, relationType(opt.optIntArrow)}, {Relation::ArrowStar, relationType(opt.optIntArrowStar)}};
    settings.iType = InterpType::Linear;
    settings.iDomain = InterpDomain{opt.optns, opt.optms, opt.optNf, opt.optmc, opt.optmP, opt.optNP,
                                    opt.optBound ? std::optional<std::int64_t>(-*opt.optBound) : std::nullopt, opt.optBound};
    settings.reflRules = opt.optRefl;
    settings.tranRules = opt.optTran;
    settings.congRules = opt.optCong;
    settings.replRules = opt.optRepl;
    settings.predSymbols = opt.optWithPredMods;
    settings.inputConf = presets;

    auto read = prop::propParserTransform(mkMau(theory), settings, propertyText, axiomsOf(problem));
    if (auto* e = std::get_if<support::parse::ParseError>(&read)) support::fatal("Main", e->show());
    const auto& record = std::get<CCodeGenConstraint>(read);

    // The limit holds for the whole run: the solver gets what is left of it once the constraints
    // and the script are made (they are made on demand, inside the solving), counted in processor
    // time as the solver counts its own. That limit alone does not hold the run: sindralNIA does
    // not count its reading of the script, which takes seconds for a large one. So the solver is
    // also stopped on the wall clock, at the run's deadline.
    std::function<std::int64_t()> left = [seconds, limit] {
        if (limit) limit->end();
        return solverSeconds(seconds, static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
    };
    auto result = constraint::solveSMTLIB(constraint::CCodeSolving<constraint::Poly>{}, opt.optBound, left,
                                          started + std::chrono::seconds(seconds) + solverGrace, *solver, 2, getConstraint(record));
    limited.reset();
    // A solver that failed, was killed or answered what cannot be read leaves the question open:
    // that is an error of the run, never a report that no model exists.
    if (!result.model && result.answer == constraint::Answer::Unknown && !result.trouble.empty())
        throw support::FatalError(result.trouble);

    // The three interpretation sections: the configured shapes alone (no model), or the model's.
    auto interpretations = [&](bool configured, const constraint::SolverModel& model) {
        piece("\nDomains:\n");
        report::Sets sets = report::reportSets(theory, record.property, opt.optRefl, opt.optTran, opt.optCong, opt.optWithPredMods);
        piece(report::domainText(configured, model, sets, record));
        piece("\nFunction Interpretations:\n");
        piece(report::functionText(theory, settings, configured, model, sets));
        piece("\nPredicate Interpretations:\n");
        piece(report::predicateText(theory, settings, configured, model, sets));
        return 0;
    };
    if (opt.optConfInterps) return interpretations(true, constraint::SolverModel{});
    reportInputs(moduleText, propertyText);
    if (!result.model) {
        switch (result.answer) {
        case constraint::Answer::Unsat: piece("\nUnable to find a model. Reason: the problem is unsatisfiable in the domain of |N."); break;
        case constraint::Answer::Timeout: piece(timeOutResult); break;
        default: piece("\nUnable to find a model.");
        }
        return 0;
    }
    return interpretations(false, report::printedModel(constraint::solverModel(result)));
}

int run(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto [opt, plain] = cli::parseOptions(support::invocationName(argc > 0 ? argv[0] : "quarm"), args);
    std::string moduleText = opt.optInput();
    std::string propertyText = opt.optPropInput();
    std::optional<std::string> presetText = opt.optInConfInterps();

    piece(presetText ? *presetText : "");
    auto presets = conf::confParser(presetText ? *presetText : "");
    piece(presetLine(presets));

    // A phase that reaches the limit ends the run with the report of a solver that ran out. The
    // generated interpretations of --conf are printed whatever the solver answers, so there the
    // phases run unlimited, as the solver keeps its share.
    std::int64_t seconds = opt.optTimeout && *opt.optTimeout >= 1 && *opt.optTimeout <= 300 ? *opt.optTimeout : 300;
    std::optional<PhaseLimit> limit;
    if (!opt.optConfInterps) limit.emplace(seconds);
    try {
        return solveAndReport(opt, moduleText, propertyText, presets, started, seconds, limit ? &*limit : nullptr);
    } catch (const support::Stopped&) {
        reportInputs(moduleText, propertyText);
        piece(timeOutResult);
        return 0;
    }
}

}  // namespace

std::array<char, 160> outOfMemoryLine(const support::MemoryLimits& caps) {
    // A cap in whole MB where it is one, else in KB (ulimit counts KB).
    auto amount = [](std::size_t bytes, char* to, std::size_t room) {
        if (bytes % (std::size_t{1} << 20) == 0) std::snprintf(to, room, "%zu MB", bytes >> 20);
        else std::snprintf(to, room, "%zu KB", bytes >> 10);
    };
    char heap[40], space[40];
    amount(caps.data, heap, sizeof heap);
    amount(caps.addressSpace, space, sizeof space);
    std::array<char, 160> line{};
    // The heap is a part of the address space: under a lower cap on the address space the heap's
    // cap is never the one reached.
    if (caps.data == SIZE_MAX && caps.addressSpace == SIZE_MAX)
        std::snprintf(line.data(), line.size(), "quarm: out of memory\n");
    else if (caps.addressSpace == SIZE_MAX)
        std::snprintf(line.data(), line.size(), "quarm: out of memory (the heap is capped at %s)\n", heap);
    else if (caps.data == SIZE_MAX || caps.addressSpace < caps.data)
        std::snprintf(line.data(), line.size(), "quarm: out of memory (the address space is capped at %s)\n", space);
    else
        std::snprintf(line.data(), line.size(), "quarm: out of memory (the heap is capped at %s, the address space at %s)\n", heap, space);
    return line;
}

const char* outOfMemoryLineNow() noexcept {
    // Constant-initialised, so the static initialisation may fill it before this file's own.
    static std::array<char, 160> line{};
    line = outOfMemoryLine(support::memoryLimits());
    return line.data();
}

std::int64_t solverSeconds(std::int64_t seconds, double spent) {
    double left = std::ceil(static_cast<double>(seconds) - spent);
    return left >= 1 ? static_cast<std::int64_t>(left) : 1;
}

int runQuarm(int argc, char** argv) {
    capHeap();
    support::setOutOfMemoryEnd(outOfMemoryLineNow(), 1);
    // A run that reaches the cap unwinds with the cap reached: the solver's folder is removed and
    // the formulas are freed then, and both may need a little memory, which a reserve of 4 MiB,
    // given back at the first allocation that fails, leaves them. It is never touched, so it costs
    // no resident memory.
    support::outOfMemoryCaughtInMain(std::size_t{4} << 20);
    // A run ended by a signal still ends its solver and removes the solver's files.
    support::installTerminationCleanup();
    try {
        const int code = run(argc, argv);
        writeReport();
        return code;
    } catch (const support::RunEnd& e) {
        writeReport();
        std::cerr << e.errorText << std::flush;
        return e.exitCode;
    } catch (const support::FatalError& e) {
        writeReport();
        std::cerr << e.what() << '\n' << std::flush;
        return 1;
    } catch (const std::bad_alloc&) {
        dropReport();
        std::cout << std::flush;
        const auto line = outOfMemoryLine(support::memoryLimits());
        std::cerr << line.data() << std::flush;
        return 1;
    }
}

}  // namespace quarm
