// The plans for context-sensitive rewriting problems.
// Each family is compiled on its own, so a change to one technique rebuilds only the families
// that use it.

#include "corvane/Plans/Strategies.hpp"

namespace corvane {

template Strategy<CSRewProblem, FinalProcessor> csrewStrat<CSRewProblem>();
template Strategy<ICSRewProblem, FinalProcessor> icsrewStrat<ICSRewProblem>();

}  // namespace corvane
