// The plans for context-sensitive dependency-pair problems.
// Each family is compiled on its own, so a change to one technique rebuilds only the families
// that use it.

#include "corvane/Plans/Strategies.hpp"

namespace corvane {

template Strategy<CSDPProblem, CSDPProblem> csdpStrat<CSDPProblem>();
template Strategy<ICSDPProblem, ICSDPProblem> csdpStrat<ICSDPProblem>();

}  // namespace corvane
