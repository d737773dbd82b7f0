#pragma once
// Integral values of the simplex solver, shared by its integer phase and its self-checks: a value
// is integral when its rational part is an integer and its infinitesimal part is 0; the floor of a
// value is the floor of its rational part, one lower when that part is an integer and the
// infinitesimal part is negative.

#include "sindral/LinearArithmetic/Solver.hpp"

namespace LA {

inline bool isIntegral(const XRational& v) { return v.is_integer(); }

inline XRational floorOf(const XRational& v) {
    Rational f;
    floor_assign(f, v);
    return XRational(f);
}

}  // namespace LA
