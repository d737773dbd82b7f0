#include "tarvik/Program.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <numeric>
#include <set>
#include <streambuf>
#include <utility>

#include "support/Fatal.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"
#include "tarvik/ConstraintLine.hpp"
#include "tarvik/Problem.hpp"

namespace tarvik {

// ---- Domain ----

namespace {

[[noreturn]] void usage(const std::string& why) {
    support::fatal("tarvik", why +
                                 "\nusage: tarvik FILE 0 LOW HIGH | tarvik FILE 1 VALUE... | tarvik FILE 2 LOW HIGH DEN");
}

// A domain number is a whole int, sign and digits and nothing else: a word read as 0 would
// answer a question the user did not ask. argument is the command-line argument it is part of.
Int domainNumber(std::string_view text, std::string_view argument) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        usage("bad domain value " + quoted(argument));
    try {
        return llegirEnter(text);
    } catch (const support::FatalError& e) {
        usage(e.what());
    }
}

}  // namespace

int normalitza(Int& n, Int& d) {
    const bool negative = (n >= 0) != (d >= 0);
    Int bigN = n < 0 ? -n : n;
    Int bigD = d < 0 ? -d : d;
    if (bigD == 0) return -1;
    Int g = std::gcd(bigN, bigD);
    bigN /= g;
    bigD /= g;
    n = negative ? -bigN : bigN;
    d = bigD;
    return 0;
}

int obtenir_llista_valors(const std::vector<std::string>& texts, std::vector<Int>& ints,
                          std::vector<Fraction>& fracs, Int& pn, Int& pd) {
    std::set<Int> seenInts;
    std::set<std::pair<Int, Int>> seenFracs;
    bool fraction = false;
    for (const std::string& text : texts) {
        Int n, d = 1;
        std::size_t slash = text.find('/');
        if (slash == std::string::npos) {
            n = domainNumber(text, text);
        } else {
            n = domainNumber(std::string_view(text).substr(0, slash), text);
            d = domainNumber(std::string_view(text).substr(slash + 1), text);
            if (normalitza(n, d) == -1) return -1;
        }
        if (d == 1) {
            if (seenInts.insert(n).second) ints.push_back(n);
        } else {
            if (seenFracs.insert({n, d}).second) fracs.push_back({n, d});
            fraction = true;
        }
    }
    if (!ints.empty()) {
        pn = *std::min_element(ints.begin(), ints.end());
        pd = 1;
    } else {
        pn = fracs.front().num;
        pd = fracs.front().den;
    }
    for (const Fraction& f : fracs)
        if (pd * f.num < pn * f.den) {
            pn = f.num;
            pd = f.den;
        }
    return fraction ? 1 : 0;
}


Domain llegirDomini(const std::vector<std::string>& args) {
    if (args.empty()) usage("missing mode");
    Domain d;
    const Int mode = args[0] == "0" ? INT : args[0] == "1" ? LIST : args[0] == "2" ? RACasINT : -1;
    if (mode == -1) usage("unknown mode " + quoted(args[0]));
    d.mode = static_cast<int>(mode);
    if (d.mode == INT) {
        if (args.size() < 3) usage("mode 0 needs LOW and HIGH");
        d.low = domainNumber(args[1], args[1]);
        d.high = domainNumber(args[2], args[2]);
        d.boolean = d.low == 0 && d.high == 1;
        if (d.high < d.low) d.status = Domain::Empty;
    } else if (d.mode == LIST) {
        if (args.size() < 2) usage("mode 1 needs at least one value");
        std::vector<std::string> texts(args.begin() + 1, args.end());
        int r = obtenir_llista_valors(texts, d.ints, d.fracs, d.smallest.num, d.smallest.den);
        if (r == -1) {
            d.status = Domain::Error;
            return d;
        }
        d.real = r == 1;
        d.low = d.smallest.num;
        if (r == 0 && d.ints.size() == 2 && std::min(d.ints[0], d.ints[1]) == 0 && std::max(d.ints[0], d.ints[1]) == 1) {
            d.boolean = true;
            d.low = 0;
        }
    } else {
        if (args.size() < 4) usage("mode 2 needs LOW, HIGH and DEN");
        d.low = domainNumber(args[1], args[1]);
        d.high = domainNumber(args[2], args[2]);
        d.den = domainNumber(args[3], args[3]);
        if (d.den == 0) {
            d.status = Domain::Error;
            return d;
        }
        if (d.den < 0) {
            // low/den..high/den over a negative den are the values -high/|den|..-low/|den|.
            d.den = -d.den;
            d.low = -std::exchange(d.high, -d.low);
        }
        d.scaling = true;
        if (d.high < d.low) d.status = Domain::Empty;
    }
    return d;
}

// ---- The benchmark ----

Int domainSize(const Domain& domain) {
    if (domain.mode == LIST) return static_cast<Int>(domain.ints.size() + domain.fracs.size());
    return domain.high - domain.low + 1;
}

Int domainMagnitude(const Domain& domain) {
    if (domain.mode != LIST) return std::max(domain.high, -domain.low);
    Int largest = 0;
    for (Int c : domain.ints) largest = std::max(largest, c < 0 ? -c : c);
    for (const Fraction& f : domain.fracs) largest = std::max({largest, f.num < 0 ? -f.num : f.num, f.den});
    return largest;
}

// A case split past maxCaseSplitSize would fill the disk long before a solver could take it in:
// it is refused while nothing of it is written.
void checkCaseSplitSize(const Problema& problema, const Domain& domain) {
    const Int values = domainSize(domain);
    const Int size = problema.caseSplitSize(values, domainMagnitude(domain));
    if (size <= maxCaseSplitSize) return;
    const std::size_t products = problema.splitProducts();
    const std::string clauses = size == std::numeric_limits<Int>::max()
                                    ? "more than " + std::to_string(size - 1)
                                    : std::to_string(size);
    support::fatal("tarvik", "splitting " + std::to_string(products) + (products == 1 ? " product" : " products") +
                                 " over " + std::to_string(values) + " values takes " + clauses +
                                 " clauses; tarvik writes at most " + std::to_string(maxCaseSplitSize) +
                                 ": narrow the domain");
}

Outcome writeBenchmark(std::istream& in, const Domain& domain, std::ostream& dec, std::ostream& form) {
    Problema problema;
    const LineContext context{domain.scaling, domain.den, domain.boolean, domain.boolean ? 0 : domain.low};
    std::string line;
    // A line that does not fit in memory is no unreadable input: with badbit among the stream's
    // exceptions, the reading rethrows what it met (std::bad_alloc, for main to report), and only
    // a failure of the reading itself is reported as one.
    try {
        in.exceptions(in.exceptions() | std::ios::badbit);
        for (long number = 1; std::getline(in, line); ++number) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            try {
                Polinomi p(copia_nBc(line), context, problema);
                if (p.relacio == "false") return Outcome::NoSolution;
                // A constraint that holds everywhere leaves no trace: a variable that only such
                // constraints name is not declared, and every value of the domain serves for it.
                if (!p.trivial) {
                    p.escriuPolinomi(form);
                    problema.afegir_vars_ocurr(p.ocurr);
                }
            } catch (const support::FatalError& e) {
                support::fatal("tarvik", "line " + std::to_string(number) + ": " + e.what());
            }
        }
    } catch (const std::ios_base::failure&) {
        support::fatal("tarvik", "cannot read the input");
    }

    if (!domain.boolean) {
        problema.linealitza();
        checkCaseSplitSize(problema, domain);
    }
    problema.ordenalsimples();
    problema.escriuIniciDecls(dec, domain.real);
    dec << ":formula\n(and\n";
    if (domain.boolean) {
        problema.escriuCondicionsSS(dec);
        problema.escriuCondicionsSC(dec);
        problema.escriuLinealitzacio(form);
    } else if (domain.mode == LIST) {
        const bool negative = domain.low < 0;
        problema.escriuCondicionsSS(dec, domain.ints, domain.fracs, negative);
        problema.escriuCondicionsSC_L(dec, domain.smallest.num, domain.smallest.den, negative);
        problema.escriuLinealitzacio(form, domain.ints, domain.fracs, negative);
    } else {
        problema.escriuCondicionsSS(dec, domain.low, domain.high);
        problema.escriuCondicionsSC(dec, domain.low, domain.high);
        problema.escriuLinealitzacio(form, domain.low, domain.high);
    }
    form << ")\n)";
    return Outcome::Written;
}

// ---- The run ----

namespace {

// An output file written under a temporary name beside its final place and put there whole by
// a rename once complete, so that a second run on the same input replaces the files of the
// first (never writing through a link), and a reader never sees half a file. Buffered; the
// temporary file goes again unless published.
class OutputFile : public std::streambuf {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)), temp_(support::TempFile::beside(path_)), stream_(this) {
        setp(buffer_.get(), buffer_.get() + bufferSize);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return stream_; }
    void close() {
        if (!stream_.good()) support::fatal("tarvik", "cannot write " + path_);
        flush();
        temp_.close();
    }
    void publish() { temp_.renameTo(path_); }

protected:
    int overflow(int c) override {
        flush();
        if (c != traits_type::eof()) {
            *pptr() = static_cast<char>(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        flush();
        return 0;
    }

private:
    void flush() {
        temp_.write(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
        setp(buffer_.get(), buffer_.get() + bufferSize);
    }

    // On the heap: the files live in the frame of run, and a stack that has to grow when a cap on
    // address space is reached ends the process by a signal, where an allocation that fails is
    // the out-of-memory line.
    static constexpr std::size_t bufferSize = 1 << 16;
    std::string             path_;
    support::TempFile       temp_;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(bufferSize);
    std::ostream            stream_;
};

// Runs on the same input take turns from publishing their files to the end of their script, so
// that each script reads the two files of its own run. The lock is advisory, on the input file
// itself (opened without waiting, so that a named pipe as input never stalls here), and goes
// with the process; where the file system has no locks, runs go unguarded.
class InputLock {
public:
    explicit InputLock(const std::string& input) : fd_(::open(input.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~InputLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    InputLock(const InputLock&) = delete;
    InputLock& operator=(const InputLock&) = delete;

private:
    int fd_;
};

// The script beside our own executable comes first, then one on PATH; never one from the
// working directory.
std::optional<std::string> findScript(const std::string& name) {
    if (auto beside = support::findProgramIn(name, support::ownFolder(), "")) return beside;
    const char* path = std::getenv("PATH");
    return support::findProgramIn(name, path ? path : "", "");
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty()) usage("missing input file");
        const std::string& input = args[0];
        std::ifstream in;
        struct stat st {};
        if (::stat(input.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) in.open(input);
        if (!in.is_open()) {
            out << "Error a l'obrir el fitxer d'entrada: " << input << "\n";
            return 255;
        }
        Domain domain = llegirDomini(std::vector<std::string>(args.begin() + 1, args.end()));
        if (domain.status == Domain::Error) {
            out << "Domain Error\n";
            return 255;
        }
        if (domain.status == Domain::Empty) {
            out << "+NO Solution:\n";
            return 0;
        }

        const std::string formName = input + ".form";
        const std::string decName = input + ".dec";
        OutputFile formFile(formName);
        OutputFile decFile(decName);
        if (writeBenchmark(in, domain, decFile.stream(), formFile.stream()) == Outcome::NoSolution) {
            out << "+NO Solution:\n";
            return 0;
        }
        formFile.close();
        decFile.close();
        // The script's temporaries (the benchmark it hands its solver, its captured streams) go
        // in a folder of tarvik's own, which goes on every way out, a termination signal
        // included: the script is killed outright then and cannot remove them itself. A folder
        // that cannot be made (TMPDIR names no folder, or one that takes no new entry) is an
        // error of tarvik's own, whose line names the folder: no script ran, and the exit code of
        // a finished run would pass that off as an answer. It is made before the files are put
        // beside the input, so such a run leaves none.
        support::TempDir scratch("tarvik");
        InputLock lock(input);
        formFile.publish();
        decFile.publish();

        const std::string scriptName = domain.mode == RACasINT ? "callyicesDen.sh" : "callyices.sh";
        std::optional<std::string> script = findScript(scriptName);
        if (!script) {
            err << "tarvik: " << scriptName << " is neither next to tarvik nor on PATH\n";
            out << "error a l'invocar al solver\n";
            return 0;
        }
        std::vector<std::string> scriptArgs;
        if (domain.mode == RACasINT) scriptArgs.push_back(std::to_string(domain.den));
        scriptArgs.push_back(decName);
        scriptArgs.push_back(formName);
        out.flush();
        err.flush();
        support::RunOptions options;
        options.errorOutput = support::Sink::inherit();
        // The script and whatever it starts run in a group of their own, which goes when tarvik
        // goes: at the script's end, on a signal that ends tarvik alone (a caller's time limit
        // or an interrupt), and when tarvik is killed outright (its caller's group killed).
        options.endWithCaller = true;
        // The script's answer comes back through tarvik's folder and tarvik writes it: a
        // standard output that cannot take it is then tarvik's to report, and nothing of a script
        // cut with tarvik reaches it.
        try {
            options.temporaryFolder = scratch.path();
            options.output = support::Sink::toFile(scratch.file("answer"));
            support::runProcess(*script, scriptArgs, options);
            out << scratch.read("answer");
        } catch (const support::FatalError&) {
            out << "error a l'invocar al solver\n";
            return 0;
        }
        return 1;
    } catch (const support::FatalError& e) {
        err << e.what() << "\n";
        return 255;
    }
}

}  // namespace tarvik
