#pragma once
// The loop search of conditional dependency-pair problems, only where the scheme's second
// component is A: the path search of plain problems on the pairs without conditions, from their
// ground right-hand sides. It reports through the loop-check records.

#include "corvane/Framework/Processor/InfProcessor/InfProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ConditionalPairs.hpp"

CORVANE_PROCESSOR(InfProcessor, CDPProblem, CDPProblem)
