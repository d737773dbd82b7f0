#include "corvane/Framework/Processor/DPProcessor/ContextSensitive.hpp"

#include <algorithm>

#include "corvane/Framework/Processor/Shared/PairTransformations.hpp"
#include "trs/Narrowing.hpp"

namespace corvane {

namespace {

// The unhiding rules before marking: the hidden-term rules t -> s (s a defined-rooted replacing
// subterm of a hidden term t that may start a chain), closed under the hole rules (a context
// of a hidden term around a variable that a rule brings to a replacing position, which gives
// up the term in the hole), and t -> t for every defined-rooted term t below a non-replacing
// position of a right-hand side, at any depth, that may start a chain. A collapsing pair binds
// its variable to whatever its left-hand side finds at a non-replacing position, which may lie
// anywhere inside an instance of a hidden term; these last rules, with the projections, let it
// reach every hidden term from there. None past the limit.
std::optional<CSRules> unhidingRules(const OSCSTRS& r, const OSVar& hole) {
    const auto& defined = getTRSDSymbols(r);
    CSRules holeRules, hidden;
    for (const auto& rule : getTRSRules(r)) {
        const auto leftMu = trs::muVars(rule.left);
        for (const auto& t : trs::hMaxSubterms(rule.right)) {
            for (const auto& s : trs::dmuSubterms(defined, t))
                if (trs::muNarrows(r, s)) hidden.insert(CSRule{t, s});
            if (t.isV()) continue;
            for (const auto& x : trs::muVars(t)) {
                if (leftMu.contains(x)) continue;
                for (const auto& p : trs::posMuSubterm(CSTerm::V(x), trs::Position{}, t))
                    holeRules.insert(CSRule{trs::replace(CSTerm::V(hole), p, t), CSTerm::V(hole)});
            }
        }
    }
    CSRules all = hidden, added = hidden;
    while (!added.empty()) {
        OSCSTRS current = trs::setTRSRules(all, r);
        support::Counter counter(variablesAbove<OSCSTRS>({&current}));
        std::vector<CSRule> copies;
        for (const auto& c : holeRules) copies.push_back(trs::freshRule(counter, c));
        CSRules next;
        for (const auto& [a, b] : added) {
            for (const auto& [c, h] : copies) {
                auto sigma = trs::mgu(a, c);
                if (!sigma) continue;
                CSTerm up = trs::applySigma(*sigma, h);
                if (up.isV()) continue;
                CSTerm below = trs::applySigma(*sigma, b);
                if (!trs::dmuSubterms(defined, up).contains(below)) continue;
                CSRule rule{up, below};
                if (!all.contains(rule)) next.insert(std::move(rule));
            }
        }
        if (all.size() + next.size() > unhidingRulesLimit) return std::nullopt;
        all.insert(next.begin(), next.end());
        added = std::move(next);
    }
    CSRules kept;
    for (const auto& rule : all)
        if (trs::muNarrows(r, rule.right)) kept.insert(rule);
    for (const auto& rule : getTRSRules(r))
        for (const auto& t : trs::hdSubterms(defined, rule.right))
            if (trs::muNarrows(r, t)) kept.insert(CSRule{t, t});
    return kept;
}

// The projections f(x1,...,xn) -> xi for every symbol f that hides its replacing argument i:
// f stands below a non-replacing position of a right-hand side with, at argument i, a
// defined symbol at a replacing position or a variable the left-hand side holds at none. From
// the term a collapsing pair binds they lead through the replacing arguments of such
// contexts down to a hidden term. The variables xi are the given ones, the first n of them.
CSRules projectionRules(const OSCSTRS& r, const std::vector<OSVar>& xs) {
    const auto& defined = getTRSDSymbols(r);
    std::set<std::pair<OSCSSym, std::int64_t>> hides;
    for (const auto& rule : getTRSRules(r)) {
        const auto leftMu = trs::muVars(rule.left);
        for (const auto& t : trs::hSubterms(rule.right))
            for (std::int64_t i : getFMu(t.symbol())) {
                const CSTerm& a = t.args()[static_cast<std::size_t>(i - 1)];
                bool opens = !trs::dmuSubterms(defined, a).empty();
                for (const auto& x : trs::muVars(a)) opens = opens || !leftMu.contains(x);
                if (opens) hides.emplace(t.symbol(), i);
            }
    }
    CSRules out;
    for (const auto& [f, i] : hides) {
        const std::size_t n = static_cast<std::size_t>(trs::getFArity(f));
        std::vector<CSTerm> args;
        for (std::size_t k = 0; k < n; ++k) args.push_back(CSTerm::V(xs[k]));
        out.insert(CSRule{CSTerm::F(f, std::move(args)), CSTerm::V(xs[static_cast<std::size_t>(i - 1)])});
    }
    return out;
}

// The greatest arity among the symbols of the rules of r.
std::size_t greatestArity(const OSCSTRS& r) {
    std::size_t n = 0;
    for (const auto& rule : getTRSRules(r))
        for (const auto* side : {&rule.left, &rule.right})
            for (const auto& f : trs::symbols(*side)) n = std::max(n, static_cast<std::size_t>(trs::getFArity(f)));
    return n;
}

}  // namespace

std::optional<CSPairSystems> csDependencyPairs(const OSCSTRS& r, bool innermost) {
    const auto& defined = getTRSDSymbols(r);
    MuRedexFinder<OSCSTRS> finder(r);

    // Marked pairs (unmarked yet) and collapsing pairs.
    CSRules marked, collapsing;
    for (const auto& rule : getTRSRules(r)) {
        if (!rule.left.isF())
            support::fatal(csDPModule, "The rule " + support::render(pPrint(rule)) + " has a variable left-hand side.");
        for (const auto& x : trs::migratings(rule)) collapsing.insert(CSRule{rule.left, CSTerm::V(x)});
        if (innermost && !finder.noRedexAsProperMuSubterm(rule.left)) continue;
        auto below = trs::dmuSubterms(defined, rule.left);
        below.erase(rule.left);
        for (const auto& s : trs::dmuSubterms(defined, rule.right))
            if (!below.contains(s) && trs::muNarrows(r, s)) marked.insert(CSRule{rule.left, s});
    }

    // The hole variable: a fresh copy of the greatest variable of R.
    const auto& variables = getTRSVariables(r);
    auto top = greatestId(variables);
    support::Counter holeCounter(top ? *top + 1 : 0);
    const OSVar templ = variables.empty() ? OSVar{trs::IdVTRS{0, std::nullopt}, trs::Sort{}} : *variables.rbegin();
    const OSVar hole = createVars(holeCounter, templ, 1).front();

    CSRules unhiding, projections;
    std::vector<OSVar> projectionVars;
    if (!collapsing.empty()) {
        auto rules = unhidingRules(r, hole);
        if (!rules) return std::nullopt;
        unhiding = std::move(*rules);
        projectionVars = createVars(holeCounter, templ, greatestArity(r));
        projections = projectionRules(r, projectionVars);
    }

    // The pair sort, after the greatest sort of R and with its properties.
    const auto& sorts = getOSSorts(r);
    const PairSorts pairSide = pairSorts(sorts);
    const trs::Sort& pairSort = pairSide.pairSort;
    const SortMap& sortMap = pairSide.sortMap;

    // The two relations, then the marked symbols, numbered after every symbol of R.
    support::Counter counter = symbolCounterAfter(r);
    std::set<OSCSSym> pairRelation, unhidingRelation;
    if (!getTRSRels(r).empty()) {
        const std::vector<trs::ExtraProperty> props{trs::ExtraProperty::MP(std::nullopt)};
        // The greatest relation over a sort with a marked version: a module whose sorts all
        // come before "Bool" has its relation over Bool greatest, which has none.
        const auto& rels0 = getTRSRels(r);
        auto templ = std::find_if(rels0.rbegin(), rels0.rend(), [&](const OSCSSym& f) {
            const auto& decls = getFSorts(f);
            return !decls.empty() && !decls.front().finsorts.empty() && sortMap.contains(decls.front().finsorts.front());
        });
        auto rels = trs::createRels(counter, templ == rels0.rend() ? *rels0.rbegin() : *templ,
                                    {{"_->P_", props}, {"_->S_", props}});
        pairRelation.insert(updateCSFInSort(sortMap, rels[0]));
        unhidingRelation.insert(updateCSFInSort(sortMap, rels[1]));
    }

    std::set<OSCSSym> toMark;
    for (const auto& p : marked) {
        toMark.insert(p.left.symbol());
        toMark.insert(p.right.symbol());
    }
    for (const auto& p : collapsing) toMark.insert(p.left.symbol());
    for (const auto& u : unhiding) toMark.insert(u.right.symbol());
    const std::set<OSCSSym> taken = getTRSSymbols(r);
    auto markedSymbols = createOSDPs(counter, sortMap, taken, toMark, getTRSVariables(r));
    std::map<OSCSSym, OSCSSym> marking;
    {
        auto it = markedSymbols.begin();
        for (const auto& f : toMark) marking.emplace(f, *it++);
    }
    CSRules pairs, unhidingMarked;
    for (const auto* set : {&marked, &collapsing})
        for (const auto& p : *set) pairs.insert(CSRule{applyToHead(marking, p.left), applyToHead(marking, p.right)});
    for (const auto& u : unhiding) unhidingMarked.insert(CSRule{u.left, applyToHead(marking, u.right)});
    unhidingMarked.insert(projections.begin(), projections.end());

    std::set<trs::Sort> allSorts = sorts;
    allSorts.insert(pairSort);
    int vertices = static_cast<int>(allSorts.size());
    for (const auto& s : allSorts) vertices = std::max<std::int64_t>(vertices, s.tid + 1);
    OSCSTRS base = r;
    base = trs::setOSSorts(std::move(allSorts), std::move(base));
    base = trs::setOSPrec(support::Graph(vertices, std::vector<support::Edge>{}), std::move(base));
    base = trs::setTRSDSymbols(std::set<OSCSSym>(markedSymbols.begin(), markedSymbols.end()), base);
    base = trs::setTRSCSymbols(taken, base);

    OSCSTRS p = trs::setTRSRels(pairRelation, base);
    p = trs::setTRSRules(std::move(pairs), std::move(p));
    p = trs::setTRSLabel(trs::TRSLabel::PAIRS, std::move(p));

    auto withHole = variables;
    withHole.insert(hole);
    for (const auto& x : projectionVars)
        if (std::any_of(projections.begin(), projections.end(), [&](const CSRule& u) { return trs::vars(u.left).contains(x); }))
            withHole.insert(x);
    OSCSTRS s = trs::setTRSRels(unhidingRelation, base);
    s = trs::setTRSVariables(std::move(withHole), std::move(s));
    s = trs::setTRSRules(std::move(unhidingMarked), std::move(s));
    s = trs::setTRSLabel(trs::TRSLabel::UNHRULES, std::move(s));
    return CSPairSystems{std::move(p), std::move(s)};
}

namespace {

template <class Out, class In>
framework::Proof<Out> csDPStep(const In& p, bool innermost) {
    auto systems = csDependencyPairs(p.R, innermost);
    if (!systems)
        return framework::dontKnow<Out>(framework::SomeInfo(DPDontKnow<In>{p}, [](const DPDontKnow<In>&) {
                                            return support::text("\n\nDependency Pairs Processor Failed");
                                        }),
                                        p);
    Out out{p.scheme, p.R, std::move(systems->pairs), std::move(systems->unhiding)};
    framework::SomeInfo info(DPProcInfo<Out>{out}, [](const DPProcInfo<Out>& i) {
        using support::text;
        // The hole and projection variables are the step's own.
        return text("\n\nDependency Pairs Processor:") +
               pPrintVariablesOutside(getTRSVariables(i.outProblem.R), getTRSRules(i.outProblem.P),
                                      getTRSRules(i.outProblem.S)) +
               text("\n-> Pairs:\n ") +
               framework::pPrintSet(getTRSRules(i.outProblem.P)) + text("\n-> Rules:\n ") +
               framework::pPrintSet(getTRSRules(i.outProblem.R)) + text("\n-> Unhiding Rules:\n ") +
               framework::pPrintSet(getTRSRules(i.outProblem.S));
    });
    return framework::singleP(std::move(info), p, std::move(out));
}

}  // namespace

}  // namespace corvane

CORVANE_PROCESSOR_APPLY(DPProcessor, CSRewProblem) {
    return corvane::csDPStep<corvane::CSDPProblem>(problem, false);
}

CORVANE_PROCESSOR_APPLY(DPProcessor, ICSRewProblem) {
    return corvane::csDPStep<corvane::ICSDPProblem>(problem, true);
}
