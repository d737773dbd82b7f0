// The linearisation of nonlinear requests: first windows, declared bounds, case analyses, the
// choice of the case-split variables, and whole requests in the four methods, every model
// evaluated against the formulas.

#include "TermStore.hpp"
#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/Nonlinear/SolverNIA.hpp"
#include "PrefixTerms.hpp"
#include "support/Fatal.hpp"
#include "support/Stack.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <optional>

using namespace sindral;
using nia::Integer;
using nia::SolverNIA;

namespace {

struct Store : test::TermStore {
    explicit Store(int logic = logic::QF_NIRA) : TermStore(logic, {sort::Bool, sort::Int, sort::Real}, sort::Int) {}
    Term num(long v) { return db.addNum(mpq_class(v)); }
};

// The methods of the command line, each in the settings of a solver.
struct Method {
    const char* name;
    NonlinearMethod method;
    bool cores;
    Settings settings() const {
        Settings s;
        s.nonlinear = method;
        return s;
    }
};
constexpr Method methods[] = {{"maxsmt", NonlinearMethod::MaxSMT, false},
                              {"jumping", NonlinearMethod::MaxSMTJumping, false},
                              {"cores", NonlinearMethod::Cores, true},
                              {"omt", NonlinearMethod::OMT, false}};

}  // namespace

TEST(NonlinearState, RadiusAndFirstWindowSize) {
    Store s;
    struct Case { int radius; int expectedRadius, size; };
    const Case cases[] = {{0, 1, 3}, {1, 1, 3}, {2, 2, 5}, {7, 2, 5}};
    for (const Case& c : cases) {
        SolverNIA n(s.db, c.radius, 0, SolverNIA::maxSIZEDefault);
        EXPECT_EQ(n.radius(), c.expectedRadius) << c.radius;
        EXPECT_EQ(n.initialSize(), c.size) << c.radius;
    }
}

// First windows inside the declared ranges, and the bound literals they need.
TEST(NonlinearState, FirstWindowsFollowDeclaredBounds) {
    Store s;
    Term x = s.var("x"), z = s.var("z");
    struct Case {
        const char* name;
        std::optional<long> lower, upper;
        long low, high;
        std::vector<long> upRecords, lowRecords;
    };
    const Case cases[] = {
        {"open", {}, {}, -1, 1, {1}, {-1}},
        {"[0, 10]", 0, 10, 0, 1, {1}, {}},
        {"[5, 100]", 5, 100, 5, 7, {7}, {5}},
        {"[-100, -50]", -100, -50, -100, -98, {-98}, {-100}},
        {"[2, 4] whole", 2, 4, 2, 4, {}, {}},
        {">= 3", 3, {}, 3, 5, {5}, {}},
        {"<= 7", {}, 7, -1, 1, {1}, {-1}},
        {"<= -4", {}, -4, -6, -4, {}, {-6}},
    };
    for (const Case& c : cases) {
        SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
        nia::Domain& d = n.domains()[x];
        d.hasLowerBound = c.lower.has_value();
        d.hasUpperBound = c.upper.has_value();
        if (c.lower) d.lowerBound = *c.lower;
        if (c.upper) d.upperBound = *c.upper;
        if (c.lower && c.upper) d.boundSize = *c.upper - *c.lower + 1;
        n.caseAnalyses()[x].push_back({z, 2, NOTERM});
        std::vector<Term> clauses;
        n.initialCaseAnalysis(clauses);
        EXPECT_EQ(d.currentLow, c.low) << c.name;
        EXPECT_EQ(d.currentHigh, c.high) << c.name;
        EXPECT_EQ(clauses.size(), size_t(2 * (c.high - c.low + 1))) << c.name;
        std::vector<long> up, low;
        for (const auto& r : n.upBoundInfos()) up.push_back(r.bound.get_si());
        for (const auto& r : n.lowBoundInfos()) low.push_back(r.bound.get_si());
        EXPECT_EQ(up, c.upRecords) << c.name;
        EXPECT_EQ(low, c.lowRecords) << c.name;
        EXPECT_EQ(n.boundWeights().count(x), c.upRecords.empty() && c.lowRecords.empty() ? 0u : 1u) << c.name;
    }
}

TEST(NonlinearState, CaseAnalysisOfAPowerAndAProduct) {
    Store s;
    Term x = s.var("x"), y = s.var("y"), z = s.var("z"), w = s.var("w");
    SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
    n.caseAnalyses()[x] = {{z, 2, NOTERM}, {w, 3, y}};
    std::vector<Term> clauses;
    n.setCaseAnalysis(clauses, x, -1, 1);
    std::vector<std::string> texts;
    for (Term c : clauses) texts.push_back(s.compact(c));
    const std::vector<std::string> expected = {
        "(or (< x (~ 1)) (> x (~ 1)) (<= z 1))", "(or (< x (~ 1)) (> x (~ 1)) (>= z 1))",
        "(or (< x 0) (> x 0) (<= z 0))",         "(or (< x 0) (> x 0) (>= z 0))",
        "(or (< x 1) (> x 1) (<= z 1))",         "(or (< x 1) (> x 1) (>= z 1))",
        "(or (< x (~ 1)) (> x (~ 1)) (<= w (* (~ 1) y)))", "(or (< x (~ 1)) (> x (~ 1)) (>= w (* (~ 1) y)))",
        "(or (< x 0) (> x 0) (<= w (* 0 y)))",   "(or (< x 0) (> x 0) (>= w (* 0 y)))",
        "(or (< x 1) (> x 1) (<= w (* 1 y)))",   "(or (< x 1) (> x 1) (>= w (* 1 y)))",
    };
    EXPECT_EQ(texts, expected);
    clauses.clear();
    n.setCaseAnalysis(clauses, x, 2, 1);
    EXPECT_TRUE(clauses.empty());
    // Single values: the ones a formula equates x with, in ascending order; y has no case split.
    std::map<Term, std::set<Integer>> values;
    TermsDB& db = s.db;
    n.getAllEqualsToNum({db.addOr(db.addEq(x, s.num(2)), db.addNot(db.addEq(s.num(-1), x))), db.addEq(y, s.num(5)),
                         db.addEq(x, y), db.addLe(x, s.num(7))},
                        values);
    EXPECT_EQ(values, (std::map<Term, std::set<Integer>>{{x, {-1, 2}}, {y, {5}}}));
    n.equalitiesCaseAnalysis(clauses, values);
    texts.clear();
    for (Term c : clauses) texts.push_back(s.compact(c));
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "(or (< x (~ 1)) (> x (~ 1)) (<= z 1))", "(or (< x (~ 1)) (> x (~ 1)) (>= z 1))",
                         "(or (< x 2) (> x 2) (<= z 4))", "(or (< x 2) (> x 2) (>= z 4))",
                         "(or (< x (~ 1)) (> x (~ 1)) (<= w (* (~ 1) y)))", "(or (< x (~ 1)) (> x (~ 1)) (>= w (* (~ 1) y)))",
                         "(or (< x 2) (> x 2) (<= w (* 8 y)))", "(or (< x 2) (> x 2) (>= w (* 8 y)))"}));
}

// The time check of a linearisation is asked in every phase; once it says the time is up, at
// whichever question, the linearisation ends with OutOfTime. Products of three of twelve
// unknowns, some with declared ranges, take every phase: naming, declared bounds, the choice of
// the split variables, first windows and the clauses outside them.
TEST(NonlinearState, TimeCheckEndsTheLinearisationAtEveryQuestion) {
    Store s(logic::QF_NIA);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) s.var(names.emplace_back("x" + std::to_string(i)));
    std::vector<WeightedFormula> in;
    for (int i = 0; i < 4; ++i) in.emplace_back(test::parsePrefix(s.db, "(<= " + names[i] + " 3)"), 0);
    for (int i = 0; i < 12; ++i)
        for (int j = i + 1; j < 12; j += 3) {
            const std::string product = "(* " + names[i] + " (* " + names[j] + " " + names[(i + j + 1) % 12] + "))";
            in.emplace_back(test::parsePrefix(s.db, "(>= " + product + " " + std::to_string(i) + ")"), 0);
        }
    auto linearise = [&](const std::function<bool()>& outOfTime) {
        SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
        std::vector<WeightedFormula> out;
        std::vector<Term> caseClauses, additional;
        nia::BoundLiterals up, low;
        return n.transFormula(in, out, caseClauses, up, low, additional, outOfTime);
    };
    int questions = 0;
    ASSERT_EQ(linearise([&] { return ++questions < 0; }), SolverNIA::Outcome::Nonlinear);
    ASSERT_GT(questions, 3) << "asked in more than one phase";
    for (int k = 1; k <= questions + 1; ++k) {
        int asked = 0;
        auto outcome = linearise([&] { return ++asked >= k; });
        EXPECT_EQ(outcome, k <= questions ? SolverNIA::Outcome::OutOfTime : SolverNIA::Outcome::Nonlinear) << "time up at question " << k;
    }
}

// Remainders nested n deep: each remainder's row holds the quotients of all those below it, n * n / 2
// terms in all, as the tableau will hold them (the memory grows with the square of the depth). The
// clock is asked while they are written, not only between atoms: the terms made between two
// questions (counted with their arguments) are a small share of what the linearisation makes.
TEST(NonlinearState, TimeCheckAskedWhileNestedRemaindersAreWritten) {
    Store s(logic::QF_LIA);
    TermsDB& db = s.db;
    Term m = s.var("x");
    for (int i = 0; i < 150; ++i) m = db.addMinus(m, db.addTimes(s.num(7), db.addIntDiv(m, s.num(7))));
    std::vector<WeightedFormula> in{{db.addEq(m, s.num(5)), 0}};
    std::uint32_t seen = db.lastId();
    std::size_t made = 0, largest = 0;
    auto count = [&] {
        std::size_t size = 0;
        for (; seen < db.lastId(); ++seen) size += 1 + std::size_t(db.arity(db.termOfId(seen + 1)));
        made += size;
        largest = std::max(largest, size);
    };
    auto outOfTime = [&] {
        count();
        return false;
    };
    SolverNIA n(db, 0, 0, SolverNIA::maxSIZEDefault);
    std::vector<WeightedFormula> out;
    std::vector<Term> caseClauses, additional;
    nia::BoundLiterals up, low;
    EXPECT_EQ(n.transFormula(in, out, caseClauses, up, low, additional, outOfTime), SolverNIA::Outcome::Linear);
    count();
    EXPECT_GT(made, std::size_t{10000}) << "rows of 1 to 150 terms";
    EXPECT_LT(largest, made / 20) << "made between two questions, of " << made;
}

// The debug printers of the linearisation's state, after the first windows of x*y with x in
// [-5, 5] and y open.
TEST(NonlinearState, DebugPrinters) {
    Store s(logic::QF_NIA);
    for (const char* v : {"x", "y"}) s.var(v);
    std::vector<WeightedFormula> in;
    for (const char* f : {"(>= x (~ 5))", "(<= x 5)", "(= (* x y) 6)"}) in.emplace_back(test::parsePrefix(s.db, f), 0);
    SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
    std::vector<WeightedFormula> out;
    std::vector<Term> caseClauses, additional;
    nia::BoundLiterals up, low;
    ASSERT_EQ(n.transFormula(in, out, caseClauses, up, low, additional), SolverNIA::Outcome::Nonlinear);
    Term x = s.db.addTerm("x");
    EXPECT_EQ(n.getCurrentLowerBound(x), -1);
    EXPECT_EQ(n.getCurrentUpperBound(x), 1);
    EXPECT_EQ(n.getCurrentUpperBound(s.db.addTerm("y")), 0) << "no window: the default domain";
    EXPECT_EQ(SolverNIA::getMaximalWeight(n.upBoundInfos()), 1);
    EXPECT_EQ(SolverNIA::getMaximalWeight({}), 0);
    EXPECT_EQ(s.db.term2string(s.num(-5)), "( ~ 5 )") << "numbers print as the term store prints them";
    struct Printer { const char* name; void (SolverNIA::*print)(std::ostream&) const; const char* text; };
    const Printer printers[] = {
        {"domains", &SolverNIA::showVarDomain,
         "=== Var: x\nmin: ( ~ 5 )\nmax: 5\n\n=== Var: y\nNO min\nNO max\n\n=== Var: niavar1\nmin: 6\nmax: 6\n\n"},
        {"abstractions", &SolverNIA::writeAbstractions,
         "\nABSTRACTIONS\nInitial Abstractions -------------------- \nniavar1 = ( * x y )\n"
         "Linear Abstractions -------------------- \nNon-Linear Abstractions ---------------- \nniavar2 = x * y\n"},
        {"monomials", &SolverNIA::writeMonomials, "NEW VARIABLES: \nx , y ,  => niavar2\n"},
        {"added bounds", &SolverNIA::showAddedBounds,
         "AddedBoundsUp===============================================\nx<=1\n"
         "AddedBoundsLow================================================\nx>=( ~ 1 )\n"
         "AddedBoundsUpLow================================================\n( ~ 1 )<=x<=1\n"
         "==================================================================\n"},
    };
    for (const Printer& p : printers) {
        std::ostringstream text;
        (n.*p.print)(text);
        EXPECT_EQ(text.str(), p.text) << p.name;
    }
}

// Bounds read from the hard atoms, exact for integers, propagated along two-variable atoms; a
// cycle of relations that raise each other stops.
TEST(NonlinearState, DeclaredBounds) {
    Store s;
    TermsDB& db = s.db;
    Term x = s.var("x"), y = s.var("y"), r = s.var("r", sort::Real);
    // Terms that share their parts, 40 levels deep: read at every occurrence they cost 2^40.
    constexpr int levels = 40;
    constexpr long scale = 1L << levels;
    Term shared = x, byTwo = x, hornerForm = x;   // 2^40 x, 2^40 x and 2^40 x + 2^41 - 2.
    for (int i = 0; i < levels; ++i) {
        shared = db.addPlus(shared, shared);
        byTwo = db.addTimes(s.num(2), byTwo);
        hornerForm = db.addTimes(s.num(2), db.addPlus(s.num(1), hornerForm));
    }
    struct Case {
        const char* name;
        std::vector<Term> formulas;
        std::optional<long> xLow, xHigh, yLow, yHigh;
    };
    const Case cases[] = {
        {"a shared sum", {db.addLe(shared, s.num(5 * scale + 3)), db.addGe(shared, s.num(-2 * scale))}, -2, 5, {}, {}},
        {"products by a number nested deep", {db.addLe(byTwo, s.num(7 * scale))}, {}, 7, {}, {}},
        {"a Horner form", {db.addLe(hornerForm, s.num(3 * scale + 2 * scale - 2))}, {}, 3, {}, {}},
        {"a shared sum on both sides", {db.addLe(db.addPlus(shared, y), db.addPlus(shared, s.num(5)))}, {}, {}, {}, 5},
        {"an atom met through many conjunctions", {[&] {
             Term f = db.addLe(x, s.num(4));
             for (int i = 0; i < levels; ++i) f = db.addAnd(f, f);
             return f;
         }()}, {}, 4, {}, {}},
        {"conjunction", {db.addAnd({db.addGe(x, s.num(3)), db.addGe(x, s.num(5)), db.addLe(x, s.num(9))})}, 5, 9, {}, {}},
        {"strict", {db.addGt(x, s.num(3)), db.addLt(y, s.num(3))}, 4, {}, {}, 2},
        {"equation", {db.addEq(x, s.num(4))}, 4, 4, {}, {}},
        {"scaled", {db.addGe(db.addTimes(s.num(2), x), s.num(3)), db.addLe(db.addTimes(s.num(2), y), s.num(-3))},
         2, {}, {}, -2},
        {"propagated", {db.addGe(x, s.num(0)), db.addGe(y, db.addPlus(x, s.num(3)))}, 0, {}, 3, {}},
        {"propagated upwards", {db.addLe(db.addTimes(s.num(2), y), db.addPlus(x, s.num(1))), db.addLe(x, s.num(2))},
         {}, 2, {}, 1},
        {"same signs carry nothing", {db.addGe(db.addPlus(x, y), s.num(4)), db.addGe(x, s.num(1))}, 1, {}, {}, {}},
        {"under a disjunction", {db.addOr(db.addGe(x, s.num(1)), db.addGe(y, s.num(1)))}, {}, {}, {}, {}},
        {"a real", {db.addGe(r, s.num(1)), db.addGe(x, r)}, {}, {}, {}, {}},
        {"a cycle", {db.addGe(x, s.num(0)), db.addGe(x, db.addPlus(y, s.num(1))), db.addGe(y, db.addPlus(x, s.num(1)))},
         {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SolverNIA n(db, 0, 0, SolverNIA::maxSIZEDefault);
        n.getBounds(c.formulas);
        auto check = [&](Term v, std::optional<long> low, std::optional<long> high, const char* which) {
            nia::Domain d = n.domains()[v];
            if (std::string(c.name) == "a cycle") return;   // Only termination matters.
            EXPECT_EQ(d.hasLowerBound, low.has_value()) << c.name << " " << which;
            EXPECT_EQ(d.hasUpperBound, high.has_value()) << c.name << " " << which;
            if (low && d.hasLowerBound) {
                EXPECT_EQ(d.lowerBound, *low) << c.name << " " << which;
            }
            if (high && d.hasUpperBound) {
                EXPECT_EQ(d.upperBound, *high) << c.name << " " << which;
            }
        };
        check(x, c.xLow, c.xHigh, "x");
        check(y, c.yLow, c.yHigh, "y");
    }
}

// The formulas (over the integers x, y and z) linearised by n; text gets the formulas out, "; "
// between them.
static SolverNIA::Outcome linearise(Store& s, SolverNIA& n, const std::vector<const char*>& formulas, std::string& text) {
    for (const char* v : {"x", "y", "z"}) s.var(v);
    std::vector<WeightedFormula> in;
    for (const char* f : formulas) in.emplace_back(test::parsePrefix(s.db, f), 0);
    std::vector<WeightedFormula> out;
    std::vector<Term> caseClauses, additional;
    nia::BoundLiterals up, low;
    SolverNIA::Outcome outcome = n.transFormula(in, out, caseClauses, up, low, additional);
    for (const auto& [f, w] : out) text += (text.empty() ? "" : "; ") + s.compact(f);
    return outcome;
}

// The linearised formulas: products named first (a bound on a product is a bound on its name),
// defining equations read as polynomials, one variable per monomial.
TEST(NonlinearState, LinearisedFormulas) {
    struct Case {
        const char* name;
        std::vector<const char*> formulas;   // Hard formulas over x, y, z.
        const char* expected;                // The output formulas, joined by "; ".
        size_t monomials;
        std::optional<std::pair<long, long>> declared;   // Declared range of the first name.
    };
    const Case cases[] = {
        {"bounds on a product", {"(<= (* x y) 10)", "(>= (* x y) (~ 3))"},
         "(<= niavar1 10); (>= niavar1 (~ 3)); (= (+ (* (~ 1) niavar2) niavar1) 0)", 1, {{-3, 10}}},
        {"a nested product is one monomial", {"(= (* x (* y z)) 6)"},
         "(= niavar1 6); (= (+ (* (~ 1) niavar2) niavar1) 0)", 1, {{6, 6}}},
        {"a sum beside a small-range variable is named", {"(>= x 0)", "(<= x 10)", "(= (* x (+ y z)) 4)"},
         "(>= x 0); (<= x 10); (= niavar1 4); (= (+ (* (~ 1) niavar3) niavar1) 0); (= niavar2 (+ y z))", 1, {{4, 4}}},
        {"a sum beside an open variable is multiplied out", {"(= (* x (+ y z)) 4)"},
         "(= niavar1 4); (= (+ (* (~ 1) niavar2) (* (~ 1) niavar3) niavar1) 0)", 2, {{4, 4}}},
        {"numeric factors only: linear", {"(= (* 3 x) (* y 2))"}, "", 0, {}},
    };
    for (const Case& c : cases) {
        Store s(logic::QF_NIA);
        SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
        std::string text;
        auto outcome = linearise(s, n, c.formulas, text);
        EXPECT_EQ(outcome, c.monomials ? SolverNIA::Outcome::Nonlinear : SolverNIA::Outcome::Linear) << c.name;
        EXPECT_EQ(n.nonLinearAbstractions().size(), c.monomials) << c.name;
        if (!c.monomials) continue;
        EXPECT_EQ(text, c.expected) << c.name;
        const nia::Domain& d = n.domains()[s.db.addTerm("niavar1")];
        EXPECT_EQ(d.hasLowerBound && d.hasUpperBound, c.declared.has_value()) << c.name;
        if (c.declared) {
            EXPECT_EQ(d.lowerBound, c.declared->first) << c.name;
            EXPECT_EQ(d.upperBound, c.declared->second) << c.name;
        }
    }
}

// Products and sums nested in one another, each part held once (worked out without being
// remembered, nested products counted) or twice (remembered): the formulas are those of the
// multiplication carried out level by level.
TEST(NonlinearState, NestedProductsAndSums) {
    struct Case { const char* name; std::vector<const char*> formulas; const char* expected; };
    const Case cases[] = {
        {"a product nested on the right", {"(= (* x (* y (* x z))) 6)"},
         "(= niavar1 6); (= (+ (* (~ 1) niavar2) niavar1) 0)"},
        {"a product nested on the left, numbers between", {"(= (* (* (* 2 x) y) (* 3 x)) 6)"},
         "(= niavar1 6); (= (+ (* (~ 6) niavar2) niavar1) 0)"},
        {"a sum at the bottom of a nested product", {"(= (* x (* y (+ x z))) 6)"},
         "(= niavar1 6); (= (+ (* (~ 1) niavar2) (* (~ 1) niavar3) niavar1) 0)"},
        {"a nested product of 0", {"(= (* x (* y (* z 0))) 6)", "(>= (* x y) 1)"},
         "(= niavar1 6); (>= niavar2 1); (= niavar1 0); (= (+ (* (~ 1) niavar3) niavar2) 0)"},
        {"sums nested on both sides", {"(= (* x (+ (+ y 1) (+ z (- y 2)))) 6)"},
         "(= niavar1 6); (= (+ x (* (~ 2) niavar2) (* (~ 1) niavar3) niavar1) 0)"},
        {"a nested product held twice", {"(= (* x (* y z)) 6)", "(= (* z (* y z)) 5)"},
         "(= niavar1 6); (= niavar2 5); (= (+ (* (~ 1) niavar3) niavar1) 0); (= (+ (* (~ 1) niavar4) niavar2) 0)"},
        {"a nested product also asserted alone", {"(= (* x (* y z)) 6)", "(>= (* y z) 2)"},
         "(= niavar1 6); (>= niavar2 2); (= (+ (* (~ 1) niavar3) niavar1) 0); (= (+ (* (~ 1) niavar4) niavar2) 0)"},
        {"a sum held twice under products", {"(= (* (* x (+ x 1)) (* y (+ x 1))) 6)"},
         "(= niavar1 6); (= (+ (* (~ 1) niavar2) (* (~ 2) niavar3) (* (~ 1) niavar4) niavar1) 0)"},
    };
    for (const Case& c : cases) {
        Store s(logic::QF_NIA);
        SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
        std::string text;
        linearise(s, n, c.formulas, text);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// Terms and formulas nested 20,000 deep are linearised on a thread stack of 256 KiB: the values,
// the counts of factors, the products and sums, the naming of products, the translation of the
// formulas and the reading of their bounds keep stacks of their own. A product nested n deep is
// one monomial of n + 1 occurrences.
TEST(NonlinearState, DeepTermsOnASmallStack) {
    constexpr int depth = 20000;
    struct Case { const char* name; std::function<Term(Store&)> formula; std::map<std::string, size_t> monomial; };
    const Case cases[] = {
        {"a product nested on the right", [](Store& s) {
             Term x = s.db.addTerm("x"), t = x;
             for (int i = 0; i < depth; ++i) t = s.db.addTimes(x, t);
             return s.db.addGt(t, s.num(0));
         }, {{"x", depth + 1}}},
        {"a product nested on the left, two variables", [](Store& s) {
             Term x = s.db.addTerm("x"), y = s.db.addTerm("y"), t = x;
             for (int i = 0; i < depth; ++i) t = s.db.addTimes(t, i % 2 ? x : y);
             return s.db.addEq(t, s.num(1));
         }, {{"x", depth / 2 + 1}, {"y", depth / 2}}},
        {"a number nested deep in a product", [](Store& s) {
             Term n = s.num(1);
             for (int i = 0; i < depth; ++i) n = s.db.addPlus(s.num(1), n);
             return s.db.addLe(s.db.addTimes(s.db.addTerm("x"), s.db.addTimes(n, s.db.addTerm("y"))), s.num(7));
         }, {{"x", 1}, {"y", 1}}},
        // The naming of products, the translation, the test for products, the polynomial of a sum
        // and the bounds read from the atoms walk these on stacks of their own.
        {"a product nested deep in a sum", [](Store& s) {
             Term t = s.db.addTimes(s.db.addTerm("x"), s.db.addTerm("y"));
             for (int i = 0; i < depth; ++i) t = s.db.addPlus(s.num(1), t);
             return s.db.addGt(t, s.num(0));
         }, {{"x", 1}, {"y", 1}}},
        {"a conjunction nested deep, with a bound in each conjunct", [](Store& s) {
             Term x = s.db.addTerm("x"), t = s.db.addEq(s.db.addTimes(x, s.db.addTerm("y")), s.num(6));
             for (int i = 0; i < depth; ++i) t = s.db.addAnd(s.db.addLe(s.db.addPlus(x, s.num(i)), s.num(depth)), t);
             return t;
         }, {{"x", 1}, {"y", 1}}},
    };
    for (const Case& c : cases) {
        Store s(logic::QF_NIA);
        for (const char* v : {"x", "y"}) s.var(v);
        std::vector<WeightedFormula> in{{c.formula(s), 0}};
        std::optional<SolverNIA::Outcome> outcome;
        std::map<std::string, size_t> occurrences;
        support::runOnThreadWithStack(256 << 10, [&] {
            SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
            std::vector<WeightedFormula> out;
            std::vector<Term> caseClauses, additional;
            nia::BoundLiterals up, low;
            outcome = n.transFormula(in, out, caseClauses, up, low, additional);
            ASSERT_EQ(n.nonLinearAbstractions().size(), 1u) << c.name;
            for (Term v : n.nonLinearAbstractions().begin()->first) ++occurrences[s.db.topSymbol(v)];
        });
        EXPECT_EQ(outcome, SolverNIA::Outcome::Nonlinear) << c.name;
        EXPECT_EQ(occurrences, c.monomial) << c.name;
    }
}

// Just beyond a window the products of a split variable with its co-factors are bounded by
// multiples of them (new simplex rows), unless the variable has very many co-factors; its powers
// are always bounded there.
TEST(NonlinearState, ProductClausesBeyondWindowsOnlyForFewCofactors) {
    struct Case { const char* name; size_t cofactors; bool power; size_t expected; };
    const Case cases[] = {
        {"two co-factors: two clauses per product and side", 2, false, 8},
        {"at the limit", SolverNIA::MAXCOFACTORSBEYONDWINDOW, false, 4 * SolverNIA::MAXCOFACTORSBEYONDWINDOW},
        {"one more: none", SolverNIA::MAXCOFACTORSBEYONDWINDOW + 1, false, 0},
        {"one more with a power: the power's two", SolverNIA::MAXCOFACTORSBEYONDWINDOW + 1, true, 2},
    };
    for (const Case& c : cases) {
        Store s(logic::QF_NIA);
        Term x = s.var("x");
        std::vector<WeightedFormula> in;
        for (size_t i = 0; i < c.cofactors; ++i) {
            Term y = s.var("y" + std::to_string(i));
            in.emplace_back(s.db.addGe(s.db.addTimes(x, y), s.num(static_cast<long>(i))), 0);
        }
        if (c.power) in.emplace_back(s.db.addGe(s.db.addTimes(x, x), s.num(4)), 0);
        SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
        std::vector<WeightedFormula> out;
        std::vector<Term> caseClauses, additional;
        nia::BoundLiterals up, low;
        ASSERT_EQ(n.transFormula(in, out, caseClauses, up, low, additional), SolverNIA::Outcome::Nonlinear) << c.name;
        ASSERT_EQ(n.getCurrentLowerBound(x), -1) << c.name;
        ASSERT_EQ(n.getCurrentUpperBound(x), 1) << c.name;
        // The clauses beyond the window [-1, 1] of x open with x < 2 or x > -2.
        const std::string above = s.compact(s.db.addLt(x, s.num(2))), below = s.compact(s.db.addGt(x, s.num(-2)));
        size_t beyond = 0;
        for (Term f : additional) {
            std::string text = s.compact(f);
            if (text.find(above) != std::string::npos || text.find(below) != std::string::npos) ++beyond;
        }
        EXPECT_EQ(beyond, c.expected) << c.name;
    }
}

// Growth from a model: to the model value, at most MAXJUMP steps, never below the value when it is
// negative, closed at a declared bound; growth from a core: by one while the window is small, by
// INC_NEXT_CORE once it is wide; all windows: by INCB + 1.
TEST(NonlinearState, BoundGrowth) {
    Store s;
    Term x = s.var("x"), z = s.var("z");
    struct Case {
        const char* name;
        bool fromModel;
        long value;                 // Model value of x (growth from a model).
        long low, high;             // Window before.
        std::optional<long> declaredUpper;
        int count;                  // Moves of the upper bound so far.
        std::optional<long> newUpper;   // None: closed.
        long caseFrom, caseTo;      // Values that got their case analysis.
    };
    const Case cases[] = {
        {"to the model value", true, 7, -1, 3, {}, 0, 7, 4, 7},
        {"at most MAXJUMP", true, 500, -1, 3, {}, 0, 103, 4, 103},
        {"factor 2 after 30 moves", true, 7, -1, 3, {}, 30, 14, 4, 14},
        {"a negative value is not scaled below itself", true, -2, -9, -5, {}, 30, -2, -4, -2},
        {"closed at a declared bound", true, 9, 0, 3, 9, 0, {}, 4, 9},
        {"core, small window", false, 0, -1, 3, {}, 0, 4, 4, 4},
        {"core, wide window", false, 0, -30, 3, {}, 0, 63, 4, 63},
        {"core, wide window, near declared bound", false, 0, -30, 3, 50, 0, {}, 4, 50},
    };
    // Each case also mirrored on the lower side: every number negated.
    for (const Case& c : cases)
        for (bool upper : {true, false}) {
            long sg = upper ? 1 : -1;
            std::string name = std::string(c.name) + (upper ? " (upper)" : " (lower)");
            SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
            n.caseAnalyses()[x] = {{z, 1, NOTERM}};
            nia::Domain& d = n.domains()[x];
            d.currentLow = upper ? c.low : -c.high;
            d.currentHigh = upper ? c.high : -c.low;
            if (c.declaredUpper) {
                (upper ? d.hasUpperBound : d.hasLowerBound) = true;
                (upper ? d.upperBound : d.lowerBound) = sg * *c.declaredUpper;
            }
            auto literal = [&](long b) { return upper ? s.db.addLe(x, s.num(b)) : s.db.addGe(x, s.num(b)); };
            (upper ? n.upBoundInfos() : n.lowBoundInfos()).push_back({x, sg * c.high, 1, c.count});
            n.boundWeights()[x] = {};
            nia::BoundLiterals violated{{literal(sg * c.high), 1}}, none, newUp, newLow;
            nia::ModelValues model;
            if (c.fromModel) model["x"] = sg * c.value;
            std::vector<Term> cases, info;
            Term discarded;
            n.nextBounds(model, upper ? violated : none, upper ? none : violated, none, none, cases, newUp, newLow,
                         info, true, discarded);
            const nia::BoundLiterals& moved = upper ? newUp : newLow;
            EXPECT_TRUE((upper ? newLow : newUp).empty()) << name;
            if (c.newUpper) {
                ASSERT_EQ(moved.size(), 1u) << name;
                EXPECT_EQ(s.compact(moved[0].first), s.compact(literal(sg * *c.newUpper))) << name;
            } else {
                EXPECT_TRUE(moved.empty()) << name;
            }
            EXPECT_EQ(cases.size(), size_t(2 * (c.caseTo - c.caseFrom + 1))) << name;
            if (!cases.empty()) {
                long first = upper ? c.caseFrom : -c.caseTo;
                EXPECT_EQ(s.db.ithChild(cases.front(), 0), s.db.addLt(x, s.num(first))) << name;
            }
        }
}

// Jumping mode: a window moves next to the model value, inside the declared range; mirrored on the
// lower side with every number negated.
TEST(NonlinearState, WindowJumps) {
    Store s;
    Term x = s.var("x"), z = s.var("z");
    struct Case { long value; std::optional<long> declaredUpper; long low, high; };
    const Case cases[] = {{5, {}, 5, 9}, {20, {}, 18, 22}, {20, 7, 5, 7}};
    for (const Case& c : cases)
        for (bool upper : {true, false}) {
            long sg = upper ? 1 : -1;
            SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
            n.caseAnalyses()[x] = {{z, 2, NOTERM}};
            nia::Domain& d = n.domains()[x];
            d.currentLow = upper ? 0 : -4;
            d.currentHigh = upper ? 4 : 0;
            if (c.declaredUpper) {
                (upper ? d.hasUpperBound : d.hasLowerBound) = true;
                (upper ? d.upperBound : d.lowerBound) = sg * *c.declaredUpper;
            }
            (upper ? n.upBoundInfos() : n.lowBoundInfos()).push_back({x, sg * 4, 1, 0});
            n.boundWeights()[x] = {};
            Term literal = upper ? s.db.addLe(x, s.num(4)) : s.db.addGe(x, s.num(-4));
            nia::BoundLiterals violated{{literal, 1}}, none, newUp, newLow;
            std::vector<Term> cases, info;
            Term discarded;
            n.nextBounds({{"x", mpq_class(sg * c.value)}}, upper ? violated : none, upper ? none : violated, none, none,
                         cases, newUp, newLow, info, false, discarded);
            EXPECT_EQ(d.currentLow, upper ? c.low : -c.high) << c.value << upper;
            EXPECT_EQ(d.currentHigh, upper ? c.high : -c.low) << c.value << upper;
            EXPECT_EQ(cases.size(), size_t(2 * (c.high - c.low + 1))) << c.value;
            EXPECT_EQ(s.db.codeTopSymbol(discarded), sym::False) << "an empty core excludes nothing";
        }
}

// Jumping mode over many iterations: every CLEANNBCONFLICTS-th step the windows become the densest
// run of the model values seen so far (big domains, with a lower weight); the step after, a wide
// window of a variable that took no part shrinks to its model value and neighbours; every
// LIMITCLEANNBCONFLICTS-th step the big domains may also reach a near declared bound.
TEST(NonlinearState, BigDomainsOfJumpingMode) {
    Store s;
    Term x = s.var("x"), y = s.var("y"), z = s.var("z"), w = s.var("w");
    SolverNIA n(s.db, 0, 0, SolverNIA::maxSIZEDefault);
    n.caseAnalyses()[x] = {{z, 2, NOTERM}};
    n.caseAnalyses()[y] = {{w, 2, NOTERM}};
    nia::Domain& dx = n.domains()[x];
    nia::Domain& dy = n.domains()[y];
    dy.hasUpperBound = true;
    dy.upperBound = 25;
    dx.currentLow = dy.currentLow = -1;
    dx.currentHigh = dy.currentHigh = 1;
    n.upBoundInfos() = {{x, 1, 1, 0}, {y, 1, 1, 0}};
    n.lowBoundInfos() = {{x, -1, 1, 0}, {y, -1, 1, 0}};
    n.boundWeights()[x] = {};
    n.boundWeights()[y] = {};
    // The window of y (from 'from' to 'to') has its case analysis among the clauses of a step.
    auto hasCases = [&](const std::vector<Term>& clauses, long from, long to) {
        size_t found = 0;
        for (Term c : clauses)
            if (s.db.ithChild(c, 0) == s.db.addLt(y, s.num(from)) || s.db.ithChild(c, 0) == s.db.addLt(y, s.num(to))) ++found;
        return found == 4;
    };
    // x always lies above its window (it jumps), y never leaves its window's side: its values only
    // make up its history, 0..19 over and over.
    for (int i = 1; i <= SolverNIA::LIMITCLEANNBCONFLICTS; ++i) {
        long yValue = i == SolverNIA::CLEANNBCONFLICTS + 1 ? 7 : (i - 1) % 20;
        nia::ModelValues model{{"x", mpq_class(1000 + 10 * i)}, {"y", mpq_class(yValue)}};
        nia::BoundLiterals violated;
        for (const auto& r : n.upBoundInfos())
            if (r.variable == x) violated.emplace_back(s.db.addLe(x, s.num(r.bound.get_si())), r.weight);
        nia::BoundLiterals none, newUp, newLow;
        std::vector<Term> cases, info;
        Term discarded;
        n.nextBounds(model, violated, none, none, none, cases, newUp, newLow, info, false, discarded);
        if (i < SolverNIA::CLEANNBCONFLICTS) {
            ASSERT_EQ(dx.currentLow, 1000 + 10 * i - SolverNIA::NEXTRADIUS) << i;
            ASSERT_EQ(dy.currentHigh, 1) << i;
        } else if (i == SolverNIA::CLEANNBCONFLICTS) {
            // Big domains from the history: y's values 0..19; x's 1010, 1020 .. 1500 have five in
            // every run of MAXSIZEBIGDOMAIN values, and the last such run wins.
            EXPECT_EQ(dy.currentLow, 0);
            EXPECT_EQ(dy.currentHigh, 19);
            EXPECT_EQ(dx.currentLow, 1460);
            EXPECT_EQ(dx.currentHigh, 1500);
            EXPECT_TRUE(hasCases(cases, 0, 19));
            EXPECT_EQ(n.boundWeights()[y].upWeight, SolverNIA::MAXWEIGTHBIGDOMAIN);
            EXPECT_EQ(n.boundWeights()[y].lowWeight, SolverNIA::MAXWEIGTHBIGDOMAIN);
        } else if (i == SolverNIA::CLEANNBCONFLICTS + 1) {
            // y took no part: its wide window shrinks around its value 7; x jumps above its big domain.
            EXPECT_EQ(dy.currentLow, 7 - SolverNIA::NEXTRADIUS);
            EXPECT_EQ(dy.currentHigh, 7 + SolverNIA::NEXTRADIUS);
            EXPECT_TRUE(hasCases(cases, 5, 9));
            EXPECT_EQ(dx.currentLow, 1000 + 10 * i - SolverNIA::NEXTRADIUS);
        } else if (i == SolverNIA::LIMITCLEANNBCONFLICTS) {
            // y's big domain reaches its declared bound 25, which lies near.
            EXPECT_EQ(dy.currentLow, 0);
            EXPECT_EQ(dy.currentHigh, 25);
            EXPECT_TRUE(hasCases(cases, 0, 25));
            for (const auto& [t, weight] : newUp) EXPECT_NE(s.db.ithChild(t, 0), y) << "y's window ends at its declared bound";
        }
    }
}

// Whole requests in each method: the answer, and every formula true in the model.
TEST(NonlinearRequests, PlantedProblemsInEveryMethod) {
    for (const Method& m : methods) {
        Store s(logic::QF_NIRA);
        TermsDB& db = s.db;
        Term x = s.var("x"), y = s.var("y"), n = s.var("n"), r = s.var("r", sort::Real);
        auto times = [&](std::vector<Term> fs) {
            Term t = fs[0];
            for (size_t i = 1; i < fs.size(); ++i) t = db.addTimes(t, fs[i]);
            return t;
        };
        struct Case { const char* name; std::vector<Term> formulas; int status; };
        const Case cases[] = {
            {"x*y = 391", {db.addEq(times({x, y}), s.num(391)), db.addGe(x, s.num(2)), db.addGe(y, s.num(2))},
             Answer::OptimumFound},
            {"x^3*y^2 = 1152", {db.addEq(times({x, x, x, y, y}), s.num(1152)), db.addGt(x, s.num(1)), db.addGt(y, s.num(1))},
             Answer::OptimumFound},
            {"real co-factor", {db.addEq(times({n, r}), db.addNum(mpq_class(7, 2))), db.addGe(n, s.num(5))},
             Answer::OptimumFound},
            {"declared bounds", {db.addLe(s.num(5), x), db.addLe(x, s.num(20)), db.addLe(s.num(5), y),
                                 db.addLe(y, s.num(20)), db.addEq(times({x, y}), s.num(84))}, Answer::OptimumFound},
            {"x*x < 0", {db.addLt(times({x, x}), s.num(0))}, Answer::Unsat},
            {"signs", {db.addGt(times({x, y}), s.num(0)), db.addGt(x, s.num(0)), db.addLt(y, s.num(0))}, Answer::Unsat},
            {"bounded refutation", {db.addLe(s.num(2), x), db.addLe(x, s.num(40)), db.addLe(s.num(2), y),
                                    db.addLe(y, s.num(40)), db.addEq(times({x, y}), s.num(83))}, Answer::Unsat},
        };
        for (const Case& c : cases) {
            ArithmeticSolver solver(m.settings());
            std::vector<WeightedFormula> formulas;
            for (Term f : c.formulas) formulas.emplace_back(f, 0);
            Answer a = solver.solveNonLinear(db, formulas, 60);
            EXPECT_EQ(a.status, c.status) << m.name << ": " << c.name;
            if (!a.isSat()) continue;
            for (Term f : c.formulas) EXPECT_EQ(solver.evaluateFormula(f), "true") << m.name << ": " << c.name;
        }
    }
}

// Soft formulas: the cost is what the model violates, as evaluated; cores mode claims no optimum
// above 0 (its windows are hard, so a cheaper model outside them is never ruled out).
TEST(NonlinearRequests, SoftFormulasAndHonestCosts) {
    for (const Method& m : methods) {
        Store s;
        TermsDB& db = s.db;
        Term x = s.var("x"), y = s.var("y");
        std::vector<WeightedFormula> formulas{{db.addEq(db.addTimes(x, y), s.num(6)), 0},
                                              {db.addGe(x, s.num(2)), 0},
                                              {db.addGe(y, s.num(2)), 0},
                                              {db.addEq(db.addTimes(x, y), s.num(7)), 5},
                                              {db.addGt(x, y), 1}};
        ArithmeticSolver solver(m.settings());
        Answer a = solver.solveNonLinear(db, formulas, 60);
        ASSERT_TRUE(a.isSat()) << m.name;
        EXPECT_EQ(a.solutionCost, 5) << m.name;
        EXPECT_EQ(a.contributesToCost, (std::vector<bool>{false, false, false, true, false})) << m.name;
        EXPECT_EQ(a.status, m.cores ? Answer::SomeSolutionFound : Answer::OptimumFound) << m.name;
        EXPECT_EQ(solver.evaluateNumericTerm(x), "3") << m.name;
    }
}

// The searches of an open interactive problem reuse what they converted before; a linear solve
// the caller makes between two calls must not disturb that. Each model is checked, the costs fall
// strictly and end at the optimum found by enumeration, in every method.
TEST(NonlinearRequests, InteractiveProblemSurvivesALinearSolveBetweenCalls) {
    for (const Method& m : methods) {
        if (m.cores) continue;   // Cores mode answers its first exact model.
        Store s(logic::QF_NIA);
        for (const char* v : {"x", "y", "z"}) s.var(v);
        auto f = [&](const char* text) { return test::parsePrefix(s.db, text); };
        std::vector<WeightedFormula> formulas{
            {f("(>= x 0)"), 0}, {f("(<= x 9)"), 0}, {f("(>= y 0)"), 0}, {f("(<= y 9)"), 0},
            {f("(>= (* x y) 12)"), 0}, {f("(<= x 2)"), 3}, {f("(<= y 2)"), 5}, {f("(<= (+ x y) 7)"), 1}};
        auto cost = [](long x, long y) { return (x > 2 ? 3 : 0) + (y > 2 ? 5 : 0) + (x + y > 7 ? 1 : 0); };
        long best = -1;
        for (long x = 0; x <= 9; ++x)
            for (long y = 0; y <= 9; ++y)
                if (x * y >= 12 && (best < 0 || cost(x, y) < best)) best = cost(x, y);
        ArithmeticSolver solver(m.settings());
        Answer a = solver.solveNonLinearGetFirstSolution(s.db, formulas, 30, 0);
        ASSERT_TRUE(a.isSat()) << m.name;
        long last = a.solutionCost;
        for (int round = 0; round < 20 && !a.optimumFound(); ++round) {
            long x = std::stol(solver.evaluateNumericTerm(s.db.addTerm("x")));
            long y = std::stol(solver.evaluateNumericTerm(s.db.addTerm("y")));
            EXPECT_TRUE(0 <= x && x <= 9 && 0 <= y && y <= 9 && x * y >= 12) << m.name << " " << x << " " << y;
            EXPECT_EQ(cost(x, y), last) << m.name;
            EXPECT_TRUE(solver.solveLinear(s.db, {{f("(>= z 5)"), 0}, {f("(<= z 3)"), 0}}, 5, 0).isUnsat()) << m.name;
            a = solver.solveNonLinearGetNextSolution(30);
            if (a.isUnsat()) break;
            ASSERT_TRUE(a.isSat()) << m.name;
            EXPECT_LT(a.solutionCost, last) << m.name;
            last = a.solutionCost;
        }
        EXPECT_EQ(last, best) << m.name;
        solver.solveNonLinearEndInteractiveMode();
    }
}

TEST(NonlinearRequests, EdgesOfTheRequest) {
    Store s(logic::QF_NIRA);
    TermsDB& db = s.db;
    Term x = s.var("x"), r = s.var("r", sort::Real), q = s.var("q", sort::Real);
    ArithmeticSolver solver;
    // A negative limit: no search.
    Answer a = solver.solveNonLinear(db, {{db.addEq(db.addTimes(x, x), s.num(4)), 0}}, -1);
    EXPECT_EQ(a.status, Answer::NoSolutionFound);
    EXPECT_TRUE(a.timeLimitReached);
    // Products with numbers only: the linear answer.
    a = solver.solveNonLinear(db, {{db.addEq(db.addTimes(s.num(3), x), s.num(12)), 0}}, 0);
    EXPECT_EQ(a.status, Answer::OptimumFound);
    EXPECT_EQ(solver.evaluateNumericTerm(x), "4");
    // A product that cancels out is linear after all.
    a = solver.solveNonLinear(db, {{db.addEq(db.addMinus(db.addTimes(x, x), db.addTimes(x, x)), x), 0}}, 0);
    EXPECT_EQ(a.status, Answer::OptimumFound);
    EXPECT_EQ(solver.evaluateNumericTerm(x), "0");
    // div of QF_NIA is the integer quotient: 7 div 2 is 3.
    {
        Store i(logic::QF_NIA);
        Term n = i.var("n");
        a = solver.solveNonLinear(i.db, {{i.db.addEq(i.db.addIntDiv(n, i.num(2)), i.num(3)), 0}, {i.db.addEq(n, i.num(7)), 0}}, 0);
        EXPECT_EQ(a.status, Answer::OptimumFound);
        a = solver.solveNonLinear(i.db, {{i.db.addEq(i.db.addIntDiv(n, i.num(-2)), i.num(-3)), 0}, {i.db.addGt(n, i.num(7)), 0}}, 0);
        EXPECT_EQ(a.status, Answer::Unsat);   // n = -2*q + r, 0 <= r < 2: q = -3 gives n in {6, 7}.
    }
    // Two real factors (also one real factor squared): no window makes them linear; the run ends
    // with "unknownReal" and exit status 0, the request giving no answer.
    for (Term product : {db.addTimes(r, q), db.addTimes(r, r)}) {
        testing::internal::CaptureStdout();
        try {
            solver.solveNonLinear(db, {{db.addEq(product, s.num(2)), 0}}, 0);
            ADD_FAILURE() << "a product of two reals was answered";
        } catch (const support::RunEnd& e) {
            EXPECT_EQ(e.exitCode, 0);
            EXPECT_EQ(e.outputText, "");
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "unknownReal\n");
    }
}
