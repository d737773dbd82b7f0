// The plans for conditional rewriting and conditional dependency-pair problems.
// Each family is compiled on its own, so a change to one technique rebuilds only the families
// that use it.

#include "corvane/Plans/Strategies.hpp"

namespace corvane {

template Strategy<CRewProblem, FinalProcessor> crewStrat<CRewProblem>();
template Strategy<CDPProblem, FinalProcessor> ctermStrat<CDPProblem>();

}  // namespace corvane
