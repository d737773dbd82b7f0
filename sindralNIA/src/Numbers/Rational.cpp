/*
 * Implements exact fractions in lowest terms, packed into one word while numerator and denominator
 * are within the small limits and otherwise held in a GMP rational from a shared free list.
 * Arithmetic that leaves the small form goes through applySlow, which computes in GMP and then
 * tries to shrink the result. Code that writes a word or GMP parts directly must itself supply a
 * reduced fraction with a positive denominator, because smallWord is given the two parts as they
 * are.
 */
#include "sindral/Numbers/Rational.hpp"

#include <ostream>

namespace LA {

namespace {

Free_list<__mpq_struct>& rationals() { return free_list<__mpq_struct>(); }

// A GMP rational from the free list for the length of one operation.
class TempMpq {
public:
    TempMpq() : q_(rationals().get_next()) {}
    ~TempMpq() { rationals().release(q_); }
    // A copy would release the same node a second time.
    TempMpq(const TempMpq&) = delete;
    TempMpq& operator=(const TempMpq&) = delete;
    __mpq_struct* get() const { return q_; }

private:
    __mpq_struct* q_;
};

}  // namespace

// The word is set to 0/1 first because makeBig asks is_small() and must find a valid value there.
Rational::Rational(int c) : w_(smallWord(0, 1)) {
    if (c >= -maxSmallNumerator && c <= maxSmallNumerator) { w_ = smallWord(c, 1); return; }
    __mpq_struct* q = makeBig();
    mpq_set_si(q, c, 1);
}

Rational::Rational(const Integer& n, const Integer& d) : w_(smallWord(0, 1)) {
    if (d.is_zero()) throw std::domain_error("LA::Rational: zero denominator");
    if (n.is_small() && d.is_small()) {
        std::int64_t a = n.small_value(), b = d.small_value();
        if (b < 0) { a = -a; b = -b; }                                   // |a|, |b| < 2^62: negation is safe.
        // The range is tested before reducing, so a fraction that becomes small only by reduction
        // takes the GMP path and is shrunk in setMpq.
        if (a >= -maxSmallNumerator && a <= maxSmallNumerator && b <= maxSmallDenominator) {
            remove_common_factors_arg2_pos(a, b);
            w_ = smallWord(a, b);
            return;
        }
    }
    mpq_class q(n.get_mpz(), d.get_mpz());
    // GMP arithmetic expects canonical operands; this also moves a negative sign from the
    // denominator to the numerator.
    q.canonicalize();
    setMpq(q);
}

Rational::Rational(const mpq_class& q) : w_(smallWord(0, 1)) {
    mpq_class c(q);
    c.canonicalize();
    setMpq(c);
}

Rational& Rational::operator=(int c) {
    if (!is_small()) rationals().release(big());
    w_ = smallWord(c, 1);
    return *this;
}

void Rational::assign(const Rational& o) {
    if (o.is_small()) {
        if (!is_small()) rationals().release(big());
        w_ = o.w_;
        return;
    }
    if (is_small()) w_ = reinterpret_cast<std::uint64_t>(rationals().get_next());
    mpq_set(big(), o.big());
}

// Moves the value to a fresh node, whether it was small or big. w_ changes last, since is_small()
// and big() still read the old value from it.
__mpq_struct* Rational::makeBig() {
    __mpq_struct* q = rationals().get_next();
    if (is_small()) mpq_set_si(q, long(smallNum()), (unsigned long)smallDen());
    else mpq_set(q, big());
    if (!is_small()) rationals().release(big());
    w_ = reinterpret_cast<std::uint64_t>(q);
    return q;
}

void Rational::toMpq(__mpq_struct* q) const {
    if (is_small()) mpq_set_si(q, long(smallNum()), (unsigned long)smallDen());
    else mpq_set(q, big());
}

// Takes a fraction that is already in lowest terms with d > 0. Just the size is checked, and the
// big path writes both parts without canonicalizing them.
void Rational::setReduced(std::int64_t n, std::int64_t d) {
    if (n >= -maxSmallNumerator && n <= maxSmallNumerator && d <= maxSmallDenominator) {
        if (!is_small()) rationals().release(big());
        w_ = smallWord(n, d);
        return;
    }
    if (is_small()) w_ = reinterpret_cast<std::uint64_t>(rationals().get_next());
    mpz_set_si(mpq_numref(big()), long(n));
    mpz_set_si(mpq_denref(big()), long(d));
}

// The argument must be canonical, as its parts are copied unchanged and may go straight into the
// small word.
void Rational::setMpq(const mpq_class& q) {
    if (is_small()) w_ = reinterpret_cast<std::uint64_t>(rationals().get_next());
    mpq_set(big(), q.get_mpq_t());
    shrink_if_possible();
}

void Rational::shrink_if_possible() {
    if (is_small()) return;
    const __mpz_struct* n = mpq_numref(big());
    const __mpz_struct* d = mpq_denref(big());
    if (!mpz_fits_slong_p(n) || !mpz_fits_slong_p(d)) return;
    long nv = mpz_get_si(n), dv = mpz_get_si(d);
    // The denominator needs no lower limit, as a canonical one is positive. Both parts were read
    // out above because the node is released next.
    if (nv < -maxSmallNumerator || nv > maxSmallNumerator || dv > maxSmallDenominator) return;
    rationals().release(big());
    w_ = smallWord(nv, dv);
}

void Rational::applySlow(const Rational& o, Binary_function_and_assignment f) {
    // Tested before anything changes, so the left operand keeps its value when this throws.
    if (f == div_fn && o.is_zero()) throw std::domain_error("LA::Rational: division by zero");
    // Taken before o is examined: in x += x, makeBig turns o big too, and the branch below must
    // see that.
    __mpq_struct* q = is_small() ? makeBig() : big();
    if (o.is_small()) {
        TempMpq t;
        o.toMpq(t.get());
        switch (f) {
        case add_fn: mpq_add(q, q, t.get()); break;
        case sub_fn: mpq_sub(q, q, t.get()); break;
        case mul_fn: mpq_mul(q, q, t.get()); break;
        case div_fn: mpq_div(q, q, t.get()); break;
        }
    } else {
        switch (f) {
        case add_fn: mpq_add(q, q, o.big()); break;
        case sub_fn: mpq_sub(q, q, o.big()); break;
        case mul_fn: mpq_mul(q, q, o.big()); break;
        case div_fn: mpq_div(q, q, o.big()); break;
        }
    }
    shrink_if_possible();
}

void Rational::addInt(int c, bool subtract) {
    if (c == 0) return;
    if (is_small()) {
        std::int64_t d = smallDen();
        // Adding c * d to the numerator creates no common factor with d, so no reduction is
        // needed: 1/3 + 2 = (1 + 2 * 3)/3 = 7/3.
        std::int64_t n = subtract ? smallNum() - std::int64_t(c) * d : smallNum() + std::int64_t(c) * d;
        if (n >= -maxSmallNumerator && n <= maxSmallNumerator) { w_ = smallWord(n, d); return; }
        __mpq_struct* q = makeBig();
        // makeBig has stored the old fraction with denominator d, so replacing the numerator
        // completes the sum.
        mpz_set_si(mpq_numref(q), long(n));
        return;
    }
    __mpq_struct* q = big();
    // Works on the numerator in place: c = -2 with subtract set adds twice the denominator.
    // Widening c before negating it gives even the lowest int a magnitude.
    if ((c > 0) != subtract) mpz_addmul_ui(mpq_numref(q), mpq_denref(q), (unsigned long)(c > 0 ? std::int64_t(c) : -std::int64_t(c)));
    else                     mpz_submul_ui(mpq_numref(q), mpq_denref(q), (unsigned long)(c > 0 ? std::int64_t(c) : -std::int64_t(c)));
    shrink_if_possible();
}

Rational& Rational::operator*=(const Integer& c) {
    if (c.is_one()) return *this;
    if (c == Integer(-1)) { negate(); return *this; }
    if (c.is_small() && c.small_value() >= -maxSmallNumerator && c.small_value() <= maxSmallNumerator) {
        apply(Rational(int(c.small_value())), mul_fn);
        return *this;
    }
    apply(Rational(c), mul_fn);
    return *this;
}

Rational& Rational::operator/=(const Integer& c) {
    if (c.is_one()) return *this;
    if (c == Integer(-1)) { negate(); return *this; }
    apply(Rational(c), div_fn);
    return *this;
}

void Rational::fractional_part() {
    if (is_small()) {
        std::int64_t n = smallNum(), d = smallDen();
        std::int64_t m = n % d;
        // The remainder of a negative number is negative in C++, so d is added to reach the range
        // from 0 up to 1: -7/3 leaves -1, then 2, hence 2/3.
        if (m < 0) m += d;
        w_ = smallWord(m, d == 1 ? 1 : d);
        if (m == 0) w_ = smallWord(0, 1);
        return;
    }
    __mpq_struct* q = big();
    mpz_fdiv_r(mpq_numref(q), mpq_numref(q), mpq_denref(q));
    mpq_canonicalize(q);                                                 // 0 needs the denominator 1.
}

Integer Rational::numerator() const {
    if (is_small()) return Integer(int(smallNum()));
    return Integer(mpz_class(mpq_numref(big())));
}

Integer Rational::denominator() const {
    if (is_small()) return Integer(int(smallDen()));
    return Integer(mpz_class(mpq_denref(big())));
}

Integer Rational::floor() const {
    if (is_small()) {
        std::int64_t n = smallNum(), d = smallDen();
        std::int64_t f = n / d;
        // Integer division rounds towards zero, while floor must go down: -7/2 gives -3 with a
        // remainder and becomes -4.
        if (n % d != 0 && n < 0) --f;
        return Integer((long long)f);
    }
    mpz_class r;
    mpz_fdiv_q(r.get_mpz_t(), mpq_numref(big()), mpq_denref(big()));
    return Integer(r);
}

mpq_class Rational::get_mpq() const {
    if (!is_small()) return mpq_class(big());
    mpq_class q;
    mpq_set_si(q.get_mpq_t(), long(smallNum()), (unsigned long)smallDen());
    return q;
}

std::string Rational::to_string() const {
    std::string text;
    if (is_small()) {
        text = std::to_string(smallNum());
        if (smallDen() != 1) text += "/" + std::to_string(smallDen());
    } else {
        text = numerator_text();
        if (!is_integer()) text += "/" + denominator_text();
    }
    // A negative number is put in parentheses, for example (-3/2).
    return sign() < 0 ? "(" + text + ")" : text;
}

int compareSlow(const Rational& a, const Rational& b) {
    // At least one operand must be big, because the code below reads b as a GMP rational when a is
    // small.
    if (!a.is_small() && !b.is_small()) return mpq_cmp(a.big(), b.big());
    TempMpq t;
    if (a.is_small()) {
        a.toMpq(t.get());
        return mpq_cmp(t.get(), b.big());
    }
    b.toMpq(t.get());
    return mpq_cmp(a.big(), t.get());
}

void apply_and_assign(Rational& x, Rational::Unary_function f) {
    if (f == Rational::negate_fn) x.negate();
    else x.fractional_part();
}

void apply_and_assign(Rational& x, const Rational& y, Rational::Binary_function_and_assignment f) {
    switch (f) {
    case Rational::add_fn: x += y; break;
    case Rational::sub_fn: x -= y; break;
    case Rational::mul_fn: x *= y; break;
    case Rational::div_fn: x /= y; break;
    }
}

std::ostream& operator<<(std::ostream& out, const Rational& a) { return out << a.to_string(); }

}  // namespace LA
