// Random order-sorted modules with overloading against a brute-force rewriter of this file's
// own, which shares no code with the prover nor with the loop hunter. The modules have subsort
// chains and diamonds (a sort may lie below several), constants and operators declared in one
// or two profiles, a variable of every sort, rules whose right side may have a larger sort than
// the left, a sort of another kind, or a variable the left side lacks, and subsorts written in
// lists ("subsorts A B < C ."). Each module runs twice, with its declarations in two orders.
//
// The rewriter's semantics: a term has the sorts its declarations give (a variable, its own sort
// and those above it; f(t1, ..., tn), the result sort of every declaration whose argument sorts
// each term ti has, and the sorts above it); a rule rewrites at any position where its left side
// matches, each variable taking a term that has the variable's sort. A rewritten term need have
// no sort (a rule may raise the sort of an argument); it is rewritten further all the same. A
// term s with s ->+ C[s sigma] loops (sigma giving s's variables terms of their sorts), as the
// steps on s repeat inside C. The search starts from the
// left sides (their variables held as constants of their sorts) and from their instances over
// small terms, breadth first within bounds.
//
// Checked: the two orders give one answer; a NO comes with a loop the search finds, a YES with
// none; a refused module names a term of its sentences that has no least sort (or no sort).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RandomRuns.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

using randomruns::sizeOf;
using randomruns::Term;

std::string show(const Term& t) {
    std::string out = t.head;
    if (t.args.empty()) return out;
    out += "(";
    for (std::size_t i = 0; i < t.args.size(); ++i) out += (i ? ", " : "") + show(t.args[i]);
    return out + ")";
}

struct Profile {
    std::vector<std::string> args;
    std::string result;
};

struct Rule {
    Term left, right;
};

// The module as the rewriter reads it.
struct Module {
    std::vector<std::string> sorts;
    std::map<std::string, std::set<std::string>> above;  // Each sort: itself and the sorts above it.
    std::map<std::string, std::vector<Profile>> ops;
    std::map<std::string, std::string> vars;
    std::vector<Rule> rules;

    std::set<std::string> sortsOf(const Term& t) const {
        if (t.variable) return above.at(vars.at(t.head));
        std::vector<std::set<std::string>> args;
        for (const auto& a : t.args) args.push_back(sortsOf(a));
        std::set<std::string> out;
        for (const auto& p : ops.at(t.head)) {
            if (p.args.size() != args.size()) continue;
            bool fits = true;
            for (std::size_t i = 0; fits && i < args.size(); ++i) fits = args[i].contains(p.args[i]);
            if (fits) out.insert(above.at(p.result).begin(), above.at(p.result).end());
        }
        return out;
    }
    // Some sort of the term lies below all the others.
    bool hasLeastSort(const Term& t) const {
        std::set<std::string> s = sortsOf(t);
        return std::any_of(s.begin(), s.end(), [&](const std::string& x) { return above.at(x) == s; });
    }
    // Every subterm has a least sort.
    bool wellSorted(const Term& t) const {
        return hasLeastSort(t) && std::all_of(t.args.begin(), t.args.end(), [&](const Term& a) { return wellSorted(a); });
    }
};

using randomruns::Subst;
using randomruns::instantiate;

bool match(const Module& m, const Term& p, const Term& t, Subst& s) {
    if (p.variable) {
        if (!m.sortsOf(t).contains(m.vars.at(p.head))) return false;
        auto [it, fresh] = s.emplace(p.head, t);
        return fresh || it->second == t;
    }
    if (t.variable || t.head != p.head || t.args.size() != p.args.size()) return false;
    for (std::size_t i = 0; i < t.args.size(); ++i)
        if (!match(m, p.args[i], t.args[i], s)) return false;
    return true;
}

// Some subterm of big is an instance of t whose variables take terms of their sorts. Steps are
// closed under such instances, so t ->+ C[t sigma] repeats for ever.
bool holdsInstance(const Module& m, const Term& big, const Term& t) {
    Subst s;
    if (match(m, t, big, s)) return true;
    return std::any_of(big.args.begin(), big.args.end(), [&](const Term& a) { return holdsInstance(m, a, t); });
}

// One step at any position. An extra variable takes the term given for it.
void successors(const Module& m, const Term& t, const std::map<std::string, Term>& extra, std::vector<Term>& out) {
    for (const auto& r : m.rules) {
        Subst s;
        if (!match(m, r.left, t, s)) continue;
        for (const auto& [y, u] : extra)
            if (!s.contains(y)) s.emplace(y, u);
        out.push_back(instantiate(r.right, s));
    }
    if (t.variable) return;
    for (std::size_t i = 0; i < t.args.size(); ++i) {
        std::vector<Term> inner;
        successors(m, t.args[i], extra, inner);
        for (auto& u : inner) {
            Term v = t;
            v.args[i] = std::move(u);
            out.push_back(std::move(v));
        }
    }
}

// The first start term that reaches a term holding it, within the bounds.
std::optional<std::pair<Term, Term>> findLoop(const Module& m) {
    std::vector<Term> starts;
    std::set<Term> started;
    auto addStart = [&](Term t) {
        if (started.insert(t).second) starts.push_back(std::move(t));
    };
    // Small terms of each sort: the variables and constants, then applications over them.
    std::vector<Term> pool;
    for (const auto& [x, s] : m.vars) pool.push_back(Term{x, true, {}});
    for (const auto& [f, ps] : m.ops)
        if (ps.front().args.empty()) pool.push_back(Term{f, false, {}});
    const std::size_t leaves = pool.size();
    for (const auto& [f, ps] : m.ops) {
        const std::size_t arity = ps.front().args.size();
        if (arity == 0) continue;
        for (std::size_t i = 0; i < leaves; ++i)
            for (std::size_t j = 0; j < (arity > 1 ? leaves : 1); ++j) {
                Term t{f, false, {pool[i]}};
                if (arity > 1) t.args.push_back(pool[j]);
                if (m.hasLeastSort(t)) pool.push_back(std::move(t));
            }
    }
    for (const auto& r : m.rules) addStart(r.left);
    for (const auto& r : m.rules) {
        std::set<std::string> vs;
        auto collect = [&vs](const Term& t, auto&& self) -> void {
            if (t.variable) vs.insert(t.head);
            for (const auto& a : t.args) self(a, self);
        };
        collect(r.left, collect);
        std::vector<std::string> names(vs.begin(), vs.end());
        // Instances: each variable in turn takes each term of the pool that has its sort.
        for (std::size_t k = 0; k < names.size(); ++k)
            for (const auto& u : pool) {
                if (!m.sortsOf(u).contains(m.vars.at(names[k]))) continue;
                Subst s{{names[k], u}};
                addStart(instantiate(r.left, s));
            }
    }
    for (const auto& t : starts) {
        // An extra variable takes the start term itself, or a pool term that holds it in one step.
        std::vector<std::map<std::string, Term>> extras{{}};
        for (const auto& [y, s] : m.vars) {
            std::vector<std::map<std::string, Term>> more;
            for (const auto& e : extras) {
                more.push_back(e);
                if (m.sortsOf(t).contains(s)) {
                    auto f = e;
                    f[y] = t;
                    more.push_back(f);
                }
                for (const auto& [g, ps] : m.ops)
                    if (ps.front().args.size() == 1) {
                        Term w{g, false, {t}};
                        if (m.sortsOf(w).contains(s)) {
                            auto f = e;
                            f[y] = w;
                            more.push_back(f);
                        }
                    }
            }
            extras = std::move(more);
            if (extras.size() > 8) extras.resize(8);
        }
        for (const auto& extra : extras) {
            std::set<Term> seen{t};
            std::deque<Term> queue{t};
            while (!queue.empty() && seen.size() < 200) {
                Term u = std::move(queue.front());
                queue.pop_front();
                std::vector<Term> next;
                successors(m, u, extra, next);
                for (auto& v : next) {
                    if (holdsInstance(m, v, t)) return std::make_pair(t, v);
                    if (sizeOf(v) > 30 || !seen.insert(v).second) continue;
                    queue.push_back(std::move(v));
                }
            }
        }
    }
    return std::nullopt;
}

// A module and its text in two orders of declaration.
struct Case {
    Module module;
    std::string text, reversed;
};

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    Case next() {
        Module m;
        const std::vector<std::string> all{"A", "B", "C", "D"};
        m.sorts.assign(all.begin(), all.begin() + pick(2, 4));
        std::vector<std::pair<std::string, std::string>> below;  // (lower, upper), lower after upper.
        for (std::size_t i = 0; i < m.sorts.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (chance(2)) below.emplace_back(m.sorts[i], m.sorts[j]);
        for (const auto& s : m.sorts) m.above[s] = {s};
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [lo, hi] : below)
                for (const auto& up : std::set<std::string>(m.above[hi])) grew = m.above[lo].insert(up).second || grew;
        }
        auto anySort = [&] { return m.sorts[pick(0, static_cast<int>(m.sorts.size()) - 1)]; };
        // Every other module is small: more constants, one unary operator, shallow rules, so
        // that a rule raising the sort of a constant meets another rule that needs it.
        const bool small = (count_++ % 2) == 1;
        for (const char* c : {"a", "b", "c"}) {
            if (c[0] == 'c' && !small) continue;
            m.ops[c].push_back({{}, anySort()});
            if (chance(4)) m.ops[c].push_back({{}, anySort()});
        }
        for (const char* f : {"f", "g", "h"}) {
            if (small && f[0] != 'f') continue;
            if (f[0] == 'h' && chance(2)) continue;
            const int arity = f[0] == 'h' ? 2 : 1;
            for (int n = chance(3) ? 2 : 1; n > 0; --n) {
                Profile p{{}, anySort()};
                for (int i = 0; i < arity; ++i) p.args.push_back(anySort());
                m.ops[f].push_back(p);
            }
        }
        for (auto& [f, ps] : m.ops) {  // Two equal profiles are one.
            std::vector<Profile> unique;
            for (const auto& p : ps)
                if (std::none_of(unique.begin(), unique.end(), [&](const Profile& q) { return q.args == p.args && q.result == p.result; }))
                    unique.push_back(p);
            ps = unique;
        }
        for (const auto& s : m.sorts) m.vars["X" + s] = s;
        if (chance(2)) m.vars["Y" + m.sorts.front()] = m.sorts.front();

        std::vector<std::string> varNames;
        for (const auto& [x, s] : m.vars) varNames.push_back(x);
        const int depth = small ? 1 : 2;
        for (int n = pick(small ? 2 : 1, small ? 4 : 3), tries = 0; static_cast<int>(m.rules.size()) < n && tries < 60; ++tries) {
            auto it = m.ops.begin();
            std::advance(it, pick(0, static_cast<int>(m.ops.size()) - 1));
            const Profile& p = it->second[pick(0, static_cast<int>(it->second.size()) - 1)];
            Term left{it->first, false, {}};
            bool ok = true;
            for (const auto& a : p.args) {
                auto t = term(m, a, depth, varNames);
                if (!t) ok = false;
                else left.args.push_back(*t);
            }
            if (!ok || !m.wellSorted(left)) continue;
            std::vector<std::string> rightVars;
            auto collect = [&rightVars](const Term& t, auto&& self) -> void {
                if (t.variable) rightVars.push_back(t.head);
                for (const auto& a : t.args) self(a, self);
            };
            collect(left, collect);
            if (chance(8)) rightVars.push_back(varNames[pick(0, static_cast<int>(varNames.size()) - 1)]);
            // The right side: of the left side's sort, of any sort (raising it or leaving the
            // kind), now and then; now and then a term with a sort but no least one.
            const std::string target = chance(2) ? anySort() : *m.sortsOf(left).begin();
            auto right = term(m, target, depth + 1, rightVars);
            if (!right || *right == left || (!m.wellSorted(*right) && !chance(6))) continue;
            m.rules.push_back({left, *right});
        }

        Case c;
        std::vector<std::string> head, decls, tail;
        std::string sortLine = "  sorts";
        for (const auto& s : m.sorts) sortLine += " " + s;
        head.push_back(sortLine + " .");
        // Subsorts: the lower sorts of one upper sort in a list, or one line each.
        std::map<std::string, std::vector<std::string>> lowers;
        for (const auto& [lo, hi] : below) lowers[hi].push_back(lo);
        for (const auto& [hi, los] : lowers) {
            if (los.size() > 1 && chance(2)) {
                std::string line = "  subsorts";
                for (const auto& lo : los) line += " " + lo;
                head.push_back(line + " < " + hi + " .");
            } else {
                for (const auto& lo : los) head.push_back("  subsort " + lo + " < " + hi + " .");
            }
        }
        for (const auto& [f, ps] : m.ops)
            for (const auto& p : ps) {
                std::string line = "  op " + f + " :";
                for (const auto& a : p.args) line += " " + a;
                decls.push_back(line + " -> " + p.result + " .");
            }
        for (const auto& [x, s] : m.vars) decls.push_back("  var " + x + " : " + s + " .");
        for (const auto& r : m.rules) tail.push_back("  rl " + show(r.left) + " => " + show(r.right) + " .");
        auto text = [&](const std::vector<std::string>& ds) {
            std::string out = "mod R is\n";
            for (const auto& l : head) out += l + "\n";
            for (const auto& l : ds) out += l + "\n";
            for (const auto& l : tail) out += l + "\n";
            return out + "endm\n";
        };
        c.text = text(decls);
        c.reversed = text(std::vector<std::string>(decls.rbegin(), decls.rend()));
        c.module = std::move(m);
        return c;
    }

private:
    std::mt19937 random_;
    int count_ = 0;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

    // A term that has the given sort, built over the variables given.
    std::optional<Term> term(const Module& m, const std::string& sort, int depth, const std::vector<std::string>& vars) {
        return randomruns::randomTerm(
            m, sort, depth, vars, [](const std::vector<Profile>& ps) -> const std::vector<Profile>& { return ps; },
            [this](int lo, int hi) { return pick(lo, hi); });
    }
};

struct Outcome {
    std::string answer;  // YES, NO, MAYBE, or "error: " and the error line.
    bool timedOut = false;  // The MAYBE of the time limit, which a loaded machine may bring.
};

Outcome runOn(const std::string& text) {
    support::TempFile f("corvane-overloaded-", ".maude");
    f.write(text);
    f.close();
    support::RunOptions options;
    options.errorOutput = support::Sink::capture();
    options.timeLimit = std::chrono::seconds(60);
    options.tempPrefix = "corvane-overloaded";
    const std::vector<std::string> args{"-t", "1", "-i", f.path()};
    auto r = support::runProcess(CORVANE_EXE, args, options);
    std::string first = r.output.substr(0, r.output.find('\n'));
    if (r.exitCode == 2 && first == "MAYBE") return {"MAYBE", true};
    if (r.exitCode == 1 && r.output.empty()) return {"error: " + r.errorOutput.substr(0, r.errorOutput.find('\n'))};
    if (r.exitCode != 0 || !r.errorOutput.empty()) return {"exit " + std::to_string(r.exitCode) + ": " + r.errorOutput};
    return {first};
}

// The term a refusal names, when it is one of the two lines of a term without a least sort.
std::optional<std::string> refusedTerm(const std::string& answer) {
    for (const std::string& tail : {std::string(" has no least sort."), std::string(" has no compatible sort declaration")}) {
        const std::string lead = "Term ";
        std::size_t at = answer.find(lead);
        if (at != std::string::npos && answer.ends_with(tail))
            return answer.substr(at + lead.size(), answer.size() - tail.size() - at - lead.size());
    }
    return std::nullopt;
}

// Every subterm of the sentences, in the prover's functional form (no blanks).
void subtermTexts(const Term& t, std::set<std::string>& out) {
    std::string s = show(t);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    out.insert(s);
    for (const auto& a : t.args) subtermTexts(a, out);
}
std::optional<Term> findSubterm(const Term& t, const std::string& text) {
    std::string s = show(t);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    if (s == text) return t;
    for (const auto& a : t.args)
        if (auto u = findSubterm(a, text)) return u;
    return std::nullopt;
}

TEST(OverloadedSortsRandom, AnswersAgreeWithABruteForceRewriterInEitherOrder) {
    constexpr int modules = 100;
    std::vector<Case> all;
    Generator g(20261229);
    for (int i = 0; i < modules; ++i) all.push_back(g.next());

    const std::vector<Outcome> runs = randomruns::inParallel<Outcome>(
        2 * all.size(), 3, [&](std::size_t i) { return runOn(i % 2 == 0 ? all[i / 2].text : all[i / 2].reversed); });

    std::map<std::string, int> counts;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        const std::string& answer = runs[2 * i].answer;
        ++counts[runs[2 * i].timedOut ? "time limit" : answer.starts_with("error") ? "error" : answer];
        if (!runs[2 * i].timedOut && !runs[2 * i + 1].timedOut) {
            EXPECT_EQ(answer, runs[2 * i + 1].answer) << "module " << i << " in two orders\n" << c.text << "---\n" << c.reversed;
        }
        if (answer.starts_with("error")) {
            // The term named is one of the sentences, and it has no least sort.
            std::optional<std::string> named = refusedTerm(answer);
            std::optional<Term> t;
            for (const auto& r : c.module.rules)
                for (const Term* side : {&r.left, &r.right})
                    if (!t && named) t = findSubterm(*side, *named);
            EXPECT_TRUE(t && !c.module.hasLeastSort(*t)) << "module " << i << ": " << answer << "\n" << c.text;
            continue;
        }
        if (answer != "YES" && answer != "NO" && answer != "MAYBE") {
            ADD_FAILURE() << "module " << i << ": " << answer << "\n" << c.text;
            continue;
        }
        if (answer == "MAYBE") continue;
        auto loop = findLoop(c.module);
        if (answer == "NO")
            EXPECT_TRUE(loop) << "module " << i << ": NO, but the rewriter finds no loop\n" << c.text;
        else
            EXPECT_FALSE(loop) << "module " << i << ": YES, but " << show(loop->first) << " ->+ " << show(loop->second) << "\n"
                               << c.text;
    }
    // Both answers occur, or the modules test little (a loaded machine turns some into the time
    // limit's MAYBE: about half the YES and NO answers seen on an idle one are asked for).
    EXPECT_GT(counts["YES"], modules / 4);
    EXPECT_GT(counts["NO"], modules / 20);
    std::cout << "answers:" << randomruns::recordAnswers(counts) << "\n";
}

}  // namespace
