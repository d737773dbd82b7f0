// sindralNIA: reads an SMT-LIB 2 script (command by command) or an SMT-LIB 1 benchmark (whole)
// and answers it.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

#include "sindral/SMTLIB/SMTLIBSolver.hpp"
#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/Driver/Check.hpp"
#include "sindral/SMTLIB/Parser.hpp"
#include "support/Fatal.hpp"
#include "support/GetOpt.hpp"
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

// The options, one row each: its row of the option facility and where its value goes in the
// settings. A word names an option when it is "-" or "--" and then a name exactly, and only the
// first word naming an option counts: its value is the next word, whatever it looks like, and an
// option whose value would lie past the last word counts as not given. Other words are ignored.
struct Option {
    support::OptDescr descr;
    void (*apply)(Settings& settings, const std::string& value);
};

support::OptDescr valued(const char* name, const char* placeholder) {
    return {name, "", {name}, support::ArgDescr::required(placeholder), ""};
}
support::OptDescr flag(const char* name) { return {name, "", {name}, support::ArgDescr::none(), ""}; }
void method(Settings& s, NonlinearMethod m) {
    s.nonlinear = m;
    ++s.nonlinearMethodsGiven;
}

const Option options[] = {
    {valued("file", "file"),       [](Settings& s, const std::string& v) { s.file = v; }},
    {valued("smtlib", "version"),  [](Settings& s, const std::string& v) { s.smtlib = leadingInt(v); }},
    {valued("tlimit", "seconds"),  [](Settings& s, const std::string& v) { s.timeLimit = leadingInt(v); }},
    {valued("model", "fileName"),  [](Settings& s, const std::string& v) { s.model = v; }},
    {valued("success", "bool"),    [](Settings& s, const std::string& v) { if (v == "false") s.success = false; }},
    {valued("eaFarkas", "bool"),   [](Settings& s, const std::string& v) { if (v == "false") s.farkas = false; }},
    {flag("nia_cores"),            [](Settings& s, const std::string&) { method(s, NonlinearMethod::Cores); }},
    {flag("nia_omt"),              [](Settings& s, const std::string&) { method(s, NonlinearMethod::OMT); }},
    {flag("nia_maxsmt_jumping"),   [](Settings& s, const std::string&) { method(s, NonlinearMethod::MaxSMTJumping); }},
    {flag("nia_maxsmt"),           [](Settings& s, const std::string&) { method(s, NonlinearMethod::MaxSMT); }},
};

bool names(const std::string& word, const std::string& name) {
    if (word.empty() || word[0] != '-') return false;
    std::size_t start = word.size() > 1 && word[1] == '-' ? 2 : 1;
    return word.compare(start, std::string::npos, name) == 0;
}

// The settings of the words (the program name left out). The facility is handed each option once,
// at its first naming word, in its own spelling "--name[=value]".
Settings readSettings(const std::vector<std::string>& words) {
    std::vector<support::OptDescr> table;
    for (const Option& o : options) table.push_back(o.descr);
    std::vector<bool> seen(table.size(), false);
    std::vector<std::string> args;
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (std::size_t r = 0; r < table.size(); ++r) {
            const std::string& name = table[r].longNames.front();
            if (seen[r] || !names(words[i], name)) continue;
            seen[r] = true;
            if (table[r].arg.kind == support::ArgKind::None) args.push_back("--" + name);
            else if (i + 1 < words.size()) args.push_back("--" + name + "=" + words[i + 1]);
        }
    }
    Settings settings;
    for (const support::OptionFound& f : support::getOpt(support::ArgOrder::Permute, table, args).options)
        options[f.index].apply(settings, f.value.value_or(""));
    return settings;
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

// The exit code of a run whose model file could not be written: that of an error response.
constexpr int modelFileFailure = 10;

int weightOf(const TermsDB& db, Term t) {
    for (int i = 0; i < db.numberAttributes(t); ++i) {
        const Attribute& a = *db.ithAttribute(t, i);
        if (a.keyword == ":weight") return a.value ? leadingInt(a.value->text) : 0;
    }
    return 0;
}

// Writes the model file of -model through write; false, with a message naming the file on the
// error stream, when the file cannot be opened or written.
template <typename Write>
bool writeModelFile(const std::string& path, Write write) {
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

int smtlib2Road(std::istream& in, const Settings& settings) {
    SMTLIBSolver solver(std::cout, std::cerr, settings);
    if (settings.timeLimit != 0) solver.setHardTimeLimit(settings.timeLimit);
    if (!settings.success) solver.setHardNoSuccess();
    if (!settings.farkas) solver.setEquationsRoute();
    smtlib2_parse(in, solver);
    if (settings.model && solver.getMode() == SMTLIBSolver::SatMode &&
        !writeModelFile(*settings.model, [&](std::ostream& file) { solver.printModelReadable(file); }))
        return modelFileFailure;
    return 1;
}

int smtlib1Road(std::istream& in, const Settings& settings) {
    const int timeLimit = settings.timeLimit;
    InfoSMTLIB info;
    TermsDB db;
    ArithmeticSolver solver(settings);
    std::vector<Term> formulas;
    if (smtlib1_parse(in, std::cout, db, formulas, info) == 2) return 10;   // Malformed: no answer.
    std::vector<WeightedFormula> weighted;
    for (Term t : formulas) weighted.push_back({t, weightOf(db, t)});
    bool linear = logic::isLinear(db.getLogic());
    CheckRoute route = checkRoute(db, weighted);
    if (route != CheckRoute::Linear && route != CheckRoute::Nonlinear) {
        std::cout << "Logic not supported" << std::endl;
        return 1;
    }
    Answer a = solveByRoute(solver, db, route, weighted, timeLimit, 0);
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

int run(int argc, char** argv) {
    std::string program = argc > 0 ? argv[0] : "sindralNIA";
    std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    if (words.size() == 1) {
        const std::string& w = words[0];
        if (w == "-help" || w == "-h" || w == "--help" || w == "--h") {
            printFormat(program);
            return 0;
        }
    }
    const Settings settings = readSettings(words);
    if (settings.smtlib != 1 && settings.smtlib != 2) {
        printFormat(program);
        return 3;
    }
    if (settings.nonlinearMethodsGiven > 1) {
        std::cout << "Nia can only be solved with one method" << std::endl;
        return 3;
    }
    const std::optional<std::string>& file = settings.file;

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
    int code = settings.smtlib == 1 ? smtlib1Road(in, settings) : smtlib2Road(in, settings);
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
    } catch (const support::RunEnd& e) {
        std::cout << e.outputText << std::flush;
        std::cerr << e.errorText << std::flush;
        code = e.exitCode;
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
