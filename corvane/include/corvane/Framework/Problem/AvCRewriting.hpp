#pragma once
// A-or-C rewriting problems: does the rewrite relation of a system with associative or
// commutative symbols terminate (modulo those axioms)? The attributes belong to the symbols.

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(AvCRewriting)
CORVANE_RULES_RECORD(AvCRew)

// R alone.
template <class T>
support::Doc pPrint(const AvCRew<T>& p) {
    return pPrint(p.R);
}

}  // namespace corvane

CORVANE_RULES_SHAPE(AvCRew, AvCRewriting)
