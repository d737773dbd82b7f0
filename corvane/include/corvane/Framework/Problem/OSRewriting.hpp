#pragma once
// Order-sorted rewriting problems: does the rewrite relation of an order-sorted system terminate?

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(OSRewriting)
CORVANE_RULES_RECORD(OSRew)

// R alone; no sorts show.
template <class T>
support::Doc pPrint(const OSRew<T>& p) {
    return pPrint(p.R);
}

}  // namespace corvane

CORVANE_RULES_SHAPE(OSRew, OSRewriting)
