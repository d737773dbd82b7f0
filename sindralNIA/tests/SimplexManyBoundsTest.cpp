// Many bounds on one term: the bound manager's lists in every order of registration (weakest
// first, equal bounds in registration order, every reference in place), at sizes where a
// quadratic sort takes minutes; and the time limit of the step that registers and sorts them,
// which the SAT engine hands the simplex solver before its search.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "TermStore.hpp"
#include "sindral/LinearArithmetic/Basis.hpp"
#include "sindral/LinearArithmetic/BoundManager.hpp"
#include "sindral/LinearArithmetic/Solver.hpp"
#include "sindral/LinearArithmetic/Tableau.hpp"
#include "sindral/SATEngine/SATSolver.hpp"

using LA::Bound_manager;
using LA::Constraint;
using LA::Rational;
using LA::XRational;

namespace {

constexpr int X = 2, Y = 3, VARS = 4;   // 0 the placeholder, 1 the objective.

// c0·x + c1·y REL constant, normalised as the constraint database stores it.
Constraint make(int cx, int cy, LA::Relation rel, int constant) {
    Constraint c;
    if (cx != 0) c.coefficients.insert(Rational(cx), X);
    if (cy != 0) c.coefficients.insert(Rational(cy), Y);
    c.relation = rel;
    c.constant = Rational(constant);
    c.normalize();
    return c;
}

// The orders in which the constants come: the k-th of n constraints gets constant(k).
enum class Order { Ascending, Descending, Random, OrganPipe, AllEqual, FewValues };

const char* name(Order o) {
    switch (o) {
        case Order::Ascending: return "ascending";
        case Order::Descending: return "descending";
        case Order::Random: return "random";
        case Order::OrganPipe: return "up then down";
        case Order::AllEqual: return "all equal";
        case Order::FewValues: return "five values";
    }
    return "?";
}

std::vector<int> constants(Order o, int n, std::mt19937& random) {
    std::vector<int> c(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        switch (o) {
            case Order::Ascending: c[std::size_t(k)] = k - n / 2; break;
            case Order::Descending: c[std::size_t(k)] = n / 2 - k; break;
            case Order::Random: c[std::size_t(k)] = int(random() % unsigned(2 * n)) - n; break;
            case Order::OrganPipe: c[std::size_t(k)] = k < n / 2 ? k : n - k; break;
            case Order::AllEqual: c[std::size_t(k)] = 7; break;
            case Order::FewValues: c[std::size_t(k)] = int(random() % 5u) - 2; break;
        }
    }
    return c;
}

struct Fixture {
    LA::Vec<LA::Sort> sorts;
    LA::Tableau       tableau;
    LA::Basis         basis;
    Bound_manager     bm;
    Fixture(LA::Sort s, int literals) : sorts(of(s)), bm(VARS, literals, sorts) {
        tableau.initialize(VARS, VARS + 2, 3, LA::Tableau::Form::chosen);
        basis.initialize(VARS);
    }
    static LA::Vec<LA::Sort> of(LA::Sort s) {
        LA::Vec<LA::Sort> v;
        for (int i = 0; i < VARS; ++i) v.push(s);
        return v;
    }
};

// What a list must be after initialize, checked on the list as it is: every registered id of
// that kind once, each bound no stronger than the next, and of equal bounds the one registered
// first in front; registered maps an id to its registration number and kind.
void expectWeakestFirst(const Bound_manager& bm, int var, LA::Kind kind, const std::map<int, std::pair<int, int>>& registered,
                        const std::string& what) {
    const LA::Vec<Bound_manager::Literal>& list = bm.literals(var, kind);
    std::vector<int> ids, expected;
    for (const auto& [id, at] : registered)
        if (at.second == kind) expected.push_back(id);
    for (const Bound_manager::Literal& l : list) ids.push_back(l.id);
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(ids, expected) << what << ": the list is not the registered literals";
    for (int p = 1; p < list.size(); ++p) {
        const Bound_manager::Literal &a = list[p - 1], &b = list[p];
        const bool weaker = kind == LA::LOWER ? a.bound < b.bound : a.bound > b.bound;
        if (weaker) continue;
        ASSERT_TRUE(a.bound == b.bound) << what << ": position " << p << " is weaker than the one before";
        ASSERT_LT(registered.at(a.id).first, registered.at(b.id).first)
            << what << ": equal bounds at " << p - 1 << " and " << p << " left their registration order";
    }
}

}  // namespace

// Constraints on one variable (x ≤ c, x < c, and −x ≤ −c, flipped to x ≥ c) and on one sum
// (x + y ≤ c, a slack variable of its own), in six orders, over the integers and the reals; the
// large sizes take an insertion sort minutes in the descending and up-then-down orders.
TEST(SimplexManyBounds, ListsAreWeakestFirstInEveryOrder) {
    struct Case { LA::Sort sort; bool sum; int n; };
    const Case cases[] = {
        {LA::INT, false, 9},     {LA::REAL, false, 9},    {LA::INT, true, 9},
        {LA::INT, false, 1000},  {LA::REAL, true, 1000},
        {LA::INT, false, 60000}, {LA::REAL, false, 60000}, {LA::INT, true, 60000},
    };
    const Order orders[] = {Order::Ascending, Order::Descending, Order::Random,
                            Order::OrganPipe, Order::AllEqual,   Order::FewValues};
    for (const Case& c : cases)
        for (Order o : orders) {
            const std::string what = std::string(c.sort == LA::INT ? "integers, " : "reals, ") +
                                     (c.sum ? "x + y, " : "x, ") + name(o) + ", " + std::to_string(c.n);
            std::mt19937 random(unsigned(c.n));
            const std::vector<int> k = constants(o, c.n, random);
            Fixture f(c.sort, 2 * c.n + 20);
            std::map<int, std::pair<int, int>> registered;   // id -> (registration number, kind)
            int number = 0;
            for (int i = 0; i < c.n; ++i) {
                const int lit = 2 * i + 10;
                // The relation and the side vary with i: x ≤ c, x < c, and x ≥ c written −x ≤ −c.
                const int shape = int(random() % 3u);
                const int sign = shape == 2 ? -1 : 1;
                const Constraint con = make(sign, c.sum ? sign : 0, shape == 1 ? LA::LT : LA::LE, sign * k[std::size_t(i)]);
                f.bm.insert(con, lit, lit ^ 1, f.tableau, f.basis);
                // Upper for the literal and lower for its complement, or the other way round when flipped.
                registered[lit] = {number, shape == 2 ? LA::LOWER : LA::UPPER};
                registered[lit ^ 1] = {number, shape == 2 ? LA::UPPER : LA::LOWER};
                ++number;
            }
            ASSERT_TRUE(f.bm.initialize(f.tableau)) << what;
            const int var = c.sum ? VARS : X;
            ASSERT_EQ(f.bm.n_variables(), c.sum ? VARS + 1 : VARS) << what;
            expectWeakestFirst(f.bm, var, LA::LOWER, registered, what);
            expectWeakestFirst(f.bm, var, LA::UPPER, registered, what);
            EXPECT_TRUE(f.bm.ok()) << what;   // Among others: every reference names its place.
            // The best asserted bound is a position: asserting every lower literal leaves the last
            // of the list as the best, whatever order they come in.
            int other = 0;
            for (const auto& [id, at] : registered)
                if (at.second == LA::LOWER && f.bm.assert_literal(id, other) == Bound_manager::CONFLICT) ADD_FAILURE() << what;
            const LA::Vec<Bound_manager::Literal>& lower = f.bm.literals(var, LA::LOWER);
            EXPECT_TRUE(f.bm.best(var, LA::LOWER).bound == lower.last().bound) << what;
        }
}

// The bounds step steps the time check it is given by the literals of each list it sorts and
// places, so a check that looks every 1024 steps is asked before each long list; a check whose
// limit has passed ends the step with TimeLimitReached.
TEST(SimplexManyBounds, InitializeStepsTheTimeCheck) {
    for (int n : {1, 5000, 40000}) {
        Fixture f(LA::INT, 2 * n + 20);
        for (int i = 0; i < n; ++i) f.bm.insert(make(1, 0, LA::LE, n - i), 2 * i + 10, 2 * i + 11, f.tableau, f.basis);
        int looks = 0;
        LA::Time_check counting([&looks] {
            ++looks;
            return false;
        });
        ASSERT_TRUE(f.bm.initialize(f.tableau, &counting)) << n;
        // At the first step; then before x's lists are sorted, and before each is placed.
        EXPECT_EQ(looks, n >= 1024 ? 4 : 1) << n;
        EXPECT_TRUE(f.bm.ok()) << n;

        Fixture g(LA::INT, 2 * n + 20);
        for (int i = 0; i < n; ++i) g.bm.insert(make(1, 0, LA::LE, n - i), 2 * i + 10, 2 * i + 11, g.tableau, g.basis);
        LA::Time_check passed([] { return true; });
        EXPECT_THROW(g.bm.initialize(g.tableau, &passed), sindral::TimeLimitReached) << n;
    }
}

namespace {

struct Store : sindral::test::TermStore {
    Store(int logicCode) : TermStore(logicCode, {sindral::sort::Bool, sindral::sort::Int, sindral::sort::Real}) {}
};

// An engine with the simplex solver over n unit bounds on x (x ≥ −k and x ≤ k + 1, for k from
// n/2 down), every atom abstracted, the clauses not yet given.
struct Engine {
    Store             store;
    sindral::SATSolver sat{1 << 22};
    std::vector<sindral::Lit> lits;
    Engine(int logicCode, int n) : store(logicCode) {
        sat.setTheoryFactory([](sindral::SATSolver& s) { return std::make_unique<LA::Solver>(s); });
        sat.reset(1);
        sat.tSolverReset();
        sat.notifyTermsDataBase(&store.db);
        sat.selectSolver(logicCode == sindral::logic::QF_LRA ? sindral::SATSolver::LARational : sindral::SATSolver::LAInteger);
        sindral::TermsDB& db = store.db;
        sindral::Term x = store.var("x", logicCode == sindral::logic::QF_LRA ? sindral::sort::Real : sindral::sort::Int);
        int next = 2;
        for (int i = 0; i < n; ++i) {
            const int k = n / 2 - i / 2;
            sindral::Term atom = i % 2 ? db.addLe(x, db.addNum(k + 1)) : db.addGe(x, db.addNum(-k));
            sindral::Lit l = sat.abstractLiteral(db, atom, next);
            if (int(sindral::litVar(l)) == next) ++next;
            lits.push_back(l);
        }
        vars = next - 1;
    }
    int vars = 0;
    int solve() {
        sat.addNewVars(vars - int(sat.numVars()));
        for (sindral::Lit l : lits) {
            sat.addInputLiteral(l);
            sat.addInputLiteral(0);
        }
        sat.initAfterFormulaRead();
        EXPECT_TRUE(sat.solve(1, 0));
        return sat.status();
    }
};

}  // namespace

// The engine hands the simplex solver its preparation with the time left: 30,000 bounds on one
// variable cannot be registered and sorted in a microsecond, so the step ends with the search's
// TimeLimitReached, and the limit does not outlive it. Without a limit the same bounds are built
// and decided (sat: x = 0 lies inside all of them).
TEST(SimplexManyBounds, PreparationEndsAtItsTimeLimit) {
    for (int logicCode : {sindral::logic::QF_LIA, sindral::logic::QF_LRA}) {
        const std::string what = logicCode == sindral::logic::QF_LIA ? "integers" : "reals";
        {
            Engine e(logicCode, 30000);
            EXPECT_THROW(e.sat.initializeTSolverAfterParsing(e.vars, 1e-6), sindral::TimeLimitReached) << what;
            EXPECT_FALSE(e.sat.timeLimitPassed()) << what;
        }
        {
            Engine e(logicCode, 30000);
            EXPECT_NO_THROW(e.sat.initializeTSolverAfterParsing(e.vars, 0)) << what;
            EXPECT_EQ(e.solve(), 1) << what;
        }
        {
            Engine e(logicCode, 30000);
            EXPECT_NO_THROW(e.sat.initializeTSolverAfterParsing(e.vars, 600)) << what;
            EXPECT_FALSE(e.sat.timeLimitPassed()) << what;
            EXPECT_EQ(e.solve(), 1) << what;
        }
    }
}
