// The texts handed to solvers: SMT-LIB 2 scripts, SMT-LIB 1 benchmarks, finite-model theories.

#include "constraint/Solver/SolverSMTExt.hpp"

namespace constraint {

// Declares count variables numbered from first: 3 and 2 declare v3 and v4.
ByteText smtlib2Declarations(std::int64_t first, std::size_t count) {
    ByteText out;
    for (std::size_t i = 0; i < count; ++i)
        append(out, {"\n(declare-fun v", std::to_string(first + static_cast<std::int64_t>(i)), " () Int)"});
    return out;
}

// The formula may use v0 to v(count-1) only, since nothing else is declared. It goes in unchanged,
// so it must be one complete term; validFormulaText supplies "true" for an empty one.
ByteText smtLib2Script(Solver s, std::size_t count, std::string_view f) {
    // sindralNIA writes its model to the file named on its command line; the others print it
    // after the answer word when asked.
    std::string_view closing =
        s == Solver::Sindrals ? "\n)\n(check-sat)\n" : "\n)\n(check-sat)\n(get-model)\n";
    ByteText out = "(set-logic QF_NIA)\n";
    out += smtlib2Declarations(0, count);
    append(out, {"\n(assert ", f, closing});
    return out;
}

ByteText smtLib1Benchmark(std::size_t count, std::string_view f) {
    ByteText out = "(benchmark CORVANECS\n:logic QF_NIA\n";
    for (std::size_t i = 0; i < count; ++i) append(out, {"\n:extrafuns ((v", std::to_string(i), " Int))"});
    append(out, {"\n:formula ", f, "\n)"});
    return out;
}

// An absent option writes no line, which leaves the setting to the program's own default. The same
// text serves both the model finder and the prover.
ByteText mace4Input(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                    std::optional<std::int64_t> endSize, std::string_view assumptions, std::string_view goals) {
    ByteText out;
    if (startSize) append(out, {"assign(start_size,", std::to_string(*startSize), ").\n"});
    if (endSize) append(out, {"assign(end_size,", std::to_string(*endSize), ").\n"});
    if (seconds) append(out, {"assign(max_seconds,", std::to_string(*seconds), ").\n"});
    append(out, {"formulas(assumptions).\n\n", frmStr(assumptions), "\nend_of_list.\n", "\nformulas(goals).\n\n",
                 frmStr(goals), "\nend_of_list.\n"});
    return out;
}

// Returns the digits right after the head at the start of a line, as text: "Exiting with 3
// models." gives "3". Nothing comes back if no line begins so.
std::optional<std::string> exitingCount(std::string_view output) {
    constexpr std::string_view head = "Exiting with ";
    std::optional<std::string> count;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(start, end - start);
        if (line.starts_with(head)) {
            std::string_view rest = line.substr(head.size());
            std::size_t digits = 0;
            while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
            // The last matching line decides; one without digits clears a count found earlier.
            count = digits ? std::optional<std::string>(rest.substr(0, digits)) : std::nullopt;
        }
        // Without a final line feed, end is the text's size, so start passes it and the loop ends.
        start = end + 1;
    }
    return count;
}

// Looks for a nonzero digit instead of converting, so a count of any length cannot overflow. "0",
// "00" and a missing count are all false.
bool countAboveZero(const std::optional<std::string>& count) {
    return count && count->find_first_not_of('0') != std::string::npos;
}

namespace detail {

std::string variableName(std::size_t i) { return "v" + std::to_string(i); }

// Reads back what variableName writes: "v12" gives 12. Leading zeros are accepted, so "v007" and
// "v7" give the same index; "v", "x1" and "v1a" give none.
std::optional<std::size_t> variableIndex(std::string_view name) {
    if (name.size() < 2 || name[0] != 'v') return std::nullopt;
    std::size_t k = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before multiplying, so that k * 10 plus any digit up to 9 still fits; a longer
        // number is refused instead of wrapping round to another variable's index.
        if (k > (SIZE_MAX - 9) / 10) return std::nullopt;
        k = k * 10 + static_cast<std::size_t>(c - '0');
    }
    return k;
}

// Zero passes; a negative bound ends in support::fatal.
void refuseNegativeBound(std::int64_t bound) {
    if (bound < 0) support::fatal("SolverSMTExt", "a bound on the variables must not be negative");
}

std::string validFormulaText(std::string text) {
    // An empty conjunction would be read as no formula at all; the constraint it stands for holds.
    if (text.empty() || text == "(and)" || text == "(and )") return "true";
    // Only those exact spellings are replaced; any other text comes back unchanged.
    return text;
}

}  // namespace detail

}  // namespace constraint
