// The texts of a model: sort domains as sets of integers or polytopes, and the interpretation
// sections with their pieces, symbols, vectors and normalised conditions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarm/Constraint/Output/ModelText.hpp"
#include "support/Fatal.hpp"

namespace quarm::output {
namespace {

using C = CCode<Poly>;
using constraint::mkUV;
using constraint::nat;
using constraint::var;

const UV x = mkUV("x", {1});
const UV y = mkUV("x", {2});
Poly X() { return var(x); }
Poly k(std::int64_t n) { return nat(n); }
Poly times(std::int64_t n, const Poly& p) { return k(n) * p; }

std::string line(const C& domain, std::vector<UV> vars = {x}) { return pPrintDomainPair(false, {}, "s", vars, domain); }

TEST(DomainLines, IntervalsAndTheirSets) {
    struct Case {
        C domain;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {C::CGeq(X(), k(0)), "s: |N"},
        {C::CGeq(X(), k(2)), "s: |N \\ {0, 1}"},
        {C::CGeq(X(), k(-2)), "s: |N U {-2, -1}"},
        {C::CGeq(times(-1, X()), k(0)), "s: -|N"},
        {C::CGeq(times(-1, X()), k(-2)), "s: -|N U {1, 2}"},
        {C::CGeq(times(-1, X()), k(2)), "s: -|N \\ {-1, 0}"},
        {C::CAnd(C::CGeq(X(), k(1)), C::CGeq(times(-1, X()), k(-3))), "s: {1 , 2 , 3}"},
        {C::CAnd(C::CGeq(X(), k(3)), C::CGeq(times(-1, X()), k(-1))), "s: {}"},
        {C::CAnd(C::CGeq(times(0, X()), k(1)), C::CGeq(X(), k(5))), "s: {}"},
        {C::CGeq(times(0, X()), k(0)), "s: |Z"},
        // Rounding towards the inside of the interval.
        {C::CGeq(times(2, X()), k(3)), "s: |N \\ {0, 1}"},
        {C::CGeq(times(-2, X()), k(-3)), "s: -|N U {1}"},
        {C::CGeq(times(2, X()), k(-3)), "s: |N U {-1}"},
        // Built-in Bool: x >= 0 and -x >= -1.
        {C::CAnd(C::CGeq(X(), k(0)), C::CGeq(times(-1, X()), k(-1))), "s: {0 , 1}"},
        // An open coefficient is no number: the polytope form.
        {C::CGeq(var(mkUV("a")) * X(), k(0)), "s: {x_1 | x_1 in |Z /\\ (a.x_1 >= 0)}"},
    };
    for (const auto& c : cases) EXPECT_EQ(line(c.domain), c.expected) << constraint::render(c.domain);
    EXPECT_EQ(line(C::CAnd(C::CGeq(X(), k(0)), C::CGeq(var(y), k(0))), {x, y}),
              "s: {[x_1 ; x_2] | x_1, x_2 in |Z /\\ ((x_1 >= 0) /\\ (x_2 >= 0))}");
}

TEST(DomainLines, ModelValuesAndSortsInUse) {
    // a = 3 from the model: 3 x >= 3.
    constraint::SolverModel model({{mkUV("a"), {constraint::Value::I(3), 1}}});
    EXPECT_EQ(pPrintDomainPair(false, model, "s", {x}, C::CGeq(var(mkUV("a")) * X(), k(3))), "s: |N \\ {0}");
}

Symbol sym(std::int64_t id, std::string name, std::int64_t arity) {
    return Symbol{trs::IdFAvC<trs::IdFCS<trs::IdFTRS>>{trs::IdFCS<trs::IdFTRS>{trs::toFTRS(id, std::move(name), arity), {}}, trs::AvC::E0}, {}};
}

TEST(InterpretationSections, PiecesSymbolsAndSelection) {
    Symbol c = sym(0, "c", 0), f = sym(1, "f", 1), plus = sym(2, "_+_", 2), p = sym(3, "p", 1);
    Decl d{{}, trs::Sort{0, "S", {}}, {}};
    FunInterp ci{{}, {{C::CTrue(), {k(2)}}}};
    FunInterp fi{{{x}}, {{C::CAnd(C::CGeq(X() - k(2), k(0)), C::CGr(X(), k(7))), {X() + k(1)}}, {C::CTrue(), {k(0), X()}}}};
    FunInterp plusi{{{x}, {y}}, {{C::CTrue(), {X() + var(y)}}}};
    std::vector<std::pair<Key, FunInterp>> entries = {{{c, d}, ci}, {{f, d}, fi}, {{plus, d}, plusi}};
    EXPECT_EQ(showInterpretations({c, f, plus}, entries),
              "|[c]| = 2\n"
              "|[f(x_1)]| = \n"
              "  1 + x_1  if ((x_1 >= 2) /\\ (x_1 > 7))\n"
              "  [0 ; x_1]  otherwise\n"
              "|[ x_1 + x_2]| = x_1 + x_2");
    // Guards in first-match form: the piece's own rows, then the negations of the earlier pieces'
    // rows, which the order of the lines already says. Every own row is shown: the first alone
    // would make the piece apply where the model's does not.
    const C r1 = C::CAnd(C::CGeq(X() - k(2), k(0)), C::CGeq(k(9) - X(), k(0)));  // 2 <= x_1 <= 9
    const C r2 = C::CAnd(C::CGeq(X() - k(1), k(0)), C::CGeq(k(4) - X(), k(0)));  // 1 <= x_1 <= 4
    FunInterp three{{{x}},
                    {{C::CAnd(r1, C::CTrue()), {X()}},
                     {C::CAnd(r2, C::CAnd(C::CTrue(), C::CNot(r1))), {k(1)}},
                     {C::CAnd(C::CTrue(), C::CAnd(C::CAnd(C::CTrue(), C::CNot(r1)), C::CNot(r2))), {k(0)}}}};
    EXPECT_EQ(showInterpretations({f}, {{{f, d}, three}}),
              "|[f(x_1)]| = \n"
              "  x_1  if ((x_1 >= 2) /\\ (9 >= x_1))\n"
              "  1  if ((x_1 >= 1) /\\ (4 >= x_1))\n"
              "  0  otherwise");
    EXPECT_EQ(showInterpretations({}, entries), "Empty.\n");
    EXPECT_EQ(showInterpretations({c}, entries), "|[c]| = 2");
    // A mixfix name with words between the holes, and one with fewer holes than arguments.
    Symbol ite = sym(4, "if_then_fi", 2), half = sym(5, "_!", 2);
    FunInterp twoArgs{{{x}, {y}}, {{C::CTrue(), {X()}}}};
    EXPECT_EQ(showInterpretations({ite, half}, {{{ite, d}, twoArgs}, {{half, d}, twoArgs}}), "|[if x_1 then x_2 fi]| = x_1\n|[ x_1 !(x_2)]| = x_1");

    PredInterp one{{{x}}, {{C::CTrue(), C::CGeq(X(), k(1))}}};
    PredInterp two{{{x}}, {{C::CGeq(X(), k(0)), C::CGr(X(), k(1))}, {C::CGr(k(0), X()), C::CFalse()}}};
    Decl other{{}, trs::Sort{1, "T", {}}, {}};
    EXPECT_EQ(showPInterpretations({{p, d}}, {{{p, d}, one}}), "p(x_1) <=> (x_1 >= 1)");
    EXPECT_EQ(showPInterpretations({{p, d}}, {{{p, d}, two}}), "p(x_1) <=> \n  (x_1 > 1)  if (x_1 >= 0)\n  false  if (0 > x_1)");
    EXPECT_EQ(showPInterpretations({{p, other}}, {{{p, d}, one}}), "Empty.\n");
}

TEST(InterpretationSections, NormalFormsOfConditions) {
    // Every monomial ends up positive on one side; nothing cancels between the sides.
    EXPECT_EQ(constraint::render(reOrder(C::CGeq(X() - k(2), k(0)))), "(x_1 >= 2)");
    EXPECT_EQ(constraint::render(reOrder(C::CGeq(X() - k(2), X()))), "(x_1 >= 2 + x_1)");
    EXPECT_EQ(constraint::render(reOrder(C::COr(C::CFalse(), C::CGr(k(0) - X(), k(0))))), "(0 > x_1)");
    EXPECT_EQ(constraint::render(reOrder(C::CNot(C::CNot(C::CGeq(X(), k(1)))))), "(x_1 >= 1)");
    EXPECT_EQ(support::fatalMessage([] { reOrder(C::CForAll({x}, C::CTrue())); }),
              "Error (Constraint.CCodePolyGenConstraint): A quantified constraint cannot be printed as a condition.");
}

// A conjunct without variables (a row whose coefficients the model set to 0) is left out only
// when it holds: one that fails makes the conjunction false. Printing the other rows alone showed
// a relation the model does not have, and the property could fail in the printed model.
TEST(InterpretationSections, ConjunctsWithoutVariables) {
    const C row = C::CGeq(k(1) + var(y) - X(), k(0));  // 1 + y - x >= 0
    struct Case {
        std::string name;
        C formula;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a failing row first", C::CAnd(C::CGeq(k(-1), k(0)), row), "false"},
        {"a failing row last", C::CAnd(row, C::CGeq(k(0), k(1))), "false"},
        {"a failing strict row", C::CAnd(C::CGr(k(0), k(0)), row), "false"},
        {"a failing equation", C::CAnd(row, C::CEq(k(2), k(1))), "false"},
        {"false itself", C::CAnd(row, C::CFalse()), "false"},
        {"a holding row first", C::CAnd(C::CGeq(k(1), k(0)), row), "(1 + x_2 >= x_1)"},
        {"a holding row last", C::CAnd(row, C::CGeq(k(0), k(0))), "(1 + x_2 >= x_1)"},
        {"rows written with cancelling monomials", C::CAnd(C::CGeq(k(1) - k(1), k(1)), row), "false"},
        {"a failing row under a holding one", C::CAnd(C::CGeq(k(1), k(0)), C::CGeq(k(-1), k(0))), "false"},
        {"two holding rows", C::CAnd(C::CGeq(k(2), k(0)), C::CGeq(k(1), k(0))), "(2 >= 0)"},
        {"a failing row in a longer conjunction", C::CAnd(C::CAnd(row, C::CGeq(k(-1), k(0))), C::CGeq(X(), k(0))),
         "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(constraint::render(reOrder(c.formula)), c.expected) << c.name;


    // In a predicate entry and in a piece condition.
    Symbol p = sym(3, "p", 2);
    Decl d{{}, trs::Sort{0, "S", {}}, {}};
    PredInterp empty{{{x}, {y}}, {{C::CTrue(), C::CAnd(C::CGeq(k(-1), k(0)), row)}}};
    EXPECT_EQ(showPInterpretations({{p, d}}, {{{p, d}, empty}}), "p(x_1,x_2) <=> false");
    PredInterp guarded{{{x}, {y}}, {{C::CAnd(row, C::CGeq(k(0), k(1))), row}, {C::CGeq(X(), k(0)), row}}};
    EXPECT_EQ(showPInterpretations({{p, d}}, {{{p, d}, guarded}}),
              "p(x_1,x_2) <=> \n  (1 + x_2 >= x_1)  if false\n  (1 + x_2 >= x_1)  if (x_1 >= 0)");
}

}  // namespace
}  // namespace quarm::output
