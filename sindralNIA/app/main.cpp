// sindralNIA: reads an SMT-LIB 2 script (command by command) or an SMT-LIB 1 benchmark (whole)
// and answers it.

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

#include "sindral/Terms/Exit.hpp"
#include "sindral/SMTLIB/SMTLIBSolver.hpp"
#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/SMTLIB/Parser.hpp"
#include "support/Fatal.hpp"
#include "support/Process.hpp"

namespace {

using namespace sindral;

struct ReadFailure {};

// Input from a file descriptor that reports read failures instead of taking them for the end.
class FdStreamBuf : public std::streambuf {
public:
    explicit FdStreamBuf(int fd) : fd_(fd) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        ssize_t n;
        do n = ::read(fd_, buffer_, sizeof buffer_);
        while (n < 0 && errno == EINTR);
        if (n < 0) throw ReadFailure{};
        if (n == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd_;
    char buffer_[1 << 16];
};

class CommandLine {
public:
    CommandLine(int argc, char** argv) : words_(argv + 1, argv + argc) {}

    std::size_t size() const { return words_.size(); }
    const std::string& word(std::size_t i) const { return words_[i]; }

    // The first occurrence of "-name" (or "--name") counts; a value is the next word, whatever it
    // looks like, and an option with a value that is the last word counts as not given.
    std::optional<std::string> value(const std::string& name) const {
        for (std::size_t i = 0; i < words_.size(); ++i) {
            if (!names(words_[i], name)) continue;
            if (i + 1 < words_.size()) return words_[i + 1];
            return std::nullopt;
        }
        return std::nullopt;
    }
    bool flag(const std::string& name) const {
        for (const auto& w : words_) if (names(w, name)) return true;
        return false;
    }

private:
    std::vector<std::string> words_;

    static bool names(const std::string& word, const std::string& name) {
        if (word.empty() || word[0] != '-') return false;
        std::size_t start = word.size() > 1 && word[1] == '-' ? 2 : 1;
        return word.compare(start, std::string::npos, name) == 0;
    }
};

// A decimal int as atoi reads one: blanks, a sign, the leading digits; 0 without digits.
int leadingInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace((unsigned char)text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && std::isdigit((unsigned char)text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > 2147483648LL) v = 2147483648LL;
    }
    v = negative ? -v : v;
    if (v > 2147483647LL) v = 2147483647LL;
    return int(v);
}

void printFormat(const std::string& program) {
    static const char* const lines[] = {
        " [this allows the user to enter the script from keyboard]",
        " < file.smt2",
        " -file file.smt2",
        " -file file.smt -smtlib 1",
        " -file file.smt2 -smtlib 2 [default]",
        " -file file.smt -tlimit 20 [this is 20 seconds]",
        " -file file.smt -model fileName [model will be written to file 'fileName']",
        " -file file.smt -success false [does not print success as response to commands]",
        " -file file.smt -eaFarkas false [exists-forall formulas are solved by the route of equations]",
        " -file file.smt2 -nia_cores [solves nia using cores]",
        " -file file.smt2 -nia_omt [solves nia using OMT]",
        " -file file.smt2 -nia_maxsmt_jumping [solves nia using non incremental maxSMT]",
        " -file file.smt2 -nia_maxsmt [solves nia using incremental maxSMT, which is the default]",
    };
    for (const char* l : lines) std::cout << "example: " << program << l << "\n";
    std::cout.flush();
}

int weightOf(const TermsDB& db, Term t) {
    for (int i = 0; i < db.numberAttributes(t); ++i) {
        const Attribute& a = *db.ithAttribute(t, i);
        if (a.keyword == ":weight") return a.value ? leadingInt(a.value->text) : 0;
    }
    return 0;
}

int smtlib2Road(std::istream& in, int timeLimit, const CommandLine& cl) {
    SMTLIBSolver solver(std::cout, std::cerr);
    if (timeLimit != 0) solver.setHardTimeLimit(timeLimit);
    if (cl.value("success") == "false") solver.setHardNoSuccess();
    if (cl.value("eaFarkas") == "false") solver.setEquationsRoute();
    smtlib2_parse(in, solver);
    std::optional<std::string> model = cl.value("model");
    if (model && solver.getMode() == SMTLIBSolver::SatMode) {
        std::ofstream file(*model, std::ios::trunc);
        if (file) solver.printModelReadable(file);
    }
    return 1;
}

int smtlib1Road(std::istream& in, int timeLimit, const CommandLine& cl) {
    InfoSMTLIB info;
    TermsDB db;
    ArithmeticSolver solver;
    std::vector<Term> formulas;
    if (smtlib1_parse(in, std::cout, db, formulas, info) == 2) return 10;   // Malformed: no answer.
    std::vector<WeightedFormula> weighted;
    for (Term t : formulas) weighted.push_back({t, weightOf(db, t)});
    int l = db.getLogic();
    Answer a;
    bool linear = logic::isLinear(l);
    if (linear) a = solver.solveLinear(db, weighted, timeLimit, 0);
    else if (logic::of(l).check == logic::Check::Nonlinear) a = solver.solveNonLinear(db, weighted, timeLimit);
    else {
        std::cout << "Logic not supported" << std::endl;
        return 1;
    }
    // A benchmark that was not read whole is never answered "sat": what was read may be
    // satisfiable while the benchmark is not.
    bool sat = a.isSat() && !info.incomplete;
    std::cout << (a.isUnsat() ? "unsat" : sat ? "sat" : "unknown") << std::endl;
    std::optional<std::string> model = cl.value("model");
    if (model && sat) {
        std::ofstream file(*model, std::ios::trunc);
        if (file) {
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
        }
    }
    if (linear) solver.printStatistics(std::cout);
    std::cout.flush();
    return 1;
}

int run(int argc, char** argv) {
    std::string program = argc > 0 ? argv[0] : "sindralNIA";
    CommandLine cl(argc, argv);
    if (cl.size() == 1) {
        const std::string& w = cl.word(0);
        if (w == "-help" || w == "-h" || w == "--help" || w == "--h") {
            printFormat(program);
            return 0;
        }
    }
    std::optional<std::string> file = cl.value("file");
    int version = 2;
    if (auto v = cl.value("smtlib")) {
        version = leadingInt(*v);
        if (version != 1 && version != 2) {
            printFormat(program);
            return 3;
        }
    }
    int timeLimit = 20;
    if (auto t = cl.value("tlimit")) timeLimit = leadingInt(*t);
    int methods = int(cl.flag("nia_cores")) + int(cl.flag("nia_omt")) + int(cl.flag("nia_maxsmt")) +
                  int(cl.flag("nia_maxsmt_jumping"));
    if (methods > 1) {
        std::cout << "Nia can only be solved with one method" << std::endl;
        return 3;
    }
    if (cl.flag("nia_cores")) cores = true;
    else if (cl.flag("nia_omt")) OMT = true;
    else if (cl.flag("nia_maxsmt_jumping")) incremental_nia_solving = false;

    int fd = 0;
    if (file) {
        fd = ::open(file->c_str(), O_RDONLY);
        if (fd < 0) {
            std::cout << "File: \"" << *file << "\" does not exist" << std::endl;
            return 4;
        }
    }
    FdStreamBuf buffer(fd);
    std::istream in(&buffer);
    int code = version == 1 ? smtlib1Road(in, timeLimit, cl) : smtlib2Road(in, timeLimit, cl);
    if (fd != 0) ::close(fd);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // A run ended by a signal still removes its proof-trace folder.
    support::installTerminationCleanup();
    int code;
    try {
        code = run(argc, argv);
    } catch (const ProgramExit& e) {
        code = e.code;
    } catch (const support::FatalError& e) {
        // The solver's own fatal conditions are reported on the response stream, as its answers are.
        std::cout << e.what() << std::endl;
        code = 1;
    } catch (const ReadFailure&) {
        std::cout.flush();
        std::cerr << "input in flex scanner failed" << std::endl;
        code = 2;
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "out of dynamic memory while reading the input" << std::endl;
        code = 2;
    }
    std::cout.flush();
    std::cerr.flush();
    return code;
}
