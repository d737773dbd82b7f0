#pragma once
// The multipliers of a row combination a·row i + b·row j in both tableau matrices. The result may
// be the negation of the combination: as an equation it is the same, and a multiplier of 1 saves
// the multiplications of a whole row.
//   combination_multipliers  (1, −b) when a is −1; (−a, 1) when b is −1 and a is not 1; else (a, b)
//   multiplier_sense         1 for the multiplier 1, −1 for −1 (a negation), 0 for any other

#include "sindral/Numbers/Integer.hpp"

namespace LA {

inline const Integer& minus_one_multiplier() {
    static const Integer minus_one(-1);
    return minus_one;
}

inline void combination_multipliers(const Integer& a, const Integer& b, Integer& mul_a, Integer& mul_b) {
    const Integer& minus_one = minus_one_multiplier();
    if (a == minus_one) {
        mul_a = 1;
        mul_b = b;
        mul_b.negate();
    } else if (b == minus_one && !a.is_one()) {
        mul_a = a;
        mul_a.negate();
        mul_b = 1;
    } else {
        mul_a = a;
        mul_b = b;
    }
}

inline int multiplier_sense(const Integer& m) {
    return m.is_one() ? 1 : m == minus_one_multiplier() ? -1 : 0;
}

}  // namespace LA
