// The plans for plain and innermost dependency-pair problems.
// Each family is compiled on its own, so a change to one technique rebuilds only the families
// that use it.

#include "corvane/Plans/Strategies.hpp"

namespace corvane {

template Strategy<DPProblem, DPProblem> dpStrat<DPProblem>();
template Strategy<IDPProblem, IDPProblem> dpStrat<IDPProblem>();

}  // namespace corvane
