// corvane on systems with one very deep term on each side of a rule, s(s(...s(x)...)), under a
// cap on its address space that leaves many times what the prover's own steps need on them.
// The terms are deep enough that the model-generator step hands over no property (its terms
// have more nodes than it takes, or, 1,500 deep, their polynomials multiplied out more factors:
// the generator would need gigabytes for them), so the run is the dependency-pair steps, the
// graph and the loop check alone: their memory and time grow with the size of the terms, and a
// step that copied a term per position or per subterm would run out of the cap or of the time
// limit long before the answer. The answers are checked by the tests' own loop hunter: the loop of a NO
// (the pair printed in the cycle) must loop when rewritten, the rules too; a YES must have no
// loop the hunter finds.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LoopHunter.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

// Deeper than the model-generator step takes (its property would hold some 40,000 term nodes),
// and the whole run of the prover stays within a fraction of the cap and of the limit below.
constexpr int kDepth = 20000;
// The address space of the run, in KiB: about five times what the run needs at kDepth.
constexpr int kCapKiB = 1000000;
// The prover's own time limit: the run takes about a second on an idle machine.
constexpr int kSeconds = 120;

std::string tower(int n, const std::string& x) {
    std::string t;
    t.reserve(3 * static_cast<std::size_t>(n) + x.size());
    for (int i = 0; i < n; ++i) t += "s(";
    t += x;
    t.append(static_cast<std::size_t>(n), ')');
    return t;
}

struct DeepCase {
    const char* name;
    const char* answer;
    // The problem file's sections other than RULES, and its one rule.
    std::string head, rule;
    // For a NO: the pair the loop check prints in its cycle.
    std::string cyclePair;
};

void PrintTo(const DeepCase& c, std::ostream* out) { *out << c.name; }

// The loop f(s^n(x)) -> f(s^n+1(x)), plain or under a replacement map.
DeepCase loop(const char* name, const std::string& head, int n) {
    const std::string l = tower(n, "x"), r = tower(n + 1, "x");
    return {name, "NO", head, "f(" + l + ") -> f(" + r + ")", "F(" + l + ") -> F(" + r + ")"};
}

std::vector<DeepCase> deepCases() {
    const std::string l = tower(kDepth, "x");
    return {
        loop("Loop", "(VAR x)\n", kDepth),
        loop("ContextSensitiveLoop", "(VAR x)\n(STRATEGY CONTEXTSENSITIVE (f 1) (s 1))\n", kDepth),
        // Few enough nodes for the model-generator step (some 3,000), but 1,500 deep: its polynomials
        // multiplied out have some two million factors, beyond what the step hands over.
        loop("LoopWithinTheGeneratorsNodes", "(VAR x)\n", 1500),
        {"DeepSidesTerminating", "YES", "(VAR x y)\n", "f(" + l + ",y) -> f(x," + tower(kDepth, "y") + ")", ""},
    };
}

class DeepTerms : public testing::TestWithParam<DeepCase> {};

TEST_P(DeepTerms, AnswerWithinAMemoryCap) {
    const DeepCase& c = GetParam();
    support::TempDir dir("corvane-deep-terms");
    const std::string text = c.head + "(RULES\n" + c.rule + "\n)\n";
    const std::string input = dir.put("problem.trs", text);

    const std::vector<std::string> args = {"-c", "ulimit -v \"$1\" && shift && exec \"$@\"", "sh", std::to_string(kCapKiB),
                                           CORVANE_EXE, "-i", input, "-t", std::to_string(kSeconds)};
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "corvane-deep-terms";
    options.temporaryFolder = dir.path();
    const support::ProcessResult r = support::runProcess("/bin/sh", args, options);

    ASSERT_TRUE(r.exited()) << "signal " << r.signal;
    EXPECT_EQ(r.errorOutput, "");
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.output.substr(0, r.output.find('\n')), c.answer);

    auto system = loophunter::readSystem(text);
    ASSERT_TRUE(system);
    if (c.cyclePair.empty()) {
        EXPECT_FALSE(loophunter::huntLoop(*system)) << "YES, but the rules loop";
        return;
    }
    EXPECT_TRUE(loophunter::huntLoop(*system)) << "NO, but rewriting finds no loop";
    // The loop check names the pair of its cycle; rewritten as a rule it must loop on its own.
    const std::string marker = "-> Pairs in cycle:\n ";
    const std::size_t at = r.output.find(marker);
    ASSERT_NE(at, std::string::npos) << "no cycle in the proof";
    const std::size_t from = at + marker.size();
    const std::string printed = r.output.substr(from, r.output.find('\n', from) - from);
    EXPECT_TRUE(printed == c.cyclePair) << "the cycle is not the problem's pair";
    auto pairSystem = loophunter::readSystem(c.head + "(RULES\n" + printed + "\n)\n");
    ASSERT_TRUE(pairSystem);
    EXPECT_TRUE(loophunter::huntLoop(*pairSystem)) << "the pair of the cycle does not loop";
}

INSTANTIATE_TEST_SUITE_P(Corvane, DeepTerms, testing::ValuesIn(deepCases()),
                         [](const testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.name); });

}  // namespace
