#pragma once
// Innermost equivalence of context-sensitive systems: an orthogonal system (left-linear, and no
// left-hand side overlaps another or itself below the root) is context-sensitively terminating
// when it is so under the innermost strategy, so the problem is handed on as an innermost one.

#include "corvane/Framework/Processor/InnEqProcessor/InnEqProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"

namespace corvane {

// Left-linear and free of overlaps but those of a rule with itself at the root.
bool isOrthogonal(const OSCSTRS& r);

}  // namespace corvane

CORVANE_PROCESSOR(InnEqProcessor, CSRewProblem, ICSRewProblem)
