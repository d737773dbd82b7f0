#pragma once
// Plain termination problems: the dependency-pair problem of a plain rewrite system, with its
// rules R and its dependency pairs P.

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(TermProblem)
CORVANE_PAIRS_RECORD(TProblem)

// P, a line break, R; no blank anywhere between and nothing after R.
template <class T>
support::Doc pPrint(const TProblem<T>& p) {
    return pPrint(p.P) + support::char_('\n') + pPrint(p.R);
}

}  // namespace corvane

CORVANE_PAIRS_SHAPE(TProblem, TermProblem)
