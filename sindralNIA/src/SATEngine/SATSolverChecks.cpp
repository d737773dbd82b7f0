// Debugging checks of the engine's assignment, called by no search.

#include "sindral/SATEngine/SATSolver.hpp"

#include <iostream>

namespace sindral {

// Returns the first undeleted input clause without a true literal, which callers can inspect, or
// null when each of them is satisfied. Lemmas are not consulted, and the assigned share is printed
// only in the null case.
const ClauseObject* SATSolver::checkPartialModel() const {
    for (ClauseObject* c : clauses.inputClauses) {
        if (c->isDeleted()) continue;
        bool sat = false;
        for (int i = 0; i < c->size && !sat; ++i) sat = model.isTrue(c->lits()[i]);
        if (!sat) return c;
    }
    unsigned assigned = 0, vars = model.numVars > 0 ? model.numVars - 1 : 0;
    for (unsigned v = 1; v < model.numVars; ++v) assigned += model.isAssigned(v) ? 1 : 0;
    std::cout << "Assigned variables: " << (vars == 0 ? 100.0 : 100.0 * assigned / vars) << "%" << std::endl;
    return nullptr;
}

}  // namespace sindral
