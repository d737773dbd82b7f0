/*
 * Chooses the theory solver for a SAT engine from its selectedSolver() value. The four difference
 * logic choices pair a number type with an integer or real mode, set before the solver is handed
 * out; other values get the linear arithmetic solver, which also receives the engine.
 */
#include "sindral/Theories/TheorySolvers.hpp"

#include "sindral/DifferenceLogic/DifferenceLogic.hpp"
#include "sindral/LinearArithmetic/Solver.hpp"

namespace sindral {

namespace {

template <typename Number>
std::unique_ptr<TheorySolver> differenceLogic(bool integer) {
    auto s = std::make_unique<solver_DL<Number>>();
    s->setInteger(integer);
    return s;
}

}  // namespace

std::unique_ptr<TheorySolver> makeTheorySolver(SATSolver& sat) {
    switch (sat.selectedSolver()) {
        case SATSolver::DLInteger:     return differenceLogic<NumberDL>(true);
        case SATSolver::DLReal:        return differenceLogic<NumberDL>(false);
        case SATSolver::DLPrecInteger: return differenceLogic<NumberDLPrec>(true);
        case SATSolver::DLPrecReal:    return differenceLogic<NumberDLPrec>(false);
        // This branch also takes any enumerator added later, so a new difference logic variant
        // needs its own case.
        default:                       return std::make_unique<LA::Solver>(sat);
    }
}

}  // namespace sindral
