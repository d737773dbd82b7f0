#include "corvane/Framework/Processor/SCCProcessor/ContextSensitive.hpp"

namespace corvane {

namespace {

// The capped right-hand sides of the graph: one per pair (none for a collapsing pair) and one
// per unhiding rule with a non-variable right-hand side, each from a fresh copy.
struct CappedSides {
    std::vector<CSRule> pairs;                  // The fresh copies of the pairs.
    std::vector<std::optional<CSTerm>> capped;  // Their capped right-hand sides.
    std::vector<CSRule> unhiding;               // The unhiding rules with non-variable right-hand sides.
    std::vector<CSTerm> unhidingCapped;         // Their capped right-hand sides.
};

CappedSides capSides(const OSCSTRS& r, const OSCSTRS& pairs, const OSCSTRS& unhiding, bool innermost) {
    MuCapContext<OSCSTRS> context(r);
    support::Counter counter(variablesAbove<OSCSTRS>({&r, &pairs, &unhiding}));
    CappedSides out;
    for (const auto& pair : getTRSRules(pairs)) {
        CSRule copy = trs::freshRule(counter, pair);
        out.pairs.push_back(copy);
        if (trs::isCollapsingP(pair)) out.capped.emplace_back(std::nullopt);
        else if (innermost) out.capped.emplace_back(icapmu(context, counter, copy.left, copy.right));
        else out.capped.emplace_back(tcapmu(context, counter, copy.right));
    }
    for (const auto& rule : getTRSRules(unhiding)) {
        if (rule.right.isV()) continue;
        CSRule copy = trs::freshRule(counter, rule);
        out.unhiding.push_back(rule);
        out.unhidingCapped.push_back(tcapmu(context, counter, copy.right));
    }
    return out;
}

// Whether the capped term c reaches the left-hand side l: they unify, and under the innermost
// strategy the unifier leaves l (and the given left-hand side, if any) a normal form at
// replacing positions.
bool reaches(const MuRedexFinder<OSCSTRS>& finder, bool innermost, const CSTerm& c, const CSTerm& l,
             const CSTerm* from) {
    if (!innermost) return trs::unifies(c, l);
    auto sigma = trs::mgu(c, l);
    if (!sigma) return false;
    if (!finder.isMuNormalForm(trs::applySigma(*sigma, l))) return false;
    return !from || finder.isMuNormalForm(trs::applySigma(*sigma, *from));
}

// The arcs from each pair to the pairs whose left-hand sides its capped side reaches.
support::Graph graphOf(const CappedSides& sides, const std::vector<CSRule>& ps, const MuRedexFinder<OSCSTRS>& finder,
                       bool innermost) {
    std::vector<support::Edge> edges;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const bool collapsing = !sides.capped[i].has_value();
        // A collapsing pair whose left-hand side is no normal form never starts an innermost step.
        if (collapsing && innermost && !finder.isMuNormalForm(ps[i].left)) continue;
        for (std::size_t j = 0; j < ps.size(); ++j) {
            bool arc = false;
            if (!collapsing) arc = reaches(finder, innermost, *sides.capped[i], ps[j].left, &sides.pairs[i].left);
            else
                for (const auto& u : sides.unhidingCapped)
                    if ((arc = reaches(finder, innermost, u, ps[j].left, nullptr))) break;
            if (arc) edges.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
    }
    return support::Graph(static_cast<int>(ps.size()), edges);
}

template <class P>
framework::Proof<P> csSCCStep(const P& p, bool innermost) {
    const std::vector<CSRule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    CappedSides sides = capSides(p.R, p.P, p.S, innermost);
    MuRedexFinder<OSCSTRS> finder(p.R);
    support::Graph graph = graphOf(sides, pairs, finder, innermost);

    std::vector<P> components;
    for (const auto& c : graph.cyclicComponents()) {
        CSRules rules, unhiding;
        bool anyCollapsing = false;
        for (int v : c) {
            rules.insert(pairs[static_cast<std::size_t>(v)]);
            anyCollapsing = anyCollapsing || !sides.capped[static_cast<std::size_t>(v)].has_value();
        }
        if (anyCollapsing) {
            for (const auto& u : getTRSRules(p.S))
                if (u.right.isV()) unhiding.insert(u);
            for (std::size_t k = 0; k < sides.unhiding.size(); ++k)
                for (const auto& pair : rules)
                    if (reaches(finder, innermost, sides.unhidingCapped[k], pair.left, nullptr)) {
                        unhiding.insert(sides.unhiding[k]);
                        break;
                    }
        }
        P component = p;
        component.P = trs::setTRSRules(std::move(rules), std::move(component.P));
        component.S = trs::setTRSRules(std::move(unhiding), std::move(component.S));
        components.push_back(std::move(component));
    }
    framework::SomeInfo info(SCCProcInfo<P>{p, components}, [](const SCCProcInfo<P>& i) {
        using support::text;
        auto set = [](const OSCSTRS& s) { return framework::pPrintSet(getTRSRules(s)); };
        support::Doc d = text("\n\nSCC Processor:") + text("\n-> Pairs:\n ") + set(i.inProblem.P) + text("\n-> Rules:\n ") +
                         set(i.inProblem.R) + text("\n-> Unhiding rules:\n ") + set(i.inProblem.S) +
                         text("\n->Strongly Connected Components:");
        if (i.psccs.empty()) return d + text("\n There is no strongly connected component");
        for (const auto& c : i.psccs)
            d = d + text("\n->->Cycle:\n->->-> Pairs:\n ") + set(c.P) + text("\n->->-> Rules:\n ") + set(c.R) +
                text("\n->->-> Unhiding rules:\n ") + set(c.S);
        return d;
    });
    if (components.size() == 1) return framework::singleP(std::move(info), p, std::move(components.front()));
    return framework::andP(std::move(info), p, std::move(components));
}

}  // namespace

support::Graph csGraph(const OSCSTRS& r, const OSCSTRS& pairs, const OSCSTRS& unhiding, bool innermost) {
    const std::vector<CSRule> ps(getTRSRules(pairs).begin(), getTRSRules(pairs).end());
    return graphOf(capSides(r, pairs, unhiding, innermost), ps, MuRedexFinder<OSCSTRS>(r), innermost);
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(SCCProcessor, CSDPProblem) {
    return corvane::csSCCStep(problem, false);
}

CORVANE_PROCESSOR_APPLY(SCCProcessor, ICSDPProblem) {
    return corvane::csSCCStep(problem, true);
}
