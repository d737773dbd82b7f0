// LA::Integer and LA::Rational against mpz_class and mpq_class. The workload is a row
// operation of the kind the simplex solver runs: mostly small coefficients with a share of
// values beyond the one-word range. Arg(0) is the percentage of large values.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "sindral/Numbers/Rational.hpp"

namespace {

// Both workloads report this many items per iteration, so the rates compare element by element.
constexpr int rowLength = 1024;

// The seed alone fixes the values, so each number type under test runs on the same row.
std::vector<long long> smallValues(int seed) {
    std::mt19937_64 rng(seed);
    std::vector<long long> v(rowLength);
    // The remainder lies in 0..2000 and the shift moves it to -1000..1000. The cast comes before
    // the subtraction because the generator's type is unsigned and a small remainder would wrap.
    for (auto& x : v) x = (long long)(rng() % 2001) - 1000;
    return v;
}

// Integers: row[i] = row[i] * a + other[i] * b, then the row is divided by its gcd.
template <class Number, class FromSmall, class Gcd, class DivExact>
void integerRows(benchmark::State& state, FromSmall fromSmall, Gcd gcdOf, DivExact divExact) {
    int largePercent = int(state.range(0));
    auto a = smallValues(1), b = smallValues(2);
    std::vector<Number> row, other;
    for (int i = 0; i < rowLength; ++i) {
        row.push_back(fromSmall(a[i]));
        other.push_back(fromSmall(b[i]));
        // Large values open each block of 100 indices: at 5 percent these are 0..4, 100..104 and
        // so on, 55 of the 1024 elements.
        if (i % 100 < largePercent) {
            Number big = fromSmall(1LL << 40);
            // The factor is 2^80, which no long long holds, so it is multiplied up in Number
            // itself.
            big *= fromSmall(1LL << 40);
            row.back() *= big;
        }
    }
    Number f = fromSmall(3), g = fromSmall(-7);
    for (auto _ : state) {
        // The row is updated in place, so each iteration starts from a fresh copy; the copying is
        // part of the measured time.
        std::vector<Number> r = row;
        // Zero is neutral for the gcd, so the first element needs no special case.
        Number d = fromSmall(0);
        for (int i = 0; i < rowLength; ++i) {
            r[i] *= f;
            Number t = other[i];
            t *= g;
            r[i] += t;
            d = gcdOf(d, r[i]);
        }
        // The gcd is zero only when the whole row is zero. Otherwise it divides every element,
        // which exact division requires.
        if (d != fromSmall(0))
            for (auto& x : r) divExact(x, d);
        benchmark::DoNotOptimize(r.data());
    }
    state.SetItemsProcessed(state.iterations() * rowLength);
}

void LAInteger(benchmark::State& state) {
    integerRows<LA::Integer>(
        state, [](long long v) { return LA::Integer(v); },
        [](const LA::Integer& x, const LA::Integer& y) { return LA::gcd(x, y); },
        [](LA::Integer& x, const LA::Integer& d) { x.div_exact(d); });
}

void GmpInteger(benchmark::State& state) {
    integerRows<mpz_class>(
        state, [](long long v) { return mpz_class(long(v)); },
        [](const mpz_class& x, const mpz_class& y) { return mpz_class(gcd(x, y)); },
        [](mpz_class& x, const mpz_class& d) { mpz_divexact(x.get_mpz_t(), x.get_mpz_t(), d.get_mpz_t()); });
}

// Rationals: row[i] = row[i] * a + other[i] / b with small fractions and a share of large ones.
template <class Number, class Make>
void rationalRows(benchmark::State& state, Make make) {
    int largePercent = int(state.range(0));
    auto a = smallValues(3), b = smallValues(4);
    std::vector<Number> row, other;
    for (int i = 0; i < rowLength; ++i) {
        row.push_back(make(a[i], 7));
        // Denominators run from 3 to 13 and then repeat, so none is zero.
        other.push_back(make(b[i], 3 + i % 11));
        // Two consecutive integers have no common factor, so this fraction does not reduce to
        // small terms.
        if (i % 100 < largePercent) row.back() *= make(1LL << 40, (1LL << 40) - 1);
    }
    Number f = make(3, 4), g = make(-5, 2);
    for (auto _ : state) {
        std::vector<Number> r = row;
        for (int i = 0; i < rowLength; ++i) {
            r[i] *= f;
            Number t = other[i];
            t /= g;
            r[i] += t;
        }
        benchmark::DoNotOptimize(r.data());
    }
    state.SetItemsProcessed(state.iterations() * rowLength);
}

void LARational(benchmark::State& state) {
    rationalRows<LA::Rational>(state, [](long long n, long long d) { return LA::Rational(LA::Integer(n), LA::Integer(d)); });
}

void GmpRational(benchmark::State& state) {
    rationalRows<mpq_class>(state, [](long long n, long long d) {
        mpq_class q{mpz_class(long(n)), mpz_class(long(d))};
        // The constructor keeps numerator and denominator as given, and mpq arithmetic expects
        // reduced operands: 6/3 must become 2/1 first.
        q.canonicalize();
        return q;
    });
}

}  // namespace

BENCHMARK(LAInteger)->Arg(0)->Arg(5)->Arg(50)->Arg(100);
BENCHMARK(GmpInteger)->Arg(0)->Arg(5)->Arg(50)->Arg(100);
BENCHMARK(LARational)->Arg(0)->Arg(5)->Arg(50)->Arg(100);
BENCHMARK(GmpRational)->Arg(0)->Arg(5)->Arg(50)->Arg(100);

BENCHMARK_MAIN();
