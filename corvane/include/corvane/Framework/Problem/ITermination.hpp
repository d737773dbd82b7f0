#pragma once
// Innermost termination problems: the dependency-pair problem of a system rewritten innermost,
// with its rules R and its dependency pairs P.

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(ITermProblem)
CORVANE_PAIRS_RECORD(ITProblem)

// R, P and the strategy line, each after one blank (none next to an empty part).
template <class T>
support::Doc pPrint(const ITProblem<T>& p) {
    return (pPrint(p.R) & pPrint(p.P)) & support::text(strategyInnermostLine);
}

}  // namespace corvane

CORVANE_PAIRS_SHAPE(ITProblem, ITermProblem)
