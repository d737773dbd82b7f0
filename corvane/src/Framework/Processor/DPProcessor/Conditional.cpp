/*
 * Splits a conditional rewriting problem into one or two dependency pair problems.
 * conditionalPairs collects horizontal pairs from right-hand sides, vertical pairs from the left
 * sides of reachability conditions, and the horizontal pairs that vertical ones can lead to.
 * conditionalProblems marks their roots with one shared map and packs them into P and Q systems:
 * horizontal pairs with an empty Q, then, unless the property is plain termination, vertical pairs
 * with the reachable ones as Q. The processor entry reports the outcome, or gives up when a rule
 * has a variable on the left.
 */
#include "corvane/Framework/Processor/DPProcessor/Conditional.hpp"

#include <algorithm>
#include <unordered_set>

namespace corvane {

namespace {

// Every subterm of t rooted by a defined symbol, t included, each once; iterative for deep terms.
template <class Fn>
void forEachDefinedSubterm(const std::set<OSSym>& defined, const PTerm& t, Fn&& visit) {
    // Equal subterms are visited once, but the visitor receives the node inside t and not the copy
    // held in seen; belowLeft compares addresses and depends on this.
    std::unordered_set<PTerm> seen;
    std::vector<const PTerm*> stack{&t};
    while (!stack.empty()) {
        const PTerm* u = stack.back();
        stack.pop_back();
        if (!u->isF()) continue;
        if (defined.contains(u->symbol()) && seen.insert(*u).second) visit(*u);
        for (const auto& a : u->args()) stack.push_back(&a);
    }
}

// The defined-rooted proper subterms of a left-hand side.
std::unordered_set<PTerm> belowLeft(const std::set<OSSym>& defined, const PTerm& l) {
    std::unordered_set<PTerm> below;
    forEachDefinedSubterm(defined, l, [&](const PTerm& u) {
        if (&u != &l) below.insert(u);
    });
    below.erase(l);
    return below;
}

}  // namespace

// For f(x) -> g(x) under the condition h(x) -> y, with f, g and h defined, the horizontal pair is
// f(x) -> g(x) with that condition, and the vertical pair is f(x) -> h(x) with none. A subterm
// already found strictly below the left-hand side gives no pair of either kind.
ConditionalPairs conditionalPairs(const OSPlainCTRS& r) {
    const auto& defined = getTRSDSymbols(r);
    ConditionalPairs out;
    for (const auto& rule : getCTRSRules(r)) {
        const PTerm& l = rule.rule.left;
        const auto below = belowLeft(defined, l);
        forEachDefinedSubterm(defined, rule.rule.right, [&](const PTerm& u) {
            if (!below.contains(u)) out.horizontal.insert(PCRule{{l, u}, rule.conds});
        });
        for (std::size_t i = 0; i < rule.conds.size(); ++i) {
            // Conditions of another kind yield no vertical pair, yet they are still carried along
            // in the prefix of later ones.
            if (rule.conds[i].kind != trs::CondKind::Reach) continue;
            // A vertical pair keeps just the conditions ahead of its own: at i = 2 these are
            // conditions 0 and 1, at i = 0 there are none.
            std::vector<trs::Cond<PTerm>> before(rule.conds.begin(), rule.conds.begin() + static_cast<std::ptrdiff_t>(i));
            forEachDefinedSubterm(defined, rule.conds[i].left, [&](const PTerm& u) {
                if (!below.contains(u)) out.vertical.insert(PCRule{{l, u}, before});
            });
        }
    }
    if (out.vertical.empty()) return out;

    // The horizontal pairs a vertical pair can lead to: those whose left root is reachable
    // from the root of its right-hand side, a root leading to the roots of the right-hand
    // sides of its pairs. Worked out once over the roots, so the cost is linear in H.
    std::map<OSSym, std::vector<const PCRule*>> byRoot;
    // The map points into out.horizontal, so that set must not change until the search below is
    // over.
    for (const auto& h : out.horizontal)
        if (h.rule.left.isF()) byRoot[h.rule.left.symbol()].push_back(&h);
    std::set<OSSym> reached;
    std::vector<OSSym> todo;
    for (const auto& v : out.vertical)
        if (reached.insert(v.rule.right.symbol()).second) todo.push_back(v.rule.right.symbol());
    while (!todo.empty()) {
        OSSym f = todo.back();
        todo.pop_back();
        auto it = byRoot.find(f);
        if (it == byRoot.end()) continue;
        for (const PCRule* h : it->second) {
            out.reachable.insert(*h);
            if (reached.insert(h->rule.right.symbol()).second) todo.push_back(h->rule.right.symbol());
        }
    }
    return out;
}

namespace {

std::set<OSSym> symbolsOf(const OSPlainCTRS& r) {
    std::set<OSSym> out = getTRSDSymbols(r);
    out.insert(getTRSCSymbols(r).begin(), getTRSCSymbols(r).end());
    return out;
}

PCRules marked(const std::map<OSSym, OSSym>& marking, const PCRules& pairs) {
    PCRules out;
    for (const auto& p : pairs)
        out.insert(PCRule{{applyToHead(marking, p.rule.left), applyToHead(marking, p.rule.right)}, p.conds});
    return out;
}

}  // namespace

// Returns nothing when some rule has a variable left-hand side; otherwise the number of problems
// depends on the property alone, one for Termination and two for the rest.
std::optional<std::vector<CDPProblem>> conditionalProblems(const CRewProblem& p) {
    const OSPlainCTRS& r = p.R;
    // This test has to come first, because the marking step reads the left roots without checking
    // for variables.
    for (const auto& rule : getCTRSRules(r))
        if (!rule.rule.left.isF()) return std::nullopt;
    const bool both = p.property != TProperty::Termination;
    ConditionalPairs pairs = conditionalPairs(r);

    // The pair sort follows the greatest sort and takes its properties.
    const auto& sorts = getOSSorts(r);
    const PairSorts pairSide = pairSorts(sorts);
    const trs::Sort& pairSort = pairSide.pairSort;
    const SortMap& sortMap = pairSide.sortMap;

    // The two relations, then the marked symbols, numbered after every symbol of R.
    support::Counter counter = symbolCounterAfter(r);
    OSSym pRelation, qRelation;
    // With no relation in R to serve as a template, both are built by hand with an empty list of
    // declarations.
    if (getTRSRels(r).empty()) {
        pRelation = OSSym{trs::IdFTRS{trs::getInt(counter), "_->P_", 2}, {}};
        qRelation = OSSym{trs::IdFTRS{trs::getInt(counter), "_->Q_", 2}, {}};
    } else {
        const std::vector<trs::ExtraProperty> props{trs::ExtraProperty::MP(std::nullopt)};
        auto rels = trs::createRels(counter, *getTRSRels(r).rbegin(), {{"_->P_", props}, {"_->Q_", props}});
        pRelation = rels[0];
        qRelation = rels[1];
    }
    pRelation = updateFInSort(sortMap, pRelation);
    qRelation = updateFInSort(sortMap, qRelation);

    std::set<OSSym> toMark;
    // The reachable pairs need no scan of their own, being a subset of the horizontal ones.
    for (const auto* set : {&pairs.horizontal, &pairs.vertical})
        for (const auto& q : *set) {
            toMark.insert(q.rule.left.symbol());
            toMark.insert(q.rule.right.symbol());
        }
    const std::set<OSSym> taken = symbolsOf(r);
    auto markedSymbols = createOSDPs(counter, sortMap, taken, toMark, getTRSVariables(r));
    std::map<OSSym, OSSym> marking;
    {
        // Pairs the symbols by position, so markedSymbols must match toMark in size and order.
        auto it = markedSymbols.begin();
        for (const auto& f : toMark) marking.emplace(f, *it++);
    }

    std::set<trs::Sort> allSorts = sorts;
    allSorts.insert(pairSort);
    int vertices = static_cast<int>(allSorts.size());
    for (const auto& s : allSorts) vertices = std::max<std::int64_t>(vertices, s.tid + 1);
    OSPlainCTRS base = r;
    base = trs::setOSSorts(std::move(allSorts), std::move(base));
    base = trs::setOSPrec(support::Graph(vertices, std::vector<support::Edge>{}), std::move(base));
    base = trs::setTRSDSymbols(std::set<OSSym>(markedSymbols.begin(), markedSymbols.end()), base);
    base = trs::setTRSCSymbols(taken, base);
    // The P and Q frames share everything but their relation and label.
    const OSPlainCTRS pBase = trs::setTRSLabel(trs::TRSLabel::PAIRS, trs::setTRSRels(std::set<OSSym>{pRelation}, base));
    const OSPlainCTRS qBase = trs::setTRSLabel(trs::TRSLabel::QPAIRS, trs::setTRSRels(std::set<OSSym>{qRelation}, base));
    auto pSystem = [&](PCRules rules) { return trs::setCTRSRules(std::move(rules), pBase); };
    auto qSystem = [&](PCRules rules) { return trs::setCTRSRules(std::move(rules), qBase); };

    const OSPlainCTRS ri = trs::setCTRSRules(PCRules{}, r);
    std::vector<CDPProblem> out;
    out.push_back(CDPProblem{p.scheme, r, ri, pSystem(marked(marking, pairs.horizontal)), qSystem({})});
    // The second problem is added even when there are no vertical pairs, so the caller can rely on
    // the count.
    if (both)
        out.push_back(CDPProblem{p.scheme, r, ri, pSystem(marked(marking, pairs.vertical)),
                                 qSystem(marked(marking, pairs.reachable))});
    return out;
}

namespace {

// The pairs, the Q pairs and the rules of one produced problem, without a title.
support::Doc pPrintProblem(const CDPProblem& q) {
    using support::text;
    return text("\n-> Pairs:\n ") + framework::pPrintSet(getCTRSRules(q.P)) + text("\n-> QPairs:\n ") +
           framework::pPrintSet(getCTRSRules(q.Q)) + text("\n-> Rules:\n ") + framework::pPrintSet(getCTRSRules(q.R));
}

}  // namespace

support::Doc pPrint(const CDPDontKnow& i) {
    using support::text;
    return text("\n\n2D Dependency Pair Processor Failed.") + text("\n-> The rule ") + pPrint(i.rule) +
           text(" has a variable left-hand side.");
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(DPProcessor, CRewProblem) {
    using namespace corvane;
    auto problems = conditionalProblems(problem);
    if (!problems) {
        const auto& rules = getCTRSRules(problem.R);
        // A missing result means that such a rule exists, so the search finds one and the iterator
        // can be dereferenced.
        auto variableLeft = std::find_if(rules.begin(), rules.end(), [](const PCRule& r) { return !r.rule.left.isF(); });
        return framework::dontKnow<Output>(CDPDontKnow{problem, *variableLeft}, problem);
    }
    if (problems->size() == 1) {
        framework::SomeInfo info(DPProcInfo<CDPProblem>{problems->front()},
                                 [](const DPProcInfo<CDPProblem>& i) { return pPrintProblem(i.outProblem); });
        return framework::singleP(std::move(info), problem, std::move(problems->front()));
    }
    // Exactly two problems remain here, which makes the indices 0 and 1 valid; the report copies
    // them before the vector is moved into the proof.
    framework::SomeInfo info(DPProcsInfo<CDPProblem>{*problems}, [](const DPProcsInfo<CDPProblem>& i) {
        using support::text;
        return text("\n\n2D Dependency Pair Processor:") + text("\n\nConditional Termination Problem 1:") +
               pPrintProblem(i.outProblems[0]) + text("\n\nConditional Termination Problem 2:") +
               pPrintProblem(i.outProblems[1]);
    });
    return framework::andP(std::move(info), problem, std::move(*problems));
}
