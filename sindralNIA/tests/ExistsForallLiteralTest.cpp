// Linear literals and the numeric and modular normalisation of linear expressions, with the
// literal-based Farkas tables: the border cases, and brute force over small integer boxes as the
// judge of every rewriting that claims to keep the meaning of a constraint.

#include "ExistsForallSupport.hpp"

#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/ExistsForall/FarkasGenerator.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace sindral;
using namespace eatest;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Builds linear expressions and literals from script text, rewrites them by scaling, rounding or
// reduction modulo k, and compares the outcome with expected prints or with brute force over small
// integer points. The normalisers work in place, so the tests of meaning rewrite a copy and
// evaluate it next to the untouched value. The last two tests turn literals into Farkas tables,
// first checked as text and then handed to the linear solver, where a satisfiable table must mean
// that the rows imply the target. An expression keeps a pointer to the database of its Script, so
// the Script has to outlive it.
LinearExpression expr(Script& s, const Entries& coefficients, const std::string& independent) {
    LinearExpression e;
    e.termsDB = &s.db();
    e.independentTerm = s.num(independent);
    for (const auto& [v, c] : coefficients) e.coefficients[s.constant(v)] = s.num(c);
    return e;
}

// The literal means expression <= 0, or expression = 0 when equality is set, so x <= 3 is entered
// with the independent term -3. The atom term is derived from the other fields and must be built
// last; whoever changes a field afterwards has to build it again.
Literal lit(Script& s, const Entries& coefficients, const std::string& independent, bool equality = false) {
    Literal l;
    l.expression = expr(s, coefficients, independent);
    l.isEquality = equality;
    l.buildAtomTerm();
    return l;
}

// Prints the coefficients in map order, then a bar and the independent term, with negative numbers
// as (~ n). The literal x - 2 <= 0 shows as x:1 | (~ 2), and an expression without variables
// starts with the bar.
std::string show(const LinearExpression& e) {
    std::string out;
    for (const auto& [v, c] : e.coefficients) out += print(*e.termsDB, v) + ":" + print(*e.termsDB, c) + " ";
    return out + "| " + print(*e.termsDB, e.independentTerm);
}

// Draws from -6 to 6, zero included, over a denominator from 1 to 4. Fractions are not reduced: -4
// over 2 becomes (/ (- 4) 2), so the normalisers also meet unreduced input and zero coefficients.
std::string numberText(std::mt19937& rng, bool fractions) {
    int n = std::uniform_int_distribution<int>(-6, 6)(rng);
    int d = fractions ? std::uniform_int_distribution<int>(1, 4)(rng) : 1;
    std::string t = n < 0 ? "(- " + std::to_string(-n) + ")" : std::to_string(n);
    return d == 1 ? t : "(/ " + t + " " + std::to_string(d) + ")";
}

}  // namespace

TEST(ExistsForallLinearNormalisation, Cases) {
    struct Case { const char* name; Entries coefficients; std::string independent, expected; };
    // Scaling is decided by the coefficients alone. For 1/2 and 1/3 the factor is 6, which gives 3
    // and 2 and turns the constant 1 into 6. For 4 and -6 the common factor 2 is divided out
    // although the constant 3 then becomes 3/2. One coefficient that holds a parameter, such as
    // 2a, leaves the whole expression unscaled.
    const Case cases[] = {
        {"common denominator", {{"x", "(/ 1 2)"}, {"y", "(/ 1 3)"}}, "1", "x:3 y:2 | 6"},
        {"common factor; the constant may stay a fraction", {{"x", "4"}, {"y", "(- 6)"}}, "3", "x:2 y:(~ 3) | (/ 3 2)"},
        {"a zero entry goes, each other scaled from its own value",
         {{"x", "2"}, {"y", "(+ 1 (- 1))"}, {"r", "4"}}, "2", "x:1 r:2 | 1"},
        {"a parameter stops the scaling", {{"x", "(* 2 a)"}, {"y", "4"}}, "2", "x:(* 2 a) y:4 | 2"},
        {"all zero", {{"x", "0"}, {"y", "(- 1 1)"}}, "(+ 2 2)", "| 4"},
    };
    for (const Case& c : cases) {
        Script s("");
        LinearExpression e = expr(s, c.coefficients, c.independent);
        EXPECT_EQ(show(e.evaluateCoefficientsAndNormalizeDependentTerm()), c.expected) << c.name;
    }

    Script s("");
    LinearExpression e = expr(s, {}, "0");
    struct Remainder { const char* value; int k; const char* expected; };
    // The remainder keeps the sign of the number, so -5 modulo 2 is -1 and not 1. The longest
    // value exceeds 64 bits and must still be reduced exactly.
    for (const Remainder& r : {Remainder{"5", 2, "1"}, {"(- 5)", 2, "(~ 1)"}, {"4", 2, "0"}, {"7", 3, "1"},
                               {"(- 7)", 3, "(~ 1)"}, {"123456789012345678901", 2, "1"}})
        EXPECT_EQ(print(s.db(), e.normalizeWRTparity(s.num(r.value), LA::Integer(r.k))), r.expected) << r.value;

    LinearExpression p = expr(s, {{"x", "3"}, {"y", "4"}, {"r", "2"}}, "5");
    p.normalizeWRTparity(LA::Integer(2), s.constant("x"));
    EXPECT_EQ(show(p), "x:1 | 1");
    // The named variable x keeps its coefficient 2 although that is a multiple of 2, while the 4
    // of y disappears. In the case above, the 3 of x does go down to 1.
    LinearExpression kept = expr(s, {{"x", "2"}, {"y", "4"}}, "5");
    kept.normalizeWRTparity(LA::Integer(2), s.constant("x"));
    EXPECT_EQ(show(kept), "x:2 | 1");

    // The bound is the largest value the expression takes when each variable runs from 0 to k - 1:
    // 1 + 1 + 1 = 3 for k = 2, and 2 * 2 = 4 for k = 3.
    EXPECT_EQ(expr(s, {{"x", "1"}, {"y", "1"}}, "1").getMaxExplainParity(LA::Integer(2)), LA::Integer(3));
    EXPECT_EQ(expr(s, {{"x", "2"}}, "0").getMaxExplainParity(LA::Integer(3)), LA::Integer(4));
}

TEST(ExistsForallLinearNormalisation, ScalingKeepsTheSignAtEveryPoint) {
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        Script s("");
        LinearExpression e = expr(s, {{"x", numberText(rng, true)}, {"y", numberText(rng, true)}}, numberText(rng, true));
        LinearExpression scaled = e;
        scaled.evaluateCoefficientsAndNormalizeDependentTerm();
        // Starting from 0 works because gcd(0, n) is n. If both coefficients were zero, no entries
        // remain and g stays 0, which is why the check below is skipped for an empty map.
        mpz_class g = 0;
        for (const auto& [v, c] : scaled.coefficients) {
            mpq_class q = valueAt(s.db(), c, {});
            ASSERT_EQ(q.get_den(), 1) << show(scaled);
            mpz_gcd(g.get_mpz_t(), g.get_mpz_t(), q.get_num_mpz_t());
        }
        if (!scaled.coefficients.empty()) {
            EXPECT_EQ(g, 1) << show(scaled);
        }
        // One positive factor relates the two at every point.
        std::optional<mpq_class> factor;
        forEachPoint(3, [&](const Point& p) {
            mpq_class a = valueAt(e, p), b = valueAt(scaled, p);
            EXPECT_EQ(sgn(a), sgn(b)) << show(e) << " -> " << show(scaled);
            // A point where the expression is zero gives no ratio; there the sign comparison above
            // is the whole check. The first other point fixes the factor, and it must be positive
            // because a negative one would turn <= around.
            if (a != 0) {
                mpq_class f = b / a;
                if (!factor) factor = f;
                EXPECT_EQ(f, *factor);
                EXPECT_GT(f, 0);
            }
        });
    }
}

TEST(ExistsForallLiterals, NormalisedComparisons) {
    struct Case { const char* atom, * expected; };
    // A strict comparison becomes a non-strict one by adding 1 to the smaller side: x < 3 turns
    // into x + 1 <= 3, and not x >= y is first read as x < y. A negated equality has no single <=
    // form and stays as it is.
    const Case cases[] = {
        {"(< x 3)", "(<= (+ x 1) 3)"}, {"(not (>= x y))", "(<= (+ x 1) y)"},
        {"(not (not (> x y)))", "(<= (+ y 1) x)"}, {"(not (= x y))", "(not (= x y))"}, {"q", "q"},
        {"(not false)", "true"}, {"(not true)", "false"}, {"(>= x y)", "(<= y x)"},
    };
    for (const Case& c : cases) {
        Script s("");
        EXPECT_EQ(print(s.db(), normalize(s.db(), s.term(c.atom))), c.expected) << c.atom;
    }
    // Over the integers every normal form means what the comparison meant.
    std::mt19937 rng(9);
    const char* ops[] = {"<", "<=", ">", ">=", "="};
    for (int round = 0; round < 100; ++round) {
        Script s("");
        // Coefficients are whole numbers here because the step from < to <= needs both sides to be
        // integers: at x = 0, x < 1/2 holds but x + 1 <= 1/2 does not.
        std::string lhs = "(+ (* " + numberText(rng, false) + " x) " + numberText(rng, false) + ")";
        std::string atom = std::string("(") + ops[rng() % 5] + " " + lhs + " (* " + numberText(rng, false) + " y))";
        for (int negations = 0; negations < 3; ++negations) {
            Term t = s.term(atom);
            Term n = normalize(s.db(), t);
            forEachPoint(4, [&](const Point& p) {
                EXPECT_EQ(holdsAt(s.db(), t, p), holdsAt(s.db(), n, p)) << atom << " -> " << print(s.db(), n);
            });
            // Each pass wraps the atom in one more negation, so it is tried plain, negated and
            // doubly negated.
            atom = "(not " + atom + ")";
        }
    }
}

TEST(ExistsForallLiterals, Comparing) {
    Script s("");
    // With equal coefficients the larger constant is the stronger literal: x + 2y <= -5 implies x
    // + 2y <= -3, but not the reverse.
    Literal five = lit(s, {{"x", "1"}, {"y", "2"}}, "5"), three = lit(s, {{"x", "1"}, {"y", "2"}}, "3");
    EXPECT_TRUE(five.impliesIneq(s.db(), three));
    EXPECT_FALSE(three.impliesIneq(s.db(), five));
    // The coefficient (+ 0 1) has the value 1 but is a different term, so no implication is
    // reported in either direction. A false result thus means not recognised rather than
    // disproved.
    Literal otherHandle = lit(s, {{"x", "(+ 0 1)"}, {"y", "2"}}, "3");
    EXPECT_FALSE(five.impliesIneq(s.db(), otherHandle));
    EXPECT_FALSE(otherHandle.impliesIneq(s.db(), five));

    Literal e0 = lit(s, {{"x", "1"}}, "0"), e1 = lit(s, {{"x", "1"}}, "1"), em1 = lit(s, {{"x", "1"}}, "(- 1)");
    // The result is 0 when nothing in the list is comparable, 1 when an entry implies this
    // literal, and -1 when this literal implies an entry. Against x <= 0, x <= -1 gives -1 and x
    // <= 1 gives 1.
    EXPECT_EQ(e1.listImpliesIneq(s.db(), {}), 0);
    EXPECT_EQ(e1.listImpliesIneq(s.db(), {e0}), -1);
    EXPECT_EQ(em1.listImpliesIneq(s.db(), {e0}), 1);
    // An equality x = 0 holds both x <= 0 and -x <= 0.
    Literal eq = lit(s, {{"x", "1"}}, "0", true);
    EXPECT_EQ(em1.listImpliesIneq(s.db(), {eq}), 1);
    // This is -x - 1 <= 0, that is x >= -1, which follows from the -x <= 0 half of the equality.
    Literal minus = lit(s, {{"x", "(- 1)"}}, "(- 1)");
    minus.normalizeLiteral();
    EXPECT_EQ(minus.listImpliesIneq(s.db(), {eq}), 1);
    EXPECT_EQ(lit(s, {{"y", "1"}}, "0").listImpliesIneq(s.db(), {eq, e1}), 0);
}

TEST(ExistsForallLiterals, DifferencesAndConstants) {
    struct Case { const char* name; Entries coefficients; std::string independent; bool equality, result;
                  const char* x, * y; int k; };
    // The bound k is the negated constant after scaling: x - y + 3 <= 0 is x - y <= -3. A missing
    // variable is replaced by the term true, which counts as 0, so -y + 4 = 0 reads as true - y =
    // -4. A bound that is not an integer is refused.
    const Case cases[] = {
        {"x - y + 3 <= 0", {{"x", "1"}, {"y", "(- 1)"}}, "3", false, true, "x", "y", -3},
        {"scaled to x - y", {{"x", "2"}, {"y", "(- 2)"}}, "0", false, true, "x", "y", 0},
        {"x + y is no difference", {{"x", "1"}, {"y", "1"}}, "0", false, false, "", "", 0},
        {"only -y", {{"y", "(- 1)"}}, "4", true, true, "true", "y", -4},
        {"a fractional bound", {{"x", "1"}}, "(/ 1 2)", false, false, "", "", 0},
    };
    for (const Case& c : cases) {
        Script s("");
        Literal l = lit(s, c.coefficients, c.independent, c.equality);
        // The copy is made before the call, so the check at the points below judges x, y and k
        // against the literal as it was entered.
        Literal original = l;
        Term x, y;
        LA::Integer k;
        bool eq = false;
        ASSERT_EQ(l.isDifferenceLogic(x, y, k, eq), c.result) << c.name;
        if (!c.result) continue;
        EXPECT_EQ(s.db().topSymbol(x), c.x) << c.name;
        EXPECT_EQ(s.db().topSymbol(y), c.y) << c.name;
        EXPECT_EQ(k, LA::Integer(c.k)) << c.name;
        EXPECT_EQ(eq, c.equality) << c.name;
        forEachPoint(4, [&](const Point& p) {
            mpq_class d = (x == s.db().addTrue() ? 0 : p.at("x")) - (y == s.db().addTrue() ? 0 : p.at("y"));
            EXPECT_EQ(holdsAt(original, p), c.equality ? d == c.k : d <= c.k) << c.name;
        });
    }
    struct Constant { std::string independent; bool equality, isTrue, isFalse; };
    // Without variables the constant alone decides: 3 <= 0 is false, -3 <= 0 and 0 = 0 are true.
    // The fraction 1/2 gets no from both questions, so two negative answers do not prove that a
    // variable is present.
    for (const Constant& c : {Constant{"3", false, false, true}, {"(- 3)", false, true, false}, {"0", true, true, false},
                              {"(/ 1 2)", false, false, false}, {"2", true, false, true}}) {
        Script s("");
        Literal l = lit(s, {}, c.independent, c.equality);
        EXPECT_EQ(l.isTrue(), c.isTrue) << c.independent;
        EXPECT_EQ(l.isFalse(), c.isFalse) << c.independent;
    }
    Script s("");
    EXPECT_FALSE(lit(s, {{"x", "1"}}, "3").isFalse());
}

TEST(ExistsForallLiterals, Parity) {
    Script s("(declare-fun p () Int)");
    // lit does not set parityVariable, so each literal that has one gets it by hand. The parity is
    // the absolute value of that variable's coefficient, so -4 gives 4, and it is 0 for a literal
    // without a parity variable.
    Literal l = lit(s, {{"x", "1"}, {"y", "1"}, {"p", "2"}}, "0");
    l.parityVariable = s.constant("p");
    EXPECT_EQ(l.getParity(), LA::Integer(2));
    // The limits cover the ordinary variables only, each from 0 to k - 1. The parity variable p
    // gets none, and a literal with nothing but p yields true.
    EXPECT_EQ(print(s.db(), l.getVarLimitsParityTerm(LA::Integer(2))),
              "(and (and (<= 0 x) (< x 2)) (and (<= 0 y) (< y 2)))");
    Literal none = lit(s, {{"p", "(- 4)"}}, "0");
    none.parityVariable = s.constant("p");
    EXPECT_EQ(print(s.db(), none.getVarLimitsParityTerm(LA::Integer(2))), "true");
    EXPECT_EQ(none.getParity(), LA::Integer(4));
    EXPECT_EQ(lit(s, {{"x", "3"}}, "0").getParity(), LA::Integer(0));

    // Modulo 2 the coefficients 3 and 4 become 1 and 0 and the constant 5 becomes 1, while p keeps
    // its 2. As y drops out, the returned limits mention x alone. The expression no longer matches
    // the old atom term, which is why atomTermValid must be false afterwards.
    Literal reduce = lit(s, {{"x", "3"}, {"y", "4"}, {"p", "2"}}, "5");
    reduce.parityVariable = s.constant("p");
    EXPECT_EQ(print(s.db(), reduce.normalizeWRTparity(LA::Integer(2))), "(and (<= 0 x) (< x 2))");
    EXPECT_EQ(show(reduce.expression), "x:1 p:2 | 1");
    EXPECT_FALSE(reduce.atomTermValid);

    // Here p is removed and the rest is reduced to x + y + 1. With x and y in 0 to 1 this lies
    // between 1 and 3, and the equalities cover the multiples 0 and 2.
    Literal explain = lit(s, {{"x", "3"}, {"y", "5"}, {"p", "2"}}, "1");
    explain.parityVariable = s.constant("p");
    std::vector<Term> eqs = explain.normalizeAndExplainParity(LA::Integer(2));
    ASSERT_EQ(eqs.size(), 2u);
    EXPECT_EQ(print(s.db(), eqs[0]), "(= (+ (+ 1 (~ 0)) x y) 0)");
    EXPECT_EQ(print(s.db(), eqs[1]), "(= (+ (+ 1 (~ 2)) x y) 0)");
    EXPECT_EQ(show(explain.expression), "x:1 y:1 | 1");

    // Over the box of the reduced variables, the expression is a multiple of k exactly when one
    // of the equalities holds.
    std::mt19937 rng(3);
    for (int round = 0; round < 60; ++round) {
        int k = 2 + int(rng() % 3);
        Literal r = lit(s, {{"x", numberText(rng, false)}, {"y", numberText(rng, false)}}, numberText(rng, false));
        std::vector<Term> js = r.normalizeAndExplainParity(LA::Integer(k));
        // The equalities are complete only while the variables stay below k. For x + y + 1 and k =
        // 2, the point x = 2, y = 1 gives 4, a multiple that neither 0 nor 2 covers.
        for (int x = 0; x < k; ++x)
            for (int y = 0; y < k; ++y) {
                Point p{{"x", x}, {"y", y}};
                // Remainders keep their sign, so the value can be negative; the divisibility test
                // does not mind, and zero counts as a multiple.
                mpz_class v = mpq_class(valueAt(r.expression, p)).get_num();
                bool multiple = mpz_divisible_ui_p(v.get_mpz_t(), static_cast<unsigned long>(k)) != 0;
                bool some = false;
                for (Term j : js) some = some || holdsAt(s.db(), j, p);
                EXPECT_EQ(multiple, some) << show(r.expression) << " mod " << k;
            }
    }
}

TEST(ExistsForallLiterals, NormalisedLiterals) {
    struct Case { const char* name; Entries coefficients; std::string independent; bool equality; std::string expected;
                  std::string atom; };
    // For inequalities the constant is rounded up after the division: 2x + 1 <= 0 means x <= -1/2,
    // hence x <= -1 over the integers, which is x + 1 <= 0. An equality cannot be rounded that
    // way: 2x + 1 = 0 has no integer solution and becomes the false literal 1 <= 0. Literals
    // without variables collapse to one fixed form for true and one for false.
    const Case cases[] = {
        {"3 <= 0 is false", {}, "3", false, "| 1", "(<= 1 0)"},
        {"0 = 0 is true", {}, "0", true, "| (~ 1)", "(<= 0 0)"},
        {"ceiling of a fractional constant", {{"x", "1"}}, "(/ 1 2)", false, "x:1 | 1", ""},
        {"coprime coefficients", {{"x", "2"}}, "1", false, "x:1 | 1", ""},
        {"an equality starts positive", {{"x", "(- 1)"}}, "2", true, "x:1 | (~ 2)", ""},
        {"an equality without integer solutions is false", {{"x", "2"}}, "1", true, "| 1", "(<= 1 0)"},
    };
    for (const Case& c : cases) {
        Script s("");
        Literal l = lit(s, c.coefficients, c.independent, c.equality);
        l.normalizeLiteral();
        EXPECT_EQ(show(l.expression), c.expected) << c.name;
        if (!c.atom.empty()) {
            EXPECT_EQ(print(s.db(), l.atomTerm), c.atom) << c.name;
        }
    }
    // Over the integers the normal form holds where the literal held.
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        Script s("");
        bool equality = rng() % 3 == 0;
        Entries cs;
        // Either variable may be left out, so literals with one variable or with none are covered
        // as well as those whose drawn coefficient is zero.
        if (rng() % 4) cs.push_back({"x", numberText(rng, true)});
        if (rng() % 2) cs.push_back({"y", numberText(rng, true)});
        Literal l = lit(s, cs, numberText(rng, true), equality);
        Literal n = l;
        n.normalizeLiteral();
        forEachPoint(4, [&](const Point& p) {
            EXPECT_EQ(holdsAt(l, p), holdsAt(n, p)) << show(l.expression) << (equality ? " = 0" : " <= 0") << " -> "
                                                    << show(n.expression);
        });
    }
}

TEST(ExistsForallLiteralTables, Cases) {
    Script s("");
    TermsDB& db = s.db();
    FarkasGenerator g(db);
    std::vector<Term> m;
    // The row is x <= a and the target x <= b. The table asks for a multiplier of at least 0 that
    // equals 1, to match the coefficient of x, and for b - a * lam0n0 >= 0. Together that is a <=
    // b, exactly the condition for the row to imply the target.
    Term table = g.createTable({lit(s, {{"x", "1"}}, "(- a)")}, lit(s, {{"x", "1"}}, "(- b)"), m);
    EXPECT_EQ(print(db, table),
              "(and (>= lam0n0 0) (>= (+ (* (~ a) lam0n0) (~ (~ b))) 0) (= (+ (* 1 lam0n0) (~ 1)) 0))");
    // The conditions are the same, but the multipliers are integers. The number in their name has
    // moved on, which keeps the multipliers of two tables from one generator apart.
    Term ints = g.createTableInts({lit(s, {{"x", "1"}}, "(- a)")}, lit(s, {{"x", "1"}}, "(- b)"), m);
    EXPECT_EQ(db.sortOfTerm(m.back()), sort::Int);
    EXPECT_EQ(print(db, ints), "(and (>= lam1n0 0) (>= (+ (* (~ a) lam1n0) (~ (~ b))) 0) (= (+ (* 1 lam1n0) (~ 1)) 0))");
    // Without rows there is nothing to combine and only comparisons of constants remain, which are
    // false. The table still uses up a number, so the next one is named lam3.
    EXPECT_EQ(print(db, g.createTableRounding({}, lit(s, {{"x", "2"}}, "3"), false, m)),
              "(and (> (~ 1) 0) (= (~ 1) 0))");
    // The flag must be set before the table is created, since the quantified form is looked up by
    // that table afterwards. In it the target x <= 0 appears negated, as 1 - x <= 0. The table
    // demands that its multiplier be positive and also zero, so it has no solution, just as y <= 0
    // says nothing about x.
    g.keepForAllTerms = true;
    Term rounding = g.createTableRounding({lit(s, {{"y", "1"}}, "0")}, lit(s, {{"x", "1"}}, "0"), true, m);
    EXPECT_EQ(print(db, rounding),
              "(and (>= lam3n0 0) (>= lam3n1 0) (> (* 1 lam3n1) 0) (= (* (~ 1) lam3n1) 0) (= (* 1 lam3n0) 0))");
    EXPECT_EQ(print(db, g.forAllTerms.at(rounding)), "(forall ((x Int) (y Int)) (not (and (<= y 0) (<= (+ 1 (* (~ 1) x)) 0))))");

    // Each multiplier is 0 or 1 and tied to a Boolean that is true when it is odd. Here the
    // conditions ask for lam4n0 and for 1 + lam4n0 to be even, which cannot both hold.
    Term mod2 = g.createTableMod2({lit(s, {{"x", "1"}}, "1")}, lit(s, {{"x", "1"}}, "0"), m);
    EXPECT_EQ(print(db, mod2), "(and (or (not BOOL_lam4n0) (= lam4n0 1)) (or BOOL_lam4n0 (= lam4n0 0)) "
                               "(iff BOOL_lam4n0 false) (iff (xor true BOOL_lam4n0) false))");
    struct Parity { const char* term, * expected; };
    // True stands for odd: a sum or difference becomes xor, a product becomes and, and a minus
    // sign changes nothing. In x - 3 the odd 3 contributes true.
    for (const Parity& p : {Parity{"7", "true"}, {"4", "false"}, {"(+ x y)", "(xor BOOL_y BOOL_x)"},
                            {"(* x y)", "(and BOOL_x BOOL_y)"}, {"(- x 3)", "(xor BOOL_x true)"}, {"(- x)", "BOOL_x"}})
        EXPECT_EQ(print(db, g.addTermBoolVersion(s.num(p.term))), p.expected) << p.term;

    Script d("(declare-fun p () Int)(declare-fun BOOL_x () Int)");
    FarkasGenerator h(d.db());
    Literal withParity = lit(d, {{"x", "1"}, {"p", "2"}}, "0");
    withParity.parityVariable = d.constant("p");
    Literal onlyParity = lit(d, {{"p", "2"}}, "1");
    onlyParity.parityVariable = d.constant("p");
    // Only x is bound by the quantifier; the parity variable p stays free in both literals.
    EXPECT_EQ(print(d.db(), h.createForAllTerm({withParity}, onlyParity)),
              "(forall ((x Int)) (not (and (<= (+ x (* 2 p)) 0) (<= (+ 1 (* 2 p)) 0))))");
    // The script's own BOOL_x (an Int) is not taken for the parity of x.
    EXPECT_NE(print(d.db(), h.addTermBoolVersion(d.constant("x"))), "BOOL_x");
}

TEST(ExistsForallLiteralTables, SatisfiableTablesAreImplications) {
    // Rows and target over x and y with small integer coefficients: the tables are linear in the
    // multipliers. A satisfiable table must mean that the rows imply the target at every integer
    // point of the box; a target equal to a row must give a satisfiable table.
    std::mt19937 rng(17);
    ArithmeticSolver solver;
    int satisfiable = 0;
    for (int round = 0; round < 150; ++round) {
        Script s("");
        auto small = [&] { return numberText(rng, false); };
        std::vector<Literal> rows;
        int n = 1 + int(rng() % 3);
        for (int i = 0; i < n; ++i) rows.push_back(lit(s, {{"x", small()}, {"y", small()}}, small(), rng() % 4 == 0));
        // About a third of the rounds reuse the first row as target, since independent draws would
        // seldom hit the case where a solution is required.
        Literal target = rng() % 3 == 0 ? rows[0] : lit(s, {{"x", small()}, {"y", small()}}, small());
        // The target has to be an inequality, but a copied row may be an equality, so the flag is
        // cleared and the atom rebuilt to match.
        target.isEquality = false;
        target.buildAtomTerm();
        int kind = round % 3;
        FarkasGenerator g(s.db());
        std::vector<Term> m;
        Term table = kind == 0 ? g.createTable(rows, target, m)
                   : kind == 1 ? g.createTableInts(rows, target, m)
                               : g.createTableRounding(rows, target, rng() % 2 == 0, m);
        Answer a = solver.solveLinear(s.db(), {{table, 0}}, 10, 0);
        ASSERT_FALSE(a.noSolutionFound());
        bool rowIsTarget = target.expression.coefficients == rows[0].expression.coefficients &&
                           target.expression.independentTerm == rows[0].expression.independentTerm;
        // Integer tables, kind 1, are not held to this demand; they are judged only by the
        // implication check below.
        if (rowIsTarget && kind != 1) {
            EXPECT_TRUE(a.isSat()) << print(s.db(), table);
        }
        // An unsatisfiable table makes no claim in this test, so it is not compared with the
        // points.
        if (!a.isSat()) continue;
        ++satisfiable;
        forEachPoint(5, [&](const Point& p) {
            bool all = true;
            for (const Literal& r : rows) all = all && holdsAt(r, p);
            if (all) {
                EXPECT_TRUE(holdsAt(target, p)) << "kind " << kind << ": " << print(s.db(), table);
            }
        });
    }
    // Without this count the test would pass even if no table had ever been satisfiable and no
    // implication had been checked.
    EXPECT_GT(satisfiable, 0);
}
