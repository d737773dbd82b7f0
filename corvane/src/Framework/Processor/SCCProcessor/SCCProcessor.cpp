#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"

namespace corvane {

namespace sccdetail {

CapContext::CapContext(const OSPlainTRS& r, std::string_view m) : system(r), module(m) {
    for (const auto& rule : getTRSRules(r)) {
        if (rule.left.isF()) byRoot[rule.left.symbol()].push_back(rule.left);
        else anyRoot.push_back(rule.left);
    }
    if (!getTRSVariables(r).empty()) greatest = *getTRSVariables(r).rbegin();
}

OSVar CapContext::greatestVariable() const {
    if (!greatest) support::fatal(module, emptyVariablesMessage);
    return *greatest;
}

std::int64_t CapContext::offset() const { return getId(greatestVariable()) + 1; }

PTerm CapContext::renamed(const PTerm& u, std::optional<std::int64_t> start) const {
    auto vs = trs::vars(u);
    if (vs.empty()) return u;
    std::int64_t next = start ? *start : offset();
    std::map<OSVar, OSVar> m;
    for (const auto& x : vs) m.emplace_hint(m.end(), x, setName(std::nullopt, setId(next++, x)));
    return trs::renVariables(m, u);
}

bool CapContext::unifiesWithLeft(const PTerm& u) const {
    for (const auto& l : anyRoot)
        if (trs::unifies(u, l)) return true;
    if (!u.isF()) return false;
    auto it = byRoot.find(u.symbol());
    if (it == byRoot.end()) return false;
    for (const auto& l : it->second)
        if (trs::unifies(u, l)) return true;
    return false;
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
    DeferredCounter counter(top ? std::optional<std::int64_t>(*top + 1) : std::nullopt, sccTerminationModule,
                            emptyVariablesMessage);
    std::vector<PRule> ps(getTRSRules(pairs).begin(), getTRSRules(pairs).end());
    // Only left-hand sides with the capped term's root (or any, for a variable) can unify.
    std::map<OSSym, std::vector<int>> byRoot;
    std::vector<int> all, variableLeft;
    for (std::size_t j = 0; j < ps.size(); ++j) {
        all.push_back(static_cast<int>(j));
        if (ps[j].left.isF()) byRoot[ps[j].left.symbol()].push_back(static_cast<int>(j));
        else variableLeft.push_back(static_cast<int>(j));
    }
    std::vector<support::Edge> edges;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        PTerm c = tcap(context, counter, ps[i].right);
        static const std::vector<int> none;
        const std::vector<int>* candidates = &all;
        if (c.isF()) {
            auto it = byRoot.find(c.symbol());
            candidates = it == byRoot.end() ? &none : &it->second;
        }
        for (const auto* list : {candidates, c.isF() ? &variableLeft : &none})
            for (int j : *list)
                if (trs::unifies(c, ps[static_cast<std::size_t>(j)].left)) edges.emplace_back(static_cast<int>(i), j);
    }
    return support::Graph(static_cast<int>(ps.size()), edges);
}

}  // namespace corvane

framework::Proof<corvane::DPProblem> framework::Processor<corvane::SCCProcessor, corvane::DPProblem>::apply(
    const corvane::SCCProcessor&, const corvane::DPProblem& p) {
    return corvane::sccStep(p, corvane::termGraph(p.R, p.P), true);
}
