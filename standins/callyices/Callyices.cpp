// Stand-in for the linear solver scripts that tarvik runs, one program under both names:
//
//     callyices.sh DECLARATIONS FORMULA
//     callyicesDen.sh DEN DECLARATIONS FORMULA
//
// Solves the SMT-LIB 1.2 benchmark that tarvik writes in two parts (the declarations file, then
// the formula file; read one after the other they are one benchmark) with z3, and prints the
// answer in the form tarvik's callers read:
//
//   +SOLUTION:
//   +x=3
//   +y=-1/2
//   -
//
// one line per input variable (tarvik's "s_" prefix removed; its product variables x1, y2, ...
// are not listed), in the order of their declarations, each value divided by DEN (1 under the
// name callyices.sh): the benchmark's variables hold numerators over DEN. Values are exact and in
// lowest terms, the sign on the numerator. Without a solution the line "+NO Solution:" is
// printed. A benchmark that does not read, or that z3 cannot take or decide, gets a message on
// standard error and nothing that reads as a solution on standard output: exit status
// 2 for a wrong command line or a benchmark that does not read, 1 for one that is not decided, 0
// for an answer.
//
// The benchmark is read here and handed to z3 (on PATH) in SMT-LIB 2: declarations become
// declare-fun, the formula an assertion, "~" is "-", "iff" "=", "implies" "=>", "if_then_else"
// "ite", numerals under "/" are decimals (division is over the reals), an empty "(and)" or "(or)"
// is written as its value, and the input variables are asked for after the check. The text is
// the one the earlier shell script made, so z3 finds the same solutions as before. z3 runs in
// the process group this program was started in, so whoever ends tarvik's group ends both; the
// temporary files go on every way out, a termination signal included.
//
// On the benchmarks tarvik writes for the collection (bench/route), a call costs a third of the
// processor time the shell, awk and z3 pipeline took on a trivial benchmark, and about a quarter
// less in the median.

#include <gmpxx.h>

#include <cctype>
#include <cstdlib>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Benchmark.hpp"
#include "support/Fatal.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace callyices {
namespace {

// A benchmark that is not decided (z3's error or its "unknown").
struct Undecided : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ------------------------------------------------------------------ the benchmark for z3

bool isDigits(const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// Writes term n (iteratively: formulas nest deeply). Numerals anywhere under "/" get ".0".
void writeTerm(const Node& n, std::string& out) {
    struct Item {
        const Node* node;  // nullptr: the close of a list.
        int         division;
        bool        blank;  // A blank before the term.
    };
    std::vector<Item> work{{&n, 0, false}};
    while (!work.empty()) {
        Item it = work.back();
        work.pop_back();
        if (it.node == nullptr) {
            out += ')';
            continue;
        }
        if (it.blank) out += ' ';
        const Node& t = *it.node;
        if (t.isAtom()) {
            out += t.text;
            if (it.division > 0 && isDigits(t.text)) out += ".0";
            continue;
        }
        std::string op = t.op();
        if (t.args.size() == 1 && (op == "and" || op == "or")) {
            out += op == "and" ? "true" : "false";
            continue;
        }
        if (op == "~") op = "-";
        else if (op == "iff") op = "=";
        else if (op == "implies") op = "=>";
        else if (op == "if_then_else") op = "ite";
        out += '(';
        out += op;
        int division = it.division + (op == "/" ? 1 : 0);
        work.push_back({nullptr, 0, false});
        for (std::size_t i = t.args.size(); i-- > 1;) work.push_back({&t.args[i], division, true});
    }
}

// The script, and the input variables ("s_" names) in the order of their declarations.
std::string smt2Script(const Benchmark& b, std::vector<std::string>& asked) {
    std::string out;
    for (const Declaration& d : b.declarations) {
        std::string args;  // The result sort is the last (Bool for a predicate).
        for (std::size_t i = 0; i + 1 < d.sorts.size(); ++i) args += (i > 0 ? " " : "") + d.sorts[i];
        out += "(declare-fun " + d.name + " (" + args + ") " + d.sorts.back() + ")\n";
        if (d.name.starts_with("s_")) asked.push_back(d.name);
    }
    for (const Node& f : b.formulas) {
        out += "(assert ";
        writeTerm(f, out);
        out += ")\n";
    }
    out += "(check-sat)\n";
    if (!asked.empty()) {
        out += "(get-value (";
        for (std::size_t i = 0; i < asked.size(); ++i) out += (i > 0 ? " " : "") + asked[i];
        out += "))\n";
    }
    return out;
}

// ------------------------------------------------------------------ z3's answer

std::string show(const mpq_class& q) {
    if (q.get_den() == 1) return q.get_num().get_str();
    return q.get_num().get_str() + "/" + q.get_den().get_str();
}

// A value of the get-value reply: a numeral, a decimal, (- v) or (/ a b).
mpq_class readValue(const std::vector<std::string>& tok, std::size_t& pos) {
    if (pos >= tok.size()) throw Undecided("z3's values end early");
    std::string t = tok[pos++];
    if (t != "(") {
        std::size_t dot = t.find('.');
        std::string digits = dot == std::string::npos ? t : t.substr(0, dot) + t.substr(dot + 1);
        if (!isDigits(digits) || (dot != std::string::npos && dot + 1 == t.size())) throw Undecided("unexpected value " + t);
        mpz_class den = 1;
        if (dot != std::string::npos)
            for (std::size_t i = dot + 1; i < t.size(); ++i) den *= 10;
        mpq_class q(mpz_class(digits, 10), den);
        q.canonicalize();
        return q;
    }
    if (pos >= tok.size()) throw Undecided("z3's values end early");
    std::string op = tok[pos++];
    mpq_class v;
    if (op == "-") {
        v = -readValue(tok, pos);
    } else if (op == "/") {
        mpq_class a = readValue(tok, pos);
        mpq_class b = readValue(tok, pos);
        if (b == 0) throw Undecided("division by zero in a value");
        v = a / b;
    } else {
        throw Undecided("unexpected operator " + op);
    }
    if (pos >= tok.size() || tok[pos++] != ")") throw Undecided("unexpected value");
    return v;
}

std::optional<std::string> findSolver() {
    const char* path = std::getenv("PATH");
    return support::findProgramIn("z3", path ? path : "/usr/local/bin:/usr/bin:/bin", "");
}

// The answer text.
void solve(const Benchmark& b, const mpz_class& den, const std::string& solver, std::string& out) {
    std::vector<std::string> asked;
    support::TempFile script("callyices", ".smt2");
    script.write(smt2Script(b, asked));
    script.close();
    support::RunOptions options;
    options.ownGroup = false;
    options.inputFile = script.path();
    options.errorOutput = support::Sink::toOutput();
    options.tempPrefix = "callyices";
    support::ProcessResult run = support::runProcess(solver, std::vector<std::string>{"-in", "-smt2"}, options);
    if (!run.exited()) throw Undecided("z3 did not end by itself");

    // z3 answers "sat" and the values, or "unsat", or "unknown" or an error.
    std::istringstream lines(run.output);
    std::string line, status;
    std::vector<std::string> tok;
    while (std::getline(lines, line)) {
        // After "unsat" the request for values fails: that error is no fault of the benchmark.
        if (line.starts_with("(error") && (status.empty() || status == "sat")) throw Undecided("z3: " + line);
        if (status.empty()) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            if (first == "sat" || first == "unsat" || first == "unknown") status = first;
            continue;
        }
        if (status != "sat") continue;
        std::string word;
        for (char c : line + " ") {
            if (c == '(' || c == ')' || std::isspace(static_cast<unsigned char>(c))) {
                if (!word.empty()) tok.push_back(word);
                word.clear();
                if (c == '(' || c == ')') tok.emplace_back(1, c);
            } else {
                word += c;
            }
        }
    }
    if (status == "unsat") {
        out = "+NO Solution:\n";
        return;
    }
    if (status != "sat") throw Undecided("z3 did not decide the benchmark (" + status + ")");
    out = "+SOLUTION:\n";
    std::size_t pos = 1;  // Past the "(" of the list.
    for (const std::string& name : asked) {
        if (pos + 1 >= tok.size() || tok[pos] != "(" || tok[pos + 1] != name) throw Undecided("z3 gave no value for " + name);
        pos += 2;
        mpq_class q = readValue(tok, pos) / den;
        q.canonicalize();
        if (pos >= tok.size() || tok[pos++] != ")") throw Undecided("unexpected value of " + name);
        out += "+" + name.substr(2) + "=" + show(q) + "\n";
    }
    out += "-\n";
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int run(int argc, char** argv) {
    std::string_view invoked = argc > 0 ? argv[0] : "callyices.sh";
    std::string name(invoked.substr(invoked.rfind('/') == std::string_view::npos ? 0 : invoked.rfind('/') + 1));
    const bool scaled = name == "callyicesDen.sh";
    if (!scaled) name = "callyices.sh";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.size() != (scaled ? 3u : 2u)) {
        std::cerr << "usage: " << name << (scaled ? " DEN" : "") << " DECLARATIONS FORMULA\n";
        return 2;
    }
    mpz_class den = 1;
    if (scaled) {
        const std::string& d = args[0];
        bool digits = !d.empty() && d[0] != '0';
        for (char c : d) digits = digits && c >= '0' && c <= '9';
        if (!digits) {
            std::cerr << name << ": the denominator must be a positive integer: " << d << "\n";
            return 2;
        }
        den = mpz_class(d, 10);
        args.erase(args.begin());
    }
    std::string text, part;
    for (const std::string& file : args) {
        if (!readFile(file, part)) {
            std::cerr << name << ": cannot read " << file << "\n";
            return 2;
        }
        text += part;
        text += '\n';
    }
    Benchmark benchmark;
    try {
        benchmark = readBenchmark(text);
    } catch (const BenchmarkError& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return 2;
    }
    std::optional<std::string> solver = findSolver();
    if (!solver) {
        std::cerr << name << ": z3 is not installed\n";
        return 2;
    }
    std::string out;
    try {
        solve(benchmark, den, *solver, out);
    } catch (const Undecided& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return 1;
    } catch (const support::FatalError& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return 1;
    }
    std::cout << out << std::flush;
    return 0;
}

}  // namespace
}  // namespace callyices

int main(int argc, char** argv) {
    // A termination signal (tarvik's group ended) still removes the temporary files.
    support::installTerminationCleanup();
    return callyices::run(argc, argv);
}
