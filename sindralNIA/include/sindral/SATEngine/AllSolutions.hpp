#pragma once
// The set of models found in all-solutions mode, as a binary decision diagram whose variable v is
// the engine's variable v. Each model comes in as a cube (a conjunction of literals) and is added
// by disjunction, so a model found twice counts once; the set reads back as a list of cubes.
//
// The diagrams come from the decision-diagram library of the system (BuDDy, package libbdd-dev),
// which keeps one node table per process; the table is set up on first use and never released.

#include "sindral/SATEngine/SATSolverBasics.hpp"

#include <memory>
#include <vector>

namespace sindral {

class ModelsDiagram {
public:
    ModelsDiagram();
    ~ModelsDiagram();
    ModelsDiagram(const ModelsDiagram&) = delete;
    ModelsDiagram& operator=(const ModelsDiagram&) = delete;

    void start  (unsigned numVars);                 // The empty set over variables 0 .. numVars.
    void addCube(const Lit* lits, int n);           // Adds the conjunction of the literals.
    bool isTrue () const;                           // Every assignment is in the set.
    bool isFalse() const;                           // The set is empty.
    // Appends one cube per path of the diagram: for j = 0 .. top, the literal of j when the path
    // fixes it, nothing when either value is in the set.
    void cubes  (unsigned top, std::vector<std::vector<Lit>>& out) const;

private:
    struct Root;
    std::unique_ptr<Root> root;
};

}  // namespace sindral
