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

}  // namespace

PTerm icap(const OSPlainTRS& r, DeferredCounter& counter, const PTerm& s, const PTerm& t) {
    return icapWith(sccdetail::CapContext(r, sccInnermostModule), counter, subtermsOf(s), t);
}

support::Graph innermostGraph(const OSPlainTRS& r, const OSPlainTRS& pairs) {
    sccdetail::CapContext context(r, sccInnermostModule);
    RedexFinder<OSPlainTRS> finder(r);
    auto top = greatestId(getTRSVariables(pairs));
    DeferredCounter counter(top ? *top + 1 : 0, sccInnermostModule, emptyVariablesMessage);
    const auto lefts = sccdetail::pairLeftIndex(pairs);
    std::vector<support::Edge> edges;
    int i = 0;
    for (const auto& pair : getTRSRules(pairs)) {
        PTerm c = icapWith(context, counter, subtermsOf(pair.left), pair.right);
        PRule capped{pair.left, c};
        // A ground pair needs no fresh number, so a counter without a start is no error here.
        PRule renamed = trs::ruleVars(capped).empty() ? capped : trs::freshRule(counter.counter(), capped);
        lefts.forEachCandidate(renamed.right, [&](const std::pair<int, PTerm>& l) {
            auto sigma = trs::mgu(renamed.right, l.second);
            if (!sigma) return;
            if (finder.isNormalForm(trs::applySigma(*sigma, renamed.left)) && finder.isNormalForm(trs::applySigma(*sigma, l.second)))
                edges.emplace_back(i, l.first);
        });
        ++i;
    }
    return support::Graph(i, edges);
}

}  // namespace corvane

framework::Proof<corvane::IDPProblem> framework::Processor<corvane::SCCProcessor, corvane::IDPProblem>::apply(
    const corvane::SCCProcessor&, const corvane::IDPProblem& p) {
    return corvane::sccStep(p, corvane::innermostGraph(p.R, p.P), true);
}
