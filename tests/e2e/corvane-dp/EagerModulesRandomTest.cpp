// Random modules of equations against the loop hunter's innermost search. A module evaluates
// the arguments of an equation's redex before the redex (each operator's default strategy), so
// it terminates exactly when its equations read as rules terminate innermost. The modules are
// small: one sort, two constants, two unary operators and a binary one, two or three equations
// whose right sides nest up to three deep and use only variables of their left sides. A NO must
// come with an innermost loop the hunter finds, a YES with none. The modules are drawn from a
// fixed seed, so a failure names a module that can be run again.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LoopHunter.hpp"
#include "RandomRuns.hpp"

namespace {

using loophunter::Term;

struct Module {
    std::string text;    // The module.
    std::string innermost;  // Its equations as rules under the innermost strategy, a TPDB text.
};

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    Module next() {
        std::vector<std::pair<Term, Term>> equations;
        for (int n = pick(2, 3), tries = 0; static_cast<int>(equations.size()) < n && tries < 50; ++tries) {
            Term left = term(pick(1, 2), {"X", "Y"}, false);
            if (left.variable) continue;
            std::set<std::string> vs;
            variablesOf(left, vs);
            Term right = term(pick(0, 3), {vs.begin(), vs.end()}, true);
            if (right == left && chance(2)) continue;
            equations.emplace_back(left, right);
        }
        Module m;
        m.text = "fmod R is\n  sort S .\n  ops a b : -> S .\n  ops f g : S -> S .\n  op h : S S -> S .\n  vars X Y : S .\n";
        m.innermost = "(VAR X Y)\n(STRATEGY INNERMOST)\n(RULES\n";
        for (const auto& [l, r] : equations) {
            m.text += "  eq " + loophunter::show(l) + " = " + loophunter::show(r) + " .\n";
            m.innermost += loophunter::show(l) + " -> " + loophunter::show(r) + "\n";
        }
        m.text += "endfm\n";
        m.innermost += ")\n";
        return m;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool chance(int n) { return pick(1, n) == 1; }

    // A term of at most the given depth over the operators and the variables offered (none
    // where the list is empty); with leaves, a variable or a constant may stand at the root.
    Term term(int depth, const std::vector<std::string>& vars, bool leaves) {
        if (depth == 0 || (leaves && chance(3))) {
            if (!vars.empty() && chance(2)) return Term{vars[static_cast<std::size_t>(pick(0, static_cast<int>(vars.size()) - 1))], true, {}};
            return Term{chance(2) ? "a" : "b", false, {}};
        }
        switch (pick(0, 2)) {
            case 0: return Term{"f", false, {term(depth - 1, vars, true)}};
            case 1: return Term{"g", false, {term(depth - 1, vars, true)}};
            default: return Term{"h", false, {term(depth - 1, vars, true), term(depth - 1, vars, true)}};
        }
    }

    static void variablesOf(const Term& t, std::set<std::string>& out) {
        if (t.variable) out.insert(t.head);
        for (const auto& a : t.args) variablesOf(a, out);
    }

    std::mt19937 random_;
};

TEST(EagerModulesRandom, AnswersAgreeWithAnInnermostLoopSearch) {
    constexpr int modules = 120;
    std::vector<Module> all;
    Generator g(20261229);
    for (int i = 0; i < modules; ++i) all.push_back(g.next());

    const std::vector<std::string> answers = randomruns::inParallel<std::string>(
        all.size(), 3, [&](std::size_t i) { return randomruns::answerOn(all[i].text, "corvane-random-eager", ".maude"); });

    // Small modules loop within a few steps; small bounds keep the search quick.
    loophunter::Bounds bounds;
    bounds.poolSize = 20;
    bounds.instancesPerRule = 20;
    bounds.termsPerStart = 150;
    bounds.termSize = 40;
    std::map<std::string, int> counts;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string& answer = answers[i];
        if (!randomruns::decided(counts, answer, i, all[i].text)) continue;
        auto system = loophunter::readSystem(all[i].innermost);
        ASSERT_TRUE(system) << all[i].innermost;
        auto loop = loophunter::huntLoop(*system, bounds);
        randomruns::expectAgreesWithTheSearch(answer, loop, i, all[i].text, "innermost");
    }
    // Both answers occur, or the modules test little.
    EXPECT_GT(counts["YES"], modules / 10);
    EXPECT_GT(counts["NO"], modules / 10);
    randomruns::recordAnswers(counts);
}

}  // namespace
