// Equations over products of integer unknowns in a domain, as users hand them to tarvik: it
// writes one clause per value of every unknown in a product, so a wide domain makes a benchmark
// of millions of clauses for sindralNIA. Answers are checked against z3 on the equations
// themselves, and every solution against the equations, exactly.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.hpp"
#include "support/TempFile.hpp"
#include "suite/RunIn.hpp"

namespace {

struct Outcome {
    int         code = -1;
    std::string out, err;
};

Outcome runIn(const std::string& dir, const std::string& program, const std::vector<std::string>& args) {
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(120);
    options.errorOutput = support::Sink::capture();
    support::ProcessResult r = suite::runIn(dir, program, args, options);
    EXPECT_TRUE(r.exited()) << program << ": signal " << r.signal;
    return {r.exitCode, r.output, r.errorOutput};
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One line of the input, "3.v1.v2 + -1.v4.v4 = 7": a sum of coefficients times products.
struct Equation {
    std::vector<std::pair<long, std::vector<std::string>>> terms;
    long rhs = 0;
};

std::vector<Equation> equations(const std::vector<std::string>& lines) {
    std::vector<Equation> out;
    for (const std::string& line : lines) {
        Equation e;
        std::size_t eq = line.find(" = ");
        e.rhs = std::stol(line.substr(eq + 3));
        std::istringstream sum(line.substr(0, eq));
        for (std::string term, plus; sum >> term; sum >> plus) {
            std::istringstream factors(term);
            std::string factor;
            std::getline(factors, factor, '.');
            auto& [coefficient, unknowns] = e.terms.emplace_back(std::stol(factor), std::vector<std::string>{});
            while (std::getline(factors, factor, '.')) unknowns.push_back(factor);
            (void)coefficient;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// The first n lines of the fixture: 200 equations of three products each, over 49 unknowns.
std::vector<std::string> inputLines(std::size_t n) {
    std::istringstream all(readFile(std::string(FIXTURES_DIR) + "/tarvik-nl-eq-past-tlimit.txt"));
    std::vector<std::string> lines;
    for (std::string line; lines.size() < n && std::getline(all, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// z3's answer to the equations with every unknown in lo..hi; empty without z3.
std::string z3Answer(const std::vector<Equation>& eqs, long lo, long hi) {
    if (!support::findProgram("z3")) return "";
    auto num = [](long k) { return k < 0 ? "(- " + std::to_string(-k) + ")" : std::to_string(k); };
    std::map<std::string, bool> unknowns;
    std::string body;
    for (const Equation& e : eqs) {
        body += "(assert (= (+";
        for (const auto& [c, xs] : e.terms) {
            body += " (* " + num(c);
            for (const std::string& x : xs) {
                body += " " + x;
                unknowns[x] = true;
            }
            body += ")";
        }
        body += ") " + num(e.rhs) + "))\n";
    }
    std::string script = "(set-logic QF_NIA)\n";
    for (const auto& [x, _] : unknowns)
        script += "(declare-const " + x + " Int)(assert (<= " + num(lo) + " " + x + " " + num(hi) + "))\n";
    support::TempFile f("productdomains-z3", ".smt2");
    f.write(script + body + "(check-sat)\n");
    f.close();
    support::RunOptions o;
    o.timeLimit = std::chrono::seconds(120);
    const std::vector<std::string> args{"-smt2", f.path()};
    std::string out = support::runProcess("z3", args, o).output;
    return out.substr(0, out.find('\n'));
}

// "" when the answer "+SOLUTION:", "+x=3", ..., "-" gives every unknown a value in lo..hi that
// satisfies every equation; else what is wrong with it.
std::string solutionFault(const std::string& out, const std::vector<Equation>& eqs, long lo, long hi) {
    std::istringstream lines(out);
    std::string line;
    if (!std::getline(lines, line) || line != "+SOLUTION:") return "no solution: " + out;
    std::map<std::string, long> value;
    while (std::getline(lines, line) && line != "-") {
        std::size_t at = line.find('=');
        if (line.empty() || line[0] != '+' || at == std::string::npos) return "a line that reads as no value: " + line;
        long v = std::stol(line.substr(at + 1));
        if (v < lo || v > hi) return "a value outside the domain: " + line;
        value[line.substr(1, at - 1)] = v;
    }
    if (line != "-") return "no closing line: " + out;
    for (const Equation& e : eqs) {
        long sum = 0;
        for (const auto& [c, xs] : e.terms) {
            long product = c;
            for (const std::string& x : xs) {
                if (!value.contains(x)) return "no value of " + x;
                product *= value[x];
            }
            sum += product;
        }
        if (sum != e.rhs) return "an equation does not hold: its sum is " + std::to_string(sum);
    }
    return "";
}

// The answers of tarvik's whole route (its benchmark, the solver script, sindralNIA, the script's
// exact check of the model) on the same shape at narrow domains, satisfiable and not.
TEST(ProductDomains, AnswersAgreeWithZ3) {
    if (!support::findProgram("z3")) GTEST_SKIP() << "z3 is not installed";
    struct Case { const char* name; std::size_t equations; long lo, hi; };
    const Case cases[] = {
        {"3 equations in -1..1", 3, -1, 1},
        {"3 equations in -2..2", 3, -2, 2},
        {"5 equations in -5..5", 5, -5, 5},
        {"10 equations in -5..5", 10, -5, 5},
        {"all 200 equations in -2..2", 200, -2, 2},
        {"all 200 equations in -20..20", 200, -20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = inputLines(c.equations);
        ASSERT_EQ(lines.size(), c.equations);
        std::vector<Equation> eqs = equations(lines);
        std::string expected = z3Answer(eqs, c.lo, c.hi);
        ASSERT_TRUE(expected == "sat" || expected == "unsat") << expected;
        support::TempDir dir("productdomains");
        std::string input;
        for (const std::string& l : lines) input += l + "\n";
        writeFile(dir.file("in"), input);
        Outcome r = runIn(dir.path(), TARVIK_EXE, {"in", "0", std::to_string(c.lo), std::to_string(c.hi)});
        EXPECT_EQ(r.code, 1) << r.err;
        if (expected == "sat") EXPECT_EQ(solutionFault(r.out, eqs, c.lo, c.hi), "");
        else EXPECT_EQ(r.out, "+NO Solution:\n") << r.err;
    }
}

// The benchmark tarvik writes for all 200 equations in -100..100 (about 190,000 clauses), 9.6 MB:
// sindralNIA needs seconds to convert it and a gigabyte and more to check it.
std::string midSizeBenchmark(const support::TempDir& dir) {
    // tarvik with a solver script that answers nothing only writes the benchmark.
    support::TempDir bin("productdomains-bin");
    writeFile(bin.file("tarvik"), readFile(TARVIK_EXE));
    EXPECT_EQ(chmod(bin.file("tarvik").c_str(), 0700), 0);
    writeFile(bin.file("callyices.sh"), "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(chmod(bin.file("callyices.sh").c_str(), 0700), 0);
    std::string input;
    for (const std::string& l : inputLines(200)) input += l + "\n";
    writeFile(dir.file("in"), input);
    Outcome written = runIn(dir.path(), bin.file("tarvik"), {"in", "0", "-100", "100"});
    EXPECT_EQ(written.code, 1) << written.err;
    std::string benchmark = readFile(dir.file("in.dec")) + readFile(dir.file("in.form"));
    EXPECT_GT(benchmark.size(), 5'000'000u);
    writeFile(dir.file("in.smt"), benchmark);
    return "in.smt";
}

// At a limit of 1 second the check answers unknown: the limit holds in the conversion, and the run
// ends by its answer long before the guard on processor time that would kill a run past its limit.
TEST(ProductDomains, MidSizeBenchmarkAnswersUnknownAtASmallLimit) {
    support::TempDir dir("productdomains");
    const std::string benchmark = midSizeBenchmark(dir);
    Outcome r = runIn(dir.path(), "/bin/sh",
                      {"-c", "ulimit -t 60 && exec \"$0\" -file \"$1\" -smtlib 1 -tlimit 1", SINDRAL_EXE, benchmark});
    EXPECT_EQ(r.out, "unknown\n") << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 1);
}

// Under a cap on data of 150 MB, which its reading fits in (it takes some 60 MB) and its check
// needs many times over, the run ends with the line of a check that ran out of memory and exit
// code 2. No time limit is set: nothing races the cap.
TEST(ProductDomains, MidSizeBenchmarkRunsOutOfMemoryInTheCheckUnderAMemoryCap) {
    support::TempDir dir("productdomains");
    const std::string benchmark = midSizeBenchmark(dir);
    Outcome r = runIn(dir.path(), "/bin/sh", {"-c", "ulimit -d 153600 && exec \"$0\" -file \"$1\" -smtlib 1", SINDRAL_EXE, benchmark});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "out of dynamic memory while checking satisfiability\n");
    EXPECT_EQ(r.code, 2);
}

}  // namespace
