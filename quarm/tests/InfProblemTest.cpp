// Inference problems for quarm: byte-exact theory and property texts of both variants, their
// lines one by one, the operators a goal and the rule conditions call for, and the run of quarm
// against a recording fake.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "Fixtures.hpp"
#include "quarm/Solver/InferenceProblem.hpp"
#include "support/TempFile.hpp"

namespace quarmtest {
namespace {

using System = trs::OSTRS<trs::CTRS<Sym, VarT>>;
using CondT = trs::Cond<Term>;
using trs::CondKind;

// Takes the sorts before the relations, while bareTheory wants them last, so the two sets swap
// places in the call. Its second argument stays empty for each system built here.
System systemOf(std::set<Sym> symbols, std::set<Sort> sorts, std::set<Sym> relations) {
    return bareTheory(std::move(symbols), {}, std::move(relations), std::move(sorts));
}

// Ends each line with a newline, the last one included, so an expected text must end in "\n" and
// an empty list gives "".
std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// S comes first because the constants below copy it while they are initialised, and that happens
// in order of definition within a source file.
const Sort S = sort(0, "S");
// Passed as the system's relation symbol, apart from its function symbols. No expected theory has
// an operator numbered 9 for it.
const Sym relation = symbol(9, "_->R_", 2, {decl({S, S}, S)});

// The system of one sort, f(x, y) -> x and a.
const Sym f = symbol(1, "f", 2, {decl({S, S}, S)});
// Printed by its number: f appears as f1 and a as f2 in the texts expected below.
const Sym a = symbol(2, "a", 0, {decl({}, S)});
// In rules and goals these print as v1 and v2. The x, y, z, x1 and x2 of the axioms are names the
// generator writes itself and have no tie to them.
const VarT x = variable(1, "x", S), y = variable(2, "y", S);

// Pins the line order of the plain variant: reflexivity, transitivity, one congruence line per
// argument, the rules, then the negated goal with no newline after it.
TEST(InfProblem, PlainVariant) {
    System sys = systemOf({f, a}, {S}, {relation});
    // The goal does follow from the rule: f(a, a) -> a is one step and a ->* a holds by
    // reflexivity. That does not matter here, since the test compares texts and solves nothing.
    std::vector<CondT> goal = {{CondKind::Reach, F(f, {F(a), F(a)}), F(a)}};
    quarm::InfProblem p = quarm::infProblemRew(sys, goal, {trs::Rule<Term>{F(f, {V(x), V(y)}), V(x)}});
    EXPECT_EQ(p.theory,
              "mod INFPROBLEM is\n  sort S .\n\n  op f1 : S S -> S .\n  op f2 : -> S .\n  op _arrow_ : S S -> Bool .\n"
              "  op _arrowStar_ : S S -> Bool .\n\nendm");
    EXPECT_EQ(p.property,
              "(true => (x:S arrowStar x:S))\n"
              "((x:S arrow y:S /\\ y:S arrowStar z:S) => x:S arrowStar z:S)\n"
              "((x1:S arrow y:S) => f1(x1:S,x2:S) arrow f1(y:S,x2:S))\n"
              "((x2:S arrow y:S) => f1(x1:S,x2:S) arrow f1(x1:S,y:S))\n"
              "(true => f1(v1:S,v2:S) arrow v1:S)\n"
              "~(f1(f2,f2) arrowStar f2)");
}

// The conditional variant differs in bytes as well as order: it writes "sorts Nat." with no blank
// before the period and puts transitivity ahead of reflexivity. A sort not called S shows where
// the sort's name is used (the sorts line and the axioms) and where a fixed S is written (the
// operators and the goal's variable).
TEST(InfProblem, ConditionalVariant) {
    const Sort nat = sort(0, "Nat");
    // The numbers are the other way round from the shared f and a: here f1 is the constant and f2
    // the unary symbol.
    const Sym a1 = symbol(1, "a", 0, {decl({}, nat)});
    const Sym f2 = symbol(2, "f", 1, {decl({nat}, nat)});
    const VarT v = variable(1, "x", nat);
    System sys = systemOf({a1, f2}, {nat}, {relation});
    quarm::InfProblem p = quarm::infProblemCRew(sys, {{CondKind::Reach, V(v), F(a1)}}, {});
    EXPECT_EQ(p.theory,
              "mod INFPROBLEM is\n  sorts Nat.\n\n  op f1 : -> S .\n  op f2 : S -> S .\n  op _arrow_ : S S -> Bool .\n"
              "  op _arrowStar_ : S S -> Bool .\n\nendm");
    EXPECT_EQ(p.property,
              "((x:Nat arrow y:Nat /\\ y:Nat arrowStar z:Nat) => x:Nat arrowStar z:Nat)\n"
              "(true => (x:Nat arrowStar x:Nat))\n"
              "((x1:Nat arrow y:Nat) => f2(x1:Nat) arrow f2(y:Nat))\n"
              "~(v1:S arrowStar f1)");

    // A joinability condition in a rule calls for joinable only where the goal needs arrow.
    System sysS = systemOf({f, a}, {S}, {relation});
    // From the outside in, the braces are the vector, the conditional rule, its plain rule f(x, y)
    // -> x, and its condition list, which holds "x joins y".
    std::vector<trs::CRule<Term>> rules = {{{F(f, {V(x), V(y)}), V(x)}, {{CondKind::Join, V(x), V(y)}}}};
    // The goal a ->* a needs arrow and arrowStar. The rule's Join condition adds joinable, whose
    // defining line comes before the transitivity line.
    quarm::InfProblem j = quarm::infProblemCRew(sysS, {{CondKind::Reach, F(a), F(a)}}, rules);
    EXPECT_EQ(j.property,
              "((x:S arrowStar z:S /\\ y:S arrowStar z:S) => x:S joinable y:S)\n"
              "((x:S arrow y:S /\\ y:S arrowStar z:S) => x:S arrowStar z:S)\n"
              "(true => (x:S arrowStar x:S))\n"
              "((x1:S arrow y:S) => f1(x1:S,x2:S) arrow f1(y:S,x2:S))\n"
              "((x2:S arrow y:S) => f1(x1:S,x2:S) arrow f1(x1:S,y:S))\n"
              "((v1:S joinable v2:S) => f1(v1:S,v2:S) arrow v1:S)\n"
              "~(f2 arrowStar f2)");
    // NotStep asks for csarrow, and the rule's condition follows it into that family: csarrowStar
    // and csjoinable are declared and no plain operator is.
    EXPECT_EQ(quarm::infProblemCRew(sysS, {{CondKind::NotStep, F(a), F(a)}}, rules).theory,
              "mod INFPROBLEM is\n  sorts S.\n\n  op f1 : S S -> S .\n  op f2 : -> S .\n  op _csarrow_ : S S -> Bool .\n"
              "  op _csarrowStar_ : S S -> Bool .\n  op _csjoinable_ : S S -> Bool .\n\nendm");
}

// Which operators a goal declares, in the order of each variant.
TEST(InfProblem, OperatorsByGoal) {
    // With one constant and no rules, the relation operators in the theory can come from the goal
    // alone.
    System sys = systemOf({a}, {S}, {relation});
    // Builds a goal with one a-to-a condition per kind and returns the relation operators of the
    // resulting theory in order of declaration, each followed by a blank. That is why the expected
    // strings end in one.
    auto declared = [&](std::vector<CondKind> kinds, bool conditional) {
        std::vector<CondT> goal;
        for (CondKind k : kinds) goal.push_back({k, F(a), F(a)});
        std::string theory = conditional ? quarm::infProblemCRew(sys, goal, {}).theory : quarm::infProblemRew(sys, goal, {}).theory;
        std::string out;
        // The name must begin and end with an underscore, so "op _arrow_ :" matches and the
        // constant's "op f2 :" does not.
        static const std::regex op("op (_\\w+_) :");
        // The iterator points into both theory and op, so both have to be named objects that
        // outlive the loop; a default-constructed iterator marks the end.
        for (std::sregex_iterator it(theory.begin(), theory.end(), op), end; it != end; ++it) out += (*it)[1].str() + " ";
        return out;
    };
    struct Case {
        std::vector<CondKind> goal;
        bool conditional;
        std::string_view expected;
    };
    // The two ReachEq and NotReach rows have the same goal and the same four operators. Plain puts
    // arrowEq before csarrowStar, conditional after it. The subterm kinds bring in no arrow at
    // all.
    const Case cases[] = {
        {{}, false, ""},
        {{CondKind::ReachEq, CondKind::NotReach}, false, "_arrow_ _csarrow_ _arrowEq_ _csarrowStar_ "},
        {{CondKind::ReachEq, CondKind::NotReach}, true, "_arrow_ _csarrow_ _csarrowStar_ _arrowEq_ "},
        {{CondKind::Join}, false, "_arrow_ _arrowStar_ _joinable_ "},
        {{CondKind::SubtermEq}, false, "_subtermeq_ "},
        {{CondKind::Subterm}, false, "_subterm_ "},
        {{CondKind::Conv, CondKind::ConvStep}, false, "_arrow_ _convertible_ _convertibleStar_ "},
        {{CondKind::NotConv}, true, "_csarrow_ _csconvertible_ _csconvertibleStar_ "},
        {{CondKind::ReachPlus, CondKind::NotReachPlus}, false, "_arrow_ _csarrow_ _arrowPlus_ _csarrowPlus_ "},
    };
    for (const Case& c : cases) EXPECT_EQ(declared(c.goal, c.conditional), c.expected);

    // No goal at all: only the goal line.
    EXPECT_EQ(quarm::infProblemRew(systemOf({}, {S}, {}), {}, {}).theory, "mod INFPROBLEM is\n  sort S .\n\n\nendm");
    // An empty goal still gets its line, as empty parentheses under "~". No axiom and no newline
    // comes before it.
    EXPECT_EQ(quarm::infProblemRew(systemOf({}, {S}, {}), {}, {}).property, "~()");
}

TEST(InfProblem, Lines) {
    const Sort nat = sort(0, "Nat"), list = sort(1, "List");
    // The trailing {2, 1} is the symbol's replacement map. Arrow lines ignore it and go through
    // arguments 1 and 2 in order, while csarrow lines follow it and start with argument 2.
    const Sym g7 = symbol(7, "g", 2, {decl({nat, list}, list)}, std::vector<std::int64_t>{2, 1});
    EXPECT_EQ(join(quarm::genCongruence(quarm::Relation::Arrow, g7)),
              "((x1:Nat arrow y:Nat) => f7(x1:Nat,x2:List) arrow f7(y:Nat,x2:List))\n"
              "((x2:List arrow y:List) => f7(x1:Nat,x2:List) arrow f7(x1:Nat,y:List))\n");
    EXPECT_EQ(join(quarm::genCongruence(quarm::Relation::CSArrow, g7)),
              "((x2:List csarrow y:List) => f7(x1:Nat,x2:List) csarrow f7(x1:Nat,y:List))\n"
              "((x1:Nat csarrow y:Nat) => f7(x1:Nat,x2:List) csarrow f7(y:Nat,x2:List))\n");
    // Two declarations of two arguments each give four subterm lines, one for each argument of
    // each declaration, with that declaration's own sorts.
    const Sym h5 = symbol(5, "h", 2, {decl({nat, nat}, nat), decl({S, S}, S)});
    EXPECT_EQ(join(quarm::genCongruence(quarm::Relation::Subterm, h5)),
              "(true => f5(x1:Nat,x2:Nat) |>= x1:Nat)\n(true => f5(x1:Nat,x2:Nat) |>= x2:Nat)\n"
              "(true => f5(x1:S,x2:S) |>= x1:S)\n(true => f5(x1:S,x2:S) |>= x2:S)\n");
    // A constant has no arguments, so the list is empty.
    EXPECT_EQ(join(quarm::genCongruence(quarm::Relation::StrictSubterm, a)), "");

    struct Decl {
        Sym symbol;
        std::string_view line;
    };
    // The map {1, 2} names both arguments in order and prints no strat attribute. {2} leaves one
    // out, {2, 1} changes the order and {} freezes both, so each is written after a leading 0; the
    // empty map keeps the blank in "(0 )".
    const Decl decls[] = {
        {symbol(3, "f", 2, {}, std::vector<std::int64_t>{1, 2}), "  op f3 : S S -> S .\n"},
        {symbol(3, "f", 2, {}, std::vector<std::int64_t>{2}), "  op f3 : S S -> S [strat (0 2) ].\n"},
        {symbol(3, "f", 2, {}, std::vector<std::int64_t>{2, 1}), "  op f3 : S S -> S [strat (0 2 1) ].\n"},
        {symbol(3, "f", 2, {}, std::vector<std::int64_t>{}), "  op f3 : S S -> S [strat (0 ) ].\n"},
        {symbol(4, "c", 0, {}), "  op f4 : -> S .\n"},
    };
    for (const Decl& d : decls) EXPECT_EQ(quarm::genSymbolDeclaration(d.symbol), d.line);

    using R = quarm::Relation;
    // Reflexivity writes this relation as subtermeq, whereas the congruence lines above write it
    // as |>=.
    EXPECT_EQ(quarm::genReflexivity(R::Subterm, nat), "(true => (x:Nat subtermeq x:Nat))");
    EXPECT_EQ(quarm::genReflexivity(R::ArrowEq, sort(3, "")), "(true => (x: arrowEq x:))");
    // A strict relation has no reflexivity line, and the result is nullopt rather than an empty
    // string, so a caller can leave the line out.
    EXPECT_EQ(quarm::genReflexivity(R::StrictSubterm, nat), std::nullopt);
    // The first relation is the single step, the second its closure. With the pair reversed, as in
    // the next transitivity check, there is no line.
    EXPECT_EQ(quarm::genTransitivity(R::CSSemiEquational, R::CSSemiEquationalStar, nat),
              "((x:Nat csconvertible y:Nat /\\ y:Nat csconvertibleStar z:Nat) => x:Nat csconvertibleStar z:Nat)");
    EXPECT_EQ(quarm::genTransitivity(R::ArrowStar, R::Arrow, nat), std::nullopt);
    EXPECT_EQ(quarm::genInclusion(R::CSArrow, R::CSArrowEq, nat), "((x:Nat csarrow y:Nat) => x:Nat csarrowEq y:Nat)");
    // Inclusion needs both relations from one family: csarrow goes into csarrowEq, plain arrow
    // does not.
    EXPECT_EQ(quarm::genInclusion(R::Arrow, R::CSArrowEq, nat), std::nullopt);

    // Rules as formulas: g(x, c) -> h(y) if x ->* y and h(x) joins c.
    const Sym g3 = symbol(3, "g", 2, {}), h4 = symbol(4, "h", 1, {}), c2 = symbol(2, "c", 0, {});
    // The variable y is missing from the left side; the Reach condition below introduces it.
    trs::Rule<Term> rule{F(g3, {V(x), F(c2)}), F(h4, {V(y)})};
    std::vector<CondT> conds = {{CondKind::Reach, V(x), V(y)}, {CondKind::Join, F(h4, {V(x)}), F(c2)}};
    // Conditions become premises in their given order, joined by "/\". Here joinable has no
    // parentheses of its own, unlike in a goal.
    EXPECT_EQ(quarm::toQuarmCRule(R::Arrow, rule, conds), "((v1:S arrowStar v2:S /\\ f4(v1:S) joinable f2) => f3(v1:S,f2) arrow f4(v2:S))");
    // The relation passed in also picks the family of the premises: the same conditions now read
    // csarrowStar and csjoinable.
    EXPECT_EQ(quarm::toQuarmCRule(R::CSArrow, rule, conds),
              "((v1:S csarrowStar v2:S /\\ f4(v1:S) csjoinable f2) => f3(v1:S,f2) csarrow f4(v2:S))");
    // Without conditions the premise is "true", so the line keeps the shape of an implication.
    EXPECT_EQ(quarm::toQuarmCRule(R::Arrow, rule, {}), "(true => f3(v1:S,f2) arrow f4(v2:S))");
    // A condition with no word leaves the premise weaker, never a wrong one.
    EXPECT_EQ(quarm::toQuarmCRule(R::Arrow, rule, {{CondKind::Conv, V(x), N(-3)}, {CondKind::Step, V(x), V(y)}}),
              "((v1:S convertibleStar -3) => f3(v1:S,f2) arrow f4(v2:S))");

    // The Not kinds select the cs word and add no negation; the "~" comes from the problem's goal
    // line. Joinability, conversion and subterm conditions carry their own parentheses, the arrow
    // kinds do not.
    const std::pair<CondKind, std::string_view> goals[] = {
        {CondKind::Reach, "v1:S arrowStar f2"},           {CondKind::Step, "v1:S arrow f2"},
        {CondKind::ReachPlus, "v1:S arrowPlus f2"},       {CondKind::Join, "(v1:S joinable f2)"},
        {CondKind::Conv, "(v1:S convertibleStar f2)"},    {CondKind::ConvStep, "(v1:S convertible f2)"},
        {CondKind::NotReach, "v1:S csarrowStar f2"},      {CondKind::NotStep, "v1:S csarrow f2"},
        {CondKind::NotReachPlus, "v1:S csarrowPlus f2"},  {CondKind::NotJoin, "(v1:S csjoinable f2)"},
        {CondKind::NotConv, "(v1:S csconvertibleStar f2)"}, {CondKind::NotConvStep, "(v1:S csconvertible f2)"},
        {CondKind::SubtermEq, "(v1:S subtermeq f2)"},     {CondKind::Subterm, "(v1:S subterm f2)"},
        {CondKind::ReachEq, "v1:S arrowEq f2"},           {CondKind::NotReachEq, "v1:S csarrowEq f2"},
    };
    for (const auto& [kind, text] : goals) EXPECT_EQ(quarm::toQuarmGoalCond(CondT{kind, V(x), F(c2)}), text);
}

// Puts one blank between arguments, so {"-t", "30"} reads "-t 30". An argument that holds a blank
// would look like two.
std::string joinArgs(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& a : args) out += (out.empty() ? "" : " ") + a;
    return out;
}

TEST(InfProblem, QuarmCommandLine) {
    // The second value differs from the rest, so an exchange of --ns and --ms would show in the
    // text.
    quarm::Interpretation s = settings(1, 2, 1, 1, 1, 1);
    // Rule flags that are on print nothing; one that is off prints its own option, such as --nRefl
    // in the second call.
    s.reflRules = s.tranRules = s.congRules = s.replRules = s.predSymbols = true;
    s.iDomain.dMaxBound = 5;
    // The lower bound does not reach the command line; the upper one becomes "-b 5".
    s.iDomain.dMinBound = 3;
    // Without a timeout the call falls back to "-t 30".
    EXPECT_EQ(joinArgs(quarm::buildQuarmCall(std::nullopt, s, constraint::Solver::Sindrals, "T", "P")),
              "-i T -p P --ns=1 --ms=2 --Nf=1 --mc=1 --mP=1 --NP=1 -x GR -y GRE -s Sindrals -b 5 --remPredMods -t 30");
    s.reflRules = s.predSymbols = false;
    s.iDomain.dMaxBound.reset();
    // This list has entries for ArrowStar alone. The first of them gives "-y EQU", the second has
    // no effect, and -x becomes AUTO.
    s.iRelations = {{quarm::Relation::ArrowStar, quarm::RelationType::EQU}, {quarm::Relation::ArrowStar, quarm::RelationType::GR}};
    EXPECT_EQ(joinArgs(quarm::buildQuarmCall(60, s, constraint::Solver::Z3, "T", "P")),
              "-i T -p P --nRefl --ns=1 --ms=2 --Nf=1 --mc=1 --mP=1 --NP=1 -x AUTO -y EQU -s Z3 --remPredMods -t 60");
}

// Logs its arguments and copies both input files into the log while they still exist, because the
// caller deletes them. It reads them as $2 and $4, so it depends on the order "-i theory -p
// property". The closing "exit 0" hides the failed test when there is no answer file.
constexpr std::string_view fakeQuarm = R"sh(#!/bin/sh
d=$(dirname "$0")
{ printf 'args:'; for a in "$@"; do printf ' %s' "$a"; done; printf '\n'; cat "$2"; printf '\n'; cat "$4"; printf '\n'; } >> "$d/quarm.log"
[ -f "$d/quarm.answer" ] && cat "$d/quarm.answer"
exit 0
)sh";

// Puts the script first on PATH under the name quarm, so the code under test starts it as it would
// the real tool. The script and the test share one folder: quarm.answer goes in, quarm.log comes
// out.
class FakeQuarm : public ::testing::Test {
protected:
    void SetUp() override {
        // The unnamed stream is flushed and closed at the end of this statement, so the script is
        // complete before it is made executable and run.
        std::ofstream(dir.file("quarm")) << fakeQuarm;
        ::chmod(dir.file("quarm").c_str(), 0700);
        // getenv returns null for an unset variable, which a std::string must not be built from.
        // The value is copied before setenv can invalidate the pointer.
        const char* old = std::getenv("PATH");
        oldPath = old ? old : "";
        ::setenv("PATH", (dir.path() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath.c_str(), 1); }
    // Returns "" when the log does not exist, which is how a test sees that nothing ran.
    std::string log() {
        std::ifstream in(dir.file("quarm.log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    support::TempDir dir{"fakequarm"};
    std::string oldPath;
};

TEST_F(FakeQuarm, AnswersAndFiles) {
    System sys = systemOf({a}, {S}, {relation});
    const std::vector<CondT> goal = {{CondKind::Step, F(a), F(a)}};
    struct Case {
        std::string_view answer;
        std::optional<std::string> expected;
    };
    // The last line of the output decides. A last line that begins with the phrase means no model,
    // with or without its newline, and so does empty output. An extra newline makes the last line
    // empty, and a leading blank breaks the match, so those two texts come back whole.
    const Case cases[] = {
        {"Model Results\n...\n", std::string("Model Results\n...\n")},
        {"Searching\n\nUnable to find a model. Reason: timeout.\n", std::nullopt},
        {"Unable to find a model.", std::nullopt},
        {"Unable to find a model.\n\n", std::string("Unable to find a model.\n\n")},
        {" Unable to find a model.\n", std::string(" Unable to find a model.\n")},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // The script appends to its log, so without this the search below would find the folders
        // of an earlier case.
        std::filesystem::remove(dir.file("quarm.log"));
        std::ofstream(dir.file("quarm.answer")) << c.answer;
        EXPECT_EQ(quarm::solveQuarmRew(7, settings(), constraint::Solver::Yices, sys, goal, {}), c.expected) << c.answer;
        std::string text = log();
        // The matches point into text, which therefore has to outlive them and stay unchanged.
        std::smatch m;
        // The call's folder is in the temporary folder (TMPDIR's, when it names one).
        const std::string tmp = std::regex_replace(support::temporaryFolder(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
        // An assertion that stops the test, because the checks below need both captured folders.
        // The newline after "-t 7" makes sure that no further argument follows.
        ASSERT_TRUE(std::regex_search(text, m, std::regex("args: -i (" + tmp + "quarm\\w{6})/theory\\.maude -p (" + tmp + "quarm\\w{6})/property\\.prop "
                                                          "--nRefl --nTran --nCong --nRepl --ns=1 --ms=1 --Nf=1 --mc=1 --mP=1 "
                                                          "--NP=1 -x GR -y GRE -s Yices --remPredMods -t 7\n")))
            << text;
        // Both input files must be gone once the call returns, together with their folder,
        // whatever the answer was.
        EXPECT_FALSE(std::filesystem::exists(m[1].str()));
        EXPECT_FALSE(std::filesystem::exists(m[2].str()));
        // Neither generated text ends in a newline; the ones after "endm" and after the goal line
        // come from the script's printf.
        EXPECT_TRUE(text.ends_with("\nendm\n((x1:S arrow y:S) => f2 arrow f2)\n~(f2 arrow f2)\n") ||
                    text.ends_with("\nendm\n~(f2 arrow f2)\n"))
            << text;
    }
    // Only linear interpretations have a command line: nothing runs for another type.
    std::filesystem::remove(dir.file("quarm.log"));
    quarm::Interpretation simple = settings();
    simple.iType = quarm::InterpType::Simple;
    EXPECT_EQ(quarm::solveQuarmRew(7, simple, constraint::Solver::Sindrals, sys, goal, {}), std::nullopt);
    // The nullopt above proves little, since an empty answer gives it too. The missing log shows
    // that no process was started.
    EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace quarmtest
