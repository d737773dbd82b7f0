// The plans for plain and innermost rewriting problems.
// Each family is compiled on its own, so a change to one technique rebuilds only the families
// that use it.

#include "corvane/Plans/Strategies.hpp"

namespace corvane {

template Strategy<RewProblem, FinalProcessor> rewStrat<RewProblem>();
template Strategy<IRewProblem, FinalProcessor> irewStrat<IRewProblem>();

}  // namespace corvane
