// The model generator's solving entry over the formula tree: the bounded formula, refused
// versions, and models checked by an independent solver: the model is applied to the formula
// and z3 decides the closed formula that remains.

#include <gtest/gtest.h>

#include <random>

#include "constraint/Solver/PreSolver.hpp"
#include "constraint/ZPolynomials.hpp"

namespace constraint {
namespace {

using C = CCode<Poly>;

TEST(PreSolver, BoundedFormula) {
    CCodeSolving<Poly> ops;
    UV x = mkUV("x"), y = mkUV("y");
    C c = C::CGr(var(x) * var(y), nat(3));
    std::vector<UV> one = {x};
    EXPECT_EQ(boundedConstraint(ops, 2, one, c),
              and_(and_(C::CGeq(var(x), negate(nat(2))), C::CGeq(nat(2), var(x))), c));
    EXPECT_EQ(boundedConstraint(ops, 5, std::vector<UV>{}, c), c);  // and(true, c) is c itself.
    EXPECT_EQ(ops.vars(c), (std::vector<UV>{x, y}));
    // The formula true, with or without a bound, goes out as a valid formula and is sat.
    for (Solver s : {Solver::Sindrals, Solver::Z3, Solver::Yices}) {
        SolveResult<CCodeSolving<Poly>> r = preSolveSMTLIB(3, 10, 2, s, C::CTrue());
        EXPECT_EQ(r.answer, Answer::Sat) << showSolver(s) << ": " << r.trouble;
    }
    EXPECT_EQ(support::fatalMessage([&] { preSolveSMTLIB(std::nullopt, 5, 3, Solver::Z3, c); }),
              "Error (Solver.PreSolver): SMT-LIB version 3 is not supported");
    EXPECT_EQ(support::fatalMessage([&] { preSolveSMTLIB(std::nullopt, 5, 2, Solver::TARVIK, c); }),
              "Error (Solver.PreSolver): the tarvik route reads no SMT-LIB script");
}

C randomFormula(std::mt19937& rng, const std::vector<UV>& xs, int depth) {
    std::uniform_int_distribution<int> pick(0, 5), small(-3, 3), which(0, static_cast<int>(xs.size()) - 1);
    auto poly = [&] {
        Poly p = nat(small(rng));
        for (int i = 0; i < 2; ++i) {
            Poly m = nat(small(rng));
            if (pick(rng) % 2) m = m * var(xs[which(rng)]);
            if (pick(rng) % 3 == 0) m = m * var(xs[which(rng)]);
            p = p + m;
        }
        return p;
    };
    int k = depth > 0 ? pick(rng) : pick(rng) % 3;
    switch (k) {
    case 0: return C::CGeq(poly(), poly());
    case 1: return C::CGr(poly(), poly());
    case 2: return C::CEq(poly(), nat(small(rng)));
    case 3: return and_(randomFormula(rng, xs, depth - 1), randomFormula(rng, xs, depth - 1));
    case 4: return or_(randomFormula(rng, xs, depth - 1), randomFormula(rng, xs, depth - 1));
    default: return not_(randomFormula(rng, xs, depth - 1));
    }
}

// True when z3 finds the closed formula (no variables left) satisfiable, that is true.
bool holdsByZ3(const C& closed) {
    SolverAnswer a = callToZ3NIA(2, 20, smtLib2Script(Solver::Z3, 0, showCSMT1(closed, std::vector<UV>{})));
    return a.answer == Answer::Sat;
}

TEST(PreSolver, ModelsHoldWhenApplied) {
    std::mt19937 rng(1712);
    std::vector<UV> xs = {mkUV("x", {1}), mkUV("x", {2}), mkUV("y")};
    for (int round = 0; round < 10; ++round) {
        C c = randomFormula(rng, xs, 2);
        std::optional<std::int64_t> bound = round % 2 ? std::optional<std::int64_t>(4) : std::nullopt;
        for (Solver s : {Solver::Sindrals, Solver::Z3, Solver::Yices}) {
            SolveResult<CCodeSolving<Poly>> r = preSolveSMTLIB(bound, 20, 2, s, c);
            EXPECT_TRUE(r.trouble.empty()) << showSolver(s) << ": " << r.trouble;
            if (r.answer != Answer::Sat) continue;
            C applied = applyCSol(false, solverModel(r), c);
            EXPECT_TRUE(getVars(applied).empty() || r.model->size() < xs.size()) << support::show(applied);
            if (getVars(applied).empty()) {
                EXPECT_TRUE(holdsByZ3(applied)) << showSolver(s) << " round " << round << ": " << support::show(c);
            }
        }
    }
}

}  // namespace
}  // namespace constraint
