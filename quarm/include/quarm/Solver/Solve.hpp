#pragma once
// Model assembly: after a satisfiable answer, the interpretations of the model report. The sort
// domains and parametric interpretations the constraint problem was built from are built again
// (the generators give the same constraint variables every time) and the model is put in place
// of their open coefficients.
//
//   solve   the function symbols: one entry per symbol and declaration;
//   solveP  the predicate symbols (a declaration with result sort "Bool"): user predicates per
//           declaration, the relation predicates "_->_", "_->*_", "_=_", "_>=_", "_>_" once per
//           top sort under the key ([t, t] -> Bool, MP 2).
//
// Both are generic over the language L of the interpretations, which must also apply a model:
//   L::applyPSol(keep, model, p), L::applyCSol(keep, model, c), with `keep` false turning the
//   unassigned variables whose name begins with "f" into 0.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quarm/Constraint/Interpretations.hpp"
#include "support/Fatal.hpp"
#include "support/Lazy.hpp"
#include "trs/TRSs.hpp"

namespace quarm {

template <class L, class M>
concept ModelLanguage = Language<L> && requires(bool keep, const M& m, const PolyOf<L>& p, const ConsOf<L>& c) {
    { L::applyPSol(keep, m, p) } -> std::same_as<PolyOf<L>>;
    { L::applyCSol(keep, m, c) } -> std::same_as<ConsOf<L>>;
};

template <class Sym> bool isPredicateSymbol(const Sym& f);             // A declaration into "Bool".

template <class L, class Sys, class M>
    requires ModelLanguage<L, M>
FunTable<L, typename Sys::Symbol> solve(const Sys& theory, const Interpretation& settings, bool keep, const M& model);

template <class L, class Sys, class M>
    requires ModelLanguage<L, M>
PredTable<L, typename Sys::Symbol> solveP(const Sys& theory, const Interpretation& settings, bool keep, const M& model);

// ---------------------------------------------------------------------------------------------

namespace solvedetail {

inline std::string declText(const Decl& d) {
    std::string out;
    for (const trs::Sort& s : d.finsorts) out += s.tname + " ";
    return out + "-> " + d.foutsort.tname;
}

template <class Sys>
std::set<typename Sys::Symbol> symbolsWhere(const Sys& theory, bool predicates) {
    std::set<typename Sys::Symbol> out;
    for (const auto& f : trs::getTRSSymbols(theory))
        if (isPredicateSymbol(f) == predicates) out.insert(f);
    return out;
}

template <class L, class M>
std::vector<PolyOf<L>> applyAll(bool keep, const M& model, const std::vector<PolyOf<L>>& ps) {
    std::vector<PolyOf<L>> out;
    out.reserve(ps.size());
    for (const auto& p : ps) out.push_back(L::applyPSol(keep, model, p));
    return out;
}

}  // namespace solvedetail

template <class Sym>
bool isPredicateSymbol(const Sym& f) {
    for (const auto& d : trs::getFSorts(f))
        if (d.foutsort.tname == "Bool") return true;
    return false;
}

template <class L, class Sys, class M>
    requires ModelLanguage<L, M>
FunTable<L, typename Sys::Symbol> solve(const Sys& theory, const Interpretation& settings, bool keep, const M& model) {
    using Sym = typename Sys::Symbol;
    std::set<Sym> functions = solvedetail::symbolsWhere(theory, false);
    SortDomainTable table = sortDomainTable(settings, trs::getOSSorts(theory));
    FunTable<L, Sym> parametric = polyIntSigSort<L>(table, settings, functions);
    FunTable<L, Sym> out;
    for (const Sym& f : functions)
        for (const Decl& d : trs::getFSorts(f)) {
            auto it = parametric.find({f, d});
            if (it == parametric.end())
                support::fatal("Solver.Solve", "Function symbol (" + trs::getName(f) + ", " + solvedetail::declText(d) + ")");
            PolyIntOf<L> solved{it->second.arguments, {}};
            for (const auto& [condition, value] : it->second.pinterpretation)
                solved.pinterpretation.emplace_back(L::applyCSol(keep, model, condition),
                                                    solvedetail::applyAll<L>(keep, model, value));
            out.emplace(std::make_pair(f, d), std::move(solved));
        }
    return out;
}

template <class L, class Sys, class M>
    requires ModelLanguage<L, M>
PredTable<L, typename Sys::Symbol> solveP(const Sys& theory, const Interpretation& settings, bool keep, const M& model) {
    using Sym = typename Sys::Symbol;
    std::set<Sym> predicates = solvedetail::symbolsWhere(theory, true);
    std::set<trs::Sort> top = trs::getOSTopSorts(theory);
    std::vector<trs::Sort> topSorts(top.begin(), top.end());
    SortDomainTable table = sortDomainTable(settings, trs::getOSSorts(theory));

    auto relationType = [&settings](Relation r, const char* shown) {
        return support::Lazy<RelationType>([&settings, r, shown]() -> RelationType {
            std::optional<RelationType> t = relationTypeOf(settings, r);
            if (!t) support::fatal("Solver.Solve", std::string("Relation (") + shown + ") not found.");
            return *t;
        });
    };
    support::Lazy<RelationType> arrow = relationType(Relation::Arrow, "->R");
    support::Lazy<RelationType> arrowStar = relationType(Relation::ArrowStar, "->R*");

    std::optional<trs::Sort> boolSort;
    for (const Sym& p : predicates)
        if (isRelationPredicateName(trs::getName(p))) {
            for (const trs::Sort& t : topSorts)
                if (t.tname == "Bool") {
                    boolSort = t;
                    break;
                }
            if (!boolSort) support::fatal("Solver.Solve", "sort Bool cannot be found in the list of sorts.");
            break;
        }

    PredTable<L, Sym> parametric = polyIntPredSort<L>(arrow, arrowStar, table, topSorts, settings, predicates);
    PredTable<L, Sym> out;
    for (const Sym& p : predicates) {
        bool relation = isRelationPredicateName(trs::getName(p));
        for (const Decl& d : trs::getFSorts(p)) {
            std::vector<Decl> keys;
            if (relation)
                for (const trs::Sort& t : topSorts) keys.push_back(Decl{{t, t}, *boolSort, {trs::ExtraProperty::MP(2)}});
            else
                keys.push_back(d);
            for (const Decl& key : keys) {
                if (out.count({p, key})) continue;
                auto it = parametric.find({p, key});
                if (it == parametric.end())
                    support::fatal("Solver.Solve", "Interpretation of function symbol " + trs::getName(p) + " not found.");
                PolyIntPredOf<L> solved{it->second.parguments, {}};
                for (const auto& [condition, body] : it->second.ppinterpretation)
                    solved.ppinterpretation.emplace_back(L::applyCSol(keep, model, condition), L::applyCSol(keep, model, body));
                out.emplace(std::make_pair(p, key), std::move(solved));
            }
        }
    }
    return out;
}

}  // namespace quarm
