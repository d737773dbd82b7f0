#pragma once
// The theory-solver factory of the SAT engine: the solver of the theory type the engine selected.
// Linear arithmetic (also while no theory is selected) gets the simplex solver, difference logic
// one of the two difference-logic solvers, on machine numbers or on exact numbers.

#include "sindral/SATEngine/SATSolver.hpp"

#include <memory>

namespace sindral {

std::unique_ptr<TheorySolver> makeTheorySolver(SATSolver& sat);

}  // namespace sindral
