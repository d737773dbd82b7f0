/*
 * Builds one polynomial constraint from a system and a joined property, in groups that are
 * computed on demand. initPolyConstraint gathers its inputs behind one handle, lets assembleGroups
 * fill the common groups, then sets the replacement, well-foundedness and goal groups itself and
 * joins them in genCs. The groups that genCs joins pass through normalize first, which sets each
 * comparison against zero. The deferred bodies run after the function has returned, so they hold
 * copies of the handle and of the groups.
 */
#include "quarm/Constraint/PolyGenConstraint.hpp"

#include <memory>

#include "constraint/Formula/CNFCodeConstraints.hpp"
#include "quarm/Constraint/Assembly.hpp"
#include "support/Fatal.hpp"
#include "support/Stack.hpp"

namespace quarm {

namespace {

using L = PolyLang;
using E = Entry<L>;
using Inputs = GroupInputs<L>;
using constraint::Poly;

// Keeps the logical shape and rewrites the comparisons at its leaves to a simplified difference
// against zero: x >= y + 2 becomes x - y - 2 >= 0. It recurses once per nesting level, so deep
// formulas need the large stack its callers run it on.
PolyCons normalize(const PolyCons& c) {
    using K = PolyCons::Kind;
    switch (c.kind()) {
    case K::CTrue:
    case K::CFalse: return c;
    case K::CNot: return constraint::not_(normalize(c.operand()));
    case K::CAnd: return constraint::and_(normalize(c.left()), normalize(c.right()));
    case K::COr: return constraint::or_(normalize(c.left()), normalize(c.right()));
    case K::CForAll: return PolyCons::CForAll(c.vars(), normalize(c.body()));
    // Comparisons end here. Whatever is neither CGeq nor CGr leaves as CEq, so a further
    // comparison kind needs its own test before the last return.
    default: {
        Poly d = constraint::simplify(c.lhs() + constraint::negate(c.rhs()));
        if (c.is(K::CGeq)) return PolyCons::CGeq(d, constraint::nat(0));
        if (c.is(K::CGr)) return PolyCons::CGr(d, constraint::nat(0));
        return PolyCons::CEq(d, constraint::nat(0));
    }
    }
}

// The goal entry of a formula, its constraint in clause form, made conditional.
PolyCons formulaConstraint(const Inputs& in, const GenFormula& f) {
    auto [vs, pc] = genGoalDomain<L>(in.ctx(), f);
    // Negations are pushed down before the clause code is made. Only the constraint part goes
    // through this; the condition pc.first is attached afterwards, with the variables vs.
    PolyCons k = constraint::getCCodeCNF(constraint::getCNFCode(constraint::pushDownNot<PolyCons>(pc.second)));
    return constraint::addCondition(vs, pc.first, k);
}

}  // namespace

PolyCons normalizePolyConstraint(const PolyCons& c) {
    std::optional<PolyCons> out;
    // The result leaves the lambda through an optional, which must be filled by the time the call
    // returns.
    support::runOnLargeStack([&] { out = normalize(c); });
    return *out;
}

CCodePolyGenConstraint initPolyConstraint(const GenSystem& system, const std::vector<GenFormula>& property,
                                          const Interpretation& settings, SortDomainTable sortDomain,
                                          ConvexDomainMap<PolyLang> convexDomain, FunTable<PolyLang, GenSymbol> polyIntF,
                                          PredTable<PolyLang, GenSymbol> polyIntP) {
    const GenFormula joined = joinedProperty(property, "Constraint.CCodePolyGenConstraint");
    const auto in = Inputs::make(system, settings, joined, sortDomain, convexDomain, polyIntF, polyIntP);
    // The tables are moved only now because Inputs::make above still reads them.
    CCodePolyGenConstraint r{system, joined, std::move(sortDomain), std::move(convexDomain), std::move(polyIntF), std::move(polyIntP),
                             {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    assembleGroups<L>(r, in, {true, nullptr, nullptr, nullptr});
    r.replacementCs = lazyOnLargeStack<PolyCons>([in] {
        if (!in->settings.replRules) return PolyCons::CTrue();
        std::vector<PolyCons> ks;
        for (const auto& rule : trs::getCTRSRules(in->system))
            ks.push_back(formulaConstraint(*in, fol::fromCRuleToFormula<trs::Sort>(rule)));
        PolyCons out = PolyCons::CTrue();
        // Folding from the back nests to the right and keeps rule order: k1, k2 give and(k1,
        // and(k2, true)). With no rules the group is plain truth.
        for (auto it = ks.rbegin(); it != ks.rend(); ++it) out = constraint::and_(*it, out);
        return out;
    });
    // The well-foundedness conditions are made inside genCs, one predicate at a time, so this
    // group holds plain truth and is not listed in groups.
    r.wellFoundedCs = support::Lazy<PolyCons>::ready(PolyCons::CTrue());
    r.goalCs = lazyOnLargeStack<PolyCons>([in] { return formulaConstraint(*in, in->property); });

    // The fields are copied at this point, so a group assigned further down would not reach genCs.
    const std::vector<support::Lazy<PolyCons>> groups{r.boundedfromBelowCs, r.subsortCompatibilityCs, r.algebraicityCs, r.reflexivityCs,
                                                      r.transitivityCs,     r.congruenceCs,           r.replacementCs};
    r.genCs = lazyOnLargeStack<PolyCons>([in, groups, goal = r.goalCs] {
        std::vector<E> wfEntries;
        PolyCons plain = PolyCons::CTrue();
        for (const auto& p : in->predicates) {
            auto [entries, constraints] = genWellFounded<L>(in->sortDomain, in->convexDomain, in->settings, p);
            // Conditional entries and unconditional constraints are kept apart, since only the
            // entries go through conjoinConditional.
            wfEntries.insert(wfEntries.end(), entries.begin(), entries.end());
            for (const auto& c : constraints) plain = constraint::and_(plain, c);
        }
        PolyCons out = deltaCs<L>();
        for (const auto& g : groups) out = constraint::and_(out, normalize(g.get()));
        out = constraint::and_(out, normalize(conjoinConditional<L>(wfEntries)));
        out = constraint::and_(out, normalize(plain));
        return constraint::and_(out, normalize(goal.get()));
    });
    return r;
}

}  // namespace quarm
