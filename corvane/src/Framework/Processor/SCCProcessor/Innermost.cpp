#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"

#include <unordered_set>

#include "corvane/Framework/Processor/DPProcessor/DPProcessor.hpp"

namespace corvane {

namespace {

PTerm icapWith(const sccdetail::CapContext& r, DeferredCounter& counter, const std::unordered_set<PTerm>& below,
               const PTerm& t) {
    return sccdetail::capBottomUp(
        t, [](const PTerm& x) { return x; },
        [&](const PTerm&, PTerm u) {
            if (r.greatest && !r.mayUnify(u)) return u;
            if (!r.unifiesWithLeft(r.renamed(u, std::nullopt))) return u;
            if (below.contains(u)) return u;
            OSVar g = r.greatestVariable();
            return PTerm::V(setName(std::nullopt, setId(counter.getInt(), g)));
        });
}

std::unordered_set<PTerm> subtermsOf(const PTerm& s) {
    auto all = trs::subterms(s);
    return std::unordered_set<PTerm>(all.begin(), all.end());
}

}  // namespace

PTerm icap(const OSPlainTRS& r, DeferredCounter& counter, const PTerm& s, const PTerm& t) {
    return icapWith(sccdetail::CapContext(r, sccInnermostModule), counter, subtermsOf(s), t);
}

support::Graph innermostGraph(const OSPlainTRS& r, const OSPlainTRS& pairs) {
    sccdetail::CapContext context(r, sccInnermostModule);
    RedexFinder<OSPlainTRS> finder(r);
    auto top = greatestId(getTRSVariables(pairs));
    DeferredCounter counter(top ? std::optional<std::int64_t>(*top + 1) : std::nullopt, sccInnermostModule,
                            emptyVariablesMessage);
    std::vector<PRule> ps(getTRSRules(pairs).begin(), getTRSRules(pairs).end());
    std::vector<support::Edge> edges;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        PTerm c = icapWith(context, counter, subtermsOf(ps[i].left), ps[i].right);
        PRule capped{ps[i].left, c};
        // A ground pair needs no fresh number, so a counter without a start is no error here.
        PRule renamed = trs::ruleVars(capped).empty() ? capped : trs::freshRule(counter.counter(), capped);
        for (std::size_t j = 0; j < ps.size(); ++j) {
            const PTerm& l = ps[j].left;
            if (renamed.right.isF() && l.isF() && !(renamed.right.symbol() == l.symbol())) continue;
            auto sigma = trs::mgu(renamed.right, l);
            if (!sigma) continue;
            if (finder.isNormalForm(trs::applySigma(*sigma, renamed.left)) && finder.isNormalForm(trs::applySigma(*sigma, l)))
                edges.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
    }
    return support::Graph(static_cast<int>(ps.size()), edges);
}

}  // namespace corvane

framework::Proof<corvane::IDPProblem> framework::Processor<corvane::SCCProcessor, corvane::IDPProblem>::apply(
    const corvane::SCCProcessor&, const corvane::IDPProblem& p) {
    return corvane::sccStep(p, corvane::innermostGraph(p.R, p.P), true);
}
