// Random context-sensitive systems against the loop hunter's search under the replacement map,
// once with full context-sensitive rewriting and once innermost. The systems are small: two
// constants, two unary symbols and a binary one, each argument replacing or not by a coin, rules
// whose right-hand sides nest up to three deep (so constants and variables come to stand below
// two non-replacing arguments) and collapsing rules whose left-hand sides reach into
// non-replacing arguments. A YES must come with no loop the hunter finds, a NO with one. The
// systems are drawn from a fixed seed, so a failure names a system that can be run again.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LoopHunter.hpp"
#include "RandomRuns.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

using loophunter::Term;

struct Symbol {
    std::string name;
    std::size_t arity;
};

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    // The rules and the replacement map of one system, as the text after "(VAR x y)".
    std::string next() {
        std::map<std::string, std::set<std::size_t>> map;
        for (const auto& f : symbols_) {
            auto& positions = map[f.name];
            for (std::size_t i = 1; i <= f.arity; ++i)
                if (chance(3)) positions.insert(i);
        }
        std::vector<std::pair<Term, Term>> rules;
        for (int n = pick(2, 3), tries = 0; static_cast<int>(rules.size()) < n && tries < 50; ++tries) {
            if (!rules.empty() && chance(2)) {
                // A collapsing rule that takes apart the right-hand side of an earlier rule:
                // its left-hand side is that side with a variable for one of its arguments,
                // however deep, and its right-hand side is the variable.
                const Term& r = rules[static_cast<std::size_t>(pick(0, static_cast<int>(rules.size()) - 1))].second;
                std::vector<std::vector<std::size_t>> places;
                positionsOf(r, {}, places);
                std::set<std::string> vs;
                std::vector<std::pair<Term, int>> deep;
                variablesOf(r, 0, deep);
                for (const auto& [v, d] : deep) vs.insert(v.head);
                const char* hole = !vs.contains("x") ? "x" : !vs.contains("y") ? "y" : nullptr;
                if (places.empty() || !hole) continue;
                Term x{hole, true, {}};
                Term left = r;
                Term* at = &left;
                for (std::size_t i : places[static_cast<std::size_t>(pick(0, static_cast<int>(places.size()) - 1))]) at = &at->args[i];
                *at = x;
                if (std::find(rules.begin(), rules.end(), std::pair{left, x}) != rules.end()) continue;
                rules.emplace_back(std::move(left), std::move(x));
                continue;
            }
            Term left = application(pick(0, 2), {"x", "y"});
            std::vector<std::pair<Term, int>> deep;  // The variables of the left-hand side, with their depths.
            variablesOf(left, 0, deep);
            Term right;
            if (!deep.empty() && chance(2)) {
                // Collapsing: the deepest variable, which lies below non-replacing arguments
                // as often as the coins say.
                auto it = std::max_element(deep.begin(), deep.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
                right = it->first;
            } else {
                std::set<std::string> vs;
                for (const auto& [v, d] : deep) vs.insert(v.head);
                right = term(pick(1, 3), {vs.begin(), vs.end()});
            }
            if (right == left || std::find(rules.begin(), rules.end(), std::pair{left, right}) != rules.end()) continue;
            rules.emplace_back(std::move(left), std::move(right));
        }
        std::set<std::string> used;
        for (const auto& [l, r] : rules) {
            symbolsOf(l, used);
            symbolsOf(r, used);
        }
        std::string text = "(STRATEGY CONTEXTSENSITIVE";
        for (const auto& f : symbols_) {
            if (!used.contains(f.name)) continue;
            text += " (" + f.name;
            for (auto i : map[f.name]) text += " " + std::to_string(i);
            text += ")";
        }
        text += ")\n(RULES\n";
        for (const auto& [l, r] : rules) text += "  " + loophunter::show(l) + " -> " + loophunter::show(r) + "\n";
        return text + ")\n";
    }

private:
    std::mt19937 random_;
    const std::vector<Symbol> symbols_{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 1}, {"h", 2}};

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

    static void variablesOf(const Term& t, int depth, std::vector<std::pair<Term, int>>& out) {
        if (t.variable) out.emplace_back(t, depth);
        for (const auto& a : t.args) variablesOf(a, depth + 1, out);
    }
    // The positions below the root of t.
    static void positionsOf(const Term& t, std::vector<std::size_t> at, std::vector<std::vector<std::size_t>>& out) {
        if (!at.empty()) out.push_back(at);
        for (std::size_t i = 0; i < t.args.size(); ++i) {
            at.push_back(i);
            positionsOf(t.args[i], at, out);
            at.pop_back();
        }
    }
    static void symbolsOf(const Term& t, std::set<std::string>& out) {
        if (!t.variable) out.insert(t.head);
        for (const auto& a : t.args) symbolsOf(a, out);
    }

    // An application of any symbol; a constant when depth is 0.
    Term application(int depth, const std::vector<std::string>& vars) {
        std::vector<const Symbol*> fit;
        for (const auto& f : symbols_)
            if ((f.arity == 0) == (depth == 0)) fit.push_back(&f);
        const Symbol& f = *fit[static_cast<std::size_t>(pick(0, static_cast<int>(fit.size()) - 1))];
        Term t{f.name, false, {}};
        for (std::size_t i = 0; i < f.arity; ++i) t.args.push_back(term(depth - 1, vars));
        return t;
    }

    // While depth lasts an application as often as not, else a variable or a constant.
    Term term(int depth, const std::vector<std::string>& vars) {
        if (depth > 0 && chance(2)) return application(depth, vars);
        if (vars.empty() || chance(2)) return Term{chance(2) ? "a" : "b", false, {}};
        return Term{vars[static_cast<std::size_t>(pick(0, static_cast<int>(vars.size()) - 1))], true, {}};
    }
};

std::string answerOn(const std::string& text) { return randomruns::answerOn(text, "corvane-random-cs", ".trs"); }

void checkAgainstTheHunter(bool innermost) {
    constexpr int systems = 250;
    std::vector<std::string> all;
    Generator g(2);
    for (int i = 0; i < systems; ++i)
        all.push_back(std::string("(VAR x y)\n") + (innermost ? "(STRATEGY INNERMOST)\n" : "") + g.next());

    const std::vector<std::string> answers =
        randomruns::inParallel<std::string>(all.size(), 3, [&](std::size_t i) { return answerOn(all[i]); });

    std::map<std::string, int> counts;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string& answer = answers[i];
        ++counts[answer];
        if (answer != "YES" && answer != "NO" && answer != "MAYBE") {
            ADD_FAILURE() << "system " << i << ": " << answer << "\n" << all[i];
            continue;
        }
        if (answer == "MAYBE") continue;
        auto system = loophunter::readSystem(all[i]);
        ASSERT_TRUE(system && system->replacing && system->innermost == innermost) << all[i];
        auto loop = loophunter::huntLoop(*system);
        if (answer == "NO")
            EXPECT_TRUE(loop) << "system " << i << ": NO, but the hunter finds no loop\n" << all[i];
        else
            EXPECT_FALSE(loop) << "system " << i << ": YES, but " << loophunter::show(loop->from) << " ->+ "
                               << loophunter::show(loop->to) << "\n" << all[i];
    }
    // Both answers occur, or the systems test little; innermost, the prover proves
    // termination only.
    EXPECT_GT(counts["YES"], systems / 10);
    if (!innermost) {
        EXPECT_GT(counts["NO"], systems / 20);
    }
    randomruns::recordAnswers(counts);
}

TEST(ContextSensitiveRandom, AnswersAgreeWithALoopSearchUnderTheMap) { checkAgainstTheHunter(false); }

TEST(ContextSensitiveRandom, InnermostAnswersAgreeWithAnInnermostLoopSearch) { checkAgainstTheHunter(true); }

}  // namespace
