/*
 * Implements exact integers that sit in one word while small and in a GMP integer from a shared
 * free list once they outgrow it. The slow paths make the left operand big if needed, let GMP
 * compute in place and end in shrink_if_possible, which goes back to the word when the result
 * fits. The word owns its GMP node, so an old node must be released before w_ is overwritten with
 * a small value.
 */
#include "sindral/Numbers/Integer.hpp"

#include <ostream>
#include <stdexcept>

#include "sindral/Numbers/GcdTable.hpp"

namespace LA {

namespace {

// Sets z to the exact value of a 128-bit integer.
void setMpz(__mpz_struct* z, xlint v) {
    bool negative = v < 0;
    // Negating v directly would overflow for the lowest 128-bit value, so 1 is added first and
    // restored in unsigned arithmetic: -5 gives -(-4) + 1 = 5.
    unsigned __int128 m = negative ? (unsigned __int128)(-(v + 1)) + 1 : (unsigned __int128)v;
    std::uint64_t words[2] = {std::uint64_t(m), std::uint64_t(m >> 64)};
    mpz_import(z, 2, -1, sizeof(std::uint64_t), 0, 0, words);
    if (negative) mpz_neg(z, z);
}

bool mpzFitsSmall(const __mpz_struct* z) {
    if (!mpz_fits_slong_p(z)) return false;
    long v = mpz_get_si(z);
    return v >= -maxSmallInteger && v <= maxSmallInteger;
}

// Stein's gcd of two positive values.
std::uint64_t steinGcd(std::uint64_t a, std::uint64_t b) {
    // Both arguments must be non-zero, as __builtin_ctzll(0) is undefined. For 12 and 18 the
    // shifts leave 3 and 9; then 9 - 3 = 6 shifts to 3, the two are equal, and the common factor 2
    // gives 6.
    int ta = __builtin_ctzll(a), tb = __builtin_ctzll(b);
    a >>= ta;
    b >>= tb;
    while (a != b) {
        if (a > b) { a -= b; a >>= __builtin_ctzll(a); }
        else       { b -= a; b >>= __builtin_ctzll(b); }
    }
    return a << (ta < tb ? ta : tb);
}

}  // namespace

Integer::Integer(const mpz_class& v) : w_(1) {
    if (mpzFitsSmall(v.get_mpz_t())) { w_ = encode(mpz_get_si(v.get_mpz_t())); return; }
    __mpz_struct* z = free_list<__mpz_struct>().get_next();
    mpz_set(z, v.get_mpz_t());
    w_ = reinterpret_cast<std::uint64_t>(z);
}

Integer::Integer(std::string_view decimal) : w_(1) {
    std::string text(decimal);
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    __mpz_struct* z = free_list<__mpz_struct>().get_next();
    if (text.empty() || mpz_set_str(z, text.c_str(), 10) != 0) {
        // The destructor does not run when a constructor throws, so the node is given back by
        // hand.
        free_list<__mpz_struct>().release(z);
        throw std::invalid_argument("LA::Integer: not a decimal integer: " + std::string(decimal));
    }
    w_ = reinterpret_cast<std::uint64_t>(z);
    shrink_if_possible();
}

void Integer::assign(const Integer& o) {
    if (o.is_small()) {
        if (!is_small()) free_list<__mpz_struct>().release(big());
        w_ = o.w_;
        return;
    }
    // A value that is already big keeps its node and is overwritten in place; a new node is drawn
    // just for a small one.
    if (is_small()) w_ = reinterpret_cast<std::uint64_t>(free_list<__mpz_struct>().get_next());
    mpz_set(big(), o.big());
}

void Integer::setFrom128(xlint v) {
    if (fits_in_native(v)) {
        if (!is_small()) free_list<__mpz_struct>().release(big());
        w_ = encode(std::int64_t(v));
        return;
    }
    if (is_small()) w_ = reinterpret_cast<std::uint64_t>(free_list<__mpz_struct>().get_next());
    setMpz(big(), v);
}

__mpz_struct* Integer::makeBig() {
    // Call this on a small value only: a big one would lose its node. The result may be big
    // although it would fit the word, until shrink_if_possible runs.
    std::int64_t v = small_value();
    __mpz_struct* z = free_list<__mpz_struct>().get_next();
    mpz_set_si(z, long(v));
    w_ = reinterpret_cast<std::uint64_t>(z);
    return z;
}

void Integer::shrink_if_possible() {
    if (is_small() || !mpzFitsSmall(big())) return;
    long v = mpz_get_si(big());
    free_list<__mpz_struct>().release(big());
    w_ = encode(v);
}

void Integer::addSlow(const Integer& o, bool subtract) {
    // This comes before the test of o because o may be this same object, which then turns big
    // along with it.
    if (is_small()) makeBig();
    __mpz_struct* z = big();
    if (o.is_small()) {
        std::int64_t v = o.small_value();
        // Subtracting a negative adds its magnitude: v = -3 with subtract set gives add = true and
        // m = 3.
        bool add = (v >= 0) != subtract;
        unsigned long m = v >= 0 ? (unsigned long)v : (unsigned long)(-v);
        if (add) mpz_add_ui(z, z, m);
        else     mpz_sub_ui(z, z, m);
    } else if (subtract) {
        mpz_sub(z, z, o.big());
    } else {
        mpz_add(z, z, o.big());
    }
    shrink_if_possible();
}

void Integer::mulSlow(const Integer& o) {
    // At least one operand must be big, since a small left side makes the code read o as a GMP
    // integer.
    if (is_small()) {
        if (is_zero()) return;
        std::int64_t v = small_value();
        __mpz_struct* z = free_list<__mpz_struct>().get_next();
        mpz_mul_si(z, o.big(), long(v));
        w_ = reinterpret_cast<std::uint64_t>(z);
    } else if (o.is_small()) {
        mpz_mul_si(big(), big(), long(o.small_value()));
    } else {
        mpz_mul(big(), big(), o.big());
    }
    shrink_if_possible();
}

// The divisor must divide the value without remainder; mpz_divexact gives a meaningless result
// otherwise.
Integer& Integer::div_exact(const Integer& d) {
    if (d.is_zero()) throw std::domain_error("LA::Integer: division by zero");
    if (is_small() && d.is_small()) {
        w_ = encode(small_value() / d.small_value());
        return *this;
    }
    if (is_small()) makeBig();
    if (d.is_small()) {
        std::int64_t v = d.small_value();
        // GMP's word version takes an unsigned divisor, so dividing by -3 divides by 3 and then
        // negates.
        mpz_divexact_ui(big(), big(), v >= 0 ? (unsigned long)v : (unsigned long)(-v));
        if (v < 0) mpz_neg(big(), big());
    } else {
        mpz_divexact(big(), big(), d.big());
    }
    shrink_if_possible();
    return *this;
}

bool Integer::fits_int() const {
    if (!is_small()) return false;
    std::int64_t v = small_value();
    return v >= INT32_MIN && v <= INT32_MAX;
}

// Meaningful only where fits_int() holds; nothing is checked here.
int Integer::to_int() const { return int(small_value()); }

mpz_class Integer::get_mpz() const {
    if (!is_small()) return mpz_class(big());
    mpz_class r;
    mpz_set_si(r.get_mpz_t(), long(small_value()));
    return r;
}

std::string Integer::to_string() const {
    if (is_small()) return std::to_string(small_value());
    return get_mpz().get_str(10);
}

Integer abs(const Integer& a) {
    Integer r(a);
    if (r.sign() < 0) r.negate();
    return r;
}

Integer gcd(const Integer& a, const Integer& b) {
    if (a.is_small() && b.is_small()) {
        std::int64_t x = a.small_value(), y = b.small_value();
        std::uint64_t ux = x < 0 ? std::uint64_t(-x) : std::uint64_t(x);
        std::uint64_t uy = y < 0 ? std::uint64_t(-y) : std::uint64_t(y);
        // Zero has to be handled before steinGcd. gcd(0, y) is |y|, and two zeros give 0.
        if (ux == 0) return Integer((long long)uy);
        if (uy == 0) return Integer((long long)ux);
        if (ux == 1 || uy == 1) return Integer(1);
        return Integer((long long)steinGcd(ux, uy));
    }
    mpz_class r;
    mpz_gcd(r.get_mpz_t(), a.get_mpz().get_mpz_t(), b.get_mpz().get_mpz_t());
    return Integer(r);
}

Integer lcm(const Integer& a, const Integer& b) {
    if (a.is_zero() || b.is_zero()) return Integer(0);
    Integer g = gcd(a, b);
    Integer r = abs(a);
    // Dividing before multiplying keeps the intermediate value small: for 4 and 6, 4 / 2 = 2 and 2
    // * 6 = 12.
    r.div_exact(g);
    r *= abs(b);
    return r;
}

void apply_and_assign(Integer& x, const Integer& y, Integer::Unary_function) { x = y; }

void apply_and_assign(Integer& x, const Integer& y, Integer::Binary_function_and_assignment f) {
    switch (f) {
    case Integer::add_fn: x += y; break;
    case Integer::sub_fn: x -= y; break;
    case Integer::exact_div_fn: x.div_exact(y); break;
    }
}

std::ostream& operator<<(std::ostream& out, const Integer& a) { return out << a.to_string(); }

// ---- The word-sized gcd helpers shared with the rationals ----

void xgcd_stein(int& a, int& b) {
    // Both numbers must be positive. The pair (4, 6) becomes (2, 3).
    if (a == 1 || b == 1) return;
    int g = int(steinGcd(std::uint64_t(a), std::uint64_t(b)));
    a /= g;
    b /= g;
}

// Brings a/b to lowest terms with the sign left in a, so (-6, 4) becomes (-3, 2). Zero gets the
// denominator 1, which gives it a single form.
void remove_common_factors_arg2_pos(std::int64_t& a, std::int64_t& b) {
    if (a == 0) { b = 1; return; }
    std::uint64_t ua = a < 0 ? std::uint64_t(-a) : std::uint64_t(a);
    if (ua == 1 || b == 1) return;
    std::int64_t g = std::int64_t(steinGcd(ua, std::uint64_t(b)));
    a /= g;
    b /= g;
}

}  // namespace LA
