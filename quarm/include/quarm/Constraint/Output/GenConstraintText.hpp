#pragma once
// The two printings of the generator record: its user form (every constraint group under its
// heading, nothing of the interpretation tables or of the well-foundedness field) and its
// debugging form (all seventeen fields with their labels). No report prints either; they are
// the record's complete texts. Both read every group, so both compute every group.

#include <string>
#include <vector>

#include "quarm/Constraint/CCodeGenConstraint.hpp"
#include "support/Doc.hpp"
#include "support/Show.hpp"

namespace quarm {

support::Doc pPrint(const CCodeGenConstraint& r);
support::Doc pPrintPrec(int level, int prec, const CCodeGenConstraint& r);   // pPrint.
support::Doc pPrintList(int level, const std::vector<CCodeGenConstraint>& rs);

void showsPrec(support::ShowWriter& w, int prec, const CCodeGenConstraint& r);

}  // namespace quarm
