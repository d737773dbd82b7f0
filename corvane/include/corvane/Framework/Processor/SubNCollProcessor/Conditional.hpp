#pragma once
// The subterm criterion of conditional dependency-pair problems: one simple projection must
// make every pair of P and every pair of Q weakly smaller by the subterm relation; the pairs it
// makes strictly smaller leave both P and Q. Only the two sides of a pair are compared, never
// its conditions.

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/SubNCollProcessor.hpp"

CORVANE_PROCESSOR(SubNCollProcessor, CDPProblem, CDPProblem)
