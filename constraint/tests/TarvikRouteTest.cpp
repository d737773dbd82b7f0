// The tarvik route: reading its answer, its command line, and whole runs over a small
// constraint type of the test's own, against the real tarvik and against a recording fake.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "constraint/Solver/Tarvik.hpp"
#include "support/Stack.hpp"
#include "support/TempFile.hpp"

namespace constraint {
namespace {

// Flattens both outcomes into one string for the case table: the entries in the order they were
// read, each as number=numerator/denominator and a space, or "none: " and the trouble. A model
// without entries gives "", which stays distinct from a refusal.
std::string reading(std::string_view answer, std::size_t unknowns) {
    SolutionReading r = readSolutionSMT(answer, unknowns);
    if (!r.entries) return "none: " + r.trouble;
    std::string out;
    for (const auto& [k, v] : *r.entries) out += std::to_string(k) + "=" + std::to_string(v.first) + "/" + std::to_string(v.second) + " ";
    return out;
}

TEST(TarvikRoute, ReadingTheAnswer) {
    struct Case {
        std::string_view name, answer, expected;
    };
    // The region starts after the line "+SOLUTION:" and ends at a line that begins with "-" or at
    // the end of the answer. Line numbers in the messages count that first line as 1, so the first
    // model line is 2. Entries are neither reduced nor merged: v0 given twice comes back twice, as
    // 6/4 and 3/-6. Spaces vanish even inside numbers, so "1 2" reads as 12.
    const Case cases[] = {
        {"plain", "+SOLUTION:\n+v0=2\n+v1=-1/2\n-\n", "0=2/1 1=-1/2 "},
        {"spaces anywhere", "  + SOLU TION :\n+v 1 = 1 2\n-\n", "1=12/1 "},
        {"lines before and after", "noise\n+v0=9\n+SOLUTION:\n+v0=1\n-\n+v1=7\n", "0=1/1 "},
        {"end right after", "+SOLUTION:", ""},
        {"dash right after", "+SOLUTION:\n-x\n", ""},
        {"kept as written", "+SOLUTION:\n+v0=6/4\n+v0=3/-6\n-\n", "0=6/4 0=3/-6 "},
        {"control characters removed in the region", "+SOLUTION:\n+v0=\t5\r\n-\n", "0=5/1 "},
        {"carriage return after the word", "+SOLUTION:\r\n+v0=1\n-\n", "none: no line \"+SOLUTION:\""},
        {"no solution", "+NO Solution:\n", "none: no line \"+SOLUTION:\""},
        {"empty", "", "none: no line \"+SOLUTION:\""},
        {"empty line", "+SOLUTION:\n\n-\n", "none: model line 2 \"\": empty line"},
        {"no equals", "+SOLUTION:\n+v0\n-\n", "none: model line 2 \"+v0\": no \"=\""},
        {"bad name", "+SOLUTION:\n+x0=1\n-\n", "none: model line 2 \"+x0=1\": the name is not v and a number"},
        {"index too large", "+SOLUTION:\n+v2=1\n-\n", "none: model line 2 \"+v2=1\": no unknown of that number"},
        {"plus sign", "+SOLUTION:\n+v0=+3\n-\n", "none: model line 2 \"+v0=+3\": the value is not a 64-bit integer or fraction"},
        {"empty denominator", "+SOLUTION:\n+v0=5/\n-\n", "none: model line 2 \"+v0=5/\": the value is not a 64-bit integer or fraction"},
        {"denominator 0", "+SOLUTION:\n+v0=5/0\n-\n", "none: model line 2 \"+v0=5/0\": denominator 0"},
        {"too large", "+SOLUTION:\n+v0=9223372036854775808\n-\n",
         "none: model line 2 \"+v0=9223372036854775808\": the value is not a 64-bit integer or fraction"},
        {"smallest value", "+SOLUTION:\n+v0=-9223372036854775808\n-\n", "0=-9223372036854775808/1 "},
    };
    // With 2 unknowns, v0 and v1 are in range and v2 is the first number refused.
    for (const Case& c : cases) EXPECT_EQ(reading(c.answer, 2), c.expected) << c.name;
}

// Fractions are brought to lowest terms with the sign on the numerator, so 3/-6 becomes -1/2. A
// result that does not fit in 64 bits gives an empty optional instead of a wrapped number:
// INT64_MIN / -1 would need 2^63, one more than INT64_MAX.
TEST(TarvikRoute, FractionsRefuseOverflow) {
    Fraction big{INT64_MAX, 1}, half{1, 2};
    EXPECT_EQ(makeFraction(3, -6), (Fraction{-1, 2}));
    EXPECT_EQ(makeFraction(6, 4), (Fraction{3, 2}));
    EXPECT_FALSE(makeFraction(1, 0));
    EXPECT_FALSE(makeFraction(INT64_MIN, -1));
    EXPECT_FALSE(addFraction(big, Fraction{1, 1}));
    // INT64_MAX is odd, so INT64_MAX/2 is already in lowest terms and both of its parts fit.
    EXPECT_EQ(mulFraction(big, half), (Fraction{INT64_MAX, 2}));
    EXPECT_FALSE(mulFraction(big, big));
    // Multiplying crosswise gives INT64_MAX * 2, which does not fit in 64 bits; the comparison
    // must still find the right order.
    EXPECT_EQ(compareFraction(Fraction{INT64_MAX, 2}, Fraction{INT64_MAX - 1, 2}), 1);
    EXPECT_EQ(compareFraction(Fraction{-1, 3}, Fraction{-1, 3}), 0);
}

// tarvik's formula: the one writer and the one check, on connectives that the first operand
// decides (the second is then not looked at, even where it could not be checked) and on a
// conjunction far deeper than a small stack.
TEST(TarvikRoute, FormulaWrittenAndChecked) {
    using K = TarvikFormula::Kind;
    // The text and the value of the coefficient come from the same number, so what is written and
    // what is checked agree. An empty list of unknowns makes a constant.
    auto mono = [](std::int64_t k, std::vector<std::size_t> us) { return TarvikMonomial{std::to_string(k), true, k, std::move(us)}; };
    const TarvikMonomial open{"X", true, std::nullopt, {0}};          // A coefficient without a value.
    // v0 is 2 and v1 has no value, so a check that gets as far as v1 has to stop there.
    const std::vector<std::optional<Fraction>> values = {Fraction{2, 1}, std::nullopt};

    // compare and join return the index of the node they add, to be used as an operand of later
    // joins. The node added last is the formula that gets written and checked, which is why the
    // result of the final join can be dropped.
    TarvikFormula f;
    std::size_t holds = f.compare({mono(1, {0})}, K::Gr, {mono(1, {})});     // v0 > 1 holds.
    std::size_t fails = f.compare({mono(1, {0})}, K::Ls, {});                // v0 < 0 fails.
    std::size_t unchecked = f.compare({open}, K::Eq, {});
    std::size_t missing = f.compare({mono(3, {1})}, K::Geq, {});
    std::size_t orDecided = f.join(K::Or, holds, unchecked);
    std::size_t andDecided = f.join(K::And, fails, missing);
    f.join(K::Or, andDecided, orDecided);
    // Comparisons are written in the order of the final formula, not in the order they were made:
    // v0 < 0 was made second and comes first. An And puts ";" between its operands and an Or puts
    // ",", without brackets, and an empty side is written as 0.
    EXPECT_EQ(showTarvikFormula(f), "1.v0 < 0;\n3.v1 >= 0,\n1.v0 > 1,\nX.v0 = 0");
    // With v0 = 2, v0 < 0 fails and settles the And before v1 is needed; then v0 > 1 holds and
    // settles the inner Or before X is needed.
    EXPECT_EQ(checkTarvikFormula(f, values).outcome, TarvikCheck::Holds);

    // Each copy of f gets one more join, which becomes its new root. Here the comparison with X is
    // the first operand, so nothing decides the And before the missing coefficient value is met.
    TarvikFormula g = f;
    g.join(K::And, unchecked, holds);
    TarvikCheck c = checkTarvikFormula(g, values);
    EXPECT_EQ(c.outcome, TarvikCheck::NoCoefficientValue);
    EXPECT_EQ(c.coefficient, "X");
    // The first operand holds, which does not decide an And, so the second is looked at and
    // unknown 1 is reported as having no value.
    TarvikFormula h = f;
    h.join(K::And, holds, missing);
    c = checkTarvikFormula(h, values);
    EXPECT_EQ(c.outcome, TarvikCheck::NoValue);
    EXPECT_EQ(c.unknown, 1u);
    // Comparisons are counted from 1 in the report: v0 > 1 is the first and v0 < 0, the one that
    // fails, is the second.
    TarvikFormula i = f;
    i.join(K::And, holds, fails);
    c = checkTarvikFormula(i, values);
    EXPECT_EQ(c.outcome, TarvikCheck::Fails);
    EXPECT_EQ(c.comparison, 2u);

    // 256 KiB shared among 200,000 levels leaves little more than one byte for each, so writing or
    // checking with one call frame per level would overflow this stack.
    support::runOnThreadWithStack(256 << 10, [&] {
        TarvikFormula deep;
        std::size_t whole = deep.compare({mono(1, {0})}, K::Geq, {});
        // The formula so far becomes the left operand of the new And, so the nesting grows by one
        // level each turn.
        for (int k = 0; k < 200000; ++k) whole = deep.join(K::And, whole, deep.compare({mono(1, {0})}, K::Geq, {}));
        // There are 200,001 comparisons: the first one and one for each turn. Each takes its text
        // and ";\n", except the last, which has no separator, hence the 2 characters less.
        EXPECT_EQ(showTarvikFormula(deep).size(), 200001 * std::string("1.v0 >= 0;\n").size() - 2);
        EXPECT_EQ(checkTarvikFormula(deep, values).outcome, TarvikCheck::Holds);
        // v0 < 0 is the right operand of the outermost And, so all 200,001 comparisons before it
        // must hold first, and it is reported as number 200,002.
        deep.join(K::And, whole, deep.compare({mono(1, {0})}, K::Ls, {}));
        c = checkTarvikFormula(deep, values);
        EXPECT_EQ(c.outcome, TarvikCheck::Fails);
        EXPECT_EQ(c.comparison, 200002u);
    });
}

TEST(TarvikRoute, DomainOnTheCommandLine) {
    using V = std::vector<std::string>;
    // The domain values follow a leading "1". A bound of -1 leaves that "1" alone, and the
    // rational list holds 2 twice, so repeated values are to be expected there.
    EXPECT_EQ(tarvikDomainArgs({TypeCoef::DNat, 2, {}}), (V{"1", "0", "1", "2"}));
    EXPECT_EQ(tarvikDomainArgs({TypeCoef::DNat, -1, {}}), (V{"1"}));
    EXPECT_EQ(tarvikDomainArgs({TypeCoef::DRat, 2, {}}), (V{"1", "0", "1", "2", "1/2", "2"}));
    EXPECT_EQ(support::fatalMessage([] {
        TypeCoef integers{TypeCoef::DInt, 2, {}};
        run(Solver::TARVIK, {"v0 > 0", 2, &integers}, 5);
    }),
              "Error (Solver.CORVANESolverSMTExt): integer coefficients have no domain for tarvik");
}

// Comparisons of sums of monomials (a fraction times unknowns) with 0, joined by one connective;
// a `fail` atom stands for a requirement that cannot be met, an empty constraint for none.
struct Monomial {
    // A den of 0 makes makeFraction give nothing, and checkSolution then answers nullopt.
    std::int64_t num, den;
    // A name listed twice is a square, as in {"X1", "X1"}; an empty list makes the monomial a
    // constant.
    std::vector<std::string> unknowns;
};
struct Comparison {
    std::vector<Monomial> sum;
    // checkSolution takes anything other than ">" and ">=" as "=".
    std::string rel;  // ">", ">=", "=".
    bool fail = false;
};
struct Constraint {
    std::vector<Comparison> atoms;
    bool disjunction = false;
};

struct TestOps {
    using Unknown = std::string;
    bool existFailC(const Constraint& c) const {
        return std::any_of(c.atoms.begin(), c.atoms.end(), [](const Comparison& a) { return a.fail; });
    }
    // Lists each unknown once, by first occurrence. The position in this list is the number that
    // showCSSMT writes after "v", so the order fixes the text of the input.
    std::vector<Unknown> unknowns(const Constraint& c) const {
        std::vector<Unknown> out;
        for (const Comparison& a : c.atoms)
            for (const Monomial& m : a.sum)
                for (const Unknown& u : m.unknowns)
                    if (std::find(out.begin(), out.end(), u) == out.end()) out.push_back(u);
        return out;
    }
    Constraint removeEmptyC(const Constraint& c) const { return c; }
    // Expects every unknown of c in l: find returns the end for one that is absent, which would be
    // written as a number past the last unknown. With l = {X1, X2}, the monomial {2, 1, {"X1",
    // "X2"}} becomes "2.v0.v1".
    std::string showCSSMT(const Constraint& c, const std::vector<Unknown>& l) const {
        std::string out;
        for (const Comparison& a : c.atoms) {
            if (!out.empty()) out += c.disjunction ? ",\n" : ";\n";
            std::string sum;
            for (const Monomial& m : a.sum) {
                if (!sum.empty()) sum += " + ";
                sum += std::to_string(m.num) + (m.den == 1 ? "" : "/" + std::to_string(m.den));
                for (const Unknown& u : m.unknowns) sum += ".v" + std::to_string(std::find(l.begin(), l.end(), u) - l.begin());
            }
            // An empty sum still needs a left side, so it is written as "0".
            out += (sum.empty() ? "0" : sum) + " " + a.rel + " 0";
        }
        return out;
    }
    // Gives nullopt when the arithmetic cannot be done exactly in 64 bits, so an overflow is never
    // mistaken for a constraint that fails.
    std::optional<bool> checkSolution(const Assignment<Unknown>& s, const Constraint& c) const {
        bool any = false, all = true;
        for (const Comparison& a : c.atoms) {
            Fraction total;
            for (const Monomial& m : a.sum) {
                std::optional<Fraction> p = makeFraction(m.num, m.den);
                for (const Unknown& u : m.unknowns) {
                    auto it = s.find(u);
                    // An unknown without a value counts as 0. Values arrive as the plain pairs of
                    // a solution, perhaps unreduced or with a negative denominator, so
                    // makeFraction brings them into normal form first.
                    std::optional<Fraction> v = it == s.end() ? Fraction{} : makeFraction(it->second.first, it->second.second);
                    // p is tested here because the previous factor may have overflowed; the test
                    // after the loop covers the last product and monomials without unknowns.
                    if (!p || !v) return std::nullopt;
                    p = mulFraction(*p, *v);
                }
                if (!p) return std::nullopt;
                std::optional<Fraction> t = addFraction(total, *p);
                if (!t) return std::nullopt;
                total = *t;
            }
            int sign = compareFraction(total, Fraction{});
            bool holds = a.rel == ">" ? sign > 0 : a.rel == ">=" ? sign >= 0 : sign == 0;
            any = any || holds;
            all = all && holds;
        }
        // Without atoms, any is still false, yet an empty constraint demands nothing and must
        // hold, so a disjunction needs the extra test.
        return c.disjunction ? (c.atoms.empty() || any) : all;
    }
};

// Keeps "none" for no solution apart from "" for a solution that assigns nothing.
std::string solutionText(const std::optional<SolutionList<std::string>>& s) {
    if (!s) return "none";
    std::string out;
    for (const auto& [u, v] : *s) out += u + "=" + std::to_string(v.first) + "/" + std::to_string(v.second) + " ";
    return out;
}

// The real tarvik (and the solver scripts beside it) on small constraints: every solution it
// gives satisfies the constraint; the known unsolvable ones give none.
TEST(TarvikRoute, RealRunsGiveCheckedSolutions) {
    TestOps ops;
    struct Case {
        std::string_view name;
        Constraint c;
        TypeCoef domain;
        bool solvable;
    };
    // Witnesses for the solvable ones: X1 = 1, X2 = 2 gives 2*1*2 - 3 = 1 > 0, and X1 = 1/2, X2 =
    // 1 gives 2*1/2 - 1 = 0 and 1 - 1/2 > 0. No whole number squares to 2, and X1 > 3 cannot be
    // met in 0..2.
    const Case cases[] = {
        {"product above a constant", {{{{{2, 1, {"X1", "X2"}}, {-3, 1, {}}}, ">"}}}, {TypeCoef::DNat, 2, {}}, true},
        {"fractions", {{{{{2, 1, {"X1"}}, {-1, 1, {}}}, "="}, {{{1, 1, {"X2"}}, {-1, 1, {"X1"}}}, ">"}}}, {TypeCoef::DRat, 2, {}}, true},
        {"square equal to two", {{{{{1, 1, {"X1", "X1"}}, {-2, 1, {}}}, "="}}}, {TypeCoef::DNat, 3, {}}, false},
        {"out of the domain", {{{{{1, 1, {"X1"}}, {-3, 1, {}}}, ">"}}}, {TypeCoef::DNat, 2, {}}, false},
    };
    for (const Case& c : cases) {
        std::optional<SolutionList<std::string>> s = solveSMT(ops, c.domain, 20, c.c);
        EXPECT_EQ(s.has_value(), c.solvable) << c.name << ": " << solutionText(s);
        if (s) {
            Assignment<std::string> a;
            for (const auto& [u, v] : *s) a[u] = v;
            EXPECT_EQ(ops.checkSolution(a, c.c), std::optional<bool>(true)) << c.name;
        }
    }
}

// Works from files beside the script: it appends arguments, output file and input to tarvik.log,
// prints tarvik.answer if there is one, and exits with 255 if tarvik.fails exists, otherwise with
// 1. The output file is looked up before the braces send their own output to the log. The extra
// files made next to the input give the caller something to clear away.
constexpr std::string_view fakeTarvik = R"sh(#!/bin/sh
d=$(dirname "$0")
out=$(readlink /proc/$$/fd/1)
{ printf 'args:'; for a in "$@"; do printf ' %s' "$a"; done; printf '\nstdout: %s\ninput:\n' "$out"; cat "$1"; printf '\n'; } >> "$d/tarvik.log"
: > "$1.dec.$$"; : > "$1.dec"; : > "$1.form"
[ -f "$d/tarvik.answer" ] && cat "$d/tarvik.answer"
[ -f "$d/tarvik.fails" ] && exit 255
exit 1
)sh";

class FakeTarvik : public ::testing::Test {
protected:
    void SetUp() override {
        // The stream is a temporary, closed at the end of the statement, so the script is complete
        // on disk before it is made executable and run.
        std::ofstream(dir.file("tarvik")) << fakeTarvik;
        ::chmod(dir.file("tarvik").c_str(), 0700);
        const char* old = std::getenv("PATH");
        // Copied at once, since the pointer from getenv may no longer be valid after setenv. The
        // fake's folder then goes in front of the old PATH, so the name tarvik finds the fake
        // first.
        oldPath = old ? old : "";
        ::setenv("PATH", (dir.path() + ":" + oldPath).c_str(), 1);
    }
    // PATH belongs to the whole process; without this, later tests would look for tarvik in a
    // folder that is gone.
    void TearDown() override { ::setenv("PATH", oldPath.c_str(), 1); }
    // A log that does not exist reads as "", which is how a test sees that the fake never ran.
    std::string log() {
        std::ifstream in(dir.file("tarvik.log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    support::TempDir dir{"faketarvik"};
    std::string oldPath;
};

TEST_F(FakeTarvik, CommandAnswersAndFiles) {
    TestOps ops;
    Constraint c{{{{{1, 1, {"X1"}}, {-1, 1, {}}}, ">"}, {{{2, 1, {"X2"}}}, ">="}}};
    struct Case {
        std::string_view name, answer, expected;
    };
    // The constraint is X1 - 1 > 0 and 2*X2 >= 0. With v0 = 1 the first sum is 0, so a well-formed
    // answer is still turned down by the check.
    const Case cases[] = {
        {"checked solution", "+SOLUTION:\n+v0=2\n+v1=0\n-\n", "X1=2/1 X2=0/1 "},
        {"values that do not hold", "+SOLUTION:\n+v0=1\n-\n", "none"},
        {"no solution", "+NO Solution:\n", "none"},
        {"cut short", "+SOLUTION:\n+v0=", "none"},
        {"silent", "", "none"},
    };
    for (const Case& k : cases) {
        // The script appends to its log, so an old one would let the search below match the run of
        // an earlier case.
        std::filesystem::remove(dir.file("tarvik.log"));
        std::ofstream(dir.file("tarvik.answer")) << k.answer;
        // Each case makes the same call; a remembered run would answer in place of the new
        // tarvik.answer.
        forgetRememberedRuns();
        EXPECT_EQ(solutionText(solveSMT(ops, {TypeCoef::DNat, 2, {}}, 15, c)), k.expected) << k.name;
        std::string text = log();
        std::smatch m;
        // The call's folder is in the temporary folder (TMPDIR's, when it names one).
        const std::string tmp = std::regex_replace(support::temporaryFolder(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
        // The temporary folder goes into the pattern as literal text, hence the escaping above:
        // "/tmp/a.b/" becomes "/tmp/a\.b/". The two groups capture the folder of the input and
        // that of the output.
        ASSERT_TRUE(std::regex_search(text, m, std::regex("args: (" + tmp + "tarvik\\w{6})/problem\\.in 1 0 1 2\nstdout: (" + tmp +
                                                          "tarvik\\w{6})/answer\\.out\n")))
            << text;
        EXPECT_EQ(m[1].str(), m[2].str()) << "one folder for the call";
        // The folder must go even though the fake put files of its own into it.
        EXPECT_FALSE(std::filesystem::exists(m[1].str())) << m[1].str() << " left behind";
        // X1 is v0 and X2 is v1. The last newline is the script's own, so the input itself ends
        // without one.
        EXPECT_TRUE(text.ends_with("input:\n1.v0 + -1 > 0;\n2.v1 >= 0\n")) << text;
    }
}

TEST_F(FakeTarvik, IdenticalCallsRunOnceUnlessTheFirstFailed) {
    TestOps ops;
    Constraint c{{{{{1, 1, {"X1"}}, {-1, 1, {}}}, ">"}}};
    // The script writes "args:" once for each run, so counting it counts the runs since the log
    // began.
    auto runs = [&] {
        std::string text = log();
        std::size_t n = 0;
        for (std::size_t at = text.find("args:"); at != std::string::npos; at = text.find("args:", at + 1)) ++n;
        return n;
    };
    // Remembered runs outlive a single test, so the count starts from an empty memory; the last
    // line of the test clears it again for those that follow.
    forgetRememberedRuns();
    std::ofstream(dir.file("tarvik.answer")) << "+SOLUTION:\n+v0=2\n-\n";
    // Only the existence of this file matters. The answer is still read and checked after exit
    // code 255, so both calls give the solution, but neither is kept.
    std::ofstream(dir.file("tarvik.fails"));
    EXPECT_EQ(solutionText(solveSMT(ops, {TypeCoef::DNat, 2, {}}, 15, c)), "X1=2/1 ");
    EXPECT_EQ(solutionText(solveSMT(ops, {TypeCoef::DNat, 2, {}}, 15, c)), "X1=2/1 ");
    EXPECT_EQ(runs(), 2u) << "a call that failed is not remembered";
    std::filesystem::remove(dir.file("tarvik.fails"));
    std::ofstream(dir.file("tarvik.answer")) << "";
    EXPECT_EQ(solutionText(solveSMT(ops, {TypeCoef::DNat, 2, {}}, 15, c)), "none");
    EXPECT_EQ(solutionText(solveSMT(ops, {TypeCoef::DNat, 2, {}}, 15, c)), "none");
    EXPECT_EQ(runs(), 4u) << "an undecided call is not remembered";
    // The first of the three calls below runs the fake and is remembered; the other two take its
    // result, so the count rises by one, from 4 to 5.
    std::ofstream(dir.file("tarvik.answer")) << "+SOLUTION:\n+v0=2\n-\n";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(solutionText(solveSMT(ops, {TypeCoef::DNat, 2, {}}, 15, c)), "X1=2/1 ");
    EXPECT_EQ(runs(), 5u) << "identical calls after one that ran to its end";
    EXPECT_EQ(solutionText(solveSMT(ops, {TypeCoef::DRat, 2, {}}, 15, c)), "X1=2/1 ");
    EXPECT_EQ(runs(), 6u) << "another domain is another call";
    forgetRememberedRuns();
}

TEST_F(FakeTarvik, NothingRunsForFailOrEmptyConstraints) {
    TestOps ops;
    Constraint fail{{{{{1, 1, {"X1"}}}, ">"}, {{}, ">", true}}};
    EXPECT_EQ(solutionText(preSolve(ops, {TypeCoef::DNat, 2, {}}, fail)), "none");
    // A constraint without atoms is solved by the empty solution, which prints as "", unlike the
    // "none" of the failing one.
    EXPECT_EQ(solutionText(preSolve(ops, {TypeCoef::DNat, 2, {}}, Constraint{})), "");
    EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace constraint
