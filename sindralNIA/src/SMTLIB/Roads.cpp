#include "sindral/SMTLIB/Roads.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/Driver/Check.hpp"
#include "sindral/SMTLIB/MemoryPhase.hpp"
#include "sindral/SMTLIB/Parser.hpp"
#include "sindral/SMTLIB/SMTLIBSolver.hpp"
#include "support/Fatal.hpp"

namespace sindral {

namespace {

// The exit code of a run whose model file could not be written: that of an error response.
constexpr int modelFileFailure = 10;

// Writes the model file of -model through write; false, with a message naming the file on the
// error stream, when the file cannot be opened or written.
template <typename Write>
bool writeModelFile(const std::string& path, Write write) {
    MemoryPhase phase(writingOutOfMemory);
    errno = 0;
    std::ofstream file(path, std::ios::trunc);
    if (file) {
        write(file);
        file.close();
    }
    if (file) return true;
    std::cout.flush();
    std::cerr << "Cannot write the model file \"" << path << "\"";
    if (errno != 0) std::cerr << ": " << std::strerror(errno);
    std::cerr << std::endl;
    return false;
}

// What a run builds is left to the end of the process, which comes right after the run: freeing
// a large linearisation piece by piece may take longer than its answer did. The pointer keeps it
// reachable to the end.
template <typename T, typename... Args>
T& leftToTheEnd(Args&&... args) {
    static T* kept = nullptr;
    kept = new T(std::forward<Args>(args)...);
    return *kept;
}

}  // namespace

int answerScript(std::istream& in, const Settings& settings) {
    SMTLIBSolver& solver = leftToTheEnd<SMTLIBSolver>(std::cout, std::cerr, settings);
    if (settings.timeLimit != 0) solver.setHardTimeLimit(settings.timeLimit);
    if (!settings.success) solver.setHardNoSuccess();
    if (!settings.farkas) solver.setEquationsRoute();
    smtlib2_parse(in, solver);
    if (settings.model && solver.getMode() == SMTLIBSolver::SatMode &&
        !writeModelFile(*settings.model, [&](std::ostream& file) { solver.printModelReadable(file); }))
        return modelFileFailure;
    return 1;
}

int answerBenchmark(std::istream& in, const Settings& settings) {
    const int timeLimit = settings.timeLimit;
    InfoSMTLIB info;
    TermsDB& db = leftToTheEnd<TermsDB>();
    ArithmeticSolver& solver = leftToTheEnd<ArithmeticSolver>(settings);
    // The weights come with the formulas: read back from the terms' attributes, a weighted
    // assumption would make every formula of the same text soft, a hard one too.
    std::vector<WeightedFormula> weighted;
    if (smtlib1_parse(in, std::cout, db, weighted, info) == 2) return 10;   // Malformed: no answer.
    bool linear = logic::isLinear(db.getLogic());
    CheckRoute route = checkRoute(db, weighted);
    if (route != CheckRoute::Linear && route != CheckRoute::Nonlinear) {
        std::cout << "Logic not supported" << std::endl;
        return 1;
    }
    Answer a = [&] {
        MemoryPhase phase(checkingOutOfMemory);
        return solveByRoute(solver, db, route, weighted, timeLimit, 0);
    }();
    // A benchmark that was not read whole is never answered "sat": what was read may be
    // satisfiable while the benchmark is not.
    bool sat = a.isSat() && !info.incomplete;
    std::cout << (a.isUnsat() ? "unsat" : sat ? "sat" : "unknown") << std::endl;
    bool written = true;
    if (settings.model && sat) {
        written = writeModelFile(*settings.model, [&](std::ostream& file) {
            for (const std::string& name : info.declaredNames) {
                // Numerals and rationals may be declared too; they stand for their own value.
                // Functions with arguments and refused declarations have no value to write.
                bool number = TermsDB::isNumeral(name) || TermsDB::isRational(name);
                if (!number && db.signature(db.string2code(name)).size() != 1) continue;
                Term t = db.addTerm(name);
                std::string value = db.sortOfTerm(t) == sort::Bool ? solver.evaluateFormula(t)
                                                                    : solver.evaluateNumericTerm(t);
                file << "( " << name << " " << value << " )\n";
            }
        });
    }
    if (linear) solver.printStatistics(std::cout);
    std::cout.flush();
    return written ? 1 : modelFileFailure;
}

int endOfRun(const std::exception_ptr& end) {
    try {
        std::rethrow_exception(end);
    } catch (const support::RunEnd& e) {
        std::cout << e.outputText << std::flush;
        std::cerr << e.errorText << std::flush;
        return e.exitCode;
    } catch (const support::FatalError& e) {
        // The solver's own fatal conditions are reported on the response stream, as its answers are.
        std::cout << e.what() << std::endl;
        return 1;
    } catch (const InputReadFailure&) {
        std::cout.flush();
        std::cerr << "input in flex scanner failed" << std::endl;
        return 2;
    } catch (const std::bad_alloc&) {
        // The line names the phase the memory ran out in; what the phases before answered is out.
        std::cout.flush();
        std::cerr << support::outOfMemoryLine() << std::flush;
        return support::outOfMemoryExitCode();
    }
}

}  // namespace sindral
