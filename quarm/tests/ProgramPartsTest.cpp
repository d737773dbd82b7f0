// Pieces of the quarm program that stand alone: preset values, digram statistics, what a
// property needs a model to interpret (sorts, symbols, predicate declarations), the solver's
// share of the time limit, and the line of a run that ran out of memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarm/FOL/PropertySymbols.hpp"
#include "quarm/Interface/Main.hpp"
#include "quarm/Parser/Configuration/Parser.hpp"
#include "quarm/Parser/Module/ModuleTheory.hpp"
#include "quarm/Parser/Module/TreeRePair.hpp"
#include "quarm/Parser/PROP/TRS/Parser.hpp"
#include "support/Fatal.hpp"

namespace quarm {
namespace {

// The solver gets what quarm's phases left of -t, rounded up to whole seconds, and at least one
// (0 would be no limit at all).
TEST(TimeLimit, TheSolverGetsWhatIsLeft) {
    struct Case { std::int64_t seconds; double spent; std::int64_t solver; };
    const Case cases[] = {
        {2, 0.0, 2}, {2, 0.07, 2}, {2, 1.06, 1}, {2, 1.99, 1}, {2, 2.0, 1}, {2, 7.5, 1},
        {300, 0.3, 300}, {300, 41.5, 259}, {1, 0.0, 1}, {1, 0.999, 1}, {5, 1.5, 4}, {5, 1.0, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(solverSeconds(c.seconds, c.spent), c.solver) << c.seconds << " " << c.spent;
}

// The out-of-memory line names the caps in force: the heap's own, a lower one of the caller's, and
// a cap on the address space, which alone is reached when it is the lower one (a cap of the
// caller's was reported as "the heap is capped at 1000 MB").
TEST(OutOfMemory, TheLineNamesTheCapsInForce) {
    struct Case {
        std::size_t addressSpace, data;
        std::string line;
    };
    constexpr std::size_t none = SIZE_MAX, MB = std::size_t{1} << 20, KB = 1024;
    const std::vector<Case> cases = {
        {none, 1000 * MB, "quarm: out of memory (the heap is capped at 1000 MB)\n"},
        {none, 100 * MB, "quarm: out of memory (the heap is capped at 100 MB)\n"},
        {none, 300000 * KB, "quarm: out of memory (the heap is capped at 300000 KB)\n"},
        {400000 * KB, 1000 * MB, "quarm: out of memory (the address space is capped at 400000 KB)\n"},
        {512 * MB, 1000 * MB, "quarm: out of memory (the address space is capped at 512 MB)\n"},
        {2000 * MB, 1000 * MB, "quarm: out of memory (the heap is capped at 1000 MB, the address space at 2000 MB)\n"},
        {1000 * MB, 1000 * MB, "quarm: out of memory (the heap is capped at 1000 MB, the address space at 1000 MB)\n"},
        {400000 * KB, none, "quarm: out of memory (the address space is capped at 400000 KB)\n"},
        {none, none, "quarm: out of memory\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(outOfMemoryLine(support::MemoryLimits{c.addressSpace, c.data}).data()), c.line) << c.line;
}

TEST(PresetValues, ItemsFoundByThePattern) {
    struct Case {
        std::string text;
        std::vector<conf::Preset> expected;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"[ns_s=2][ms_s=3]", {{"ns_s", 2}, {"ms_s", 3}}},
        {"set [ns_s=2] here\n[nf_f=-1]", {{"ns_s", 2}, {"nf_f", -1}}},
        {"[a,b=3] [c#1=4] [[ab=1] [ab=007] [ab=-0]", {{"a,b", 3}, {"c#1", 4}, {"ab", 1}, {"ab", 7}, {"ab", 0}}},
        {"[x=1] [Ab=1] [ab = 1] [ab=+1] [ab=1.5] [ab=\n1]", {}},
        {std::string("[ab=1]\0[cd=2]", 13), {{"ab", 1}, {"cd", 2}}},
    };
    for (const auto& c : cases) EXPECT_EQ(conf::confParser(c.text), c.expected) << c.text;
    EXPECT_EQ(support::fatalMessage([] { conf::confParser("[ab=99999999999999999999]"); }),
              "Error (Parser.Configuration.Parser): Value of ab out of range.");
}

Theory theory(const std::string& module, bool predefined = true) {
    return theoryOf(std::get<MProblem>(maude::parseMAUDE(predefined, module)));
}

TEST(DigramStatistics, TheContractionOfRepeatedPairs) {
    auto th = theory("mod M is sort S . ops f g h : S -> S . var x : S . rl f(g(x)) => g(x) . rl h(f(g(x))) => x . endm", false);
    // The seed is the symbol with the greatest identifier ("_->_", 5 here).
    EXPECT_EQ(maude::digramStatistics(th),
              "TRSTerms: [f(g(x)), g(x), h(f(g(x))), x]\n\n"
              "Expansion: ([d6(x), g(x), h(d6(x)), x], [[f,1,g]])\n\n");
    // Overlapping occurrences are contracted from the top; constants and variables take no part.
    auto th2 = theory("mod M is sort S . ops f g : S -> S . op k : S S -> S . op a : -> S . var x : S .\n"
                      "rl f(f(f(x))) => k(a, g(x)) . rl g(f(f(x))) => k(a, g(x)) . endm",
                      false);
    EXPECT_EQ(maude::digramStatistics(th2),
              "TRSTerms: [f(f(f(x))), k(a,g(x)), g(f(f(x))), k(a,g(x))]\n\n"
              "Expansion: ([d7(f(x)), d8(a,x), g(d7(x)), d8(a,x)], [[f,1,f], [k,2,g]])\n\n");
}

std::string extracted(const std::string& module, const std::string& property) {
    auto th = theory(module);
    std::string out;
    std::string err = support::fatalMessage([&] {
        auto f = std::get<prop::PropFormula>(prop::propToFormula(th, property));
        auto e = fol_utils::extractVSortsSymbolsAndPreds(th, f);
        for (const auto& s : e.sorts) out += s.tname + " ";
        out += "|";
        for (const auto& s : e.symbols) out += " " + trs::getName(s);
        out += " |";
        for (const auto& [p, d] : e.predicates) {
            out += " " + trs::getName(p) + ":";
            for (const auto& s : d.finsorts) out += s.tname + ",";
            out += d.foutsort.tname;
        }
    });
    return err == "<no error>" ? out : err;
}

TEST(TheoryExtraction, SortsSymbolsAndPredicates) {
    const std::string m = "mod M is sorts A B . subsort B < A . sort C . op a : -> A . op b : -> B . op c : -> C . op s : A -> A .\n"
                          "op p : A -> Bool . op q : C -> Bool . op q : A -> Bool . endm";
    struct Case {
        std::string property, expected;
    };
    const std::vector<Case> cases = {
        {"true /\\ (~ false)", "| |"},
        {"s(x:A) ->* b", "A | b s | _->*_:A,A,Bool"},
        {"b -> b", "| b | _->_:A,A,Bool"},
        {"x:Nat = -1", "Nat | | _=_:Int,Int,Bool"},
        {"x:Nat > 1", "Nat | | _>_:Int,Int,Bool"},
        {"c :: A", "A | c |"},
        {"q(a) /\\ q(a)", "| a | q:A,Bool q:C,Bool"},
        {"a = c", "Error (FOL.Utils): Expression a of sort A and expression c of sort C have not a common sort."},
    };
    for (const auto& c : cases) EXPECT_EQ(extracted(m, c.property), c.expected) << c.property;
    // Without the predefined modules a literal needs a sort Nat.
    EXPECT_EQ(support::fatalMessage([] {
                  auto th = theory("mod M is sort A . op a : -> A . endm", false);
                  auto f = std::get<prop::PropFormula>(prop::propToFormula(th, "a = 0"));
                  fol_utils::extractVSortsSymbolsAndPreds(th, f);
              }),
              "Error (FOL.Utils): sort Nat cannot be found in the list of sorts.");
}

}  // namespace
}  // namespace quarm
