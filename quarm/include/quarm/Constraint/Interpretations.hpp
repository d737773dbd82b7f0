#pragma once
// Parametric interpretations for model generation: the settings of a search, the sort domains,
// the piecewise interpretations of function and predicate symbols, the translation of formulas,
// and the generators of every constraint group of a model. Read the parts in this order:
//
//   Settings.hpp   Interpretation, InterpDomain, Relation(Type), InterpType, PolyInt(Pred)
//   Language.hpp   what the builders need of a polynomial and constraint language
//   Names.hpp      constraint-variable names, error texts, size limits
//   Domains.hpp    sort-domain table, convex domains, per-declaration counts
//   Symbols.hpp    piece vectors and guards, function and predicate tables, their use
//   Goal.hpp       term values, atoms, formulas, goal / replacement / well-founded transitivity
//   CCodeLanguage.hpp  the constraint layer's formula trees as languages
//   Groups.hpp     non-emptiness, bounds, subsorts, algebraicity, reflexivity, transitivity,
//                  well-foundedness, congruence

#include "quarm/Constraint/Interpretations/Domains.hpp"
#include "quarm/Constraint/Interpretations/Goal.hpp"
#include "quarm/Constraint/Interpretations/Groups.hpp"
#include "quarm/Constraint/Interpretations/Language.hpp"
#include "quarm/Constraint/Interpretations/Names.hpp"
#include "quarm/Constraint/Interpretations/Settings.hpp"
#include "quarm/Constraint/Interpretations/Symbols.hpp"
#include "quarm/Constraint/Interpretations/CCodeLanguage.hpp"
