#include "corvane/Framework/Processor/SCCProcessor/AvC.hpp"

namespace corvane {

namespace {

using trs::AvC;

// The template of fresh variables: the greatest variable of R; a system without variables
// lends the greatest of the pairs' frame, or one of its own, so a ground system caps as any.
OSVar freshTemplate(const AvCDPProblem& p) {
    for (const auto* s : {&p.R, &p.P})
        if (!getTRSVariables(*s).empty()) return *getTRSVariables(*s).rbegin();
    return OSVar{trs::IdVTRS{0, std::nullopt}, trs::Sort{}};
}

class Capper {
public:
    Capper(const AvCDPProblem& p, std::int64_t start) : defined_(getTRSDSymbols(p.R)), templ_(freshTemplate(p)), counter_(start) {}

    ATerm fresh() { return ATerm::V(setName(std::nullopt, setId(counter_.getInt(), templ_))); }

    // Every variable occurrence of t a fresh variable of its own, left to right.
    ATerm renamed(const ATerm& t) {
        if (t.isV()) return fresh();
        if (!t.isF()) return t;
        std::vector<ATerm> args;
        args.reserve(t.args().size());
        for (const auto& a : t.args()) args.push_back(renamed(a));
        return ATerm::F(t.symbol(), std::move(args));
    }

    ATerm cap(const ATerm& t) {
        if (!t.isF()) return t;
        const auto& f = t.symbol();
        if (defined_.contains(f)) return fresh();
        const AvC a = getFTheory(f);
        std::vector<ATerm> args;
        args.reserve(t.args().size());
        if (a == AvC::A || a == AvC::AC) {
            for (std::size_t k = 0; k < t.args().size(); ++k) args.push_back(fresh());
        } else {
            for (const auto& u : t.args()) args.push_back(cap(u));
        }
        return ATerm::F(f, std::move(args));
    }

private:
    const std::set<OSAvCSym>& defined_;
    OSVar templ_;
    support::Counter counter_;
};

}  // namespace

std::optional<support::Graph> avcGraph(const AvCDPProblem& p) {
    const std::vector<ARule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    std::int64_t start = 0;
    for (const auto& x : getTRSVariables(p.P)) start = std::max(start, getId(x) + 1);
    for (const auto& pair : pairs)
        for (const auto& x : trs::ruleVars(pair)) start = std::max(start, getId(x) + 1);
    Capper capper(p, start);
    std::vector<support::Edge> edges;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        auto variants = commPossibilities(capper.cap(capper.renamed(pairs[i].right)));
        if (!variants) return std::nullopt;
        for (std::size_t j = 0; j < pairs.size(); ++j)
            for (const auto& v : *variants)
                if (trs::unifies(v, pairs[j].left)) {
                    edges.emplace_back(static_cast<int>(i), static_cast<int>(j));
                    break;
                }
    }
    return support::Graph(static_cast<int>(pairs.size()), edges);
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(SCCProcessor, AvCDPProblem) {
    using namespace corvane;
    const AvCDPProblem& p = problem;
    using support::text;
    auto graph = avcGraph(p);
    if (!graph)
        return framework::dontKnow<AvCDPProblem>(framework::SomeInfo(SCCDontKnow<AvCDPProblem>{p}, [](const auto&) {
                                                     return text("\n\nSCC Processor failed.");
                                                 }),
                                                 p);
    const std::vector<ARule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    std::vector<AvCDPProblem> components;
    for (const auto& c : graph->cyclicComponents()) {
        ARules kept;
        std::set<OSAvCSym> roots;
        for (int v : c) {
            const ARule& pair = pairs[static_cast<std::size_t>(v)];
            kept.insert(pair);
            if (pair.right.isF()) roots.insert(pair.right.symbol());
        }
        auto rootedIn = [&](const OSAvCTRS& s) {
            ARules out;
            for (const auto& rule : getTRSRules(s))
                if (rule.left.isF() && roots.contains(rule.left.symbol())) out.insert(rule);
            return trs::setTRSRules(std::move(out), s);
        };
        AvCDPProblem q = p;
        q.P = trs::setTRSRules(std::move(kept), std::move(q.P));
        q.F = trs::Axioms<OSAvCTRS>{rootedIn(p.F.axioms)};
        q.SPrime = rootedIn(p.SPrime);
        components.push_back(std::move(q));
    }
    framework::SomeInfo info(SCCProcInfo<AvCDPProblem>{p, components}, [](const SCCProcInfo<AvCDPProblem>& i) {
        support::Doc d = text("\n\nSCC Processor:") + pPrintAvCSystems(i.inProblem);
        if (i.psccs.empty()) return d + text("\n There is no strongly connected component");
        d = d + text("\n->Strongly Connected Components:");
        for (const auto& c : i.psccs)
            d = d + text("\n->->Cycle:\n->->-> Pairs:\n ") + framework::pPrintSet(getTRSRules(c.P)) +
                text("\n-> FAxioms:\n ") + pPrintEquations(c.F.axioms) + text("\n-> EAxioms:\n ") +
                pPrintEquations(c.E.axioms) + text("\n->->-> Rules:\n ") + framework::pPrintSet(getTRSRules(c.R));
        return d;
    });
    if (components.size() == 1) return framework::singleP(std::move(info), p, std::move(components.front()));
    return framework::andP(std::move(info), p, std::move(components));
}
