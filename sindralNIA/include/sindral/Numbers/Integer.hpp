#pragma once
// Exact integers in one word while small. The word w is odd for a small value v (w = 2v + 1,
// |v| <= 2^62 - 1) and even for a big one (the address of a GMP integer owned by the value, taken
// from the free list). Every result that fits the small range is held small, so two values are
// equal exactly when their forms and contents are equal. The fast paths compute in 128 bits and
// never lose a bit; only the classification decides the representation.

#include <cstdint>
#include <gmpxx.h>
#include <iosfwd>
#include <string>
#include <string_view>

#include "sindral/Numbers/FreeList.hpp"

namespace LA {

using xlint = __int128;                             // Exact result of one small operation.

constexpr std::int64_t maxSmallInteger = (std::int64_t(1) << 62) - 1;

inline bool fits_in_native(xlint x) { return x >= -maxSmallInteger && x <= maxSmallInteger; }

class Integer {
public:
    enum Unary_function { copy_fn = 0 };
    enum Binary_function_and_assignment { add_fn = 0, sub_fn = 1, exact_div_fn = 3 };

    // Construction:
    Integer() : w_(1) {}
    Integer(int v) : w_(encode(v)) {}                                   // Always small.
    Integer(long v) { setWide(v); }
    Integer(long long v) { setWide(v); }
    explicit Integer(const mpz_class& v);
    explicit Integer(std::string_view decimal);                         // Optional "-", then digits.
    Integer(const Integer& o) : w_(o.is_small() ? o.w_ : 1) { if (!o.is_small()) assign(o); }
    Integer(Integer&& o) noexcept : w_(o.w_) { o.w_ = 1; }
    ~Integer() { if (!is_small()) free_list<__mpz_struct>().release(big()); }

    Integer& operator=(const Integer& o) {
        if (is_small() && o.is_small()) w_ = o.w_;                      // The common case, inline.
        else if (this != &o) assign(o);
        return *this;
    }
    Integer& operator=(Integer&& o) noexcept { std::swap(w_, o.w_); return *this; }

    // Arithmetic, assigning to the left operand:
    Integer& operator+=(const Integer& o);
    Integer& operator-=(const Integer& o);
    Integer& operator*=(const Integer& o);
    Integer& div_exact (const Integer& d);                              // d divides *this; d != 0.
    void     negate    ();
    Integer  operator- () const { Integer r(*this); r.negate(); return r; }

    // Queries:
    bool        is_small () const { return w_ & 1; }
    int         sign     () const;                                      // -1, 0 or 1.
    bool        is_zero  () const { return w_ == 1; }
    bool        is_one   () const { return w_ == 3; }
    bool        fits_int () const;                                      // Within the 32-bit int range.
    int         to_int   () const;                                      // Only when fits_int().
    std::int64_t small_value() const { return std::int64_t(w_) >> 1; }  // Only when is_small().
    const __mpz_struct* big_value() const { return big(); }             // Only when !is_small().
    mpz_class   get_mpz  () const;
    std::string to_string() const;
    void        shrink_if_possible();

    friend bool operator==(const Integer& a, const Integer& b);
    friend int  compare   (const Integer& a, const Integer& b);         // <0, 0, >0.

private:
    std::uint64_t w_;

    static std::uint64_t encode(std::int64_t v) { return (std::uint64_t(v) << 1) | 1; }
    __mpz_struct* big() const { return reinterpret_cast<__mpz_struct*>(w_); }
    void setWide(long long v);
    void setFrom128(xlint v);
    void assign(const Integer& o);
    __mpz_struct* makeBig();                                            // Small value moved into a GMP number.
    void addSlow(const Integer& o, bool subtract);
    void mulSlow(const Integer& o);
};

// Free functions:
inline Integer operator+(Integer a, const Integer& b) { a += b; return a; }
inline Integer operator-(Integer a, const Integer& b) { a -= b; return a; }
inline Integer operator*(Integer a, const Integer& b) { a *= b; return a; }
Integer gcd(const Integer& a, const Integer& b);                        // Always >= 0; gcd(0, 0) = 0.
Integer lcm(const Integer& a, const Integer& b);                        // Always >= 0.
Integer abs(const Integer& a);
void    apply_and_assign(Integer& x, const Integer& y, Integer::Unary_function f);   // Copy.
void    apply_and_assign(Integer& x, const Integer& y, Integer::Binary_function_and_assignment f);
std::ostream& operator<<(std::ostream& out, const Integer& a);

inline bool operator==(const Integer& a, const Integer& b) {
    if (a.is_small() || b.is_small()) return a.w_ == b.w_;
    return mpz_cmp(a.big(), b.big()) == 0;
}
inline bool operator!=(const Integer& a, const Integer& b) { return !(a == b); }
inline bool operator< (const Integer& a, const Integer& b) { return compare(a, b) < 0; }
inline bool operator> (const Integer& a, const Integer& b) { return compare(a, b) > 0; }
inline bool operator<=(const Integer& a, const Integer& b) { return compare(a, b) <= 0; }
inline bool operator>=(const Integer& a, const Integer& b) { return compare(a, b) >= 0; }

inline int compare(const Integer& a, const Integer& b) {
    if (a.is_small() && b.is_small()) {
        std::int64_t x = std::int64_t(a.w_), y = std::int64_t(b.w_);
        return (x > y) - (x < y);
    }
    if (a.is_small()) return -mpz_cmp_si(b.big(), long(a.small_value()));
    if (b.is_small()) return mpz_cmp_si(a.big(), long(b.small_value()));
    return mpz_cmp(a.big(), b.big());
}

inline int Integer::sign() const {
    if (is_small()) { std::int64_t v = small_value(); return (v > 0) - (v < 0); }
    return mpz_sgn(big());
}

inline Integer& Integer::operator+=(const Integer& o) {
    if (is_small() && o.is_small()) {
        std::int64_t s = small_value() + o.small_value();               // |s| < 2^63: no overflow.
        if (s >= -maxSmallInteger && s <= maxSmallInteger) { w_ = encode(s); return *this; }
        setFrom128(s);
        return *this;
    }
    addSlow(o, false);
    return *this;
}

inline Integer& Integer::operator-=(const Integer& o) {
    if (is_small() && o.is_small()) {
        std::int64_t s = small_value() - o.small_value();
        if (s >= -maxSmallInteger && s <= maxSmallInteger) { w_ = encode(s); return *this; }
        setFrom128(s);
        return *this;
    }
    addSlow(o, true);
    return *this;
}

inline Integer& Integer::operator*=(const Integer& o) {
    if (o.w_ == std::uint64_t(-1)) { negate(); return *this; }          // The word of -1 is 2(-1)+1 = -1.
    if (is_small() && o.is_small()) {
        xlint p = xlint(small_value()) * xlint(o.small_value());
        if (fits_in_native(p)) { w_ = encode(std::int64_t(p)); return *this; }
        setFrom128(p);
        return *this;
    }
    mulSlow(o);
    return *this;
}

inline void Integer::negate() {
    if (is_small()) w_ = encode(-small_value());
    else mpz_neg(big(), big());
}

inline void Integer::setWide(long long v) {
    if (v >= -maxSmallInteger && v <= maxSmallInteger) w_ = encode(v);
    else { w_ = 1; setFrom128(v); }
}

}  // namespace LA
