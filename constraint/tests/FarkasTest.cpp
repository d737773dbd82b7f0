// Farkas elimination checked with z3: for random clauses "for all x, y: premises imply a
// conclusion" over open coefficients, every model z3 finds for the eliminated constraint makes
// the universally quantified statement valid (z3 finds no counterexample). Also the worked rows
// of the signed-monomial and expression-tree row extraction, and the error texts.

#include <gtest/gtest.h>
#include <z3++.h>

#include <random>
#include <stop_token>

#include "constraint/Formula/CCodeConstraints.hpp"
#include "support/Fatal.hpp"
#include "support/Stop.hpp"

namespace constraint {
namespace {

using C = CCode<PCode>;

z3::expr toZ3(z3::context& z, const PCode& p) {
    switch (p.kind()) {
    case PCode::Kind::PVar: return z.int_const(render(p.var()).c_str());
    case PCode::Kind::PNat: return z.int_val(p.value());
    case PCode::Kind::PNeg: return -toZ3(z, p.operand());
    case PCode::Kind::PAdd: return toZ3(z, p.left()) + toZ3(z, p.right());
    case PCode::Kind::PMul: return toZ3(z, p.left()) * toZ3(z, p.right());
    case PCode::Kind::PDiv: break;
    }
    ADD_FAILURE() << "division in a test formula";
    return z.int_val(0);
}

z3::expr toZ3(z3::context& z, const C& c) {
    switch (c.kind()) {
    case C::Kind::CTrue: return z.bool_val(true);
    case C::Kind::CFalse: return z.bool_val(false);
    case C::Kind::CNot: return !toZ3(z, c.operand());
    case C::Kind::CAnd: return toZ3(z, c.left()) && toZ3(z, c.right());
    case C::Kind::COr: return toZ3(z, c.left()) || toZ3(z, c.right());
    case C::Kind::CForAll: return toZ3(z, c.body());  // Free variables stand for "every value" below.
    case C::Kind::CGeq: return toZ3(z, c.lhs()) >= toZ3(z, c.rhs());
    case C::Kind::CGr: return toZ3(z, c.lhs()) > toZ3(z, c.rhs());
    case C::Kind::CEq: return toZ3(z, c.lhs()) == toZ3(z, c.rhs());
    }
    return z.bool_val(false);
}

const UV x = mkUV("x"), y = mkUV("y");
const std::vector<UV> open = {mkUV("a", {0}), mkUV("a", {1}), mkUV("a", {2}), mkUV("a", {3})};

PCode V(const UV& u) { return PCode::PVar(u); }
PCode N(std::int64_t n) { return PCode::PNat(n); }

// A linear term in x and y whose coefficients are small constants or open coefficients.
PCode randomLinear(std::mt19937& g) {
    auto coefficient = [&]() -> PCode {
        if (g() % 2) return V(open[g() % open.size()]);
        return N(static_cast<std::int64_t>(g() % 5) - 2);
    };
    PCode t = coefficient();
    for (const UV& q : {x, y})
        if (g() % 3) t = PCode::PAdd(t, PCode::PMul(coefficient(), V(q)));
    return t;
}

C randomComparison(std::mt19937& g, bool strictAllowed) {
    if (strictAllowed && g() % 3 == 0) return C::CGr(randomLinear(g), randomLinear(g));
    return C::CGeq(randomLinear(g), randomLinear(g));
}

// A clause: negated comparisons (premises), then positive ones, the last non-strict.
C randomClause(std::mt19937& g) {
    std::vector<C> literals;
    for (unsigned i = g() % 3; i > 0; --i) literals.push_back(C::CNot(C::CGeq(randomLinear(g), randomLinear(g))));
    const unsigned positives = g() % 3;
    for (unsigned i = 0; i < positives; ++i) literals.push_back(randomComparison(g, i + 1 < positives));
    if (literals.empty()) literals.push_back(C::CGeq(randomLinear(g), N(0)));
    C clause = literals.front();
    for (std::size_t i = 1; i < literals.size(); ++i) clause = C::COr(clause, literals[i]);
    return clause;
}

// Eliminates the quantifiers of "for all x, y: condition implies e", asks z3 for a model of the
// result (delta = 1), writes it into the statement and asks z3 for a counterexample. Returns
// whether z3 found a model to check.
bool checkElimination(const C& condition, const C& e, std::int64_t start = 0) {
    const std::set<UV> qs{x, y};
    const C statement = addCondition(qs, condition, e);
    support::Counter counter(start);
    const C eliminated = applyFarkas_(counter, {}, statement);
    for (const UV& v : getVars(eliminated)) EXPECT_FALSE(qs.contains(v)) << render(eliminated);

    z3::context z;
    z3::solver s(z);
    s.add(toZ3(z, eliminated));
    s.add(z.int_const(render(delta()).c_str()) == 1);
    if (s.check() != z3::sat) return false;
    const z3::model m = s.get_model();
    std::vector<ModelEntry> entries;
    for (const UV& v : getVars(statement)) {
        if (qs.contains(v)) continue;
        const z3::expr value = m.eval(z.int_const(render(v).c_str()), true);
        entries.push_back({v, {Value::I(value.get_numeral_int64()), 1}});
    }
    entries.push_back({delta(), {Value::I(1), 1}});
    const C solved = applyCSol(true, SolverModel(entries), statement);
    z3::solver counterexample(z);
    counterexample.add(!toZ3(z, solved));
    EXPECT_EQ(counterexample.check(), z3::unsat)
        << "statement " << render(statement) << "\neliminated " << render(eliminated) << "\nsolved " << render(solved);
    return true;
}

TEST(Farkas, ModelsOfTheEliminationMakeTheStatementValid) {
    std::mt19937 g(42);
    const C positive = C::CAnd(C::CGeq(V(x), N(0)), C::CGeq(V(y), N(0)));
    int checked = 0;
    for (int round = 0; round < 60; ++round) {
        C e = randomClause(g);
        if (g() % 3 == 0) e = C::CAnd(e, randomClause(g));
        if (checkElimination(g() % 2 ? positive : C::CTrue(), e)) ++checked;
    }
    // A round whose elimination has no model checks nothing; with this seed 41 have one.
    EXPECT_GE(checked, 35) << "rounds of 60 checked";
}

TEST(Farkas, KnownSatisfiableStatementsAreChecked) {
    // For all x >= 0: a·x + b >= 0 (a = b = 0 serves); for all x, y >= 0: x + y >= a (a = 0).
    const C xPos = C::CGeq(V(x), N(0));
    EXPECT_TRUE(checkElimination(xPos, C::CGeq(PCode::PAdd(PCode::PMul(V(open[0]), V(x)), V(open[1])), N(0))));
    EXPECT_TRUE(checkElimination(C::CAnd(xPos, C::CGeq(V(y), N(0))), C::CGeq(PCode::PAdd(V(x), V(y)), V(open[0]))));
    // x >= a implies x + 1 >= a, the premise inside the clause.
    EXPECT_TRUE(checkElimination(C::CTrue(), C::COr(C::CNot(C::CGeq(V(x), V(open[0]))),
                                                    C::CGeq(PCode::PAdd(V(x), N(1)), V(open[0])))));
    // not (x >= a) implies a >= x + 1: a positive literal read as a premise through the margin.
    EXPECT_TRUE(checkElimination(C::CTrue(), C::COr(C::CGeq(V(x), V(open[0])),
                                                    C::CGeq(V(open[0]), PCode::PAdd(V(x), N(1))))));
}

TEST(Farkas, MultipliersAreNumberedLeftToRightInPremiseOrder) {
    const std::set<UV> qs{x};
    const C clause = C::COr(C::CNot(C::CGeq(V(x), N(0))), C::COr(C::CNot(C::CGeq(N(5), V(x))), C::CGeq(V(open[0]), V(x))));
    support::Counter counter(3);
    const C out = applyFarkas_(counter, {}, C::CAnd(C::CForAll(qs, clause), C::CForAll(qs, clause)));
    EXPECT_EQ(counter.peek(), 7);
    std::set<UV> lambdas;
    for (const UV& v : getVars(out))
        if (v.uvname == "lambda") lambdas.insert(v);
    EXPECT_EQ(lambdas, (std::set<UV>{mkUV("lambda", {3}), mkUV("lambda", {4}), mkUV("lambda", {5}), mkUV("lambda", {6})}));
}

TEST(Farkas, SingleClauseShape) {
    // For all x: x >= 0 implies a·x + b >= 0.
    const std::set<UV> qs{x};
    const C clause = C::COr(C::CNot(C::CGeq(V(x), N(0))), C::CGeq(PCode::PAdd(PCode::PMul(V(open[0]), V(x)), V(open[1])), N(0)));
    support::Counter counter(0);
    const C out = applyFarkas_(counter, {}, C::CForAll(qs, clause));
    EXPECT_EQ(render(out),
              "((((0 + (lambda_0 * (0 + 0))) >= ((0 + -(a_1)) + 0)) /\\ ((0 + (a_0 * 1)) = (0 + ((0 + 1) * "
              "lambda_0)))) /\\ (lambda_0 >= 0))");
}

// Work that is asked to stop (a caller's limit on making its constraints) ends at the next
// clause with support::Stopped; unasked, the same elimination runs.
TEST(Farkas, WorkAskedToStopEndsAtAClause) {
    const std::set<UV> qs{x};
    const C clause = C::COr(C::CNot(C::CGeq(V(x), N(0))), C::CGeq(PCode::PAdd(PCode::PMul(V(open[0]), V(x)), V(open[1])), N(0)));
    std::stop_source asked;
    asked.request_stop();
    support::Counter counter(0);
    {
        support::StopScope stopped(asked.get_token());
        EXPECT_THROW(applyFarkas_(counter, {}, C::CForAll(qs, clause)), support::Stopped);
    }
    support::Counter again(0);
    EXPECT_NE(applyFarkas_(again, {}, C::CForAll(qs, clause)), C::CForAll(qs, clause));
}

TEST(Farkas, ErrorTexts) {
    const std::set<UV> qs{x};
    struct Case { C f; std::string text; };
    const Case cases[] = {
        {C::CForAll(qs, C::CGr(V(x), N(0))),
         "Error (CCodeConstraints): Expression (x > 0) must be a greater equal expression"},
        {C::CForAll(qs, C::COr(C::CNot(C::CEq(V(x), N(0))), C::CGeq(V(x), N(0)))),
         "Error (CCodeConstraints): Expression (x = 0) must be a greater equal expression"},
    };
    for (const auto& c : cases) {
        support::Counter counter(0);
        EXPECT_EQ(support::fatalMessage([&] { applyFarkas_(counter, {}, c.f); }), c.text);
    }
}

}  // namespace
}  // namespace constraint
