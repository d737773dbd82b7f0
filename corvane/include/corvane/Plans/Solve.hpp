#pragma once
// The prover's entry point: the answer for a problem as a reader delivers it, by the plan of its
// kind. The plans themselves (Strategies.hpp) include every technique; the command line and the
// driver need only this, so a change to a technique leaves them alone.

#include "corvane/Framework/Problem/Types.hpp"
#include "framework/Evaluation.hpp"

namespace corvane {

using Answer = framework::Solution<framework::EvaluatedProof>;

// The answer for a problem by the plan of its kind; fatal "Problem not supported" for the
// kinds without one (outermost rewriting, A-or-C dependency-pair problems).
Answer solve(const MProblem& problem);

}  // namespace corvane
