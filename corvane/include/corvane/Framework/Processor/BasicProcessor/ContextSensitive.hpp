#pragma once
// The basic check of context-sensitive problems: a problem whose pairs are all collapsing pairs
// l -> x with x inside a non-replacing argument of l's root (or that has no pairs) is finite;
// under full context-sensitive rewriting, with minimal chains asked for, a pair whose
// right-hand side is an instance of its left-hand side loops. Innermost problems are only ever
// closed, never refuted. Its texts are those of the context-sensitive loop checks
// (Shared/LoopChecks.hpp).

#include "corvane/Framework/Processor/BasicProcessor/BasicProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ContextSensitive.hpp"
#include "corvane/Framework/Processor/Shared/LoopChecks.hpp"

CORVANE_PROCESSOR(BasicProcessor, CSDPProblem, CSDPProblem)
CORVANE_PROCESSOR(BasicProcessor, ICSDPProblem, ICSDPProblem)
