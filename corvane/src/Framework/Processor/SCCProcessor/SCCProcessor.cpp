#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"

namespace corvane {

namespace sccdetail {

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

}  // namespace sccdetail

namespace {
OSVar freshFrom(const OSVar& x, std::int64_t k) { return setName(std::nullopt, setId(k, x)); }
}  // namespace

PTerm tcap(const sccdetail::CapContext& r, DeferredCounter& counter, const PTerm& t) {
    return sccdetail::capBottomUp(
        t, [&](const PTerm& x) { return PTerm::V(freshFrom(x.var(), counter.getInt())); },
        [&](const PTerm&, PTerm u) {
            if (r.greatest && !r.mayUnify(u)) return u;
            if (!r.unifiesWithLeft(r.renamed(u, std::nullopt))) return u;
            OSVar g = r.greatestVariable();
            return PTerm::V(freshFrom(g, counter.getInt()));
        });
}

PTerm tcap(const OSPlainTRS& r, DeferredCounter& counter, const PTerm& t) {
    return tcap(sccdetail::CapContext(r, sccTerminationModule), counter, t);
}

support::Graph termGraph(const OSPlainTRS& r, const OSPlainTRS& pairs) {
    sccdetail::CapContext context(r, sccTerminationModule);
    auto top = greatestId(getTRSVariables(pairs));
    // Pairs without variables: fresh numbers from 0 clash with nothing.
    DeferredCounter counter(top ? *top + 1 : 0, sccTerminationModule, emptyVariablesMessage);
    // Only left-hand sides that may meet the capped term at the root can unify with it.
    const auto lefts = sccdetail::pairLeftIndex(pairs);
    std::vector<support::Edge> edges;
    int i = 0;
    for (const auto& pair : getTRSRules(pairs)) {
        PTerm c = tcap(context, counter, pair.right);
        lefts.forEachCandidate(c, [&](const std::pair<int, PTerm>& l) {
            if (trs::unifies(c, l.second)) edges.emplace_back(i, l.first);
        });
        ++i;
    }
    return support::Graph(i, edges);
}

}  // namespace corvane

framework::Proof<corvane::DPProblem> framework::Processor<corvane::SCCProcessor, corvane::DPProblem>::apply(
    const corvane::SCCProcessor&, const corvane::DPProblem& p) {
    return corvane::sccStep(p, corvane::termGraph(p.R, p.P), true);
}
