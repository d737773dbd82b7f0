// Rewriting modulo associativity and commutativity: the loop hunter's own behaviour on small
// systems whose loops exist only modulo the axioms (or not at all), and corvane on the same
// systems, which must never prove one of them terminating where the hunter finds a loop.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "LoopHunterEquational.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

struct Row {
    const char* name;
    const char* text;
    bool loops;           // Whether the hunter finds a loop modulo the theory.
    bool loopsPlainly;    // Whether it finds one with the theory left out.
    const char* answer;   // corvane's expected answer, or empty for any sound one.
};

const Row rows[] = {
    // f(a,b) -> f(b,a), which is f(a,b) again under commutativity.
    {"SwapUnderC", "(THEORY (C f))(RULES f(a,b) -> f(b,a))", true, false, ""},
    // f(s(x),x) -> f(x,s(x)), the same term under commutativity: one argument strictly above
    // the other's counterpart does not make the collection smaller.
    {"SwapStepUnderC", "(VAR x)(THEORY (C f))(RULES f(s(x),x) -> f(x,s(x)))", true, false, ""},
    // f(s(0),0) -> f(0,s(s(0))) -> f(s(0),0): each pair seems to decrease when its two sides
    // may project f differently.
    {"OneProjectionPerSymbol", "(VAR x y)(THEORY (C g))(RULES f(x,s(y)) -> f(y,x) f(s(x),y) -> f(x,s(s(y))) g(x,y) -> x)",
     true, true, ""},
    // Regrouping, equal modulo associativity; plainly a single step.
    {"RegroupUnderA", "(THEORY (A f))(RULES f(a,f(b,c)) -> f(f(a,b),c))", true, false, ""},
    {"RegroupUnderAC", "(THEORY (AC p))(RULES p(p(a,b),c) -> p(a,p(b,c)))", true, false, ""},
    // p(a,a) -> p(a,a,a), which holds p(a,a) as a part of its argument collection.
    {"GrowsUnderAC", "(THEORY (AC p))(RULES p(a,a) -> p(a,p(a,a)))", true, true, "NO"},
    // f(b,a) -> f(a,b,a), which holds the sublist (b,a).
    {"GrowsUnderA", "(THEORY (A f))(RULES f(b,a) -> f(a,f(b,a)))", true, true, ""},
    // Matching by argument order: g(f(c,a)) -> g(f(c,b)) -> g(f(a,c)), the start again.
    {"MatchingByOrder", "(VAR x)(THEORY (C f))(RULES g(f(x,a)) -> g(f(x,b)) g(f(b,x)) -> g(f(a,x)))", true, false, ""},
    // Terminating: addition, a bubble sort under associativity, a swap that needs an order.
    {"Addition", "(VAR x y)(THEORY (AC plus))(RULES plus(x,0) -> x plus(x,s(y)) -> s(plus(x,y)))", false, false, "YES"},
    {"SortUnderA", "(THEORY (A f))(RULES f(a,b) -> f(b,a))", false, false, ""},
    {"DoubleUnderC", "(VAR x)(THEORY (C f))(RULES f(s(x),x) -> f(x,x))", false, false, "YES"},
};

// corvane's answer under a limit of ten seconds: a run that takes longer counts as MAYBE (only
// the YES of a looping system, and the expected answers of quick ones, are checked).
std::string answerOn(const std::string& text, const char* ending = ".trs") {
    support::TempFile f("corvane-equational-", ending);
    f.write(text);
    f.close();
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.timeLimit = std::chrono::seconds(10);
    options.tempPrefix = "corvane-equational";
    std::vector<std::string> args{"-i", f.path()};
    auto r = support::runProcess(CORVANE_EXE, args, options);
    if (r.timedOut) return "MAYBE";
    EXPECT_EQ(r.errorOutput, "") << text;
    EXPECT_EQ(r.exitCode, 0) << text;
    return r.output.substr(0, r.output.find('\n'));
}

TEST(EquationalLoopHunter, FindsLoopsModuloTheAxioms) {
    for (const auto& r : rows) {
        auto system = loophunter::readEquationalSystem(r.text);
        ASSERT_TRUE(system) << r.name;
        auto loop = loophunter::huntEquationalLoop(*system);
        EXPECT_EQ(loop.has_value(), r.loops) << r.name << (loop ? ": " + show(loop->from) + " ->+ " + show(loop->to) : "");
        auto plain = *system;
        plain.theory.clear();
        EXPECT_EQ(loophunter::huntLoop(plain.rules).has_value(), r.loopsPlainly) << r.name;
    }
}

TEST(EquationalLoopHunter, NormalFormsAreFlatAndSorted) {
    auto system = loophunter::readEquationalSystem("(VAR x)(THEORY (AC p) (A f) (C g))(RULES p(x,a) -> x)");
    ASSERT_TRUE(system);
    auto t = [](std::string h, std::vector<loophunter::Term> as = {}) { return loophunter::Term{h, false, as}; };
    struct Case {
        loophunter::Term in;
        std::string out;
    };
    const Case cases[] = {
        {t("p", {t("c"), t("p", {t("b"), t("a")})}), "p(a,b,c)"},
        {t("f", {t("f", {t("c"), t("b")}), t("a")}), "f(c,b,a)"},
        {t("g", {t("g", {t("c"), t("b")}), t("a")}), "g(a,g(b,c))"},
        {t("p", {t("f", {t("b"), t("f", {t("a"), t("a")})}), t("a")}), "p(a,f(b,a,a))"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(loophunter::normalise(*system, c.in)), c.out);
}

TEST(EquationalLoopHunter, ReadsOnlyTheoriesOfBinarySymbols) {
    struct Case {
        const char* text;
        bool read;
    };
    const Case cases[] = {
        {"(VAR x)(THEORY (AC p) (C q r))(RULES p(x,a) -> q(x,x))", true},
        {"(VAR x)(RULES f(x) -> f(x))", false},                        // No theory: the plain hunter's.
        {"(VAR x)(THEORY (AC p))(RULES p(x) -> x)", false},            // An attributed symbol of arity one.
        {"(VAR x)(THEORY (D p))(RULES p(x,x) -> x)", false},
        {"(VAR x)(THEORY (AC p))(STRATEGY INNERMOST)(RULES p(x,x) -> x)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(loophunter::readEquationalSystem(c.text).has_value(), c.read) << c.text;
}

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class EquationalSoundness : public testing::TestWithParam<Row> {};

TEST_P(EquationalSoundness, LoopingSystemsAreNeverProvedTerminating) {
    const Row& r = GetParam();
    auto system = loophunter::readEquationalSystem(r.text);
    ASSERT_TRUE(system) << r.name;
    auto loop = loophunter::huntEquationalLoop(*system);
    std::string answer = answerOn(r.text);
    if (loop) {
        EXPECT_NE(answer, "YES") << r.name << ": " << show(loop->from) << " ->+ " << show(loop->to);
    }
    if (*r.answer) {
        EXPECT_EQ(answer, r.answer) << r.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, EquationalSoundness, testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

// Modules whose operators are declared assoc or comm reach the same techniques.
TEST(EquationalModules, AnswerAsTheirTheories) {
    struct Case {
        const char* name;
        const char* module;
        const char* answer;
    };
    const Case cases[] = {
        {"addition", "fmod PLUS is\n sort N .\n op 0 : -> N .\n op s : N -> N .\n op _+_ : N N -> N [assoc comm] .\n"
                     " vars X Y : N .\n eq X + 0 = X .\n eq X + s(Y) = s(X + Y) .\nendfm\n", "YES"},
        {"commutative loop", "fmod SWAP is\n sort N .\n ops a b : -> N .\n op f : N N -> N [comm] .\n"
                             " var X : N .\n eq f(a, X) = f(X, a) .\nendfm\n", ""},
    };
    for (const auto& c : cases) {
        std::string answer = answerOn(c.module, ".maude");
        if (*c.answer) EXPECT_EQ(answer, c.answer) << c.name;
        else EXPECT_NE(answer, "YES") << c.name;
    }
}

}  // namespace
