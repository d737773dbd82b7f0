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
constexpr std::size_t typingsPerStart = 64; // Typings of a left side with an extra variable, each a start.

template <class Sys>
class Search {
public:
    using Sym = typename Sys::Symbol;
    using Var = typename Sys::Variable;
    using T = trs::Term<Sym, Var>;
    using Sentence = SentenceOf<Sys>;

    Search(const Sys& sys, const std::set<Sentence>& equations, const EvaluationTheory& theory)
        : sys_(sys), modulo_(theory.modulo), collapsing_(theory.collapsing) {
        std::int64_t top = -1;
        for (const auto& x : getTRSVariables(sys)) top = std::max(top, getId(x));
        for (const auto& r : getTRSRules(sys))
            for (const auto* side : {&r.left, &r.right})
                for (const auto& x : trs::vars(*side)) top = std::max(top, getId(x));
        firstFresh_ = top + 1;
        // The variables an extra variable stands for come after those of any start term.
        std::int64_t nextExtra = firstFresh_ + static_cast<std::int64_t>(largestTerm) + 1;
        for (const auto& r : getTRSRules(sys)) {
            if (!r.left.isF()) continue;
            const auto left = trs::vars(r.left);
            Step step{r, equations.contains(r), {}};
            for (const auto& y : trs::vars(r.right))
                if (!left.contains(y)) step.extra.emplace(y, setId(nextExtra++, y));
            starts_.push_back(step);
            byRoot_[r.left.symbol()].push_back(std::move(step));
        }
        for (const auto& e : equations) {
            equationLefts_.push_back(e.left);
            if (e.left.isF()) equationsByRoot_[e.left.symbol()].push_back(e.left);
        }
    }

    std::optional<EvaluationLoop<Sys>> run() {
        for (const auto& s : starts_) {
            if (reached_ >= allTerms) break;
            if (!sizeAtMost(s.rule.left, largestTerm)) continue;
            if (s.extra.empty()) {
                if (auto loop = from(frozen(s.rule.left, {}))) return loop;
                continue;
            }
            // An extra variable takes the start term where its sort allows, and the left side
            // with its variables at lower sorts may have a lower sort.
            for (const auto& typing : typings(s.rule.left))
                if (auto loop = from(frozen(s.rule.left, typing))) return loop;
        }
        return std::nullopt;
    }

private:
    struct Step {
        Sentence rule;
        bool equation;
        std::map<Var, Var> extra;  // Each variable of the right side that the left lacks, and a variable of its own.
    };
    struct Node {
        T term;
        bool equationTaken = false;  // Some step on the way was an equation's.
        bool stable = true;          // The arguments of every equation's redex were stably normal.
        std::size_t at = 0;          // Its place among the terms reached (reachedFrom).
        auto key() const { return std::make_tuple(term, equationTaken, stable); }
    };
    static constexpr std::size_t noParent = static_cast<std::size_t>(-1);

    // The term with its variables renamed to fresh ones of the same sorts (or of the sorts the
    // typing gives), which no sentence shares, so that matching a sentence never binds them.
    T frozen(const T& t, const std::map<Var, trs::Sort>& typing) {
        std::map<Var, Var> renaming;
        std::int64_t next = firstFresh_;
        for (const auto& x : trs::vars(t)) {
            Var y = setId(next++, x);
            if (auto it = typing.find(x); it != typing.end()) y.vsort = it->second;
            renaming.emplace(x, y);
        }
        return trs::renVariables(renaming, t);
    }

    // The typings of t's variables, each at or below its own sort, under which t has a sort: the
    // variables' own first, up to a bound.
    std::vector<std::map<Var, trs::Sort>> typings(const T& t) const {
        std::vector<Var> vs;
        std::vector<std::vector<trs::Sort>> choices;
        for (const auto& x : trs::vars(t)) {
            vs.push_back(x);
            choices.push_back(trs::specialized(sys_, x));
            std::stable_partition(choices.back().begin(), choices.back().end(),
                                  [&x](const trs::Sort& s) { return s == getOutSort(x); });
        }
        std::vector<std::map<Var, trs::Sort>> out;
        trs::rulesdetail::Typings<Var> walk(std::move(vs), std::move(choices));
        for (std::size_t tried = 0; tried < typingsPerStart && !walk.done(); ++tried, walk.advance()) {
            const trs::SortAssignment<Var> typing = walk.current();
            if (trs::leastSortIfAny(sys_, typing, t)) out.emplace_back(typing.begin(), typing.end());
        }
        return out;
    }

    std::optional<EvaluationLoop<Sys>> from(const T& start) {
        const auto startSort = trs::leastSortIfAny(sys_, trs::SortAssignment<Var>{}, start);
        std::set<std::tuple<T, bool, bool>> seen{Node{start}.key()};
        // The terms queued, each with the one it was reached from.
        std::vector<std::pair<T, std::size_t>> reachedFrom{{start, noParent}};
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
                    // An extra variable may be any term of its sort: the start term, where it has
                    // one, so that the step closes a loop; else a variable of its own.
                    for (const auto& [y, own] : s.extra) {
                        const bool fits = startSort && trs::atOrBelow(getOSPrec(sys_), *startSort, getOutSort(y));
                        sigma->unSubst.emplace(y, fits ? start : T::V(own));
                    }
                    Node next{trs::replace(trs::applySigma(*sigma, s.rule.right), position, n.term),
                              n.equationTaken || s.equation, n.stable && (!s.equation || argumentsStablyNormal(u))};
                    if (!sizeAtMost(next.term, largestTerm)) continue;
                    if (holdsInstance(start, next)) return EvaluationLoop<Sys>{start, next.term};
                    if (auto back = heldOnTheWay(reachedFrom, n.at, next.term)) return EvaluationLoop<Sys>{*back, next.term};
                    ++reached_;
                    if (seen.insert(next.key()).second) {
                        next.at = reachedFrom.size();
                        reachedFrom.emplace_back(next.term, n.at);
                        queue.push_back(std::move(next));
                    }
                }
            }
        }
        return std::nullopt;
    }

    // A term on the way to t (from the one at `at` back to the start's successors) that t holds
    // itself: the steps from it repeat on that copy for ever, whatever they were.
    static std::optional<T> heldOnTheWay(const std::vector<std::pair<T, std::size_t>>& reachedFrom, std::size_t at,
                                         const T& t) {
        std::vector<std::pair<trs::Position, T>> parts;
        nonVariableSubterms(t, {}, parts, true);
        std::set<T> held;
        for (auto& part : parts) held.insert(std::move(part.second));
        for (; at != noParent && reachedFrom[at].second != noParent; at = reachedFrom[at].second)
            if (held.contains(reachedFrom[at].first)) return reachedFrom[at].first;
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
            if (!n.equationTaken || renamingModulo(*sigma, trs::vars(start))) return true;
            if (!n.stable) continue;
            bool stable = true;
            for (const auto& [x, t] : sigma->unSubst) {
                std::vector<std::pair<trs::Position, T>> parts;
                nonVariableSubterms(collapsed(t), {}, parts, true);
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

    // Each variable to a variable of its own sort among the given ones (the start term's: not one
    // an extra variable brought in), no two to the same.
    static bool renaming(const trs::Substitution<Sym, Var>& sigma, const std::set<Var>& among) {
        std::set<Var> images;
        for (const auto& [x, t] : sigma.unSubst)
            if (!t.isV() || !among.contains(t.var()) || !(getOutSort(t.var()) == getOutSort(x)) ||
                !images.insert(t.var()).second)
                return false;
        return true;
    }

    // renaming, for the collapsed forms of the terms sigma binds.
    bool renamingModulo(const trs::Substitution<Sym, Var>& sigma, const std::set<Var>& among) const {
        trs::Substitution<Sym, Var> images;
        for (const auto& [x, t] : sigma.unSubst) images.unSubst.emplace(x, collapsed(t));
        return renaming(images, among);
    }

    // No proper subterm of u is a redex of an equation, its variables standing for themselves.
    // Under a collapsing attribute a subterm's root need not be that of the terms equal to it,
    // so every equation is tried.
    bool argumentsNormal(const T& u) const {
        std::vector<std::pair<trs::Position, T>> parts;
        nonVariableSubterms(u, {}, parts, false);
        for (const auto& [position, w] : parts) {
            if (!collapsing_.empty()) {
                if (std::any_of(equationLefts_.begin(), equationLefts_.end(), [&](const T& l) { return mayMatch(l, w); }))
                    return false;
                continue;
            }
            auto candidates = equationsByRoot_.find(w.symbol());
            if (candidates == equationsByRoot_.end()) continue;
            for (const T& l : candidates->second)
                if (modulo_ ? mayMatch(l, w) : sortedMatch(l, w).has_value()) return false;
        }
        return true;
    }

    bool argumentsStablyNormal(const T& u) {
        std::vector<std::pair<trs::Position, T>> parts;
        for (const auto& a : u.args()) nonVariableSubterms(collapsed(a), {}, parts, true);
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

    // An identity or idempotence: an application of f may equal one of its arguments, and any
    // term equals one of f (t = t + e, t = t & t).
    const Collapse* collapseOf(const T& t) const {
        if (!t.isF()) return nullptr;
        auto it = collapsing_.find(trs::getName(t.symbol()));
        return it == collapsing_.end() ? nullptr : &it->second;
    }
    bool collapses(const T& t) const { return collapseOf(t) != nullptr; }

    // In a collapsed term, an application whose collapsed form is not the only one of the terms
    // equal to it: idempotence beside an associativity or commutativity, or an opaque identity.
    bool ambiguous(const T& t) const {
        const Collapse* c = collapseOf(t);
        return c != nullptr && (c->opaque || (c->idem && attributed(t.symbol())));
    }

    static bool isConstant(const T& t, const std::string& name) {
        return t.isF() && t.args().empty() && trs::getName(t.symbol()) == name;
    }

    // The term with every identity element dropped from beside its operator and every f(u, u)
    // of an idempotent f made u, innermost first: a term equal to t modulo these attributes.
    T collapsed(const T& t) const {
        if (collapsing_.empty() || !t.isF()) return t;
        if (auto it = collapsed_.find(t); it != collapsed_.end()) return it->second;
        std::vector<T> args;
        args.reserve(t.args().size());
        for (const auto& a : t.args()) args.push_back(collapsed(a));
        T out = T::F(t.symbol(), args);
        if (const Collapse* c = collapseOf(t); c != nullptr && args.size() == 2) {
            if (c->identity && c->right && isConstant(args[1], *c->identity)) out = args[0];
            else if (c->identity && c->left && isConstant(args[0], *c->identity)) out = args[1];
            else if (c->idem && args[0] == args[1]) out = args[0];
        }
        collapsed_.emplace(t, out);
        return out;
    }

    // Matching modulo the attributes, roughly: the pattern's applications agree with the
    // subject's down to its variables or to two applications of a symbol with an attribute; an
    // application of a collapsing symbol on either side may match anything; the sorts and the
    // variables repeated in the pattern are not looked at.
    bool mayMatch(const T& pattern, const T& subject0) const {
        const T subject = collapsed(subject0);
        std::vector<std::pair<const T*, const T*>> work{{&pattern, &subject}};
        while (!work.empty()) {
            auto [p, u] = work.back();
            work.pop_back();
            if (p->isV() || collapses(*p) || ambiguous(*u)) continue;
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
    // symbol with an attribute are taken to unify, and so is an application of a collapsing
    // symbol with anything.
    bool mayUnify(const T& a1, const T& b1) const {
        const T a0 = collapsed(a1), b0 = collapsed(b1);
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
            if (collapses(a) || collapses(b)) continue;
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
    std::map<std::string, Collapse> collapsing_;
    mutable std::map<T, T> collapsed_;
    std::vector<Step> starts_;                 // The sentences, whose left sides start the search.
    std::map<Sym, std::vector<Step>> byRoot_;  // The same by the root of their left side.
    std::vector<T> equationLefts_;
    std::map<Sym, std::vector<T>> equationsByRoot_;
    std::int64_t firstFresh_ = 0;
    std::size_t reached_ = 0;
    std::size_t matches_ = 0;
    std::map<T, bool> normal_;
};

}  // namespace

template <class Sys>
std::optional<EvaluationLoop<Sys>> evaluationLoop(const Sys& sys, const std::set<SentenceOf<Sys>>& equations,
                                                  const EvaluationTheory& theory) {
    return Search<Sys>(sys, equations, theory).run();
}

template std::optional<EvaluationLoop<OSPlainTRS>> evaluationLoop(const OSPlainTRS&, const std::set<SentenceOf<OSPlainTRS>>&,
                                                                  const EvaluationTheory&);
template std::optional<EvaluationLoop<OSAvCTRS>> evaluationLoop(const OSAvCTRS&, const std::set<SentenceOf<OSAvCTRS>>&,
                                                                const EvaluationTheory&);

}  // namespace corvane::obj
