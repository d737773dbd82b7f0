#pragma once
// Innermost context-sensitive termination problems: the data of a context-sensitive termination
// problem, under the innermost strategy.

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(ICSTermProblem)
CORVANE_UNHIDING_RECORD(ICSTProblem)

// As a context-sensitive termination problem, then the strategy line with no blank before it.
template <class T>
support::Doc pPrint(const ICSTProblem<T>& p) {
    return pPrint(p.R) + support::char_('\n') + pPrint(p.P) + support::char_('\n') + pPrint(p.S) +
           support::text(strategyInnermostLine);
}

}  // namespace corvane

CORVANE_UNHIDING_SHAPE(ICSTProblem, ICSTermProblem)
