// The generator over signed-monomial polynomials: the property conjunction, switched-off groups,
// quantifiers kept in the goal and in genCs, and the normal form of comparisons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarm/Constraint/Output/GenConstraintText.hpp"
#include "quarm/Constraint/PolyGenConstraint.hpp"
#include "quarm/Parser/Module/ModuleTheory.hpp"
#include "quarm/Parser/PROP/TRS/Parser.hpp"

namespace quarm {
namespace {

// One flag drives four rule groups at once, so a test can compare all of them off with all of them
// on. The well-founded group is not switched here, which is why it is expected to stay true in
// both cases.
Interpretation settings(bool on) {
    Interpretation s;
    s.iRelations = {{Relation::Arrow, RelationType::GR}, {Relation::ArrowStar, RelationType::GRE}};
    s.iDomain = InterpDomain{1, 2, 1, 1, 1, 1, std::nullopt, std::nullopt};
    s.reflRules = s.tranRules = s.congRules = s.replRules = on;
    return s;
}

// Sort domains come first, and the convex domains, functions and predicates are all built from
// that one table, so their dimensions agree. A module or property that does not parse ends the
// build with an exception from std::get.
CCodePolyGenConstraint build(const std::vector<std::string>& properties, bool on) {
    auto th = theoryOf(std::get<MProblem>(maude::parseMAUDE(false, "mod M is sort A . op a : -> A . op f : A -> A . var X : A . rl f(X) => X . endm")));
    std::vector<GenFormula> fs;
    for (const auto& p : properties) fs.push_back(std::get<prop::PropFormula>(prop::propToFormula(th, p)));
    auto st = settings(on);
    auto table = sortDomainTable(st, getOSSorts(th));
    auto top = getOSTopSorts(th);
    // Predicates are left out because polyIntPred interprets them from their own set; in funs they
    // would also be interpreted as functions.
    std::set<GenSymbol> funs;
    for (const auto& f : functionSymbols(th))
        if (!predicateSymbols(th).count(f)) funs.insert(f);
    auto preds = polyIntPred<PolyLang>(support::Lazy<RelationType>::ready(RelationType::GR), support::Lazy<RelationType>::ready(RelationType::GRE),
                                       table, std::vector<trs::Sort>(top.begin(), top.end()), st, predicateSymbols(th));
    return initPolyConstraint(th, fs, st, table, convexDomainMap<PolyLang>(table, getOSSorts(th)), polyIntSig<PolyLang>(table, st, funs), preds);
}

// Descends through the connectives and stops at the first quantifier; comparisons and constants
// reach the default branch and count as false.
bool hasForAll(const PolyCons& c) {
    using K = PolyCons::Kind;
    switch (c.kind()) {
    case K::CForAll: return true;
    case K::CNot: return hasForAll(c.operand());
    case K::CAnd:
    case K::COr: return hasForAll(c.left()) || hasForAll(c.right());
    default: return false;
    }
}

TEST(PolyGenConstraint, GroupsAndQuantifiers) {
    auto r = build({"f(x:A) -> x:A", "a ->* a", "f(a) ->* a"}, false);
    // ((f(x) -> x /\ a ->* a) /\ f(a) ->* a), nested to the left.
    ASSERT_EQ(r.property.kind(), fol::FormulaKind::And);
    EXPECT_EQ(r.property.left().kind(), fol::FormulaKind::And);
    EXPECT_EQ(r.property.left().left().kind(), fol::FormulaKind::Rewrite);
    EXPECT_EQ(r.property.right().kind(), fol::FormulaKind::RewriteStar);
    for (const auto* g : {&r.reflexivityCs, &r.transitivityCs, &r.congruenceCs, &r.replacementCs, &r.wellFoundedCs})
        EXPECT_EQ(g->get(), PolyCons::CTrue());
    // Of the three properties only the first has a variable, x. The quantifier must survive both
    // in the goal and in the combined constraint.
    EXPECT_TRUE(hasForAll(r.goalCs.get()));
    EXPECT_TRUE(hasForAll(r.genCs.get()));
    auto on = build({"a ->* a"}, true);
    EXPECT_NE(on.replacementCs.get(), PolyCons::CTrue());
    EXPECT_NE(on.reflexivityCs.get(), PolyCons::CTrue());
    EXPECT_EQ(on.wellFoundedCs.get(), PolyCons::CTrue());
    // The user form has the sections of the generator record.
    std::string text = support::render(pPrint(on));
    // The title takes 21 characters, the two line breaks 2 and the section name with its colon 7,
    // hence 30.
    EXPECT_EQ(text.substr(0, 30), "Generated Constraint:\n\nSystem:");
    EXPECT_NE(text.find("\n\nSort Domain:\nBool = (1,2)\nA = (1,2)\n\nConvex Domain:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\nReplacement:\n"), std::string::npos);
}

TEST(PolyGenConstraint, ComparisonsAgainstZero) {
    using constraint::mkUV;
    using constraint::nat;
    using constraint::var;
    auto x = var(mkUV("x")), y = var(mkUV("y"));
    EXPECT_EQ(constraint::render(normalizePolyConstraint(PolyCons::CGeq(x, y))), "(x - y >= 0)");
    // x cancels, so x + 1 > x leaves 1 > 0; a comparison of constants is kept and not folded to
    // CTrue.
    EXPECT_EQ(constraint::render(normalizePolyConstraint(PolyCons::CGr(x + nat(1), x))), "(1 > 0)");
    EXPECT_EQ(normalizePolyConstraint(PolyCons::CAnd(PolyCons::CTrue(), PolyCons::CNot(PolyCons::CFalse()))), PolyCons::CTrue());
    // x = x becomes 0 = 0, and the quantifier stays although its variable has gone from the body.
    auto q = normalizePolyConstraint(PolyCons::CForAll({mkUV("x")}, PolyCons::CEq(x, x)));
    EXPECT_EQ(q.kind(), PolyCons::Kind::CForAll);
    EXPECT_EQ(constraint::render(q.body()), "(0 = 0)");
}

}  // namespace
}  // namespace quarm
