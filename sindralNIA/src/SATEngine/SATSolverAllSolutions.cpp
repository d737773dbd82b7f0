// All-solutions mode of the engine: at every model the projection on the chosen variables joins
// the set of models and its negation, the blocking clause, is handed to conflict analysis like a
// conflicting clause. When that sends the engine back to level 0 every model has been found.

#include "sindral/SATEngine/SATSolver.hpp"

namespace sindral {

void SATSolver::setAllSATOn(const std::vector<unsigned>& vars) {
    allSATOn = true;
    modelsBDD.start(model.numVars);
    allSATVars.clear();
    allSATVars.growTo(static_cast<int32_t>(model.numVars) + 1, 0);
    for (unsigned v : vars)
        if (v >= 1 && v <= model.numVars) allSATVars[static_cast<int32_t>(v)] = 1;
}

void SATSolver::addModelToBDD(vec<Lit>& cube) { modelsBDD.addCube(cube.data, cube.size); }

void SATSolver::obtainModelsAsDNF(std::vector<std::vector<Lit>>& out) {
    unsigned top = 0;
    for (int32_t v = allSATVars.size - 1; v >= 1; --v)
        if (allSATVars[v]) { top = static_cast<unsigned>(v); break; }
    modelsBDD.cubes(top, out);
}

void SATSolver::blockModel() {
    ++allSATModelCount;
    blockingClause.clear();
    vec<Lit> cube;
    for (int32_t v = 1; v < allSATVars.size; ++v) {
        if (!allSATVars[v]) continue;
        Lit positive = mkLit(static_cast<unsigned>(v), true);
        bool isTrue = model.isTrue(positive);
        cube.push(isTrue ? positive : negLit(positive));
        blockingClause.push(isTrue ? negLit(positive) : positive);
    }
    addModelToBDD(cube);
    currentUsage = FromBlockingClause;
    theoryPropagationInConflict = false;
    nextIdxToGive = 0;
    litsRemaining = blockingClause.size;
    unsigned top = 0;
    for (Lit l : blockingClause) {
        unsigned lv = model.varInfo[static_cast<int32_t>(litVar(l))].level;
        if (lv > top) top = lv;
    }
    backjumpToDL(top);
    stats.status = 2;
}

}  // namespace sindral
