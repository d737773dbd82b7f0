#pragma once
// Innermost rewriting problems: does the system terminate under the innermost strategy?

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(IRewriting)
CORVANE_RULES_RECORD(IRew)

// R and, after one blank (none when R prints empty), the strategy line.
template <class T>
support::Doc pPrint(const IRew<T>& p) {
    return pPrint(p.R) & support::text(strategyInnermostLine);
}

}  // namespace corvane

CORVANE_RULES_SHAPE(IRew, IRewriting)
