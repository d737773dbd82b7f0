#pragma once
// What both constraint-set generators (CCodeGenConstraint, PolyGenConstraint) share in filling
// their records:
//
//   GroupInputs<L>     everything the groups read, shared by the record's lazy fields
//   joinedProperty     the property formulas joined by :/\, left-nested
//   onLargeStack       a computation run on the large stack; lazyOnLargeStack, deferred to first read
//   conjoinConditional entries made conditional over all their variables and conjoined
//   GroupSteps         what a generator does differently in the groups below
//   assembleGroups     the seven groups before elimination, from non-emptiness to congruence (the
//                      built-ins of fixed meaning that something uses, and a module's own
//                      declarations of them, in the last two as well; algebraicity holds the
//                      agreement of overloaded declarations too)

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "quarm/Constraint/CCodeGenConstraint.hpp"
#include "support/Fatal.hpp"
#include "support/Lazy.hpp"
#include "support/Stack.hpp"
#include "support/Stop.hpp"

namespace quarm {

template <Language L>
struct GroupInputs {
    GenSystem system;
    Interpretation settings;
    GenFormula property;
    SortDomainTable sortDomain;
    ConvexDomainMap<L> convexDomain;
    FunTable<L, GenSymbol> funs;
    PredTable<L, GenSymbol> preds;
    std::set<trs::Sort> sorts, top;
    std::set<GenSymbol> predicates, interpreted;
    // The built-ins of fixed meaning ("_+_" and "_-_" with the predefined modules) that a rule,
    // the property or an axiom uses, and those the module declares itself. Their meaning is
    // given, but a model must still have them map the argument domains of a module's own
    // declaration into its result domain, and keep "_->_" closed under them. A module's own
    // declaration is part of its signature, used or not; the predefined declarations that
    // nothing uses are never printed and need neither.
    std::set<GenSymbol> fixedUsed, fixedOwn;
    // The top sorts whose rewrite relations the groups close (reflexivity, transitivity,
    // congruence). With "->*" read as EQU, every top sort but those with a fixed domain that
    // nothing relates. Only a constraint that is made relates: a rule or its condition (unless
    // the replacement group is off), an atom of the property or an axiom relates the top sorts
    // of its sides, and a symbol whose replacing argument lies under a related top sort relates
    // its result's (unless the congruence group is off). The fixed domain of Bool has 1 -> 0
    // under GR or GRE, which no "->*" that relates no two points can close; the relations of a
    // fixed-domain sort nothing relates are never printed and are read as the module's own
    // there, no step and the identity, which are closed. Under the other readings the fixed
    // relations close themselves, and every top sort is kept as it was.
    std::set<trs::Sort> related;

    static std::shared_ptr<const GroupInputs> make(const GenSystem& system, const Interpretation& settings,
                                                   const GenFormula& property, const SortDomainTable& sortDomain,
                                                   const ConvexDomainMap<L>& convexDomain, const FunTable<L, GenSymbol>& funs,
                                                   const PredTable<L, GenSymbol>& preds, const std::vector<GenFormula>& axioms = {}) {
        std::set<GenSymbol> fixed, own;
        if (settings.predSymbols) {
            std::set<GenSymbol> used = fol::getFormulaSymbols(property);
            for (const auto& r : trs::getCTRSRules(system.ostrsprev)) used.merge(trs::cruleSymbols(r));
            for (const auto& a : axioms) used.merge(fol::getFormulaSymbols(a));
            for (const auto& f : used)
                if (isFixedFunction(f)) fixed.insert(f);
            for (const auto& f : functionSymbols(system))
                if (isFixedFunction(f))
                    for (const auto& d : getFSorts(f))
                        if (!isBuiltInDeclaration(f, d)) own.insert(f);
        }
        auto in = std::make_shared<GroupInputs>(GroupInputs{system, settings, property, sortDomain, convexDomain, funs, preds,
                                                            getOSSorts(system), getOSTopSorts(system), predicateSymbols(system),
                                                            interpretedSymbols(system, settings), std::move(fixed),
                                                            std::move(own), {}});
        in->related = relatedTopSorts(*in, axioms);
        return in;
    }
    static std::set<trs::Sort> relatedTopSorts(const GroupInputs& in, const std::vector<GenFormula>& axioms) {
        const support::Graph& g = getOSPrec(in.system);
        if (relationTypeOf(in.settings, Relation::ArrowStar) != RelationType::EQU) return in.top;
        std::set<trs::Sort> out;
        for (const auto& t : in.top)
            if (!hasFixedDomain(t, in.settings.predSymbols)) out.insert(t);
        if (out.size() == in.top.size()) return out;
        bool unknown = false;  // A side whose sort cannot be told here (a number in it): every top sort.
        auto relate = [&](const trs::MaudeTerm& t) {
            const auto s = trs::leastSortIfAny(in.system, trs::SortAssignment<trs::MaudeVariable>{}, t);
            if (!s) unknown = true;
            else
                for (const auto& u : topSortsReaching(in.top, g, *s)) out.insert(u);
        };
        // The rules make constraints only through the replacement group.
        if (in.settings.replRules)
            for (const auto& r : trs::getCTRSRules(in.system.ostrsprev)) {
                relate(r.rule.left);
                relate(r.rule.right);
                for (const auto& c : r.conds) {
                    relate(c.left);
                    relate(c.right);
                }
            }
        std::vector<GenFormula> formulas = axioms;
        formulas.push_back(in.property);
        while (!formulas.empty() && !unknown) {
            const GenFormula f = std::move(formulas.back());
            formulas.pop_back();
            using K = fol::FormulaKind;
            if (f.kind() == K::FNot) formulas.push_back(f.operand());
            else if (fol::isConnective(f.kind())) {
                formulas.push_back(f.left());
                formulas.push_back(f.right());
            } else if (fol::isTermAtom(f.kind())) {
                relate(f.lterm());
                relate(f.rterm());
            }
        }
        if (unknown) return in.top;
        // A step carried into a result sort is a constraint of the congruence group only.
        if (!in.settings.congRules) return out;
        std::vector<GenSymbol> symbols(in.interpreted.begin(), in.interpreted.end());
        symbols.insert(symbols.end(), in.fixedUsed.begin(), in.fixedUsed.end());
        symbols.insert(symbols.end(), in.fixedOwn.begin(), in.fixedOwn.end());
        for (bool grown = true; grown;) {
            grown = false;
            for (const auto& f : symbols)
                for (const auto& d : getFSorts(f))
                    for (std::int64_t p : getFMu(f)) {
                        if (p < 1 || static_cast<std::size_t>(p) > d.finsorts.size()) continue;
                        bool reaches = false;
                        for (const auto& u : topSortsReaching(in.top, g, d.finsorts[static_cast<std::size_t>(p - 1)]))
                            reaches = reaches || out.contains(u);
                        if (!reaches) continue;
                        for (const auto& u : topSortsReaching(in.top, g, d.foutsort)) grown = out.insert(u).second || grown;
                    }
        }
        return out;
    }
    GoalContext<L, GenSymbol> ctx() const { return {funs, top, sorts, getOSPrec(system), sortDomain, convexDomain, preds}; }
    std::vector<trs::Sort> domainSorts() const {  // The sorts without a fixed domain (hasFixedDomain).
        std::vector<trs::Sort> out;
        for (const auto& s : sorts)
            if (!hasFixedDomain(s, settings.predSymbols)) out.push_back(s);
        return out;
    }
};

// A fatal error of module when there is no formula.
inline GenFormula joinedProperty(const std::vector<GenFormula>& property, std::string_view module) {
    if (property.empty()) support::fatal(std::string(module), "The property has no formula.");
    GenFormula joined = property.front();
    for (std::size_t i = 1; i < property.size(); ++i) joined = GenFormula::And(joined, property[i]);
    return joined;
}

// Term values and formula translations recurse on the depth of the theory's terms.
template <class T, class F>
T onLargeStack(F&& f) {
    std::optional<T> out;
    support::runOnLargeStack([&] { out.emplace(f()); });
    return std::move(*out);
}

template <class T, class F>
support::Lazy<T> lazyOnLargeStack(F thunk) {
    return support::Lazy<T>(std::function<T()>([thunk] { return onLargeStack<T>(thunk); }));
}

// Every entry made conditional over the union of all their variables (its constraint first
// normalised where normalise is given), conjoined from CTrue. A group has an entry or more per
// symbol, sort or rule; work that is asked to stop stops between two entries.
template <Language L>
ConsOf<L> conjoinConditional(const std::vector<Entry<L>>& entries, ConsOf<L> (*normalise)(const ConsOf<L>&) = nullptr) {
    VarSet<L> all;
    for (const auto& e : entries) all.insert(e.first.begin(), e.first.end());
    ConsOf<L> out = ConsOf<L>::CTrue();
    for (const auto& [vs, pc] : entries) {
        support::throwIfStopped();
        out = constraint::and_(out, constraint::addCondition(all, pc.first, normalise ? normalise(pc.second) : pc.second));
    }
    return out;
}

template <Language L>
struct GroupSteps {
    using Normalise = ConsOf<L> (*)(const ConsOf<L>&);  // nullptr: the entries as generated.
    bool subsortsOfDomainSortsOnly;                     // Else subsort compatibility walks every sort.
    Normalise algebraicity, reflexivityAndTransitivity, congruence;
};

// Fills the groups nonEmptynessCs to congruenceCs of record r, each computed on first read;
// reflexivity, transitivity and congruence are CTrue when the settings switch them off.
template <Language L, class Record>
void assembleGroups(Record& r, std::shared_ptr<const GroupInputs<L>> in, GroupSteps<L> steps) {
    using C = ConsOf<L>;
    using E = Entry<L>;
    r.nonEmptynessCs = lazyOnLargeStack<C>([in] {
        C out = C::CTrue();
        for (const auto& s : in->domainSorts()) out = constraint::and_(out, genNonEmptyness<L>(in->convexDomain, s));
        return out;
    });
    r.boundedfromBelowCs = lazyOnLargeStack<C>([in] {
        std::vector<E> entries;
        for (const auto& s : in->domainSorts())
            if (trs::isBoundedFromBelow(s)) entries.push_back(genBoundedFromBelow<L>(in->convexDomain, s));
        return conjoinConditional<L>(entries);
    });
    r.subsortCompatibilityCs = lazyOnLargeStack<C>([in, steps] {
        std::vector<trs::Sort> sorts = steps.subsortsOfDomainSortsOnly
                                           ? in->domainSorts()
                                           : std::vector<trs::Sort>(in->sorts.begin(), in->sorts.end());
        std::vector<E> entries;
        for (const auto& s : sorts)
            for (auto& e : genSubsortCompatibilities<L>(in->system, in->convexDomain, s)) entries.push_back(std::move(e));
        return conjoinConditional<L>(entries);
    });
    r.algebraicityCs = lazyOnLargeStack<C>([in, steps] {
        std::vector<E> entries;
        for (const auto& f : in->interpreted) {
            support::throwIfStopped();
            for (auto& e : applyAlgebraicity<L>(in->funs, in->convexDomain, f)) entries.push_back(std::move(e));
        }
        for (const auto& f : in->interpreted) {
            support::throwIfStopped();
            for (auto& e : genOverloadAgreement<L>(in->funs, in->convexDomain, getOSPrec(in->system), in->sorts, f))
                entries.push_back(std::move(e));
        }
        for (const auto& f : in->fixedOwn) {
            support::throwIfStopped();
            for (auto& e : applyAlgebraicity<L>(in->funs, in->convexDomain, f,
                                                [&f](const Decl& d) { return !isBuiltInDeclaration(f, d); }))
                entries.push_back(std::move(e));
        }
        return conjoinConditional<L>(entries, steps.algebraicity);
    });
    r.reflexivityCs = lazyOnLargeStack<C>([in, steps] {
        if (!in->settings.reflRules) return C::CTrue();
        std::vector<E> entries;
        for (const auto& s : in->related) entries.push_back(genReflexivity<L>(in->convexDomain, in->preds, s));
        return conjoinConditional<L>(entries, steps.reflexivityAndTransitivity);
    });
    r.transitivityCs = lazyOnLargeStack<C>([in, steps] {
        if (!in->settings.tranRules) return C::CTrue();
        std::vector<E> entries;
        for (const auto& s : in->related) entries.push_back(genTransitivity<L>(in->convexDomain, in->preds, s));
        return conjoinConditional<L>(entries, steps.reflexivityAndTransitivity);
    });
    r.congruenceCs = lazyOnLargeStack<C>([in, steps] {
        if (!in->settings.congRules) return C::CTrue();
        std::vector<E> entries;
        std::vector<GenSymbol> congruent(in->interpreted.begin(), in->interpreted.end());
        congruent.insert(congruent.end(), in->fixedUsed.begin(), in->fixedUsed.end());
        for (const auto& f : congruent) {
            support::throwIfStopped();
            for (auto& e : genCongruence<L>(in->funs, in->related, getOSPrec(in->system), in->sortDomain, in->convexDomain,
                                            in->preds, f))
                entries.push_back(std::move(e));
        }
        // A module's own declarations of a built-in that nothing uses: those alone.
        for (const auto& f : in->fixedOwn) {
            if (in->fixedUsed.contains(f)) continue;
            support::throwIfStopped();
            for (auto& e : genCongruence<L>(in->funs, in->related, getOSPrec(in->system), in->sortDomain, in->convexDomain,
                                            in->preds, f, [&f](const Decl& d) { return !isBuiltInDeclaration(f, d); }))
                entries.push_back(std::move(e));
        }
        return conjoinConditional<L>(entries, steps.congruence);
    });
}

}  // namespace quarm
