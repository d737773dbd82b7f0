#pragma once
// Order-sorted termination problems: the dependency-pair problem of an order-sorted system. The
// sorts are not fields: the order-sorted rule systems carry them.

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(OSTermProblem)
CORVANE_PAIRS_RECORD(OSTProblem)

// As a plain termination problem: P, a line break, R. No sorts show.
template <class T>
support::Doc pPrint(const OSTProblem<T>& p) {
    return pPrint(p.P) + support::char_('\n') + pPrint(p.R);
}

}  // namespace corvane

CORVANE_PAIRS_SHAPE(OSTProblem, OSTermProblem)
