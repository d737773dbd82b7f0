// The search for a loop of a module's evaluation (EvaluationLoop.hpp), for the order-sorted and
// the A-or-C systems of modules.

#include "corvane/Parser/Module/EvaluationLoop.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "trs/OSTyping.hpp"
#include "trs/Terms.hpp"

namespace corvane::obj {

namespace {

constexpr std::size_t termsPerStart = 400;  // Terms reached from one start term.
constexpr std::size_t largestTerm = 80;     // Larger terms (in symbols and variables) are not followed.
constexpr std::size_t allTerms = 20000;     // Terms reached from all start terms together.
constexpr std::size_t allMatches = 2000000; // Sentences tried on subterms, all together.

template <class Sys>
class Search {
public:
    using Sym = typename Sys::Symbol;
    using Var = typename Sys::Variable;
    using T = trs::Term<Sym, Var>;
    using Sentence = SentenceOf<Sys>;

    Search(const Sys& sys, const std::set<Sentence>& equations, bool modulo) : sys_(sys), modulo_(modulo) {
        for (const auto& r : getTRSRules(sys)) {
            const auto left = trs::vars(r.left), right = trs::vars(r.right);
            if (!std::includes(left.begin(), left.end(), right.begin(), right.end()))
                continue;  // No step: the variable on its right may be anything.
            if (r.left.isF()) byRoot_[r.left.symbol()].push_back({r, equations.contains(r)});
        }
        for (const auto& e : equations) {
            equationLefts_.push_back(e.left);
            if (e.left.isF()) equationsByRoot_[e.left.symbol()].push_back(e.left);
        }
        std::int64_t top = -1;
        for (const auto& x : getTRSVariables(sys)) top = std::max(top, getId(x));
        firstFresh_ = top + 1;
    }

    std::optional<EvaluationLoop<Sys>> run() {
        for (const auto& r : getTRSRules(sys_)) {
            if (reached_ >= allTerms) break;
            if (!sizeAtMost(r.left, largestTerm)) continue;
            if (auto loop = from(frozen(r.left))) return loop;
        }
        return std::nullopt;
    }

private:
    struct Step {
        Sentence rule;
        bool equation;
    };
    struct Node {
        T term;
        bool equationTaken = false;  // Some step on the way was an equation's.
        bool stable = true;          // The arguments of every equation's redex were stably normal.
        auto key() const { return std::make_tuple(term, equationTaken, stable); }
    };

    // The term with its variables renamed to fresh ones of the same sorts, which no sentence
    // shares, so that matching a sentence never binds them.
    T frozen(const T& t) {
        std::map<Var, Var> renaming;
        std::int64_t next = firstFresh_;
        for (const auto& x : trs::vars(t)) renaming.emplace(x, setId(next++, x));
        return trs::renVariables(renaming, t);
    }

    std::optional<EvaluationLoop<Sys>> from(const T& start) {
        std::set<std::tuple<T, bool, bool>> seen{Node{start}.key()};
        std::deque<Node> queue{Node{start}};
        while (!queue.empty() && seen.size() < termsPerStart && reached_ < allTerms && matches_ < allMatches) {
            Node n = std::move(queue.front());
            queue.pop_front();
            std::vector<std::pair<trs::Position, T>> redexes;
            nonVariableSubterms(n.term, {}, redexes, true);
            for (const auto& [position, u] : redexes) {
                auto candidates = byRoot_.find(u.symbol());
                if (candidates == byRoot_.end()) continue;
                for (const auto& s : candidates->second) {
                    ++matches_;
                    auto sigma = sortedMatch(s.rule.left, u);
                    if (!sigma) continue;
                    if (s.equation && !argumentsNormal(u)) continue;
                    Node next{trs::replace(trs::applySigma(*sigma, s.rule.right), position, n.term),
                              n.equationTaken || s.equation, n.stable && (!s.equation || argumentsStablyNormal(u))};
                    if (!sizeAtMost(next.term, largestTerm)) continue;
                    if (holdsInstance(start, next)) return EvaluationLoop<Sys>{start, next.term};
                    ++reached_;
                    if (seen.insert(next.key()).second) queue.push_back(std::move(next));
                }
            }
        }
        return std::nullopt;
    }

    // The term holds an instance of start whose steps carry over to every instance.
    bool holdsInstance(const T& start, const Node& n) {
        std::vector<std::pair<trs::Position, T>> candidates;
        nonVariableSubterms(n.term, {}, candidates, true);
        for (const auto& [position, v] : candidates) {
            auto sigma = sortedMatch(start, v);
            if (!sigma) continue;
            // The instance is the start term with its variables renamed, so the steps repeat.
            if (!n.equationTaken || renaming(*sigma)) return true;
            if (!n.stable) continue;
            bool stable = true;
            for (const auto& [x, t] : sigma->unSubst) {
                std::vector<std::pair<trs::Position, T>> parts;
                nonVariableSubterms(t, {}, parts, true);
                for (const auto& part : parts) stable = stable && stablyNormal(part.second);
            }
            if (stable) return true;
        }
        return false;
    }

    static bool sizeAtMost(const T& t, std::size_t limit) {
        std::size_t count = 0;
        std::vector<const T*> stack{&t};
        while (!stack.empty()) {
            const T* u = stack.back();
            stack.pop_back();
            if (++count > limit) return false;
            if (u->isF())
                for (const auto& a : u->args()) stack.push_back(&a);
        }
        return true;
    }

    static void nonVariableSubterms(const T& t, trs::Position at, std::vector<std::pair<trs::Position, T>>& out,
                                    bool withRoot) {
        if (!t.isF()) return;
        if (withRoot) out.emplace_back(at, t);
        for (std::size_t i = 0; i < t.args().size(); ++i) {
            at.push_back(static_cast<std::int64_t>(i + 1));
            nonVariableSubterms(t.args()[i], at, out, true);
            at.pop_back();
        }
    }

    // Sorted matching: each variable of the pattern bound to a term whose least sort lies at or
    // below its own; the subject's variables stand for themselves.
    std::optional<trs::Substitution<Sym, Var>> sortedMatch(const T& pattern, const T& subject) const {
        auto sigma = trs::matchRigid(pattern, subject);
        if (!sigma) return std::nullopt;
        for (const auto& [x, t] : sigma->unSubst) {
            auto sort = trs::leastSortIfAny(sys_, trs::SortAssignment<Var>{}, t);
            if (!sort || !trs::atOrBelow(getOSPrec(sys_), *sort, getOutSort(x))) return std::nullopt;
        }
        return sigma;
    }

    // Each variable to a variable of its own sort, no two to the same.
    static bool renaming(const trs::Substitution<Sym, Var>& sigma) {
        std::set<Var> images;
        for (const auto& [x, t] : sigma.unSubst)
            if (!t.isV() || !(getOutSort(t.var()) == getOutSort(x)) || !images.insert(t.var()).second) return false;
        return true;
    }

    // No proper subterm of u is a redex of an equation, its variables standing for themselves.
    bool argumentsNormal(const T& u) const {
        std::vector<std::pair<trs::Position, T>> parts;
        nonVariableSubterms(u, {}, parts, false);
        for (const auto& [position, w] : parts) {
            auto candidates = equationsByRoot_.find(w.symbol());
            if (candidates == equationsByRoot_.end()) continue;
            for (const T& l : candidates->second)
                if (modulo_ ? mayMatch(l, w) : sortedMatch(l, w).has_value()) return false;
        }
        return true;
    }

    bool argumentsStablyNormal(const T& u) {
        std::vector<std::pair<trs::Position, T>> parts;
        nonVariableSubterms(u, {}, parts, false);
        return std::all_of(parts.begin(), parts.end(), [this](const auto& p) { return stablyNormal(p.second); });
    }

    // No instance of t is a redex of an equation at its root. The subterms of t are checked apart.
    bool stablyNormal(const T& t) {
        if (auto it = normal_.find(t); it != normal_.end()) return it->second;
        bool out = std::none_of(equationLefts_.begin(), equationLefts_.end(), [&](const T& l) { return mayUnify(t, l); });
        normal_.emplace(t, out);
        return out;
    }

    bool attributed(const Sym& f) const {
        if constexpr (std::is_same_v<Sym, OSAvCSym>) return modulo_ && trs::getFTheory(f) != trs::AvC::E0;
        else return false;
    }

    // Matching modulo the attributes, roughly: the pattern's applications agree with the
    // subject's down to its variables or to two applications of a symbol with an attribute; the
    // sorts and the variables repeated in the pattern are not looked at.
    bool mayMatch(const T& pattern, const T& subject) const {
        std::vector<std::pair<const T*, const T*>> work{{&pattern, &subject}};
        while (!work.empty()) {
            auto [p, u] = work.back();
            work.pop_back();
            if (p->isV()) continue;
            if (!p->isF() || !u->isF()) {
                if (!(*p == *u)) return false;
                continue;
            }
            if (!(p->symbol() == u->symbol()) || p->args().size() != u->args().size()) return false;
            if (attributed(p->symbol())) continue;
            for (std::size_t i = 0; i < p->args().size(); ++i) work.emplace_back(&p->args()[i], &u->args()[i]);
        }
        return true;
    }

    // Syntactic unification of two terms without shared variables, where two applications of a
    // symbol with an attribute are taken to unify.
    bool mayUnify(const T& a0, const T& b0) const {
        std::map<Var, T> bound;
        auto walk = [&](T t) {
            while (t.isV()) {
                auto it = bound.find(t.var());
                if (it == bound.end()) break;
                t = it->second;
            }
            return t;
        };
        auto occurs = [&](const Var& x, const T& t) {
            std::vector<T> stack{t};
            while (!stack.empty()) {
                T u = walk(stack.back());
                stack.pop_back();
                if (u.isV() && u.var() == x) return true;
                if (u.isF())
                    for (const auto& a : u.args()) stack.push_back(a);
            }
            return false;
        };
        std::vector<std::pair<T, T>> work{{a0, b0}};
        while (!work.empty()) {
            auto [a, b] = work.back();
            work.pop_back();
            a = walk(a);
            b = walk(b);
            if (a.isV() && b.isV() && a.var() == b.var()) continue;
            if (a.isV() || b.isV()) {
                const T& x = a.isV() ? a : b;
                const T& t = a.isV() ? b : a;
                if (occurs(x.var(), t)) return false;
                bound.emplace(x.var(), t);
                continue;
            }
            if (!a.isF() || !b.isF()) {
                if (!(a == b)) return false;
                continue;
            }
            if (!(a.symbol() == b.symbol()) || a.args().size() != b.args().size()) return false;
            if (attributed(a.symbol())) continue;
            for (std::size_t i = 0; i < a.args().size(); ++i) work.emplace_back(a.args()[i], b.args()[i]);
        }
        return true;
    }

    const Sys& sys_;
    bool modulo_;
    std::map<Sym, std::vector<Step>> byRoot_;  // The sentences that take steps, by the root of their left side.
    std::vector<T> equationLefts_;
    std::map<Sym, std::vector<T>> equationsByRoot_;
    std::int64_t firstFresh_ = 0;
    std::size_t reached_ = 0;
    std::size_t matches_ = 0;
    std::map<T, bool> normal_;
};

}  // namespace

template <class Sys>
std::optional<EvaluationLoop<Sys>> evaluationLoop(const Sys& sys, const std::set<SentenceOf<Sys>>& equations, bool modulo) {
    return Search<Sys>(sys, equations, modulo).run();
}

template std::optional<EvaluationLoop<OSPlainTRS>> evaluationLoop(const OSPlainTRS&, const std::set<SentenceOf<OSPlainTRS>>&, bool);
template std::optional<EvaluationLoop<OSAvCTRS>> evaluationLoop(const OSAvCTRS&, const std::set<SentenceOf<OSAvCTRS>>&, bool);

}  // namespace corvane::obj
