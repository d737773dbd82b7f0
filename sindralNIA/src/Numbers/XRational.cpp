/*
 * Evaluates, floors and prints numbers made of a standard part plus a multiple of a small positive
 * delta.
 */
#include "sindral/Numbers/XRational.hpp"

#include <ostream>

namespace LA {

const Rational& XRational::get_rational(const Rational& d) const {
    // The returned reference stays valid until the next call overwrites it.
    static Rational scratch;
    scratch = d;
    scratch *= b_;
    scratch += a_;
    return scratch;
}

void floor_assign(Rational& r, const XRational& x) {
    r = Rational(x.a_.floor());
    // A negative delta part puts 3 - d just below 3, so its floor is 2.
    if (x.b_.sign() < 0 && x.a_.is_integer()) r -= 1;
}

std::ostream& operator<<(std::ostream& out, const XRational& x) {
    out << x.standard();
    if (!x.delta().is_zero()) out << "+" << x.delta() << "d";
    return out;
}

}  // namespace LA
