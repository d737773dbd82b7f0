#pragma once
// Plain rewriting problems: does the rewrite relation of the rules R terminate?

#include "corvane/Framework/Problem/Shapes.hpp"
#include "support/Doc.hpp"

namespace corvane {

CORVANE_KIND_TAG(Rewriting)
CORVANE_RULES_RECORD(Rew)

// R alone.
template <class T>
support::Doc pPrint(const Rew<T>& p) {
    return pPrint(p.R);
}

}  // namespace corvane

CORVANE_RULES_SHAPE(Rew, Rewriting)
