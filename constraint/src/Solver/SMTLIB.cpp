// The pieces of the SMT-LIB route that need no constraint type.

#include "constraint/Solver/SMTLIB.hpp"

#include <cstdint>

namespace constraint {

namespace detail {

std::string variableName(std::size_t i) { return "v" + std::to_string(i); }

std::optional<std::size_t> variableIndex(std::string_view name) {
    if (name.size() < 2 || name[0] != 'v') return std::nullopt;
    std::size_t k = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        if (k > (SIZE_MAX - 9) / 10) return std::nullopt;
        k = k * 10 + static_cast<std::size_t>(c - '0');
    }
    return k;
}

void refuseNegativeBound(std::int64_t bound) {
    if (bound < 0) support::fatal("SolverSMTExt", "a bound on the variables must not be negative");
}

std::string validFormulaText(std::string text) {
    // An empty conjunction would be read as no formula at all; the constraint it stands for holds.
    if (text.empty() || text == "(and)" || text == "(and )") return "true";
    return text;
}

}  // namespace detail

}  // namespace constraint
