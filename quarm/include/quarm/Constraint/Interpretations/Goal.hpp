#pragma once
// Goal constraints: a formula over the theory (the property, a conditional rule, the
// transitivity of a well-founded relation) turned into constraints over the open coefficients.
//
// A term's value is a list of pieces (condition, vector of polynomials); an application takes
// every combination of one piece per argument (the first argument varying slowest) through the
// symbol's interpretation, so piece counts multiply (bounded by maxPieces). A variable with id k
// is the vector "v"k [1..n]. Atoms become left-nested conjunctions of implications
// or(not(condition), constraint); relation atoms are taken at every top sort above both sides.
// The number sorts "Nat" and "Int" are looked up only when a literal's sort is needed.
//
// genGoalDomain returns the entry (quantified unknowns, (domain condition, formula constraint)).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fol/FOL.hpp"
#include "quarm/Constraint/Interpretations/Symbols.hpp"
#include "trs/Terms.hpp"

namespace quarm {

// A quantified implication: (variables, (premise, conclusion)).
template <Language L> using Entry = std::pair<VarSet<L>, std::pair<ConsOf<L>, ConsOf<L>>>;

// What every goal translation reads; the maps belong to the caller and outlive the context.
template <Language L, class Sym>
struct GoalContext {
    const FunTable<L, Sym>& funs;
    const std::set<trs::Sort>& topSorts;
    const std::set<trs::Sort>& sorts;
    const support::Graph& graph;
    const SortDomainTable& sortDomain;
    const ConvexDomainMap<L>& convexDomain;
    const PredTable<L, Sym>& preds;
};

// The first sort of the set (ascending tid) with that name.
std::optional<trs::Sort> findSortByName(const std::set<trs::Sort>& sorts, const std::string& name);

// The sort named "Nat" among all sorts, and the one named "Int" among the top sorts (fatal
// errors when absent).
const trs::Sort& getNatSort(const std::set<trs::Sort>& sorts);
const trs::Sort& getIntSort(const std::set<trs::Sort>& topSorts);

// The two looked up on first use;
// the error of a missing one surfaces only then.
class NumberSorts {
public:
    NumberSorts(const std::set<trs::Sort>& sorts, const std::set<trs::Sort>& topSorts) : all_(sorts), top_(topSorts) {}
    const trs::Sort& nat  () const;
    const trs::Sort& integ() const;
    trs::Sort        of   (std::int64_t literal) const { return literal < 0 ? integ() : nat(); }

private:
    const std::set<trs::Sort>& all_;
    const std::set<trs::Sort>& top_;
    mutable std::optional<trs::Sort> nat_, int_;
};

// Top sorts (ascending) from which both sorts are reachable in the subsort graph.
std::vector<trs::Sort> getCommonTopSorts(const std::set<trs::Sort>& topSorts, const support::Graph& g,
                                         const trs::Sort& a, const trs::Sort& b);
// Top sorts (ascending) from which the sort is reachable.
std::vector<trs::Sort> topSortsReaching(const std::set<trs::Sort>& topSorts, const support::Graph& g, const trs::Sort& s);

// Every combination of one element per list, the first list varying slowest.
template <class T> std::vector<std::vector<T>> pieceCombinations(const std::vector<std::vector<T>>& lists);

// The least sort of a term, number literals through the on-demand number sorts.
template <class Sym, class Var>
trs::Sort leastSortOf(const support::Graph& g, const NumberSorts& ns, const trs::Term<Sym, Var>& t);

template <Language L, class Sym, class Var>
PolyIntOf<L> termToPolyInt(const GoalContext<L, Sym>& ctx, const NumberSorts& ns, const trs::Term<Sym, Var>& t);

template <Language L, class Sym, class Var>
ConsOf<L> genPredAtom(const GoalContext<L, Sym>& ctx, const NumberSorts& ns, const std::string& name,
                      const trs::Sort& s, const std::vector<trs::Term<Sym, Var>>& terms);

// One relation atom (->R, ->R*, >, >=, =) at the top sort s.
template <Language L, class Sym, class Var, class So>
ConsOf<L> genGoalTopSort(const GoalContext<L, Sym>& ctx, const fol::Formula<Sym, Var, So>& atom, const trs::Sort& s);

template <Language L, class Sym, class Var, class So>
ConsOf<L> genGoalConstraint(const GoalContext<L, Sym>& ctx, const fol::Formula<Sym, Var, So>& f);

template <Language L, class Sym, class Var, class So>
Entry<L> genGoalDomain(const GoalContext<L, Sym>& ctx, const fol::Formula<Sym, Var, So>& f);

// A conditional rule must hold: genGoalDomain of its formula ((c1 /\ ...) => l ->R r).
template <Language L, class Sym, class Var>
Entry<L> genReplacement(const GoalContext<L, Sym>& ctx, const trs::CRule<trs::Term<Sym, Var>>& rule);

// The transitivity (P(x1,x2) /\ P(x2,x3)) => P(x1,x3) of every declaration of P that is
// well-founded, binary, over arguments of equal dimension and with more than one piece; x1..x3
// copy the theory's greatest variable with the next three ids and the first argument sort.
template <Language L, class Sym, class Var>
std::vector<Entry<L>> genWFTransitivity(const GoalContext<L, Sym>& ctx, const Interpretation& settings,
                                        const std::set<Var>& systemVars, const Sym& p);

// =============================================================================================
// Implementation

std::string_view relationPredicateName(fol::FormulaKind k);   // "_->_" for ::->, ...; empty for other kinds.

template <class T>
std::vector<std::vector<T>> pieceCombinations(const std::vector<std::vector<T>>& lists) {
    std::vector<std::vector<T>> out{{}};
    for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
        std::vector<std::vector<T>> next;
        for (const auto& x : *it)
            for (const auto& rest : out) {
                std::vector<T> combo{x};
                combo.insert(combo.end(), rest.begin(), rest.end());
                next.push_back(std::move(combo));
            }
        out = std::move(next);
    }
    return out;
}

template <class Sym, class Var>
trs::Sort leastSortOf(const support::Graph& g, const NumberSorts& ns, const trs::Term<Sym, Var>& t) {
    return trs::detail::leastSortWith(g, t, [&ns](std::int64_t n) { return ns.of(n); });
}

namespace detail {
// The number of combinations times the pieces of each, refused above maxPieces.
template <class Size>
void checkPieceCount(const std::vector<Size>& counts, std::size_t factor, const std::string& what) {
    std::size_t total = factor;
    for (auto c : counts) {
        if (c == 0) return;
        if (total > maxPieces / c) errTooManyPieces(what, maxPieces);
        total *= c;
    }
    if (total > maxPieces) errTooManyPieces(what, maxPieces);
}
}  // namespace detail

template <Language L, class Sym, class Var>
PolyIntOf<L> termToPolyInt(const GoalContext<L, Sym>& ctx, const NumberSorts& ns, const trs::Term<Sym, Var>& t) {
    PolyIntOf<L> out;
    if (t.isIN()) {
        out.pinterpretation.emplace_back(L::top(), std::vector<PolyOf<L>>{L::nat(t.number())});
        return out;
    }
    if (t.isV()) {
        const auto vs = makeVNLinMonVars<L>(t.var(), getN(ctx.sortDomain, getOutSort(t.var())));
        out.arguments.push_back(vs);
        out.pinterpretation.emplace_back(L::top(), varsOf<L>(vs));
        return out;
    }
    std::vector<std::vector<Piece<L>>> argPieces;
    std::vector<trs::Sort> argSorts;
    std::vector<std::size_t> counts;
    for (const auto& a : t.args()) {
        auto p = termToPolyInt<L>(ctx, ns, a);
        out.arguments.insert(out.arguments.end(), p.arguments.begin(), p.arguments.end());
        counts.push_back(p.pinterpretation.size());
        argPieces.push_back(std::move(p.pinterpretation));
        argSorts.push_back(leastSortOf(ctx.graph, ns, a));
    }
    const Decl d = trs::getCompatibleFSort(t.symbol(), ctx.graph, argSorts, getFSorts(t.symbol()));
    auto it = ctx.funs.find({t.symbol(), d});
    if (it == ctx.funs.end()) errFunctionNotFound(printed(t.symbol()), printed(d));
    detail::checkPieceCount(counts, it->second.pinterpretation.size(), printed(t));
    for (const auto& combo : pieceCombinations(argPieces)) {
        auto pieces = applyPolyIntSort<L>(t.symbol(), argSorts, ctx.graph, ctx.funs, combo);
        out.pinterpretation.insert(out.pinterpretation.end(), pieces.begin(), pieces.end());
    }
    return out;
}

template <Language L, class Sym, class Var>
ConsOf<L> genPredAtom(const GoalContext<L, Sym>& ctx, const NumberSorts& ns, const std::string& name,
                      const trs::Sort& s, const std::vector<trs::Term<Sym, Var>>& terms) {
    std::vector<std::vector<Piece<L>>> argPieces;
    std::vector<std::size_t> counts;
    for (const auto& t : terms) {
        argPieces.push_back(termToPolyInt<L>(ctx, ns, t).pinterpretation);
        counts.push_back(argPieces.back().size());
    }
    const auto& q = getPredPolyIntByName<L>(ctx.preds, name, s);
    detail::checkPieceCount(counts, q.ppinterpretation.size(), name);
    std::vector<ConsOf<L>> imps;
    for (const auto& combo : pieceCombinations(argPieces))
        for (const auto& [c, r] : applyPredPolyInt<L>(ctx.preds, name, s, L::top(), combo))
            imps.push_back(L::disj(L::negate(c), r));
    if (imps.empty()) errNoPieces();
    return conjoinFromFirst<L>(imps);
}

template <Language L, class Sym, class Var, class So>
ConsOf<L> genGoalTopSort(const GoalContext<L, Sym>& ctx, const fol::Formula<Sym, Var, So>& atom, const trs::Sort& s) {
    const std::string_view name = relationPredicateName(atom.kind());
    if (name.empty()) errNoTranslation(fol::userOperator(atom.kind()));
    NumberSorts ns(ctx.sorts, ctx.topSorts);
    return genPredAtom<L>(ctx, ns, std::string(name), s, std::vector<trs::Term<Sym, Var>>{atom.lterm(), atom.rterm()});
}

template <Language L, class Sym, class Var, class So>
ConsOf<L> genGoalConstraint(const GoalContext<L, Sym>& ctx, const fol::Formula<Sym, Var, So>& f) {
    using K = fol::FormulaKind;
    switch (f.kind()) {
    case K::FTrue: return L::top();
    case K::FFalse: return L::bottom();
    case K::FNot: return L::negate(genGoalConstraint<L>(ctx, f.operand()));
    case K::And: return L::conj(genGoalConstraint<L>(ctx, f.left()), genGoalConstraint<L>(ctx, f.right()));
    case K::Or: return L::disj(genGoalConstraint<L>(ctx, f.left()), genGoalConstraint<L>(ctx, f.right()));
    case K::Implies:
        return L::disj(L::negate(genGoalConstraint<L>(ctx, f.left())), genGoalConstraint<L>(ctx, f.right()));
    case K::Rewrite:
    case K::RewriteStar:
    case K::Greater:
    case K::GreaterEq:
    case K::Equal: {
        NumberSorts ns(ctx.sorts, ctx.topSorts);
        const trs::Sort a = leastSortOf(ctx.graph, ns, f.lterm());
        const trs::Sort b = leastSortOf(ctx.graph, ns, f.rterm());
        const auto common = getCommonTopSorts(ctx.topSorts, ctx.graph, a, b);
        if (common.empty()) noCommonSortError(printed(f.lterm()), a.tname, printed(f.rterm()), b.tname);
        std::vector<ConsOf<L>> parts;
        for (const auto& s : common) parts.push_back(genGoalTopSort<L>(ctx, f, s));
        return conjoinFromFirst<L>(parts);
    }
    case K::Member: {
        NumberSorts ns(ctx.sorts, ctx.topSorts);
        const auto pieces = termToPolyInt<L>(ctx, ns, f.term()).pinterpretation;
        const auto& dom = getSortDomain<L>(ctx.convexDomain, f.sort());
        std::vector<ConsOf<L>> imps;
        for (const auto& [c, v] : pieces) imps.push_back(L::disj(L::negate(c), membership<L>(dom, v)));
        if (imps.empty()) errNoPieces();
        return conjoinFromFirst<L>(imps);
    }
    case K::Pred: {
        const auto& t = f.term();
        if (!t.isF()) notPredicateError(printed(t));
        NumberSorts ns(ctx.sorts, ctx.topSorts);
        std::vector<std::vector<Piece<L>>> argPieces;
        std::vector<trs::Sort> argSorts;
        std::vector<std::size_t> counts;
        for (const auto& a : t.args()) {
            argPieces.push_back(termToPolyInt<L>(ctx, ns, a).pinterpretation);
            counts.push_back(argPieces.back().size());
            argSorts.push_back(leastSortOf(ctx.graph, ns, a));
        }
        detail::checkPieceCount(counts, 1, printed(t));
        std::vector<ConsOf<L>> imps;
        for (const auto& combo : pieceCombinations(argPieces))
            for (const auto& [c, r] : applyPolyIntPredSort<L>(t.symbol(), argSorts, ctx.graph, ctx.preds, combo))
                imps.push_back(L::disj(L::negate(c), r));
        if (imps.empty()) errNoPieces();
        return conjoinFromFirst<L>(imps);
    }
    default: errNoTranslation(fol::userOperator(f.kind()));
    }
}

template <Language L, class Sym, class Var, class So>
Entry<L> genGoalDomain(const GoalContext<L, Sym>& ctx, const fol::Formula<Sym, Var, So>& f) {
    const auto vars = fol::getFVars(f);
    std::vector<std::vector<VarOf<L>>> vectors;
    VarSet<L> quantified;
    for (const auto& x : vars) {
        vectors.push_back(makeVNLinMonVars<L>(x, getN(ctx.sortDomain, getOutSort(x))));
        quantified.insert(vectors.back().begin(), vectors.back().end());
    }
    ConsOf<L> domain = L::top();
    std::size_t i = 0;
    for (const auto& x : vars)
        domain = L::conj(domain, membership<L>(getSortDomain<L>(ctx.convexDomain, getOutSort(x)), varsOf<L>(vectors[i++])));
    return {std::move(quantified), {std::move(domain), genGoalConstraint<L>(ctx, f)}};
}

template <Language L, class Sym, class Var>
Entry<L> genReplacement(const GoalContext<L, Sym>& ctx, const trs::CRule<trs::Term<Sym, Var>>& rule) {
    return genGoalDomain<L>(ctx, fol::fromCRuleToFormula<trs::Sort>(rule));
}

template <Language L, class Sym, class Var>
std::vector<Entry<L>> genWFTransitivity(const GoalContext<L, Sym>& ctx, const Interpretation& settings,
                                        const std::set<Var>& systemVars, const Sym& p) {
    using T = trs::Term<Sym, Var>;
    using F = fol::Formula<Sym, Var, trs::Sort>;
    std::vector<Entry<L>> out;
    for (const auto& d : getFSorts(p)) {
        if (!isWellFoundedDecl(d) || getFArity(p) != 2 || d.finsorts.size() < 2) continue;
        if (getN(ctx.sortDomain, d.finsorts[0]) != getN(ctx.sortDomain, d.finsorts[1])) continue;
        if (getPredN(settings, d.fprops) <= 1) continue;
        if (systemVars.empty()) errNoVariableToCopy();
        const Var& greatest = *systemVars.rbegin();
        std::vector<T> xs;
        for (std::int64_t i = 1; i <= 3; ++i)
            xs.push_back(T::V(setOutSort(d.finsorts[0], setId(getId(greatest) + i, greatest))));
        auto atom = [&](std::size_t a, std::size_t b) { return F::Pred(T::F(p, {xs[a], xs[b]})); };
        out.push_back(genGoalDomain<L>(ctx, F::Implies(F::And(atom(0, 1), atom(1, 2)), atom(0, 2))));
    }
    return out;
}

}  // namespace quarm
