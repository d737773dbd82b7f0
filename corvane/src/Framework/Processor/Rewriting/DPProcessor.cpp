#include "corvane/Framework/Processor/Rewriting/DPProcessor.hpp"

#include <algorithm>

#include "corvane/Framework/Processor/IRewriting/DPProcessor.hpp"
#include "trs/Narrowing.hpp"

namespace corvane {

namespace {

std::set<OSSym> symbolsOf(const OSPlainTRS& r) {
    std::set<OSSym> out = getTRSDSymbols(r);
    out.insert(getTRSCSymbols(r).begin(), getTRSCSymbols(r).end());
    return out;
}

}  // namespace

// Whether R narrows t: some subterm of t rooted by a defined symbol unifies with the left-hand
// side of a rule renamed apart (fresh variables above every variable of R). The renamed
// left-hand sides are made once and looked up by root.
class Narrowability {
public:
    explicit Narrowability(const OSPlainTRS& r) : defined_(getTRSDSymbols(r)) {
        auto top = greatestId(getTRSVariables(r));
        std::int64_t start = top ? *top + 1 : 0;
        for (const auto& rule : getTRSRules(r))
            for (const auto& x : trs::vars(rule.left)) start = std::max(start, getId(x) + 1);
        support::Counter counter(start);
        for (const auto& rule : getTRSRules(r)) {
            PTerm l = trs::fresh(counter, rule.left);
            if (l.isF()) byRoot_[l.symbol()].push_back(l);
            else anyRoot_.push_back(l);
        }
    }
    bool narrows(const PTerm& t) const {
        std::vector<const PTerm*> stack{&t};
        while (!stack.empty()) {
            const PTerm* u = stack.back();
            stack.pop_back();
            if (!u->isF()) continue;
            if (defined_.contains(u->symbol())) {
                for (const auto& l : anyRoot_)
                    if (trs::unifies(*u, l)) return true;
                if (auto it = byRoot_.find(u->symbol()); it != byRoot_.end())
                    for (const auto& l : it->second)
                        if (trs::unifies(*u, l)) return true;
            }
            for (const auto& a : u->args()) stack.push_back(&a);
        }
        return false;
    }

private:
    const std::set<OSSym>& defined_;
    std::map<OSSym, std::vector<PTerm>> byRoot_;
    std::vector<PTerm> anyRoot_;
};

PRules rawDependencyPairs(const OSPlainTRS& r, DPClass cls) {
    const auto& defined = getTRSDSymbols(r);
    std::optional<RedexFinder<OSPlainTRS>> finder;
    if (cls == DPClass::Innermost) finder.emplace(r);
    std::optional<Narrowability> narrowability;
    if (cls != DPClass::OrderSorted) narrowability.emplace(r);
    PRules raw;
    for (const auto& rule : getTRSRules(r)) {
        if (!rule.left.isF())
            support::fatal("DPProcessor", "The rule " + support::render(pPrint(rule)) + " has a variable left-hand side.");
        if (finder && !finder->noRedexAsProperSubterm(rule.left)) continue;
        auto below = trs::dSubterms(defined, rule.left);
        below.erase(rule.left);
        for (const auto& t : trs::dSubterms(defined, rule.right)) {
            if (below.contains(t)) continue;
            bool narrowable = narrowability ? narrowability->narrows(t) : trs::osnarrows(r, t);
            if (narrowable) raw.insert(PRule{rule.left, t});
        }
    }
    return raw;
}

OSPlainTRS dependencyPairSystem(const OSPlainTRS& r, DPClass cls) {
    PRules raw = rawDependencyPairs(r, cls);

    // The pair sort follows the greatest sort and takes its properties.
    const auto& sorts = getOSSorts(r);
    trs::Sort pairSort{0, "PSharp", {}};
    if (!sorts.empty()) {
        const trs::Sort& m = *sorts.rbegin();
        if (cls == DPClass::Plain) {
            pairSort = trs::Sort{m.tid + 1, "PSharp", m.tprops};
        } else {
            support::Counter sortCounter(m.tid + 1);
            pairSort = createDPSorts(sortCounter, {trs::Sort{m.tid, "P", m.tprops}}).front();
        }
    }
    SortMap sortMap;
    for (const auto& s : sorts)
        if (cls == DPClass::OrderSorted || s.tname != "Bool") sortMap.emplace(s, pairSort);

    // Symbols are numbered after every symbol of R.
    std::optional<std::int64_t> top;
    for (const auto* set : {&getTRSRels(r), &getTRSDSymbols(r), &getTRSCSymbols(r)})
        if (!set->empty()) top = std::max(top.value_or(getId(*set->rbegin())), getId(*set->rbegin()));
    support::Counter counter(top ? *top + 1 : 0);

    const std::vector<trs::ExtraProperty> relProps{trs::ExtraProperty::MP(std::nullopt)};
    OSSym relation;
    if (getTRSRels(r).empty()) {
        relation = OSSym{trs::IdFTRS{trs::getInt(counter), "_->P_", 2}, {}};
    } else {
        relation = trs::createRels(counter, *getTRSRels(r).rbegin(), {{"_->P_", relProps}}).front();
    }
    relation = updateFInSort(sortMap, relation);

    std::set<OSSym> toMark;
    for (const auto& p : raw) {
        toMark.insert(p.left.symbol());
        if (p.right.isF()) toMark.insert(p.right.symbol());
    }
    const std::set<OSSym> taken = symbolsOf(r);
    auto marked = createOSDPs(counter, sortMap, taken, toMark);
    std::map<OSSym, OSSym> marking;
    {
        auto it = marked.begin();
        for (const auto& f : toMark) marking.emplace(f, *it++);
    }
    PRules pairs;
    for (const auto& p : raw) pairs.insert(PRule{applyToHead(marking, p.left), applyToHead(marking, p.right)});

    std::set<trs::Sort> pairSorts = sorts;
    pairSorts.insert(pairSort);
    int vertices = static_cast<int>(pairSorts.size());
    for (const auto& s : pairSorts) vertices = std::max<std::int64_t>(vertices, s.tid + 1);
    std::vector<support::Edge> edges;
    if (cls == DPClass::OrderSorted) {
        edges = getOSPrec(r).edges();
        vertices = std::max(vertices, getOSPrec(r).vertexCount());
    }
    OSPlainTRS out = r;
    out = trs::setOSSorts(std::move(pairSorts), std::move(out));
    out = trs::setOSPrec(support::Graph(vertices, edges), std::move(out));
    out = trs::setTRSDSymbols(std::set<OSSym>(marked.begin(), marked.end()), out);
    out = trs::setTRSCSymbols(taken, out);
    out = trs::setTRSRels(std::set<OSSym>{relation}, out);
    out = trs::setTRSRules(std::move(pairs), std::move(out));
    out = trs::setTRSLabel(trs::TRSLabel::PAIRS, std::move(out));
    return out;
}

support::Doc pPrintDPStep(const OSPlainTRS& r, const OSPlainTRS& pairs, DPClass cls) {
    using support::text;
    return text(cls == DPClass::OrderSorted ? "\n\nOrder-Sorted Dependency Pairs Processor:"
                                            : "\n\nDependency Pairs Processor:") +
           text("\n-> Pairs:\n ") + framework::pPrintSet(getTRSRules(pairs)) + text("\n-> Rules:\n ") +
           framework::pPrintSet(getTRSRules(r));
}

}  // namespace corvane

framework::Proof<corvane::DPProblem> framework::Processor<corvane::DPProcessor, corvane::RewProblem>::apply(
    const corvane::DPProcessor&, const corvane::RewProblem& p) {
    using namespace corvane;
    DPProblem out{p.scheme, p.R, dependencyPairSystem(p.R, DPClass::Plain)};
    SomeInfo info(DPProcInfo<DPProblem>{out},
                  [](const DPProcInfo<DPProblem>& i) { return pPrintDPStep(i.outProblem.R, i.outProblem.P, DPClass::Plain); });
    return singleP(std::move(info), p, std::move(out));
}
