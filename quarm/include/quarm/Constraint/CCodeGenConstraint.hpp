#pragma once
// The constraint-set generator: for one theory, one property and the settings, the record of
// the domains and interpretations it was given, every constraint group of a model, and `genCs`,
// the one constraint a solver receives, freed of universally quantified variables by Farkas'
// lemma and written over signed-monomial polynomials.
//
// Groups are computed on first read and kept (copies of the record share them), so a group
// nothing reads never runs, and its errors never surface. `nonEmptynessCs` is the only group
// outside `genCs`. The Farkas multipliers "lambda" [k] of one record are numbered by one
// counter from 1, through the elimination steps in this order: bounded from below, subsort
// compatibility, algebraicity, reflexivity, transitivity, congruence, replacement (rule by
// rule), well-foundedness, well-founded transitivity (symbol by symbol), goal, axioms.

#include <memory>
#include <vector>

#include "constraint/Formula/CCodeConstraints.hpp"
#include "constraint/Formula/PCodePolynomials.hpp"
#include "constraint/Formula/ZPolynomials.hpp"
#include "quarm/Constraint/Interpretations.hpp"
#include "support/Lazy.hpp"
#include "trs/Instances.hpp"

namespace quarm {

using GenSystem = trs::MaudeSystem;
using GenSymbol = trs::MaudeSymbol;
using GenFormula = fol::Formula<trs::MaudeSymbol, trs::MaudeVariable, trs::Sort>;
using PCons = constraint::CCode<constraint::PCode>;
using PolyCons = constraint::CCode<constraint::Poly>;

// ---------------------------------------------------------------------------------------------
// Printable constraints

constraint::Poly toPrintablePoly(const constraint::PCode& p);  // Bottom-up, no cancellation.
// The same formula over Poly: connectives rebuilt with the folding builders, every comparison
// p R q carried as simplify(p - q) R 0; comparisons are never evaluated. (The margin equation
// that opens genCs is deltaCs<PolyLang>(), built directly over Poly.)
PolyCons toPrintableConstraint(const PCons& c);

// ---------------------------------------------------------------------------------------------
// The generator record

struct CCodeGenConstraint {
    GenSystem system;
    GenFormula property;                                   // The property formulas joined by :/\, left-nested.
    SortDomainTable sortDomain;
    ConvexDomainMap<PCodeLang> convexDomain;
    FunTable<PCodeLang, GenSymbol> polyIntF;
    PredTable<PCodeLang, GenSymbol> polyIntP;
    support::Lazy<PCons> nonEmptynessCs;
    support::Lazy<PCons> boundedfromBelowCs;               // Before elimination.
    support::Lazy<PCons> subsortCompatibilityCs;           // Before elimination.
    support::Lazy<PCons> algebraicityCs;                   // Before elimination.
    support::Lazy<PCons> reflexivityCs;                    // Before elimination; CTrue when switched off.
    support::Lazy<PCons> transitivityCs;                   // Before elimination; CTrue when switched off.
    support::Lazy<PCons> congruenceCs;                     // Before elimination; CTrue when switched off.
    support::Lazy<PCons> replacementCs;                    // After elimination; CTrue when switched off.
    support::Lazy<PCons> wellFoundedCs;                    // Always CTrue (the constraints are in genCs).
    support::Lazy<PCons> goalCs;                           // After elimination.
    support::Lazy<PCons> axiomCs;                          // After elimination; CTrue without axioms.
    support::Lazy<PolyCons> genCs;                         // Everything the solver receives.
};

// Builds the record (nothing is computed yet). The property list must not be empty. The axioms
// (the equations of a module's attributes, each over its own free variables) must hold for every
// value of their variables; their group comes last in genCs, after the goal, and only when
// there are any.
CCodeGenConstraint initConstraint(const GenSystem& system, const std::vector<GenFormula>& property,
                                  const Interpretation& settings, SortDomainTable sortDomain,
                                  ConvexDomainMap<PCodeLang> convexDomain, FunTable<PCodeLang, GenSymbol> polyIntF,
                                  PredTable<PCodeLang, GenSymbol> polyIntP, const std::vector<GenFormula>& axioms = {});

inline const GenSystem&                 getSystem      (const CCodeGenConstraint& r) { return r.system; }
inline const GenFormula&                getProperty    (const CCodeGenConstraint& r) { return r.property; }
inline const ConvexDomainMap<PCodeLang>& getConvexDomain(const CCodeGenConstraint& r) { return r.convexDomain; }
inline const PolyCons&                  getConstraint  (const CCodeGenConstraint& r) { return r.genCs.get(); }

// The symbol sets the groups walk (ascending identifiers).
std::set<GenSymbol> functionSymbols   (const GenSystem& system);                   // Defined and constructors.
std::set<GenSymbol> predicateSymbols  (const GenSystem& system);                   // Those with a declaration to "Bool".
std::set<GenSymbol> interpretedSymbols(const GenSystem& system, const Interpretation& settings);  // The rest, built-ins out when fixed.
bool isFixedFunction(const GenSymbol& f);                                     // "_+_" or "_-_", not a predicate.
// A declaration the predefined modules give the built-in (Nat Nat -> Nat, Int Int -> Int for
// "_+_"; Nat Nat -> Int, Int Int -> Int for "_-_"), where its meaning keeps to the domains.
bool isBuiltInDeclaration(const GenSymbol& f, const trs::FSort<trs::Sort>& d);

}  // namespace quarm
