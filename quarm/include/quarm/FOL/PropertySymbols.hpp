#pragma once
// What a model must interpret for a property: the sorts its variables and memberships use, the
// function symbols of its terms, and the predicate declarations its atoms need (a relation atom
// needs its relation symbol at every common top sort of its two sides; a predicate atom every
// declaration of its predicate). A relation atom whose sides lie under no common top sort ends
// the run; this is where a property comparing terms of unrelated sorts is rejected.

#include <set>
#include <tuple>
#include <utility>

#include "fol/FOL.hpp"
#include "quarm/Framework/Problem/Types.hpp"

namespace quarm::fol_utils {

using Formula = fol::Formula<trs::MaudeSymbol, trs::MaudeVariable, trs::Sort>;
using PredDecl = std::pair<trs::MaudeSymbol, trs::FSort<trs::Sort>>;

struct Extracted {
    std::set<trs::Sort> sorts;
    std::set<trs::MaudeSymbol> symbols;
    std::set<PredDecl> predicates;
};

Extracted extractVSortsSymbolsAndPreds(const Theory& theory, const Formula& formula);

}  // namespace quarm::fol_utils
