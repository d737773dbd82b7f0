#include "corvane/Framework/Processor/Shared/Capping.hpp"

#include <map>

namespace corvane {

namespace capping {

CapContext::CapContext(const OSPlainTRS& r, std::string_view m) : system(r), module(m) {
    for (const auto& rule : getTRSRules(r)) lefts.add(rule.left, rule.left);
    if (!getTRSVariables(r).empty()) greatest = *getTRSVariables(r).rbegin();
}

OSVar CapContext::greatestVariable() const {
    // A system without variables still needs fresh ones: they are made from a template that
    // only lends its shape (the caller gives every copy its own number and no name).
    if (!greatest) return OSVar{trs::IdVTRS{0, std::nullopt}, trs::Sort{}};
    return *greatest;
}

std::int64_t CapContext::offset() const { return greatest ? getId(*greatest) + 1 : 0; }

PTerm CapContext::renamed(const PTerm& u, std::optional<std::int64_t> start) const {
    auto vs = trs::vars(u);
    if (vs.empty()) return u;
    std::int64_t next = start ? *start : offset();
    std::map<OSVar, OSVar> m;
    for (const auto& x : vs) m.emplace_hint(m.end(), x, setName(std::nullopt, setId(next++, x)));
    return trs::renVariables(m, u);
}

bool CapContext::unifiesWithLeft(const PTerm& u) const {
    return lefts.anyCandidate(u, [&u](const PTerm& l) { return trs::unifies(u, l); });
}

trs::RootIndex<PTerm, std::pair<int, PTerm>> pairLeftIndex(const OSPlainTRS& pairs) {
    trs::RootIndex<PTerm, std::pair<int, PTerm>> index;
    int j = 0;
    for (const auto& pair : getTRSRules(pairs)) index.add(pair.left, {j++, pair.left});
    return index;
}

}  // namespace capping

namespace {
OSVar freshFrom(const OSVar& x, std::int64_t k) { return setName(std::nullopt, setId(k, x)); }
}  // namespace

PTerm tcap(const capping::CapContext& r, DeferredCounter& counter, const PTerm& t) {
    return capping::capBottomUp(
        t, [&](const PTerm& x) { return PTerm::V(freshFrom(x.var(), counter.getInt())); },
        [&](const PTerm&, PTerm u) {
            if (r.greatest && !r.mayUnify(u)) return u;
            if (!r.unifiesWithLeft(r.renamed(u, std::nullopt))) return u;
            OSVar g = r.greatestVariable();
            return PTerm::V(freshFrom(g, counter.getInt()));
        });
}

PTerm tcap(const OSPlainTRS& r, DeferredCounter& counter, const PTerm& t) {
    return tcap(capping::CapContext(r, sccTerminationModule), counter, t);
}

PTerm icap(const capping::CapContext& r, DeferredCounter& counter, const std::unordered_set<PTerm>& below,
           const PTerm& t) {
    return capping::capBottomUp(
        t, [](const PTerm& x) { return x; },
        [&](const PTerm&, PTerm u) {
            if (r.greatest && !r.mayUnify(u)) return u;
            if (!r.unifiesWithLeft(r.renamed(u, std::nullopt))) return u;
            if (below.contains(u)) return u;
            OSVar g = r.greatestVariable();
            return PTerm::V(setName(std::nullopt, setId(counter.getInt(), g)));
        });
}

// By hash: an ordered set compares a deep chain with each of its own subterms, down the chain,
// which is quadratic in its depth. A subterm met before brings its own subterms with it.
std::unordered_set<PTerm> subtermsOf(const PTerm& s) {
    std::unordered_set<PTerm> out;
    std::vector<const PTerm*> todo{&s};
    while (!todo.empty()) {
        const PTerm* t = todo.back();
        todo.pop_back();
        if (!out.insert(*t).second || !t->isF()) continue;
        for (const auto& a : t->args()) todo.push_back(&a);
    }
    return out;
}

PTerm icap(const OSPlainTRS& r, DeferredCounter& counter, const PTerm& s, const PTerm& t) {
    return icap(capping::CapContext(r, sccInnermostModule), counter, subtermsOf(s), t);
}

}  // namespace corvane
