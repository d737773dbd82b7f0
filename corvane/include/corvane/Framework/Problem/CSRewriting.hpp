#pragma once
// Context-sensitive rewriting problems: does the context-sensitive rewrite relation of the
// rules R terminate?

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(CSRewriting)
CORVANE_RULES_RECORD(CSRew)

// R alone.
template <class T>
support::Doc pPrint(const CSRew<T>& p) {
    return pPrint(p.R);
}

}  // namespace corvane

CORVANE_RULES_SHAPE(CSRew, CSRewriting)
