#pragma once
// The two printings of the generator record: its user form (every constraint group under its
// heading, nothing of the interpretation tables or of the well-foundedness field) and its
// debugging form (all seventeen fields with their labels). The twin record of the generator over
// signed-monomial polynomials has the same user form. No report prints either; they are
// the record's complete texts. Both read every group, so both compute every group.

#include <string>
#include <vector>

#include "quarm/Constraint/CCodeGenConstraint.hpp"
#include "quarm/Constraint/PolyGenConstraint.hpp"
#include "support/Doc.hpp"
#include "support/Show.hpp"

namespace quarm {

support::Doc pPrint(const CCodeGenConstraint& r);
support::Doc pPrint(const CCodePolyGenConstraint& r);                       // The same sections, over Poly.
support::Doc pPrintPrec(int level, int prec, const CCodeGenConstraint& r);   // pPrint.
support::Doc pPrintList(int level, const std::vector<CCodeGenConstraint>& rs);

void showsPrec(support::ShowWriter& w, int prec, const CCodeGenConstraint& r);

}  // namespace quarm
