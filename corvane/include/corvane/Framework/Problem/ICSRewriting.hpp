#pragma once
// Innermost context-sensitive rewriting problems: the same question under the innermost
// strategy.

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(ICSRewriting)
CORVANE_RULES_RECORD(ICSRew)

// R and, after one blank (none when R prints empty), the strategy line.
template <class T>
support::Doc pPrint(const ICSRew<T>& p) {
    return pPrint(p.R) & support::text(strategyInnermostLine);
}

}  // namespace corvane

CORVANE_RULES_SHAPE(ICSRew, ICSRewriting)
