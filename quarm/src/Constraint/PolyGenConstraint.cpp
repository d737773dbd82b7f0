#include "quarm/Constraint/PolyGenConstraint.hpp"

#include <memory>

#include "constraint/CNFCodeConstraints.hpp"
#include "support/Fatal.hpp"
#include "support/Stack.hpp"

namespace quarm {

namespace {

using L = PolyLang;
using E = Entry<L>;
using constraint::Poly;

PolyCons normalize(const PolyCons& c) {
    using K = PolyCons::Kind;
    switch (c.kind()) {
    case K::CTrue:
    case K::CFalse: return c;
    case K::CNot: return constraint::not_(normalize(c.operand()));
    case K::CAnd: return constraint::and_(normalize(c.left()), normalize(c.right()));
    case K::COr: return constraint::or_(normalize(c.left()), normalize(c.right()));
    case K::CForAll: return PolyCons::CForAll(c.vars(), normalize(c.body()));
    default: {
        Poly d = constraint::simplify(c.lhs() + constraint::negate(c.rhs()));
        if (c.is(K::CGeq)) return PolyCons::CGeq(d, constraint::nat(0));
        if (c.is(K::CGr)) return PolyCons::CGr(d, constraint::nat(0));
        return PolyCons::CEq(d, constraint::nat(0));
    }
    }
}

struct Inputs {
    GenSystem system;
    Interpretation settings;
    GenFormula property;
    SortDomainTable sortDomain;
    ConvexDomainMap<L> convexDomain;
    FunTable<L, GenSymbol> funs;
    PredTable<L, GenSymbol> preds;
    std::set<trs::Sort> sorts, top;
    std::set<GenSymbol> predicates, interpreted;

    GoalContext<L, GenSymbol> ctx() const { return {funs, top, sorts, getOSPrec(system), sortDomain, convexDomain, preds}; }
    std::vector<trs::Sort> domainSorts() const {
        std::vector<trs::Sort> out;
        for (const auto& s : sorts)
            if (s.tname != "Bool" && s.tname != "Int" && s.tname != "Nat") out.push_back(s);
        return out;
    }
};

PolyCons conjoinConditional(const std::vector<E>& entries) {
    VarSet<L> all;
    for (const auto& e : entries) all.insert(e.first.begin(), e.first.end());
    PolyCons out = PolyCons::CTrue();
    for (const auto& [vs, pc] : entries) out = constraint::and_(out, constraint::addCondition(all, pc.first, pc.second));
    return out;
}

// The goal entry of a formula, its constraint in clause form, made conditional.
PolyCons formulaConstraint(const Inputs& in, const GenFormula& f) {
    auto [vs, pc] = genGoalDomain<L>(in.ctx(), f);
    PolyCons k = constraint::getCCodeCNF(constraint::getCNFCode(constraint::pushDownNot<PolyCons>(pc.second)));
    return constraint::addCondition(vs, pc.first, k);
}

support::Lazy<PolyCons> lazyOnLargeStack(std::function<PolyCons()> thunk) {
    return support::Lazy<PolyCons>(std::function<PolyCons()>([thunk] {
        std::optional<PolyCons> out;
        support::runOnLargeStack([&] { out = thunk(); });
        return *out;
    }));
}

}  // namespace

PolyCons normalizePolyConstraint(const PolyCons& c) {
    std::optional<PolyCons> out;
    support::runOnLargeStack([&] { out = normalize(c); });
    return *out;
}

CCodePolyGenConstraint initPolyConstraint(const GenSystem& system, const std::vector<GenFormula>& property,
                                          const Interpretation& settings, SortDomainTable sortDomain,
                                          ConvexDomainMap<PolyLang> convexDomain, FunTable<PolyLang, GenSymbol> polyIntF,
                                          PredTable<PolyLang, GenSymbol> polyIntP) {
    if (property.empty()) support::fatal("Constraint.CCodePolyGenConstraint", "The property has no formula.");
    GenFormula joined = property.front();
    for (std::size_t i = 1; i < property.size(); ++i) joined = GenFormula::And(joined, property[i]);
    auto in = std::make_shared<Inputs>(Inputs{system, settings, joined, sortDomain, convexDomain, polyIntF, polyIntP, getOSSorts(system),
                                              getOSTopSorts(system), predicateSymbols(system), interpretedSymbols(system, settings)});

    CCodePolyGenConstraint r{system, joined, std::move(sortDomain), std::move(convexDomain), std::move(polyIntF), std::move(polyIntP),
                             {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    r.nonEmptynessCs = lazyOnLargeStack([in] {
        PolyCons out = PolyCons::CTrue();
        for (const auto& s : in->domainSorts()) out = constraint::and_(out, genNonEmptyness<L>(in->convexDomain, s));
        return out;
    });
    r.boundedfromBelowCs = lazyOnLargeStack([in] {
        std::vector<E> entries;
        for (const auto& s : in->domainSorts())
            if (trs::isBoundedFromBelow(s)) entries.push_back(genBoundedFromBelow<L>(in->convexDomain, s));
        return conjoinConditional(entries);
    });
    r.subsortCompatibilityCs = lazyOnLargeStack([in] {
        std::vector<E> entries;
        for (const auto& s : in->domainSorts())
            for (auto& e : genSubsortCompatibilities<L>(in->system, in->convexDomain, s)) entries.push_back(std::move(e));
        return conjoinConditional(entries);
    });
    r.algebraicityCs = lazyOnLargeStack([in] {
        std::vector<E> entries;
        for (const auto& f : in->interpreted)
            for (auto& e : applyAlgebraicity<L>(in->funs, in->convexDomain, f)) entries.push_back(std::move(e));
        return conjoinConditional(entries);
    });
    r.reflexivityCs = lazyOnLargeStack([in] {
        if (!in->settings.reflRules) return PolyCons::CTrue();
        std::vector<E> entries;
        for (const auto& s : in->top) entries.push_back(genReflexivity<L>(in->convexDomain, in->preds, s));
        return conjoinConditional(entries);
    });
    r.transitivityCs = lazyOnLargeStack([in] {
        if (!in->settings.tranRules) return PolyCons::CTrue();
        std::vector<E> entries;
        for (const auto& s : in->top) entries.push_back(genTransitivity<L>(in->convexDomain, in->preds, s));
        return conjoinConditional(entries);
    });
    r.congruenceCs = lazyOnLargeStack([in] {
        if (!in->settings.congRules) return PolyCons::CTrue();
        std::vector<E> entries;
        for (const auto& f : in->interpreted)
            for (auto& e : genCongruence<L>(in->funs, in->top, getOSPrec(in->system), in->sortDomain, in->convexDomain, in->preds, f))
                entries.push_back(std::move(e));
        return conjoinConditional(entries);
    });
    r.replacementCs = lazyOnLargeStack([in] {
        if (!in->settings.replRules) return PolyCons::CTrue();
        std::vector<PolyCons> ks;
        for (const auto& rule : trs::getCTRSRules(in->system))
            ks.push_back(formulaConstraint(*in, fol::fromCRuleToFormula<trs::Sort>(rule)));
        PolyCons out = PolyCons::CTrue();
        for (auto it = ks.rbegin(); it != ks.rend(); ++it) out = constraint::and_(*it, out);
        return out;
    });
    r.wellFoundedCs = support::Lazy<PolyCons>::ready(PolyCons::CTrue());
    r.goalCs = lazyOnLargeStack([in] { return formulaConstraint(*in, in->property); });

    const std::vector<support::Lazy<PolyCons>> groups{r.boundedfromBelowCs, r.subsortCompatibilityCs, r.algebraicityCs, r.reflexivityCs,
                                                      r.transitivityCs,     r.congruenceCs,           r.replacementCs};
    r.genCs = lazyOnLargeStack([in, groups, goal = r.goalCs] {
        std::vector<E> wfEntries;
        PolyCons plain = PolyCons::CTrue();
        for (const auto& p : in->predicates) {
            auto [entries, constraints] = genWellFounded<L>(in->sortDomain, in->convexDomain, in->settings, p);
            wfEntries.insert(wfEntries.end(), entries.begin(), entries.end());
            for (const auto& c : constraints) plain = constraint::and_(plain, c);
        }
        PolyCons out = deltaCs<L>();
        for (const auto& g : groups) out = constraint::and_(out, normalize(g.get()));
        out = constraint::and_(out, normalize(conjoinConditional(wfEntries)));
        out = constraint::and_(out, normalize(plain));
        return constraint::and_(out, normalize(goal.get()));
    });
    return r;
}

}  // namespace quarm
