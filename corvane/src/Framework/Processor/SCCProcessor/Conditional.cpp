#include "corvane/Framework/Processor/SCCProcessor/Conditional.hpp"

#include <algorithm>

namespace corvane {

namespace {

// One above every variable of R, P and Q, of their systems and of their rules: fresh variables
// of the cappings meet no variable of a left-hand side they are unified with.
std::int64_t freshStart(std::initializer_list<const OSPlainCTRS*> systems) {
    std::int64_t start = 0;
    for (const auto* s : systems) {
        if (auto top = greatestId(getTRSVariables(*s))) start = std::max(start, *top + 1);
        for (const auto& rule : getCTRSRules(*s))
            for (const auto& x : trs::cRuleVars(rule)) start = std::max(start, getId(x) + 1);
    }
    return start;
}

}  // namespace

ConditionalGraph::ConditionalGraph(const OSPlainCTRS& r, const OSPlainCTRS& p, const OSPlainCTRS& q)
    : p_(static_cast<int>(getCTRSRules(p).size())), q_(static_cast<int>(getCTRSRules(q).size())) {
    // The capping reads only the unconditional part of the rules.
    PRules unconditional;
    for (const auto& rule : getCTRSRules(r)) unconditional.insert(rule.rule);
    const OSPlainTRS plain = trs::toTRS(std::move(unconditional), r);
    const capping::CapContext context(plain, sccConditionalModule);
    DeferredCounter counter(freshStart({&r, &p, &q}), sccConditionalModule, emptyVariablesMessage);

    std::vector<const PCRule*> nodes;
    for (const auto* s : {&p, &q})
        for (const auto& pair : getCTRSRules(*s)) nodes.push_back(&pair);
    trs::RootIndex<PTerm, int> lefts;
    for (std::size_t k = 0; k < nodes.size(); ++k) lefts.add(nodes[k]->rule.left, static_cast<int>(k));

    const std::size_t n = nodes.size();
    follows_.assign(n, std::vector<bool>(n, false));
    for (std::size_t a = 0; a < n; ++a) {
        PTerm capped = tcap(context, counter, nodes[a]->rule.right);
        lefts.forEachCandidate(capped, [&](int b) {
            if (trs::unifies(capped, nodes[static_cast<std::size_t>(b)]->rule.left)) follows_[a][static_cast<std::size_t>(b)] = true;
        });
    }

    // i -> j: j follows i, or follows a Q pair that the Q pairs after i reach.
    std::vector<support::Edge> edges;
    std::vector<bool> seen(static_cast<std::size_t>(q_));
    std::vector<int> stack;
    for (int i = 0; i < p_; ++i) {
        std::fill(seen.begin(), seen.end(), false);
        stack.clear();
        for (int k = 0; k < q_; ++k)
            if (edge(i, p_ + k)) {
                seen[static_cast<std::size_t>(k)] = true;
                stack.push_back(k);
            }
        while (!stack.empty()) {
            int k = stack.back();
            stack.pop_back();
            for (int m = 0; m < q_; ++m)
                if (!seen[static_cast<std::size_t>(m)] && edge(p_ + k, p_ + m)) {
                    seen[static_cast<std::size_t>(m)] = true;
                    stack.push_back(m);
                }
        }
        for (int j = 0; j < p_; ++j) {
            bool reaches = edge(i, j);
            for (int k = 0; !reaches && k < q_; ++k) reaches = seen[static_cast<std::size_t>(k)] && edge(p_ + k, j);
            if (reaches) edges.emplace_back(i, j);
        }
    }
    pairGraph_ = support::Graph(p_, edges);
}

std::vector<int> ConditionalGraph::qPairsOf(const std::vector<int>& component) const {
    // The graph over Q followed by the component's pairs.
    std::vector<int> members;
    for (int k = 0; k < q_; ++k) members.push_back(p_ + k);
    std::vector<int> sorted = component;
    std::sort(sorted.begin(), sorted.end());
    members.insert(members.end(), sorted.begin(), sorted.end());
    std::vector<support::Edge> edges;
    for (std::size_t a = 0; a < members.size(); ++a)
        for (std::size_t b = 0; b < members.size(); ++b)
            if (edge(members[a], members[b])) edges.emplace_back(static_cast<int>(a), static_cast<int>(b));
    const support::Graph g(static_cast<int>(members.size()), edges);
    std::vector<int> kept;
    for (const auto& c : g.cyclicComponents()) {
        if (std::none_of(c.begin(), c.end(), [&](int v) { return v >= q_; })) continue;
        for (int v : c)
            if (v < q_) kept.push_back(v);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

namespace {

support::Doc pPrintSCC(const SCCProcInfo<CDPProblem>& i) {
    using support::text;
    const support::Doc rules = framework::pPrintSet(getCTRSRules(i.inProblem.R));
    support::Doc d = text("\n\nSCC Processor:") + text("\n-> Pairs:\n ") + framework::pPrintSet(getCTRSRules(i.inProblem.P)) +
                     text("\n-> QPairs:\n ") + framework::pPrintSet(getCTRSRules(i.inProblem.Q)) + text("\n-> Rules:\n ") +
                     rules;
    if (i.psccs.empty()) return d + text("\n There is no strongly connected component");
    d = d + text("\n->Strongly Connected Components:");
    for (const auto& c : i.psccs)
        d = d + text("\n->->Cycle:\n->->-> Pairs:\n ") + framework::pPrintSet(getCTRSRules(c.P)) + text("\n-> QPairs:\n ") +
            framework::pPrintSet(getCTRSRules(c.Q)) + text("\n->->-> Rules:\n ") + rules;
    return d;
}

}  // namespace

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(SCCProcessor, CDPProblem) {
    using namespace corvane;
    const ConditionalGraph graph(problem.R, problem.P, problem.Q);
    const std::vector<PCRule> pairs(getCTRSRules(problem.P).begin(), getCTRSRules(problem.P).end());
    const std::vector<PCRule> qPairs(getCTRSRules(problem.Q).begin(), getCTRSRules(problem.Q).end());
    std::vector<CDPProblem> components;
    for (const auto& c : graph.pairGraph().cyclicComponents()) {
        PCRules rules, kept;
        for (int v : c) rules.insert(pairs[static_cast<std::size_t>(v)]);
        for (int k : graph.qPairsOf(c)) kept.insert(qPairs[static_cast<std::size_t>(k)]);
        CDPProblem component = problem;
        component.P = trs::setCTRSRules(std::move(rules), std::move(component.P));
        component.Q = trs::setCTRSRules(std::move(kept), std::move(component.Q));
        components.push_back(std::move(component));
    }
    if (components.empty() && getPSchemeFromProblem(problem).first == Minimality::Black)
        return framework::dontKnow<Output>(SCCDontKnow<CDPProblem>{problem}, problem);
    framework::SomeInfo info(SCCProcInfo<CDPProblem>{problem, components}, pPrintSCC);
    if (components.size() == 1) return framework::singleP(std::move(info), problem, std::move(components.front()));
    return framework::andP(std::move(info), problem, std::move(components));
}
