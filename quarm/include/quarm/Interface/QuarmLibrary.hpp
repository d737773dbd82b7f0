#pragma once
// The model generator as one library call, for the model-based processors of the prover: a
// theory built in memory and a property text; the property is read against the theory, the
// constraints are generated and solved by an outside SMT solver (its temporary files under /tmp,
// removed before the call returns), and with a model the report text comes back. No model (any
// answer without one) gives no text. Failures end the run (FatalError).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "constraint/Solver/Solvers.hpp"
#include "quarm/Constraint/Interpretations/Settings.hpp"
#include "quarm/Framework/Problem/Types.hpp"

namespace quarm {

// The bound of the coefficient range is the settings' dMaxBound, passed on unchanged.
std::optional<std::string> executeQuarm(const Theory& theory, const Interpretation& settings, constraint::Solver solver,
                                        std::int64_t seconds, std::string_view propertyText);

}  // namespace quarm
