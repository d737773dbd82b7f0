// Stand-in for the linear solver scripts that tarvik runs, one program under both names:
//
//     callyices.sh DECLARATIONS FORMULA
//     callyicesDen.sh DEN DECLARATIONS FORMULA
//
// Solves the SMT-LIB 1.2 benchmark that tarvik writes in two parts (the declarations file, then
// the formula file; read one after the other they are one benchmark) with sindralNIA, and prints
// the answer in the form tarvik's callers read:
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
// printed. A benchmark that does not read, or that sindralNIA cannot take or decide, gets a
// message on standard error and nothing that reads as a solution on standard output: exit status
// 2 for a wrong command line, a file that cannot be read ("callyices.sh: cannot read FILE: Is a
// directory" for a folder) or a benchmark that does not read, 1 for one that is not decided (and
// for an answer the standard output cannot take, with a line that says so, and where memory runs
// out: "callyices.sh: out of memory"), 0 for an answer.
//
// The benchmark is read here and handed to sindralNIA (the one beside this program, else the
// one on PATH) as one file, rewritten without comments and with an empty "(and)" or "(or)" as its
// value. The model sindralNIA gives is checked against the benchmark, exactly, before it is
// printed: one that does not satisfy it counts as undecided. sindralNIA runs in the process
// group this program was started in, so whoever ends tarvik's group ends both. The temporaries
// (a folder with the benchmark and the model, the captured error stream) go on every way out, a
// termination signal included; they are made in TMPDIR, which tarvik sets to a folder of its own,
// so that they go with it when this program is killed outright (SIGKILL to the group).
//
// On the benchmarks tarvik writes for the collection (bench/route), sindralNIA took less time
// than z3 in total and per benchmark in the median, and a call of it starts faster than z3's
// library can set up a context.

#include <gmpxx.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Benchmark.hpp"
#include "support/Fatal.hpp"
#include "support/FileText.hpp"
#include "support/GetOpt.hpp"
#include "support/GmpMemory.hpp"
#include "support/Memory.hpp"
#include "support/Process.hpp"
#include "support/StandardOutput.hpp"
#include "support/TempFile.hpp"

namespace callyices {
namespace {

// A benchmark that is not decided (an unknown symbol, the solver's refusal or its "unknown").
struct Undecided : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ------------------------------------------------------------------ the benchmark for the solver

const std::set<std::string, std::less<>> operators = {
    "and", "or", "not", "implies", "iff", "xor", "if_then_else", "ite", "=", "distinct",
    "<", "<=", ">", ">=", "+", "-", "~", "*", "/"};

bool isNumeral(const std::string& t) {
    std::size_t dots = 0;
    for (char c : t) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return !t.empty() && dots <= 1 && t.front() != '.' && t.back() != '.';
}

// ------------------------------------------------------------------ the solver's names

// The names sindralNIA gives its own meaning to; its reader ignores their case.
const char* const solverKeywords[] = {"distinct", "ite",     "true",  "false", "not",    "implies", "if_then_else",
                                      "and",      "or",      "xor",   "iff",   "exists", "forall",  "let",
                                      "flet",     "sat",     "unsat", "unknown", "benchmark"};

// Whether sindralNIA reads name as the name it is: an ASCII letter, then letters, digits, ".",
// "'" and "_", and none of its words.
bool solverReads(const std::string& name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])) || static_cast<unsigned char>(name[0]) >= 0x80)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) && c != '.' &&
            c != '\'' && c != '_')
            return false;
    for (const char* k : solverKeywords) {
        std::string_view word(k);
        if (word.size() == name.size() &&
            std::equal(word.begin(), word.end(), name.begin(), [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
            return false;
    }
    return true;
}

// The name of each declared symbol in the solver's benchmark. tarvik's names may hold
// characters the solver's reader refuses ("x-y" is one variable of tarvik's, s_x-y in its
// benchmark): such a name gets one of the solver's, n1, n2, ... after its place among the
// declarations (with "_" added while that is taken), and the model's values come back under the
// declared names. Every other name is kept, so what the solver reads, and answers, stays the same.
using Names = std::map<std::string, std::string, std::less<>>;

Names solverNames(const Benchmark& b) {
    std::set<std::string, std::less<>> taken;
    for (const Declaration& d : b.declarations) taken.insert(d.name);
    Names names;
    for (std::size_t i = 0; i < b.declarations.size(); ++i) {
        const std::string& name = b.declarations[i].name;
        if (solverReads(name) || names.contains(name)) continue;
        std::string own = "n" + std::to_string(i + 1);
        while (taken.contains(own)) own += "_";
        taken.insert(own);
        names[name] = own;
    }
    return names;
}

const std::string& solverName(const Names& names, const std::string& name) {
    auto own = names.find(name);
    return own == names.end() ? name : own->second;
}

// How the solver's benchmark writes each word of the formulas: its text (a declared name as the
// solver knows it), or nothing for a word that is neither declared nor a number or truth value.
std::vector<const std::string*> solverWords(const Benchmark& b, const std::set<std::string, std::less<>>& declared,
                                            const Names& names) {
    std::vector<const std::string*> shown(b.words.size(), nullptr);
    for (std::size_t i = 0; i < b.words.size(); ++i) {
        const std::string& w = b.words[i];
        if (declared.contains(w) || isNumeral(w) || w == "true" || w == "false" || operators.contains(w))
            shown[i] = &solverName(names, w);
    }
    return shown;
}

// Writes the entries [from, to) of one term to out, each declared name as the solver knows it;
// every name must be declared. Iterative: formulas nest deeply.
void writeTerm(const Benchmark& b, std::size_t from, std::size_t to, const std::set<std::string, std::less<>>& declared,
               const std::vector<const std::string*>& shown, std::ostream& out) {
    std::vector<std::uint32_t> left;  // The arguments still to write of each open list.
    for (std::size_t i = from; i < to; ++i) {
        const Entry& e = b.entries[i];
        const std::string& word = b.words[e.word];
        if (e.isAtom()) {
            if (!isNumeral(word) && word != "true" && word != "false" && !declared.contains(word))
                throw Undecided("unknown constant " + word);
            out << *shown[e.word] << ' ';
        } else if (e.arguments == 0 && (word == "and" || word == "or")) {
            out << (word == "and" ? "true " : "false ");
        } else {
            if (!operators.contains(word) && !declared.contains(word)) throw Undecided("unknown function " + word);
            out << '(' << *shown[e.word] << ' ';
            if (e.arguments > 0) {
                left.push_back(e.arguments);
                continue;
            }
            out << ')';
        }
        // A term written: the lists it ends are closed.
        while (!left.empty() && --left.back() == 0) {
            left.pop_back();
            out << ')';
        }
    }
}

// Writes the benchmark as the solver reads it.
void writeSolverText(const Benchmark& b, const Names& names, std::ostream& out) {
    std::set<std::string, std::less<>> declared;
    out << "(benchmark fileSMT\n:logic " << (b.logic.empty() ? std::string("QF_LIA") : b.logic) << "\n";
    for (const Declaration& d : b.declarations) {
        declared.insert(d.name);
        bool predicate = d.sorts.back() == "Bool";
        out << (predicate ? ":extrapreds ((" : ":extrafuns ((") << solverName(names, d.name);
        for (std::size_t i = 0; i + (predicate ? 1 : 0) < d.sorts.size(); ++i) out << " " << d.sorts[i];
        out << "))\n";
    }
    out << ":formula\n";
    const std::vector<const std::string*> shown = solverWords(b, declared, names);
    if (b.formulas.size() == 1) {
        writeTerm(b, b.formulas[0], b.formulaEnd(0), declared, shown, out);
    } else {
        out << "(and ";
        for (std::size_t f = 0; f < b.formulas.size(); ++f) {
            writeTerm(b, b.formulas[f], b.formulaEnd(f), declared, shown, out);
            out << '\n';
        }
        out << "true)";
    }
    out << "\n)\n";
}

// ------------------------------------------------------------------ checking the model

// A value while a formula is evaluated: a truth value or an exact number.
struct Value {
    bool      isBool = false;
    bool      truth  = false;
    mpq_class number;
};

mpq_class numeral(const std::string& text) {
    std::size_t dot = text.find('.');
    if (dot == std::string::npos) return mpq_class(mpz_class(text, 10));
    mpz_class den = 1;
    for (std::size_t i = dot + 1; i < text.size(); ++i) den *= 10;
    mpq_class q(mpz_class(text.substr(0, dot) + text.substr(dot + 1), 10), den);
    q.canonicalize();
    return q;
}

// Applies operator op to its evaluated arguments; nothing for a combination that has no value
// (division by zero, a sort that does not fit).
std::optional<Value> applyOperator(const std::string& op, std::span<const Value> a) {
    auto allBool = [&] {
        for (const Value& v : a)
            if (!v.isBool) return false;
        return true;
    };
    auto allNumbers = [&] {
        for (const Value& v : a)
            if (v.isBool) return false;
        return !a.empty();
    };
    auto truth = [](bool b) { return Value{true, b, 0}; };
    if (op == "and" || op == "or") {
        if (!allBool()) return std::nullopt;
        bool r = op == "and";
        for (const Value& v : a) r = op == "and" ? r && v.truth : r || v.truth;
        return truth(r);
    }
    if (op == "not") return a.size() == 1 && a[0].isBool ? std::optional(truth(!a[0].truth)) : std::nullopt;
    if (op == "implies" || op == "iff" || op == "xor") {
        if (a.size() != 2 || !allBool()) return std::nullopt;
        bool x = a[0].truth, y = a[1].truth;
        return truth(op == "implies" ? !x || y : op == "iff" ? x == y : x != y);
    }
    if (op == "ite" || op == "if_then_else") {
        if (a.size() != 3 || !a[0].isBool || a[1].isBool != a[2].isBool) return std::nullopt;
        return a[0].truth ? a[1] : a[2];
    }
    if (op == "=" || op == "distinct") {
        if (a.size() < 2 || (!allBool() && !allNumbers())) return std::nullopt;
        auto same = [](const Value& x, const Value& y) { return x.isBool ? x.truth == y.truth : x.number == y.number; };
        bool r = true;
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = i + 1; j < a.size(); ++j)
                if (op == "=" ? (j == i + 1 && !same(a[i], a[j])) : same(a[i], a[j])) r = false;
        return truth(r);
    }
    if (!allNumbers()) return std::nullopt;
    if (op == "<" || op == "<=" || op == ">" || op == ">=") {
        bool r = true;
        for (std::size_t i = 0; i + 1 < a.size(); ++i) {
            int c = cmp(a[i].number, a[i + 1].number);
            r = r && (op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0);
        }
        return a.size() >= 2 ? std::optional(truth(r)) : std::nullopt;
    }
    Value v;
    v.number = a[0].number;
    if (op == "~" || (op == "-" && a.size() == 1)) {
        if (a.size() != 1) return std::nullopt;
        v.number = -v.number;
        return v;
    }
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (op == "+") v.number += a[i].number;
        else if (op == "-") v.number -= a[i].number;
        else if (op == "*") v.number *= a[i].number;
        else if (op == "/" && a[i].number != 0) v.number /= a[i].number;
        else return std::nullopt;
    }
    return v;
}

using Values = std::map<std::string, Value, std::less<>>;

// The values of the benchmark's constants in the model, when each has one (an integer one when
// its sort is Int) and the benchmark holds under them, evaluated exactly (with fractions) and
// iteratively (formulas nest deeply); nothing otherwise.
std::optional<Values> checkedValues(const Benchmark& b, const std::map<std::string, std::string>& model) {
    Values values;
    for (const Declaration& d : b.declarations) {
        if (d.sorts.size() != 1) return std::nullopt;  // tarvik declares constants only.
        auto m = model.find(d.name);
        if (m == model.end()) return std::nullopt;
        Value v;
        if (d.sorts[0] == "Bool") {
            if (m->second != "true" && m->second != "false") return std::nullopt;
            v.isBool = true;
            v.truth  = m->second == "true";
        } else {
            if (v.number.set_str(m->second, 10) != 0 || v.number.get_den() == 0) return std::nullopt;
            v.number.canonicalize();
            if (d.sorts[0] == "Int" && v.number.get_den() != 1) return std::nullopt;
        }
        values[d.name] = v;
    }
    // The value of each word that stands alone in a formula, made at its first use.
    std::vector<std::optional<Value>> wordValues(b.words.size());
    std::vector<bool> valued(b.words.size(), false);
    auto wordValue = [&](std::uint32_t w) -> const std::optional<Value>& {
        if (!valued[w]) {
            valued[w] = true;
            const std::string& t = b.words[w];
            if (t == "true" || t == "false") wordValues[w] = Value{true, t == "true", 0};
            else if (isNumeral(t)) wordValues[w] = Value{false, false, numeral(t)};
            else if (auto v = values.find(t); v != values.end()) wordValues[w] = v->second;
        }
        return wordValues[w];
    };
    struct Open {
        std::uint32_t op;
        std::uint32_t left;           // Its arguments still to evaluate.
        std::size_t   firstArgument;  // Where its arguments start on the value stack.
    };
    std::vector<Open> open;
    std::vector<Value> stack;
    for (std::size_t f = 0; f < b.formulas.size(); ++f) {
        open.clear();
        stack.clear();
        for (std::size_t i = b.formulas[f]; i < b.formulaEnd(f); ++i) {
            const Entry& e = b.entries[i];
            if (e.isAtom()) {
                const std::optional<Value>& v = wordValue(e.word);
                if (!v) return std::nullopt;
                stack.push_back(*v);
            } else {
                open.push_back({e.word, e.arguments, stack.size()});
                if (e.arguments > 0) continue;
            }
            // A value made: the lists it completes are applied.
            while (!open.empty() && (open.back().left == 0 || --open.back().left == 0)) {
                const Open done = open.back();
                open.pop_back();
                const std::string& op = b.words[done.op];
                std::span<const Value> args(stack.data() + done.firstArgument, stack.size() - done.firstArgument);
                std::optional<Value> v = args.empty() && (op == "and" || op == "or")
                                             ? std::optional(Value{true, op == "and", 0})
                                             : applyOperator(op, args);
                if (!v) return std::nullopt;
                stack.resize(done.firstArgument);
                stack.push_back(std::move(*v));
            }
        }
        if (stack.size() != 1 || !stack[0].isBool || !stack[0].truth) return std::nullopt;
    }
    return values;
}

// ------------------------------------------------------------------ the call and the answer

std::string show(const mpq_class& q) {
    if (q.get_den() == 1) return q.get_num().get_str();
    return q.get_num().get_str() + "/" + q.get_den().get_str();
}

std::optional<std::string> findSolver() {
    if (auto beside = support::findProgramIn("sindralNIA", support::ownFolder(), "")) return beside;
    const char* path = std::getenv("PATH");
    return support::findProgramIn("sindralNIA", path ? path : "", "");
}

// The values of the model file's lines "( name value )", under the declared names.
std::map<std::string, std::string> readModel(const std::string& text, const Names& names) {
    std::map<std::string, std::string> declared;   // The solver's name of a renamed symbol to its own.
    for (const auto& [name, own] : names) declared[own] = name;
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string open, name, value, close;
    while (lines >> open >> name >> value >> close) {
        if (open != "(" || close != ")") throw Undecided("the solver's model does not read");
        auto renamed = declared.find(name);
        if (renamed != declared.end()) values[renamed->second] = value;
        else if (!names.contains(name)) values[name] = value;
    }
    return values;
}

// The answer text.
void solve(const Benchmark& b, const mpz_class& den, const std::string& solver, std::string& out) {
    support::TempDir folder("callyices");
    const Names names = solverNames(b);
    {
        std::ofstream file(folder.file("benchmark.smt"), std::ios::binary);
        writeSolverText(b, names, file);
    }
    const std::vector<std::string> args = {"-file", folder.file("benchmark.smt"), "-smtlib", "1",
                                           "-model", folder.file("model")};
    support::RunOptions options;
    options.ownGroup = false;
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "callyices";
    options.temporaryFolder = folder.path();  // What sindralNIA makes goes with the folder.
    support::ProcessResult run = support::runProcess(solver, args, options);
    // The answer word is the first line with text: a refusal may begin with an empty line.
    std::string word;
    std::istringstream lines(run.output);
    while (word.empty() && std::getline(lines, word)) {}
    if (run.exited() && word == "unsat") {
        out = "+NO Solution:\n";
        return;
    }
    if (!run.exited() || word != "sat") {
        std::string said = word.empty() ? run.errorOutput.substr(0, run.errorOutput.find('\n')) : word;
        throw Undecided("sindralNIA did not decide the benchmark" + (said.empty() ? std::string() : " (" + said + ")"));
    }
    // A model that does not satisfy the benchmark (none that reads among them) is never passed on
    // as a solution.
    std::optional<Values> values = checkedValues(b, readModel(support::readFileText(folder.file("model")).text, names));
    if (!values) throw Undecided("the solver's model does not satisfy the benchmark");
    out = "+SOLUTION:\n";
    for (const Declaration& d : b.declarations) {
        const Value& v = values->at(d.name);
        if (!d.name.starts_with("s_") || v.isBool) continue;
        out += "+" + d.name.substr(2) + "=" + show(mpq_class(v.number / den)) + "\n";
    }
    out += "-\n";
}

// The name this program was started under: callyicesDen.sh, else callyices.sh.
std::string invokedName(int argc, char** argv) {
    return argc > 0 && support::invocationName(argv[0]) == "callyicesDen.sh" ? "callyicesDen.sh" : "callyices.sh";
}

int run(const std::string& name, int argc, char** argv) {
    const bool scaled = name == "callyicesDen.sh";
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
    std::string text;
    for (const std::string& file : args) {
        // In room made at once for a file of known size: a text grown by doubling would need
        // half as much again while it is copied. A folder opens but does not read.
        if (const int error = support::appendFileText(file, text); error != 0) {
            std::cerr << name << ": cannot read " << file << ": " << std::strerror(error) << "\n";
            return 2;
        }
        text += '\n';
    }
    Benchmark benchmark;
    try {
        benchmark = readBenchmark(text);
    } catch (const BenchmarkError& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return 2;
    }
    // The benchmark keeps its own words: the text goes before the solver's copy is written.
    std::string().swap(text);
    std::optional<std::string> solver = findSolver();
    if (!solver) {
        std::cerr << name << ": sindralNIA is neither next to " << name << " nor on PATH\n";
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

// Memory that runs out in the static initialisation, before main's handler is set, ends the run
// with the same line and exit code as later on; the name is read from the arguments the C library
// hands to constructor functions, without asking for memory.
[[gnu::constructor(101)]] static void endOutOfMemoryBeforeMain(int argc, char** argv, char**) {
    const char* base = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
    base = base ? base + 1 : argc > 0 && argv[0] ? argv[0] : "";
    support::endOutOfMemoryUntilMain(
        std::strcmp(base, "callyicesDen.sh") == 0 ? "callyicesDen.sh: out of memory\n" : "callyices.sh: out of memory\n", 1);
}

int main(int argc, char** argv) {
    support::guardStandardDescriptors();
    // A termination signal (tarvik's group ended) still removes the temporary files.
    support::installTerminationCleanup();
    const std::string name = callyices::invokedName(argc, argv);
    // Memory that runs out, in GMP too, leaves the benchmark undecided: the line, and exit code 1.
    support::setOutOfMemoryEnd(name == "callyicesDen.sh" ? "callyicesDen.sh: out of memory\n" : "callyices.sh: out of memory\n", 1);
    support::installGmpAllocation();
    int code;
    try {
        support::outOfMemoryCaughtInMain();
        code = callyices::run(name, argc, argv);
    } catch (const std::bad_alloc&) {
        std::cout << std::flush;
        std::cerr << support::outOfMemoryLine() << std::flush;
        code = support::outOfMemoryExitCode();
    }
    return support::finishOutput(name.c_str(), code, 1);
}
