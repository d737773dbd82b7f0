// The module reader's edge cases through the built program, as the driver
// reaches it: by the endings ".obj" and ".maude", and as the second reader for other names. The
// error texts are checked exactly; of an answer, the first line (the proof texts belong to the
// processors).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "E2E.hpp"
#include "LoopHunter.hpp"
#include "suite/ModuleLayouts.hpp"

namespace {

using namespace corvanee2e;

struct Case {
    std::string ending, text;
    std::vector<std::string> options;
    std::string firstLine, err;  // firstLine: of the standard output ("" for none).
    int code;
};

void runCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        support::TempFile f = file(c.text, c.ending);
        std::vector<std::string> args = c.options;
        args.push_back("-i");
        args.push_back(f.path());
        Result r = corvane(args);
        EXPECT_FALSE(r.timedOut) << c.text;
        EXPECT_EQ(r.code, c.code) << c.ending << " " << c.text;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.firstLine) << c.ending << " " << c.text << "\n" << r.out;
        EXPECT_EQ(r.err, c.err) << c.ending << " " << c.text;
    }
}

// The text with every occurrence of `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// A module's first answer line, and for a NO the loop the hunter finds in a TPDB text that
// shows it (the rules and equations of the loop, read as the module evaluates them).
struct ConfirmedCase {
    std::string name, text, answer;
    std::string hunted;  // For a NO: the TPDB text whose loop the hunter finds.
};

void expectConfirmedAnswers(const std::vector<ConfirmedCase>& cases) {
    for (const auto& c : cases) {
        support::TempFile f = file(c.text, c.text.starts_with("obj") ? ".obj" : ".maude");
        Result r = corvane({"-i", f.path()});
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.answer) << c.name << "\n" << c.text << r.out;
        if (c.answer != "NO") continue;
        auto system = loophunter::readSystem(c.hunted);
        ASSERT_TRUE(system) << c.hunted;
        EXPECT_TRUE(loophunter::huntLoop(*system)) << c.name << ": " << c.hunted;
    }
}

const std::string nat = "fmod NAT is\n  sort Nat .\n  op 0 : -> Nat .\n  op s_ : Nat -> Nat .\n";

TEST(CorvaneModuleReader, EdgeCases) {
    runCases({
        // A CafeOBJ module is refused at the "!".
        {".maude", "mod! NAT { [ Nat ] }", {}, "", "corvane: Error (CLI): (line 1, column 4):\nunexpected \"!\"\nexpecting space\n", 1},
        {".obj", "mod! NAT { [ Nat ] }", {}, "", "corvane: Error (CLI): (line 1, column 4):\nunexpected \"!\"\nexpecting space\n", 1},
        // A lone "_" operator is refused where it is declared.
        {".maude", "fmod M is sort S . op _ : S -> S . endfm", {}, "",
         "corvane: Error (CLI): (line 1, column 23):\nAn operator cannot be named \"_\" alone\n", 1},
        {".maude", "fmod M is sort Nat . op _+_ : Nat -> Nat . endfm", {}, "",
         "corvane: Error (CLI): (line 1, column 44):\nunexpected \"e\"\nThe number of placeholder is incompatible with the "
         "declared arity\n",
         1},
        {".maude", "fmod N is sort S . endm", {}, "", "corvane: Error (CLI): (line 1, column 20):\nunexpected \"n\"\nexpecting \"eq\"\n", 1},
        // Mixfix precedence: "s X + Y" is s(X + Y), so the second equation loops.
        {".maude", nat + "  op _+_ : Nat Nat -> Nat .\n  vars X Y : Nat .\n  eq 0 + Y = Y .\n  eq s X + Y = s (X + Y) .\nendfm\n", {},
         "NO", "", 0},
        // The modules' kinds are none that -c or --cops print.
        {".maude", nat + "  var X : Nat .\n  eq s s X = s X .\nendfm\n", {"--cops"}, "", "We expect a TRS.\n", 1},
        {".obj", "obj M is sort S . op a : -> S . op f : S -> S [strat (1 0)] . eq f(a) = a . endo", {"-c"}, "",
         "We expect a TRS.\n", 1},
        // Another name: the TPDB reader first, then the module reader.
        {".txt", nat + "  var X : Nat .\n  eq s s X = s X .\nendfm\n", {"--cops"}, "", "We expect a TRS.\n", 1},
        {"", "obj M is sort S . op a : -> S . op f : S -> S . eq f(a) = a . endo", {"-c"}, "", "We expect a TRS.\n", 1},
    });
}

// An operator with an equational attribute makes the module an A-or-C problem, which rewrites at
// every position: the strategies of the module's operators are left out, so a loop found proves
// nothing of the module, whose strategies may forbid a step of it.
TEST(CorvaneModuleReader, StrategiesLeftOutWithholdNo) {
    const std::string frame = "fmod M is\n  sort S .\n  op a : -> S .\n  op f : S -> S .\n  var X : S .\n";
    runCases({
        // g does not evaluate its argument, so f(X) is rewritten once: it was answered NO.
        {".maude", frame + "  op g : S -> S [strat (0)] .\n  op h : S S -> S [comm] .\n  eq f(X) = g(f(X)) .\nendfm\n", {},
         "MAYBE", "", 0},
        {".maude", frame + "  op g : S -> S [strat (0)] .\n  op h : S S -> S [assoc] .\n  eq f(X) = g(f(X)) .\nendfm\n", {},
         "MAYBE", "", 0},
        // Without a strategy the loop stands.
        {".maude", frame + "  op g : S -> S .\n  op h : S S -> S [comm] .\n  eq f(X) = g(f(X)) .\nendfm\n", {}, "NO", "", 0},
        // Without an attribute the strategy is the module's own.
        {".maude", frame + "  op g : S -> S [strat (0)] .\n  op h : S S -> S .\n  eq f(X) = g(f(X)) .\nendfm\n", {}, "YES", "", 0},
    });
}


// The reader reads some attributes, sentences and declarations and leaves them out of the
// problem, though each changes what rewrites: those that add steps deny YES (id:, left id:,
// right id:, idem; conditions, whose evaluation is part of the module's computation; rules,
// which rewrite whatever the strategies, where the replacement map holds them too; a strategy
// that tries the root early or evaluates on demand), those that forbid steps deny NO (frozen; a
// strategy without a final 0), and those that may do either deny both (built-in hooks, dito,
// an import that is not read, a name declared twice). The answer denied is MAYBE. Each module
// below got the wrong answer that its comment gives.
TEST(CorvaneModuleReader, PartsReadAwayWithholdTheAnswersTheyDeny) {
    const std::string frame = "fmod M is\n  sort S .\n  ops a b c e : -> S .\n  op f : S -> S .\n  vars X Y : S .\n";
    const std::string rules = "mod M is\n  sort S .\n  ops a b c e : -> S .\n  op f : S -> S .\n  vars X Y : S .\n";
    const std::string imports = "fmod M is\n  protecting NAT .\n  sort S .\n  op a : -> S .\n  op f : S -> S .\n";
    runCases({
        // Modulo the identity a + 0 is a, so f(a) rewrites to itself: YES.
        {".maude", dataFile(DATA_DIR, "id-attribute-wrong-yes.maude"), {}, "MAYBE", "", 0},
        {".maude", frame + "  op _+_ : S S -> S [left id: e] .\n  eq f(e + a) = f(a) .\nendfm\n", {}, "MAYBE", "", 0},
        {".maude", frame + "  op _+_ : S S -> S [right id: e] .\n  eq f(a + e) = f(a) .\nendfm\n", {}, "MAYBE", "", 0},
        {".maude", frame + "  op _+_ : S S -> S [assoc id: e] .\n  eq f(a + e) = f(a) .\nendfm\n", {}, "MAYBE", "", 0},
        // a + a is a: YES.
        {".maude", dataFile(DATA_DIR, "idem-attribute-wrong-yes.maude"), {}, "MAYBE", "", 0},
        {".maude", frame + "  op _+_ : S S -> S [idem assoc] .\n  eq f(a + a) = f(a) .\nendfm\n", {}, "MAYBE", "", 0},
        // Nothing rewrites under g, so f(a) => g(f(a)) and stops: NO.
        {".maude", dataFile(DATA_DIR, "frozen-attribute-wrong-no.maude"), {}, "MAYBE", "", 0},
        {".maude", rules + "  op g : S -> S [frozen] .\n  rl f(X) => g(f(X)) .\nendm\n", {}, "MAYBE", "", 0},
        // Evaluating the condition a = c rewrites a again, for ever: YES. A membership condition
        // is evaluated on the normal form of its term as well.
        {".maude", dataFile(DATA_DIR, "module-ceq-dropped-wrong-yes.maude"), {}, "MAYBE", "", 0},
        {".maude", frame + "  ceq a = b if a : S .\nendfm\n", {}, "MAYBE", "", 0},
        {".maude", rules + "  crl a => b if a => c .\nendm\n", {}, "MAYBE", "", 0},
        // A branch evaluates its condition, then the branch it takes: f(X) is rewritten once,
        // though read without the hook the else branch loops: NO.
        {".maude", frame + "  op tt : -> Bool .\n  op g : Bool S S -> S [special (id-hook BranchSymbol)] .\n"
                   "  eq f(X) = g(tt, a, f(X)) .\nendfm\n", {}, "MAYBE", "", 0},
        // dito takes comm from the declaration before: modulo it the two sides are equal: YES.
        {".maude", "fmod M is\n  sorts T S .\n  subsort T < S .\n  ops a b : -> T .\n  op f : S -> S .\n"
                   "  op _+_ : S S -> S [comm] .\n  op _+_ : T T -> T [dito] .\n  eq f(a + b) = f(b + a) .\nendfm\n",
         {}, "MAYBE", "", 0},
        // g of S has no strategy, g of T the strategy (0), and the name takes the last: f(X)
        // loops through g of S: YES.
        {".maude", "fmod M is\n  sorts S T .\n  op a : -> S .\n  op f : S -> S .\n  var X : S .\n  op g : S -> S .\n"
                   "  op g : T -> T [strat (0)] .\n  eq f(X) = g(f(X)) .\nendfm\n", {}, "MAYBE", "", 0},
        // An imported module is not read: YES, and NO.
        {".maude", imports + "  eq f(a) = a .\nendfm\n", {}, "MAYBE", "", 0},
        {".maude", imports + "  eq f(a) = f(a) .\nendfm\n", {}, "MAYBE", "", 0},
        // Rules rewrite in g's argument whatever its strategy: a => g(a) => g(g(a)) ...: YES.
        {".maude", rules + "  op g : S -> S [strat (0)] .\n  rl a => g(a) .\nendm\n", {}, "MAYBE", "", 0},
        // On demand, matching g(b) evaluates the a in g(a), which is g(a) again: YES.
        {".obj", "obj M is\n  sort S .\n  ops a b c : -> S .\n  op g : S -> S [strat (-1 0)] .\n  eq g(b) = c .\n"
                 "  eq a = g(a) .\nendo\n", {}, "MAYBE", "", 0},
        // Declared twice, X is read with the first sort: YES; or with the first of the other order: NO.
        {".maude", "fmod M is\n  sorts A B .\n  subsort A < B .\n  op a : -> A .\n  op b : -> B .\n  op f : B -> B .\n"
                   "  var X : A .\n  var X : B .\n  eq f(X) = f(b) .\nendfm\n", {}, "MAYBE", "", 0},
        {".maude", "fmod M is\n  sorts A B .\n  subsort A < B .\n  op a : -> A .\n  op b : -> B .\n  op f : B -> B .\n"
                   "  var X : B .\n  var X : A .\n  eq f(X) = f(b) .\nendfm\n", {}, "MAYBE", "", 0},
    });
    // Modules without these parts, and parts that deny nothing here, keep their answers. A NO
    // kept is confirmed by the loop hunter on the rules as a TPDB file: a loop of the rules is one
    // modulo an identity or idempotence too.
    struct Kept {
        std::string ending, text, answer;
        std::string hunted;  // For a NO: the module's rules as a TPDB file.
    };
    const std::vector<Kept> kept = {
        {".maude", frame + "  op _+_ : S S -> S [id: e] .\n  eq f(X) = f(X + e) .\nendfm\n", "NO",
         "(VAR x)(RULES f(x) -> f(+(x, e)))"},
        {".maude", frame + "  op _+_ : S S -> S [idem] .\n  eq f(X) = f(X + X) .\nendfm\n", "NO",
         "(VAR x)(RULES f(x) -> f(+(x, x)))"},
        {".maude", frame + "  op g : S -> S [frozen (1)] .\n  eq f(a) = g(a) .\nendfm\n", "YES", ""},
        {".maude", frame + "  op g : S -> S [ctor iter nemo format (d) gather (e) prec 40] .\n  eq f(X) = g(f(X)) .\nendfm\n",
         "NO",
         "(VAR x)(RULES f(x) -> g(f(x)))"},
        {".maude", frame + "  op g : S -> S [strat (1 0)] .\n  eq f(X) = g(f(X)) .\nendfm\n", "NO",
         "(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> g(f(x)))"},
        {".maude", rules + "  op g : S -> S [strat (0)] .\n  eq a = g(a) .\nendm\n", "YES", ""},
        {".maude", rules + "  op g : S -> S .\n  rl f(X) => g(f(X)) .\nendm\n", "NO", "(VAR x)(RULES f(x) -> g(f(x)))"},
        {".maude", "fmod M is\n  sorts A B .\n  subsort A < B .\n  op a : -> A .\n  op b : -> B .\n  op f : B -> B .\n"
                   "  var X : B .\n  var X : B .\n  eq f(X) = f(b) .\nendfm\n", "NO", "(VAR x)(RULES f(x) -> f(b))"},
    };
    for (const auto& k : kept) {
        support::TempFile f = file(k.text, k.ending);
        Result r = corvane({"-i", f.path()});
        EXPECT_EQ(r.code, 0) << k.text << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), k.answer) << k.text;
        if (k.hunted.empty()) continue;
        auto system = loophunter::readSystem(k.hunted);
        ASSERT_TRUE(system) << k.hunted;
        EXPECT_TRUE(loophunter::huntLoop(*system)) << k.hunted;
    }
}

// Order-sorted modules: a rule may raise the sort of what it rewrites, an extra variable may
// take a term that holds an instance of the left side, and a term of the module must have a
// least sort. No YES for a module that loops, and the order of declarations changes nothing.
TEST(CorvaneModuleReader, OrderSortedModulesGiveNoYesWhereTheyLoop) {
    const std::string ab = "mod M is\n  sorts A B .\n  subsort A < B .\n  op c : -> A .\n  op d : -> B .\n  op f : B -> B .\n";
    const std::string both = "corvane: Error (CLI): (line 6, column 14):\nThe name X is declared both as a constant and as a variable\n";
    runCases({
        // f(c) => f(d) => f(c): the rule c => d raises the sort, and the graph's capping of c by
        // a variable of sort A found no edge.
        {".maude", dataFile(DATA_DIR, "module-sort-raising-rule-wrong-yes.maude"), {}, "MAYBE", "", 0},
        {".maude", "f" + ab + "  eq c = d .\n  eq f(d) = f(c) .\nendfm\n", {}, "MAYBE", "", 0},
        // f(g(c)) => f(h(c)) => f(g(c)), through a variable of the lower sort.
        {".maude", ab + "  op h : A -> A .\n  op g : B -> B .\n  var X : A .\n  rl h(X) => g(X) .\n  rl f(g(X)) => f(h(X)) .\nendm\n",
         {}, "MAYBE", "", 0},
        // Lowering the sort keeps the answers: f(c) => f(d) => f(c) is a loop, and without it YES.
        {".maude", ab + "  rl d => c .\n  rl f(c) => f(d) .\nendm\n", {}, "NO", "", 0},
        {".maude", ab + "  rl d => c .\n  rl f(d) => f(f(c)) .\nendm\n", {}, "YES", "", 0},
        // f(a) => g(h(f(a))), which holds f(a).
        {".maude", dataFile(DATA_DIR, "module-sorted-extra-variable-wrong-yes.maude"), {}, "MAYBE", "", 0},
        // f(a) has the least sort S: f(a) => g(f(a)).
        {".maude", "mod EV2 is\n  sorts S T .\n  subsort S < T .\n  op a : -> S .\n  op f : S -> S .\n  op f : T -> T .\n"
                   "  op g : S -> T .\n  var X : T .\n  var Y : S .\n  rl f(X) => g(Y) .\nendm\n",
         {}, "NO", "", 0},
        // Y of a sort whose terms hold no left side: f(a) => g(c) and stops.
        {".maude", "mod EV3 is\n  sorts A C .\n  op a : -> A .\n  op c : -> C .\n  op f : A -> A .\n  op g : C -> A .\n"
                   "  var X : A .\n  var Y : C .\n  rl f(X) => g(Y) .\nendm\n",
         {}, "YES", "", 0},
        // f(b) has no sort: f applies to S, b is of T.
        {".maude", dataFile(DATA_DIR, "module-ill-sorted-term-yes.maude"), {}, "",
         "corvane: Error (TRS): Term f(b) has no compatible sort declaration\n", 1},
        // Only f(t) with t of sort B rewrites, to the normal form f(a).
        {".maude", dataFile(DATA_DIR, "module-subsorts-list-wrong-no.maude"), {}, "YES", "", 0},
        // a is of the sorts A and B, neither below the other: in either order.
        {".maude", dataFile(DATA_DIR, "module-no-least-sort-yes.maude"), {}, "", "corvane: Error (Terms): Term a has no least sort.\n", 1},
        {".maude", dataFile(DATA_DIR, "module-no-least-sort-no.maude"), {}, "", "corvane: Error (Terms): Term a has no least sort.\n", 1},
        // X is a constant where the equation is read, and a variable after it.
        {".maude", dataFile(DATA_DIR, "module-constant-and-variable-wrong-no.maude"), {}, "", both, 1},
        {".maude", "fmod M is\n  sort S .\n  var X : S .\n  op a : -> S .\n  op f : S -> S .\n  op X : -> S .\n  eq f(X) = f(f(a)) .\nendfm\n",
         {}, "", "corvane: Error (CLI): (line 7, column 3):\nThe name X is declared both as a constant and as a variable\n", 1},
        {".obj", "obj M is\n  sort S .\n  ops a X : -> S .\n  op f : S -> S .\n  rl f(X) => f(f(a)) .\n  vars Y X : S .\nendo\n", {}, "",
         "corvane: Error (CLI): (line 6, column 17):\nThe name X is declared both as a constant and as a variable\n", 1},
    });
}

// An operator without a strategy evaluates its arguments before itself, so an equation rewrites
// a redex only once its arguments are normal forms of the equations, while a rule rewrites
// wherever it matches. A loop of the equations rewritten anywhere may be none the module takes:
// beside eq g(X) = b, f(g(X)) is evaluated to f(b), a normal form. Such a module gets NO only
// for a loop of its evaluation, and YES where it terminates read innermost. The modules whose
// comment gives an answer got it before; the others keep theirs. Every NO is confirmed by the
// loop hunter on a TPDB text: a loop of the rules alone rewritten anywhere, or of the equations
// alone or of all sentences under the innermost strategy, is a loop of the module.
TEST(CorvaneModuleReader, EquationsAreEvaluatedWithTheirArgumentsFirst) {
    const std::string sorts = "  sort S .\n  ops a b c : -> S .\n  ops f g : S -> S .\n  vars X Y : S .\n";
    const std::string fm = "fmod M is\n" + sorts, m = "mod M is\n" + sorts;
    const std::string repro = dataFile(DATA_DIR, "module-equations-eager-wrong-no.maude");
    const std::string eager = "  eq f(g(X)) = f(g(X)) .\n  eq g(X) = b .\n";
    expectConfirmedAnswers({
        // Loops of the equations rewritten anywhere that the evaluation never takes: each got NO.
        {"reproducer", repro, "YES", ""},
        {"reproducer with the default strategy on an unused operator",
         replaced(repro, "ops f g h : S -> S .", "ops f g : S -> S .\n  op h : S -> S [strat (1 0)] ."), "YES", ""},
        {"reproducer with a sort before Bool", replaced(repro, " S", " A"), "YES", ""},
        {"obj module", "obj M is\n" + sorts + eager + "endo\n", "YES", ""},
        {"constant evaluated first", fm + "  eq f(a) = f(a) .\n  eq a = b .\nendfm\n", "YES", ""},
        {"rules beside them that terminate", m + eager + "  rl a => b .\nendm\n", "MAYBE", ""},
        {"an operator with an attribute", fm + "  op _+_ : S S -> S [comm] .\n" + eager + "endfm\n", "MAYBE", ""},
        {"an argument equal to a redex modulo commutativity",
         fm + "  op _+_ : S S -> S [comm] .\n  eq f(a + b) = f(a + b) .\n  eq b + a = c .\nendfm\n", "MAYBE", ""},
        // Read innermost, a module with a strategy matches without sorts: g(c) is a normal form
        // of the module only, and f(g(c)) loops. It got YES, and then MAYBE; the evaluation
        // search, which weighs the sorts, finds the loop.
        {"a strategy and a subsort", "fmod M is\n  sorts S T .\n  subsort S < T .\n  ops a b : -> S .\n  op c : -> T .\n"
                                     "  ops f g : T -> T .\n  op h : T -> T [strat (1 0)] .\n  var X : S .\n  var Y : T .\n"
                                     "  eq f(g(Y)) = f(g(Y)) .\n  eq g(X) = b .\nendfm\n",
         "NO", "(RULES f(g(c)) -> f(g(c)))"},
        // Loops the evaluation takes; the strategy written out got MAYBE.
        {"equation on itself", fm + "  eq f(X) = f(X) .\nendfm\n", "NO", "(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> f(x))"},
        {"equation in a context", fm + "  eq f(X) = g(f(X)) .\nendfm\n", "NO",
         "(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> g(f(x)))"},
        {"equation on an instance", fm + "  op k : S S -> S .\n  eq k(X, Y) = k(Y, X) .\nendfm\n", "NO",
         "(VAR x y)(STRATEGY INNERMOST)(RULES k(x, y) -> k(y, x))"},
        {"two equations", fm + "  eq f(X) = g(X) .\n  eq g(X) = f(X) .\nendfm\n", "NO",
         "(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> g(x) g(x) -> f(x))"},
        {"the default strategy written out", fm + "  op h : S -> S [strat (1 0)] .\n  eq f(X) = h(f(X)) .\nendfm\n", "NO",
         "(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> h(f(x)))"},
        {"an operator with an attribute, equation in a context",
         fm + "  op _+_ : S S -> S [comm] .\n  eq f(X) = g(f(X)) + a .\nendfm\n", "NO",
         "(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> +(g(f(x)), a))"},
        // Rules rewrite wherever they match.
        {"rules alone", m + "  rl f(g(X)) => f(g(X)) .\n  rl g(X) => b .\nendm\n", "NO",
         "(VAR x)(RULES f(g(x)) -> f(g(x)) g(x) -> b)"},
        {"a rule loop beside an equation", m + "  rl f(g(X)) => f(g(X)) .\n  eq g(X) = b .\nendm\n", "NO",
         "(VAR x)(RULES f(g(x)) -> f(g(x)))"},
        {"an equation loop over a rule's redex", m + "  eq f(g(X)) = f(g(X)) .\n  rl g(X) => b .\nendm\n", "NO",
         "(VAR x)(STRATEGY INNERMOST)(RULES f(g(x)) -> f(g(x)))"},
        {"a loop through a rule and an equation", m + "  rl a => b .\n  eq b = a .\nendm\n", "NO",
         "(STRATEGY INNERMOST)(RULES a -> b b -> a)"},
    });
}

// Every route of a module (order-sorted, innermost, context-sensitive, A-or-C, the evaluation
// search) weighs the sorts and attributes the module declares: Bool counts among the sorts
// that restrict a match, declared or not; an identity or idempotence makes two terms one for
// the evaluation; an extra variable loops only where its sort takes an instance of the left
// side. The reproducers' answers before: YES, NO, NO, NO, NO, NO, an internal error, MAYBE.
TEST(CorvaneModuleReader, ModuleRoutesWeighSortsAndAttributes) {
    auto data = [](const char* name) { return dataFile(DATA_DIR, name); };
    const std::string boolSubsort = data("module-bool-subsort-innermost-wrong-yes.maude");
    const std::string identity = data("module-identity-eager-wrong-no.maude");
    const std::string idem = data("module-idem-eager-wrong-no.maude");
    const std::string boolOnly = data("module-bool-only-internal-error.maude");
    const std::string withEquation = data("module-extra-variable-with-equation-no-lost.maude");
    expectConfirmedAnswers({
        // g(t) is no redex (t is no Sa), so h(g(t)) evaluates to itself.
        {"a subsort of Bool", boolSubsort, "NO", "(RULES h(g(t)) -> h(g(t)))"},
        {"a subsort of Bool, h with a strategy",
         replaced(boolSubsort, "ops g h : Bool -> Bool .", "op g : Bool -> Bool .\n  op h : Bool -> Bool [strat (1 0)] ."), "NO",
         "(RULES h(g(t)) -> h(g(t)))"},
        {"Bool below a sort",
         "fmod M is\n  sort Sa .\n  subsort Bool < Sa .\n  op t : -> Sa .\n  op a : -> Bool .\n  ops g h : Sa -> Sa .\n"
         "  var X : Bool .\n  var B : Sa .\n  eq g(X) = a .\n  eq h(g(B)) = h(g(t)) .\nendfm\n",
         "NO", "(RULES h(g(t)) -> h(g(t)))"},
        // Modulo the attribute k(a + z) is k(a), evaluated to c first; the module terminates.
        {"an identity", identity, "MAYBE", ""},
        {"an identity with assoc and comm", replaced(identity, "[id: z]", "[assoc comm id: z]"), "MAYBE", ""},
        {"a left identity", replaced(replaced(identity, "[id: z]", "[left id: z]"), "a + z", "z + a"), "MAYBE", ""},
        {"idempotence", idem, "MAYBE", ""},
        // Loops that the attributes leave: z + a is no a under a right identity, nor a & c a.
        {"a right identity on the other side", replaced(replaced(identity, "[id: z]", "[right id: z]"), "a + z", "z + a"),
         "NO", "(STRATEGY INNERMOST)(RULES k(a) -> c f(k(+(z, a))) -> f(k(+(z, a))))"},
        {"no identity in the argument", replaced(identity, "a + z", "a + c"), "NO",
         "(STRATEGY INNERMOST)(RULES k(a) -> c f(k(+(a, c))) -> f(k(+(a, c))))"},
        {"idempotence of two others", replaced(idem, "a & a", "a & c"), "NO",
         "(STRATEGY INNERMOST)(RULES k(a) -> c f(k(&(a, c))) -> f(k(&(a, c))))"},
        // Y's terms hold no redex: each step removes a k, or an h.
        {"an extra variable under a strategy", data("module-extra-variable-strat-wrong-no.maude"), "MAYBE", ""},
        {"an extra variable beside comm", data("module-extra-variable-comm-wrong-no.maude"), "YES", ""},
        {"an extra variable read innermost", data("module-extra-variable-innermost-reading-wrong-no.maude"), "YES", ""},
        // The pair F(XA) -> F(f(b)) matches itself only unsorted: f(b) is no term of XA's sort A,
        // and f(f(b)) is a normal form. It got NO beside an operator with assoc and comm.
        {"a pair that loops only unsorted, beside assoc comm",
         "mod M is\n  sorts A B .\n  subsort A < B .\n  op _+_ : B B -> B [assoc comm] .\n  op b : -> B .\n"
         "  op f : B -> B .\n  op g : B -> A .\n  var XA : A .\n  rl f(XA) => f(f(b)) .\nendm\n",
         "MAYBE", ""},
        // A module of Bool alone, declared or not: g(X) is evaluated to b first, or f(X) loops.
        {"Bool alone", boolOnly, "YES", ""},
        {"Bool alone, declared", replaced(boolOnly, "  ops a b", "  sort Bool .\n  ops a b"), "YES", ""},
        {"Bool alone with a strategy",
         replaced(boolOnly, "ops f g : Bool -> Bool .", "op f : Bool -> Bool [strat (1 0)] .\n  op g : Bool -> Bool ."), "YES", ""},
        {"Bool alone, a loop", replaced(boolOnly, "eq f(g(X)) = f(g(X))", "eq f(X) = f(X)"), "NO",
         "(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> f(x))"},
        // Y may be f(a): f(a) => g(f(a)), beside the equation or without it.
        {"an extra variable beside an equation", withEquation, "NO", "(RULES f(a) -> g(f(a)))"},
        {"an extra variable without the equation", replaced(withEquation, "  eq g(a) = a .\n", ""), "NO",
         "(RULES f(a) -> g(f(a)))"},
        {"an extra variable beside two equations", replaced(withEquation, "  eq g(a) = a .\n", "  eq g(a) = a .\n  eq f(a) = a .\n"),
         "NO", "(RULES f(a) -> g(f(a)))"},
    });
}

// A declared name is read as itself whatever the order of the declarations, and a sentence or
// declaration after a module's end is refused where it stands. The reproducers: "ab" was read as
// "a b" when "a" was declared after "ab" (NO); the rule after "endm" was dropped (YES).
TEST(CorvaneModuleReader, NamesAsDeclaredAndNothingOutsideAModule) {
    const std::string outside = "\nexpecting \"fmod\", \"mod\", \"obj\" or end of input\nOnly modules and comments may follow a module\n";
    const std::string after = dataFile(DATA_DIR, "module-sentence-after-end-wrong-yes.maude");
    std::string inside = after;
    inside.replace(inside.find("endm\n"), 5, "");
    inside += "endm\n";
    runCases({
        {".maude", dataFile(DATA_DIR, "module-ops-order-juxtaposition-wrong-no.maude"), {}, "YES", "", 0},
        {".maude", dataFile(DATA_DIR, "module-ops-order-juxtaposition-yes.maude"), {}, "YES", "", 0},
        {".maude", "mod M is\n  sort L .\n  op f : L L -> L .\n  vars K' K : L .\n  rl f(K, K') => f(K', K) .\nendm\n", {}, "NO", "", 0},
        {".maude", after, {}, "", "corvane: Error (CLI): (line 8, column 3):\nunexpected \"r\"" + outside, 1},
        {".maude", inside, {}, "NO", "", 0},
        {".obj", "obj M is\n  sort S .\n  op a : -> S .\nendo\neq a = a .\n", {}, "", "corvane: Error (CLI): (line 5, column 1):\nunexpected \"e\"" + outside, 1},
        {".maude", "fmod M is\n  sort S .\nendfm\n*** a note\n\tvar X : S .\n", {}, "", "corvane: Error (CLI): (line 5, column 9):\nunexpected \"v\"" + outside, 1},
        {".maude", "fmod M is sort S . endfm\n*** a note\n***( another )\n", {}, "YES", "", 0},
    });
    // The system printed for the juxtaposition: its right side is the constant ab.
    support::TempFile f = file(dataFile(DATA_DIR, "module-ops-order-juxtaposition-wrong-no.maude"), ".maude");
    EXPECT_NE(corvane({"-i", f.path()}).out.find("u95u95(a,b) -> ab\n"), std::string::npos);
    // The NOs are loops.
    for (const char* hunted : {"(VAR k l)(RULES f(k, l) -> f(l, k))", "(VAR x)(RULES f(x) -> f(s(x)))"}) {
        auto system = loophunter::readSystem(hunted);
        ASSERT_TRUE(system) << hunted;
        EXPECT_TRUE(loophunter::huntLoop(*system)) << hunted;
    }
}

// The lines of a text in order, the names of a "(VAR" line too.
std::string linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.starts_with("(VAR ")) {
            std::vector<std::string> names;
            std::size_t at = 5;
            while (at < line.size()) {
                std::size_t next = line.find_first_of(" )", at);
                names.push_back(line.substr(at, next - at));
                at = next + 1;
            }
            std::sort(names.begin(), names.end());
            line = "(VAR";
            for (const auto& n : names) line += " " + n;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Random layouts of the repository's modules (seeded): white space of any kind, comments and the
// order of the names in "ops" and "vars" change nothing. Each layout gets the output of its module
// (the answer and the printed system) or a parse error located in the layout.
TEST(CorvaneModuleReader, RandomLayoutsReadAsTheirModule) {
    std::vector<std::string> modules = {std::string(EXAMPLES_DIR) + "/booleans.maude"};
    for (const auto& e : std::filesystem::directory_iterator(DATA_DIR))
        if (e.path().extension() == ".maude") modules.push_back(e.path().string());
    std::sort(modules.begin(), modules.end());
    // In turn: white space, with comments, and each with the names shuffled.
    const suite::Layouts layouts[] = {{true, false, false}, {true, false, true}, {true, true, false}, {true, true, true}};
    suite::FixedRandom random(75);
    int read = 0, located = 0;
    for (const auto& path : modules) {
        const std::filesystem::path at(path);
        const std::string module = suite::withoutComments(dataFile(at.parent_path().string(), at.filename().string()), true);
        support::TempFile original = file(module, ".maude");
        const Result expected = corvane({"-i", original.path()});
        for (int i = 0; i < 8; ++i) {
            const suite::Layouts& kind = layouts[i % 4];
            const std::string layout = kind.of(module, random);
            support::TempFile f = file(layout, ".maude");
            const Result r = corvane({"-i", f.path()});
            EXPECT_FALSE(r.timedOut) << layout;
            const std::string at = "corvane: Error (CLI): (line ";
            if (r.code == 1 && r.err.starts_with(at) && r.err != expected.err) {
                ++located;
                const long line = std::stol(r.err.substr(at.size()));
                EXPECT_TRUE(line >= 1 && line <= std::count(layout.begin(), layout.end(), '\n')) << r.err << layout;
                EXPECT_EQ(r.out, "") << layout;
                continue;
            }
            ++read;
            EXPECT_EQ(r.code, expected.code) << path << "\n" << layout << r.err;
            // The order of declarations orders the variables and pairs printed.
            EXPECT_EQ(kind.shuffleNames ? linesOf(r.out) : r.out, kind.shuffleNames ? linesOf(expected.out) : expected.out)
                << path << "\n" << layout;
            EXPECT_EQ(r.err, expected.err) << path << "\n" << layout;
        }
    }
    std::cout << read << " layouts read as their module, " << located << " refused with a located error\n";
}

}  // namespace
