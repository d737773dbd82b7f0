// The plan for A-or-C rewriting problems.
// Each family is compiled on its own, so a change to one technique rebuilds only the families
// that use it.

#include "corvane/Plans/Strategies.hpp"

namespace corvane {

template Strategy<AvCRewProblem, FinalProcessor> avcrewStrat<AvCRewProblem>();

}  // namespace corvane
