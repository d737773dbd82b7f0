#pragma once
// The one-pair infiniteness check of problems with associative or commutative symbols: with
// arbitrary chains asked for, a pair whose right-hand side is an instance of its left-hand side
// (syntactically: no loop through the axioms or the extension rules is looked for) loops, where
// its variables take terms of their sorts (order-sorted matching, in a sort-decreasing system).

#include "corvane/Framework/Processor/BasicProcessor/BasicProcessor.hpp"
#include "corvane/Framework/Processor/Shared/AvC.hpp"

CORVANE_PROCESSOR(BasicProcessor, AvCDPProblem, AvCDPProblem)
