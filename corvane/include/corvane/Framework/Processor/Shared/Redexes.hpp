#pragma once
// The redexes and normal forms of terms that innermost rewriting needs: rules whose left-hand
// side has a redex as a proper subterm never fire (innermost dependency pairs), and the
// innermost graph asks whether instantiated pairs are normal forms.

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "framework/Processor.hpp"
#include "trs/RootIndex.hpp"

namespace corvane {

// A redex report: the position of a redex and the rules whose left-hand side matches there.
template <class R>
using RedexReport = std::optional<std::pair<trs::Position, std::vector<R>>>;

// The rules of a system, indexed by the roots of their left-hand sides (trs::RootIndex), so
// that one search asks only the rules that can match. Build it once per system when asking
// many terms. A rule matches at the root when its left-hand side matches the term with the
// term's variables held rigid (trs::matchRigid).
template <class Sys>
class RedexFinder {
public:
    using Rule = typename std::decay_t<decltype(getTRSRules(std::declval<const Sys&>()))>::value_type;
    using T = std::decay_t<decltype(std::declval<Rule>().left)>;

    explicit RedexFinder(const Sys& r) : index_(trs::indexByLeftRoot(getTRSRules(r))) {}

    // Every rule whose left-hand side matches t at the root, in ascending rule order.
    std::vector<Rule> rootRewritings(const T& t) const {
        std::vector<Rule> out;
        index_.forEachCandidate(t, [&](const Rule& rule) {
            if (trs::matchRigid(rule.left, t)) out.push_back(rule);
        });
        return out;
    }
    // Whether some rule matches t at the root; never for a variable.
    bool isRootRedex(const T& t) const {
        if (t.isV()) return false;
        return index_.anyCandidate(t, [&](const Rule& rule) { return trs::matchRigid(rule.left, t).has_value(); });
    }

    // The leftmost-outermost redex of t: the root first, then each argument in turn, depth first.
    RedexReport<Rule> rewritings(const T& t) const { return rewritingsThrough(t, everyArgument); }
    bool isNormalForm(const T& t) const { return isNormalFormThrough(t, everyArgument); }

    // The same, descending only into the arguments that through(u, visit) hands to visit(i, a)
    // in order (i from 1): the strategies that rewrite below some arguments only.
    template <class Through>
    RedexReport<Rule> rewritingsThrough(const T& t, Through&& through) const {
        PositionTrail trail;
        std::vector<std::pair<const T*, std::size_t>> stack{{&t, PositionTrail::root}};
        std::vector<std::pair<const T*, std::size_t>> below;
        while (!stack.empty()) {
            auto [term, at] = stack.back();
            stack.pop_back();
            if (!term->isF()) continue;
            if (auto rules = rootRewritings(*term); !rules.empty()) return std::pair{trail.position(at), std::move(rules)};
            below.clear();
            through(*term, [&](std::int64_t i, const T& a) { below.emplace_back(&a, trail.child(at, i)); });
            stack.insert(stack.end(), below.rbegin(), below.rend());
        }
        return std::nullopt;
    }
    template <class Through>
    bool isNormalFormThrough(const T& t, Through&& through) const {
        std::vector<const T*> stack{&t};
        while (!stack.empty()) {
            const T* u = stack.back();
            stack.pop_back();
            if (!u->isF()) continue;
            if (isRootRedex(*u)) return false;
            through(*u, [&](std::int64_t, const T& a) { stack.push_back(&a); });
        }
        return true;
    }
    // For an application, true when every argument is a normal form; true for anything else.
    bool noRedexAsProperSubterm(const T& t) const {
        if (!t.isF()) return true;
        for (const auto& a : t.args())
            if (!isNormalForm(a)) return false;
        return true;
    }

private:
    static constexpr auto everyArgument = [](const T& t, const auto& visit) {
        const auto& args = t.args();
        for (std::size_t i = 0; i < args.size(); ++i) visit(static_cast<std::int64_t>(i + 1), args[i]);
    };
    trs::RootIndex<T, Rule> index_;
};

// The same questions for one term; each builds the index anew.
template <class Sys, class T>
auto getRootRewritings(const Sys& r, const T& t) { return RedexFinder<Sys>(r).rootRewritings(t); }
template <class Sys, class T>
auto getRewritings(const Sys& r, const T& t) { return RedexFinder<Sys>(r).rewritings(t); }
template <class Sys, class T>
bool isNormalForm(const Sys& r, const T& t) { return RedexFinder<Sys>(r).isNormalForm(t); }
template <class Sys, class T>
bool noRedexAsProperSubterm(const Sys& r, const T& t) { return RedexFinder<Sys>(r).noRedexAsProperSubterm(t); }
// A report lifted from argument i to its parent.
template <class R>
RedexReport<R> addIndexArg(std::int64_t i, RedexReport<R> report) {
    if (report) report->first.insert(report->first.begin(), i);
    return report;
}

}  // namespace corvane

