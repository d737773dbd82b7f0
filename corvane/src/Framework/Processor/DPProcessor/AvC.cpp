/*
 * Builds a dependency pair problem from a rewriting system whose binary symbols may be
 * associative, commutative or both. getExtRules supplies the extra rules that associativity calls
 * for, and avcDependencyPairs draws its pairs from these together with the rules of R. The same
 * function derives axioms and S-rules from the attributes, marks the roots of pairs, axioms and
 * S-rules through one shared map, and keeps an unmarked set of the axioms beside the marked one.
 * The processor entry at the end wraps the result with its printed report.
 */
#include "corvane/Framework/Processor/DPProcessor/AvC.hpp"

#include <algorithm>

#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"
#include "corvane/Framework/Processor/Shared/PairTransformations.hpp"

namespace corvane {

namespace {

using trs::AvC;

bool associative(AvC a) { return a == AvC::A || a == AvC::AC; }

ATerm app(const OSAvCSym& f, ATerm a, ATerm b) { return ATerm::F(f, {std::move(a), std::move(b)}); }

// The symbols of R, defined and constructors, ascending.
std::set<OSAvCSym> symbolsOf(const OSAvCTRS& r) { return getTRSSymbols(r); }

// An attributed symbol has two arguments; the readers see to it, and a system built otherwise
// is refused rather than given axioms of another arity.
void checkBinary(const OSAvCSym& f) {
    if (getFArity(f) != 2)
        support::fatal(avcDPModule, "The symbol " + getName(f) + " has an equational attribute but " +
                                        std::to_string(getFArity(f)) + " arguments.");
}

}  // namespace

// Returns just the added rules; the caller joins them with those of R. For an associative f and a
// rule f(a,b) -> c they are f(f(a,b),x) -> f(c,x), f(x,f(a,b)) -> f(x,c) and f(y,f(f(a,b),x)) ->
// f(y,f(c,x)). Neither x nor y may occur in R, or the added context would be tied to a variable of
// the rule.
ARules getExtRules(const OSVar& x, const OSVar& y, const OSAvCTRS& r) {
    const ATerm vx = ATerm::V(x), vy = ATerm::V(y);
    ARules out;
    for (const auto& rule : getTRSRules(r)) {
        if (!rule.left.isF())
            support::fatal(avcDPModule, "The rule " + support::render(pPrint(rule)) + " has a variable left-hand side.");
        const OSAvCSym& f = rule.left.symbol();
        const AvC a = getFTheory(f);
        if (!associative(a)) continue;
        checkBinary(f);
        out.insert(ARule{app(f, rule.left, vx), app(f, rule.right, vx)});
        // With commutativity the context on the left is the one on the right with its arguments
        // swapped, so the first rule is enough.
        if (a == AvC::AC) continue;
        out.insert(ARule{app(f, vx, rule.left), app(f, vx, rule.right)});
        out.insert(ARule{app(f, vy, app(f, rule.left, vx)), app(f, vy, app(f, rule.right, vx))});
    }
    return out;
}

AvCDPProblem avcDependencyPairs(const AvCRewProblem& p) {
    const OSAvCTRS& r = p.R;
    const auto& defined = getTRSDSymbols(r);
    const auto& variables = getTRSVariables(r);

    // x, y and z: fresh copies of the greatest variable (identifiers 0, 1, 2 without one).
    auto top = greatestId(variables);
    // With a greatest identifier of 7 the new variables get 8, 9 and 10, so they clash with none
    // of R.
    support::Counter varCounter(top ? *top + 1 : 0);
    const OSVar templ = variables.empty() ? OSVar{trs::IdVTRS{0, std::nullopt}, trs::Sort{}} : *variables.rbegin();
    const auto xyz = createVars(varCounter, templ, 3);
    const ATerm x = ATerm::V(xyz[0]), y = ATerm::V(xyz[1]), z = ATerm::V(xyz[2]);

    // The axioms and the S-rules of the attributed symbols.
    ARules axioms, sRules;
    for (const auto& f : symbolsOf(r)) {
        const AvC a = getFTheory(f);
        if (a == AvC::E0) continue;
        checkBinary(f);
        if (associative(a)) {
            axioms.insert(ARule{app(f, app(f, x, y), z), app(f, x, app(f, y, z))});
            // Each S-rule drops one outer argument: f(f(x,y),z) gives up z and f(x,f(y,z)) gives
            // up x. A symbol that is commutative but not associative gets an axiom and no S-rule.
            sRules.insert(ARule{app(f, app(f, x, y), z), app(f, x, y)});
            sRules.insert(ARule{app(f, x, app(f, y, z)), app(f, y, z)});
        }
        if (a == AvC::C || a == AvC::AC) axioms.insert(ARule{app(f, x, y), app(f, y, x)});
    }

    // The candidate pairs of R and of its extension rules: a defined-rooted subterm of the
    // right-hand side that is no variant of a proper defined-rooted subterm of the left.
    ARules rules = getTRSRules(r);
    // The call also stops on a variable left-hand side, so the left roots read further down exist.
    for (auto& e : getExtRules(xyz[0], xyz[1], r)) rules.insert(std::move(e));
    ARules candidates;
    for (const auto& rule : rules) {
        auto below = trs::dSubterms(defined, rule.left);
        // Only proper subterms block a pair, so a right-hand side that repeats the whole left
        // still gives one. For f(g(x)) -> c(f(x),g(x)) with f and g defined, f(x) becomes a pair
        // and g(x) is dropped.
        below.erase(rule.left);
        for (const auto& t : trs::dSubterms(defined, rule.right)) {
            bool variant = false;
            for (const auto& s : below)
                if ((variant = equalUpToCommutation(s, t))) break;
            if (!variant) candidates.insert(ARule{rule.left, t});
        }
    }

    // The pair sort, after the greatest sort and with its properties; every sort but "Bool"
    // maps to it.
    const auto& sorts = getOSSorts(r);
    const PairSorts pairSide = pairSorts(sorts);
    const trs::Sort& pairSort = pairSide.pairSort;
    const SortMap& sortMap = pairSide.sortMap;

    // The three relations, then the marked symbols, numbered after every symbol of R.
    support::Counter counter = symbolCounterAfter(r);
    std::set<OSAvCSym> fRelation, pRelation, sRelation;
    // Without a relation in R there is no template to copy, and the three sets stay empty.
    if (!getTRSRels(r).empty()) {
        const std::vector<trs::ExtraProperty> props{trs::ExtraProperty::MP(std::nullopt)};
        auto rels = trs::createRels(counter, *getTRSRels(r).rbegin(), {{"_=F_", props}, {"_->P_", props}, {"_->S_", props}});
        fRelation.insert(updateFInSort(sortMap, rels[0]));
        pRelation.insert(updateFInSort(sortMap, rels[1]));
        sRelation.insert(updateFInSort(sortMap, rels[2]));
    }

    std::set<OSAvCSym> toMark;
    for (const auto* set : {&sRules, &candidates, &axioms})
        for (const auto& rule : *set) {
            toMark.insert(rule.left.symbol());
            if (rule.right.isF()) toMark.insert(rule.right.symbol());
        }
    const std::set<OSAvCSym> taken = symbolsOf(r);
    auto markedSymbols = createOSDPs(counter, sortMap, taken, toMark, getTRSVariables(r));
    std::map<OSAvCSym, OSAvCSym> marking;
    {
        // The two sets are walked in step, which needs markedSymbols to hold one symbol for each
        // of toMark, in the same order.
        auto it = markedSymbols.begin();
        for (const auto& f : toMark) marking.emplace(f, *it++);
    }
    auto marked = [&](const ARules& set) {
        ARules out;
        for (const auto& rule : set) out.insert(ARule{applyToHead(marking, rule.left), applyToHead(marking, rule.right)});
        return out;
    };

    // The frame of F, P and S'.
    std::set<trs::Sort> allSorts = sorts;
    allSorts.insert(pairSort);
    int vertices = static_cast<int>(allSorts.size());
    // The greatest tid needs a vertex even when identifiers have gaps: tids 0, 1 and 5 give 6
    // vertices, not 3.
    for (const auto& s : allSorts) vertices = std::max<std::int64_t>(vertices, s.tid + 1);
    auto withXYZ = variables;
    withXYZ.insert(xyz.begin(), xyz.end());
    OSAvCTRS base = r;
    base = trs::setOSSorts(std::move(allSorts), std::move(base));
    base = trs::setOSPrec(support::Graph(vertices, std::vector<support::Edge>{}), std::move(base));
    base = trs::setTRSDSymbols(std::set<OSAvCSym>(markedSymbols.begin(), markedSymbols.end()), base);
    // The symbols of R, defined ones included, count as constructors in the pair systems; the
    // marked ones are the defined symbols there.
    base = trs::setTRSCSymbols(taken, base);
    base = trs::setTRSVariables(std::move(withXYZ), std::move(base));
    auto system = [&](const std::set<OSAvCSym>& relation, ARules set, trs::TRSLabel label) {
        OSAvCTRS s = trs::setTRSRels(relation, base);
        s = trs::setTRSRules(std::move(set), std::move(s));
        return trs::setTRSLabel(label, std::move(s));
    };

    std::set<OSAvCSym> eRelation;
    for (const auto& rel : getTRSRels(r))
        if (getName(rel) == "_=E_") eRelation.insert(rel);
    // E starts from r, not base, so it keeps the sorts and symbols of R and its axioms stay
    // unmarked.
    OSAvCTRS e = trs::setTRSRels(eRelation, r);
    e = trs::setTRSRules(axioms, std::move(e));
    e = trs::setTRSLabel(trs::TRSLabel::EAXIOMS, std::move(e));

    return AvCDPProblem{p.scheme,
                        trs::Axioms<OSAvCTRS>{system(fRelation, marked(axioms), trs::TRSLabel::FAXIOMS)},
                        system(pRelation, marked(candidates), trs::TRSLabel::PAIRS),
                        trs::Axioms<OSAvCTRS>{std::move(e)},
                        r,
                        system(sRelation, marked(sRules), trs::TRSLabel::SRULES)};
}

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(DPProcessor, AvCRewProblem) {
    using namespace corvane;
    const AvCRewProblem& p = problem;
    AvCDPProblem out = avcDependencyPairs(p);
    // The report gets its own copy of out, because the result below takes out by move.
    framework::SomeInfo info(DPProcInfo<AvCDPProblem>{out}, [](const DPProcInfo<AvCDPProblem>& i) {
        // The variables of the axioms are the step's own.
        const AvCDPProblem& q = i.outProblem;
        return support::text("\n\nDependency Pairs Processor:") +
               pPrintVariablesOutside(getTRSVariables(q.R), getTRSRules(q.F.axioms), getTRSRules(q.P),
                                      getTRSRules(q.E.axioms), getTRSRules(q.SPrime)) +
               pPrintAvCSystems(q);
    });
    return framework::singleP(std::move(info), p, std::move(out));
}
