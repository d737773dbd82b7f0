// The solving entry over the formula tree: the bounded formula, refused
// versions, and models checked by an independent solver: the model is applied to the formula
// and z3 decides the closed formula that remains.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "constraint/Formula/PreSolver.hpp"
#include "constraint/Solver/Tarvik.hpp"
#include "constraint/Formula/ZPolynomials.hpp"
#include "support/TempFile.hpp"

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
    SolverAnswer a = run(Solver::Z3, {smtLib2Script(Solver::Z3, 0, showCSMT1(closed, std::vector<UV>{})), 2}, 20).answer;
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

// The tarvik route over the formula tree: the real tarvik and the solver scripts beside it on
// constraints over Poly and PCode. Every model is applied to the formula and the closed formula
// left is decided by z3; the unsatisfiable ones and those tarvik cannot read give no model.
TEST(PreSolver, TarvikRoute) {
    UV x = mkUV("x"), y = mkUV("y", {1});
    PCode px = PCode::PVar(x), py = PCode::PVar(y);
    using CP = CCode<PCode>;
    struct Case {
        std::string_view            name;
        C                           poly;     // Solved, or the oracle's form of pcode.
        std::optional<CP>           pcode;    // Solved when given.
        std::optional<std::int64_t> bound;
        Answer                      answer;
        std::string_view            trouble;  // Part of it.
    };
    const Case cases[] = {
        {"product above a constant", and_(C::CGr(var(x) * var(y), nat(3)), C::CGeq(var(y), var(x))), std::nullopt, 2, Answer::Sat, ""},
        {"negative values", and_(C::CGr(nat(0), var(x) + var(y)), C::CEq(var(x) * var(x), nat(4))), std::nullopt, 3, Answer::Sat, ""},
        {"multiplied out", C::CEq((var(x) + nat(1)) * (var(y) - var(x)), nat(-4)),
         CP::CEq(PCode::PMul(PCode::PAdd(px, PCode::PNat(1)), PCode::PAdd(py, PCode::PNeg(px))), PCode::PNat(-4)), 2, Answer::Sat, ""},
        {"square equal to two", C::CEq(var(x) * var(x), nat(2)), std::nullopt, 3, Answer::Unknown, ""},
        {"outside the bound", C::CGr(var(x), nat(3)), std::nullopt, 3, Answer::Unknown, ""},
        {"false conjunct", and_(C::CGr(var(x), nat(0)), C::CFalse()), std::nullopt, 2, Answer::Unsat, ""},
        {"nothing to solve", C::CTrue(), std::nullopt, 2, Answer::Sat, ""},
        {"no bound", C::CGr(var(x), nat(0)), std::nullopt, std::nullopt, Answer::Unknown, "no bound"},
        {"bound too large", C::CGr(var(x), nat(0)), std::nullopt, largestTarvikBound + 1, Answer::Unknown, "command line"},
        {"disjunction", C::COr(C::CGr(var(x), nat(0)), C::CGr(var(y), nat(0))), std::nullopt, 2, Answer::Unknown, "disjunction"},
        {"negation", C::CNot(C::CGeq(var(x), nat(0))), std::nullopt, 2, Answer::Unknown, "negation"},
        {"quantifier", C::CForAll({x}, C::CGeq(var(x) * var(x), nat(0))), std::nullopt, 2, Answer::Unknown, "quantifier"},
        {"quotient", C::CGeq(div(var(x), nat(2)), nat(1)), std::nullopt, 2, Answer::Unknown, "quotient"},
        {"pcode quotient", C::CGeq(div(var(x), nat(2)), nat(1)), CP::CGeq(PCode::PDiv(px, PCode::PNat(2)), PCode::PNat(1)), 2,
         Answer::Unknown, "quotient"},
    };
    forgetRememberedRuns();
    for (const Case& k : cases) {
      // The tarvik route is taken whatever the version (an identical second call is answered
      // from the first).
      for (int version : {1, 2}) {
        SolveResult<CCodeSolving<Poly>> r;
        if (k.pcode) {
            SolveResult<CCodeSolving<PCode>> p = solveTARVIK(k.bound, 20, *k.pcode);
            r = {p.answer, p.model, p.trouble};
        } else {
            r = preSolveSMTLIB(k.bound, 20, version, Solver::TARVIK, k.poly);
        }
        Answer answer = r.answer;
        std::string trouble = r.trouble;
        EXPECT_EQ(r.model.has_value(), r.answer == Answer::Sat) << k.name;
        if (r.model && !getVars(k.poly).empty()) {
            C applied = applyCSol(false, solverModel(r), k.poly);
            EXPECT_TRUE(getVars(applied).empty()) << k.name << ": " << support::show(applied);
            EXPECT_TRUE(holdsByZ3(applied)) << k.name;
        }
        EXPECT_EQ(answer, k.answer) << k.name << ": " << trouble;
        EXPECT_NE(trouble.find(k.trouble), std::string::npos) << k.name << ": " << trouble;
      }
    }
}

// tarvik's input text, and its answers from a stand-in: values that do not satisfy the formula,
// that lie outside the domain or that are fractions are no model.
TEST(PreSolver, TarvikTextAndAnswersChecked) {
    UV x = mkUV("x"), y = mkUV("y");
    C c = and_(C::CGr(nat(2) * var(x) * var(y), nat(3)), C::CEq(var(x), var(y) - var(y)));
    TarvikInput in = tarvikInput(c);
    ASSERT_TRUE(in.refused.empty()) << in.refused;
    EXPECT_EQ(showTarvikInput(in.rows, {x, y}), "-3 + 2.v0.v1 > 0;\n1.v0 = 0");
    EXPECT_EQ(tarvikDomainArgs(tarvikBoundDomain(2)), (std::vector<std::string>{"1", "-2", "-1", "0", "1", "2"}));

    support::TempDir dir("faketarvik");
    std::ofstream(dir.file("tarvik")) << "#!/bin/sh\ncat \"$(dirname \"$0\")/answer\"\n";
    ::chmod(dir.file("tarvik").c_str(), 0700);
    const char* old = std::getenv("PATH");
    std::string oldPath = old ? old : "";
    ::setenv("PATH", (dir.path() + ":" + oldPath).c_str(), 1);
    C d = C::CGr(var(x) * var(y), nat(1));
    struct Case {
        std::string_view name, answer;
        Answer           expected;
        std::string_view trouble;
    };
    const Case cases[] = {
        {"holds", "+SOLUTION:\n+v0=2\n+v1=1\n-\n", Answer::Sat, ""},
        {"does not hold", "+SOLUTION:\n+v0=1\n+v1=1\n-\n", Answer::Unknown, "do not satisfy comparison 1"},
        {"missing value", "+SOLUTION:\n+v0=2\n-\n", Answer::Unknown, "no value to y"},
        {"outside the domain", "+SOLUTION:\n+v0=3\n+v1=1\n-\n", Answer::Unknown, "outside the integers -2..2"},
        {"a fraction", "+SOLUTION:\n+v0=3/2\n+v1=1\n-\n", Answer::Unknown, "outside the integers"},
        {"undeclared name", "+SOLUTION:\n+v7=1\n-\n", Answer::Unknown, "did not declare"},
        {"no solution", "+NO Solution:\n", Answer::Unknown, ""},
        {"broken", "+SOLUTION:\n+v0=\n", Answer::Unknown, "callToTARVIK'"},
    };
    for (const Case& k : cases) {
        std::ofstream(dir.file("answer")) << k.answer;
        forgetRememberedRuns();
        SolveResult<CCodeSolving<Poly>> r = preSolveSMTLIB(2, 10, 2, Solver::TARVIK, d);
        EXPECT_EQ(r.answer, k.expected) << k.name << ": " << r.trouble;
        EXPECT_EQ(r.model.has_value(), k.expected == Answer::Sat) << k.name;
        EXPECT_NE(r.trouble.find(k.trouble), std::string::npos) << k.name << ": " << r.trouble;
    }
    forgetRememberedRuns();
    ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace constraint
