#pragma once
// The texts of a model: the sort domains (under "Domains:") and the interpretations of the
// function and predicate symbols (under "Function Interpretations:" and "Predicate
// Interpretations:"). The printers select, order and format; the model's values are applied by
// the callers (interpretations) or here through the model application of the constraint layer
// (domains). Vectors, symbols with their argument vectors and predicate entries are printed by
// the shared pieces of constraint/ModelReport.hpp. The interval of a one-variable domain is
// computed here: its lower bound is c / a rounded up (2 x >= 3 gives 2).
//
// Contents:
//   getPosAndNeg, reOrder          printed conditions with every monomial positive on one side;
//                                  a conjunct without variables left out only when it holds
//   showInterpretations            "|[f(x_1)]| = p", pieces on further lines
//   showPInterpretations           "p(x_1) <=> F", pieces on further lines
//   pPrintDomainPair, showDomain   one line per sort in use: "|N", "-|N", "|Z", finite sets and
//                                  their combinations, or the polytope with its constraint
//
// A section with nothing to show is "Empty." and a line feed; every other section text ends
// without one.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "constraint/Formula/CCodeConstraints.hpp"
#include "quarm/Constraint/Interpretations/Settings.hpp"
#include "trs/Instances.hpp"

namespace quarm::output {

using constraint::CCode;
using constraint::Poly;
using constraint::UV;
using Symbol = trs::MaudeSymbol;
using Decl = trs::FSort<trs::Sort>;
using Key = std::pair<Symbol, Decl>;
using FunInterp = PolyInt<UV, CCode<Poly>, Poly>;
using PredInterp = PolyIntPred<UV, CCode<Poly>>;

std::pair<std::vector<constraint::Monomial>, std::vector<constraint::Monomial>> getPosAndNeg(const Poly& p);
CCode<Poly> reOrder(const CCode<Poly>& c);

std::string showInterpretations(const std::set<Symbol>& functionSymbols, const std::vector<std::pair<Key, FunInterp>>& entries);
std::string showPInterpretations(const std::set<Key>& predicates, const std::vector<std::pair<Key, PredInterp>>& entries);

std::string pPrintDomainPair(bool keepUnassigned, const constraint::SolverModel& model, const std::string& sortName,
                             const std::vector<UV>& variables, const CCode<Poly>& domain);

// The domain text. A domain's constraint is turned into one over Poly by toPoly before it is
// printed (the convex domains of the generator record hold expression trees).
template <class C>
using ConvexDomains = std::map<trs::Sort, std::pair<std::vector<UV>, C>>;

std::set<trs::Sort> sortsInUse(const std::set<trs::Sort>& sorts, const std::set<Symbol>& functionSymbols, const std::set<Key>& predicates);

template <class C>
std::string showDomain(bool keepUnassigned, const constraint::SolverModel& model, const std::set<trs::Sort>& sorts,
                       const std::set<Symbol>& functionSymbols, const std::set<Key>& predicates, const ConvexDomains<C>& domains,
                       const std::function<CCode<Poly>(const C&)>& toPoly) {
    std::set<trs::Sort> used = sortsInUse(sorts, functionSymbols, predicates);
    std::string out;
    bool any = false;
    for (const auto& [sort, domain] : domains) {
        if (!used.count(sort)) continue;
        if (any) out += "\n";
        any = true;
        out += pPrintDomainPair(keepUnassigned, model, sort.tname, domain.first, toPoly(domain.second));
    }
    return any ? out : "Empty.\n";
}

}  // namespace quarm::output
