/*
 * Lists matrix positions as 1-based (row, column) pairs, row by row, treating vectors as
 * one-column matrices: shape (2, 2) gives (1,1), (1,2), (2,1), (2,2).
 */
#include "constraint/ReductionPair/Matrix.hpp"

namespace constraint {

std::vector<IndexPair> getIdxMatrix(IndexPair shape) {
    std::vector<IndexPair> out;
    out.reserve(detail::cells(shape));
    for (std::int64_t i = 1; i <= shape.first; ++i)
        for (std::int64_t j = 1; j <= shape.second; ++j) out.emplace_back(i, j);
    return out;
}

std::vector<IndexPair> getIdxVector(std::int64_t n) { return getIdxMatrix({n, 1}); }
std::vector<IndexPair> getIdxSqrtMatrix(std::int64_t n) { return getIdxMatrix({n, n}); }

}  // namespace constraint
