// The naming of integer quotients for the linear requests: how many constants and ties the
// quotients by 0 get (one constant per dividend, ties only between dividends that can be equal),
// so that many quotients by 0 cost no more than the pairs that can meet.

#include "TermStore.hpp"
#include "PrefixTerms.hpp"
#include "sindral/Driver/IntegerQuotients.hpp"
#include "sindral/Driver/Preprocessing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace sindral;

namespace {

struct Store : test::TermStore {
    Store() : TermStore(logic::QF_LIA, {sort::Int}, sort::Int) {
        for (const char* n : {"x", "y", "z"}) var(n);
        for (int i = 0; i < 40; ++i) var("v" + std::to_string(i));
    }
    // "div D" or "mod D" with D a prefix term: the quotient (remainder) of D by 0.
    Term byZero(const std::string& text) {
        Term d = test::parsePrefix(db, text.substr(4));
        return text.compare(0, 3, "mod") == 0 ? db.addIntModByZero(d) : db.addTerm(sym::IntDiv, d, db.addNum(0));
    }
};

struct Case {
    const char* name;
    std::vector<std::string> quotients;
    std::size_t constants, ties;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

class QuotientsByZero : public testing::TestWithParam<Case> {};

TEST_P(QuotientsByZero, OneConstantPerDividendAndTiesBetweenThoseThatCanMeet) {
    const Case& c = GetParam();
    Store s;
    std::vector<Term> formulas;
    for (const std::string& q : c.quotients) formulas.push_back(s.db.addGe(s.byZero(q), s.db.addNum(0)));
    QuotientNames names;
    ASSERT_TRUE(nameIntegerQuotients(s.db, formulas, names));
    EXPECT_EQ(names.byZero.size(), c.constants);
    EXPECT_EQ(names.constants.size(), c.constants);
    EXPECT_EQ(names.definitions.size(), c.ties);
    // Each quotient is replaced by one of the constants.
    for (Term f : formulas)
        EXPECT_NE(std::find(names.constants.begin(), names.constants.end(), s.db.ithChild(f, 0)), names.constants.end())
            << s.compact(f);
}

std::vector<std::string> repeated(const std::string& pattern, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        std::string t = pattern;
        t.replace(t.find('#'), 1, std::to_string(i));
        out.push_back(t);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Naming, QuotientsByZero,
    testing::Values(
        Case{"ShiftedDividendsNeverMeet", repeated("div (+ x #)", 200), 200, 0},
        Case{"DistinctConstantsMeetPairwise", repeated("div v#", 20), 20, 190},
        Case{"OneSumWrittenThreeWays", {"div (+ x 1)", "div (+ 1 x)", "div (- (+ x 2) 1)"}, 1, 0},
        Case{"AProductByANumberIsASum", {"div (* 2 x)", "div (+ x x)"}, 1, 0},
        Case{"ParityKeepsThemApart", {"div (* 2 x)", "div (+ (* 2 y) 1)"}, 2, 0},
        Case{"AMultipleOfTheGcdMeets", {"div (* 2 x)", "div (+ (* 2 y) 4)"}, 2, 1},
        Case{"ACommonTermCancels", {"div (+ x y)", "div (+ x z 3)"}, 2, 1},
        Case{"NumbersAlone", {"div 3", "div (+ 1 2)", "div 4"}, 2, 0},
        Case{"QuotientsAndRemaindersApart", {"div x", "mod x", "div y", "mod (+ x 1)"}, 4, 1}),
    caseName);

// A quotient by a number other than 0 is tied to its operands; nested quotients by 0 are named
// inside out, each dividend over the constants of the inner ones.
TEST(QuotientNaming, DefinitionsOfQuotientsByNumbersAndNesting) {
    Store s;
    Term inner = s.byZero("div x");
    Term outer = s.db.addTerm(sym::IntDiv, inner, s.db.addNum(0));
    Term byThree = s.db.addTerm(sym::IntDiv, s.db.addTerm("y"), s.db.addNum(3));
    std::vector<Term> formulas{s.db.addGe(outer, byThree)};
    QuotientNames names;
    ASSERT_TRUE(nameIntegerQuotients(s.db, formulas, names));
    ASSERT_EQ(names.byZero.size(), 2u);
    EXPECT_EQ(names.byZero[0].dividend, s.db.addTerm("x"));
    EXPECT_EQ(names.byZero[1].dividend, names.byZero[0].constant);
    EXPECT_EQ(names.constants.size(), 3u);
    // 0 <= y - 3q <= 2, and the two quotients by 0 (x and the inner one's value can be equal).
    EXPECT_EQ(names.definitions.size(), 2u);
    // A divisor that is no number: nothing named, the formulas left alone.
    std::vector<Term> product{s.db.addGe(s.db.addTerm(sym::IntDiv, s.db.addTerm("x"), s.db.addTerm("y")), s.db.addNum(0))};
    std::vector<Term> before = product;
    QuotientNames none;
    EXPECT_FALSE(nameIntegerQuotients(s.db, product, none));
    EXPECT_EQ(product, before);
}

// Beyond the budget of ties the naming is incomplete, and ties the pairs it is asked to as well.
TEST(QuotientNaming, TiesBeyondTheBudgetOnlyWhereAsked) {
    Store s;
    std::vector<Term> formulas;
    for (int i = 0; i < 20; ++i) formulas.push_back(s.db.addGe(s.byZero("div v" + std::to_string(i)), s.db.addNum(i)));
    struct Case { std::size_t budget; std::vector<QuotientPair> alsoTie; std::size_t ties; bool complete; };
    const Case cases[] = {
        {190, {}, 190, true},
        {1000, {{0, 19}}, 190, true},
        {10, {}, 10, false},
        {10, {{0, 19}, {3, 17}}, 12, false},
        {0, {{4, 5}}, 1, false},
    };
    for (const Case& c : cases) {
        std::vector<Term> rewritten = formulas;
        QuotientNames names;
        ASSERT_TRUE(nameIntegerQuotients(s.db, rewritten, names, {}, c.budget, c.alsoTie));
        EXPECT_EQ(names.definitions.size(), c.ties) << c.budget;
        EXPECT_EQ(names.complete, c.complete) << c.budget;
    }
}

// Quotients by the same number other than 0 are tied where the formulas compare their dividends
// (or the dividends differ by a number alone) and they can be equal, up to a budget: the
// definitions tell as much, but the search cannot find it out by branching when the number is
// large, and ties between dividends that nothing compares would only grow the problem.
// Definitions: one per quotient, then the ties.
TEST(QuotientNaming, QuotientsByTheSameNumberTiedWhereComparedAndTheyCanMeet) {
    Store s;
    std::vector<std::string> manyForms;   // x + k*y: any two differ by a multiple of y.
    for (int k = 0; k < 70; ++k) manyForms.push_back("(+ x (* " + std::to_string(k) + " y))");
    struct Case {
        const char* name;
        std::vector<std::string> dividends, divisors, comparisons;
        std::size_t definitions;
    };
    const Case cases[] = {
        {"Compared", {"x", "y"}, {"4294967296", "4294967296"}, {"(= x y)"}, 3},
        {"NotCompared", {"x", "y"}, {"4294967296", "4294967296"}, {"(= x 0)", "(<= (+ x y) 3)"}, 2},
        {"ComparedScaledAndShifted", {"x", "(+ y 1)"}, {"8", "8"}, {"(<= (* 2 x) (+ (* 2 y) 5))"}, 3},
        {"TwoNumbers", {"x", "y"}, {"5", "7"}, {"(= x y)"}, 2},
        {"ByMinusTheNumber", {"x", "y"}, {"5", "-5"}, {"(= x y)"}, 2},
        {"ShiftedNeverMeet", {"x", "(+ x 1)"}, {"8", "8"}, {}, 2},
        {"OneSumWrittenTwice", {"(+ x 1)", "(- (+ x 2) 1)"}, {"8", "8"}, {}, 3},
        {"ParityKeepsThemApart", {"(* 2 x)", "(+ (* 2 y) 1)"}, {"8", "8"}, {"(= x y)"}, 2},
        {"ThreeByOneNumber", {"x", "y", "(+ z 3)"}, {"3", "3", "3"}, {"(= x y)", "(< y z)"}, 5},
        {"BeyondTheBudget", manyForms, std::vector<std::string>(70, "9"), {"(>= y 3)"}, 70 + 1024},
    };
    for (const Case& c : cases) {
        std::vector<Term> formulas;
        for (std::size_t i = 0; i < c.dividends.size(); ++i) {
            Term d = test::parsePrefix(s.db, c.dividends[i]);
            formulas.push_back(s.db.addGe(s.db.addTerm(sym::IntDiv, d, s.db.addNum(c.divisors[i])), s.db.addNum(0)));
        }
        for (const std::string& atom : c.comparisons) formulas.push_back(test::parsePrefix(s.db, atom));
        QuotientNames names;
        ASSERT_TRUE(nameIntegerQuotients(s.db, formulas, names)) << c.name;
        EXPECT_EQ(names.definitions.size(), c.definitions) << c.name;
        EXPECT_TRUE(names.byZero.empty()) << c.name;
    }
}

// The naming asks the clock while it builds the ties, and stops once it says the time is up.
TEST(QuotientNaming, StopsWhenTheTimeIsUp) {
    Store s;
    std::vector<Term> formulas;
    for (int i = 0; i < 40; ++i) formulas.push_back(s.db.addGe(s.byZero("div v" + std::to_string(i)), s.db.addNum(i)));
    int asked = 0;
    std::function<bool()> outOfTime = [&] { return ++asked > 0; };
    QuotientNames names;
    EXPECT_THROW(nameIntegerQuotients(s.db, formulas, names, outOfTime), PreprocessingOutOfTime);
    EXPECT_GT(asked, 0);
}

}  // namespace
