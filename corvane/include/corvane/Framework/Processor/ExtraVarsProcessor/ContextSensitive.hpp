#pragma once
// The extra-variables check of context-sensitive systems: a rule l -> r with a variable at a
// replacing position of r that l lacks loops where the variable's sort takes an instance of l
// (extraVariableTakesLeft): that instance sits at a replacing position. A variable met only
// below non-replacing positions of r is harmless.
// Under the innermost strategy only a rule that can fire innermost refutes: no replacing
// argument of its left-hand side holds a redex.

#include "corvane/Framework/Processor/ExtraVarsProcessor/ExtraVarsProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"

CORVANE_PROCESSOR(ExtraVarsProcessor, CSRewProblem, CSRewProblem)
CORVANE_PROCESSOR(ExtraVarsProcessor, ICSRewProblem, ICSRewProblem)
