/*
 * Narrows a lower and an upper bound for one unknown from rows of a single coefficient a and an
 * entry g, read as a * x >= g. Rows and entries are walked in step, and the answer is empty when
 * their numbers differ or a row has another shape.
 */
#include "constraint/Formula/ModelReport.hpp"

#include <algorithm>

#include "constraint/Polynomials.hpp"

namespace constraint {

namespace {
// The greatest integer not above g / a (a != 0), checked.
std::int64_t floorDiv(std::int64_t g, std::int64_t a) {
    if (a == -1) return negChecked(g, "Error (Constraint.CCodeConstraints): ");
    std::int64_t q = g / a;
    // Division truncates toward zero: -7 / 2 gives -3, so one is taken off to reach -4.
    if ((g % a != 0) && ((g < 0) != (a < 0))) --q;
    return q;
}
}  // namespace

std::optional<Bounds> getBound(Bound lower, Bound upper, const std::vector<std::vector<Bound>>& rows,
                               const std::vector<Bound>& entries) {
    for (std::size_t k = 0;; ++k) {
        if (k == rows.size()) {
            if (k < entries.size()) return std::nullopt;
            return Bounds{lower, upper};
        }
        const auto& row = rows[k];
        if (row.size() != 1 || !row.front() || k >= entries.size() || !entries[k]) return std::nullopt;
        const std::int64_t a = *row.front(), g = *entries[k];
        if (a > 0) {
            const std::int64_t q = floorDiv(g, a);
            lower = lower ? std::max(*lower, q) : q;
        } else if (a < 0) {
            const std::int64_t q = floorDiv(g, a);
            upper = upper ? std::min(*upper, q) : q;
        } else if (g > 0) {
            // 0 >= g cannot hold for a positive g, so the empty interval 1..0 is returned.
            return Bounds{1, 0};
        }
    }
}

}  // namespace constraint
