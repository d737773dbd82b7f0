/*
 * Searches for infinite rewrite sequences modulo associativity and commutativity by keeping terms
 * in normal form, so that plain equality of values stands for equality under the axioms. The
 * reader cuts the THEORY sections out of the text, hands the rest to readSystem and joins the two
 * results. The hunt normalises the left-hand sides, fills them with ground terms from groundPool
 * and explores the reducts of each instance breadth first, comparing every new term with its
 * ancestors. Matching, rewriting and the containment test all expect normal forms, so whatever
 * builds a term passes it through normalise or rebuild first. One matching budget and one count of
 * reducts are shared by all starts of a hunt.
 */
#include "LoopHunterEquational.hpp"

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <set>
#include <vector>

namespace loophunter {

// ---------------------------------------------------------------------------------------------
// Reading: the THEORY section here, everything else by the plain reader

namespace {

// The text without its THEORY section, and the entries of that section; nothing when an entry
// does not read.
std::optional<std::pair<std::string, std::map<std::string, Theory>>> splitTheory(std::string_view text) {
    // Whatever is not a THEORY section gathers in rest unchanged and in order, for readSystem to
    // judge; entries of several THEORY sections gather in the one map.
    std::string rest;
    std::map<std::string, Theory> theory;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t open = text.find('(', at);
        if (open == std::string_view::npos) {
            // No section is left, so the tail is copied too; text outside the sections is left for
            // the plain reader to accept or refuse.
            rest += text.substr(at);
            break;
        }
        std::size_t word = open + 1;
        while (word < text.size() && std::isspace(static_cast<unsigned char>(text[word]))) ++word;
        if (text.substr(word, 6) != "THEORY") {
            // Copy up to the end of this section.
            int depth = 0;
            // Counting the parentheses finds the end of the section even when it holds terms: in
            // (RULES f(x) -> x) the one after x brings the depth back to 1, and only the last one
            // to 0.
            std::size_t k = open;
            for (; k < text.size(); ++k) {
                if (text[k] == '(') ++depth;
                else if (text[k] == ')' && --depth == 0) break;
            }
            // For a section that never closes, k is text.size(): substr cuts the count to what
            // there is, and at moves past the end, which ends the loop.
            rest += text.substr(at, k + 1 - at);
            at = k + 1;
            continue;
        }
        rest += text.substr(at, open - at);
        std::size_t k = word + 6;
        while (true) {
            while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
            // The text ended before the section's closing parenthesis, so the whole file is
            // refused.
            if (k >= text.size()) return std::nullopt;
            if (text[k] == ')') {
                ++k;
                break;
            }
            if (text[k] != '(') return std::nullopt;
            // An entry holds only words, so the first closing parenthesis ends it: (AC plus times)
            // gives the words AC, plus and times, and both symbols get Theory::AC.
            std::size_t close = text.find(')', k);
            if (close == std::string_view::npos) return std::nullopt;
            std::vector<std::string> words;
            std::string w;
            for (char c : text.substr(k + 1, close - k - 1)) {
                if (std::isspace(static_cast<unsigned char>(c))) {
                    if (!w.empty()) words.push_back(w);
                    w.clear();
                } else {
                    w += c;
                }
            }
            if (!w.empty()) words.push_back(w);
            // A kind with no symbol after it, or an empty entry, is refused.
            if (words.size() < 2) return std::nullopt;
            Theory t;
            if (words[0] == "A") t = Theory::A;
            else if (words[0] == "C") t = Theory::C;
            else if (words[0] == "AC") t = Theory::AC;
            else return std::nullopt;
            for (std::size_t i = 1; i < words.size(); ++i) theory[words[i]] = t;
            k = close + 1;
        }
        at = k;
    }
    return std::make_pair(rest, theory);
}

// True when each attributed symbol in the term has exactly two arguments, at every depth. An
// attributed symbol used as a constant fails as well.
bool binaryWherever(const Term& t, const std::map<std::string, Theory>& theory) {
    if (t.variable) return true;
    if (theory.contains(t.head) && t.args.size() != 2) return false;
    return std::all_of(t.args.begin(), t.args.end(), [&](const Term& a) { return binaryWherever(a, theory); });
}

}  // namespace

std::optional<EquationalSystem> readEquationalSystem(std::string_view text) {
    auto split = splitTheory(text);
    if (!split) return std::nullopt;
    auto system = readSystem(split->first);
    // The hunt rewrites at every position and in any order, so a system with a strategy is turned
    // away rather than searched for loops its strategy might forbid.
    if (!system || system->innermost || system->replacing || split->second.empty()) return std::nullopt;
    // Matching under a C symbol reads arguments 0 and 1 directly, so this check has to come before
    // any rule is used.
    for (const auto& r : system->rules)
        if (!binaryWherever(r.left, split->second) || !binaryWherever(r.right, split->second)) return std::nullopt;
    return EquationalSystem{std::move(*system), std::move(split->second)};
}

// ---------------------------------------------------------------------------------------------
// Normal forms

namespace {

std::optional<Theory> theoryOf(const EquationalSystem& s, const Term& t) {
    if (t.variable) return std::nullopt;
    auto it = s.theory.find(t.head);
    if (it == s.theory.end()) return std::nullopt;
    return it->second;
}

// An empty optional equals no Theory value, so variables and symbols without a theory give false.
bool associative(std::optional<Theory> t) { return t == Theory::A || t == Theory::AC; }

// f over arguments already in normal form: spliced, and sorted where f commutes.
Term rebuild(const EquationalSystem& s, const std::string& f, std::vector<Term> args) {
    // The lookup goes by the head alone, so it can be made before the arguments are filled in.
    Term out{f, false, {}};
    const auto th = theoryOf(s, out);
    if (associative(th)) {
        for (auto& a : args) {
            // One level of splicing is enough: an argument headed by f is already in normal form,
            // so none of its own arguments is headed by f. With f AC, f(b,f(a,c)) becomes f(b,a,c)
            // here and f(a,b,c) after the sort.
            if (!a.variable && a.head == f) {
                for (auto& b : a.args) out.args.push_back(std::move(b));
            } else {
                out.args.push_back(std::move(a));
            }
        }
    } else {
        out.args = std::move(args);
    }
    if (th == Theory::C || th == Theory::AC) std::sort(out.args.begin(), out.args.end());
    // An associative symbol over one argument is that argument. This arises when a rule rewrites
    // the whole argument list and a single reduct is left in its place.
    if (associative(th) && out.args.size() == 1) return std::move(out.args.front());
    return out;
}

}  // namespace

// Works from the leaves up, since rebuild needs arguments that are already normal.
Term normalise(const EquationalSystem& s, const Term& t) {
    if (t.variable) return t;
    std::vector<Term> args;
    for (const auto& a : t.args) args.push_back(normalise(s, a));
    return rebuild(s, t.head, std::move(args));
}

// ---------------------------------------------------------------------------------------------
// Matching and rewriting modulo the theory

namespace {

using Subst = std::map<std::string, Term>;
// Called with each matching substitution; true stops the search.
using Found = std::function<bool(const Subst&)>;

// Matches and rewrites by backtracking with callbacks: each way to match a part calls on to the
// next part, a false answer from found asks for another way, and true unwinds the whole search.
// Each call of match takes one unit of the budget, which is never refilled, so one object bounds
// all the work done through it.
class Modulo {
public:
    Modulo(const EquationalSystem& s, std::size_t budget) : system_(s), budget_(budget) {}
    bool exhausted() const { return budget_ == 0; }

    // Every sigma with pattern sigma equal to the subject, both in normal form.
    bool match(const Term& p, const Term& t, const Subst& sigma, const Found& found) {
        // A spent budget looks like a failed match here; callers tell the two apart through
        // exhausted().
        if (budget_ == 0) return false;
        --budget_;
        if (p.variable) {
            auto it = sigma.find(p.head);
            // A repeated variable must meet the same term again. Plain equality suffices because
            // both terms are in normal form, so f(x,x) with f commutative also matches when its
            // two arguments were equal only up to order.
            if (it != sigma.end()) return it->second == t && found(sigma);
            Subst more = sigma;
            more.emplace(p.head, t);
            return found(more);
        }
        if (t.variable || t.head != p.head) return false;
        const auto th = theoryOf(system_, p);
        if (th == Theory::A) return matchSplits(p.head, p.args, 0, t.args, 0, sigma, found);
        if (th == Theory::AC) return matchGroups(p.head, p.args, t.args, sigma, found);
        if (p.args.size() != t.args.size()) return false;
        // Both argument orders are tried, since sorting the subject fixes an order that need not
        // be the pattern's: f(g(x),a) has to match f(a,g(b)).
        if (th == Theory::C)
            return matchList(p.args, {t.args[0], t.args[1]}, 0, sigma, found) ||
                   matchList(p.args, {t.args[1], t.args[0]}, 0, sigma, found);
        return matchList(p.args, t.args, 0, sigma, found);
    }

    // The one-step reducts of t (in normal form), each in normal form.
    void reducts(const Term& t, std::vector<Term>& out, std::size_t most) {
        // The limit is checked between steps, so out can end up somewhat longer than most when the
        // reducts of an argument are added.
        if (t.variable || out.size() >= most) return;
        for (std::size_t i = 0; i < t.args.size(); ++i) {
            std::vector<Term> below;
            reducts(t.args[i], below, most);
            for (auto& b : below) {
                std::vector<Term> args = t.args;
                args[i] = std::move(b);
                // Rebuilding restores the normal form at this node, as the new argument may be
                // headed by the same associative symbol or sort to another place. The callers up
                // the recursion do the same for the nodes above.
                out.push_back(rebuild(system_, t.head, std::move(args)));
            }
        }
        const auto th = theoryOf(system_, t);
        for (const auto& r : system_.rules.rules) {
            if (out.size() >= most) return;
            // A commutative root without associativity goes this way too: its argument list cannot
            // grow, and match tries both orders itself.
            if (!associative(th) || r.left.head != t.head) {
                match(r.left, t, {}, [&](const Subst& sigma) {
                    out.push_back(normalise(system_, instantiate(r.right, sigma)));
                    return out.size() >= most;
                });
                continue;
            }
            // An associative root: the rule applies to every part of the argument list that
            // is itself an application of the root (a sublist under A, a sub-collection under AC).
            for (const auto& part : parts(t.args, th == Theory::AC)) {
                std::vector<Term> inside, outside;
                // Both halves keep the order of t.args, so outside stays in place beside the
                // reduct.
                for (std::size_t k = 0; k < t.args.size(); ++k) (part[k] ? inside : outside).push_back(t.args[k]);
                const Term piece = rebuild(system_, t.head, inside);
                match(r.left, piece, {}, [&](const Subst& sigma) {
                    Term reduct = normalise(system_, instantiate(r.right, sigma));
                    if (th == Theory::AC) {
                        std::vector<Term> args = outside;
                        // Position means nothing under AC: the reduct joins the remaining
                        // arguments, and rebuild splices and sorts them.
                        args.push_back(std::move(reduct));
                        out.push_back(rebuild(system_, t.head, std::move(args)));
                    } else {
                        // The reduct takes the place of the sublist.
                        std::vector<Term> args;
                        bool placed = false;
                        // With the part b,c of f(a,b,c,d) and the reduct e, the list becomes
                        // a,e,d: the first masked place takes the reduct and the other masked
                        // places vanish.
                        for (std::size_t k = 0; k < t.args.size(); ++k) {
                            if (!part[k]) args.push_back(t.args[k]);
                            else if (!placed) {
                                args.push_back(reduct);
                                placed = true;
                            }
                        }
                        out.push_back(rebuild(system_, t.head, std::move(args)));
                    }
                    return out.size() >= most;
                });
                if (out.size() >= most) return;
            }
        }
    }

    // Whether big contains a copy of small modulo the theory: as a subterm, or as a part of
    // the argument list of a node with small's associative root.
    bool contains(const Term& big, const Term& small) const {
        if (big == small) return true;
        // Equal lengths need no test here, as the comparison above has settled them. Under AC
        // f(a,b,c) holds f(a,c); under A it holds only f(a,b) and f(b,c).
        if (!big.variable && !small.variable && big.head == small.head && associative(theoryOf(system_, big)) &&
            small.args.size() < big.args.size()) {
            if (theoryOf(system_, big) == Theory::AC) {
                // std::includes needs both lists sorted, which the normal form provides, and it
                // respects repetition: f(a,a) is not in f(a,b).
                if (std::includes(big.args.begin(), big.args.end(), small.args.begin(), small.args.end())) return true;
            } else if (std::search(big.args.begin(), big.args.end(), small.args.begin(), small.args.end()) != big.args.end()) {
                return true;
            }
        }
        return std::any_of(big.args.begin(), big.args.end(), [&](const Term& a) { return contains(a, small); });
    }

private:
    // Held by reference, so the system must outlive this object.
    const EquationalSystem& system_;
    std::size_t budget_;

    static Term instantiate(const Term& t, const Subst& sigma) {
        // Throws for an unbound variable, so a rule's right-hand side may use only variables of
        // its left-hand side; the hunt drops other rules beforehand.
        if (t.variable) return sigma.at(t.head);
        Term out{t.head, false, {}};
        for (const auto& a : t.args) out.args.push_back(instantiate(a, sigma));
        return out;
    }

    // The parts of an argument list of two or more elements (the whole included), as masks:
    // the consecutive ranges, or every sub-collection (up to a length that keeps this small).
    static std::vector<std::vector<bool>> parts(const std::vector<Term>& args, bool anyOrder) {
        const std::size_t n = args.size();
        std::vector<std::vector<bool>> out;
        // For three arguments this gives the four masks with two or three bits set, while the
        // ranges below give three, without the first and last together. Beyond ten arguments AC
        // falls back to the ranges: fewer parts, but each still a valid sub-collection.
        if (anyOrder && n <= 10) {
            for (std::size_t mask = 0; mask < (std::size_t{1} << n); ++mask) {
                if (__builtin_popcountll(mask) < 2) continue;
                std::vector<bool> m(n);
                for (std::size_t k = 0; k < n; ++k) m[k] = (mask >> k) & 1;
                out.push_back(std::move(m));
            }
            return out;
        }
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 2; j <= n; ++j) {
                std::vector<bool> m(n, false);
                for (std::size_t k = i; k < j; ++k) m[k] = true;
                out.push_back(std::move(m));
            }
        return out;
    }

    // Matches the two lists pairwise from k on, carrying the bindings along; both must have the
    // same length. If a later pair fails, the earlier ones are asked for their next match.
    bool matchList(const std::vector<Term>& ps, const std::vector<Term>& ts, std::size_t k, const Subst& sigma,
                   const Found& found) {
        if (k == ps.size()) return found(sigma);
        return match(ps[k], ts[k], sigma, [&](const Subst& next) { return matchList(ps, ts, k + 1, next, found); });
    }

    // Pattern arguments ps[k..] against consecutive non-empty groups of ts[from..].
    bool matchSplits(const std::string& f, const std::vector<Term>& ps, std::size_t k, const std::vector<Term>& ts,
                     std::size_t from, const Subst& sigma, const Found& found) {
        if (k == ps.size()) return from == ts.size() && found(sigma);
        const std::size_t left = ps.size() - k;
        if (ts.size() - from < left) return false;
        // At least one term stays back for each later pattern argument. Two pattern arguments
        // against a,b,c give the splits a | b,c and a,b | c.
        for (std::size_t end = from + 1; end + (left - 1) <= ts.size(); ++end) {
            // The last pattern argument must take all that remains, so shorter groups are passed
            // over without spending budget.
            if (k + 1 == ps.size() && end != ts.size()) continue;
            std::vector<Term> group(ts.begin() + static_cast<std::ptrdiff_t>(from), ts.begin() + static_cast<std::ptrdiff_t>(end));
            // A single term stands for itself, while a longer group becomes an application of f,
            // which a variable can bind whole.
            const Term piece = group.size() == 1 ? group.front() : rebuild(system_, f, group);
            if (match(ps[k], piece, sigma,
                      [&](const Subst& next) { return matchSplits(f, ps, k + 1, ts, end, next, found); }))
                return true;
            if (budget_ == 0) return false;
        }
        return false;
    }

    // Pattern arguments against a distribution of the subject's arguments into as many
    // non-empty groups, each group taken in any order.
    bool matchGroups(const std::string& f, const std::vector<Term>& ps, const std::vector<Term>& ts, const Subst& sigma,
                     const Found& found) {
        const std::size_t k = ps.size(), n = ts.size();
        if (n < k || n > 10) return false;
        // owner[i] is the group of the i-th argument, and the vector counts through all
        // assignments like a number in base k. Three arguments in two groups give 8 assignments,
        // of which the 6 with no empty group are tried. The limit of ten arguments keeps k to the
        // power n manageable.
        std::vector<std::size_t> owner(n, 0);
        while (true) {
            std::vector<std::vector<Term>> groups(k);
            for (std::size_t i = 0; i < n; ++i) groups[owner[i]].push_back(ts[i]);
            bool full = std::none_of(groups.begin(), groups.end(), [](const auto& g) { return g.empty(); });
            if (full) {
                std::vector<Term> pieces;
                for (auto& g : groups) pieces.push_back(g.size() == 1 ? g.front() : rebuild(system_, f, g));
                if (matchList(ps, pieces, 0, sigma, found)) return true;
            }
            if (budget_ == 0) return false;
            std::size_t i = 0;
            while (i < n && ++owner[i] == k) owner[i++] = 0;
            if (i == n) return false;
        }
    }
};

// Counts symbols in the flattened form, so f(a,b,c) has size 4, where the nested f(a,f(b,c)) would
// have 5.
std::size_t size(const Term& t) {
    std::size_t n = 1;
    for (const auto& a : t.args) n += size(a);
    return n;
}

void variablesOf(const Term& t, std::set<std::string>& out) {
    if (t.variable) out.insert(t.head);
    for (const auto& a : t.args) variablesOf(a, out);
}

Term substitute(const Term& t, const Subst& sigma) {
    if (t.variable) return sigma.at(t.head);
    Term out{t.head, false, {}};
    for (const auto& a : t.args) out.args.push_back(substitute(a, sigma));
    return out;
}

}  // namespace

std::optional<Loop> huntEquationalLoop(const EquationalSystem& system, const Bounds& bounds) {
    std::vector<Rule> rules;
    for (const auto& r : system.rules.rules) {
        std::set<std::string> l, rv;
        variablesOf(r.left, l);
        // Leaving out a rule only removes steps, so a loop found with the remaining rules is still
        // a loop of the full system.
        variablesOf(r.right, rv);
        // A rule with extra variables has no fixed reduct; patterns are matched in normal form.
        if (std::includes(l.begin(), l.end(), rv.begin(), rv.end()))
            rules.push_back(Rule{normalise(system, r.left), r.right});
    }
    // Must be declared before the Modulo object, which keeps a reference to it. The right-hand
    // sides are not normalised here, because filling in their variables can nest an associative
    // symbol anew; reducts normalises them afterwards.
    const EquationalSystem kept{System{rules, false, std::nullopt}, system.theory};
    Modulo rewriting(kept, 2000000);

    const std::vector<Term> pool = groundPool(rules, bounds.poolSize, [&](Term t) { return normalise(kept, t); });

    // Counts the reducts over all starts, so one rule with many reducts can use up the allowance
    // of the rules after it.
    std::size_t spent = 0;
    const std::size_t budget = 60000;
    auto from = [&](const Term& start) -> std::optional<Loop> {
        struct Node {
            // Nodes refer to their parents by index, since the vector may move its elements as it
            // grows.
            Term term;
            std::size_t parent;
        };
        constexpr std::size_t none = static_cast<std::size_t>(-1);
        std::vector<Node> nodes{{start, none}};
        std::set<Term> seen{start};
        std::deque<std::size_t> queue{0};
        while (!queue.empty() && nodes.size() < bounds.termsPerStart && spent < budget && !rewriting.exhausted()) {
            std::size_t at = queue.front();
            queue.pop_front();
            std::vector<Term> reached;
            rewriting.reducts(nodes[at].term, reached, bounds.termsPerStart);
            for (auto& u : reached) {
                ++spent;
                // Only ancestors count, because only they are known to rewrite to u. The test
                // comes before the size and duplicate checks below, which would otherwise discard
                // a u that is too large or that equals its own ancestor, and the loop with it.
                for (std::size_t a = at; a != none; a = nodes[a].parent)
                    if (rewriting.contains(u, nodes[a].term)) return Loop{nodes[a].term, u};
                if (size(u) > bounds.termSize || !seen.insert(u).second) continue;
                nodes.push_back({std::move(u), at});
                queue.push_back(nodes.size() - 1);
            }
        }
        return std::nullopt;
    };

    for (const auto& r : rules) {
        std::set<std::string> vs;
        variablesOf(r.left, vs);
        std::vector<std::string> names(vs.begin(), vs.end());
        // Instances with small pool indices first, up to the bound.
        std::size_t made = 0;
        // Round b makes the index tuples whose largest index is exactly b - 1, so no tuple comes
        // twice. With two variables, round 1 gives (0,0) and round 2 gives (1,0), (0,1) and (1,1).
        // A left-hand side without variables has its single instance in round 1.
        for (std::size_t b = 1; b <= pool.size() && made < bounds.instancesPerRule; ++b) {
            std::vector<std::size_t> idx(names.size(), 0);
            while (made < bounds.instancesPerRule) {
                bool onEdge = names.empty() ? b == 1 : false;
                for (auto i : idx) onEdge = onEdge || i == b - 1;
                if (onEdge) {
                    Subst sigma;
                    for (std::size_t k = 0; k < names.size(); ++k) sigma.emplace(names[k], pool[idx[k]]);
                    ++made;
                    if (spent >= budget || rewriting.exhausted()) return std::nullopt;
                    // Substitution can put an f term directly under an associative f, so the start
                    // is normalised before the search.
                    if (auto loop = from(normalise(kept, substitute(r.left, sigma)))) return loop;
                }
                // Counts up with the first index moving fastest; when every index has wrapped to 0
                // the round is over.
                std::size_t k = 0;
                while (k < idx.size() && ++idx[k] == std::min(b, pool.size())) idx[k++] = 0;
                if (k == idx.size()) break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace loophunter
