// The plan for order-sorted rewriting problems.
// Each family is compiled on its own, so a change to one technique rebuilds only the families
// that use it.

#include "corvane/Plans/Strategies.hpp"

namespace corvane {

template Strategy<OSRewProblem, FinalProcessor> osrewStrat<OSRewProblem>();

}  // namespace corvane
