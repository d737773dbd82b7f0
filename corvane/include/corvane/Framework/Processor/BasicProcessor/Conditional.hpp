#pragma once
// The basic loop check of conditional dependency-pair problems, only where the scheme's second
// component is A. It takes one pair at a time: its conditions are solved by unification, one
// after the other (a condition whose sides are made equal holds in no step), and the pair loops
// when its instantiated right-hand side is an instance of its instantiated left-hand side.
//
//   conditionalLoopInstance   the pair with its conditions solved by unification, or nothing
//   onConditionalLoop         whether the check reports the pair

#include <optional>

#include "corvane/Framework/Processor/BasicProcessor/BasicProcessor.hpp"
#include "corvane/Framework/Processor/Shared/ConditionalPairs.hpp"

namespace corvane {

std::optional<PRule> conditionalLoopInstance(const PCRule& pair);
bool                 onConditionalLoop      (const PCRule& pair);

}  // namespace corvane

CORVANE_PROCESSOR(BasicProcessor, CDPProblem, CDPProblem)
