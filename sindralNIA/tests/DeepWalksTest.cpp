// Formulas and terms nested far deeper than a thread's stack could hold frames for, run through the
// passes of a check on a thread stack of 256 KiB: each pass keeps its own stack, or ends as memory
// that runs out does (a std::bad_alloc, which the program reports with the line of its phase),
// never by overflowing the stack.

#include "TermStore.hpp"
#include "sindral/Driver/ArithmeticPreprocessing.hpp"
#include "sindral/Driver/IntegerQuotients.hpp"
#include "sindral/Driver/Preprocessing.hpp"
#include "sindral/Nonlinear/SolverNIA.hpp"
#include "sindral/Terms/StackGuard.hpp"
#include "support/Stack.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>
#include <string>

using namespace sindral;

namespace {

constexpr int depth = 20000;   // Some 100 bytes a level for a recursion: 2 MB.
constexpr std::size_t smallStack = std::size_t{256} << 10;

struct Store : test::TermStore {
    Store() : TermStore(logic::QF_LIA, {sort::Bool, sort::Int}, sort::Bool) {}
    Term num(long v) { return db.addNum(mpq_class(v)); }
};

// The clause form of one hard formula, on the small stack: the atoms and the clauses it gives.
struct ClauseForm {
    bool                      complete = false;
    std::vector<Term>         atomOfVar;
    std::vector<FormulaEntry> entries;
};

ClauseForm clauseFormOnASmallStack(Store& s, Term formula) {
    ClauseForm out;
    support::runOnThreadWithStack(smallStack, [&] {
        SATSolver sat(1 << 20);
        unsigned largest = 0;
        std::vector<Lit> litOfTerm;
        std::map<std::string, int> varOfName;
        out.complete = constructCNFAbstraction(s.db, sat, {{formula, 0}}, largest, out.atomOfVar, litOfTerm, varOfName,
                                               out.entries);
    });
    return out;
}

std::size_t clausesOf(const FormulaEntry& e) { return std::size_t(std::count(e.second.begin(), e.second.end(), 0)); }

// The lifting of if-then-else terms, the splitting of equalities, the walk of flattening through
// atoms and terms, the naming of subformulas and the collection of the atoms, each on a formula
// nested 20,000 deep: the atoms and clauses it must give.
TEST(DeepWalks, ClauseFormOnASmallStack) {
    struct Case {
        const char* name;
        std::function<Term(Store&)> formula;
        std::size_t atoms;              // Variables of the abstraction besides true.
        std::size_t clauses;
    };
    const Case cases[] = {
        {"a sum nested deep in an atom (the reproducer's shape)", [](Store& s) {
             Term t = s.var("x", sort::Int);
             for (int i = 0; i < depth; ++i) t = s.db.addPlus(s.num(1), t);
             return s.db.addGt(t, s.num(0));
         }, 1, 1},
        // Each choice a constant k and two side conditions, (or (not c) (and (<= k a) (>= k a))) and
        // its other branch: four comparisons and four connectives named, three clauses each
        // connective and two for its place in the conjunction.
        {"an if-then-else term nested deep", [](Store& s) {
             Term x = s.var("x", sort::Int), t = x, c = s.db.addGt(x, s.num(0));
             for (int i = 0; i < depth; ++i) t = s.db.addIteTerm(c, s.num(1), t);
             return s.db.addGt(t, s.num(0));
         }, 8 * std::size_t(depth) + 2, 14 * std::size_t(depth) + 3},
        {"a conjunction nested deep: one clause per conjunct", [](Store& s) {
             Term x = s.var("x", sort::Int), t = s.var("p");
             for (int i = 0; i < depth; ++i) t = s.db.addAnd(s.db.addGe(x, s.num(i)), t);
             return t;
         }, 1 + std::size_t(depth), 1 + std::size_t(depth)},
        {"a disjunction nested deep: one clause", [](Store& s) {
             Term x = s.var("x", sort::Int), t = s.var("p");
             for (int i = 0; i < depth; ++i) t = s.db.addOr(s.db.addGe(x, s.num(i)), t);
             return t;
         }, 1 + std::size_t(depth), 1},
        // Over the integers x >= i is the negation of x <= i - 1, the atom of the next equality.
        {"equalities in a conjunction nested deep: two comparisons each", [](Store& s) {
             Term x = s.var("x", sort::Int), t = s.var("p");
             for (int i = 0; i < depth; ++i) t = s.db.addAnd(s.db.addEq(x, s.num(i)), t);
             return t;
         }, std::size_t(depth) + 2, 1 + 2 * std::size_t(depth)},
    };
    for (const Case& c : cases) {
        Store s;
        ClauseForm form = clauseFormOnASmallStack(s, c.formula(s));
        EXPECT_TRUE(form.complete) << c.name;
        ASSERT_EQ(form.entries.size(), 1u) << c.name;
        EXPECT_EQ(form.atomOfVar.size() - 2, c.atoms) << c.name;
        EXPECT_EQ(clausesOf(form.entries[0]), c.clauses) << c.name;
    }
}

// Where a pass still recurses, through connectives nested in each other or through the naming of
// quotients of quotients, it stops before the stack is full: the run ends as where memory runs
// out, with the line of the check.
TEST(DeepWalks, RecursionThatOutgrowsTheStackEndsAsMemoryThatRunsOut) {
    struct Case { const char* name; std::function<void(Store&)> pass; };
    const Case cases[] = {
        {"negated conjunctions nested deep, flattened", [](Store& s) {
             Term p = s.var("p"), t = p;
             for (int i = 0; i < depth; ++i) t = s.db.addNot(s.db.addAnd(s.var("q" + std::to_string(i)), t));
             clauseFormOnASmallStack(s, t);
         }},
        {"quotients of quotients nested deep, linearised", [](Store& s) {
             Term t = s.var("x", sort::Int);
             for (int i = 0; i < depth; ++i) t = s.db.addTerm(sym::IntDiv, t, s.num(3));
             std::vector<WeightedFormula> in{{s.db.addGt(t, s.num(0)), 0}}, out;
             support::runOnThreadWithStack(smallStack, [&] {
                 nia::SolverNIA n(s.db, 0, 0, nia::SolverNIA::maxSIZEDefault);
                 std::vector<Term> caseClauses, additional;
                 nia::BoundLiterals up, low;
                 n.transFormula(in, out, caseClauses, up, low, additional);
             });
         }},
    };
    for (const Case& c : cases) {
        Store s;
        EXPECT_THROW(c.pass(s), std::bad_alloc) << c.name;
    }
}

// The value of a constant nested deep, and the naming of a quotient whose dividend is a sum
// nested deep: the dividend is read as a sum of one term and a constant.
TEST(DeepWalks, ConstantsAndQuotientsOnASmallStack) {
    Store s;
    Term n = s.num(1), m = s.num(2), x = s.var("x", sort::Int), sum = x;
    for (int i = 0; i < depth; ++i) {
        n = s.db.addPlus(s.num(1), n);
        m = s.db.addMinus(m);
        sum = s.db.addPlus(s.num(1), sum);
    }
    mpq_class a, b;
    bool first = false, second = false, named = false;
    std::vector<Term> formulas{s.db.addGt(s.db.addTerm(sym::IntDiv, sum, s.num(3)), s.num(0))};
    QuotientNames names;
    support::runOnThreadWithStack(smallStack, [&] {
        first = evaluatesToNum(s.db, n, &a);
        second = evaluatesToNum(s.db, m, &b);
        named = nameIntegerQuotients(s.db, formulas, names);
    });
    EXPECT_TRUE(first);
    EXPECT_EQ(a, depth + 1);
    EXPECT_TRUE(second);
    EXPECT_EQ(b, depth % 2 == 0 ? 2 : -2);
    EXPECT_TRUE(named);
    EXPECT_EQ(names.constants.size(), 1u);
    EXPECT_EQ(names.definitions.size(), 1u);
    EXPECT_TRUE(names.byZero.empty());
}

}  // namespace
