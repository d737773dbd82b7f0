// The exists-forall pieces on their border cases: the normal form, linear expressions over terms,
// rows of negated literals and Farkas tables. Fresh names are printed with their counter as "#".

#include "sindral/ExistsForall/EAPreprocessing.hpp"
#include "sindral/ExistsForall/ExistsForallCheck.hpp"
#include "sindral/ExistsForall/FarkasGenerator.hpp"
#include "sindral/ExistsForall/LinearExpression.hpp"
#include "ExistsForallSupport.hpp"

#include <gtest/gtest.h>


using namespace sindral;

namespace {

using eatest::Script;
using eatest::print;

// One pair of brackets per clause with nothing between clauses, so an empty clause shows as "[]"
// and stays visible in the expected strings. The literals go through the overload for single
// terms.
std::string print(const TermsDB& db, const EA::ClauseList& clauses) {
    std::string out;
    for (const auto& c : clauses) {
        out += "[";
        for (std::size_t i = 0; i < c.size(); ++i) out += (i ? " " : "") + print(db, c[i]);
        out += "]";
    }
    return out;
}

}  // namespace

// The name p_# stands for the quantifier, and (not p_#) in each clause of its body makes the body
// binding only when p_# is true. One direction is enough because the quantifier occurs positively.
// As counters print as "#", two different variables both show as x#: these strings check the
// shape, not that fresh names differ.
TEST(ExistsForallNormalForm, Shapes) {
    struct Case { const char* name; std::string formula, expected; };
    const Case cases[] = {
        {"no quantifier: the formula itself", "(> a 0)", "(> a 0)"},
        {"an implication under the quantifier, named and guarded",
         "(forall ((x Int)) (=> (> x 0) (>= (* a x) 0)))",
         "(forall ((x# Int)) (and p_# (or (not (> x# 0)) (>= (* a x#) 0) (not p_#))))"},
        {"a negated quantifier outside all quantifiers is Skolemised",
         "(not (forall ((y Int)) (> y a)))", "(forall () (not (> y# a)))"},
        {"a nested quantifier joins the outer one",
         "(forall ((x Int)) (or (> x a) (forall ((y Int)) (> y x))))",
         "(forall ((x# Int) (y# Int)) (and p_# (or (> x# a) (> y# x#) (not p_#))))"},
        {"distribution keeps the order of the disjuncts",
         "(forall ((x Int)) (and A (or B (and C (> x a)))))",
         "(forall ((x# Int)) (and p_# (or A (not p_#)) (or B C (not p_#)) (or B (> x# a) (not p_#))))"},
        {"nested implications become one clause",
         "(forall ((x Int)) (=> A (=> B (> x a))))",
         "(forall ((x# Int)) (and p_# (or (not A) (not B) (> x# a) (not p_#))))"},
        {"a quantifier occurring twice is named twice",
         "(or (forall ((x Int)) (> x a)) (forall ((x Int)) (> x a)))",
         "(forall ((x# Int) (x# Int)) (and (or p_# p_#) (or (> x# a) (not p_#)) (or (> x# a) (not p_#))))"},
        {"a free constant of the quantifier's name stays existential",
         "(and (> x 0) (forall ((x Int)) (> x a)))",
         "(forall ((x# Int)) (and (> x 0) p_# (or (> x# a) (not p_#))))"},
    };
    for (const Case& c : cases) {
        Script s("(assert " + c.formula + ")");
        Term nf = EA::preprocessExistsForAll(s.db(), s.assertion());
        EXPECT_EQ(print(s.db(), nf), c.expected) << c.name;
    }
}

// A negated forall under a forall is an existential inside a universal, which cannot be merged
// into the outer prefix as a positive nested one is. Both cases must throw UnsupportedQuantifier,
// but only the alternation case also prints a message.
TEST(ExistsForallNormalForm, QuantifiersItCannotName) {
    struct Case { const char* name; std::string formula; bool message; };
    const Case cases[] = {
        {"wrong alternation", "(forall ((x Int)) (not (forall ((y Int)) (> y x))))", true},
        {"a quantifier as the condition of a term's if-then-else",
         "(> (ite (forall ((x Int)) (> x a)) 1 0) 0)", false},
    };
    for (const Case& c : cases) {
        Script s("(assert " + c.formula + ")");
        // The capture has to start before the call and be closed after it. EXPECT_THROW catches
        // whatever is thrown, so the closing line below is reached in each case.
        testing::internal::CaptureStdout();
        EXPECT_THROW(EA::preprocessExistsForAll(s.db(), s.assertion()), UnsupportedQuantifier) << c.name;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.message ? "Formula does not have the right exists/forall alternation\n" : "") << c.name;
    }
}

TEST(ExistsForallNormalForm, ClauseLists) {
    Script s("");
    TermsDB& db = s.db();
    Term eq1 = s.term("(= a b)"), eq2 = s.term("(= x y)"), q = s.term("q"), ne = s.term("(not (= a b))");
    EA::ClauseList clauses{{eq1, eq2, q}, {}, {ne}};
    // A clause with k equalities becomes 2^k clauses, one for each choice of <= or >= per
    // equality; here k = 2 gives four. The all-<= variant stays in the clause's place and the
    // others go to the end, the last equality changing fastest. The empty clause and the negated
    // equality are left as they are.
    EA::splitEqualitiesInCNF(db, clauses);
    EXPECT_EQ(print(db, clauses),
              "[(<= a b) (<= x y) q][][(not (= a b))][(<= a b) (>= x y) q][(>= a b) (<= x y) q][(>= a b) (>= x y) q]");

    EA::IndexTuples tuples;
    // The index at position i runs below the i-th size, in lexicographic order: sizes 2 and 3 give
    // 2 * 3 = 6 tuples. A size of zero leaves no tuple at all, whereas an empty list of sizes
    // gives exactly one, the empty tuple.
    EA::generateIndices(tuples, {2, 3}, 2);
    EXPECT_EQ(tuples, (EA::IndexTuples{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    tuples.clear();
    EA::generateIndices(tuples, {2, 0}, 2);
    EXPECT_TRUE(tuples.empty());
    tuples.clear();
    EA::generateIndices(tuples, {}, 0);
    EXPECT_EQ(tuples, (EA::IndexTuples{{}}));
    tuples.clear();
    // A given prefix fixes the first positions, so only the second index varies here. The prefix
    // must come back unchanged, as the last check of this test demands.
    std::vector<int> prefix{1};
    EA::generateIndices(tuples, {2, 2}, 2, prefix);
    EXPECT_EQ(tuples, (EA::IndexTuples{{1, 0}, {1, 1}}));
    EXPECT_EQ(prefix, std::vector<int>{1});
}

TEST(ExistsForallNormalForm, DistributionStopsAtItsLimit) {
    // Twenty disjuncts of two-clause conjunctions: 2^20 clauses.
    std::string body = "(or";
    // Distribution picks one of two comparisons from each disjunct, so each further disjunct
    // doubles the clause count. The limit has to end this with an exception, not with a truncated
    // result.
    for (int i = 0; i < 20; ++i) body += " (and (> x " + std::to_string(i) + ") (< x a))";
    body += ")";
    Script s("(assert (forall ((x Int)) " + body + "))");
    EXPECT_THROW(EA::preprocessExistsForAll(s.db(), s.assertion()), DistributionLimitExceeded);

    // Twenty equalities in one clause: 2^20 variants.
    Script e("");
    EA::ClauseList clauses(1);
    for (int i = 0; i < 20; ++i) clauses[0].push_back(e.term("(= x " + std::to_string(i) + ")"));
    EXPECT_THROW(EA::splitEqualitiesInCNF(e.db(), clauses), DistributionLimitExceeded);
}

// The expected terms are deliberately unsimplified, since the reader builds coefficients without
// evaluating them. For (+ x 3) the constant part starts at 0, adds the 0 of x and then 3, giving
// (+ (+ 0 0) 3). A key may therefore have a coefficient worth zero: (- x x) and (* 0 x) keep x,
// while (* x 0) drops it. A present key does not prove that the variable matters.
TEST(ExistsForallLinearExpression, Reading) {
    struct Case { const char* term; std::string coefficients, independent; };
    const Case cases[] = {
        {"7", "", "7"},
        {"x", "x:1", "0"},
        {"a", "", "a"},
        {"(+ x 3)", "x:1", "(+ (+ 0 0) 3)"},
        {"(- x x)", "x:(+ (~ 1) 1)", "(+ (~ 0) 0)"},
        {"(* a x)", "x:(* 1 (* 1 a))", "(* (* 1 a) 0)"},
        {"(* x 0)", "", "(* (* 1 0) 0)"},
        {"(* 0 x)", "x:(* 1 (* 1 0))", "(* (* 1 0) 0)"},
        {"(- (* 2 x) y)", "x:(* 1 (* 1 2)) y:(~ 1)", "(+ (~ 0) (* (* 1 2) 0))"},
    };
    for (const Case& c : cases) {
        Script s("");
        TermsDB& db = s.db();
        // Parameters are read as part of coefficients and constant terms, the other constants as
        // variables. That is why "a" alone has no coefficient but "x" has x:1, and why (* a x) is
        // linear.
        std::set<Term> parameters{s.constant("a"), s.constant("b")};
        LinearExpression e = LinearExpression::makeFromTerm(db, s.num(c.term), parameters);
        std::string coefficients;
        for (const auto& [v, k] : e.coefficients)
            coefficients += (coefficients.empty() ? "" : " ") + print(db, v) + ":" + print(db, k);
        EXPECT_EQ(coefficients, c.coefficients) << c.term;
        EXPECT_EQ(print(db, e.independentTerm), c.independent) << c.term;
    }
    Script s("");
    // With no parameters both factors contain variables, so the product is not linear and must be
    // refused.
    for (const char* t : {"(* x y)", "(* (+ x 1) (+ y 1))"})
        EXPECT_THROW(LinearExpression::makeFromTerm(s.db(), s.num(t), {}), std::domain_error) << t;
    LinearExpression quotient = LinearExpression::makeFromTerm(s.db(), s.num("(/ r 2)"), {});
    EXPECT_TRUE(quotient.coefficients.empty());
}

// Comparisons are brought to <=, < or = by swapping sides and pushing negation inward. Between
// integers a strict one becomes non-strict by adding 1: (not (<= x y)) means y < x, hence y + 1 <=
// x. Over the reals that step would lose points, so (< r 1.5) stays strict.
TEST(ExistsForallFarkas, NormalisedNegations) {
    struct Case { const char* literal, * expected; };
    const Case cases[] = {
        {"(<= x y)", "(<= x y)"},          {"(= x y)", "(= x y)"},
        {"(< x y)", "(<= (+ x 1) y)"},     {"(< r 1.5)", "(< r 1.5)"},
        {"(> x y)", "(<= (+ y 1) x)"},     {"(> r 0)", "(< 0 r)"},
        {"(>= x y)", "(<= y x)"},          {"(not (not (< x y)))", "(<= (+ x 1) y)"},
        {"(not (<= x y))", "(<= (+ y 1) x)"}, {"(not (< x y))", "(<= y x)"},
        {"(not (>= x y))", "(<= (+ x 1) y)"}, {"(not (> x y))", "(<= x y)"},
        {"(not false)", "true"},           {"(not true)", "false"},
        {"q", "q"},
    };
    for (const Case& c : cases) {
        Script s("");
        EXPECT_EQ(print(s.db(), GLiteral::normalizeTerm(s.db(), s.term(c.literal))), c.expected) << c.literal;
    }
}

TEST(ExistsForallFarkas, RowsOfNegatedLiterals) {
    Script s("");
    TermsDB& db = s.db();
    std::set<Term> E{s.constant("a"), s.constant("b")};
    // The row describes the negation, moved to one side: not (x > y) is x - y <= 0, so x gets 1, y
    // gets -1 and the constant part is worth 0.
    GLiteral row = rowOfNegation(db, s.term("(> x y)"), E);
    EXPECT_EQ(row.relation, GLiteral::LessEqual);
    ASSERT_EQ(row.coefficients.size(), 2u);
    EXPECT_EQ(print(db, row.coefficients.at(s.constant("x"))), "1");
    EXPECT_EQ(print(db, row.coefficients.at(s.constant("y"))), "(~ 1)");
    EXPECT_EQ(print(db, row.independentTerm), "(- (+ 0 0) 0)");
    // The two negations cancel, leaving r < a over the reals, which remains strict.
    EXPECT_EQ(rowOfNegation(db, s.term("(not (< r a))"), E).relation, GLiteral::Less);
    EXPECT_EQ(rowOfNegation(db, s.term("(not (= x a))"), E).relation, GLiteral::Equal);
    // The negation of false holds everywhere and comes out as an equality row; the negation of
    // true, just below, can never hold and comes out as a strict one.
    EXPECT_EQ(rowOfNegation(db, s.term("false"), E).relation, GLiteral::Equal);
    EXPECT_EQ(rowOfNegation(db, s.term("true"), E).relation, GLiteral::Less);
}

TEST(ExistsForallFarkas, Table) {
    Script s("(declare-fun c0 () Int)(declare-fun d0 () Int)(declare-fun c1 () Int)(declare-fun e1 () Int)"
             "(declare-fun d1 () Int)");
    TermsDB& db = s.db();
    // The rows read c0*x + d0 <= 0 and c1*x + e1*y + d1 < 0, with symbolic coefficients so that
    // each can be found again in the printed table.
    GLiteral r0{&db, s.constant("d0"), {{s.constant("x"), s.constant("c0")}}, GLiteral::LessEqual};
    GLiteral r1{&db, s.constant("d1"), {{s.constant("x"), s.constant("c1")}, {s.constant("y"), s.constant("e1")}}, GLiteral::Less};
    FarkasGenerator g(db);
    g.tableCount = 3;
    std::vector<Term> multipliers;
    // The table says that the weighted rows add up to a contradiction: each variable's column sums
    // to 0, and the constants sum to more than 0, or to exactly 0 with a strict row taking part.
    // Take x <= 0 and -x < 0, so c0 = 1, c1 = -1 and the rest 0: multipliers 1 and 1 cancel x, the
    // constants give 0, and lam3n1 = 1 satisfies the last disjunct, for the sum is 0 < 0.
    Term table = g.createTable({r0, r1}, multipliers);
    EXPECT_EQ(print(db, table),
              "(and (>= lam3n0 0) (>= lam3n1 0) (= (+ (* c0 lam3n0) (* c1 lam3n1)) 0) (= (* e1 lam3n1) 0) "
              "(or (> (+ (* d0 lam3n0) (* d1 lam3n1)) 0) (and (= (+ (* d0 lam3n0) (* d1 lam3n1)) 0) "
              "(not (= lam3n1 0)))))");
    ASSERT_EQ(multipliers.size(), 2u);
    EXPECT_EQ(db.topSymbol(multipliers[1]), "lam3n1");
    EXPECT_EQ(db.sortOfTerm(multipliers[0]), sort::Real);
    // Names consist of the table number and the row number, so the count must advance after each
    // table or the next one would share these multipliers.
    EXPECT_EQ(g.tableCount, 4u);

    // An equality row has a free multiplier; rows without constants give (> 0 0); the empty row
    // list is false. A declared "lam4n0" is not taken for a multiplier.
    Script d("(declare-fun lam0n0 () Real)");
    FarkasGenerator h(d.db());
    // The row x = 0 has a solution, so its table must be unsatisfiable. An equality may be scaled
    // by a negative number, hence no sign condition on the multiplier, and without a strict row
    // the second disjunct is absent.
    GLiteral eq{&d.db(), d.db().addNum(0), {{d.constant("x"), d.db().addNum(1)}}, GLiteral::Equal};
    std::vector<Term> m;
    EXPECT_EQ(print(d.db(), h.createTable({eq}, m)), "(and (= (* 1 lam0n0_#) 0) (> 0 0))");
    EXPECT_EQ(print(d.db(), h.createTable({}, m)), "(> 0 0)");
}
