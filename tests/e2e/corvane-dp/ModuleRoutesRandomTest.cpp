// Random modules over every route of the module reader against an evaluator of this file's own,
// which shares no code with the prover nor with the loop hunter. The modules have a sort A,
// now and then a sort B, and Bool (used without a declaration, declared, or absent) with a
// subsort between it and A either way; constants and unary operators of any of these sorts; a
// binary operator with no attribute, comm, an identity (id:, left id:, right id:), idem, assoc,
// assoc comm, or assoc comm with an identity; a
// strategy on a unary operator ((0) or (1 0)); equations and rules whose right sides may hold a
// variable of any sort that their left side lacks.
//
// The evaluator's semantics: a term has the sort of its operator's declaration where its
// arguments' sorts lie at or below the declared ones (each operator has one); terms are kept
// in a collapsed form modulo the binary operator's attribute (its identity dropped, a + a
// made a, the arguments of a commutative one ordered, sums under associativity nested to the
// right), and a pattern matches modulo the attribute (a sum pattern takes every split of the
// summands). A rule rewrites at any position; an equation at a position its operators'
// strategies let it evaluate (every argument without a strategy), where no such position of
// the redex's arguments holds an equation's redex. An extra variable takes the start term or a
// constant or variable of its sort. Variables stand for themselves. A term reached that holds
// an earlier term of its path as it is, at a position the strategies evaluate, loops; so does
// one that holds an instance of it anywhere, if only rules were taken since. A sum holds its
// part sums under associativity.
//
// Checked: a NO comes with such a loop, a YES with none, and no run ends in an error.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "RandomRuns.hpp"

namespace {

using randomruns::sizeOf;
using randomruns::Term;

std::string show(const Term& t) {
    if (t.head == "+") return "(" + show(t.args[0]) + " + " + show(t.args[1]) + ")";
    std::string out = t.head;
    if (t.args.empty()) return out;
    out += "(";
    for (std::size_t i = 0; i < t.args.size(); ++i) out += (i ? ", " : "") + show(t.args[i]);
    return out + ")";
}

enum class Attribute { None, Comm, Id, LeftId, RightId, Idem, Assoc, AssocComm, AssocCommId };

struct Profile {
    std::vector<std::string> args;
    std::string result;
};

struct Sentence {
    Term left, right;
    bool equation = true;
};

struct Module {
    std::vector<std::string> sorts;                     // With Bool where the module names it.
    std::map<std::string, std::set<std::string>> above;  // Each sort: itself and the sorts above it.
    std::map<std::string, Profile> ops;
    std::map<std::string, std::vector<int>> strategy;   // The arguments evaluated, of an operator with a strategy.
    Attribute plus = Attribute::None;
    std::string identity = "e";
    std::map<std::string, std::string> vars;
    std::vector<Sentence> sentences;

    std::optional<std::string> sortOf(const Term& t) const {
        if (t.variable) return vars.at(t.head);
        const Profile& p = ops.at(t.head);
        for (std::size_t i = 0; i < t.args.size(); ++i) {
            auto s = sortOf(t.args[i]);
            if (!s || !above.at(*s).contains(p.args[i])) return std::nullopt;
        }
        return p.result;
    }
    bool evaluated(const std::string& f, std::size_t i) const {  // Argument i (from 0) of f.
        auto it = strategy.find(f);
        return it == strategy.end() || std::count(it->second.begin(), it->second.end(), static_cast<int>(i) + 1) > 0;
    }

    bool associative() const { return plus == Attribute::Assoc || plus == Attribute::AssocComm || plus == Attribute::AssocCommId; }
    bool commutative() const { return plus == Attribute::Comm || plus == Attribute::AssocComm || plus == Attribute::AssocCommId; }
    bool withIdentity() const {
        return plus == Attribute::Id || plus == Attribute::LeftId || plus == Attribute::RightId || plus == Attribute::AssocCommId;
    }

    // The summands of a sum under associativity (t itself for any other term).
    static void summands(const Term& t, std::vector<Term>& out) {
        if (t.head != "+") {
            out.push_back(t);
            return;
        }
        for (const auto& a : t.args) summands(a, out);
    }
    // The sum of the terms, nested to the right (ordered first under commutativity).
    Term sum(std::vector<Term> ts) const {
        if (commutative()) std::sort(ts.begin(), ts.end());
        Term out = ts.back();
        for (std::size_t i = ts.size() - 1; i-- > 0;) out = Term{"+", false, {ts[i], out}};
        return out;
    }

    // The collapsed form modulo the attribute of "+".
    Term collapsed(const Term& t) const {
        Term out{t.head, t.variable, {}};
        for (const auto& a : t.args) out.args.push_back(collapsed(a));
        if (t.head != "+") return out;
        const Term e{identity, false, {}};
        if (associative()) {
            std::vector<Term> all, kept;
            summands(out, all);
            for (auto& u : all)
                if (!(withIdentity() && u == e)) kept.push_back(std::move(u));
            return kept.empty() ? e : sum(std::move(kept));
        }
        if ((plus == Attribute::Id || plus == Attribute::RightId) && out.args[1] == e) return out.args[0];
        if ((plus == Attribute::Id || plus == Attribute::LeftId) && out.args[0] == e) return out.args[1];
        if (plus == Attribute::Idem && out.args[0] == out.args[1]) return out.args[0];
        if (plus == Attribute::Comm && out.args[1] < out.args[0]) std::swap(out.args[0], out.args[1]);
        return out;
    }
};

using randomruns::Subst;
using randomruns::instantiate;

// Every match of the pattern on the (collapsed) term modulo the attribute, extending s.
void matches(const Module& m, const Term& p, const Term& t, const Subst& s, std::vector<Subst>& out) {
    if (p.variable) {
        auto sort = m.sortOf(t);
        if (!sort || !m.above.at(*sort).contains(m.vars.at(p.head))) return;
        auto it = s.find(p.head);
        if (it != s.end()) {
            if (it->second == t) out.push_back(s);
            return;
        }
        Subst more = s;
        more.emplace(p.head, t);
        out.push_back(std::move(more));
        return;
    }
    auto both = [&](const Term& p0, const Term& t0, const Term& p1, const Term& t1) {
        std::vector<Subst> first;
        matches(m, p0, t0, s, first);
        for (const auto& f : first) matches(m, p1, t1, f, out);
    };
    if (p.head == "+" && m.associative() && t.head == "+") {
        // Every split of the summands in two nonempty parts, in order or (commutative) not.
        std::vector<Term> all;
        Module::summands(t, all);
        const std::size_t n = all.size();
        if (m.commutative() && n < 12) {
            for (unsigned mask = 1; mask + 1 < (1U << n); ++mask) {
                std::vector<Term> in, rest;
                for (std::size_t i = 0; i < n; ++i) ((mask >> i) & 1U ? in : rest).push_back(all[i]);
                both(p.args[0], m.sum(in), p.args[1], m.sum(rest));
            }
        } else if (!m.commutative()) {
            for (std::size_t k = 1; k < n; ++k)
                both(p.args[0], m.sum({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k)}), p.args[1],
                     m.sum({all.begin() + static_cast<std::ptrdiff_t>(k), all.end()}));
        }
    } else if (!t.variable && t.head == p.head && t.args.size() == p.args.size()) {
        if (p.args.empty()) out.push_back(s);
        else if (p.args.size() == 1) matches(m, p.args[0], t.args[0], s, out);
        else {
            both(p.args[0], t.args[0], p.args[1], t.args[1]);
            if (p.head == "+" && m.plus == Attribute::Comm) both(p.args[0], t.args[1], p.args[1], t.args[0]);
        }
    }
    if (p.head != "+") return;
    // t is t + e, e + t, or t + t.
    const Term e{m.identity, false, {}};
    if (m.plus == Attribute::Id || m.plus == Attribute::RightId || m.plus == Attribute::AssocCommId) both(p.args[0], t, p.args[1], e);
    if (m.plus == Attribute::Id || m.plus == Attribute::LeftId || m.plus == Attribute::AssocCommId) both(p.args[0], e, p.args[1], t);
    if (m.plus == Attribute::Idem) both(p.args[0], t, p.args[1], t);
}

void variablesOf(const Term& t, std::set<std::string>& out) {
    if (t.variable) out.insert(t.head);
    for (const auto& a : t.args) variablesOf(a, out);
}

bool isEquationRedex(const Module& m, const Term& t) {
    for (const auto& e : m.sentences) {
        if (!e.equation) continue;
        std::vector<Subst> found;
        matches(m, e.left, t, {}, found);
        if (!found.empty()) return true;
    }
    return false;
}

// No position the strategies evaluate, in the term, holds an equation's redex.
bool normal(const Module& m, const Term& t) {
    if (t.variable) return true;
    if (isEquationRedex(m, t)) return false;
    for (std::size_t i = 0; i < t.args.size(); ++i)
        if (m.evaluated(t.head, i) && !normal(m, t.args[i])) return false;
    return true;
}

struct Next {
    Term term;
    bool equation;
};

// One step at any position (an equation's only at an evaluated one, on a redex whose evaluated
// arguments are normal). Each extra variable takes one of the terms offered.
void successors(const Module& m, const Term& t, bool evaluatedHere, const std::vector<Term>& offered, std::vector<Next>& out) {
    for (const auto& r : m.sentences) {
        if (r.equation) {
            if (!evaluatedHere) continue;
            bool argsNormal = true;
            for (std::size_t i = 0; i < t.args.size(); ++i)
                argsNormal = argsNormal && (!m.evaluated(t.head, i) || normal(m, t.args[i]));
            if (!argsNormal) continue;
        }
        std::vector<Subst> found;
        matches(m, r.left, t, {}, found);
        std::set<std::string> left, right;
        variablesOf(r.left, left);
        variablesOf(r.right, right);
        for (const auto& s : found) {
            std::vector<Subst> all{s};
            for (const auto& y : right) {
                if (left.contains(y)) continue;
                std::vector<Subst> more;
                for (const auto& a : all)
                    for (const auto& u : offered) {
                        auto sort = m.sortOf(u);
                        if (!sort || !m.above.at(*sort).contains(m.vars.at(y))) continue;
                        Subst b = a;
                        b.emplace(y, u);
                        more.push_back(std::move(b));
                    }
                all = std::move(more);
            }
            for (const auto& a : all) out.push_back({m.collapsed(instantiate(r.right, a)), r.equation});
        }
    }
    if (t.variable) return;
    for (std::size_t i = 0; i < t.args.size(); ++i) {
        std::vector<Next> inner;
        successors(m, t.args[i], evaluatedHere && m.evaluated(t.head, i), offered, inner);
        for (auto& u : inner) {
            Term v = t;
            v.args[i] = std::move(u.term);
            out.push_back({m.collapsed(v), u.equation});
        }
    }
}

// The sums that a sum holds under associativity: its runs of two or more summands short of
// all (any two or more, under commutativity too).
std::vector<Term> partSums(const Module& m, const Term& t) {
    std::vector<Term> out;
    if (t.head != "+" || !m.associative()) return out;
    std::vector<Term> all;
    Module::summands(t, all);
    const std::size_t n = all.size();
    if (m.commutative()) {
        if (n >= 12) return out;
        for (unsigned mask = 1; mask + 1 < (1U << n); ++mask) {
            std::vector<Term> in;
            for (std::size_t i = 0; i < n; ++i)
                if ((mask >> i) & 1U) in.push_back(all[i]);
            if (in.size() >= 2) out.push_back(m.sum(in));
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 2; j <= n; ++j)
                if (j - i < n) out.push_back(m.sum({all.begin() + static_cast<std::ptrdiff_t>(i), all.begin() + static_cast<std::ptrdiff_t>(j)}));
    }
    return out;
}

// The big term holds t as it is: at an evaluated position, or anywhere (anywhere = true); a
// sum holds its part sums.
bool holds(const Module& m, const Term& big, const Term& t, bool anywhere, bool evaluatedHere = true) {
    if ((evaluatedHere || anywhere) && big == t) return true;
    if (evaluatedHere || anywhere) {
        auto parts = partSums(m, big);
        if (std::find(parts.begin(), parts.end(), t) != parts.end()) return true;
    }
    for (std::size_t i = 0; i < big.args.size(); ++i)
        if (holds(m, big.args[i], t, anywhere, evaluatedHere && m.evaluated(big.head, i))) return true;
    return false;
}

// The big term holds an instance of t (its variables taking terms of their sorts) anywhere.
// Rule steps are closed under instances, so after rules alone t ->+ C[t sigma] repeats.
bool holdsInstance(const Module& m, const Term& big, const Term& t) {
    std::vector<Subst> found;
    matches(m, t, big, {}, found);
    for (const auto& part : partSums(m, big)) matches(m, t, part, {}, found);
    return !found.empty() || std::any_of(big.args.begin(), big.args.end(), [&](const Term& a) { return holdsInstance(m, a, t); });
}

struct Loop {
    Term from, to;
};

std::optional<Loop> findLoop(const Module& m) {
    std::vector<Term> leaves;
    for (const auto& [x, s] : m.vars) leaves.push_back(Term{x, true, {}});
    for (const auto& [f, p] : m.ops)
        if (p.args.empty()) leaves.push_back(Term{f, false, {}});
    std::vector<Term> starts;
    std::set<Term> started;
    auto addStart = [&](const Term& t) {
        Term c = m.collapsed(t);
        if (m.sortOf(c) && started.insert(c).second) starts.push_back(c);
    };
    for (const auto& r : m.sentences) addStart(r.left);
    for (const auto& r : m.sentences) {
        std::set<std::string> vs;
        variablesOf(r.left, vs);
        for (const auto& x : vs)
            for (const auto& u : leaves) {
                auto sort = m.sortOf(u);
                if (sort && m.above.at(*sort).contains(m.vars.at(x))) addStart(instantiate(r.left, Subst{{x, u}}));
            }
    }
    struct Node {
        Term term;
        std::size_t parent;
        std::size_t depth;
        std::size_t lastEquation;  // The depth of the last node an equation reached, on its path.
    };
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    for (const auto& start : starts) {
        std::vector<Term> offered = leaves;
        offered.push_back(start);
        std::vector<Node> nodes{{start, none, 0, 0}};
        std::set<Term> seen{start};
        std::deque<std::size_t> queue{0};
        while (!queue.empty() && nodes.size() < 300) {
            const std::size_t at = queue.front();
            queue.pop_front();
            std::vector<Next> next;
            successors(m, nodes[at].term, true, offered, next);
            for (auto& n : next) {
                const std::size_t lastEquation = n.equation ? nodes[at].depth + 1 : nodes[at].lastEquation;
                for (std::size_t up = at; up != none; up = nodes[up].parent) {
                    const bool rulesOnly = nodes[up].depth >= lastEquation;
                    if (holds(m, n.term, nodes[up].term, rulesOnly) || (rulesOnly && holdsInstance(m, n.term, nodes[up].term)))
                        return Loop{nodes[up].term, n.term};
                }
                if (sizeOf(n.term) > 25 || !seen.insert(n.term).second) continue;
                nodes.push_back({n.term, at, nodes[at].depth + 1, lastEquation});
                queue.push_back(nodes.size() - 1);
            }
        }
    }
    return std::nullopt;
}

struct Case {
    Module module;
    std::string text;
};

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    Case next() {
        Module m;
        const int boolMode = pick(0, 2);  // Absent, used undeclared, declared.
        m.sorts.push_back("A");
        if (chance(2)) m.sorts.push_back("B");
        if (boolMode > 0) m.sorts.push_back("Bool");
        std::vector<std::pair<std::string, std::string>> below;  // (lower, upper)
        if (m.sorts.size() > 1 && chance(2)) {
            const std::string& other = m.sorts[1];
            if (chance(2)) below.emplace_back("A", other);
            else below.emplace_back(other, "A");
        }
        for (const auto& s : m.sorts) m.above[s] = {s};
        for (const auto& [lo, hi] : below) m.above[lo].insert(hi);
        auto anySort = [&] { return m.sorts[static_cast<std::size_t>(pick(0, static_cast<int>(m.sorts.size()) - 1))]; };
        for (const char* c : {"a", "b"}) m.ops[c] = {{}, anySort()};
        for (const char* f : {"f", "g"}) m.ops[f] = {{anySort()}, anySort()};
        const bool withPlus = chance(3) != 1;
        if (withPlus) {
            const std::string s = anySort();
            m.ops["+"] = {{s, s}, s};
            m.plus = static_cast<Attribute>(pick(0, 8));
            if (m.withIdentity()) m.ops["e"] = {{}, s};
        }
        if (chance(3) == 1) m.strategy["f"] = chance(2) ? std::vector<int>{} : std::vector<int>{1};
        for (const auto& s : m.sorts) m.vars["X" + s] = s;
        m.vars["Y"] = anySort();

        std::vector<std::string> leftVars;
        for (const auto& s : m.sorts) leftVars.push_back("X" + s);
        const bool rules = chance(2);
        for (int n = pick(1, 3), tries = 0; static_cast<int>(m.sentences.size()) < n && tries < 60; ++tries) {
            std::vector<std::string> heads;
            for (const auto& [f, p] : m.ops)
                if (!p.args.empty()) heads.push_back(f);
            const std::string f = heads[static_cast<std::size_t>(pick(0, static_cast<int>(heads.size()) - 1))];
            Term left{f, false, {}};
            bool ok = true;
            for (const auto& a : m.ops.at(f).args) {
                auto t = term(m, a, 1, leftVars);
                if (!t) ok = false;
                else left.args.push_back(*t);
            }
            if (!ok || !m.sortOf(left)) continue;
            std::set<std::string> vs;
            variablesOf(left, vs);
            std::vector<std::string> rightVars(vs.begin(), vs.end());
            if (chance(3) == 1) rightVars.push_back("Y");
            auto right = term(m, *m.sortOf(left), 2, rightVars);
            if (!right || *right == left) continue;
            // Both sides have a sort, the right one at or below the left one's.
            auto rs = m.sortOf(*right);
            if (!rs || !m.above.at(*rs).contains(*m.sortOf(left))) continue;
            m.sentences.push_back({left, *right, !(rules && chance(2))});
        }

        Case c;
        std::string text = std::string(rules ? "mod" : "fmod") + " R is\n";
        std::string sortLine = "  sorts";
        for (const auto& s : m.sorts)
            if (s != "Bool" || boolMode == 2) sortLine += " " + s;
        text += sortLine + " .\n";
        for (const auto& [lo, hi] : below) text += "  subsort " + lo + " < " + hi + " .\n";
        for (const auto& [f, p] : m.ops) {
            std::string line = "  op " + std::string(f == "+" ? "_+_" : f) + " :";
            for (const auto& a : p.args) line += " " + a;
            line += " -> " + p.result;
            std::vector<std::string> attributes;
            if (f == "+") {
                switch (m.plus) {
                    case Attribute::None: break;
                    case Attribute::Comm: attributes.push_back("comm"); break;
                    case Attribute::Id: attributes.push_back("id: e"); break;
                    case Attribute::LeftId: attributes.push_back("left id: e"); break;
                    case Attribute::RightId: attributes.push_back("right id: e"); break;
                    case Attribute::Idem: attributes.push_back("idem"); break;
                    case Attribute::Assoc: attributes.push_back("assoc"); break;
                    case Attribute::AssocComm: attributes.push_back("assoc comm"); break;
                    case Attribute::AssocCommId: attributes.push_back("assoc comm id: e"); break;
                }
            }
            if (auto it = m.strategy.find(f); it != m.strategy.end()) {
                std::string st = "strat (";
                for (int i : it->second) st += std::to_string(i) + " ";
                attributes.push_back(st + "0)");
            }
            if (!attributes.empty()) {
                line += " [";
                for (std::size_t i = 0; i < attributes.size(); ++i) line += (i ? " " : "") + attributes[i];
                line += "]";
            }
            // The identity is declared before the operator that names it.
            if (f == "+" && m.ops.contains("e")) text += "  op e : -> " + m.ops.at("e").result + " .\n";
            if (f != "e") text += line + " .\n";
        }
        for (const auto& [x, s] : m.vars) text += "  var " + x + " : " + s + " .\n";
        for (const auto& r : m.sentences)
            text += std::string(r.equation ? "  eq " : "  rl ") + show(r.left) + (r.equation ? " = " : " => ") + show(r.right) + " .\n";
        c.text = text + (rules ? "endm\n" : "endfm\n");
        for (auto& r : m.sentences) {
            r.left = m.collapsed(r.left);
            r.right = m.collapsed(r.right);
        }
        c.module = std::move(m);
        return c;
    }

private:
    std::mt19937 random_;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    int chance(int oneIn) { return pick(1, oneIn); }

    // A term of a sort at or below the given one, over the variables given.
    std::optional<Term> term(const Module& m, const std::string& sort, int depth, const std::vector<std::string>& vars) {
        return randomruns::randomTerm(
            m, sort, depth, vars, [](const Profile& p) { return std::span<const Profile>(&p, 1); },
            [this](int lo, int hi) { return pick(lo, hi); });
    }
};

TEST(ModuleRoutesRandom, AnswersAgreeWithTheModulesOwnEvaluation) {
    constexpr int modules = 120;
    std::vector<Case> all;
    Generator g(20261229);
    for (int i = 0; i < modules; ++i) all.push_back(g.next());

    const std::vector<std::string> answers = randomruns::inParallel<std::string>(
        all.size(), 2, [&](std::size_t i) { return randomruns::answerOn(all[i].text, "corvane-random-routes", ".maude"); });

    std::map<std::string, int> counts;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string& answer = answers[i];
        if (!randomruns::decided(counts, answer, i, all[i].text)) continue;
        randomruns::expectAgreesWithTheSearch(answer, findLoop(all[i].module), i, all[i].text, "evaluation",
                                              [](const Term& t) { return show(t); });
    }
    EXPECT_GT(counts["YES"], modules / 10);
    EXPECT_GT(counts["NO"], modules / 10);
    std::cout << "answers:" << randomruns::recordAnswers(counts) << "\n";
}

}  // namespace
