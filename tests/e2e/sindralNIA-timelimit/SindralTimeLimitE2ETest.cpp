// sindralNIA's time limit inside one long check: the simplex solver's pivots and check-omt's
// minimisation look at the limit by the work they do, so a large linear script answers "unknown"
// at a limit of 1 second. Only answers are checked, never times: the runner's guard of a minute
// is far beyond what such a run takes now (about the limit), and far below what these scripts
// took before (a pivot count between two looks at the clock: up to minutes). The same shapes at
// small sizes are decided, with z3 as the oracle for answers, models and optima.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "SindralRun.hpp"
#include "suite/Gzip.hpp"
#include "suite/Z3.hpp"

namespace {

using sindralrun::Result;
using sindralrun::sindral;

std::string z3(const std::string& script) { return suite::z3Output(script); }

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string gunzip(const std::string& path) {
    std::string text = suite::gunzipFile(path);
    EXPECT_FALSE(text.empty()) << path;
    return text;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Scripts of the reproducers' two shapes, from a generator whose numbers are the same on every
// system (std::mt19937's output is fixed by the standard; the distributions are not).
struct Shapes {
    std::mt19937 random;
    explicit Shapes(unsigned seed) : random(seed) {}

    int between(int lo, int hi) { return lo + int(random() % unsigned(hi - lo + 1)); }
    static std::string number(long k) { return k < 0 ? "(- " + std::to_string(-k) + ")" : std::to_string(k); }
    static std::string unknown(int i) { return "x" + std::to_string(i); }
    static std::string unknowns(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i > 0 ? " " : "") + unknown(i);
        return s;
    }
    // count products c·x, c in -9..9 (0 included), x drawn from the unknowns (repeats allowed).
    std::string products(int n, int count) {
        std::string s;
        for (int j = 0; j < count; ++j) {
            int c = between(-9, 9);
            s += (j > 0 ? " (* " : "(* ") + number(c) + " " + unknown(between(0, n - 1)) + ")";
        }
        return s;
    }
    static std::string head(const std::string& logic, int n) {
        std::string s = "(set-option :print-success false)\n(set-logic " + logic + ")\n";
        for (int i = 0; i < n; ++i) s += "(declare-fun " + unknown(i) + " () " + (logic == "QF_LRA" ? "Real" : "Int") + ")\n";
        return s;
    }
    // tlimit-lia_10000: rows of four products at most a number in -50..50. No check.
    std::string rows(const std::string& logic, int n, int count) {
        std::string s = head(logic, n);
        for (int k = 0; k < count; ++k) {
            std::string p = products(n, 4);
            s += "(assert (<= (+ " + p + ") " + number(between(-50, 50)) + "))\n";
        }
        return s;
    }
    // tlimit-omt_big: unknowns between -10^6 and 10^6, rows of six products at most 1000; the
    // objective a sum of as many products as unknowns. No check.
    std::string omt(int n, int count, std::string& objective) {
        std::string s = head("QF_LIA", n);
        for (int i = 0; i < n; ++i)
            s += "(assert (and (>= " + unknown(i) + " (- 1000000)) (<= " + unknown(i) + " 1000000)))\n";
        for (int k = 0; k < count; ++k) s += "(assert (<= (+ " + products(n, 6) + ") 1000))\n";
        objective = "(+ " + products(n, n) + ")";
        return s;
    }
};

}  // namespace

// 10,000 rows over 200 integers (also over the reals) pivoted 63 times, each pivot rewriting
// thousands of rows, before the first look at the clock: 7 s at -tlimit 2. One check-omt over 200
// terms: 13 to 21 s at -tlimit 2 in the minimisation.
TEST(SindralLongChecks, ReproducersAnswerUnknownAtASmallLimit) {
    struct Case { const char* name; const char* fixture; bool reals; };
    const Case cases[] = {
        {"10000 rows over the integers", "tlimit-lia_10000.smt2.gz", false},
        {"10000 rows over the reals", "tlimit-lia_10000.smt2.gz", true},
        {"check-omt over 200 terms", "tlimit-omt_big.smt2.gz", false},
    };
    for (const Case& c : cases) {
        std::string script = gunzip(std::string(FIXTURES_DIR) + "/" + c.fixture);
        ASSERT_FALSE(script.empty()) << c.fixture;
        if (c.reals) {
            replaceAll(script, "(set-logic QF_LIA)", "(set-logic QF_LRA)");
            replaceAll(script, " () Int)", " () Real)");
        }
        Result r = sindral({"-tlimit", "1"}, script);
        EXPECT_EQ(r.out, "unknown\n") << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.code, 1) << c.name;
    }
}

// The rows' shape with 2000 unknowns without bounds of their own, each pivoted into an idle row
// of its own before the search began, outside its limit: minutes and gigabytes before the first
// check.
TEST(SindralLongChecks, LargerShapesAnswerUnknownAtASmallLimit) {
    for (const char* logic : {"QF_LIA", "QF_LRA"}) {
        Shapes shapes(7);
        Result r = sindral({"-tlimit", "1"}, shapes.rows(logic, 2000, 10000) + "(check-sat)\n");
        EXPECT_EQ(r.out, "unknown\n") << logic;
        EXPECT_EQ(r.code, 1) << logic;
    }
}

// The rows' shape at small sizes: z3's answer, and a model that z3 accepts.
TEST(SindralLongChecks, SmallRowsAnswerAsZ3) {
    struct Case { const char* logic; int unknowns, rows; unsigned seed; const char* answer; };
    const Case cases[] = {
        {"QF_LIA", 20, 60, 1, "unsat"},  {"QF_LIA", 20, 60, 2, "unsat"}, {"QF_LIA", 20, 60, 3, "unsat"},
        {"QF_LIA", 30, 30, 1, "sat"},    {"QF_LIA", 30, 30, 3, "sat"},   {"QF_LIA", 20, 20, 3, "sat"},
        {"QF_LRA", 30, 60, 1, "unsat"},  {"QF_LRA", 30, 60, 2, "sat"},   {"QF_LRA", 30, 60, 3, "unsat"},
        {"QF_LRA", 200, 100, 1, "sat"},  {"QF_LRA", 200, 100, 2, "sat"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.logic) + " " + std::to_string(c.unknowns) + " unknowns, " +
                                 std::to_string(c.rows) + " rows, seed " + std::to_string(c.seed);
        Shapes shapes(c.seed);
        const std::string problem = shapes.rows(c.logic, c.unknowns, c.rows);
        Result r = sindral({"-tlimit", "60"}, problem + "(check-sat)(get-value (" + Shapes::unknowns(c.unknowns) + "))\n");
        EXPECT_EQ(firstLine(r.out), c.answer) << name;
        std::string oracle = z3(problem + "(check-sat)\n");
        if (oracle.empty()) continue;
        EXPECT_EQ(firstLine(oracle), c.answer) << name;
        if (std::string_view(c.answer) == "sat" && firstLine(r.out) == "sat") {
            EXPECT_EQ(firstLine(z3(problem + suite::valuesAsAssertions(r.out) + "(check-sat)\n")), "sat") << name << "\n" << r.out;
        }
    }
}

// check-omt's shape at small sizes: the optimum is z3's; the values printed after it satisfy the
// assertions and give the objective that value for z3; and with the range's top below the
// optimum the check answers unsat.
TEST(SindralLongChecks, SmallOptimisationsAnswerAsZ3) {
    struct Case { int unknowns, rows; unsigned seed; const char* optimum; };
    const Case cases[] = {
        {4, 8, 1, "-1870"},    {5, 10, 1, "-321"},     {6, 10, 1, "-18516880"}, {8, 10, 1, "-20022501"},
        {4, 8, 2, "-1895"},    {5, 10, 2, "-5000651"}, {6, 10, 2, "-11125517"}, {4, 8, 3, "-1089900"},
        {5, 10, 3, "-10813104"}, {6, 10, 4, "-4487848"},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.unknowns) + " unknowns, " + std::to_string(c.rows) + " rows, seed " +
                                 std::to_string(c.seed);
        Shapes shapes(c.seed);
        std::string objective;
        const std::string problem = shapes.omt(c.unknowns, c.rows, objective);
        const std::string values = "(get-value (" + Shapes::unknowns(c.unknowns) + "))\n";
        Result best = sindral({"-tlimit", "60"}, problem + "(check-omt " + objective + " (- 1000000000) 1000000000)" + values);
        EXPECT_EQ(firstLine(best.out), "(optimal " + std::string(c.optimum) + ")") << name;
        const long optimum = std::stol(c.optimum);
        Result below = sindral({"-tlimit", "60"},
                               problem + "(check-omt " + objective + " (- 1000000000) " + Shapes::number(optimum - 1) + ")\n");
        EXPECT_EQ(below.out, "unsat\n") << name;
        std::string oracle = z3(problem + "(declare-fun o () Int)(assert (= o " + objective + "))(minimize o)(check-sat)(get-objectives)\n");
        if (oracle.empty()) continue;
        EXPECT_EQ(oracle, "sat\n(objectives\n (o " + Shapes::number(optimum) + ")\n)\n") << name;
        EXPECT_EQ(firstLine(z3(problem + suite::valuesAsAssertions(best.out) + "(assert (= " + objective + " " +
                               Shapes::number(optimum) + "))(check-sat)\n")),
                  "sat")
            << name << "\n" << best.out;
    }
}
