// The module reader's edge cases through the built program, as the driver
// reaches it: by the endings ".obj" and ".maude", and as the second reader for other names. The
// error texts are checked exactly; of an answer, the first line (the proof texts belong to the
// processors).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "E2E.hpp"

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

}  // namespace
