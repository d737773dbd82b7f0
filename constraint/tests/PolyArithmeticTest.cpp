// Poly arithmetic against an independent oracle: random expressions are evaluated exactly with
// GMP at random integer points, directly and through the Poly they build.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "constraint/Formula/CCodeConstraints.hpp"

namespace constraint {
namespace {

// Random expressions draw from these three variables and random points give each of them a value,
// so a lookup in a point succeeds. The substitution test relies on the positions: it replaces the
// first by the sum of the other two.
const std::vector<UV> vars = {mkUV("x"), mkUV("y"), mkUV("z", {1})};

// The exact value of a Poly at a point; a quotient as the quotient of its two parts.
mpq_class evalMonomials(const Monomials& m, const std::map<UV, mpz_class>& at) {
    // The sum starts at 0, which is also the value of an empty list of monomials. Each item adds
    // sign times powers times count: -2·x² at x = 3 gives -1·3·3 = -9, then times 2, so -18.
    mpq_class sum = 0;
    for (const auto& [u, c] : m.items()) {
        mpz_class v = u.neg ? -1 : 1;
        for (const auto& [x, e] : u.mvalue.items())
            for (std::int64_t k = 0; k < e; ++k) v *= at.at(x);
        // The count goes through its decimal text because mpz_class has no constructor from long
        // long, which a 64-bit integer is on some platforms.
        sum += mpq_class(v) * mpq_class(mpz_class(std::to_string(c)));
    }
    return sum;
}

mpq_class eval(const Poly& p, const std::map<UV, mpz_class>& at) {
    if (!p.isQ()) return evalMonomials(p.numerator(), at);
    // The denominator must not be zero at the point, since GMP stops the program on a division by
    // zero.
    mpq_class r = evalMonomials(p.pmonomials(), at) / evalMonomials(p.qmonomials(), at);
    r.canonicalize();
    return r;
}

// A random expression, built both as a Poly and as its exact value at every point.
struct Expr {
    // Both members describe the same expression. The closure computes from the operands' closures
    // and does not read this Poly, so an error in the Poly arithmetic cannot hide in the expected
    // value.
    Poly poly;
    std::function<mpq_class(const std::map<UV, mpz_class>&)> value;
};

Expr randomExpr(std::mt19937& g, int depth, bool quotients) {
    // At depth 0 only the two leaf cases can be drawn, which ends the recursion. Case 7, the
    // quotient, is in range only when quotients are wanted, and sums hold two of the numbers.
    std::uniform_int_distribution<int> pick(0, depth <= 0 ? 1 : quotients ? 7 : 6);
    switch (pick(g)) {
    case 0: {
        const UV x = vars[std::uniform_int_distribution<std::size_t>(0, vars.size() - 1)(g)];
        return {var(x), [x](const auto& at) { return mpq_class(at.at(x)); }};
    }
    case 1: {
        const std::int64_t n = std::uniform_int_distribution<std::int64_t>(-5, 5)(g);
        return {nat(n), [n](const auto&) { return mpq_class(static_cast<long>(n)); }};
    }
    case 2: {
        Expr a = randomExpr(g, depth - 1, quotients);
        // The closure copies its operand, which is gone once this function returns. The explicit
        // mpq_class matters as well: GMP's operators return expression objects that refer to their
        // operands, here a temporary that dies with the return.
        return {negate(a.poly), [a](const auto& at) { return mpq_class(-a.value(at)); }};
    }
    case 3: {
        // Separate declarators are evaluated from left to right, so the draws from the generator
        // have a fixed order; as arguments of one call they would not.
        Expr a = randomExpr(g, depth - 1, quotients), b = randomExpr(g, depth - 1, quotients);
        return {a.poly - b.poly, [a, b](const auto& at) { return mpq_class(a.value(at) - b.value(at)); }};
    }
    case 4:
    case 5: {
        Expr a = randomExpr(g, depth - 1, quotients), b = randomExpr(g, depth - 1, quotients);
        return {a.poly + b.poly, [a, b](const auto& at) { return mpq_class(a.value(at) + b.value(at)); }};
    }
    case 6: {
        Expr a = randomExpr(g, depth - 1, quotients), b = randomExpr(g, depth - 1, quotients);
        return {a.poly * b.poly, [a, b](const auto& at) { return mpq_class(a.value(at) * b.value(at)); }};
    }
    default: {
        // Denominators that cannot vanish: squares plus one.
        Expr a = randomExpr(g, depth - 1, quotients), b = randomExpr(g, 1, false);
        // b is built without quotients, so d is a plain polynomial. If b has the value -3, d has
        // the value 10.
        Poly d = b.poly * b.poly + nat(1);
        return {div(a.poly, d), [a, b](const auto& at) {
                    mpq_class v = b.value(at);
                    mpq_class r = a.value(at) / (v * v + 1);
                    r.canonicalize();
                    return r;
                }};
    }
    }
}

std::map<UV, mpz_class> randomPoint(std::mt19937& g) {
    std::map<UV, mpz_class> at;
    for (const auto& x : vars) at[x] = std::uniform_int_distribution<int>(-9, 9)(g);
    return at;
}

TEST(PolyArithmetic, SumsProductsAndQuotientsEvaluateAsTheirExpressions) {
    // The fixed seed lets a failing round be repeated with the same standard library.
    std::mt19937 g(20261218);
    for (bool quotients : {false, true})
        for (int round = 0; round < 300; ++round) {
            Expr e = randomExpr(g, 4, quotients);
            const Poly s = simplify(e.poly);
            for (int k = 0; k < 4; ++k) {
                auto at = randomPoint(g);
                const mpq_class expected = e.value(at);
                // The unsimplified Poly is checked first, so a failure here points to the
                // arithmetic and a failure in the next line to simplify.
                ASSERT_EQ(eval(e.poly, at), expected) << render(e.poly);
                ASSERT_EQ(eval(s, at), expected) << render(e.poly) << " simplified to " << render(s);
            }
        }
}

TEST(PolyArithmetic, SubstitutionAndModelsEvaluateAsThePointTheyDescribe) {
    std::mt19937 g(7);
    for (int round = 0; round < 200; ++round) {
        Expr e = randomExpr(g, 4, false);
        auto at = randomPoint(g);
        // Substituting x := y + z, then evaluating, is evaluating at x = y + z.
        Substitution<Poly> s{{vars[0], var(vars[1]) + var(vars[2])}};
        // Only x moves: with y = 2 and z = -5 the shifted point has x = -3, while y and z keep
        // their values on both sides of the comparison.
        auto shifted = at;
        shifted[vars[0]] = at[vars[1]] + at[vars[2]];
        ASSERT_EQ(eval(applySubstitution(s, e.poly), at), e.value(shifted)) << render(e.poly);
        // A model of every variable leaves the constant value at that point.
        std::vector<ModelEntry> entries;
        // The values lie between -9 and 9, so get_si loses nothing.
        for (const auto& x : vars) entries.push_back({x, {Value::I(at[x].get_si()), 1}});
        const Poly v = applySolution(false, SolverModel(entries), e.poly);
        ASSERT_TRUE(getVars(v).empty());
        // The empty point is a check of its own: a variable left in v would make the lookup throw.
        ASSERT_EQ(eval(v, {}), e.value(at)) << render(e.poly);
    }
}

TEST(PolyArithmetic, RationalModelValuesGiveQuotientsOfTheRightValue) {
    const Poly p = nat(3) * var(vars[0]) * var(vars[0]) - var(vars[1]);
    // -4/6 is -2/3, whose square is the 4/9 used below.
    const SolverModel m({{vars[0], {Value::R(mkRational(-4, 6)), 1}}, {vars[1], {Value::R(mkRational(1, 3)), 1}}});
    const Poly v = applySolution(false, m, p);
    // The result stays a quotient although its value is the integer 1.
    EXPECT_TRUE(v.isQ());
    EXPECT_EQ(eval(v, {}), mpq_class(1));  // 3·(4/9) - 1/3
}

}  // namespace
}  // namespace constraint
