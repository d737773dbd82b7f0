#pragma once
// The finite-model finder and the prover beside it: their theory file, the count line of their
// output, and one run of each.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "constraint/ByteText.hpp"

namespace constraint {

// The theory file: optional "assign(start_size,N).", "assign(end_size,N).",
// "assign(max_seconds,N)." lines, then the assumptions and the goals in their fixed frame.
ByteText mace4Input(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                    std::optional<std::int64_t> endSize, std::string_view assumptions, std::string_view goals);

// The number N of the line "Exiting with N ..." wherever it stands in a finder's output (the
// last such line), or nothing when there is none or no digit follows.
std::optional<std::string> exitingCount(std::string_view output);
bool                       countAboveZero(const std::optional<std::string>& count);

// Runs mace4 (default limit 30 seconds) and, when it reports a model, interpformat on its output:
// Mace4's output, "\n\nMace4 cooked interpretation:\n\n" and the converted model. Nothing when
// no model was found, the finder is missing, or it ran out of time.
std::optional<std::string> solveMACE4(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                                      std::optional<std::int64_t> endSize, std::string_view assumptions,
                                      std::string_view goals);
// The same input for prover9; its whole output when it reports a proof.
std::optional<std::string> solveProver9(std::optional<std::int64_t> seconds, std::optional<std::int64_t> startSize,
                                        std::optional<std::int64_t> endSize, std::string_view assumptions,
                                        std::string_view goals);

}  // namespace constraint
