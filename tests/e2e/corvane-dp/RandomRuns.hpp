// What the random-system tests share: the terms of a generated module, one run of the prover on
// a generated system, and the check of its answers against the test's own search.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopHunter.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace randomruns {

// A term of a generated module: an operator or a variable applied to its arguments, ordered as
// the tests' sets of terms need.
struct Term {
    std::string head;
    bool variable = false;
    std::vector<Term> args;
    friend bool operator==(const Term&, const Term&) = default;
    friend auto operator<=>(const Term& a, const Term& b) {
        if (auto c = a.head <=> b.head; c != 0) return c;
        if (auto c = a.variable <=> b.variable; c != 0) return c;
        return a.args <=> b.args;
    }
};

// A binding of variables to terms.
using Subst = std::map<std::string, Term>;

// t with its variables bound by s replaced; a variable without a binding stays itself (a term of
// its own sort).
inline Term instantiate(const Term& t, const Subst& s) {
    if (t.variable) {
        auto it = s.find(t.head);
        return it == s.end() ? t : it->second;
    }
    Term out{t.head, false, {}};
    for (const auto& a : t.args) out.args.push_back(instantiate(a, s));
    return out;
}

// The symbols and variables of t.
inline std::size_t sizeOf(const Term& t) {
    std::size_t n = 1;
    for (const auto& a : t.args) n += sizeOf(a);
    return n;
}

// A random term of a sort at or below `sort` over the variables given, of at most `depth`
// applications nested: an application that fits where a coin says so or no leaf fits, else a
// leaf (a variable or a constant), none where nothing fits. The module m gives `above` (each
// sort: itself and the sorts above it), `vars` (each variable's sort) and `ops`, whose entries
// profilesOf turns into profiles (`args`, `result`); pick(lo, hi) draws a number.
template <class Module, class ProfilesOf, class Pick>
std::optional<Term> randomTerm(const Module& m, const std::string& sort, int depth, const std::vector<std::string>& vars,
                               const ProfilesOf& profilesOf, Pick&& pick) {
    std::vector<Term> leaves, apps;
    for (const auto& x : vars)
        if (m.above.at(m.vars.at(x)).contains(sort)) leaves.push_back(Term{x, true, {}});
    for (const auto& [f, entry] : m.ops)
        for (const auto& p : profilesOf(entry)) {
            if (!m.above.at(p.result).contains(sort)) continue;
            if (p.args.empty()) {
                leaves.push_back(Term{f, false, {}});
            } else if (depth > 0) {
                Term t{f, false, {}};
                bool ok = true;
                for (const auto& a : p.args) {
                    auto u = randomTerm(m, a, depth - 1, vars, profilesOf, pick);
                    if (!u) ok = false;
                    else t.args.push_back(*u);
                }
                if (ok) apps.push_back(std::move(t));
            }
        }
    if (!apps.empty() && (leaves.empty() || pick(1, 2) == 1)) return apps[static_cast<std::size_t>(pick(0, static_cast<int>(apps.size()) - 1))];
    if (leaves.empty()) return std::nullopt;
    return leaves[static_cast<std::size_t>(pick(0, static_cast<int>(leaves.size()) - 1))];
}

// corvane at -t 3 on the text, written to a file with the given name stem and extension: YES,
// NO, MAYBE, or what went wrong.
inline std::string answerOn(const std::string& text, const std::string& stem, const std::string& extension) {
    support::TempFile f(stem + "-", extension);
    f.write(text);
    f.close();
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.timeLimit = std::chrono::seconds(60);
    options.tempPrefix = stem;
    std::vector<std::string> args{"-t", "3", "-i", f.path()};
    auto r = support::runProcess(CORVANE_EXE, args, options);
    std::string first = r.output.substr(0, r.output.find('\n'));
    if (r.exitCode == 2 && first == "MAYBE") return "MAYBE";
    if (r.exitCode != 0 || !r.errorOutput.empty()) return "exit " + std::to_string(r.exitCode) + ": " + r.errorOutput;
    return first;
}

// answerOf(i) for every i below n, on a few threads at once, in order of i.
template <class T, class F> std::vector<T> inParallel(std::size_t n, int threads, F answerOf) {
    std::vector<T> out(n);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < n;) out[i] = answerOf(i);
        });
    for (auto& w : workers) w.join();
    return out;
}

// A NO needs the loop the test's own search found, a YES must have none; the failure names the
// search ("innermost", "well-sorted") and shows the module, and the loop found as show writes
// its terms.
template <class Loop, class Show>
void expectAgreesWithTheSearch(const std::string& answer, const std::optional<Loop>& loop, std::size_t i,
                               const std::string& text, const std::string& search, Show show) {
    if (answer == "NO") {
        EXPECT_TRUE(loop) << "module " << i << ": NO, but no " << search << " loop\n" << text;
    } else if (answer == "YES") {
        EXPECT_FALSE(loop) << "module " << i << ": YES, but " << show(loop->from) << " ->+ " << show(loop->to) << "\n"
                           << text;
    }
}
inline void expectAgreesWithTheSearch(const std::string& answer, const std::optional<loophunter::Loop>& loop, std::size_t i,
                                      const std::string& text, const std::string& search) {
    expectAgreesWithTheSearch(answer, loop, i, text, search, [](const auto& t) { return loophunter::show(t); });
}

// Counts the answer; true where it is YES or NO, which the test's own search must then confirm.
// Anything but the three answers is a failure that shows the module.
inline bool decided(std::map<std::string, int>& counts, const std::string& answer, std::size_t i,
                    const std::string& text) {
    ++counts[answer];
    if (answer != "YES" && answer != "NO" && answer != "MAYBE") {
        ADD_FAILURE() << "module " << i << ": " << answer << "\n" << text;
        return false;
    }
    return answer != "MAYBE";
}

// The answers seen and how often (" MAYBE:3 NO:20 YES:77"), recorded as the test's property
// "answers".
inline std::string recordAnswers(const std::map<std::string, int>& counts) {
    std::string summary;
    for (const auto& [a, n] : counts) summary += " " + a + ":" + std::to_string(n);
    testing::Test::RecordProperty("answers", summary);
    return summary;
}

}  // namespace randomruns
