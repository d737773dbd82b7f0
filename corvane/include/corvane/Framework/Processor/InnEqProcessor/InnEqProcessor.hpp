#pragma once
// The innermost-equivalence check: for an overlay system whose critical pairs are all trivial
// (every non-overlapping system among them), innermost termination implies termination, so
// the plain rewriting problem may be replaced by the innermost one over the same rules.

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/Shared/Technique.hpp"
#include "framework/Pretty.hpp"
#include "framework/Processor.hpp"
#include "trs/RootIndex.hpp"

namespace corvane {

CORVANE_NULLARY_TAG(InnEqProcessor)

// The information record, two alternatives:
template <class P>
struct InnEqProcInfo {                 // The test passed.
    P inProblem;
};
template <class P>
struct InnEqDontKnow {
    P inProblem;
};

template <class P>
support::Doc pPrint(const InnEqProcInfo<P>& i) {
    using support::text;
    return text("\n\nInnermost Equivalent Processor:") + text("\n-> Rules:\n ") +
           framework::pPrintSet(getTRSRules(getR(i.inProblem))) +
           text("\n-> The term rewriting system is non-overlaping or locally confluent overlay system. Therefore, "
                "innermost termination implies termination.\n ");
}
template <class P>
support::Doc pPrint(const InnEqDontKnow<P>&) {
    return support::text("\n\nInnermost Equivalent Processor failed.");
}

// A rule with a copy of it over fresh variables.
template <class R>
using RuleEntry = std::pair<R, R>;

// Entries indexed by the root of their copy's left-hand side.
template <class R>
using RuleEntryIndex = trs::RootIndex<std::decay_t<decltype(std::declval<R>().left)>, RuleEntry<R>>;

template <class R>
RuleEntryIndex<R> indexEntries(const std::vector<RuleEntry<R>>& entries) {
    RuleEntryIndex<R> index;
    for (const auto& e : entries) index.add(e.second.left, e);
    return index;
}

// For every non-variable position of t in pre-order, the entries (in input order) whose copy's
// left-hand side unifies with the subterm there, handed to visit(at, found) with the position
// as an index of the trail; positions without any are left out. The walk stops when visit
// returns false.
template <class R, class T, class Visit>
void forEachUnification(const RuleEntryIndex<R>& entries, const T& t, PositionTrail& trail, Visit&& visit) {
    std::vector<std::pair<const T*, std::size_t>> stack{{&t, PositionTrail::root}};
    while (!stack.empty()) {
        auto [term, at] = stack.back();
        stack.pop_back();
        if (!term->isF()) continue;
        std::vector<RuleEntry<R>> found;
        entries.forEachCandidate(*term, [&](const RuleEntry<R>& e) {
            if (trs::unifies(*term, e.second.left)) found.push_back(e);
        });
        const auto& args = term->args();
        for (std::size_t i = args.size(); i-- > 0;)
            stack.emplace_back(&args[i], trail.child(at, static_cast<std::int64_t>(i + 1)));
        if (!found.empty() && !visit(at, std::move(found))) return;
    }
}

// The same, collected with the positions spelled out.
template <class R, class T>
std::vector<std::pair<trs::Position, std::vector<RuleEntry<R>>>> getUnifications(const std::vector<RuleEntry<R>>& entries,
                                                                                 const T& t) {
    std::vector<std::pair<trs::Position, std::vector<RuleEntry<R>>>> out;
    PositionTrail trail;
    forEachUnification(indexEntries(entries), t, trail, [&](std::size_t at, std::vector<RuleEntry<R>> found) {
        out.emplace_back(trail.position(at), std::move(found));
        return true;
    });
    return out;
}

// Whether every left-hand side overlaps the entries' copies at its root only, and there only
// in ways accept(rule, found) accepts (found: the entries whose copy unifies with it). The first
// overlap below the root decides, so the walk stops there: on a deep left-hand side every
// further position would cost a unification as deep as the side.
template <class R, class Accept>
bool overlapsOnlyAtRoots(const std::vector<RuleEntry<R>>& entries, Accept&& accept) {
    const auto index = indexEntries(entries);
    for (const auto& [rule, copy] : entries) {
        bool passes = true;
        PositionTrail trail;
        forEachUnification(index, rule.left, trail, [&](std::size_t at, const std::vector<RuleEntry<R>>& found) {
            if (at != PositionTrail::root) return passes = false;
            return passes = accept(rule, found);
        });
        if (!passes) return false;
    }
    return true;
}

// The test: no overlap below the root, and every critical pair at the root trivial.
bool isInnermostEquivalent(const OSPlainTRS& r);

}  // namespace corvane

CORVANE_PROCESSOR(InnEqProcessor, RewProblem, IRewProblem)
