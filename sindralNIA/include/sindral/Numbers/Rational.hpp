/*
 * Does exact fraction arithmetic with word-sized operands handled inline and larger ones passed to
 * GMP-backed routines. The compound operators between two rationals go through apply, which
 * computes in 64 bits, cancels common factors and hands the pair to setReduced; applySlow takes
 * over once either operand is big. The binary operators build on the compound ones, and the
 * ordering operators on compare. Reducing before storing is what lets two small values be compared
 * as plain words.
 */
#pragma once
// Exact rationals in one word while small. Small form: bit 0 is 1, the low 32 bits hold 2d + 1
// for the denominator d (1 <= d <= 2^30 - 1) and the high 32 bits the numerator n as a signed int
// (|n| <= 2^31 - 2). Big form: the address of a GMP rational from the free list. Both forms are
// always in lowest terms with a positive denominator; results are held small whenever they fit,
// except the fractional part of a big value, which stays big.

#include <cstdint>
#include <gmpxx.h>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "sindral/Numbers/FreeList.hpp"
#include "sindral/Numbers/GcdTable.hpp"
#include "sindral/Numbers/Integer.hpp"

namespace LA {

// The range is symmetric, so negating a small numerator stays small.
constexpr std::int64_t maxSmallNumerator   = (std::int64_t(1) << 31) - 2;
// With this limit 2d + 1 is at most 2^31 - 1, so it stays within the low 32 bits and cannot touch
// the numerator.
constexpr std::int64_t maxSmallDenominator = (std::int64_t(1) << 30) - 1;

class Rational {
public:
    enum Unary_function { fractional_part_fn = 0, negate_fn = 2 };
    enum Binary_function_and_assignment { add_fn = 0, sub_fn = 1, mul_fn = 2, div_fn = 3 };

    // Construction:
    Rational() : w_(smallWord(0, 1)) {}
    Rational(int c);                                                     // Small within the numerator range.
    Rational(const Integer& n, const Integer& d = Integer(1));          // d != 0; reduced.
    explicit Rational(const mpq_class& q);
    Rational(const Rational& o) : w_(smallWord(0, 1)) { assign(o); }
    // The source is left as a small zero, so its destructor does not release the number that has
    // just moved here.
    Rational(Rational&& o) noexcept : w_(o.w_) { o.w_ = smallWord(0, 1); }
    ~Rational() { if (!is_small()) free_list<__mpq_struct>().release(big()); }

    Rational& operator=(const Rational& o) { if (this != &o) assign(o); return *this; }
    // After the swap o holds the former value and its destructor gives back any GMP number; moving
    // a value onto itself changes nothing.
    Rational& operator=(Rational&& o) noexcept { std::swap(w_, o.w_); return *this; }
    Rational& operator=(int c);                                          // c in the small numerator range.

    // Arithmetic, assigning to the left operand:
    Rational& operator+=(const Rational& o) { if (!o.is_zero()) apply(o, add_fn); return *this; }
    // Subtracting zero is skipped in either form, so x keeps its representation.
    Rational& operator-=(const Rational& o) { if (!o.is_zero()) apply(o, sub_fn); return *this; }
    Rational& operator*=(const Rational& o) { apply(o, mul_fn); return *this; }
    Rational& operator/=(const Rational& o) { apply(o, div_fn); return *this; }  // o != 0.
    Rational& operator+=(int c) { addInt(c, false); return *this; }
    Rational& operator-=(int c) { addInt(c, true); return *this; }
    Rational& operator*=(const Integer& c);
    Rational& operator/=(const Integer& c);                              // c != 0.
    void      negate();
    void      fractional_part();                                         // x - floor(x), in [0, 1).
    Rational  operator-() const { Rational r(*this); r.negate(); return r; }

    // Queries:
    bool        is_small   () const { return w_ & 1; }
    // Lowest terms leave 0/1 as the sole small zero, so one word comparison settles that form; a
    // big value can also be zero, hence the second test.
    bool        is_zero    () const { return w_ == smallWord(0, 1) || (!is_small() && mpq_sgn(big()) == 0); }
    bool        is_integer () const;
    int         sign       () const;
    Integer     numerator  () const;
    Integer     denominator() const;
    std::string numerator_text  () const { return numerator().to_string(); }
    std::string denominator_text() const { return denominator().to_string(); }
    Integer     floor      () const;
    mpq_class   get_mpq    () const;
    std::string to_string  () const;                                     // As operator<< writes it.
    void        shrink_if_possible();

    friend bool operator==(const Rational& a, const Rational& b);
    friend bool operator==(const Rational& a, int c);
    friend int  compare   (const Rational& a, const Rational& b);
    friend int  compareSlow(const Rational& a, const Rational& b);

private:
    // The low bit tells the forms apart without a separate tag, because an aligned address is
    // even.
    std::uint64_t w_;

    // For -3/4 the high half is 0xfffffffd and the low half 2*4 + 1 = 9; smallNum and smallDen
    // read back -3 and 4. The caller must keep both parts in range, as nothing is checked here.
    static std::uint64_t smallWord(std::int64_t n, std::int64_t d) {
        return (std::uint64_t(std::uint32_t(std::int32_t(n))) << 32) | std::uint64_t(2 * d + 1);
    }
    // The step through int32_t restores the sign before widening to 64 bits.
    std::int64_t smallNum() const { return std::int32_t(std::uint32_t(w_ >> 32)); }
    std::int64_t smallDen() const { return std::int64_t((w_ & 0xffffffffu) >> 1); }
    __mpq_struct* big() const { return reinterpret_cast<__mpq_struct*>(w_); }

    void assign(const Rational& o);
    void apply(const Rational& o, Binary_function_and_assignment f);
    void applySlow(const Rational& o, Binary_function_and_assignment f);
    void addInt(int c, bool subtract);
    void setReduced(std::int64_t n, std::int64_t d);                     // n/d in lowest terms, d > 0.
    void setMpq(const mpq_class& q);
    __mpq_struct* makeBig();
    void toMpq(__mpq_struct* q) const;
};

// Free functions:
int compareSlow(const Rational& a, const Rational& b);                 // Some operand big.
void apply_and_assign(Rational& x, Rational::Unary_function f);
void apply_and_assign(Rational& x, const Rational& y, Rational::Binary_function_and_assignment f);
// The left operand comes by value, so a temporary in a chain such as a + b + c is moved along and
// its number reused.
inline Rational operator+(Rational a, const Rational& b) { a += b; return a; }
inline Rational operator-(Rational a, const Rational& b) { a -= b; return a; }
inline Rational operator*(Rational a, const Rational& b) { a *= b; return a; }
inline Rational operator/(Rational a, const Rational& b) { a /= b; return a; }
std::ostream& operator<<(std::ostream& out, const Rational& a);        // 5, 1/2, (-3), (-3/4).

inline bool operator!=(const Rational& a, const Rational& b) { return !(a == b); }
inline bool operator!=(const Rational& a, int c) { return !(a == c); }
inline bool operator< (const Rational& a, const Rational& b) { return compare(a, b) < 0; }
inline bool operator> (const Rational& a, const Rational& b) { return compare(a, b) > 0; }
inline bool operator<=(const Rational& a, const Rational& b) { return compare(a, b) <= 0; }
inline bool operator>=(const Rational& a, const Rational& b) { return compare(a, b) >= 0; }

inline bool operator==(const Rational& a, const Rational& b) {
    // Lowest terms give each small value exactly one word.
    if (a.is_small() && b.is_small()) return a.w_ == b.w_;
    if (a.is_small() || b.is_small()) return compareSlow(a, b) == 0;    // A fractional part may stay big.
    // mpq_equal compares numerators and denominators separately, so it relies on both being in
    // lowest terms.
    return mpq_equal(a.big(), b.big()) != 0;
}

inline bool operator==(const Rational& a, int c) {
    if (a.is_small()) return a.smallDen() == 1 && a.smallNum() == c;
    return mpq_cmp_si(a.big(), c, 1) == 0;
}

inline int compare(const Rational& a, const Rational& b) {
    if (a.is_small() && b.is_small()) {
        // Cross-multiplying keeps the order because denominators are positive, and each product
        // stays below 2^61. For 1/3 and 2/5 it compares 5 with 6 and returns -1.
        std::int64_t l = a.smallNum() * b.smallDen(), r = b.smallNum() * a.smallDen();
        return (l > r) - (l < r);
    }
    return compareSlow(a, b);
}

inline int Rational::sign() const {
    if (is_small()) { std::int64_t n = smallNum(); return (n > 0) - (n < 0); }
    return mpq_sgn(big());
}

inline bool Rational::is_integer() const {
    if (is_small()) return smallDen() == 1;
    return mpz_cmp_ui(mpq_denref(big()), 1) == 0;
}

inline void Rational::negate() {
    if (is_small()) w_ = smallWord(-smallNum(), smallDen());
    else mpq_neg(big(), big());
}

inline void Rational::apply(const Rational& o, Binary_function_and_assignment f) {
    if (is_small() && o.is_small()) {
        // All four parts are copied out first, so x += x works although setReduced overwrites the
        // word that o also refers to.
        std::int64_t p = smallNum(), q = smallDen(), r = o.smallNum(), s = o.smallDen();
        switch (f) {
        case add_fn: case sub_fn: {
            if (q == 1 && s == 1) { setReduced(f == add_fn ? p + r : p - r, 1); return; }
            // After the call u = q/g and v = s/g for g = gcd(q, s), so q * v is the least common
            // denominator. The sums stay below 2^62.
            int u = int(q), v = int(s);
            xgcd_stein(u, v);
            std::int64_t n = f == add_fn ? p * v + r * u : p * v - r * u;
            std::int64_t d = q * v;
            // The sum can still share a factor with the denominator: 1/6 + 1/3 gives u = 2, v = 1
            // and 3/6, which becomes 1/2.
            remove_common_factors_arg2_pos(n, d);
            setReduced(n, d);
            return;
        }
        case mul_fn: {
            // Both products fit in 64 bits. A zero numerator comes out of the reduction with
            // denominator 1, which is the form is_zero expects.
            std::int64_t n = p * r, d = q * s;
            remove_common_factors_arg2_pos(n, d);
            setReduced(n, d);
            return;
        }
        case div_fn: {
            if (r == 0) throw std::domain_error("LA::Rational: division by zero");
            std::int64_t n = p * s, d = q * r;
            // A negative divisor makes d negative, while the reduction needs d > 0, so the sign
            // moves to n first. (1/2) / (-3/4) gives 4/-6, then -4/6, then -2/3.
            if (d < 0) { n = -n; d = -d; }
            remove_common_factors_arg2_pos(n, d);
            setReduced(n, d);
            return;
        }
        }
    }
    applySlow(o, f);
}

}  // namespace LA
