/*
 * Prefixes a message as a Constraint.Auxiliary error and raises it fatally.
 */
#include "constraint/Lists.hpp"

#include "support/Fatal.hpp"

namespace constraint {

void auxiliaryError(const std::string& message) { support::fatalRaw("Error (Constraint.Auxiliary): " + message); }

}  // namespace constraint
