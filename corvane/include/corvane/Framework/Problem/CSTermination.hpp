#pragma once
// Context-sensitive termination problems: the dependency-pair problem of a context-sensitive
// system, with its rules R, its dependency pairs P and its unhiding rules S. The replacement map
// belongs to the symbols of the rule systems.

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(CSTermProblem)
CORVANE_UNHIDING_RECORD(CSTProblem)

// R, a line break, P, a line break, S; no blanks, nothing after S.
template <class T>
support::Doc pPrint(const CSTProblem<T>& p) {
    return pPrint(p.R) + support::char_('\n') + pPrint(p.P) + support::char_('\n') + pPrint(p.S);
}

}  // namespace corvane

CORVANE_UNHIDING_SHAPE(CSTProblem, CSTermProblem)
