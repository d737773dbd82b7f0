// All models of a linear problem projected on atoms and Boolean constants, as one formula: checked
// against brute force over every assignment of the projection.

#include "TermStore.hpp"
#include "sindral/Driver/ArithmeticSolver.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

using namespace sindral;

namespace {

// Enumerates every assignment of a projection and checks that the one formula returned by
// solveLinearAllSAT is true for exactly those assignments that some full model extends. The
// recursive evaluator holds serves both sides: it judges the input formulas at a complete
// assignment or integer point, and the returned formula at a projected assignment. One test draws
// random Boolean formulas, the next uses three integer atoms over a four by four box, and the last
// pins the answers for no formulas, for contradictory formulas and for a negative limit.
struct Store : test::TermStore {
    Store() : TermStore(logic::QF_LIA, {sort::Bool, sort::Int}, sort::Bool) {}
};

// The value of a Boolean term when the given terms (atoms or constants) have the given values,
// and the integer constants the given numbers.
bool holds(TermsDB& db, Term t, const std::map<Term, bool>& leaves, const std::map<std::string, long>& ints) {
    // The lookup has to come before any look at the symbol: an atom such as x + y <= 3 that is
    // listed in leaves takes its given value and its integers are not read. This is why the
    // returned formula can be evaluated with an empty ints map.
    auto found = leaves.find(t);
    if (found != leaves.end()) return found->second;
    auto num = [&](Term n) {
        std::function<long(Term)> value = [&](Term u) -> long {
            if (db.codeTopSymbol(u) == sym::Plus) return value(db.ithChild(u, 0)) + value(db.ithChild(u, 1));
            if (db.codeTopSymbol(u) == sym::Minus) return value(db.ithChild(u, 0)) - value(db.ithChild(u, 1));
            if (db.codeTopSymbol(u) == sym::UMinus) return -value(db.ithChild(u, 0));
            auto i = ints.find(db.topSymbol(u));
            // A name without an entry in ints is parsed as a numeral, so an integer constant that
            // was given no value makes std::stol throw instead of counting as zero.
            return i != ints.end() ? i->second : std::stol(db.topSymbol(u));
        };
        return value(n);
    };
    std::vector<bool> kids;
    int code = db.codeTopSymbol(t);
    // Comparisons are settled before the loop over the children, because those children are
    // integers and a recursive call on them would end in the failure branch.
    if (code == sym::Le) return num(db.ithChild(t, 0)) <= num(db.ithChild(t, 1));
    if (code == sym::True) return true;
    if (code == sym::False) return false;
    for (int i = 0; i < db.arity(t); ++i) kids.push_back(holds(db, db.ithChild(t, i), leaves, ints));
    switch (code) {
        case sym::Not: return !kids[0];
        case sym::And: return std::all_of(kids.begin(), kids.end(), [](bool b) { return b; });
        case sym::Or:  return std::any_of(kids.begin(), kids.end(), [](bool b) { return b; });
        case sym::Implies: return !kids[0] || kids[1];
        // A Boolean constant without an entry in leaves also ends here, so a forgotten value fails
        // the test instead of silently counting as false.
        default: ADD_FAILURE() << "unexpected " << db.term2string(t); return false;
    }
}

TEST(DriverAllSolutions, BooleanProjectionsAgreeWithBruteForce) {
    // The fixed seed repeats the same draws on each run. The two calls of random inside one addAnd
    // may still be evaluated in either order, so another compiler can build other formulas from
    // the same draws.
    std::mt19937 rng(28106);
    for (int instance = 0; instance < 60; ++instance) {
        Store st;
        std::vector<Term> vars;
        for (int i = 0; i < 5; ++i) vars.push_back(st.var("b" + std::to_string(i)));
        std::function<Term(int)> random = [&](int depth) -> Term {
            if (depth == 0 || rng() % 3 == 0) return vars[rng() % vars.size()];
            switch (rng() % 4) {
                case 0: return st.db.addNot(random(depth - 1));
                case 1: return st.db.addAnd(random(depth - 1), random(depth - 1));
                case 2: return st.db.addOr(random(depth - 1), random(depth - 1));
                default: return st.db.addImplies(random(depth - 1), random(depth - 1));
            }
        };
        std::vector<Term> formulas{random(3), random(3)};
        std::vector<Term> projection;
        for (Term v : vars)
            if (rng() % 2) projection.push_back(v);
        if (projection.empty()) projection.push_back(vars[0]);
        // A constant the formulas never name is projected on too: both of its values are models.
        projection.push_back(st.var("free"));

        ArithmeticSolver solver;
        auto [complete, dnf] = solver.solveLinearAllSAT(st.db, formulas, projection, 0);
        ASSERT_TRUE(complete);
        // Bit i of p is the value of projection[i]. With two named constants followed by free, p =
        // 5 makes the first and free true and the second false.
        for (uint32_t p = 0; p < (1u << projection.size()); ++p) {
            std::map<Term, bool> proj;
            for (size_t i = 0; i < projection.size(); ++i) proj[projection[i]] = (p >> i) & 1;
            bool extends = false;
            for (uint32_t a = 0; a < (1u << vars.size()) && !extends; ++a) {
                std::map<Term, bool> full;
                for (size_t i = 0; i < vars.size(); ++i) full[vars[i]] = (a >> i) & 1;
                bool agrees = true;
                // The constant free is not in vars, so it has no entry in full and excludes
                // nothing: flipping its bit in p leaves extends unchanged.
                for (auto& [t, b] : proj) agrees &= !full.count(t) || full[t] == b;
                extends = agrees && holds(st.db, formulas[0], full, {}) && holds(st.db, formulas[1], full, {});
            }
            EXPECT_EQ(holds(st.db, dnf, proj, {}), extends) << "instance " << instance << ", projection " << p << ": "
                                                            << st.db.term2string(dnf);
        }
    }
}

// Atoms over integers in a small box: a projected assignment of atom values is in the formula
// exactly when some point of the box realises it and satisfies the problem.
TEST(DriverAllSolutions, ArithmeticAtomProjectionsAgreeWithTheBox) {
    Store st;
    Term x = st.var("x", sort::Int), y = st.var("y", sort::Int);
    auto num = [&](int n) { return st.db.addNum(n); };
    auto le = [&](Term a, Term b) { return st.db.addLe(a, b); };
    Term a1 = le(st.db.addPlus(x, y), num(3));
    Term a2 = le(st.db.addMinus(x, y), num(0));
    Term a3 = le(num(2), x);
    // The bounds of the box are themselves formulas, so the loops over 0 to 3 below meet every
    // integer model. Bounds and loops have to be changed together.
    std::vector<Term> formulas{le(num(0), x), le(x, num(3)), le(num(0), y), le(y, num(3)),
                               st.db.addOr(a1, st.db.addNot(a3)), st.db.addImplies(a3, a2)};
    std::vector<Term> projection{a1, a2, a3};
    ArithmeticSolver solver;
    auto [complete, dnf] = solver.solveLinearAllSAT(st.db, formulas, projection, 0);
    ASSERT_TRUE(complete);
    for (uint32_t p = 0; p < 8; ++p) {
        std::map<Term, bool> proj{{a1, (p & 1) != 0}, {a2, (p & 2) != 0}, {a3, (p & 4) != 0}};
        // Only p = 1, 2 and 3 are realised, for example by the points (1,0), (1,3) and (0,0). From
        // p = 4 on, 2 <= x holds and the formulas demand both x + y <= 3 and x <= y, which would
        // need a sum of at least 4.
        bool realised = false;
        for (long vx = 0; vx <= 3; ++vx)
            for (long vy = 0; vy <= 3; ++vy) {
                std::map<std::string, long> point{{"x", vx}, {"y", vy}};
                bool all = true;
                for (Term f : formulas) all &= holds(st.db, f, {}, point);
                for (auto& [t, b] : proj) all &= holds(st.db, t, {}, point) == b;
                realised |= all;
            }
        EXPECT_EQ(holds(st.db, dnf, proj, {}), realised) << "projection " << p << ": " << st.db.term2string(dnf);
    }
}

TEST(DriverAllSolutions, BorderCases) {
    Store st;
    Term a = st.var("a"), b = st.var("b");
    ArithmeticSolver solver;
    auto none = solver.solveLinearAllSAT(st.db, {}, {a}, 0);
    EXPECT_TRUE(none.first);
    EXPECT_EQ(st.db.term2string(none.second), "true") << "no formulas: no search";
    // A contradiction still counts as a complete enumeration; its formula has no models to list
    // and so must be false at the assignments tried.
    auto unsat = solver.solveLinearAllSAT(st.db, {a, st.db.addNot(a)}, {a, b}, 0);
    EXPECT_TRUE(unsat.first);
    EXPECT_FALSE(holds(st.db, unsat.second, {{a, true}, {b, true}}, {}));
    EXPECT_FALSE(holds(st.db, unsat.second, {{a, false}, {b, false}}, {}));
    // A negative limit is no limit.
    auto unlimited = solver.solveLinearAllSAT(st.db, {st.db.addOr(a, b)}, {a}, -1);
    EXPECT_TRUE(unlimited.first);
    EXPECT_EQ(st.db.term2string(unlimited.second), "true") << "a takes both values";
}

}  // namespace
