#pragma once
// Outermost rewriting problems: does the system terminate under the outermost strategy? The
// reader delivers them over a plain, unsorted system, and no strategy handles them.

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(ORewriting)
CORVANE_RULES_RECORD(ORew)

// R alone; outermost problems print no strategy line.
template <class T>
support::Doc pPrint(const ORew<T>& p) {
    return pPrint(p.R);
}

}  // namespace corvane

CORVANE_RULES_SHAPE(ORew, ORewriting)
