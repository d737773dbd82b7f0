// The bound manager on its own: how constraints become bound literals (flipping, the complement's
// step, shared slack variables), the order of the lists, branching bounds, the elimination of
// unbounded variables, assertion with backtracking, and unate propagation.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sindral/LinearArithmetic/Basis.hpp"
#include "sindral/LinearArithmetic/BoundManager.hpp"
#include "sindral/LinearArithmetic/Tableau.hpp"

using LA::Bound_manager;
using LA::Constraint;
using LA::Rational;
using LA::XRational;

namespace {

constexpr int X = 2, Y = 3, Z = 4, VARS = 5;   // 0 the placeholder, 1 the objective.

Rational frac(int n, int d) { return Rational(LA::Integer(n), LA::Integer(d)); }

// Σ coefficient·variable REL constant, normalised as the constraint database stores it.
Constraint make(std::vector<std::pair<int, int>> terms, LA::Relation rel, Rational constant) {
    Constraint c;
    for (auto& [coefficient, variable] : terms) c.coefficients.insert(Rational(coefficient), variable);
    c.relation = rel;
    c.constant = constant;
    c.normalize();
    return c;
}

// A list as "bound@id" words; an infinitesimal part shows as XRational prints it.
std::string show(const LA::Vec<Bound_manager::Literal>& list) {
    std::ostringstream out;
    for (const Bound_manager::Literal& l : list) out << (out.tellp() > 0 ? " " : "") << l.bound << "@" << l.id;
    return out.str();
}

std::string show(const XRational& x) {
    std::ostringstream out;
    out << x;
    return out.str();
}

LA::Vec<LA::Sort> vec_of(const std::vector<LA::Sort>& s) {
    LA::Vec<LA::Sort> v;
    for (LA::Sort x : s) v.push(x);
    return v;
}

// A bound manager over VARS problem variables with a tableau of either form (room for a few
// slack rows) and its basis.
struct Fixture {
    LA::Vec<LA::Sort>     sorts;
    LA::Tableau           tableau;
    LA::Basis             basis;
    LA::Int_set           touched;
    Bound_manager         bm;
    Fixture(std::vector<LA::Sort> s, LA::Tableau::Form form = LA::Tableau::Form::chosen)
        : sorts(vec_of(s)), bm(VARS, 40, sorts) {
        tableau.initialize(VARS, VARS + 8, 9, form);
        basis.initialize(VARS);
    }
    Fixture(LA::Sort s) : Fixture(std::vector<LA::Sort>(VARS, s)) {}
    void insert(const Constraint& c, int lit) { bm.insert(c, lit, lit ^ 1, tableau, basis); }
    // The lists sorted, then every variable without bound literals made idle, as the solver does.
    bool initialize() {
        while (touched.range() < tableau.rows()) touched.add_to_range();
        if (!bm.initialize(tableau)) return false;
        for (int k = 1; k < VARS; ++k) bm.make_idle(k, tableau, basis, touched);
        return true;
    }
    std::vector<int> idle_rows() const {
        std::vector<int> rows;
        for (int r = 1; r < tableau.rows(); ++r)
            if (basis.is_idle_row(r)) rows.push_back(r);
        return rows;
    }
};

}  // namespace

// One constraint with literal 11 (complement 10): the variable it bounds and both lists.
TEST(SimplexBounds, ConstraintsBecomeABoundAndItsComplement) {
    const XRational d(Rational(), Rational(1));
    struct Case {
        const char* name;
        LA::Sort    sort;
        Constraint  c;
        int         var;                 // 5: a new slack variable.
        std::string lower, upper;
    };
    const Case cases[] = {
        {"x + y <= 3 over the reals: the complement is an infinitesimal above", LA::REAL,
         make({{1, X}, {1, Y}}, LA::LE, 3), 5, show(XRational(3) + d) + "@10", "3@11"},
        {"x - 2y <= 4 over the integers: the complement is one above", LA::INT,
         make({{1, X}, {-2, Y}}, LA::LE, 4), 5, "5@10", "4@11"},
        {"-x + y <= 5 over the reals is flipped to x - y >= -5", LA::REAL,
         make({{-1, X}, {1, Y}}, LA::LE, 5), 5, "(-5)@11", show(XRational(-5) - d) + "@10"},
        {"x < 3 over the reals: the bound is an infinitesimal below", LA::REAL,
         make({{1, X}}, LA::LT, 3), X, "3@10", show(XRational(3) - d) + "@11"},
        {"-x <= -2 over the integers is x >= 2", LA::INT, make({{-1, X}}, LA::LE, -2), X, "2@11", "1@10"},
        {"2x <= 5 over the reals is x <= 5/2", LA::REAL, make({{2, X}}, LA::LE, 5), X,
         show(XRational(frac(5, 2)) + d) + "@10", "5/2@11"},
    };
    for (const Case& c : cases) {
        Fixture f(c.sort);
        f.insert(c.c, 11);
        EXPECT_EQ(f.bm.n_variables(), c.var == 5 ? 6 : 5) << c.name;
        EXPECT_EQ(show(f.bm.literals(c.var, LA::LOWER)), c.lower) << c.name;
        EXPECT_EQ(show(f.bm.literals(c.var, LA::UPPER)), c.upper) << c.name;
        if (c.var == 5) {
            // The slack's row (row 1; row 0 stays empty) reads term - s = 0, the slack is basic in it
            // and has the term's sort.
            ASSERT_EQ(f.tableau.rows(), 2) << c.name;
            EXPECT_EQ(f.basis.basic(1), 5) << c.name;
            EXPECT_EQ(f.tableau.value(1, 5), LA::Integer(-1)) << c.name;
            EXPECT_EQ(f.tableau.value(1, X), LA::Integer(1)) << c.name;
            EXPECT_EQ(f.sorts.size(), 6) << c.name;
            EXPECT_EQ(f.sorts[5], c.sort) << c.name;
        } else {
            EXPECT_EQ(f.tableau.rows(), 1) << c.name;
        }
    }
}

// Terms equal up to a factor share one slack variable; the lists are sorted weakest first with
// equal bounds in registration order, and every literal knows its place; other ids know none.
TEST(SimplexBounds, SharedSlacksSortedListsAndReferences) {
    const XRational d(Rational(), Rational(1));
    Fixture f(LA::REAL);
    f.insert(make({{1, X}, {1, Y}}, LA::LE, 3), 11);        // s <= 3.
    f.insert(make({{-2, X}, {-2, Y}}, LA::LE, 1), 13);      // s >= -1/2.
    f.insert(make({{1, X}}, LA::LT, 3), 15);                // x < 3: x <= 3 - d, x >= 3.
    f.insert(make({{-1, X}}, LA::LE, -3), 17);              // x >= 3: equal to the complement above.
    f.insert(make({{1, X}}, LA::LE, 5), 19);
    EXPECT_EQ(f.bm.n_variables(), 6);
    EXPECT_EQ(f.tableau.rows(), 2);
    ASSERT_TRUE(f.initialize());
    EXPECT_EQ(show(f.bm.literals(5, LA::LOWER)), "(-1/2)@13 " + show(XRational(3) + d) + "@10");
    EXPECT_EQ(show(f.bm.literals(5, LA::UPPER)), "3@11 " + show(XRational(frac(-1, 2)) - d) + "@12");
    EXPECT_EQ(show(f.bm.literals(X, LA::LOWER)), "3@14 3@17 " + show(XRational(5) + d) + "@18");
    EXPECT_EQ(show(f.bm.literals(X, LA::UPPER)), "5@19 " + show(XRational(3) - d) + "@15 " + show(XRational(3) - d) + "@16");
    struct Ref { int id, var, kind, pos; };
    const Ref refs[] = {{13, 5, 0, 0}, {10, 5, 0, 1}, {12, 5, 1, 1}, {17, 2, 0, 1}, {16, 2, 1, 2}, {19, 2, 1, 0}};
    for (const Ref& r : refs) {
        Bound_manager::Reference got = f.bm.reference(r.id);
        EXPECT_EQ(got.var, r.var) << r.id;
        EXPECT_EQ(got.kind, r.kind) << r.id;
        EXPECT_EQ(got.pos, r.pos) << r.id;
    }
    for (int unknown : {0, 3, 20, 39, 40, 1000, -1}) {
        EXPECT_TRUE(f.bm.reference(unknown) == Bound_manager::WRONG_REFERENCE) << unknown;
        int other = 0;
        EXPECT_EQ(f.bm.assert_literal(unknown, other), Bound_manager::WEAKER) << unknown;
    }
    EXPECT_TRUE(f.bm.ok());
}

// A branching bound x <= b (and x >= b + 1) lands behind the equal bounds of both lists; the
// literals it passes move up and their references follow.
TEST(SimplexBounds, BranchingBoundsLandBehindEqualBounds) {
    Fixture f(LA::INT);
    f.insert(make({{1, X}}, LA::LE, 3), 11);   // x <= 3, x >= 4.
    f.insert(make({{1, X}}, LA::LE, 6), 13);   // x <= 6, x >= 7.
    f.insert(make({{1, X}}, LA::LE, 1), 15);   // x <= 1, x >= 2.
    ASSERT_TRUE(f.initialize());
    f.bm.insert(X, XRational(3), 51, 50);      // Beyond the ids known so far.
    EXPECT_EQ(show(f.bm.literals(X, LA::LOWER)), "2@14 4@10 4@50 7@12");
    EXPECT_EQ(show(f.bm.literals(X, LA::UPPER)), "6@13 3@11 3@51 1@15");
    struct Ref { int id, kind, pos; };
    for (const Ref& r : {Ref{50, 0, 2}, Ref{12, 0, 3}, Ref{51, 1, 2}, Ref{15, 1, 3}, Ref{11, 1, 1}}) {
        Bound_manager::Reference got = f.bm.reference(r.id);
        EXPECT_EQ(got.var, X) << r.id;
        EXPECT_EQ(got.kind, r.kind) << r.id;
        EXPECT_EQ(got.pos, r.pos) << r.id;
    }
    EXPECT_TRUE(f.bm.ok());
}

// Problem variables without bound literals go into idle rows: an integer one only into a row
// where its coefficient is ±1 and every variable is an integer, a real one into any row; the
// shortest row wins, on equal sizes the first one the column walk meets (the sparse matrix walks
// a column from its newest row, the dense one from its oldest).
TEST(SimplexBounds, UnboundedVariablesGoIntoIdleRows) {
    using S = std::vector<LA::Sort>;
    struct Case {
        const char*             name;
        S                       sorts;
        std::vector<Constraint> constraints;   // Literals 11, 13, ...
        int                     row[2];        // Dense, sparse: the row x goes idle in (slack rows from 1), or -1.
    };
    const Case cases[] = {
        {"an integer variable with coefficient 2 stays", S(VARS, LA::INT),
         {make({{2, X}, {1, Y}}, LA::LE, 4), make({{1, Y}}, LA::LE, 1)}, {-1, -1}},
        {"an integer variable takes the shortest row with coefficient 1", S(VARS, LA::INT),
         {make({{1, X}, {1, Y}, {1, Z}}, LA::LE, 4), make({{1, X}, {-1, Y}}, LA::LE, 2), make({{1, Y}}, LA::LE, 1),
          make({{1, Z}}, LA::LE, 1)},
         {2, 2}},
        {"a row with a real variable is closed to an integer variable", S{LA::INT, LA::INT, LA::INT, LA::REAL, LA::INT},
         {make({{1, X}, {1, Y}}, LA::LE, 4), make({{1, Y}}, LA::LE, 1)}, {-1, -1}},
        {"a real variable takes the first met of two rows of equal size", S(VARS, LA::REAL),
         {make({{2, X}, {1, Y}}, LA::LE, 4), make({{3, X}, {1, Z}}, LA::LE, 1), make({{1, Y}}, LA::LE, 1),
          make({{1, Z}}, LA::LE, 1)},
         {1, 2}},
        {"a real variable takes the shorter row, met first or not", S(VARS, LA::REAL),
         {make({{2, X}, {1, Y}, {1, Z}}, LA::LE, 4), make({{3, X}, {1, Z}}, LA::LE, 1), make({{1, Y}}, LA::LE, 1),
          make({{1, Z}}, LA::LE, 1)},
         {2, 2}},
    };
    for (const Case& c : cases)
        for (int sparse : {0, 1}) {
            const std::string name = std::string(c.name) + (sparse ? " (sparse)" : " (dense)");
            Fixture f(c.sorts, sparse ? LA::Tableau::Form::sparse : LA::Tableau::Form::dense);
            int lit = 11;
            for (const Constraint& k : c.constraints) {
                f.insert(k, lit);
                lit += 2;
            }
            ASSERT_TRUE(f.initialize()) << name;
            const int row = c.row[sparse];
            EXPECT_EQ(f.idle_rows(), row < 0 ? std::vector<int>{} : std::vector<int>{row}) << name;
            EXPECT_EQ(f.basis.is_basic(X) ? f.basis.row_of(X) : -1, row) << name;
            EXPECT_TRUE(f.tableau.ok()) << name;
        }
}

// Assertions per level over the reals, lower bounds x >= 2, 5, 7 (ids 11, 13, 15), x <= 3 (17;
// its complement 16 is x >= 3 + d) and x >= 3 (19): the best lower bound after each step.
TEST(SimplexBounds, AssertionAndBacktracking) {
    const XRational d(Rational(), Rational(1));
    struct Step {
        char        op;        // 'L' opens a level, 'A' asserts id, 'B' closes id levels.
        int         id;
        int         result;    // For 'A': ASSERTED, WEAKER or CONFLICT.
        std::string lower;     // The best lower bound afterwards, "" when none.
    };
    using BM = Bound_manager;
    const Step steps[] = {
        {'L', 0, 0, ""},          {'A', 11, BM::ASSERTED, "2"},  {'L', 0, 0, "2"},
        {'A', 13, BM::ASSERTED, "5"}, {'A', 11, BM::WEAKER, "5"},    {'L', 0, 0, "5"},
        {'A', 15, BM::ASSERTED, "7"}, {'A', 13, BM::WEAKER, "7"},    {'B', 1, 0, "5"},
        {'B', 2, 0, ""},          {'L', 0, 0, ""},               {'A', 17, BM::ASSERTED, ""},
        {'A', 16, BM::CONFLICT, ""}, {'A', 19, BM::ASSERTED, "3"},  {'A', 11, BM::WEAKER, "3"},
        {'L', 0, 0, "3"},         {'B', 1, 0, "3"},              {'B', 1, 0, ""},
    };
    Fixture f(LA::REAL);
    f.insert(make({{-1, X}}, LA::LE, -2), 11);
    f.insert(make({{-1, X}}, LA::LE, -5), 13);
    f.insert(make({{-1, X}}, LA::LE, -7), 15);
    f.insert(make({{1, X}}, LA::LE, 3), 17);
    f.insert(make({{-1, X}}, LA::LE, -3), 19);
    ASSERT_TRUE(f.initialize());
    int k = 0;
    for (const Step& s : steps) {
        ++k;
        if (s.op == 'L') f.bm.set_bt_point();
        if (s.op == 'B') f.bm.backtrack(s.id);
        if (s.op == 'A') {
            int other = 0;
            EXPECT_EQ(f.bm.assert_literal(s.id, other), s.result) << "step " << k;
            if (s.result == BM::CONFLICT) {
                EXPECT_EQ(other, 17) << "step " << k;
            }
        }
        EXPECT_EQ(f.bm.has_bound(X, LA::LOWER) ? show(f.bm.best(X, LA::LOWER).bound) : "", s.lower) << "step " << k;
        EXPECT_TRUE(f.bm.ok()) << "step " << k;
    }
    // A weaker literal never became true; every level is closed again.
    for (const Bound_manager::Literal& l : f.bm.literals(X, LA::LOWER)) EXPECT_FALSE(l.is_true) << l.id;
    EXPECT_EQ(f.bm.n_true(), 0);
}

// Asserting x >= 5 over the integers with x >= 2, x <= 3 (complement x >= 4) and x >= 7 known
// propagates x >= 2 and x >= 4, each explained by x >= 5, and leaves x >= 7; a second pass and a
// pass after backtracking a level find nothing new, and the records go with the level.
TEST(SimplexBounds, UnatePropagationRecordsAndUndo) {
    Fixture f(LA::INT);
    f.insert(make({{-1, X}}, LA::LE, -2), 11);   // x >= 2.
    f.insert(make({{1, X}}, LA::LE, 3), 13);     // x <= 3; 12: x >= 4.
    f.insert(make({{-1, X}}, LA::LE, -7), 15);   // x >= 7.
    f.insert(make({{-1, X}}, LA::LE, -5), 17);   // x >= 5.
    ASSERT_TRUE(f.initialize());
    std::vector<int> changed;
    std::vector<char> marks;
    int first = -1, last = -1;
    f.bm.set_bt_point();
    int other = 0;
    ASSERT_EQ(f.bm.assert_literal(17, other), Bound_manager::ASSERTED);
    f.bm.theory_propagate(f.tableau, f.basis, changed, marks, first, last);
    ASSERT_EQ(last - first, 2);
    std::vector<int> got;
    for (int k = first; k < last; ++k) {
        got.push_back(f.bm.propagated_literal(k));
        ASSERT_NE(f.bm.explanation(got.back()), nullptr);
        const LA::Vec<int>& why = *f.bm.explanation(got.back());
        EXPECT_EQ(std::vector<int>(why.begin(), why.end()), std::vector<int>{17});
    }
    EXPECT_EQ(got, (std::vector<int>{11, 12}));
    EXPECT_EQ(f.bm.explanation(15), nullptr);
    // The bounds unate propagation has processed, as 2·var + kind: x >= 5.
    LA::Int_set bounded;
    for (int i = 0; i < 2 * f.bm.n_variables(); ++i) bounded.add_to_range();
    bounded.insert(1);
    f.bm.set_bounded_xvars(bounded);
    EXPECT_EQ(std::vector<int>(bounded.members.begin(), bounded.members.end()), std::vector<int>{2 * X + LA::LOWER});
    f.bm.theory_propagate(f.tableau, f.basis, changed, marks, first, last);
    EXPECT_EQ(first, last);
    EXPECT_EQ(f.bm.n_true(), 3);
    f.bm.backtrack(1);
    EXPECT_EQ(f.bm.n_true(), 0);
    EXPECT_EQ(f.bm.explanation(11), nullptr);
    f.bm.set_bounded_xvars(bounded);
    EXPECT_EQ(bounded.size(), 0);
    EXPECT_TRUE(f.bm.ok());
}
