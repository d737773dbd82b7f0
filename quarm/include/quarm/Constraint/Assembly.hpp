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
//                      built-ins of fixed meaning that something uses in the last two as well)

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
    // the property or an axiom uses. Their meaning is given, but a model must still have them
    // map the argument domains of a module's own declaration into its result domain, and keep
    // "_->_" closed under them; the ones nothing uses are never printed and need neither.
    std::set<GenSymbol> fixedUsed;

    static std::shared_ptr<const GroupInputs> make(const GenSystem& system, const Interpretation& settings,
                                                   const GenFormula& property, const SortDomainTable& sortDomain,
                                                   const ConvexDomainMap<L>& convexDomain, const FunTable<L, GenSymbol>& funs,
                                                   const PredTable<L, GenSymbol>& preds, const std::vector<GenFormula>& axioms = {}) {
        std::set<GenSymbol> fixed;
        if (settings.predSymbols) {
            std::set<GenSymbol> used = fol::getFormulaSymbols(property);
            for (const auto& r : trs::getCTRSRules(system.ostrsprev)) used.merge(trs::cruleSymbols(r));
            for (const auto& a : axioms) used.merge(fol::getFormulaSymbols(a));
            for (const auto& f : used)
                if (isFixedFunction(f)) fixed.insert(f);
        }
        return std::make_shared<const GroupInputs>(GroupInputs{
            system, settings, property, sortDomain, convexDomain, funs, preds, getOSSorts(system),
            getOSTopSorts(system), predicateSymbols(system), interpretedSymbols(system, settings), std::move(fixed)});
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
        for (const auto& f : in->fixedUsed) {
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
        for (const auto& s : in->top) entries.push_back(genReflexivity<L>(in->convexDomain, in->preds, s));
        return conjoinConditional<L>(entries, steps.reflexivityAndTransitivity);
    });
    r.transitivityCs = lazyOnLargeStack<C>([in, steps] {
        if (!in->settings.tranRules) return C::CTrue();
        std::vector<E> entries;
        for (const auto& s : in->top) entries.push_back(genTransitivity<L>(in->convexDomain, in->preds, s));
        return conjoinConditional<L>(entries, steps.reflexivityAndTransitivity);
    });
    r.congruenceCs = lazyOnLargeStack<C>([in, steps] {
        if (!in->settings.congRules) return C::CTrue();
        std::vector<E> entries;
        std::vector<GenSymbol> congruent(in->interpreted.begin(), in->interpreted.end());
        congruent.insert(congruent.end(), in->fixedUsed.begin(), in->fixedUsed.end());
        for (const auto& f : congruent) {
            support::throwIfStopped();
            for (auto& e : genCongruence<L>(in->funs, in->top, getOSPrec(in->system), in->sortDomain, in->convexDomain,
                                            in->preds, f))
                entries.push_back(std::move(e));
        }
        return conjoinConditional<L>(entries, steps.congruence);
    });
}

}  // namespace quarm
