#include "corvane/Framework/Processor/SCCProcessor/SCCProcessor.hpp"

#include "trs/OSTyping.hpp"

namespace corvane {

namespace {

struct OSCapper {
    OSCapper(const OSPlainTRS& r) : context(r, sccOrderSortedModule) {}
    capping::CapContext context;
    std::map<std::int64_t, bool> applicable;  // By sort id: whether some rule applies to that sort.

    bool anyRules(const trs::Sort& s) {
        auto it = applicable.find(s.tid);
        if (it == applicable.end())
            it = applicable.emplace(s.tid, !trs::getApplicableRules(context.system, {s}).empty()).first;
        return it->second;
    }
    bool osUnifiesWithLeft(const PTerm& u) const {
        for (const auto& rule : getTRSRules(context.system))
            if (trs::osunifies(context.system, u, rule.left)) return true;
        return false;
    }

    PTerm cap(support::Counter& counter, const PTerm& t) {
        return capping::capBottomUp(
            t, [&](const PTerm& x) { return PTerm::V(setName(std::nullopt, setId(counter.getInt(), x.var()))); },
            [&](const PTerm& original, PTerm u) {
                if (!context.mayUnify(u)) return u;
                trs::SortAssignment<OSVar> own;
                for (const auto& x : trs::vars(original)) own.emplace_back(x, x.vsort);
                trs::Sort s = trs::getLS(context.system, own, original);
                if (!anyRules(s)) return u;
                std::optional<std::int64_t> start;
                if (!context.greatest) start = 0;
                if (!osUnifiesWithLeft(context.renamed(u, start))) return u;
                OSVar g = context.greatestVariable();
                return PTerm::V(setOutSort(s, setName(std::nullopt, setId(counter.getInt(), g))));
            });
    }
};

}  // namespace

PTerm ostcap(const OSPlainTRS& r, support::Counter& counter, const PTerm& t) { return OSCapper(r).cap(counter, t); }

support::Graph orderSortedGraph(const OSPlainTRS& r, const OSPlainTRS& pairs) {
    OSCapper capper(r);
    auto top = greatestId(getTRSVariables(pairs));
    support::Counter counter(top ? *top + 1 : 0);
    std::vector<PRule> ps(getTRSRules(pairs).begin(), getTRSRules(pairs).end());
    std::vector<support::Edge> edges;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        PTerm c = capper.cap(counter, ps[i].right);
        for (std::size_t j = 0; j < ps.size(); ++j)
            if (trs::osunifies(r, c, ps[j].left)) edges.emplace_back(static_cast<int>(i), static_cast<int>(j));
    }
    return support::Graph(static_cast<int>(ps.size()), edges);
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(SCCProcessor, OSDPProblem) {
    return corvane::sccStep(problem, corvane::orderSortedGraph(problem.R, problem.P), false);
}
