// Exact numbers against raw GMP, around the boundaries of the one-word forms.

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <sstream>

#include "sindral/LinearArithmetic/HashTable.hpp"
#include "sindral/Numbers/XRational.hpp"

using LA::Integer;
using LA::Rational;
using LA::XRational;

namespace {

// Checks the exact number types by computing most results twice, once with LA::Integer or
// LA::Rational and once with GMP's mpz_class or mpq_class, and comparing the two through get_mpz
// and get_mpq. Alongside the value, many checks ask is_small, because a result has to land in the
// form that its size calls for. The first tests use fixed tables and long random sequences; the
// later ones draw operands near word boundaries and pass results to expectInteger and
// expectRational, which put many queries to one value. XRational is checked against hand-worked
// results and, in the last test, against GMP too.
mpz_class two(int e) { mpz_class r; mpz_ui_pow_ui(r.get_mpz_t(), 2, e); return r; }

// Values around 0, the 32-bit limits, 2^30, 2^31 and 2^62, both signs.
std::vector<mpz_class> boundaryValues() {
    // Yields 130 values: 12 exponents times 5 offsets times 2 signs, then 5 plain numbers with
    // both signs. Some repeat, such as 0 from 2^0 - 1 and again from 2^1 - 2, which only repeats a
    // check.
    std::vector<mpz_class> v;
    for (int e : {0, 1, 30, 31, 32, 61, 62, 63, 64, 65, 127, 128})
        for (int d : {-2, -1, 0, 1, 2}) {
            mpz_class x = two(e) + d;
            v.push_back(x);
            v.push_back(-x);
        }
    for (int s : {0, 3, 7, 500, 600}) { v.push_back(s); v.push_back(-s); }
    return v;
}

Integer fromMpz(const mpz_class& z) { return Integer(z); }

}  // namespace

TEST(Integer, SmallRangeBoundaries) {
    struct Case { mpz_class value; bool small; };
    // The small range is symmetric, from -(2^62 - 1) to 2^62 - 1, so negating a small value cannot
    // leave it. That is why -2^62 is expected to be big, just like 2^62.
    const Case cases[] = {
        {two(62) - 1, true}, {two(62), false}, {-(two(62) - 1), true}, {-two(62), false}, {0, true},
    };
    for (const auto& c : cases) {
        Integer x(c.value);
        EXPECT_EQ(x.is_small(), c.small) << c.value.get_str();
        EXPECT_EQ(x.get_mpz(), c.value);
    }
}

TEST(Integer, StepsAcrossTheBoundaryAndBack) {
    Integer x(Integer(two(62) - 1));
    x += Integer(1);
    EXPECT_FALSE(x.is_small());
    EXPECT_EQ(x.get_mpz(), two(62));
    // Coming back from 2^62 has to restore the small form, not just the right value.
    x -= Integer(1);
    EXPECT_TRUE(x.is_small());
    Integer y(Integer(two(62) - 1));
    y *= Integer(3);
    EXPECT_FALSE(y.is_small());
    EXPECT_EQ(y.get_mpz(), (two(62) - 1) * 3);
    y *= Integer(-1);
    EXPECT_EQ(y.get_mpz(), -(two(62) - 1) * 3);
    // The value here is -3 * (2^62 - 1), so dividing by -3 leaves exactly 2^62 - 1, the largest
    // small value: the division must both fix the sign and shrink the form.
    y.div_exact(Integer(-3));
    EXPECT_TRUE(y.is_small());
    EXPECT_EQ(y.get_mpz(), two(62) - 1);
}

TEST(Integer, ArithmeticAgreesWithGmp) {
    auto values = boundaryValues();
    for (const auto& a : values)
        for (const auto& b : values) {
            Integer x = fromMpz(a), y = fromMpz(b);
            EXPECT_EQ((x + y).get_mpz(), a + b) << a << " + " << b;
            EXPECT_EQ((x - y).get_mpz(), a - b) << a << " - " << b;
            EXPECT_EQ((x * y).get_mpz(), a * b) << a << " * " << b;
            // Only the sign of compare is relied on, not its magnitude.
            EXPECT_EQ(compare(x, y) < 0, a < b);
            EXPECT_EQ(x == y, a == b);
            mpz_class g;
            // mpz_gcd gives a result that is not negative, and 0 for two zeros, so gcd on Integer
            // is held to the same convention for negative operands.
            mpz_gcd(g.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
            EXPECT_EQ(gcd(x, y).get_mpz(), g) << a << " gcd " << b;
            // div_exact is asked only for divisions without remainder by a nonzero divisor;
            // multiplying by y first guarantees that y divides p.
            if (b != 0) {
                Integer p = x * y;
                p.div_exact(y);
                EXPECT_EQ(p, x);
            }
            // A result in the small range is always held small.
            mpz_class s = a + b;
            EXPECT_EQ((x + y).is_small(), s >= -(two(62) - 1) && s <= two(62) - 1);
        }
}

TEST(Integer, GcdCases) {
    struct Case { long long a, b, g; };
    const Case cases[] = {{0, 0, 0}, {0, 7, 7}, {-12, 18, 6}, {500, 400, 100}, {600, 400, 200}, {1, 1LL << 61, 1}};
    for (const auto& c : cases) EXPECT_EQ(gcd(Integer(c.a), Integer(c.b)), Integer(c.g)) << c.a << " " << c.b;
    std::int64_t a = -12, b = 18;
    // Both arguments are divided in place by their gcd: -12 and 18 share 6 and become -2 and 3,
    // with the sign staying on the first.
    LA::remove_common_factors_arg2_pos(a, b);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 3);
    // With a zero first argument the gcd is the second one, so 0 and 5 must become 0 and 1, the
    // reduced form of zero as a fraction.
    a = 0; b = 5;
    LA::remove_common_factors_arg2_pos(a, b);
    EXPECT_EQ(b, 1);
}

TEST(Integer, RandomMixedSequenceAgreesWithGmp) {
    std::mt19937_64 rng(12345);
    Integer x(1);
    mpz_class ref = 1;
    for (int i = 0; i < 20000; ++i) {
        // Shifting a 64-bit draw by 0 to 63 places spreads the bit lengths, so short and long
        // operands both come up often; an unshifted draw would nearly always be close to full
        // width.
        long long v = (long long)(rng() >> (rng() % 64)) * ((rng() & 1) ? 1 : -1);
        // Case 3 divides by v, so zero must not get through.
        if (v == 0) v = 1;
        switch (rng() % 4) {
        // The decimal string carries all 64 bits of v into GMP, even where long is narrower than
        // long long.
        case 0: x += Integer(v); ref += mpz_class(std::to_string(v)); break;
        case 1: x -= Integer(v); ref -= mpz_class(std::to_string(v)); break;
        // Skipping the product on both sides once ref reaches 2^300 keeps the numbers from growing
        // throughout the 20000 steps.
        case 2: if (abs(ref) < two(300)) { x *= Integer(v); ref *= mpz_class(std::to_string(v)); } break;
        // Multiplying and dividing by the same d leaves the value as it was, so ref is not
        // touched, though x may pass through a bigger form on the way.
        case 3: { Integer d(v); x *= d; x.div_exact(d); } break;
        }
        // Stops at the first difference, since each later step would build on the wrong value.
        ASSERT_EQ(x.get_mpz(), ref) << i;
    }
}

TEST(Rational, SmallRangeBoundaries) {
    EXPECT_TRUE(Rational(2147483646).is_small());
    Rational big(2147483646);
    big += Rational(1);
    EXPECT_FALSE(big.is_small());
    EXPECT_EQ(big.get_mpq(), mpq_class(2147483647));
    EXPECT_TRUE(Rational(-2147483646).is_small());
    // Numerator and denominator have different limits: 2147483646 for the numerator's absolute
    // value and 1073741823 for the denominator.
    EXPECT_TRUE(Rational(Integer(1), Integer(1073741823)).is_small());
    EXPECT_FALSE(Rational(Integer(1), Integer(1073741824)).is_small());
    Rational q(Integer(1), Integer(1073741823));
    // The denominator becomes 2 * 1073741823 = 2147483646, which is over its limit. Multiplying by
    // 2 afterwards cancels that factor, and the reduced result has to be small again.
    q *= Rational(Integer(1), Integer(2));
    EXPECT_FALSE(q.is_small());
    q *= Rational(2);
    EXPECT_TRUE(q.is_small());
    EXPECT_EQ(q, Rational(Integer(1), Integer(1073741823)));
}

TEST(Rational, ArithmeticAgreesWithGmp) {
    std::vector<mpq_class> values;
    for (const char* t : {"0", "1", "-1", "1/2", "-3/4", "2147483646", "-2147483646", "2147483647",
                          "1/1073741823", "1/1073741824", "-7/1073741823", "4611686018427387903/5",
                          "170141183460469231731687303715884105728/3", "5/170141183460469231731687303715884105727"})
        values.emplace_back(t);
    // GMP's rational arithmetic and comparison expect canonical operands, and building from text
    // does not reduce the fraction.
    for (auto& v : values) v.canonicalize();
    for (const auto& a : values)
        for (const auto& b : values) {
            Rational x(a), y(b);
            // GMP's operators return expression objects; wrapping them in mpq_class gives the
            // macro a finished value to compare and print.
            EXPECT_EQ((x + y).get_mpq(), mpq_class(a + b)) << a << " + " << b;
            EXPECT_EQ((x - y).get_mpq(), mpq_class(a - b)) << a << " - " << b;
            EXPECT_EQ((x * y).get_mpq(), mpq_class(a * b)) << a << " * " << b;
            if (b != 0) { EXPECT_EQ((x / y).get_mpq(), mpq_class(a / b)) << a << " / " << b; }
            EXPECT_EQ(compare(x, y) < 0, a < b) << a << " < " << b;
            EXPECT_EQ(x == y, a == b);
        }
}

TEST(Rational, RandomMixedSequenceAgreesWithGmp) {
    std::mt19937_64 rng(99);
    Rational x(1);
    mpq_class ref = 1;
    for (int i = 0; i < 20000; ++i) {
        long long n = (long long)(rng() >> (rng() % 64)) * ((rng() & 1) ? 1 : -1);
        // The shift of 20 to 63 leaves at most 44 bits, and adding 1 keeps the denominator
        // positive.
        long long d = (long long)(rng() >> (20 + rng() % 44)) + 1;
        Rational y{Integer(n), Integer(d)};
        mpq_class q{mpz_class(std::to_string(n)), mpz_class(std::to_string(d))};
        q.canonicalize();
        // n and d may share factors, so this also checks that Rational reduces its arguments on
        // construction.
        ASSERT_EQ(y.get_mpq(), q);
        switch (rng() % 5) {
        case 0: x += y; ref += q; break;
        case 1: x -= y; ref -= q; break;
        case 2: if (abs(ref.get_num()) < two(200) && abs(ref.get_den()) < two(200)) { x *= y; ref *= q; } break;
        case 3: if (n != 0) { x /= y; ref /= q; } break;
        case 4: { int c = int(rng() % 2001) - 1000; x += c; ref += c; } break;
        }
        ASSERT_EQ(x.get_mpq(), ref) << i;
        // Checked in both directions: a value within both limits must be small, and one beyond
        // either must not be.
        ASSERT_EQ(x.is_small(), abs(ref.get_num()) <= 2147483646 && ref.get_den() <= 1073741823) << i;
        // From zero, multiplications and divisions would have no effect, so both sides restart at
        // 1.
        if (ref == 0) { x = Rational(1); ref = 1; }
    }
}

TEST(Rational, TextAndFractionalPart) {
    struct Case { const char* value; const char* text; const char* frac; };
    // The fractional part is the value minus its floor, so it is never negative: -3/4 has floor -1
    // and gives 1/4, while -3 gives 0. Negative values print in parentheses.
    const Case cases[] = {
        {"-3/4", "(-3/4)", "1/4"}, {"5", "5", "0"}, {"0", "0", "0"}, {"1/2", "1/2", "1/2"},
        {"-7/2", "(-7/2)", "1/2"}, {"-3", "(-3)", "0"},
        {"-170141183460469231731687303715884105729/2", "(-170141183460469231731687303715884105729/2)", "1/2"},
    };
    for (const auto& c : cases) {
        Rational x{mpq_class(c.value)};
        std::ostringstream s;
        s << x;
        EXPECT_EQ(s.str(), c.text);
        // Changes x in place, so the text has to be taken before this call.
        x.fractional_part();
        EXPECT_EQ(x.get_mpq(), mpq_class(c.frac)) << c.value;
        EXPECT_EQ(x, Rational(mpq_class(c.frac))) << c.value;
    }
    Rational half = Rational(Integer(1), Integer(2));
    EXPECT_EQ(half + half, Rational(1));
    EXPECT_TRUE((half + half).is_small());
    EXPECT_TRUE((Rational(Integer(1), Integer(3)) - Rational(Integer(1), Integer(3))).is_zero());
}

TEST(XRational, OrderFloorAndValue) {
    XRational three(3), threeMinus(3, -1), threeMinus2(3, -2);
    EXPECT_LT(threeMinus, three);
    EXPECT_GT(threeMinus, threeMinus2);
    EXPECT_EQ(XRational(3, 0), three);
    struct Case { Rational a; int b; int floor; };
    // The second part acts as an infinitely small step, so it matters to the floor only when the
    // first part is an integer and the step is negative: 3 with -1 gives 2, 3 with 1 gives 3, and
    // -5/2 gives -3 either way.
    const Case cases[] = {{Rational(3), -1, 2}, {Rational(3), 1, 3},
                          {Rational(Integer(-5), Integer(2)), 0, -3}, {Rational(Integer(-5), Integer(2)), -1, -3}};
    for (const auto& c : cases) {
        Rational r;
        floor_assign(r, XRational(c.a, Rational(c.b)));
        EXPECT_EQ(r, Rational(c.floor));
    }
    EXPECT_TRUE(XRational(4, 0).is_integer());
    EXPECT_FALSE(XRational(4, 1).is_integer());
    // The argument stands in for the small step: 2 - 3 * 1/1000 = 1997/1000.
    EXPECT_EQ(XRational(2, -3).get_rational(Rational(Integer(1), Integer(1000))), Rational(Integer(1997), Integer(1000)));
}

// ---- Random values near every word boundary, every operation, every query -------------------
// Each result is checked against GMP, and every query is asked of it, also of the fractional part
// of a big value (the one result that may stay big inside the small range).

namespace {

// ±(2^e + d) for e at a word boundary and d in [-3, 3], or a random value of up to 130 bits.
mpz_class nearBoundary(std::mt19937_64& rng) {
    static const int exponents[] = {0, 1, 30, 31, 32, 61, 62, 63, 64, 127, 128};
    mpz_class x;
    if (rng() % 8 == 0) {
        // Three 64-bit draws make up to 192 bits, and the shift by 0 to 191 then varies the
        // length.
        for (int i = 0; i < 3; ++i) x = (x << 64) + mpz_class(std::to_string(rng()));
        x >>= int(rng() % 192);
    } else {
        x = two(exponents[rng() % std::size(exponents)]) + int(rng() % 7) - 3;
    }
    return (rng() & 1) ? -x : x;
}

mpz_class nonZero(std::mt19937_64& rng) {
    // Serves for denominators. The result may be negative; canonicalize later moves the sign to
    // the numerator.
    mpz_class x = nearBoundary(rng);
    return x == 0 ? mpz_class(1) : x;
}

bool fitsSmallInteger(const mpz_class& v) { return abs(v) <= two(62) - 1; }
// Expects v in canonical form, since an unreduced fraction could exceed the limits while its value
// fits.
bool fitsSmallRational(const mpq_class& v) { return abs(v.get_num()) <= 2147483646 && v.get_den() <= 1073741823; }

std::string plainText(const mpq_class& v) {
    std::string t = mpz_class(abs(v.get_num())).get_str() + (v.get_den() == 1 ? "" : "/" + v.get_den().get_str());
    return v < 0 ? "(-" + t + ")" : t;
}

void expectInteger(const Integer& x, const mpz_class& ref, const std::string& what) {
    SCOPED_TRACE(what);
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next check.
    ASSERT_EQ(x.get_mpz(), ref);
    EXPECT_EQ(x.is_small(), fitsSmallInteger(ref));
    EXPECT_EQ(x.is_zero(), ref == 0);
    EXPECT_EQ(x.is_one(), ref == 1);
    EXPECT_EQ(x.sign(), sgn(ref));
    EXPECT_EQ(x.to_string(), ref.get_str());
    EXPECT_EQ(x.fits_int(), ref.fits_sint_p());
    // to_int is asked only where the value fits an int.
    if (ref.fits_sint_p()) { EXPECT_EQ(x.to_int(), int(ref.get_si())); }
    EXPECT_TRUE(x == Integer(ref));
    EXPECT_EQ(compare(x, Integer(ref)), 0);
    EXPECT_EQ(x == Integer(0), ref == 0);
    EXPECT_EQ(x < Integer(1), ref < 1);
}

void expectRational(const Rational& x, const mpq_class& ref, const std::string& what, bool mayStayBig = false) {
    SCOPED_TRACE(what);
    ASSERT_EQ(x.get_mpq(), ref);
    // With mayStayBig set, the form is left unchecked, but all the other queries must still answer
    // as they would for a small value.
    if (!mayStayBig) { EXPECT_EQ(x.is_small(), fitsSmallRational(ref)); }
    EXPECT_EQ(x.is_zero(), ref == 0);
    EXPECT_EQ(x.is_integer(), ref.get_den() == 1);
    EXPECT_EQ(x.sign(), sgn(ref));
    EXPECT_EQ(x.numerator().get_mpz(), ref.get_num());
    EXPECT_EQ(x.denominator().get_mpz(), ref.get_den());
    mpz_class fl;
    // Rounds toward negative infinity, unlike C++ integer division: -5/2 gives -3.
    mpz_fdiv_q(fl.get_mpz_t(), ref.get_num_mpz_t(), ref.get_den_mpz_t());
    EXPECT_EQ(x.floor().get_mpz(), fl);
    EXPECT_EQ(x.to_string(), plainText(ref));
    // Equal values must hash alike even if one is held big and the other small; otherwise a hash
    // table could miss a key that it holds.
    EXPECT_EQ(LA::hash(x), LA::hash(Rational(ref)));
    EXPECT_TRUE(x == Rational(ref));
    EXPECT_EQ(compare(x, Rational(ref)), 0);
    EXPECT_EQ(x == 0, ref == 0);
    EXPECT_EQ(x == 1, ref == 1);
    EXPECT_EQ(x < Rational(1), ref < 1);
    Rational sum(x);
    sum += Rational(1);
    EXPECT_EQ(sum.get_mpq(), mpq_class(ref + 1));
}

}  // namespace

TEST(Integer, EveryOperationNearEveryWordBoundary) {
    std::mt19937_64 rng(2026);
    for (int i = 0; i < 4000; ++i) {
        mpz_class a = nearBoundary(rng), b = nearBoundary(rng);
        const Integer x(a), y(b);
        std::string ab = a.get_str() + ", " + b.get_str();
        expectInteger(x, a, "a of " + ab);
        expectInteger(x + y, a + b, "a + b of " + ab);
        expectInteger(x - y, a - b, "a - b of " + ab);
        expectInteger(x * y, a * b, "a * b of " + ab);
        expectInteger(-x, -a, "-a of " + ab);
        expectInteger(LA::abs(x), abs(a), "|a| of " + ab);
        mpz_class g, l;
        mpz_gcd(g.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
        mpz_lcm(l.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
        expectInteger(gcd(x, y), g, "gcd of " + ab);
        expectInteger(LA::lcm(x, y), l, "lcm of " + ab);
        if (b != 0) {
            Integer p = x * y;
            // Passes on what div_exact returns, so the returned value is checked as well as the
            // division.
            expectInteger(p.div_exact(y), a, "a * b / b of " + ab);
            if (g != 0) {
                Integer q(x);
                expectInteger(q.div_exact(gcd(x, y)), mpz_class(a / g), "a / gcd of " + ab);
            }
        }
        Integer z(x);
        z *= Integer(-1);
        expectInteger(z, -a, "a * -1 of " + ab);
        // Overwrites a value that may be in the other form, for instance a big one with a small
        // one.
        z = y;
        expectInteger(z, b, "a := b of " + ab);
        EXPECT_EQ(compare(x, y) < 0, a < b) << ab;
        EXPECT_EQ(x == y, a == b) << ab;
        EXPECT_EQ(x >= y, a >= b) << ab;
    }
}

TEST(Rational, EveryOperationNearEveryWordBoundary) {
    std::mt19937_64 rng(2027);
    for (int i = 0; i < 3000; ++i) {
        mpq_class a(nearBoundary(rng), nonZero(rng)), b(nearBoundary(rng), nonZero(rng));
        if (rng() % 3 == 0) a = mpq_class(nearBoundary(rng));            // Integers, big ones among them.
        if (rng() % 3 == 0) b = mpq_class(nearBoundary(rng));
        a.canonicalize();
        b.canonicalize();
        const Rational x(a), y(b);
        // Tripling both parts gives the constructor a common factor to remove and can push them
        // past a word boundary: 1/2 arrives as 3/6 and must equal 1/2.
        const Rational built(Integer(a.get_num() * 3), Integer(a.get_den() * 3));
        std::string ab = a.get_str() + ", " + b.get_str();
        expectRational(x, a, "a of " + ab);
        expectRational(built, a, "3n/3d of " + ab);
        expectRational(x + y, a + b, "a + b of " + ab);
        expectRational(x - y, a - b, "a - b of " + ab);
        expectRational(x * y, a * b, "a * b of " + ab);
        if (b != 0) expectRational(x / y, a / b, "a / b of " + ab);
        expectRational(-x, -a, "-a of " + ab);
        Rational f(x);
        f.fractional_part();
        mpz_class fl;
        mpz_fdiv_q(fl.get_mpz_t(), a.get_num_mpz_t(), a.get_den_mpz_t());
        // The flag is needed because the fractional part of a big value may stay big although it
        // would fit the small form.
        expectRational(f, a - fl, "frac(a) of " + ab, true);
        Rational c(x);
        int k = int(rng() % 4001) - 2000;
        c += k;
        expectRational(c, a + k, "a + int of " + ab);
        c -= k;
        expectRational(c, a, "a + int - int of " + ab);
        mpz_class n = nearBoundary(rng);
        Rational m(x);
        m *= Integer(n);
        expectRational(m, a * n, "a * integer of " + ab);
        // n can be zero, and then the product cannot be divided back to a.
        if (n != 0) {
            m /= Integer(n);
            expectRational(m, a, "a * integer / integer of " + ab);
        }
        XRational xr(x, y);
        Rational r;
        floor_assign(r, xr);
        // The floor of a plus b small steps is the floor of a, less one when a is an integer and b
        // is negative: a = 3 and b = -1 give 2.
        mpz_class want = fl - (b < 0 && a.get_den() == 1 ? 1 : 0);
        EXPECT_EQ(r.get_mpq(), mpq_class(want)) << ab;
        EXPECT_EQ(xr.get_rational(Rational(Integer(1), Integer(1000))).get_mpq(), mpq_class(a + b / 1000)) << ab;
        EXPECT_EQ(compare(x, y) < 0, a < b) << ab;
        EXPECT_EQ(x == y, a == b) << ab;
        // f may be big within the small range while y is small, so compare has to order by value
        // across the two forms.
        EXPECT_EQ(compare(f, y) < 0, mpq_class(a - fl) < b) << ab;
    }
}
