// The linear solver stand-in that tarvik runs (callyices.sh, callyicesDen.sh), as tarvik runs it:
// the built program under its two names on benchmark files in a folder of their own. Answers
// are checked as exact texts where the benchmark has one solution, and every solution it prints
// is checked by z3: the benchmark with the printed values fixed must be satisfiable, and a
// benchmark answered "+NO Solution:" must be unsatisfiable to z3 too.

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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

Outcome run(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    support::ProcessResult r = suite::runIn(dir, program, args, options);
    return {r.exitCode, r.output, r.errorOutput};
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

const std::string callyices = std::string(BIN_DIR) + "/callyices.sh";
const std::string callyicesDen = std::string(BIN_DIR) + "/callyicesDen.sh";

// The stand-in on dec and form in a folder of its own, with den when it is not empty.
Outcome solve(const std::string& dec, const std::string& form, const std::string& den = "") {
    support::TempDir dir("callyices-e2e");
    writeFile(dir.file("b.dec"), dec);
    writeFile(dir.file("b.form"), form);
    if (den.empty()) return run(callyices, {"b.dec", "b.form"}, dir.path());
    return run(callyicesDen, {den, "b.dec", "b.form"}, dir.path());
}

// z3's answer word on an SMT-LIB 1.2 benchmark of the forms tarvik writes (declarations without
// arguments, one formula), translated here to SMT-LIB 2 on its own: the oracle shares nothing with
// the stand-in's translation, only the solver.
std::string z3(const std::string& benchmark) {
    std::vector<std::string> tokens;
    std::string word;
    for (char ch : benchmark + " ") {
        if (ch == '(' || ch == ')' || std::isspace(static_cast<unsigned char>(ch))) {
            if (!word.empty()) tokens.push_back(word);
            word.clear();
            if (ch == '(' || ch == ')') tokens.push_back(std::string(1, ch));
        } else {
            word += ch;
        }
    }
    const std::map<std::string, std::string> renamed = {{"~", "-"}, {"iff", "="}, {"implies", "=>"}, {"if_then_else", "ite"}};
    std::string script;
    std::size_t i = 3;  // After "(benchmark NAME".
    while (i < tokens.size() && tokens[i] != ")") {
        const std::string attribute = tokens[i++];
        if (attribute == ":extrafuns" || attribute == ":extrapreds") {
            bool function = attribute == ":extrafuns";  // "((name Sort))" or "((name))".
            script += "(declare-fun " + tokens[i + 2] + " () " + (function ? tokens[i + 3] : "Bool") + ")\n";
            i += function ? 6 : 5;
        } else if (attribute == ":formula") {
            script += "(assert";
            int depth = 0;
            do {
                std::string t = tokens[i++];
                if (t == "(" && (tokens[i] == "and" || tokens[i] == "or") && tokens[i + 1] == ")") {
                    script += tokens[i] == "and" ? " true" : " false";
                    i += 2;
                    continue;
                }
                if (auto r = renamed.find(t); r != renamed.end()) t = r->second;
                depth += t == "(" ? 1 : t == ")" ? -1 : 0;
                script += " " + t;
            } while (depth > 0);
            script += ")\n";
        } else {
            ++i;  // ":logic L".
        }
    }
    script += "(check-sat)\n";
    support::TempFile input("callyices-e2e-oracle");
    input.write(script);
    support::RunOptions options;
    options.inputFile = input.path();
    support::ProcessResult r = support::runProcess("z3", std::vector<std::string>{"-in", "-smt2"}, options);
    return r.output.substr(0, r.output.find('\n'));
}

// The answer checked by the oracle: a solution's values (times den) fixed in the benchmark keep
// it satisfiable; "+NO Solution:" is unsatisfiable. The formula of tarvik's benchmarks is one
// conjunction opened at the end of the declarations file, so fixed values go between the files.
void expectConfirmed(const std::string& dec, const std::string& form, const std::string& den, const Outcome& r,
                     const std::string& what) {
    ASSERT_EQ(r.code, 0) << what << r.err;
    if (r.out == "+NO Solution:\n") {
        EXPECT_EQ(z3(dec + form), "unsat") << what;
        return;
    }
    std::istringstream lines(r.out);
    std::string line, fixed;
    ASSERT_TRUE(std::getline(lines, line) && line == "+SOLUTION:") << what << r.out;
    mpz_class scale(den.empty() ? "1" : den, 10);
    bool closed = false;
    while (std::getline(lines, line)) {
        if (line == "-") {
            closed = true;
            break;
        }
        ASSERT_EQ(line[0], '+') << what << r.out;
        std::size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << what << r.out;
        mpq_class v(line.substr(eq + 1), 10);
        EXPECT_EQ(v.get_str(), line.substr(eq + 1)) << "not in lowest terms: " << what << r.out;
        v *= scale;
        v.canonicalize();
        std::string value = v.get_den() == 1 ? v.get_num().get_str()
                                             : "(/ " + v.get_num().get_str() + " " + v.get_den().get_str() + ")";
        if (v < 0) value = "(~ " + (v.get_den() == 1 ? mpz_class(-v.get_num()).get_str()
                                                     : "(/ " + mpz_class(-v.get_num()).get_str() + " " + v.get_den().get_str() + ")") + ")";
        fixed += "(= s_" + line.substr(1, eq - 1) + " " + value + ")\n";
    }
    EXPECT_TRUE(closed) << what << r.out;
    EXPECT_FALSE(std::getline(lines, line)) << what << r.out;
    EXPECT_EQ(z3(dec + fixed + form), "sat") << what << r.out;
}

const char* const lia = "(benchmark fileSMT\n:logic QF_LIA\n";
const char* const lra = "(benchmark fileSMT\n:logic QF_LRA\n";

// ---- Exact answers ----

TEST(CallyicesAnswer, ExactTextsOfBenchmarksWithOneSolution) {
    struct Case {
        std::string name, dec, form, den, out;
    };
    const std::string bigger = "1180591620717411303424";  // 2^70: beyond any machine integer.
    const Case cases[] = {
        {"integers", std::string(lia) + ":extrafuns ((x1 Int))\n:extrafuns ((s_x Int))\n:extrafuns ((s_y Int))\n:formula\n(and\n",
         "(= s_x 3)\n(= (+ s_y (~ 2)) 0)\n(= x1 (* 3 s_y))\n)\n)", "", "+SOLUTION:\n+x=3\n+y=2\n-\n"},
        {"negative and fractions", std::string(lra) + ":extrafuns ((s_a Real))\n:extrafuns ((s_b Real))\n:formula\n(and\n",
         "(= s_a (/ (~ 1) 2))\n(= (* 3 s_b) (~ 4))\n)\n)", "", "+SOLUTION:\n+a=-1/2\n+b=-4/3\n-\n"},
        {"numerators over the denominator", std::string(lia) + ":extrafuns ((s_p Int))\n:extrafuns ((s_q Int))\n:formula\n(and\n",
         "(= s_p 6)\n(= s_q (~ 3))\n)\n)", "4", "+SOLUTION:\n+p=3/2\n+q=-3/4\n-\n"},
        {"beyond machine integers", std::string(lia) + ":extrafuns ((s_n Int))\n:formula\n(and\n",
         "(= s_n " + bigger + ")\n)\n)", "3", "+SOLUTION:\n+n=" + bigger + "/3\n-\n"},
        {"no input variable, comments, empty and", std::string(lia) + "; tarvik's product variables only\n:extrafuns ((x1 Int))\n:formula\n(and\n",
         "(and)\n(= x1 1) ; the one product\n)\n)", "", "+SOLUTION:\n-\n"},
        {"predicates and connectives", std::string(lia) + ":extrapreds ((p))\n:extrafuns ((s_x Int))\n:formula\n(and\n",
         "(iff p (> s_x 4))\n(implies p (= s_x 7))\n(if_then_else (not p) false (<= s_x 7))\n(or)\n)\n)", "", "+NO Solution:\n"},
        {"unsatisfiable", std::string(lia) + ":extrafuns ((s_x Int))\n:formula\n(and\n", "(> s_x 0)\n(< s_x 1)\n)\n)", "",
         "+NO Solution:\n"},
    };
    for (const Case& c : cases) {
        Outcome r = solve(c.dec, c.form, c.den);
        EXPECT_EQ(r.out, c.out) << c.name << r.err;
        EXPECT_EQ(r.code, 0) << c.name << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        expectConfirmed(c.dec, c.form, c.den, r, c.name);
    }
}

// tarvik's own benchmarks of the linearisation, with many solutions: each one printed holds.
TEST(CallyicesAnswer, SolutionsOfTarviksBenchmarksHold) {
    struct Case {
        std::string name, dec, form, den;
    };
    const std::string dir = std::string(SOURCE_DIR) + "/tests/e2e/tarvik/golden/";
    const std::string fixtures = std::string(SOURCE_DIR) + "/tests/e2e/callyices/fixtures/";
    const Case cases[] = {
        {"values 0 1 2 1/2", readFile(dir + "xy-list-fraction.dec"), readFile(dir + "xy-list-fraction.form"), ""},
        {"a collection problem, solved", readFile(fixtures + "sat.dec"), readFile(fixtures + "sat.form"), ""},
        {"a collection problem, no solution", readFile(fixtures + "unsat.dec"), readFile(fixtures + "unsat.form"), ""},
        {"a collection problem over a denominator", readFile(fixtures + "sat.dec"), readFile(fixtures + "sat.form"), "6"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.dec.empty() || c.form.empty()) << c.name;
        Outcome r = solve(c.dec, c.form, c.den);
        expectConfirmed(c.dec, c.form, c.den, r, c.name);
    }
}

// Names that sindralNIA's reader refuses or reads as its own words (tarvik's variables may hold
// "-", "!", "@", "~", "?", "$", "&" and "*"): the solver gets names of its own, the answer the
// names of the benchmark. Names of the solver's form, "n2" among them, stay as they are and
// take no renamed one's place.
TEST(CallyicesAnswer, NamesTheSolverDoesNotReadKeepTheirValues) {
    const std::string names[] = {"s_x-y", "s_a!", "s_@b", "s_c~d", "s_e?", "s_$f", "s_g&h", "s_i*j", "s_x-y-z", "s_-"};
    std::string dec = std::string(lia), form, expected = "+SOLUTION:\n";
    int value = 1;
    for (const std::string& n : names) {
        dec += ":extrafuns ((" + n + " Int))\n";
        form += "(= " + n + " " + std::to_string(value) + ")\n";
        expected += "+" + n.substr(2) + "=" + std::to_string(value) + "\n";
        ++value;
    }
    // n2 is the name a renamed second declaration would get; Xor is a word of the solver's.
    dec += ":extrafuns ((n2 Int))\n:extrafuns ((Xor Int))\n:extrapreds ((p-q))\n:formula\n(and\n";
    form += "(= n2 (+ s_a! 40))\n(= Xor (* 2 n2))\n(iff p-q (> Xor s_x-y))\np-q\n)\n)";
    expected += "-\n";
    Outcome r = solve(dec, form);
    EXPECT_EQ(r.out, expected) << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectConfirmed(dec, form, "", r, "renamed names");
    // Over a denominator, and without a solution.
    Outcome scaled = solve(std::string(lia) + ":extrafuns ((s_x-y Int))\n:formula\n(and\n", "(= (* 2 s_x-y) 6)\n)\n)", "4");
    EXPECT_EQ(scaled.out, "+SOLUTION:\n+x-y=3/4\n-\n") << scaled.err;
    Outcome none = solve(std::string(lia) + ":extrafuns ((s_x-y Int))\n:extrafuns ((s_x Int))\n:formula\n(and\n",
                         "(> s_x-y s_x)\n(< s_x-y (+ s_x 1))\n)\n)");
    EXPECT_EQ(none.out, "+NO Solution:\n") << none.err;
    EXPECT_EQ(none.code, 0) << none.err;
}

// tarvik with the stand-in behind it, as the prover runs it, on systems over two variables
// whose names hold each character that tarvik allows in one: a solution printed satisfies the
// system, and "+NO Solution:" is printed exactly when no pair of 0..3 does (brute force).
TEST(TarvikNames, EveryNameCharacterAgainstBruteForce) {
    struct System {
        std::string_view name, text;   // A and B stand for the two variables.
        bool (*holds)(int a, int b);
    };
    const System systems[] = {
        {"a sum and a product", "A + B = 3\nA.B >= 2\n", [](int a, int b) { return a + b == 3 && a * b >= 2; }},
        {"an order and a square", "A > B\nA^2 <= 4 + B\n", [](int a, int b) { return a > b && a * a <= 4 + b; }},
        {"a product out of reach", "A.B = 5\n", [](int a, int b) { return a * b == 5; }},
        {"between", "A >= B + 1\nA <= B + 1\nB >= 2\n", [](int a, int b) { return a == b + 1 && b >= 2; }},
        {"none at all", "2.A + 2.B = 3\n", [](int a, int b) { return 2 * a + 2 * b == 3; }},
    };
    const std::string characters = "-!@~?$&*";
    int solved = 0, unsolved = 0;
    for (char c : characters) {
        // The character inside a name, at its end and (but "-", a sign there) at its start.
        const std::string first = std::string("x") + c + "y", second = c == '-' ? std::string("z") + c : std::string(1, c) + "z";
        for (const System& sys : systems) {
            std::string input;
            for (char t : sys.text) input += t == 'A' ? first : t == 'B' ? second : std::string(1, t);
            bool exists = false;
            for (int a = 0; a <= 3; ++a)
                for (int b = 0; b <= 3; ++b) exists = exists || sys.holds(a, b);
            support::TempDir dir("callyices-e2e-tarvik");
            writeFile(dir.file("in"), input);
            Outcome r = run(std::string(BIN_DIR) + "/tarvik", {"in", "0", "0", "3"}, dir.path());
            const std::string what = std::string(sys.name) + " over " + first + ", " + second + " (exit " +
                                     std::to_string(r.code) + ")\n" + input + r.out + r.err;
            if (!exists) {
                EXPECT_EQ(r.out, "+NO Solution:\n") << what;
                ++unsolved;
                continue;
            }
            std::map<std::string, int> values;
            std::istringstream lines(r.out);
            std::string line;
            ASSERT_TRUE(std::getline(lines, line) && line == "+SOLUTION:") << what;
            while (std::getline(lines, line) && line != "-") {
                std::size_t eq = line.rfind('=');
                ASSERT_TRUE(line.size() > 1 && line[0] == '+' && eq != std::string::npos) << what;
                values[line.substr(1, eq - 1)] = std::stoi(line.substr(eq + 1));
            }
            ASSERT_EQ(line, "-") << what;
            ASSERT_EQ(values.size(), 2u) << what;
            ASSERT_TRUE(values.contains(first) && values.contains(second)) << what;
            EXPECT_TRUE(sys.holds(values[first], values[second])) << what;
            ++solved;
        }
    }
    EXPECT_EQ(solved + unsolved, 40);
    EXPECT_GT(solved, 0);
    EXPECT_GT(unsolved, 0);
    // The file the fault was found with: x-y >= 1 is one variable, so 1, 2 or 3.
    support::TempDir dir("callyices-e2e-tarvik");
    writeFile(dir.file("in"), readFile(std::string(SOURCE_DIR) + "/tests/e2e/callyices/fixtures/tarvik-dash-in-name.txt"));
    Outcome r = run(std::string(BIN_DIR) + "/tarvik", {"in", "0", "0", "3"}, dir.path());
    EXPECT_TRUE(r.out == "+SOLUTION:\n+x-y=1\n-\n" || r.out == "+SOLUTION:\n+x-y=2\n-\n" || r.out == "+SOLUTION:\n+x-y=3\n-\n")
        << r.out << r.err;
}

// ---- What is not an answer ----

// A wrong command line, a file that does not read, a benchmark that does not read or that the
// solver cannot take: a message, an exit status that is not 0, and nothing on standard output.
TEST(CallyicesAnswer, NothingThatReadsAsAnAnswerOnFaults) {
    struct Case {
        std::string name, program;
        std::vector<std::string> args;
        std::string dec, form;
        int code;
        std::string err;
    };
    const std::string dec = std::string(lia) + ":extrafuns ((s_x Int))\n:formula\n(and\n";
    const Case cases[] = {
        {"too few arguments", callyices, {"b.dec"}, dec, "", 2, "usage: callyices.sh DECLARATIONS FORMULA\n"},
        {"too many arguments", callyicesDen, {"1", "b.dec", "b.form", "x"}, dec, "", 2,
         "usage: callyicesDen.sh DEN DECLARATIONS FORMULA\n"},
        {"a zero denominator", callyicesDen, {"0", "b.dec", "b.form"}, dec, ")\n)", 2,
         "callyicesDen.sh: the denominator must be a positive integer: 0\n"},
        {"a denominator with a leading zero", callyicesDen, {"04", "b.dec", "b.form"}, dec, ")\n)", 2,
         "callyicesDen.sh: the denominator must be a positive integer: 04\n"},
        {"a denominator that is no number", callyicesDen, {"-2", "b.dec", "b.form"}, dec, ")\n)", 2,
         "callyicesDen.sh: the denominator must be a positive integer: -2\n"},
        {"a missing file", callyices, {"b.dec", "none.form"}, dec, ")\n)", 2,
         "callyices.sh: cannot read none.form: No such file or directory\n"},
        // A folder opens but does not read.
        {"a folder", callyices, {"b.dec", "."}, dec, ")\n)", 2, "callyices.sh: cannot read .: Is a directory\n"},
        {"a folder for the declarations", callyicesDen, {"2", ".", "."}, dec, ")\n)", 2,
         "callyicesDen.sh: cannot read .: Is a directory\n"},
        {"a cut benchmark", callyices, {"b.dec", "b.form"}, dec, "(> s_x 0)\n", 2,
         "callyices.sh: unexpected end of the benchmark\n"},
        {"not a benchmark", callyices, {"b.dec", "b.form"}, "(problem b\n", ")", 2, "callyices.sh: not a benchmark\n"},
        {"an unknown attribute", callyicesDen, {"2", "b.dec", "b.form"}, "(benchmark b\n:unknown-attribute 1\n:formula\n(and\n",
         ")\n)", 2, "callyicesDen.sh: unsupported attribute :unknown-attribute\n"},
        {"constraints after the end of the benchmark", callyices, {"b.dec", "b.form"}, dec, "(> s_x 0)\n)\n)\n(< s_x 0)\n", 2,
         "callyices.sh: text after the end of the benchmark\n"},
        {"an undeclared variable", callyices, {"b.dec", "b.form"}, dec, "(> s_y 0)\n)\n)", 1,
         "callyices.sh: unknown constant s_y\n"},
        {"an unknown operator", callyices, {"b.dec", "b.form"}, dec, "(> (max s_x 1) 0)\n)\n)", 1,
         "callyices.sh: unknown function max\n"},
        {"arithmetic on a formula", callyices, {"b.dec", "b.form"}, dec, "(> (+ s_x true) 0)\n)\n)", 1,
         "callyices.sh: sindralNIA did not decide the benchmark ("},
    };
    for (const Case& c : cases) {
        support::TempDir dir("callyices-e2e");
        writeFile(dir.file("b.dec"), c.dec);
        writeFile(dir.file("b.form"), c.form);
        Outcome r = run(c.program, c.args, dir.path());
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.code, c.code) << c.name << r.err;
        // A message that ends open goes on with the solver's own words.
        EXPECT_EQ(c.err.ends_with('\n') ? r.err : r.err.substr(0, c.err.size()), c.err) << c.name;
    }
    // A file its user may not read (root reads it).
    if (geteuid() != 0) {
        support::TempDir dir("callyices-e2e");
        writeFile(dir.file("b.dec"), dec);
        writeFile(dir.file("b.form"), ")\n)");
        ASSERT_EQ(::chmod(dir.file("b.form").c_str(), 0), 0);
        Outcome r = run(callyices, {"b.dec", "b.form"}, dir.path());
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "callyices.sh: cannot read b.form: Permission denied\n");
    }
}

// The stand-in, copied into a folder beside a solver that answers "sat" with the given model
// (the stand-in takes the solver in its own folder first), on dec and form over den.
Outcome solveBesideAFakeSolver(const std::string& dec, const std::string& form, const std::string& model,
                               const std::string& den) {
    support::TempDir dir("callyices-e2e-fake");
    writeFile(dir.file("b.dec"), dec);
    writeFile(dir.file("b.form"), form);
    writeFile(dir.file("model.txt"), model);
    // The solver's command line: -file BENCHMARK -smtlib 1 -model FILE.
    writeFile(dir.file("sindralNIA"), "#!/bin/sh\ncp \"$(dirname \"$0\")/model.txt\" \"$6\"\necho sat\n");
    std::ifstream program(callyicesDen, std::ios::binary);
    std::ofstream(dir.file("callyicesDen.sh"), std::ios::binary) << program.rdbuf();
    if (::chmod(dir.file("sindralNIA").c_str(), 0700) != 0 || ::chmod(dir.file("callyicesDen.sh").c_str(), 0700) != 0)
        return {};
    return run(dir.file("callyicesDen.sh"), {den, "b.dec", "b.form"}, dir.path());
}

// A model that does not satisfy the benchmark, gives an Int constant a fraction or leaves a
// constant out is no solution: nothing that reads as one is printed.
TEST(CallyicesAnswer, AModelThatDoesNotHoldIsNoSolution) {
    struct Case {
        std::string name, model;
    };
    const std::string dec = std::string(lia) + ":extrafuns ((s_x Int))\n:extrafuns ((x1 Int))\n:formula\n(and\n";
    const std::string form = "(> s_x 2)\n(= x1 (* 2 s_x))\n)\n)";
    const Case cases[] = {
        {"a value that breaks a constraint", "( s_x 1 )\n( x1 2 )\n"},
        {"a product variable that breaks its definition", "( s_x 3 )\n( x1 5 )\n"},
        {"a fraction for an Int constant", "( s_x 7/2 )\n( x1 7 )\n"},
        {"a constant left out", "( s_x 3 )\n"},
        {"a truth value for a number", "( s_x true )\n( x1 6 )\n"},
    };
    for (const Case& c : cases) {
        Outcome r = solveBesideAFakeSolver(dec, form, c.model, "1");
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.code, 1) << c.name << r.err;
        EXPECT_EQ(r.err, "callyicesDen.sh: the solver's model does not satisfy the benchmark\n") << c.name;
    }
    // A model that holds is passed on.
    Outcome r = solveBesideAFakeSolver(dec, form, "( s_x 3 )\n( x1 6 )\n", "2");
    EXPECT_EQ(r.out, "+SOLUTION:\n+x=3/2\n-\n") << r.err;
    EXPECT_EQ(r.code, 0);
}

}  // namespace
