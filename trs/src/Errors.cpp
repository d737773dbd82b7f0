/*
 * Builds the messages for failed term operations and passes each to support::fatal under the
 * heading "Terms". The functions take symbols, variables and terms already turned into text, so
 * none of them depends on a particular term type.
 */
#include <string>

#include "support/Fatal.hpp"
#include "trs/Terms.hpp"

namespace trs::detail {

void noArgumentsError(const std::string& symbol, std::int64_t index) {
    support::fatal("Terms", "Symbol " + symbol + " has no " + std::to_string(index) + " arguments.");
}

void numberTermError(std::string_view operation, std::int64_t n) {
    support::fatal("Terms", "Number term " + std::to_string(n) + " is not allowed in " + std::string(operation) + ".");
}

void cyclicSubstitutionError(const std::string& variable) {
    support::fatal("Terms", "Substitution is cyclic: variable " + variable + " is bound through itself.");
}

void variableNotFoundError(const std::string& variable) {
    support::fatal("Terms", "Variable " + variable + " cannot be found.");
}

void noLeastSortError(const std::string& term) { support::fatal("Terms", "Term " + term + " has no least sort."); }

void noSubtermError(const std::string& term, const Position& p) {
    std::string pos;
    // The indices are joined with dots, so the position {2, 1} is reported as 2.1. The test on i
    // keeps a dot from leading the text, and an empty position leaves pos empty.
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i) pos += '.';
        pos += std::to_string(p[i]);
    }
    support::fatal("Terms", "Term " + term + " has no subterm at position " + pos + ".");
}

}  // namespace trs::detail
