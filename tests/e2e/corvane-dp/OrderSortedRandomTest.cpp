// Random order-sorted modules against a well-sorted loop search. Each module has a few sorts
// with subsorts, operators with one declaration each, sorted variables and rules whose right
// side never has a larger sort than the left (rules, which rewrite wherever they match, as the
// search does; a module evaluates an equation's arguments first). corvane's answer is checked against the loop
// hunter's search through well-sorted terms: a NO must come with a loop the search finds, and a
// YES with none. The modules are drawn from a fixed seed, so a failure names a module that can
// be run again.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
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

using loophunter::Declaration;
using loophunter::Rule;
using loophunter::SortedSystem;
using loophunter::Term;

struct Module {
    std::string text;
    SortedSystem system;
};

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    Module next() {
        SortedSystem s;
        const std::vector<std::string> allSorts{"A", "B", "C"};
        std::vector<std::string> sorts(allSorts.begin(), allSorts.begin() + pick(1, 3));
        // A sort may lie below any sort before it; the closure of those edges is the order.
        std::vector<std::pair<std::string, std::string>> below;  // (lower, upper)
        for (std::size_t i = 0; i < sorts.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (chance(2)) below.emplace_back(sorts[i], sorts[j]);
        for (const auto& x : sorts) s.atOrAbove[x] = {x};
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [lo, hi] : below)
                for (const auto& up : std::set<std::string>(s.atOrAbove[hi]))
                    grew = s.atOrAbove[lo].insert(up).second || grew;
        }
        auto anySort = [&] { return sorts[pick(0, static_cast<int>(sorts.size()) - 1)]; };
        for (const char* c : {"a", "b", "c"}) {
            if (c[0] != 'a' && chance(2)) continue;
            s.operators[c] = Declaration{{}, anySort()};
        }
        for (const char* f : {"f", "g", "h"}) {
            if (f[0] != 'f' && chance(2)) continue;
            Declaration d{{}, anySort()};
            int arity = f[0] == 'h' ? 2 : 1;
            for (int i = 0; i < arity; ++i) d.arguments.push_back(anySort());
            s.operators[f] = d;
        }
        for (const auto& x : sorts) {
            s.variables["X" + x] = x;
            if (chance(2)) s.variables["Y" + x] = x;
        }
        for (int n = pick(1, 3), tries = 0; static_cast<int>(s.rules.size()) < n && tries < 50; ++tries) {
            auto root = anyOperator(s);
            std::optional<Term> left = application(s, root, 2, variableNames(s));
            if (!left) continue;
            std::set<std::string> vs;
            variablesOf(*left, vs);
            std::optional<Term> right = term(s, s.operators.at(root).result, 2, {vs.begin(), vs.end()});
            if (!right || *right == *left) continue;
            s.rules.push_back({*left, *right});
        }

        Module m;
        m.text = "mod R is\n  sorts";
        for (const auto& x : sorts) m.text += " " + x;
        m.text += " .\n";
        for (const auto& [lo, hi] : below) m.text += "  subsort " + lo + " < " + hi + " .\n";
        for (const auto& [f, d] : s.operators) {
            m.text += "  op " + f + " :";
            for (const auto& a : d.arguments) m.text += " " + a;
            m.text += " -> " + d.result + " .\n";
        }
        for (const auto& [x, sort] : s.variables) m.text += "  var " + x + " : " + sort + " .\n";
        for (const auto& r : s.rules) m.text += "  rl " + loophunter::show(r.left) + " => " + loophunter::show(r.right) + " .\n";
        m.text += "endm\n";
        m.system = std::move(s);
        return m;
    }

private:
    std::mt19937 random_;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

    static void variablesOf(const Term& t, std::set<std::string>& out) {
        if (t.variable) out.insert(t.head);
        for (const auto& a : t.args) variablesOf(a, out);
    }
    static std::vector<std::string> variableNames(const SortedSystem& s) {
        std::vector<std::string> out;
        for (const auto& [x, sort] : s.variables) out.push_back(x);
        return out;
    }
    std::string anyOperator(const SortedSystem& s) {
        auto it = s.operators.begin();
        std::advance(it, pick(0, static_cast<int>(s.operators.size()) - 1));
        return it->first;
    }
    bool atOrBelow(const SortedSystem& s, const std::string& a, const std::string& b) const { return s.atOrAbove.at(a).contains(b); }

    // f applied to arguments that fit its declaration, drawn from the variables given.
    std::optional<Term> application(const SortedSystem& s, const std::string& f, int depth, const std::vector<std::string>& vars) {
        Term t{f, false, {}};
        for (const auto& sort : s.operators.at(f).arguments) {
            auto a = term(s, sort, depth - 1, vars);
            if (!a) return std::nullopt;
            t.args.push_back(std::move(*a));
        }
        return t;
    }

    // A term whose sort lies at or below the given one: a variable or an operator, the deeper the
    // likelier a variable or constant.
    std::optional<Term> term(const SortedSystem& s, const std::string& sort, int depth, const std::vector<std::string>& vars) {
        std::vector<Term> leaves;
        std::vector<std::string> ops;
        for (const auto& x : vars)
            if (atOrBelow(s, s.variables.at(x), sort)) leaves.push_back(Term{x, true, {}});
        for (const auto& [f, d] : s.operators)
            if (atOrBelow(s, d.result, sort)) {
                if (d.arguments.empty()) leaves.push_back(Term{f, false, {}});
                else if (depth > 0) ops.push_back(f);
            }
        if (!ops.empty() && (leaves.empty() || chance(2))) {
            for (int tries = 0; tries < 3; ++tries)
                if (auto t = application(s, ops[pick(0, static_cast<int>(ops.size()) - 1)], depth, vars)) return t;
        }
        if (leaves.empty()) return std::nullopt;
        return leaves[pick(0, static_cast<int>(leaves.size()) - 1)];
    }
};

std::string answerOn(const std::string& text) { return randomruns::answerOn(text, "corvane-random-os", ".maude"); }

TEST(OrderSortedRandom, AnswersAgreeWithAWellSortedLoopSearch) {
    constexpr int modules = 160;
    std::vector<Module> all;
    Generator g(20261218);
    for (int i = 0; i < modules; ++i) all.push_back(g.next());

    const std::vector<std::string> answers =
        randomruns::inParallel<std::string>(all.size(), 4, [&](std::size_t i) { return answerOn(all[i].text); });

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
        auto loop = loophunter::huntSortedLoop(all[i].system, bounds);
        randomruns::expectAgreesWithTheSearch(answer, loop, i, all[i].text, "well-sorted");
    }
    // Both answers occur, or the modules test little.
    EXPECT_GT(counts["YES"], modules / 10);
    EXPECT_GT(counts["NO"], modules / 10);
    randomruns::recordAnswers(counts);
}

}  // namespace
