#pragma once
// Rationals with an infinitesimal part: a + b·δ for a positive infinitesimal δ. The simplex solver
// turns a strict bound x < c into x <= c - δ and so works with non-strict bounds only.

#include <iosfwd>

#include "sindral/Numbers/Rational.hpp"

namespace LA {

class XRational {
public:
    XRational() = default;
    XRational(int a, int b = 0) : a_(a), b_(b) {}
    XRational(const Rational& a, const Rational& b = Rational()) : a_(a), b_(b) {}

    const Rational& standard () const { return a_; }                     // a.
    const Rational& delta    () const { return b_; }                     // b, the coefficient of δ.
    bool            is_integer() const { return a_.is_integer() && b_.is_zero(); }
    const Rational& get_rational(const Rational& d) const;               // a + b·d in a shared scratch value,
                                                                         // valid until the next call.
    XRational& operator+=(const XRational& o) { a_ += o.a_; b_ += o.b_; return *this; }
    XRational& operator-=(const XRational& o) { a_ -= o.a_; b_ -= o.b_; return *this; }
    XRational& operator*=(const Rational& c) { a_ *= c; b_ *= c; return *this; }

    friend void neg_assign(XRational& x) { x.a_.negate(); x.b_.negate(); }
    friend void floor_assign(Rational& r, const XRational& x);          // floor(a + bδ).
    friend bool operator==(const XRational& x, const XRational& y) { return x.a_ == y.a_ && x.b_ == y.b_; }
    friend int  compare(const XRational& x, const XRational& y) {
        int c = compare(x.a_, y.a_);
        return c != 0 ? c : compare(x.b_, y.b_);
    }

private:
    Rational a_, b_;
};

inline bool operator!=(const XRational& x, const XRational& y) { return !(x == y); }
inline bool operator< (const XRational& x, const XRational& y) { return compare(x, y) < 0; }
inline bool operator> (const XRational& x, const XRational& y) { return compare(x, y) > 0; }
inline bool operator<=(const XRational& x, const XRational& y) { return compare(x, y) <= 0; }
inline bool operator>=(const XRational& x, const XRational& y) { return compare(x, y) >= 0; }
inline XRational operator+(XRational x, const XRational& y) { x += y; return x; }
inline XRational operator-(XRational x, const XRational& y) { x -= y; return x; }
std::ostream& operator<<(std::ostream& out, const XRational& x);        // a, or a+bd.

}  // namespace LA
