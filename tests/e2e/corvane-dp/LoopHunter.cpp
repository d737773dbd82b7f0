/*
 * Looks for a term whose rewriting or condition checking leads back to a term containing it, or in
 * the open search an instance of it, which shows that the system does not terminate. Reader turns
 * problem text into a System; Hunter filters the rules when it is built, and run() then starts a
 * breadth-first search from left-hand sides, as they stand or filled in with ground terms from a
 * pool. For a term taken from the queue, reducts() and calls() give its successors, asking
 * satisfy() and reachable() about rule conditions, and from() compares every successor with the
 * chain of terms that led to it. The step budget, the condition work count and the cache of
 * condition searches are shared by all start terms of one Hunter, so a Hunter belongs to one
 * system and one run.
 */
#include "LoopHunter.hpp"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <set>

namespace loophunter {

// A term without arguments prints as its bare head, so "c()" in the input comes back as "c";
// nested terms print like f(a,g(b)).
std::string show(const Term& t) {
    std::string s = t.head;
    if (t.args.empty()) return s;
    s += '(';
    for (std::size_t i = 0; i < t.args.size(); ++i) s += (i ? "," : "") + show(t.args[i]);
    return s + ')';
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// A recursive descent reader over one text, with at_ as the only cursor. Failure is passed up as
// an empty optional and the cursor is not restored, so a Reader serves for a single call of
// system().
class Reader {
public:
    Reader(std::string_view text, bool conditions) : text_(text), conditions_(conditions) {}

    std::optional<System> system() {
        System out;
        bool rules = false;
        while (true) {
            skipSpace();
            if (at_ == text_.size()) break;
            // Only whole parenthesised sections may stand at the top level; any other text makes
            // the whole input unread rather than being skipped, so a system is never hunted with a
            // part silently dropped.
            if (!eat('(')) return std::nullopt;
            std::string section = word();
            if (section == "VAR") {
                while (true) {
                    skipSpace();
                    if (eat(')')) break;
                    std::string v = word();
                    // An empty word means the cursor is at a delimiter or at the end of the text.
                    // Without this exit an unclosed section would spin here forever.
                    if (v.empty()) return std::nullopt;
                    // Names count as variables only from here on, because term() looks them up
                    // while it reads: a VAR section after RULES would leave the names in those
                    // rules as constants.
                    variables_.insert(v);
                }
            } else if (section == "RULES") {
                rules = true;
                while (true) {
                    skipSpace();
                    if (eat(')')) break;
                    auto l = term();
                    skipSpace();
                    // The test for '=' right after the arrow turns away "->=" rules, which would
                    // otherwise be taken as ordinary ones. The skipSpace() before it is needed
                    // since eatText() compares at the cursor exactly and term() can stop before
                    // blanks.
                    if (!l || !eatText("->") || peekIs('=')) return std::nullopt;
                    auto r = term();
                    // A bare variable on the left would match every term, so such a rule makes the
                    // text unread.
                    if (!r || l->variable) return std::nullopt;
                    skipSpace();
                    Rule rule{*l, *r, {}};
                    if (eat('|')) {
                        if (!conditions_) return std::nullopt;
                        while (true) {
                            auto s = term();
                            skipSpace();
                            if (!s || !eatText("->") || peekIs('=')) return std::nullopt;
                            auto t = term();
                            if (!t) return std::nullopt;
                            rule.conditions.push_back({*s, *t});
                            skipSpace();
                            if (!eat(',')) break;
                        }
                    }
                    out.rules.push_back(std::move(rule));
                }
            } else if (section == "STRATEGY") {
                std::string s = word();
                skipSpace();
                if (s == "CONTEXTSENSITIVE") {
                    if (!replacingMap(out)) return std::nullopt;
                } else if (s != "INNERMOST" || !eat(')')) {
                    // The closing parenthesis of INNERMOST is consumed inside this test, while
                    // replacingMap() consumes its own, so both ways leave the cursor after the
                    // section.
                    return std::nullopt;
                } else {
                    out.innermost = true;
                }
            } else if (section == "COMMENT") {
                if (!skipBalanced()) return std::nullopt;
            } else {
                return std::nullopt;
            }
        }
        // An empty RULES section is accepted; a text without any is not.
        if (!rules) return std::nullopt;
        const bool conditional = std::any_of(out.rules.begin(), out.rules.end(), [](const Rule& r) { return !r.conditions.empty(); });
        // Conditions are accepted only under plain rewriting. This is checked at the end because
        // the sections may come in any order.
        if (conditional && (out.innermost || out.replacing)) return std::nullopt;
        return out;
    }

private:
    std::string_view text_;
    bool conditions_;
    std::size_t at_ = 0;
    std::set<std::string> variables_;

    // The entries "(f 1 2)" up to the closing parenthesis of the section.
    bool replacingMap(System& out) {
        std::map<std::string, std::set<std::size_t>> map;
        while (true) {
            skipSpace();
            if (eat(')')) break;
            if (!eat('(')) return false;
            std::string f = word();
            if (f.empty()) return false;
            // Naming the operator creates its entry even when no position follows, and repeated
            // entries for one operator merge. Positions are kept as written, counted from 1;
            // isReplacing() does the shift from 0-based indices.
            auto& positions = map[f];
            while (true) {
                skipSpace();
                if (eat(')')) break;
                std::string n = word();
                if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return false;
                positions.insert(static_cast<std::size_t>(std::stoul(n)));
            }
        }
        out.replacing = std::move(map);
        return true;
    }
    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    bool peekIs(char c) const { return at_ < text_.size() && text_[at_] == c; }
    bool eat(char c) {
        if (!peekIs(c)) return false;
        ++at_;
        return true;
    }
    bool eatText(std::string_view s) {
        if (text_.substr(at_, s.size()) != s) return false;
        at_ += s.size();
        return true;
    }
    std::string word() {
        skipSpace();
        std::size_t start = at_;
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == ',' || c == '"' || c == '|')
                break;
            // A '-' ends a word only when '>' follows: "a->b" gives the word "a", while "a-b" is
            // one name.
            if (c == '-' && at_ + 1 < text_.size() && text_[at_ + 1] == '>') break;
            ++at_;
        }
        return std::string(text_.substr(start, at_ - start));
    }
    bool skipBalanced() {
        // The opening parenthesis and the word COMMENT are already consumed, so the count starts
        // at one. False means that the text ended before the section closed.
        int depth = 1;
        while (at_ < text_.size() && depth > 0) {
            if (text_[at_] == '(') ++depth;
            else if (text_[at_] == ')') --depth;
            ++at_;
        }
        return depth == 0;
    }
    std::optional<Term> term() {
        std::string name = word();
        if (name.empty()) return std::nullopt;
        Term t{name, false, {}};
        skipSpace();
        // A name followed by a parenthesis is an operator even when VAR lists it: with x declared,
        // "x" is a variable and "x(a)" an application.
        if (eat('(')) {
            skipSpace();
            if (!eat(')')) {
                while (true) {
                    auto a = term();
                    if (!a) return std::nullopt;
                    t.args.push_back(std::move(*a));
                    skipSpace();
                    if (eat(')')) break;
                    if (!eat(',')) return std::nullopt;
                }
            }
        } else if (variables_.contains(name)) {
            t.variable = true;
        }
        return t;
    }
};

}  // namespace

std::optional<System> readSystem(std::string_view text) { return Reader(text, false).system(); }
std::optional<System> readConditionalSystem(std::string_view text) { return Reader(text, true).system(); }

// ---------------------------------------------------------------------------------------------
// Rewriting

namespace {

using Subst = std::map<std::string, Term>;

// Sorts of terms, for the order-sorted hunt.
class Sorts {
public:
    explicit Sorts(const SortedSystem& s) : system_(s) {}

    bool atOrBelow(const std::string& a, const std::string& b) const {
        // There is no separate test for equal sorts: a sort is at or below itself only if its own
        // set in atOrAbove lists it.
        auto it = system_.atOrAbove.find(a);
        return it != system_.atOrAbove.end() && it->second.contains(b);
    }
    // The least sort of a term: a variable's own sort, or its operator's result when every
    // argument fits.
    std::optional<std::string> leastSort(const Term& t) const {
        if (t.variable) {
            auto x = system_.variables.find(t.head);
            if (x == system_.variables.end()) return std::nullopt;
            return x->second;
        }
        auto d = system_.operators.find(t.head);
        // One badly sorted or undeclared subterm leaves the whole term without a sort, and fits()
        // is then false for every sort.
        if (d == system_.operators.end() || d->second.arguments.size() != t.args.size()) return std::nullopt;
        for (std::size_t i = 0; i < t.args.size(); ++i) {
            auto a = leastSort(t.args[i]);
            if (!a || !atOrBelow(*a, d->second.arguments[i])) return std::nullopt;
        }
        return d->second.result;
    }
    bool fits(const Term& t, const std::string& sort) const {
        auto s = leastSort(t);
        return s && atOrBelow(*s, sort);
    }
    const SortedSystem& system() const { return system_; }

private:
    const SortedSystem& system_;
};

// A variable matches a term only where the sorts (if any) let it.
bool match(const Term& pattern, const Term& t, Subst& sigma, const Sorts* sorts = nullptr) {
    if (pattern.variable) {
        if (sorts && !sorts->fits(t, sorts->system().variables.at(pattern.head))) return false;
        // emplace keeps an earlier binding, so a repeated variable must meet equal terms: f(x,x)
        // against f(a,b) binds x to a and then fails on b. A failed match can leave bindings
        // behind, so callers start each attempt from a fresh or copied substitution.
        auto [it, fresh] = sigma.emplace(pattern.head, t);
        return fresh || it->second == t;
    }
    if (t.variable || t.head != pattern.head || t.args.size() != pattern.args.size()) return false;
    for (std::size_t i = 0; i < t.args.size(); ++i)
        if (!match(pattern.args[i], t.args[i], sigma, sorts)) return false;
    return true;
}

Term instantiate(const Term& t, const Subst& sigma) {
    // at() throws for an unbound variable. Callers rule that out first: keepRules() drops rules
    // whose right side could hold one, and satisfy() and calls() check the left term of a
    // condition before filling it in.
    if (t.variable) return sigma.at(t.head);
    Term out{t.head, false, {}};
    for (const auto& a : t.args) out.args.push_back(instantiate(a, sigma));
    return out;
}

void variablesOf(const Term& t, std::set<std::string>& out) {
    if (t.variable) out.insert(t.head);
    for (const auto& a : t.args) variablesOf(a, out);
}

std::size_t size(const Term& t) {
    std::size_t n = 1;
    for (const auto& a : t.args) n += size(a);
    return n;
}

class Hunter {
public:
    Hunter(const System& s, const Bounds& b) : bounds_(b), innermost_(s.innermost), replacing_(s.replacing) { keepRules(s.rules); }
    Hunter(const SortedSystem& s, const Bounds& b) : bounds_(b), innermost_(false), sorts_(Sorts(s)) { keepRules(s.rules); }

    std::optional<Loop> run() {
        // Under full rewriting, which is closed under instances, a left-hand side s itself that
        // reaches C[s sigma] loops as well: this finds the chains that grow (f(x) -> f(s(x))).
        if (!innermost_)
            for (const auto& r : rules_)
                if (auto loop = from(r.left, true)) return loop;
        // The starts above leave variables in place; these are ground instances, and the only
        // starts used under the innermost strategy, where a step on an open term need not remain a
        // step once its variables are filled in.
        std::vector<Term> pool = sorts_ ? sortedGroundPool() : groundPool();
        for (const auto& r : rules_) {
            std::set<std::string> vs;
            variablesOf(r.left, vs);
            std::vector<std::string> names(vs.begin(), vs.end());
            std::vector<std::vector<Term>> choices;
            for (const auto& x : names) {
                choices.emplace_back();
                for (const auto& t : pool)
                    if (!sorts_ || sorts_->fits(t, sorts_->system().variables.at(x))) choices.back().push_back(t);
            }
            for (const auto& sigma : substitutions(names, choices)) {
                // spent_ is shared by all starts, the open ones included, so early rules can use
                // up what later rules would have had.
                if (spent_ >= budget_) return std::nullopt;
                if (auto loop = from(instantiate(r.left, sigma))) return loop;
            }
        }
        return std::nullopt;
    }

private:
    Bounds bounds_;
    bool innermost_;
    std::optional<std::map<std::string, std::set<std::size_t>>> replacing_;
    std::vector<Rule> rules_;
    std::size_t spent_ = 0;
    std::size_t budget_ = 60000;  // Terms reached over all start terms.
    std::optional<Sorts> sorts_;
    std::map<std::pair<Term, std::size_t>, std::vector<Term>> reached_;  // Condition searches made.
    std::size_t conditionWork_ = 0;

    void keepRules(const std::vector<Rule>& rules) {
        for (const auto& r : rules) {
            std::set<std::string> l, rv;
            variablesOf(r.left, l);
            variablesOf(r.right, rv);
            // A condition's right side binds its variables when it is matched against a reached
            // term, so they count as bound along with those of the left side.
            for (const auto& c : r.conditions) variablesOf(c.right, l);
            bool extra = false;
            for (const auto& x : rv) extra = extra || !l.contains(x);
            if (!extra) rules_.push_back(r);  // A rule with unbound extra variables has no fixed reduct.
        }
    }

    // Well-sorted ground terms: the constants and one new constant of every sort (which stands
    // for a variable of that sort), then each operator over the terms so far whose sorts fit,
    // the operators taken in turn, up to the pool size.
    std::vector<Term> sortedGroundPool() const {
        const SortedSystem& sys = sorts_->system();
        std::vector<Term> pool;
        std::vector<std::string> others;
        for (const auto& [f, d] : sys.operators) {
            if (d.arguments.empty()) pool.push_back(Term{f, false, {}});
            else others.push_back(f);
        }
        for (const auto& [sort, above] : sys.atOrAbove) {
            std::string c = "hunter_" + sort;
            if (!sys.operators.contains(c)) pool.push_back(Term{c, false, {}});
        }
        bool grew = true;
        while (grew && pool.size() < bounds_.poolSize) {
            grew = false;
            // The arguments are pointers into this copy, because pool grows during the round and
            // may move its elements. Terms made in this round become arguments only in the next
            // one, so depth grows by one level per round.
            const std::vector<Term> before = pool;
            std::vector<std::size_t> next(others.size(), 0);
            bool any = true;
            while (any && pool.size() < bounds_.poolSize) {
                any = false;
                for (std::size_t i = 0; i < others.size() && pool.size() < bounds_.poolSize; ++i) {
                    const Declaration& d = sys.operators.at(others[i]);
                    std::vector<std::vector<const Term*>> fitting(d.arguments.size());
                    for (std::size_t k = 0; k < d.arguments.size(); ++k)
                        for (const auto& t : before)
                            if (sorts_->fits(t, d.arguments[k])) fitting[k].push_back(&t);
                    // The next combination of fitting arguments not in the pool yet.
                    std::size_t total = 1;
                    // Capping after each factor keeps the product from overflowing. An argument
                    // place that nothing fits makes the total 0, and the operator yields no term.
                    for (const auto& f : fitting) total = std::min<std::size_t>(total * f.size(), 1u << 20);
                    while (next[i] < total) {
                        // The counter is read as a mixed-radix number with one digit per argument:
                        // with 2 and 3 fitting terms, code 3 gives index 3 % 2 = 1 and then 1 % 3
                        // = 1.
                        std::size_t code = next[i]++;
                        Term t{others[i], false, {}};
                        for (const auto& f : fitting) {
                            t.args.push_back(*f[code % f.size()]);
                            code /= f.size();
                        }
                        // Counters restart at 0 every round over a larger set, so combinations
                        // from earlier rounds come up again and are passed over here.
                        if (std::find(pool.begin(), pool.end(), t) != pool.end()) continue;
                        pool.push_back(std::move(t));
                        any = grew = true;
                        break;
                    }
                }
            }
        }
        return pool;
    }

    std::vector<Term> groundPool() const { return loophunter::groundPool(rules_, bounds_.poolSize); }

    // Assignments of one of its choices to each name, small indices first, up to the bound.
    std::vector<Subst> substitutions(const std::vector<std::string>& names, const std::vector<std::vector<Term>>& choices) const {
        std::vector<Subst> out;
        // A left-hand side without variables still needs one start, the empty substitution.
        if (names.empty()) return {Subst{}};
        std::size_t most = 0;
        for (const auto& c : choices) {
            // A variable with no possible value means that the rule has no instance at all.
            if (c.empty()) return {};
            most = std::max(most, c.size());
        }
        // Round b yields only the index tuples that contain b - 1, so none is repeated between
        // rounds. With two names of three choices each, round 1 gives (0,0), and round 2 gives
        // (1,0), (0,1), (1,1).
        for (std::size_t b = 1; b <= most && out.size() < bounds_.instancesPerRule; ++b) {
            std::vector<std::size_t> idx(names.size(), 0);
            while (out.size() < bounds_.instancesPerRule) {
                bool onEdge = false;
                for (auto i : idx) onEdge = onEdge || i == b - 1;
                if (onEdge) {
                    Subst s;
                    for (std::size_t k = 0; k < names.size(); ++k) s.emplace(names[k], choices[k][idx[k]]);
                    out.push_back(std::move(s));
                }
                // Counts up like an odometer, first name fastest; a name with fewer than b choices
                // wraps at its own size. When every digit has wrapped the round is over.
                std::size_t k = 0;
                while (k < idx.size() && ++idx[k] == std::min(b, choices[k].size())) idx[k++] = 0;
                if (k == idx.size()) break;
            }
        }
        return out;
    }

    // Whether argument i (from 0) of t may be rewritten.
    bool isReplacing(const Term& t, std::size_t i) const {
        // Without a map every argument may be rewritten. With one, an operator it does not mention
        // has no argument that may.
        if (!replacing_) return true;
        auto it = replacing_->find(t.head);
        return it != replacing_->end() && it->second.contains(i + 1);
    }

    // Whether small occurs in big at a position where it may be rewritten.
    bool containsReplacing(const Term& big, const Term& small) const {
        // For the rule a -> f(a), the term f(a) contains a, but only if argument 1 of f is
        // replacing; otherwise the inner a can never be rewritten and there is no loop.
        if (big == small) return true;
        for (std::size_t i = 0; i < big.args.size(); ++i)
            if (isReplacing(big, i) && containsReplacing(big.args[i], small)) return true;
        return false;
    }

    // The terms that t reaches in any number of steps, t first, breadth first up to the bound;
    // conditions of the steps are checked at the given depth. Kept for the next question.
    const std::vector<Term>& reachable(const Term& t, std::size_t depth) {
        // The depth is part of the key because a greater depth lets more conditional rules fire
        // and so can reach more terms. Conditions are checked at a smaller depth, so a search
        // never asks for its own unfinished entry.
        auto key = std::make_pair(t, depth);
        if (auto it = reached_.find(key); it != reached_.end()) return it->second;
        std::vector<Term> out{t};
        std::set<Term> seen{t};
        // The limits are checked between expansions, so one expansion may overshoot them. Once
        // conditionWork is used up, a new search returns just t, and a condition can then hold
        // only in zero steps.
        for (std::size_t at = 0; at < out.size() && out.size() < bounds_.conditionTerms && conditionWork_ < bounds_.conditionWork; ++at) {
            std::vector<Term> next;
            reducts(out[at], next, depth);
            for (auto& u : next) {
                ++conditionWork_;
                if (size(u) > bounds_.termSize || !seen.insert(u).second) continue;
                out.push_back(std::move(u));
            }
        }
        // References into a std::map stay valid when entries are added, so the returned list
        // survives later searches.
        return reached_.emplace(std::move(key), std::move(out)).first->second;
    }

    // The substitutions extending sigma under which the conditions from k on hold, at most a few.
    void satisfy(const std::vector<Condition>& cs, std::size_t k, const Subst& sigma, std::size_t depth, std::vector<Subst>& out) {
        constexpr std::size_t most = 4;
        // The cap counts the solutions in out over the whole recursion, not per condition.
        if (out.size() >= most) return;
        if (k == cs.size()) {
            out.push_back(sigma);
            return;
        }
        std::set<std::string> vs;
        variablesOf(cs[k].left, vs);
        for (const auto& x : vs)
            if (!sigma.contains(x)) return;                  // Not deterministic: nothing is tried.
        const std::vector<Term> reached = reachable(instantiate(cs[k].left, sigma), depth);
        for (const auto& u : reached) {
            Subst extended = sigma;
            // Matching is where a condition binds new variables: for a -> g(x) | b ->* h(x), if b
            // reaches h(c) then x becomes c and the reduct is g(c). The copy made for each u keeps
            // bindings of a failed match from leaking into the next.
            if (match(cs[k].right, u, extended)) satisfy(cs, k + 1, extended, depth, out);
            if (out.size() >= most) return;
        }
    }

    // Every one-step reduct of t at a replacing position (only at innermost redexes under the
    // innermost strategy: no redex at a replacing position below). A conditional rule fires
    // only while the depth lets its conditions be checked.
    void reducts(const Term& t, std::vector<Term>& out, std::size_t depth) {
        bool argsNormal = true;
        for (std::size_t i = 0; i < t.args.size(); ++i) {
            if (!isReplacing(t, i)) continue;
            std::vector<Term> below;
            reducts(t.args[i], below, depth);
            if (!below.empty()) argsNormal = false;
            for (auto& b : below) {
                Term u = t;
                u.args[i] = std::move(b);
                out.push_back(std::move(u));
            }
        }
        // With f(x) -> b and a -> c, the term f(a) gives only f(c) under the innermost strategy;
        // otherwise it gives both f(c) and b.
        if (innermost_ && !argsNormal) return;
        for (const auto& r : rules_) {
            Subst s;
            if (!match(r.left, t, s, sorts_ ? &*sorts_ : nullptr)) continue;
            if (r.conditions.empty()) {
                out.push_back(instantiate(r.right, s));
                continue;
            }
            // Each nested condition check lowers the depth by one, which ends the mutual recursion
            // of reducts(), satisfy() and reachable().
            if (depth == 0) continue;
            std::vector<Subst> found;
            satisfy(r.conditions, 0, s, depth - 1, found);
            // Different solutions of the conditions may give the same right side; it is added once
            // per rule.
            std::set<Term> distinct;
            for (const auto& sigma : found) {
                Term u = instantiate(r.right, sigma);
                if (distinct.insert(u).second) out.push_back(std::move(u));
            }
        }
    }

    // The terms whose evaluation a step at t must start: for a conditional rule that matches a
    // subterm, the left term of each condition once the conditions before it hold. Following
    // these besides the steps, a term that comes back is an evaluation that never ends
    // (b -> c | b ->* c: evaluating b starts evaluating b), though no rewrite step loops.
    void calls(const Term& t, std::vector<Term>& out, std::size_t depth) {
        // Unlike in reducts(), results from below are not put back into t: the check of a
        // condition runs on its own, outside the surrounding term.
        for (std::size_t i = 0; i < t.args.size(); ++i)
            if (isReplacing(t, i)) calls(t.args[i], out, depth);
        if (depth == 0) return;
        for (const auto& r : rules_) {
            if (r.conditions.empty()) continue;
            Subst s;
            if (!match(r.left, t, s, sorts_ ? &*sorts_ : nullptr)) continue;
            for (std::size_t k = 0; k < r.conditions.size(); ++k) {
                std::vector<Subst> found;
                // Only the conditions before k have to hold. For k = 0 the list is empty and
                // satisfy() returns s itself, so b -> c | b ->* c yields b at once.
                const std::vector<Condition> before(r.conditions.begin(), r.conditions.begin() + static_cast<std::ptrdiff_t>(k));
                satisfy(before, 0, s, depth - 1, found);
                std::set<std::string> vs;
                variablesOf(r.conditions[k].left, vs);
                for (const auto& sigma : found) {
                    bool bound = true;
                    for (const auto& x : vs) bound = bound && sigma.contains(x);
                    if (bound) out.push_back(instantiate(r.conditions[k].left, sigma));
                }
            }
        }
    }

    // Whether an instance of pattern occurs in big at a position where it may be rewritten.
    bool containsInstanceReplacing(const Term& big, const Term& pattern) const {
        Subst sigma;
        if (match(pattern, big, sigma, sorts_ ? &*sorts_ : nullptr)) return true;
        for (std::size_t i = 0; i < big.args.size(); ++i)
            if (isReplacing(big, i) && containsInstanceReplacing(big.args[i], pattern)) return true;
        return false;
    }

    // With open set, an instance of an earlier term is enough to close the loop; otherwise the
    // earlier term itself must occur. The open form relies on steps staying possible when
    // variables are filled in, so run() does not use it under the innermost strategy.
    std::optional<Loop> from(const Term& start, bool open = false) {
        struct Node {
            Term term;
            // Parents are indices because nodes reallocates as it grows. Following them from a
            // node gives exactly the terms on its path, and only those can close a loop; a term
            // seen on another branch cannot.
            std::size_t parent;
        };
        constexpr std::size_t none = static_cast<std::size_t>(-1);
        std::vector<Node> nodes{{start, none}};
        std::set<Term> seen{start};
        std::deque<std::size_t> queue{0};
        while (!queue.empty() && nodes.size() < bounds_.termsPerStart && spent_ < budget_) {
            std::size_t at = queue.front();
            queue.pop_front();
            std::vector<Term> next;
            reducts(nodes[at].term, next, bounds_.conditionDepth);
            calls(nodes[at].term, next, bounds_.conditionDepth);
            for (auto& u : next) {
                ++spent_;
                // This must come before the size and seen checks. For a -> b, b -> a the second
                // step returns to a, which is already in seen and would be skipped, and a term too
                // large to expand can still contain an earlier one.
                for (std::size_t a = at; a != none; a = nodes[a].parent)
                    if (open ? containsInstanceReplacing(u, nodes[a].term) : containsReplacing(u, nodes[a].term))
                        return Loop{nodes[a].term, u};
                if (size(u) > bounds_.termSize || !seen.insert(u).second) continue;
                nodes.push_back({std::move(u), at});
                queue.push_back(nodes.size() - 1);
            }
        }
        return std::nullopt;
    }
};

}  // namespace


// Gives all constants of the rules, even if they exceed size, then operators applied to constants
// only, one new term per operator in turn so that no operator crowds out the others.
std::vector<Term> groundPool(const std::vector<Rule>& rules, std::size_t size, const std::function<Term(Term)>& finish) {
    std::map<std::string, std::size_t> arity;
    // The lambda takes itself as a parameter because it cannot call itself by name.
    auto note = [&](auto&& self, const Term& t) -> void {
        if (t.variable) return;
        arity.emplace(t.head, t.args.size());
        for (const auto& a : t.args) self(self, a);
    };
    for (const auto& r : rules) {
        note(note, r.left);
        note(note, r.right);
        for (const auto& c : r.conditions) {
            note(note, c.left);
            note(note, c.right);
        }
    }
    std::vector<Term> constants;
    std::vector<std::pair<std::string, std::size_t>> others;
    for (const auto& [f, n] : arity) {
        if (n == 0) constants.push_back(Term{f, false, {}});
        else others.emplace_back(f, n);
    }
    // With no constant in the rules, no ground term could be built at all.
    if (constants.empty()) constants.push_back(Term{"hunter_c", false, {}});
    std::vector<Term> pool = constants;
    std::vector<std::size_t> next(others.size(), 0);
    for (bool grew = true; grew && pool.size() < size;) {
        grew = false;
        for (std::size_t i = 0; i < others.size() && pool.size() < size; ++i) {
            auto [f, n] = others[i];
            std::size_t total = 1;
            // Multiplies only until total passes the counter, which is all the next test needs and
            // avoids overflow for large arities. With 2 constants and 2 arguments, counter 3 gives
            // 4 and goes on; counter 4 also gives 4 and the operator is exhausted.
            for (std::size_t k = 0; k < n && total <= next[i]; ++k) total *= constants.size();
            if (next[i] >= total) continue;
            Term t{f, false, {}};
            // The digits of the counter choose the constants, first argument fastest: with a and
            // b, codes 0 to 3 give f(a,a), f(b,a), f(a,b), f(b,b).
            std::size_t code = next[i]++;
            for (std::size_t k = 0; k < n; ++k) {
                t.args.push_back(constants[code % constants.size()]);
                code /= constants.size();
            }
            // finish is applied to the built terms but not to the constants, and its results are
            // never used as arguments.
            pool.push_back(finish(std::move(t)));
            grew = true;
        }
    }
    return pool;
}

// Every call builds a new Hunter, so the budget starts afresh and no cached condition search from
// another rule set is reused.
std::optional<Loop> huntLoop(const System& system, const Bounds& bounds) { return Hunter(system, bounds).run(); }

std::optional<Loop> huntSortedLoop(const SortedSystem& system, const Bounds& bounds) { return Hunter(system, bounds).run(); }

}  // namespace loophunter
