/*
 * Reports what narrowing cannot handle, namely number terms, conditions other than reachability
 * and variable ids that leave no room for fresh ones, by passing a formatted message to
 * support::fatal.
 */
#include "trs/Narrowing.hpp"

namespace trs {

void narrowingNumberTermError(std::int64_t n) {
    support::fatal("TRS.TRS", "Narrowing reached the number term " + std::to_string(n) + ", which has no redexes.");
}

void narrowingConditionKindError(CondKind k) {
    support::fatal("TRS.TRS", "Narrowing solves only reachability conditions, not conditions of the kind " +
                                  std::string(condShowText(k)) + ".");
}

void freshIdsExhaustedError() {
    support::fatal("TRS.TRS", "Variable ids are too large to number fresh variables above them.");
}

}  // namespace trs
