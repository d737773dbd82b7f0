#include "sindral/SATEngine/AllSolutions.hpp"

#include <bdd.h>

namespace sindral {

struct ModelsDiagram::Root {
    bdd node = bddfalse;
};

namespace {

// The library's node table is process-wide: created once, with its garbage-collection and
// resize reports switched off (they would go to standard output).
void ensureVariables(unsigned numVars) {
    if (!bdd_isrunning()) {
        bdd_init(10000, 10000);
        bdd_gbc_hook(nullptr);
        bdd_resize_hook(nullptr);
    }
    int want = static_cast<int>(numVars) + 1;
    if (bdd_varnum() < want) {
        if (bdd_varnum() == 0) bdd_setvarnum(want);
        else bdd_extvarnum(want - bdd_varnum());
    }
}

// Cubes of bdd_allsat, which takes a plain function: collected through one pointer, so the
// walk is not reentrant (the engine runs in one thread).
std::vector<std::vector<Lit>>* cubesOut = nullptr;
unsigned cubesTop = 0;

void collectCube(char* varset, int size) {
    std::vector<Lit> cube;
    for (unsigned j = 0; j <= cubesTop && static_cast<int>(j) < size; ++j) {
        if (varset[j] == 0) cube.push_back(mkLit(j, false));
        else if (varset[j] == 1) cube.push_back(mkLit(j, true));
    }
    cubesOut->push_back(std::move(cube));
}

}  // namespace

ModelsDiagram::ModelsDiagram() : root(std::make_unique<Root>()) {}
ModelsDiagram::~ModelsDiagram() = default;

void ModelsDiagram::start(unsigned numVars) {
    ensureVariables(numVars);
    root->node = bddfalse;
}

void ModelsDiagram::addCube(const Lit* lits, int n) {
    bdd cube = bddtrue;
    for (int i = 0; i < n; ++i) {
        int v = static_cast<int>(litVar(lits[i]));
        ensureVariables(static_cast<unsigned>(v));
        cube &= litSign(lits[i]) ? bdd_ithvar(v) : bdd_nithvar(v);
    }
    root->node |= cube;
}

bool ModelsDiagram::isTrue() const { return root->node == bddtrue; }
bool ModelsDiagram::isFalse() const { return root->node == bddfalse; }

void ModelsDiagram::cubes(unsigned top, std::vector<std::vector<Lit>>& out) const {
    if (isTrue()) {
        out.emplace_back();
        return;
    }
    if (isFalse()) return;
    cubesOut = &out;
    cubesTop = top;
    bdd_allsat(root->node, collectCube);
    cubesOut = nullptr;
}

}  // namespace sindral
