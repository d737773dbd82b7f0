#pragma once
// The second constraint-set generator: the same seventeen fields as the generator record, every
// polynomial signed-monomial from the interpretations to `genCs`, and the universally quantified
// variables kept as quantifiers (no Farkas elimination, no multipliers). Only the goal and the
// rules go through negation normal form and clause form; `genCs` has no well-founded transitivity
// member, and subsort compatibility walks the sorts other than Bool, Int and Nat. No program
// selects it; the model generator builds its record with CCodeGenConstraint.
//
// Groups are computed on first read and kept; an unread group's errors never surface.

#include <vector>

#include "constraint/Formula/CCodeConstraints.hpp"
#include "quarm/Constraint/CCodeGenConstraint.hpp"
#include "support/Lazy.hpp"

namespace quarm {

struct CCodePolyGenConstraint {
    GenSystem system;
    GenFormula property;
    SortDomainTable sortDomain;
    ConvexDomainMap<PolyLang> convexDomain;
    FunTable<PolyLang, GenSymbol> polyIntF;
    PredTable<PolyLang, GenSymbol> polyIntP;
    support::Lazy<PolyCons> nonEmptynessCs, boundedfromBelowCs, subsortCompatibilityCs, algebraicityCs, reflexivityCs,
        transitivityCs, congruenceCs, replacementCs, wellFoundedCs, goalCs, genCs;
};

CCodePolyGenConstraint initPolyConstraint(const GenSystem& system, const std::vector<GenFormula>& property,
                                          const Interpretation& settings, SortDomainTable sortDomain,
                                          ConvexDomainMap<PolyLang> convexDomain, FunTable<PolyLang, GenSymbol> polyIntF,
                                          PredTable<PolyLang, GenSymbol> polyIntP);

// Every comparison p R q carried as simplify(p - q) R 0; the connectives folded by the
// simplifying builders; quantifiers kept around their normalised bodies.
PolyCons normalizePolyConstraint(const PolyCons& c);

}  // namespace quarm
