// Canonical arithmetic atoms: the canonical form of linear terms and the difference fragment, on
// the border cases and, against exact evaluation at random points, on random linear terms.

#include "TermStore.hpp"
#include "PrefixTerms.hpp"
#include "sindral/Driver/ArithmeticPreprocessing.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <sstream>

using namespace sindral;

namespace {

// A fresh term database for one test or one case, with real constants x, y, z, w and zero. The
// constant zero is declared but gets no term here, so it has no place in the order set up below.
struct Store : test::TermStore {
    Store() : TermStore(logic::QF_LRA, {sort::Real}) {
        db.setTypeCheckOff();
        for (const char* n : {"x", "y", "z", "w", "zero"}) db.declareConstant(n, sort::Real);
        // The expected strings in the tests list their summands in this order, so changing it can
        // break them.
        for (const char* n : {"x", "y", "z", "w"}) db.addTerm(n);   // Store order: x, y, z, w.
    }
    // Prefix terms: (op a b ...), names, numerals, decimals.
    Term parse(const std::string& text) { return test::parsePrefix(db, text); }
    std::string print(Term t) { return compact(t); }
};

// The exact value of a linear term at a point (names to rationals; unknown names are 0).
mpq_class valueAt(TermsDB& db, Term t, const std::map<std::string, mpq_class>& point) {
    mpq_class v;
    // Numerals get their value here, as the switch has no case for them. A constant quotient such
    // as (/ 1 2) also ends here.
    if (evaluatesToNum(db, t, &v)) return v;
    int code = db.codeTopSymbol(t);
    auto kid = [&](int i) { return valueAt(db, db.ithChild(t, i), point); };
    switch (code) {
        // Sums may have any number of children, so this case loops over the arity; the other
        // operators read one or two.
        case sym::Plus: { mpq_class s = 0; for (int i = 0; i < db.arity(t); ++i) s += kid(i); return s; }
        case sym::Minus: return kid(0) - kid(1);
        case sym::UMinus: return -kid(0);
        case sym::Times: return kid(0) * kid(1);
        // The divisor must not evaluate to zero at the chosen point, because GMP raises a division
        // error.
        case sym::Div: return kid(0) / kid(1);
        default: { auto f = point.find(db.topSymbol(t)); return f == point.end() ? mpq_class(0) : f->second; }
    }
}

bool atomHolds(TermsDB& db, Term atom, const std::map<std::string, mpq_class>& point) {
    int op = db.codeTopSymbol(atom);
    // The constants true and false have no sides to evaluate, so they must be handled before the
    // children are read.
    if (op == sym::True) return true;
    if (op == sym::False) return false;
    mpq_class d = valueAt(db, db.ithChild(atom, 0), point) - valueAt(db, db.ithChild(atom, 1), point);
    // The atom is decided by the sign of left minus right: for (>= (* 2 x) 6) at x = 1, d is -4
    // and the atom is false. An operator that is none of the four tested is taken as >=, so pass
    // only these five relations.
    return op == sym::Eq ? d == 0 : op == sym::Lt ? d < 0 : op == sym::Le ? d <= 0 : op == sym::Gt ? d > 0 : d >= 0;
}

TEST(CanonicalAtoms, CanonicalFormsAndDifferenceAtoms) {
    struct Case { const char* atom; const char* canonical; bool inFragment; const char* difference; };
    // In these strings ~ is the minus sign. The canonical form moves everything to the left of 0,
    // so (<= (- 4 x) 1) becomes -x + 3 <= 0. The difference form divides by the common coefficient
    // and pairs a lone variable with zero: 2x < 2y + 1 gives x - y < 1/2, and 2x >= 6 gives x -
    // zero >= 3. Two variables with equal signs, three variables, or unequal coefficients such as
    // 1/2 and -1 fall outside the fragment.
    const Case cases[] = {
        {"(<= (+ x 1) (+ x 3))", "true", true, "true"},
        {"(< 2 1)", "false", true, "false"},
        {"(<= x (+ y 2))", "(<= (+ x (~ y) (~ 2)) 0)", true, "(<= (- x y) 2)"},
        {"(>= (* 2 x) 6)", "(>= (+ (* 2 x) (~ 6)) 0)", true, "(>= (- x zero) 3)"},
        {"(<= (- 4 x) 1)", "(<= (+ (~ x) 3) 0)", true, "(<= (- zero x) (~ 3))"},
        {"(<= (+ x y) 2)", "(<= (+ x y (~ 2)) 0)", false, ""},
        {"(<= (+ x y z) 2)", "(<= (+ x y z (~ 2)) 0)", false, ""},
        {"(< (* 2 x) (+ (* 2 y) 1))", "(< (+ (* 2 x) (* (~ 2) y) (~ 1)) 0)", true, "(< (- x y) (/ 1 2))"},
        {"(= (/ x 2) y)", "(= (+ (* (/ 1 2) x) (~ y)) 0)", false, ""},
    };
    for (const Case& c : cases) {
        // A new store per case keeps terms built by one case from affecting the next.
        Store st;
        bool in = false;
        // Starts as the null term, which the check for atoms outside the fragment relies on.
        Term difference;
        Term r = canonizeArithAtom(st.db, st.parse(c.atom), &in, &difference, "zero");
        EXPECT_EQ(st.print(r), c.canonical) << c.atom;
        EXPECT_EQ(in, c.inFragment) << c.atom;
        if (in) {
            EXPECT_EQ(st.print(difference), c.difference) << c.atom;
        } else {
            EXPECT_TRUE(difference.isNull()) << c.atom << ": the difference atom is left as it was";
        }
    }
    Store st;
    EXPECT_EQ(st.print(canonizeArithExpression(st.db, st.parse("(+ (* 2 x) (- y x) 3)"))), "(+ x y 3)");
    EXPECT_TRUE(isDifferenceLogic(st.db, {}, "zero"));
    // A single variable with a coefficient still counts, since 3x < 1 can be written x - zero <
    // 1/3. In the next check one atom outside the fragment is enough to reject the list.
    EXPECT_TRUE(isDifferenceLogic(st.db, {st.parse("(<= x y)"), st.parse("(< (* 3 x) 1)")}, "zero"));
    EXPECT_FALSE(isDifferenceLogic(st.db, {st.parse("(<= x y)"), st.parse("(<= (+ x y) 1)")}, "zero"));
}

TEST(CanonicalAtoms, DecimalsAndConstants) {
    struct Case { const char* text; const char* value; };
    // Covers trailing zeros, repeated leading zeros and a point with no digits after it. Results
    // are compared in lowest terms: 3.125 is 3125/1000, hence 25/8.
    const Case cases[] = {{"0.50", "1/2"}, {"00.000", "0"}, {"12.", "12"}, {"3.125", "25/8"}};
    for (const Case& c : cases) EXPECT_EQ(string2rational(c.text).get_str(), c.value) << c.text;
    Store st;
    mpq_class v;
    // 1 + 2 * 3/4 - 1/2 = 2.
    EXPECT_TRUE(evaluatesToNum(st.db, st.parse("(+ 1 (* 2 (/ 3 4)) (~ 0.5))"), &v));
    EXPECT_EQ(v.get_str(), "2");
    EXPECT_FALSE(evaluatesToNum(st.db, st.parse("(/ 1 0)"), &v)) << "no value, and no division made";
    EXPECT_FALSE(evaluatesToNum(st.db, st.parse("(+ 1 x)"), &v));
    // A product of two variables and a quotient by a variable are variables of their own.
    EXPECT_EQ(st.print(canonizeArithExpression(st.db, st.parse("(+ (* x y) (* x y) (/ x y))"))), "(+ (* 2 (* x y)) (/ x y))");
}

// Random linear terms: the canonical form has the same value everywhere, does not depend on the
// order of the summands, and an atom in the fragment has a difference atom that holds exactly
// when the atom does (the zero constant being 0).
TEST(CanonicalAtoms, RandomLinearTermsKeepTheirValues) {
    // The fixed seed makes a failing instance number reproducible with the same build. Compilers
    // may evaluate the two linear() arguments of a call in either order, so another one can draw
    // different terms.
    std::mt19937 rng(27103);
    const char* names[] = {"x", "y", "z", "w"};
    for (int instance = 0; instance < 200; ++instance) {
        Store st;
        TermsDB& db = st.db;
        // Numerators run from -3 to 3 over 1 or 2. The cast comes before the subtraction because
        // rng() is unsigned and would wrap instead of going negative.
        auto number = [&]() { return db.addNum(mpq_class(static_cast<int>(rng() % 7) - 3, 1 + static_cast<int>(rng() % 2))); };
        std::function<Term(int)> linear = [&](int depth) -> Term {
            // Depth 0 always ends in a leaf, which bounds the recursion; above that, one draw in
            // four stops early. Two leaves in three are variables.
            if (depth == 0 || rng() % 4 == 0) return rng() % 3 ? db.addTerm(names[rng() % 4]) : number();
            switch (rng() % 4) {
                case 0: return db.addPlus(linear(depth - 1), linear(depth - 1));
                case 1: return db.addMinus(linear(depth - 1), linear(depth - 1));
                case 2: return db.addMinus(linear(depth - 1));
                // One factor is always a number, on either side, so the product stays linear.
                default: return rng() % 2 ? db.addTimes(number(), linear(depth - 1)) : db.addTimes(linear(depth - 1), number());
            }
        };
        Term a = linear(3), b = linear(3);
        Term canonical = canonizeArithExpression(db, db.addPlus(a, b));
        // Compares the terms themselves, not their values: swapping the summands must give the
        // same term.
        EXPECT_EQ(canonical, canonizeArithExpression(db, db.addPlus(b, a))) << "instance " << instance;
        static const int ops[] = {sym::Lt, sym::Le, sym::Gt, sym::Ge, sym::Eq};
        Term atom = db.addTerm(ops[rng() % 5], a, b);
        bool in = false;
        Term difference;
        Term r = canonizeArithAtom(db, atom, &in, &difference, "zero");
        for (int p = 0; p < 20; ++p) {
            std::map<std::string, mpq_class> point;
            for (const char* n : names) {
                point[n] = mpq_class(static_cast<int>(rng() % 9) - 4, 1 + static_cast<int>(rng() % 3));
                // The constructor does not reduce fractions such as 3/3, and GMP expects reduced
                // operands in arithmetic and comparisons.
                point[n].canonicalize();
            }
            point["zero"] = 0;
            // ASSERT ends the whole test at the first mismatch, skipping the remaining points and
            // instances.
            ASSERT_EQ(valueAt(db, canonical, point), valueAt(db, db.addPlus(a, b), point)) << st.print(canonical);
            ASSERT_EQ(atomHolds(db, r, point), atomHolds(db, atom, point)) << st.print(atom) << " / " << st.print(r);
            // Outside the fragment the difference term is still null and cannot be evaluated.
            if (in) {
                ASSERT_EQ(atomHolds(db, difference, point), atomHolds(db, atom, point)) << st.print(atom) << " / " << st.print(difference);
            }
        }
    }
}

}  // namespace
