#pragma once
// The union in which the module reader delivers its problem: one alternative, a Mau problem over
// the order-sorted system of a module (conditional rules over Maude-layered symbols), with the
// equations its operator attributes give.

#include <utility>
#include <variant>

#include <vector>

#include "fol/FOL.hpp"
#include "quarm/Framework/Problem/MaudeProblem.hpp"
#include "trs/Instances.hpp"

namespace quarm {

using Theory = trs::MaudeSystem;

// An equation the module's operator attributes give (comm, assoc, id:, idem), over its own free
// variables: a model of the module makes its two sides equal everywhere.
using Axiom = fol::Formula<trs::MaudeSymbol, trs::MaudeVariable, trs::Sort>;

struct MMaudeProblem {
    Mau<Theory> problem;
    std::vector<Axiom> axioms;
};

using MProblem = std::variant<MMaudeProblem>;

inline const Theory& theoryOf(const MProblem& p) { return std::get<MMaudeProblem>(p).problem.system; }
inline const std::vector<Axiom>& axiomsOf(const MProblem& p) { return std::get<MMaudeProblem>(p).axioms; }

}  // namespace quarm
