// The constraint-set generator: conversion to printable constraints, the record's lazy groups,
// the switches, and the numbering of Farkas multipliers across groups.

#include <gtest/gtest.h>

#include <regex>
#include <stop_token>

#include "Fixtures.hpp"
#include "quarm/Constraint/CCodeGenConstraint.hpp"
#include "support/Stop.hpp"

namespace quarmtest {
namespace {

using namespace quarm;
using constraint::PCode;
using constraint::Poly;

TEST(Printable, ConstraintsKeepTheirShapeAndCompareWithZero) {
    const auto x = constraint::mkUV("x"), y = constraint::mkUV("y");
    const PCons cx = PCons::CGeq(PCode::PVar(x), PCode::PNat(0));
    const PolyCons px = PolyCons::CGeq(constraint::var(x), constraint::nat(0));
    struct Case {
        std::string name;
        PCons in;
        PolyCons want;
    };
    const Case cases[] = {
        {"and true c", PCons::CAnd(PCons::CTrue(), cx), px},
        {"and c true", PCons::CAnd(cx, PCons::CTrue()), px},
        {"and c false", PCons::CAnd(cx, PCons::CFalse()), PolyCons::CFalse()},
        {"or c true", PCons::COr(cx, PCons::CTrue()), PolyCons::CTrue()},
        {"not not c", PCons::CNot(PCons::CNot(cx)), px},
        {"not true", PCons::CNot(PCons::CTrue()), PolyCons::CFalse()},
        {"forall over true", PCons::CForAll({x}, PCons::CTrue()), PolyCons::CForAll({x}, PolyCons::CTrue())},
        {"x >= x", PCons::CGeq(PCode::PVar(x), PCode::PVar(x)), PolyCons::CGeq(constraint::nat(0), constraint::nat(0))},
        {"0 >= x", PCons::CGeq(PCode::PNat(0), PCode::PVar(x)), PolyCons::CGeq(constraint::negate(constraint::var(x)), constraint::nat(0))},
        {"2 > 3", PCons::CGr(PCode::PNat(2), PCode::PNat(3)), PolyCons::CGr(constraint::nat(-1), constraint::nat(0))},
        {"x + y = y + x", PCons::CEq(PCode::PAdd(PCode::PVar(x), PCode::PVar(y)), PCode::PAdd(PCode::PVar(y), PCode::PVar(x))),
         PolyCons::CEq(constraint::nat(0), constraint::nat(0))},
        {"x >= -y", PCons::CGeq(PCode::PVar(x), PCode::PNeg(PCode::PVar(y))),
         PolyCons::CGeq(constraint::simplify(constraint::var(x) + constraint::var(y)), constraint::nat(0))},
    };
    for (const auto& c : cases) EXPECT_EQ(toPrintableConstraint(c.in), c.want) << c.name;
    EXPECT_EQ(deltaCs<PolyLang>(), PolyCons::CEq(constraint::var(constraint::delta()), constraint::nat(1)));
}

// Nat, S (bounded from below) below T; c : -> S, f : S -> S; the property f(c) >= c.
struct Record {
    Sort boolS = sort(0, "Bool"), nat = sort(1, "Nat"), s = sort(2, "S", {trs::ExtraPropertySort::BoundedFromBelow()}),
         t = sort(3, "T"), lonely = sort(4, "Lonely");
    Sym c = symbol(10, "c", 0, {decl({}, s)});
    Sym f = symbol(11, "f", 1, {decl({s}, s)});
    Sym ge = symbol(12, "_>=_", 2, {decl({t, t}, boolS)});
    Sym step = symbol(13, "_->_", 2, {decl({t, t}, boolS)});
    Sym star = symbol(14, "_->*_", 2, {decl({t, t}, boolS)});
    VarT x = variable(1, "x", s);
    GenSystem system;
    Interpretation st = settings();
    std::set<Sort> withDomain;  // The sorts given a convex domain.

    Record() {
        system.ostrsprev.ctrsSignature.defined = {f};
        system.ostrsprev.ctrsSignature.constructors = {c, ge, step, star};
        system.ostrsprev.ctrsVariables = {x};
        system.ostrsprev.ctrsRules = {trs::CRule<Term>{{F(f, {V(x)}), V(x)}, {}}};
        system.ossignature = {{boolS, nat, s, t, lonely}, graph(5, {{3, 2}})};
        withDomain = {boolS, nat, s, t};
    }
    CCodeGenConstraint build(std::vector<GenFormula> property) const {
        const auto& sorts = getOSSorts(system);
        const auto table = sortDomainTable(st, sorts);
        const auto top = getOSTopSorts(system);
        auto funs = polyIntSig<PCodeLang>(table, st, interpretedSymbols(system, st));
        auto preds = polyIntPred<PCodeLang>(support::Lazy<RelationType>::ready(RelationType::GR),
                                            support::Lazy<RelationType>::ready(RelationType::GRE), table,
                                            std::vector<Sort>(top.begin(), top.end()), st, predicateSymbols(system));
        return initConstraint(system, property, st, table, convexDomainMap<PCodeLang>(table, withDomain), funs, preds);
    }
};

std::vector<std::int64_t> multipliers(const std::string& text) {
    std::vector<std::int64_t> out;
    static const std::regex lambda(R"(lambda_(\d+))");
    std::set<std::int64_t> seen;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), lambda); it != std::sregex_iterator(); ++it)
        seen.insert(std::stoll((*it)[1]));
    return {seen.begin(), seen.end()};
}

TEST(GenConstraint, MultipliersAreNumberedOnceAcrossTheGroups) {
    Record rec;
    rec.st.replRules = true;
    const auto r = rec.build({GenFormula::GreaterEq(F(rec.f, {V(rec.x)}), V(rec.x))});
    const std::string all = constraint::render(getConstraint(r));
    const auto used = multipliers(all);
    ASSERT_FALSE(used.empty()) << all;
    for (std::size_t i = 0; i < used.size(); ++i) EXPECT_EQ(used[i], static_cast<std::int64_t>(i) + 1) << all;
    // The goal is eliminated last: its multipliers follow every other group's.
    const auto goal = multipliers(constraint::render(r.goalCs.get()));
    const auto replacement = multipliers(constraint::render(r.replacementCs.get()));
    ASSERT_FALSE(goal.empty());
    ASSERT_FALSE(replacement.empty());
    EXPECT_EQ(goal.back(), used.back());
    EXPECT_LT(replacement.back(), goal.front());
    // The bounded-from-below group is eliminated first: its multipliers start at 1.
    EXPECT_NE(constraint::render(r.boundedfromBelowCs.get()).find("alpha"), std::string::npos);
    // The same input numbers the same way.
    EXPECT_EQ(constraint::render(getConstraint(rec.build({GenFormula::GreaterEq(F(rec.f, {V(rec.x)}), V(rec.x))}))), all);
    // Without the replacement group the goal's multipliers move down.
    Record without;
    const auto r2 = without.build({GenFormula::GreaterEq(F(rec.f, {V(rec.x)}), V(rec.x))});
    EXPECT_EQ(r2.replacementCs.get(), PCons::CTrue());
    EXPECT_LT(multipliers(constraint::render(r2.goalCs.get())).back(), goal.back());
}

TEST(GenConstraint, GroupsAreComputedWhenFirstRead) {
    Record rec;
    const auto r = rec.build({GenFormula::GreaterEq(F(rec.f, {F(rec.c)}), F(rec.c))});
    EXPECT_FALSE(r.nonEmptynessCs.isEvaluated());
    EXPECT_NO_THROW(getConstraint(r));
    // Non-emptiness is outside genCs; its error shows only when it is read.
    EXPECT_FALSE(r.nonEmptynessCs.isEvaluated());
    EXPECT_EQ(support::fatalMessage([&] { r.nonEmptynessCs.get(); }),
              "Error (Constraints.Interpretations): There is no convex domain for sort Lonely.");
    // Switched-off groups are CTrue; with the switch on a missing relation surfaces on reading.
    for (const auto* g : {&r.reflexivityCs, &r.transitivityCs, &r.congruenceCs, &r.replacementCs, &r.wellFoundedCs})
        EXPECT_EQ(g->get(), PCons::CTrue());
    Record refl;
    refl.st.reflRules = true;
    refl.system.ostrsprev.ctrsSignature.constructors = {refl.c, refl.ge, refl.step};
    const auto rr = refl.build({GenFormula::FTrue()});
    EXPECT_EQ(support::fatalMessage([&] { rr.reflexivityCs.get(); }),
              "Error (Constraint.Interpretations): Predicate symbol \"_->*_\" cannot be found.");
    EXPECT_NO_THROW(rr.algebraicityCs.get());
    // The property is the left-nested conjunction of its formulas.
    const auto three = rec.build({GenFormula::FTrue(), GenFormula::FFalse(), GenFormula::FTrue()});
    EXPECT_EQ(fol::userFormText(getProperty(three)), "true /\\ false /\\ true");
    EXPECT_EQ(getProperty(three).kind(), fol::FormulaKind::And);
    EXPECT_EQ(getProperty(three).left().kind(), fol::FormulaKind::And);
}

// quarm's limit on its own phases asks their work to stop: each group that has entries, the
// eliminated groups and the whole constraint then end with support::Stopped at their next entry,
// symbol or clause. A stopped read leaves the record as it was: read again without the stop, the
// constraint is the one a fresh record gives.
TEST(GenConstraint, WorkAskedToStopEndsWithStopped) {
    Record rec;
    rec.st.replRules = true;
    const GenFormula property = GenFormula::GreaterEq(F(rec.f, {V(rec.x)}), V(rec.x));
    const auto r = rec.build({property});
    struct Case {
        std::string name;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"bounded from below", [&] { r.boundedfromBelowCs.get(); }},
        {"subsort compatibility", [&] { r.subsortCompatibilityCs.get(); }},
        {"algebraicity", [&] { r.algebraicityCs.get(); }},
        {"replacement", [&] { r.replacementCs.get(); }},
        {"goal", [&] { r.goalCs.get(); }},
        {"the whole constraint", [&] { getConstraint(r); }},
    };
    std::stop_source asked;
    asked.request_stop();
    {
        support::StopScope stopped(asked.get_token());
        for (const Case& c : cases) EXPECT_THROW(c.read(), support::Stopped) << c.name;
    }
    EXPECT_EQ(getConstraint(r), getConstraint(rec.build({property})));
}

}  // namespace
}  // namespace quarmtest
