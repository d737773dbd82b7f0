// sindralNIA: reads an SMT-LIB 2 script (command by command) or an SMT-LIB 1 benchmark (whole)
// and answers it. Here: the command line and the input stream; the roads are the SMT-LIB layer's.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

#include "sindral/SMTLIB/MemoryPhase.hpp"
#include "sindral/SMTLIB/Roads.hpp"
#include "support/GmpMemory.hpp"
#include "support/GetOpt.hpp"
#include "support/Process.hpp"
#include "support/Memory.hpp"
#include "support/StandardOutput.hpp"
#include "support/TempFile.hpp"

namespace {
using namespace sindral;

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
        if (n < 0) throw InputReadFailure{};
        if (n == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(*gptr());
    }
private:
    int fd_; char buffer_[1 << 16];
};

// The file of -file opened for reading, or minus the reason it cannot be.
int openInput(const std::string& path) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? -errno : fd;
}

// The options, one row of the option facility each, with where the value goes in the settings.
// A word names an option when it is "-" or "--" and then the name exactly; only the first naming
// word counts, its value is the next word whatever it looks like, and an option whose value would
// lie past the last word counts as not given. Other words are ignored.
struct Option { support::OptDescr row; void (*apply)(Settings&, const std::string&); };
support::OptDescr row(const char* name, const char* value) {
    return {name, "", {name}, value ? support::ArgDescr::required(value) : support::ArgDescr::none(), ""};
}
template <NonlinearMethod M> void method(Settings& s, const std::string&) { s.nonlinear = M; ++s.nonlinearMethodsGiven; }
const Option options[] = {
    {row("file", "file"), [](Settings& s, const std::string& v) { s.file = v; }},
    {row("smtlib", "version"), [](Settings& s, const std::string& v) { s.smtlib = leadingInt(v); }},
    {row("tlimit", "seconds"), [](Settings& s, const std::string& v) { s.timeLimit = leadingInt(v); }},
    {row("model", "fileName"), [](Settings& s, const std::string& v) { s.model = v; }},
    {row("success", "bool"), [](Settings& s, const std::string& v) { s.success = s.success && v != "false"; }},
    {row("eaFarkas", "bool"), [](Settings& s, const std::string& v) { s.farkas = s.farkas && v != "false"; }},
    {row("nia_cores", nullptr), method<NonlinearMethod::Cores>}, {row("nia_omt", nullptr), method<NonlinearMethod::OMT>},
    {row("nia_maxsmt_jumping", nullptr), method<NonlinearMethod::MaxSMTJumping>},
    {row("nia_maxsmt", nullptr), method<NonlinearMethod::MaxSMT>},
};

// The facility is handed each option once, at its first naming word, as "--name[=value]".
Settings readSettings(const std::vector<std::string>& words) {
    std::vector<support::OptDescr> table;
    std::vector<std::string> args;
    for (const Option& o : options) {
        table.push_back(o.row);
        const std::string& name = o.row.longNames.front();
        auto at = std::find_if(words.begin(), words.end(), [&](const std::string& w) {
            return w.size() > 1 && w[0] == '-' && w.compare(w[1] == '-' ? 2 : 1, std::string::npos, name) == 0;
        });
        if (at == words.end()) continue;
        if (o.row.arg.kind == support::ArgKind::None) args.push_back("--" + name);
        else if (at + 1 != words.end()) args.push_back("--" + name + "=" + *(at + 1));
    }
    Settings settings;
    for (const support::OptionFound& f : support::getOpt(support::ArgOrder::Permute, table, args).options)
        options[f.index].apply(settings, f.value.value_or(""));
    return settings;
}

// The help text: one example command line per line.
constexpr const char* examples[] = {
    " [this allows the user to enter the script from keyboard]", " < file.smt2", " -file file.smt2",
    " -file file.smt -smtlib 1", " -file file.smt2 -smtlib 2 [default]", " -file file.smt -tlimit 20 [this is 20 seconds]",
    " -file file.smt -model fileName [model will be written to file 'fileName']",
    " -file file.smt -success false [does not print success as response to commands]",
    " -file file.smt -eaFarkas false [exists-forall formulas are solved by the route of equations]",
    " -file file.smt2 -nia_cores [solves nia using cores]", " -file file.smt2 -nia_omt [solves nia using OMT]",
    " -file file.smt2 -nia_maxsmt_jumping [solves nia using non incremental maxSMT]",
    " -file file.smt2 -nia_maxsmt [solves nia using incremental maxSMT, which is the default]"};
void printFormat(const std::string& program) {
    for (const char* line : examples) std::cout << "example: " << program << line << "\n";
    std::cout.flush();
}

int run(int argc, char** argv) {
    std::string program = argc > 0 ? argv[0] : "sindralNIA";
    std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    for (const char* help : {"-help", "-h", "--help", "--h"})
        if (words.size() == 1 && words[0] == help) return printFormat(program), 0;
    const Settings settings = readSettings(words);
    if (settings.smtlib != 1 && settings.smtlib != 2) return printFormat(program), 3;
    if (settings.nonlinearMethodsGiven > 1) return std::cout << "Nia can only be solved with one method" << std::endl, 3;
    int fd = settings.file ? openInput(*settings.file) : 0;
    if (fd == -ENOENT || fd == -ENOTDIR) return std::cout << "File: \"" << *settings.file << "\" does not exist" << std::endl, 4;
    // A file that is there but cannot be opened (no permission, a loop of links): the reason,
    // with the exit code of an input that cannot be read.
    if (fd < 0) {
        std::cerr << "File: \"" << *settings.file << "\" cannot be read: " << std::strerror(-fd) << std::endl;
        return 2;
    }
    FdStreamBuf buffer(fd);
    std::istream in(&buffer);
    return settings.smtlib == 1 ? answerBenchmark(in, settings) : answerScript(in, settings);
}

}  // namespace

// Memory that runs out in the static initialisation, before main's handler is set, ends the run
// with the same line and exit code as later on.
[[gnu::constructor(101)]] static void endOutOfMemoryBeforeMain() {
    support::endOutOfMemoryUntilMain(sindral::readingOutOfMemory, sindral::outOfMemoryExitCode);
}

int main(int argc, char** argv) {
    support::guardStandardDescriptors();
    support::installTerminationCleanup();    // A run ended by a signal still removes its proof-trace folder.
    // Memory that runs out, in GMP too, ends the run with the line of the phase it ran out in.
    support::setOutOfMemoryEnd(readingOutOfMemory, outOfMemoryExitCode);
    support::installGmpAllocation();
    int code;
    try {
        support::outOfMemoryCaughtInMain();
        code = run(argc, argv);
    } catch (...) { code = endOfRun(std::current_exception()); }
    // The run's solver is left to the end of the process unfreed (see Roads.cpp), so the
    // temporary folders it owns, the proof trace's among them, are removed here.
    support::removeLiveTemporaries();
    std::cerr.flush();
    return support::finishOutput("sindralNIA", code, 10);
}
