// Reduction-pair polynomials and matrices: the worked sums, products, tests, orders and text
// forms; algebraic properties over integer coefficients checked by evaluation at random points
// (sums, products, homogenisation at z0 = 1, every split piece equal to the original under its
// substitution, matrix product associativity); error texts.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "constraint/ReductionPair/RPPolynomials.hpp"
#include "support/Fatal.hpp"

namespace constraint::rp {
namespace {

// Shared by the polynomial tests below. The expected values rely on the order of these variables:
// 2.y times 3.x must give 6.x.y, and getVarsInPoly must list x before y before z.
const MonVariable x = VM("x"), y = VM("y"), z = VM("z"), u = VM("u"), v = VM("v");

// Leaving out vs gives a constant term, so mono(5) is the number 5. The variables go to M in the
// order written here.
Monomial mono(std::int64_t c, std::vector<MonVariable> vs = {}) { return M(Coef::I(c), std::move(vs)); }

TEST(RpMatrix, IndexPairsBuildingAndText) {
    using I = std::vector<IndexPair>;
    // Pairs are one-based and run row by row, the order in which buildMatrix takes its elements.
    EXPECT_EQ(getIdxMatrix({2, 3}), (I{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
    // One dimension of zero or less is enough to leave no pairs, so a negative size is not an
    // error here.
    for (IndexPair s : {IndexPair{0, 5}, {-3, 2}, {3, 0}, {2, -1}}) EXPECT_TRUE(getIdxMatrix(s).empty());
    EXPECT_EQ(getIdxMatrix({1, 1}), (I{{1, 1}}));
    // A vector is a matrix with a single column: three entries have the bounds {3, 1}, not {1, 3}.
    EXPECT_EQ(getIdxVector(3), (I{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(getIdxSqrtMatrix(2), (I{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    auto showInt = [](int e) { return std::to_string(e); };
    // Four cells take the first four values row by row, and the surplus 5 is ignored.
    EXPECT_EQ(showMatrix(showInt, buildMatrix<int>({2, 2}, {1, 2, 3, 4, 5})), "[1 2;3 4]");
    // The arguments are the value off the diagonal, the value on it, and the size.
    EXPECT_EQ(showMatrix(showInt, diagMatrix(0, 1, 2)), "[1 0;0 1]");
    EXPECT_EQ(showMatrix(showInt, buildMatrix<int>({3, 1}, {1, 2, 3})), "[1;2;3]");
    EXPECT_EQ(showMatrix(showInt, buildMatrix<int>({1, 3}, {1, 2, 3})), "[1 2 3]");
    // A matrix with one cell prints as the bare element, without brackets.
    EXPECT_EQ(showMatrix(showInt, buildMatrix<int>({1, 1}, {5})), "5");
    EXPECT_EQ(showMatrix(showInt, diagMatrix(0, 1, 0)), "[]");
    EXPECT_EQ(showMatrix(showInt, transpose(buildMatrix<int>({2, 3}, {1, 2, 3, 4, 5, 6}))), "[1 4;2 5;3 6]");
    EXPECT_EQ(transpose(buildMatrix<int>({2, 1}, {1, 2})).upper(), (IndexPair{1, 2}));
    const auto add = [](int a, int b) { return a + b; };
    const auto mul = [](int a, int b) { return a * b; };
    EXPECT_EQ(multMatrix(add, mul, 0, buildMatrix<int>({2, 2}, {1, 2, 3, 4}), buildMatrix<int>({2, 1}, {1, 1})).upper(),
              (IndexPair{2, 1}));
    // The inner dimension is 0, so each of the six cells is a sum without terms and falls back to
    // the zero passed in. The shape comes from the outer bounds 2 and 3.
    EXPECT_EQ(showMatrix(showInt, multMatrix(add, mul, 0, buildMatrix<int>({2, 0}, {}), buildMatrix<int>({0, 3}, {}))),
              "[0 0 0;0 0 0]");
    struct Case { std::function<void()> run; std::string text; };
    // In the second case neither matrix has any element, yet 2 by 0 and 3 by 0 must still be
    // refused: the check compares bounds, not element counts. In the third the inner sizes are 1
    // and 2.
    const Case cases[] = {
        {[&] { addMatrix(add, 0, diagMatrix(0, 1, 2), buildMatrix<int>({2, 1}, {1, 2})); }, "Matrix.addMatrix: incompatible bounds"},
        {[&] { addMatrix(add, 0, buildMatrix<int>({2, 0}, {}), buildMatrix<int>({3, 0}, {})); }, "Matrix.addMatrix: incompatible bounds"},
        {[&] { multMatrix(add, mul, 0, buildMatrix<int>({2, 1}, {1, 2}), diagMatrix(0, 1, 2)); },
         "Matrix.multMatrix: incompatible bounds"},
    };
    for (const auto& c : cases) EXPECT_EQ(support::fatalMessage(c.run), c.text);
}

TEST(RpMatrix, ProductIsAssociativeOverIntegerCoefficients) {
    // The fixed seed and the standard's definition of mt19937 make each run draw the same
    // matrices, so a failure can be repeated.
    std::mt19937 g(5);
    auto random = [&](IndexPair s) {
        std::vector<Coef> es;
        // The entries lie in -5 .. 5. With sizes up to 3, a cell of a * b is at most 75 in
        // magnitude and a cell of the triple product at most 1125, far from the overflow check on
        // integer coefficients.
        for (std::size_t k = 0; k < static_cast<std::size_t>(s.first * s.second); ++k)
            es.push_back(Coef::I(static_cast<std::int64_t>(g() % 11) - 5));
        return Coef::Mx(buildMatrix(s, es));
    };
    for (int round = 0; round < 50; ++round) {
        // Neighbouring matrices share a size (m, then k), so the products are defined. A mismatch
        // would end in the fatal error of multMatrix.
        const std::int64_t n = 1 + g() % 3, m = 1 + g() % 3, k = 1 + g() % 3, l = 1 + g() % 3;
        const Coef a = random({n, m}), b = random({m, k}), c = random({k, l});
        EXPECT_EQ(show((a * b) * c), show(a * (b * c)));
        // Distributivity is checked as well. Adding b to itself guarantees equal bounds for the
        // sum.
        EXPECT_EQ(show(a * (b + b)), show(a * b + a * b));
    }
}

TEST(RpPolynomials, SumsAndProductsAsTheyWalk) {
    auto p = [](std::vector<Monomial> ms) { return P(std::move(ms)); };
    struct Case { Polynomial got, want; };
    // The sums fix positions as well as values. A left monomial without a like one on the right
    // goes in front, and a matched one is added at the right one's place: 2.x + (4.z + 5.x) gives
    // 4.z, 7.x. One left monomial collects all its duplicates on the right (x + (y, x, x) gives y,
    // 3.x), while duplicates within the left operand stay apart. A pair that cancels disappears,
    // but a zero monomial that met no partner is kept.
    const Case cases[] = {
        {p({mono(2, {x}), mono(3, {y})}) + p({mono(1, {y}), mono(4, {z})}), p({mono(2, {x}), mono(4, {y}), mono(4, {z})})},
        {p({mono(2, {x}), mono(3, {y})}) + p({mono(4, {z}), mono(1, {y})}), p({mono(2, {x}), mono(4, {z}), mono(4, {y})})},
        {p({mono(2, {x})}) + p({mono(4, {z}), mono(5, {x})}), p({mono(4, {z}), mono(7, {x})})},
        {p({mono(2, {x}), mono(3, {y})}) + p({mono(-3, {y})}), p({mono(2, {x})})},
        {p({mono(0, {x})}) + p({mono(4, {z})}), p({mono(0, {x}), mono(4, {z})})},
        {p({mono(1, {x}), mono(1, {x})}) + p({mono(1, {y})}), p({mono(1, {x}), mono(1, {x}), mono(1, {y})})},
        {p({mono(1, {x})}) + p({mono(1, {y}), mono(1, {x}), mono(1, {x})}), p({mono(1, {y}), mono(3, {x})})},
        {p({mono(1, {x}), mono(1, {y})}) * p({mono(1, {x}), mono(1, {y})}), p({mono(1, {x, x}), mono(2, {x, y}), mono(1, {y, y})})},
        {p({mono(1, {x}), mono(-1, {y})}) * p({mono(1, {x}), mono(1, {y})}), p({mono(1, {x, x}), mono(-1, {y, y})})},
        {p({mono(0, {x})}) * p({mono(1, {x}), mono(1, {y})}), p({mono(0, {x, x}), mono(0, {x, y})})},
        {p({mono(2, {y})}) * p({mono(3, {x})}), p({mono(6, {x, y})})},
        {sumPolys({p({mono(1, {x}), mono(1, {x})})}), p({mono(1, {x}), mono(1, {x})})},
    };
    // The two texts in a failure message can look alike although the polynomials differ, because
    // show sorts the monomials and leaves out zero terms.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << show(c.got) << " vs " << show(c.want);
}

TEST(RpPolynomials, CoefficientArithmeticAndTests) {
    const Coef ou = openCoef(u);
    struct Case { Coef got, want; };
    // Fractions are cross-multiplied and never reduced: 1/-2 + 1/2 is (2 - 2)/(-2 * 2) = 0/-4, and
    // 2/4 * 2/4 stays 4/16. An integer joins a fraction as n/1. An integer added to an open
    // coefficient becomes a constant monomial on its own side of the sum. The last row keeps a
    // leading zero constant, the trace of a cell sum that has an integer 0 as its first term.
    const Case cases[] = {
        {ou + Coef::I(5), Coef::X(P({mono(1, {u}), mono(5)}))},
        {Coef::I(5) + ou, Coef::X(P({mono(5), mono(1, {u})}))},
        {ou + negate(ou), Coef::X(P({}))},
        {Coef::I(3) * ou, Coef::X(P({mono(3, {u})}))},
        {ou * Coef::I(3), Coef::X(P({mono(3, {u})}))},
        {Coef::Q(1, 2) + Coef::Q(1, 3), Coef::Q(5, 6)},
        {Coef::Q(2, 4) * Coef::Q(2, 4), Coef::Q(4, 16)},
        {Coef::I(1) + Coef::Q(1, 2), Coef::Q(3, 2)},
        {Coef::Q(1, 2) + Coef::I(1), Coef::Q(3, 2)},
        {Coef::Q(1, -2) + Coef::Q(1, 2), Coef::Q(0, -4)},
        {Coef::I(2) * Coef::Mx(diagMatrix(Coef::I(0), Coef::I(3), 1)), Coef::Mx(diagMatrix(Coef::I(0), Coef::I(6), 1))},
        {Coef::Mx(diagMatrix(Coef::I(0), ou, 1)) + Coef::Mx(diagMatrix(Coef::I(0), openCoef(v), 1)),
         Coef::Mx(diagMatrix(Coef::I(0), Coef::X(P({mono(0), mono(1, {u}), mono(1, {v})})), 1))},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << show(c.got) << " vs " << show(c.want);
    EXPECT_TRUE(nullCoef(Coef::Q(1, -2) + Coef::Q(1, 2)));
    EXPECT_TRUE(nullCoef(Coef::Q(0, 5)));
    // The numerator decides the sign here and the denominator's sign plays no part: -1/-2 does not
    // count as positive, while 3/-4 in the next check does.
    EXPECT_FALSE(posCoef(Coef::Q(-1, -2)));
    EXPECT_TRUE(posCoef(Coef::Q(3, -4)));
    // The empty open coefficient passes all three tests at once, so they do not exclude each
    // other, and code that branches on them depends on which it asks first. The integer 0 below is
    // null but not positive.
    EXPECT_TRUE(posCoef(Coef::X(P({}))) && undefCoef(Coef::X(P({}))) && nullCoef(Coef::X(P({}))));
    EXPECT_TRUE(nullCoef(Coef::I(0)) && !posCoef(Coef::I(0)));
    // Equality compares the representation, not the number: 2 differs from 2/1 and 1/2 from 2/4.
    // That is why the table above has to spell out 4/16 and 0/-4.
    EXPECT_FALSE(Coef::I(2) == Coef::Q(2, 1));
    EXPECT_FALSE(Coef::Q(1, 2) == Coef::Q(2, 4));
    EXPECT_EQ(support::fatalMessage([] { Coef::Mx(diagMatrix(Coef::I(0), Coef::I(1), 1)) + Coef::I(1); }),
              "Cannot add a constant to a matrix");
    // Integer arithmetic is checked, so a sum past INT64_MAX ends in a fatal error instead of
    // wrapping round.
    EXPECT_EQ(support::fatalMessage([] { Coef::I(INT64_MAX) + Coef::I(1); }),
              "Error (Constraint.CORVANEPolynomials): integer overflow");
    EXPECT_EQ(support::fatalMessage([&] { Coef::Q(1, 2) + ou; }),
              "Error (Constraint.CORVANEPolynomials): a fraction and an open coefficient are never combined");
}

TEST(RpPolynomials, MonomialOrderIsNotTotal) {
    // Swapping the arguments does not flip the answer: y.z against x is greater both ways, and 2.x
    // against 3.x below is less both ways. monomialCompare is therefore no strict weak ordering,
    // and handing it to std::sort, which demands one, would be undefined behaviour.
    EXPECT_EQ(monomialCompare(mono(1, {y, z}), mono(1, {x})), std::weak_ordering::greater);
    EXPECT_EQ(monomialCompare(mono(1, {x}), mono(1, {y, z})), std::weak_ordering::greater);
    EXPECT_EQ(monomialCompare(mono(1, {x, y}), mono(1, {z})), std::weak_ordering::less);
    EXPECT_EQ(monomialCompare(mono(2, {x}), mono(3, {x})), std::weak_ordering::less);
    EXPECT_EQ(monomialCompare(mono(3, {x}), mono(2, {x})), std::weak_ordering::less);
    EXPECT_EQ(monomialCompare(mono(2, {x}), mono(2, {x})), std::weak_ordering::equivalent);
}

TEST(RpPolynomials, TextForms) {
    struct Case { std::string got, want; };
    // A matrix position is written first as m_row_column_, then the index values as i_..._c_, then
    // the name. An empty index list still writes i_c_ and so stays distinct from having no index.
    // A coefficient equal to 1 is left out, even as 2/2, but -1 is written. Within a polynomial a
    // negative term is joined by a space only, since its own sign separates it, and zero terms
    // vanish, although a lone zero monomial prints as 0.x.
    const Case cases[] = {
        {show(VM("x")), "x"},
        {show(VM("x", std::vector<std::int64_t>{1, 2})), "i_1_2_c_x"},
        {show(VM("x", std::vector<std::int64_t>{})), "i_c_x"},
        {show(VM("x", std::vector<std::int64_t>{-1})), "i_-1_c_x"},
        {show(VM("x", std::nullopt, IndexPair{1, 2})), "m_1_2_x"},
        {show(VM("x", std::vector<std::int64_t>{3}, IndexPair{1, 2})), "m_1_2_i_3_c_x"},
        {show(VM("f12", std::vector<std::int64_t>{0})), "i_0_c_f12"},
        {show(Coef::Q(0, 5)), "0"}, {show(Coef::Q(6, 1)), "6"}, {show(Coef::Q(3, 2)), "3/2"},
        {show(Coef::Q(3, -2)), "3/-2"}, {show(Coef::I(-7)), "-7"}, {show(Coef::X(P({}))), "(0)"},
        {show(mono(1, {x})), "x"}, {show(M(Coef::Q(2, 2), {x})), "x"}, {show(mono(-1, {x})), "-1.x"},
        {show(mono(0, {x})), "0.x"}, {show(M(Coef::Q(1, 2), {x, x})), "1/2.x.x"}, {show(mono(1)), "1"}, {show(mono(0)), "0"},
        {show(P({})), "0"}, {show(P({mono(0, {x}), mono(0)})), "0"},
        {show(P({mono(2, {x}), mono(-1, {y})})), "2.x -1.y"}, {show(P({mono(-1, {y}), mono(2, {x})})), "2.x -1.y"},
        {show(P({mono(1, {y}), mono(1, {x})})), "x + y"}, {show(P({mono(1, {x}), mono(0, {y}), mono(-3, {z})})), "x -3.z"},
        {show(P({mono(0, {x}), mono(1, {y})})), "y"},
        {show(P({mono(1, {z}), mono(2, {x, y}), mono(3)})), "3 + 2.x.y + z"},
        {show(P({mono(1, {x}), M(Coef::X(P({})), {y})})), "x + y"},  // A null open coefficient is still written.
        {showList({P({mono(1, {x})}), P({mono(2, {y})})}), "[x,2.y]"}, {showList({}), "[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(RpPolynomials, VariablesHomogenisationAndSplitting) {
    // y occurs in both monomials and z twice in one, yet each is listed once.
    EXPECT_EQ(getVarsInPoly(P({mono(2, {x, y}), mono(3, {y, z, z})})), (std::vector<MonVariable>{x, y, z}));
    EXPECT_TRUE(getVarsInPoly(cPolInt(5)).empty());
    const MonVariable z0 = VM("z0");
    // Each monomial is filled up with z0 to the highest degree present. That is 2 here, so 3 gains
    // two factors, 2.x gains one and x.y none. A constant has degree 0 and stays as it is.
    EXPECT_EQ(homogenization(P({mono(3), mono(2, {x}), mono(1, {x, y})})),
              P({mono(3, {z0, z0}), mono(2, {x, z0}), mono(1, {x, y})}));
    EXPECT_EQ(homogenization(cPolInt(5)), cPolInt(5));
    EXPECT_EQ(homogenization(P({mono(2, {x, x}), mono(1, {y})})), P({mono(2, {x, x}), mono(1, {y, z0})}));
    const MonVariable t1 = VM("t1");
    // For the ordering x, y the substitution is x = t1 + t2 and y = t2, so x - y becomes t1. For
    // y, x the roles swap and the result is -1.t1.
    const auto split = splitQuantitities(P({mono(1, {x}), mono(-1, {y})}));
    ASSERT_TRUE(split);
    EXPECT_EQ(show((*split)[0]), "t1");
    EXPECT_EQ(show((*split)[1]), "-1.t1");
    EXPECT_EQ(splitQuantitities(cPolInt(5)), std::vector<Polynomial>{cPolInt(5)});
    const MonVariable a = VM("a"), b = VM("b"), c = VM("c");
    using O = std::vector<std::vector<MonVariable>>;
    // The sequence itself is part of the contract: splitQuantitities returns its pieces in this
    // order, and the random test further down pairs them by position.
    EXPECT_EQ(orderings({a, b, c}), (O{{a, b, c}, {b, a, c}, {c, b, a}, {b, c, a}, {c, a, b}, {a, c, b}}));
    EXPECT_EQ(orderings({a, b}), (O{{a, b}, {b, a}}));
    std::vector<Monomial> many;
    // The <= makes one variable more than maxSplitVariables. The pieces grow as the factorial of
    // the number of variables, so past the limit the result is an empty optional.
    for (int i = 0; i <= static_cast<int>(maxSplitVariables); ++i) many.push_back(mono(1, {VM("w" + std::to_string(i))}));
    EXPECT_FALSE(splitQuantitities(P(many)));
    // A variable missing from the mapping is a fatal error; it is not left in place.
    EXPECT_EQ(support::fatalMessage([] { substMonVars({}, mono(1, {x})); }), "Polynomials: Variable not in mapping");
}

// ---------------------------------------------------------------------------------------------
// Evaluation over integer coefficients

std::int64_t evaluate(const Polynomial& p, const std::map<MonVariable, std::int64_t>& at) {
    std::int64_t sum = 0;
    for (const auto& m : p.monomials) {
        // An ASSERT macro returns without a value and would not compile in this function, so a
        // coefficient of another kind is reported and the loop goes on.
        EXPECT_EQ(m.coef().kind(), Coef::Kind::I);
        std::int64_t t = m.coef().value();
        // A variable listed twice is multiplied in twice, so x.x is a square. The lookup throws
        // when a variable has no value, so the map must cover all the variables of p.
        for (const auto& w : m.vars) t *= at.at(w);
        sum += t;
    }
    return sum;
}

Polynomial randomPolynomial(std::mt19937& g, const std::vector<MonVariable>& vs) {
    std::vector<Monomial> ms;
    // Up to four monomials of degree 0 to 2 with coefficients -3 .. 3. Empty polynomials, zero
    // coefficients, like monomials and repeated variables all occur, which exercises the merging
    // in sums and products.
    for (unsigned k = g() % 5; k > 0; --k) {
        std::vector<MonVariable> vars;
        for (unsigned d = g() % 3; d > 0; --d) vars.push_back(vs[g() % vs.size()]);
        ms.push_back(mono(static_cast<std::int64_t>(g() % 7) - 3, vars));
    }
    return P(ms);
}

TEST(RpPolynomials, SumsProductsHomogenisationAndSplitsEvaluateRight) {
    std::mt19937 g(11);
    const std::vector<MonVariable> vs = {x, y, z};
    const MonVariable z0 = VM("z0");
    for (int round = 0; round < 200; ++round) {
        const Polynomial p = randomPolynomial(g, vs), q = randomPolynomial(g, vs);
        std::map<MonVariable, std::int64_t> at;
        for (const auto& w : vs) at[w] = static_cast<std::int64_t>(g() % 9) - 4;
        // With z0 = 1 the factors added by homogenization have no effect on the value, so p and
        // its homogenised form must agree.
        at[z0] = 1;
        ASSERT_EQ(evaluate(p + q, at), evaluate(p, at) + evaluate(q, at)) << show(p) << " + " << show(q);
        ASSERT_EQ(evaluate(p * q, at), evaluate(p, at) * evaluate(q, at)) << show(p) << " * " << show(q);
        ASSERT_EQ(evaluate(homogenization(p), at), evaluate(p, at)) << show(p);
        // Each split piece is p with x_k = t_k + ... + t_n for its ordering x_1 .. x_n.
        std::set<MonVariable> present;
        // Variables are collected even from monomials with coefficient zero. The set hands them to
        // orderings sorted, and the pieces match by position only if splitQuantitities starts from
        // the same list.
        for (const auto& m : p.monomials) present.insert(m.vars.begin(), m.vars.end());
        const auto pieces = splitQuantitities(p);
        ASSERT_TRUE(pieces);
        const auto orders = orderings({present.begin(), present.end()});
        // Three variables give 6 pieces. A polynomial without variables gives one, itself.
        ASSERT_EQ(pieces->size(), orders.size());
        std::map<MonVariable, std::int64_t> ts;
        for (std::size_t k = 1; k <= present.size(); ++k) ts[VM("t" + std::to_string(k))] = static_cast<std::int64_t>(g() % 5);
        for (std::size_t o = 0; o < orders.size(); ++o) {
            std::map<MonVariable, std::int64_t> xs;
            for (std::size_t k = 0; k < orders[o].size(); ++k) {
                std::int64_t s = 0;
                // k counts from zero, so the variable at position k gets t_(k+1) + ... + t_n. With
                // t = (1, 0, 4) the three values are 5, 4 and 4: they never increase along the
                // ordering, and none is negative.
                for (std::size_t j = k + 1; j <= orders[o].size(); ++j) s += ts.at(VM("t" + std::to_string(j)));
                xs[orders[o][k]] = s;
            }
            // ts holds values for the t variables only, so a piece that still contained one of the
            // original variables would make the lookup in evaluate throw.
            ASSERT_EQ(evaluate((*pieces)[o], ts), evaluate(p, xs)) << show(p) << " piece " << o;
        }
    }
}

}  // namespace
}  // namespace constraint::rp
