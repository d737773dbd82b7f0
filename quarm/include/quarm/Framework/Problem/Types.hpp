#pragma once
// The union in which the module reader delivers its problem: one alternative, a Mau problem over
// the order-sorted system of a module (conditional rules over Maude-layered symbols).

#include <utility>
#include <variant>

#include "quarm/Framework/Problem/MaudeProblem.hpp"
#include "trs/Instances.hpp"

namespace quarm {

using Theory = trs::MaudeSystem;

struct MMaudeProblem {
    Mau<Theory> problem;
};

using MProblem = std::variant<MMaudeProblem>;

inline const Theory& theoryOf(const MProblem& p) { return std::get<MMaudeProblem>(p).problem.system; }

}  // namespace quarm
