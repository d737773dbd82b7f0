// Small non-terminating systems that corvane must never prove terminating, each run as a TPDB
// file and, where given, as a module of the same shape, which evaluates the arguments of an
// equation's redex first and so is answered as the innermost twin (never NO where that
// terminates); the loop hunter confirms each loop independently. Their innermost twins are
// answered YES where they are innermost terminating (the hunter finds no innermost loop there)
// and never where they are not.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "LoopHunter.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

std::string answerOn(const std::string& text, const std::string& ending) {
    support::TempFile f("corvane-soundness-", ending);
    f.write(text);
    f.close();
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.timeLimit = std::chrono::seconds(60);
    options.tempPrefix = "corvane-soundness";
    std::vector<std::string> args{"-i", f.path()};
    auto r = support::runProcess(CORVANE_EXE, args, options);
    EXPECT_EQ(r.errorOutput, "");
    EXPECT_EQ(r.exitCode, 0);
    return r.output.substr(0, r.output.find('\n'));
}

struct Case {
    const char* name;
    const char* rules;         // The RULES section; variables x, y, X.
    const char* module;        // The same system as a module, or empty.
    bool innermostTerminating;
};

const Case cases[] = {
    // f(a,b,g(a,b)) -> f(g(a,b),g(a,b),g(a,b)) ->* f(a,b,g(a,b)): copies of one variable rewrite apart.
    {"NonLinearRightSide", "f(a,b,x) -> f(x,x,x)\ng(x,y) -> x\ng(x,y) -> y", R"(fmod NL is
  sort S .
  ops a b : -> S .
  op f : S S S -> S .
  op g : S S -> S .
  vars X Y : S .
  eq f(a, b, X) = f(X, X, X) .
  eq g(X, Y) = X .
  eq g(X, Y) = Y .
endfm
)",
     true},
    // A constant with two values: f(a,b,c) -> f(c,c,c) ->* f(a,b,c).
    {"ConstantWithTwoValues", "f(a,b,x) -> f(x,x,x)\nc -> a\nc -> b", "", true},
    // The copies are made by one rule and consumed by another: h(c) -> k(c,c) ->* k(a,b) -> h(c).
    {"CopiesMadeElsewhere", "h(x) -> k(x,x)\nk(a,b) -> h(c)\nc -> a\nc -> b", "", true},
    // f(1) -> g(0,1) -> f(1), a loop of constructor arguments; in the module the variable of
    // the sort without rules has the same name in both rules.
    {"SameVariableInTwoRules", "g(X,1) -> f(1)\nf(X) -> g(0,X)", R"(fmod CLASH is
  sorts Bit S .
  ops 0 1 : -> Bit .
  op g : Bit Bit -> S .
  op f : Bit -> S .
  var X : Bit .
  eq g(X, 1) = f(1) .
  eq f(X) = g(0, X) .
endfm
)",
     false},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string tpdb(const Case& c, bool innermost) {
    return std::string("(VAR x y X)\n") + (innermost ? "(STRATEGY INNERMOST)\n" : "") + "(RULES\n" + c.rules + "\n)\n";
}

class Soundness : public testing::TestWithParam<Case> {};

TEST_P(Soundness, LoopingSystemIsNeverProvedTerminating) {
    const Case& c = GetParam();
    auto system = loophunter::readSystem(tpdb(c, false));
    ASSERT_TRUE(system);
    auto loop = loophunter::huntLoop(*system);
    ASSERT_TRUE(loop) << "the fixture should loop";
    EXPECT_NE(answerOn(tpdb(c, false), ".trs"), "YES") << show(loop->from) << " ->+ " << show(loop->to);
    // A module evaluates the arguments of an equation's redex first: it terminates as its
    // innermost twin does.
    if (*c.module) {
        EXPECT_NE(answerOn(c.module, ".maude"), c.innermostTerminating ? "NO" : "YES");
    }
}

TEST_P(Soundness, InnermostTwinIsProvedExactlyWhenInnermostTerminating) {
    const Case& c = GetParam();
    auto system = loophunter::readSystem(tpdb(c, true));
    ASSERT_TRUE(system);
    ASSERT_TRUE(system->innermost);
    auto loop = loophunter::huntLoop(*system);
    std::string answer = answerOn(tpdb(c, true), ".trs");
    if (c.innermostTerminating) {
        EXPECT_FALSE(loop) << show(loop->from) << " ->+ " << show(loop->to);
        EXPECT_EQ(answer, "YES");
    } else {
        EXPECT_TRUE(loop) << "the innermost twin should loop";
        EXPECT_NE(answer, "YES");
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, Soundness, testing::ValuesIn(cases), [](const auto& info) { return std::string(info.param.name); });

// Context-sensitive systems, each under full and innermost context-sensitive rewriting: where the
// hunter finds a loop the answer is never YES, and every NO is confirmed by a loop of the hunter.
// Among them systems that terminate innermost but not in full, which the innermost-equivalence
// step must not pass on to the innermost route.
struct CSCase {
    const char* name;
    const char* map;           // The entries of the replacement map.
    const char* rules;
    bool loops, innermostLoops;  // Whether the hunter finds a loop, in full and innermost.
    const char* answer;        // The expected answer in full, or empty for any sound one.
};

const CSCase csCases[] = {
    // Copies of one variable at replacing positions rewrite apart.
    {"CopiesRewriteApart", "(f 1 2 3) (g 1 2)", "f(a,b,x) -> f(x,x,x)\ng(x,y) -> x\ng(x,y) -> y", true, false, ""},
    // Not orthogonal: c -> a and c -> b overlap at the root; innermost terminating.
    {"OverlappingConstant", "(f 1 2 3) (c)", "f(a,b,x) -> f(x,x,x)\nc -> a\nc -> b", true, false, ""},
    // The same with the first two arguments frozen: terminating.
    {"FrozenCopies", "(f 3) (c)", "f(a,b,x) -> f(x,x,x)\nc -> a\nc -> b", false, false, "YES"},
    // A hidden f(x) comes up through a collapsing rule: f(a) -> if(true,f(a),c) -> f(a).
    {"LoopThroughCollapse", "(f 1) (if 1)", "f(x) -> if(true, f(x), c)\nif(true, x, y) -> x", true, true, ""},
    // A pair whose right-hand side is an instance of its left-hand side; a collapsing rule beside.
    // f(x) reaches f(s(x)): no ground term comes back, so the hunter finds the innermost chain
    // (which needs a ground start) nowhere.
    {"PairOnLoop", "(f 1) (g 1) (h 1) (s 1)", "f(x) -> g(f(s(x)), f(x))\nh(x, y) -> y", true, false, "NO"},
    // Nothing below f is replacing.
    {"EmptyMap", "(f) (g)", "f(x) -> g(f(x))", false, false, "YES"},
    // The frozen h comes up through the collapsing pair: h -> f(c(h)) -> h.
    {"LoopThroughFrozenArgument", "(f 1) (c)", "f(c(x)) -> x\nh -> f(c(h))", true, true, ""},
    // f(c) -> g(a) -> g(b) -> f(c): narrowing g(a) must keep the loop.
    {"NarrowedLoop", "(f 1) (g 1)", "f(x) -> g(a)\na -> b\ng(b) -> f(c)", true, true, "NO"},
    // The same with a frozen under g: g(a) is stuck, and narrowing drops the pair.
    {"FrozenRedex", "(f 1) (g)", "f(x) -> g(a)\na -> b\ng(b) -> f(c)", false, false, "YES"},
    // f(b) -> f(s(c)) -> g(s(c)) -> f(b): b rewrites under f, not under g, and the forward
    // instances of f(x) -> g(x) must keep f(s(c)) -> g(s(c)).
    {"LoopBeforeFrozenArgument", "(f 1) (g) (s 1)", "f(x) -> g(x)\ng(s(c)) -> f(b)\nb -> s(c)", true, true, "NO"},
    // b -> k(g(b)) -> b by root steps: the collapsing pair binds x to b, which stands below two
    // frozen arguments, and with g's argument replacing it still binds b, not g(b).
    {"CollapseIntoTwoFrozenArguments", "(b) (g) (k)", "b -> k(g(b))\nk(g(x)) -> x", true, true, ""},
    {"CollapseBelowAReplacingArgument", "(b) (g 1) (k)", "b -> k(g(b))\nk(g(x)) -> x", true, true, ""},
    // The same with a variable below the frozen arguments: f(a) -> k(g(f(a))) -> f(a).
    {"CollapseOntoAHiddenVariable", "(f 1) (g) (k) (a)", "f(x) -> k(g(f(x)))\nk(g(y)) -> y", true, true, ""},
    // A replacing context of the hidden term between the frozen argument and the binding:
    // f(a) -> k(h(g(f(a)))) -> h(g(f(a))) -> f(a) needs the projection through h's argument.
    {"CollapseThroughAReplacingContext", "(f 1) (g) (h 1) (k) (a)", "f(x) -> k(g(h(f(x))))\nk(g(y)) -> y\nh(y) -> y",
     true, true, ""},
};

void PrintTo(const CSCase& c, std::ostream* os) { *os << c.name; }

std::string csText(const CSCase& c, bool innermost) {
    return std::string("(VAR x y)\n") + (innermost ? "(STRATEGY INNERMOST)\n" : "") + "(STRATEGY CONTEXTSENSITIVE " +
           c.map + ")\n(RULES\n" + c.rules + "\n)\n";
}

class ContextSensitiveSoundness : public testing::TestWithParam<CSCase> {};

TEST_P(ContextSensitiveSoundness, LoopsAndAnswersAgree) {
    const CSCase& c = GetParam();
    for (bool innermost : {false, true}) {
        const std::string text = csText(c, innermost);
        auto system = loophunter::readSystem(text);
        ASSERT_TRUE(system && system->replacing) << text;
        auto loop = loophunter::huntLoop(*system);
        EXPECT_EQ(loop.has_value(), innermost ? c.innermostLoops : c.loops) << text;
        std::string answer = answerOn(text, ".trs");
        if (loop) EXPECT_NE(answer, "YES") << text << show(loop->from) << " ->+ " << show(loop->to);
        if (answer == "NO") EXPECT_TRUE(loop) << text << "answered NO, but the hunter finds no loop";
        if (!innermost && *c.answer) EXPECT_EQ(answer, c.answer) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, ContextSensitiveSoundness, testing::ValuesIn(csCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Names that sanitise alike (a_b and au95b, 0 and num0, true and ftrue) and a name like the
// reader's own variable (v_NonEmpty) stay distinct symbols, variables and sorts: merged, each
// of these systems would get the opposite answer. Where the hunter reads the file it confirms
// the loop, or finds none where the system terminates.
TEST(DistinctNames, AnswerAsTheWrittenSystem) {
    struct Row {
        const char* file;
        const char* text;
        bool loops;
    };
    const Row rows[] = {
        {".trs", "(STRATEGY INNERMOST)\n(RULES\nf(a_b) -> f(a_b)\nau95b -> c\n)\n", true},
        {".trs", "(RULES\na_b -> c\nf(c) -> f(au95b)\n)\n", false},
        {".trs", "(RULES\n0 -> c\nf(c) -> f(num0)\n)\n", false},
        {".trs", "(RULES\ntrue -> c\nf(c) -> f(ftrue)\n)\n", false},
        {".trs", "(VAR x_1 xu951)\n(RULES\ng(x_1, xu951) -> f(x_1, xu951)\nf(a,b) -> g(a,b)\n)\n", true},
        {".trs", "(RULES\nf(a) -> f(v_NonEmpty)\n)\n", false},
        {".trs", "(RULES\nf(v_NonEmpty) -> f(a)\nf(b) -> f(c)\n)\n", false},
        {".maude", "fmod M is\n sort S .\n ops 0 num0 c : -> S .\n op f : S -> S .\n eq 0 = c .\n eq f(c) = f(num0) .\nendfm\n", false},
        {".maude", "fmod M is\n sorts T S-1 Su451 .\n subsort S-1 < T .\n subsort Su451 < T .\n op a : -> S-1 .\n"
                   " op b : -> Su451 .\n op f : T -> T .\n var X : S-1 .\n eq f(X) = f(b) .\nendfm\n", false},
    };
    for (const auto& r : rows) {
        std::string answer = answerOn(r.text, r.file);
        if (std::string_view(r.file) == ".trs") {
            auto system = loophunter::readSystem(r.text);
            ASSERT_TRUE(system) << r.text;
            auto loop = loophunter::huntLoop(*system);
            EXPECT_EQ(loop.has_value(), r.loops) << r.text;
        }
        if (r.loops)
            EXPECT_NE(answer, "YES") << r.text;
        else
            EXPECT_EQ(answer, "YES") << r.text;
    }
}

// Narrowing F(X) -> F(g(X)) with g(Y) = b, X of sort A below Y's sort B, gives F(X) -> F(b)
// with X still of sort A: b is no A, so no pair follows it and the module terminates. Bound the
// other way round (X to Y), the pair seemed to loop.
TEST(OrderSortedNarrowing, UnifiersKeepTheSorts) {
    const char* module = "fmod N is\n sorts A B .\n subsort A < B .\n op a : -> A .\n op b : -> B .\n ops f g : B -> B .\n"
                         " var X : A .\n var Y : B .\n eq f(X) = f(g(X)) .\n eq g(Y) = b .\nendfm\n";
    EXPECT_EQ(answerOn(module, ".maude"), "YES");
}

// The hunter's reader takes the plain and context-sensitive parts of the format only; anything
// else is left to the prover's own tests rather than misread.
TEST(LoopHunter, ReadsOnlyThePlainPart) {
    struct Row {
        const char* text;
        bool read;
    };
    const Row rows[] = {
        {"(VAR x)(RULES f(x) -> f(x))", true},
        {"(COMMENT a (nested) text)(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> g(x) g(a()) -> b)", true},
        {"(VAR x)(RULES f(x) ->= f(x))", false},
        {"(VAR x)(RULES f(x) -> a | x -> b)", false},
        {"(VAR x)(THEORY (AC f))(RULES f(x,x) -> x)", false},
        {"(VAR x)(STRATEGY OUTERMOST)(RULES f(x) -> x)", false},
        {"(VAR x)(RULES x -> f(x))", false},
        {"(VAR x)(RULES f(x -> x)", false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1) (g))(RULES f(x) -> g(x))", true},
        {"(VAR x)(STRATEGY INNERMOST)(STRATEGY CONTEXTSENSITIVE (f 1 2))(RULES f(x, x) -> x)", true},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f a))(RULES f(x) -> x)", false},
    };
    for (const auto& r : rows) EXPECT_EQ(loophunter::readSystem(r.text).has_value(), r.read) << r.text;
}

}  // namespace

namespace {

// A loop counts only where the term comes back at a replacing position, and rewriting happens
// only there; under the innermost strategy only where no replacing argument holds a redex.
TEST(LoopHunter, RewritesOnlyAtReplacingPositions) {
    struct Row {
        const char* text;
        bool loops;
    };
    const Row rows[] = {
        {"(STRATEGY CONTEXTSENSITIVE (g 1))(RULES a -> g(a))", true},
        {"(STRATEGY CONTEXTSENSITIVE (g))(RULES a -> g(a))", false},
        // b is frozen under h, so h(b) never reaches a.
        {"(STRATEGY CONTEXTSENSITIVE (h))(RULES a -> h(b) h(a) -> a b -> a)", false},
        {"(STRATEGY CONTEXTSENSITIVE (h 1))(RULES a -> h(b) h(a) -> a b -> a)", true},
        // Under the innermost strategy c in f(c) is rewritten first, unless it is frozen.
        {"(VAR x)(STRATEGY INNERMOST)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> f(x) c -> d)", true},
        {"(VAR x)(STRATEGY INNERMOST)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(c) -> f(c) c -> d)", false},
        {"(VAR x)(STRATEGY INNERMOST)(STRATEGY CONTEXTSENSITIVE (f))(RULES f(c) -> f(c) c -> d)", true},
        // f(x) reaches an instance of itself: f(x) -> g(f(s(x))).
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (g 1))(RULES f(x) -> g(f(s(x))))", true},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (g))(RULES f(x) -> g(f(s(x))))", false},
        {"(VAR x)(RULES f(x) -> f(s(x)))", true},
    };
    for (const auto& r : rows) {
        auto system = loophunter::readSystem(r.text);
        ASSERT_TRUE(system) << r.text;
        EXPECT_EQ(loophunter::huntLoop(*system).has_value(), r.loops) << r.text;
    }
}

}  // namespace

namespace {

// A conditional rule fires only when its conditions are found to hold, in order, the extra
// variables bound by matching the reached terms; the plain reader leaves conditional rules to
// the conditional one.
TEST(LoopHunter, ConditionalRulesFireWhenTheirConditionsHold) {
    struct Row {
        const char* text;
        bool loops;
    };
    const Row rows[] = {
        // b ->* a, so f(b) -> f(b).
        {"(VAR x)(RULES f(x) -> f(x) | x -> a  b -> a)", true},
        // No g(t) reaches c.
        {"(VAR x)(RULES f(x) -> f(x) | g(x) -> c  g(x) -> a)", false},
        // y is bound by the condition: g(d) -> k(a) and g(d) -> k(b), so
        // f(k(a),k(b),g(d)) -> f(g(d),g(d),g(d)) ->* f(k(a),k(b),g(d)).
        {"(VAR x y)(RULES h(d) -> c(a)  h(d) -> c(b)  f(k(a),k(b),x) -> f(x,x,x)  g(x) -> k(y) | h(x) -> c(y))", true},
        // The same with h(d) reaching only c(a): g(d) never gives k(b).
        {"(VAR x y)(RULES h(d) -> c(a)  f(k(a),k(b),x) -> f(x,x,x)  g(x) -> k(y) | h(x) -> c(y))", false},
        // A first condition h(x) ->* d that no h(t) meets: the rule never fires (its unraveling
        // loops, the system does not).
        {"(VAR x y)(RULES h(d) -> c(a)  h(d) -> c(b)  f(k(a),k(b),x) -> f(x,x,x)  g(x) -> k(y) | h(x) -> d, h(x) -> c(y))",
         false},
        // A condition that needs a conditional step itself.
        {"(VAR x)(RULES f(x) -> f(x) | g(x) -> a  g(x) -> a | x -> b  c -> b)", true},
        // Evaluations that start themselves again: b needs b, a needs f(a) and so a.
        {"(RULES b -> c | b -> c)", true},
        {"(RULES a -> b | f(a) -> b)", true},
        // A condition evaluated once, on a term that does not come back.
        {"(RULES a -> b | c -> d  c -> d)", false},
    };
    for (const auto& r : rows) {
        EXPECT_FALSE(loophunter::readSystem(r.text)) << r.text;
        auto system = loophunter::readConditionalSystem(r.text);
        ASSERT_TRUE(system) << r.text;
        EXPECT_EQ(loophunter::huntLoop(*system).has_value(), r.loops) << r.text;
    }
    // Joinability conditions and conditional rules under a strategy are not read.
    EXPECT_FALSE(loophunter::readConditionalSystem("(VAR x)(RULES f(x) -> x | x -><- a)"));
    EXPECT_FALSE(loophunter::readConditionalSystem("(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> x | x -> a)"));
}

// Conditional systems that corvane must never prove terminating where the hunter finds a
// loop; a NO must be a loop that the hunter finds too.
TEST(ConditionalSoundness, LoopsAndAnswersAgree) {
    struct Row {
        const char* name;
        const char* text;
        bool loops;
    };
    const Row rows[] = {
        {"LoopUnderCondition", "(VAR x)(RULES f(x) -> f(x) | x -> a  b -> a)", true},
        {"CopiesThroughExtraVariables",
         "(VAR x y)(RULES h(d) -> c(a)  h(d) -> c(b)  f(k(a),k(b),x) -> f(x,x,x)  g(x) -> k(y) | h(x) -> c(y))", true},
        {"ConditionNeverHolds", "(VAR x)(RULES f(x) -> f(x) | g(x) -> c  g(x) -> a)", false},
        {"DecreasingUnderCondition", "(VAR x)(RULES f(s(x)) -> f(x) | x -> 0  g(x) -> x)", false},
        {"EvaluationStartsItself", "(RULES a -> b | f(a) -> b)", true},
        // f(a) -> b holds with its condition met in no step, so g(b) -> g(f(a)) -> g(b).
        {"ConditionMetInNoStep", "(VAR x)(RULES f(x) -> b | x -> a  g(b) -> g(f(a)))", true},
        // Evaluating g(x) for f(x) leads through k(x) to f(x) again; the Q pair G(x) -> K(y) |
        // h(x) ->* s(y) decreases under its condition only when h's rule is left unoriented.
        {"ConditionOfAQPair", "(VAR x y)(RULES f(x) -> a | g(x) -> b  g(x) -> k(y) | h(x) -> s(y)  k(y) -> f(y)  h(x) -> s(x))",
         true},
    };
    for (const auto& r : rows) {
        auto system = loophunter::readConditionalSystem(r.text);
        ASSERT_TRUE(system) << r.name;
        auto loop = loophunter::huntLoop(*system);
        EXPECT_EQ(loop.has_value(), r.loops) << r.name;
        std::string answer = answerOn(r.text, ".trs");
        if (loop) EXPECT_NE(answer, "YES") << r.name << ": " << show(loop->from) << " ->+ " << show(loop->to);
        if (answer == "NO") EXPECT_TRUE(loop) << r.name << " answered NO, but the hunter finds no loop";
    }
}

}  // namespace
