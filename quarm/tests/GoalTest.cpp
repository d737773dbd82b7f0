// Term values, atoms and formulas under parametric interpretations: the shapes of the
// constraints, the order of pieces, and the errors of ill-sorted goals.

#include <gtest/gtest.h>

#include "Fixtures.hpp"

namespace quarmtest {
namespace {

using namespace quarm;

// Bool, Nat below Int, List; all of dimension 1 but S (dimension 2).
struct Theory {
    // Members are initialised in declaration order and the later ones read the earlier ones: the
    // table needs the sorts, the interpretations need the table, and ctx needs them all.
    // Reordering them would read members not yet built.
    Sort boolS = sort(0, "Bool"), nat = sort(1, "Nat"), intS = sort(2, "Int"), list = sort(3, "List"), s = sort(4, "S");
    std::set<Sort> sorts{boolS, nat, intS, list, s};
    // The edge runs from Int (2) to its subsort Nat (1), so Nat is not a top sort, and a relation
    // between two Nat terms is read at Int.
    support::Graph g = graph(5, {{2, 1}});
    std::set<Sort> top = trs::getTopSorts(sorts, g);
    Interpretation st = settings();
    // The settings give one dimension to every general sort, so S is overwritten with dimension 2
    // and one row. This must happen before cd and the tables below are computed from it.
    SortDomainTable table = [&] {
        auto t = sortDomainTable(st, sorts);
        t[s] = {2, 1};
        return t;
    }();
    ConvexDomainMap<L> cd = convexDomainMap<L>(table, sorts);
    Sym nil = symbol(10, "nil", 0, {decl({}, list)});
    // Two declarations under one name: the least sort of the argument picks between them, and the
    // choice shows in the parameter names, f11s1#1 for Nat and f11s2#2 for Int.
    Sym succ = symbol(11, "s", 1, {decl({nat}, nat), decl({intS}, intS)});
    Sym g3 = symbol(12, "g", 1, {decl({nat}, nat, {trs::ExtraProperty::NF(3)})});
    Sym f2 = symbol(13, "f", 1, {decl({nat}, nat, {trs::ExtraProperty::NF(2)})});
    Sym arrow = symbol(20, "_->_", 2, {decl({nat, nat}, boolS)});
    Sym geqP = symbol(21, "_>=_", 2, {decl({nat, nat}, boolS)});
    Sym p = symbol(22, "p", 2, {decl({intS, intS}, boolS, {trs::ExtraProperty::NF(2)})});
    FunTable<L, Sym> funs = polyIntSig<L>(table, st, std::set<Sym>{nil, succ, g3, f2});
    // Only ->R is strict here: GR puts the term mul(neg(1), delta_0) into its atoms. No symbol for
    // ->R* is listed, which the last ill-sorted case relies on.
    PredTable<L, Sym> preds = polyIntPred<L>(support::Lazy<RelationType>::ready(RelationType::GR),
                                             support::Lazy<RelationType>::ready(RelationType::GRE), table,
                                             std::vector<Sort>(top.begin(), top.end()), st, std::set<Sym>{arrow, geqP, p});
    GoalContext<L, Sym> ctx{funs, top, sorts, g, table, cd, preds};
    VarT x = variable(1, "x", nat), y = variable(2, "y", nat), z = variable(7, "z", s);
};

// Works like an odometer whose last list turns fastest. No lists give one empty combination, the
// neutral case a constant needs, while one empty list among others leaves no combination at all.
TEST(Goal, PieceCombinationsVaryTheFirstListSlowest) {
    using VS = std::vector<std::vector<std::string>>;
    EXPECT_EQ(pieceCombinations<std::string>({{"a", "b"}, {"c", "d"}}), (VS{{"a", "c"}, {"a", "d"}, {"b", "c"}, {"b", "d"}}));
    EXPECT_EQ(pieceCombinations<std::string>({}), (VS{{}}));
    EXPECT_EQ(pieceCombinations<std::string>({{"a"}, {}}), VS{});
}

TEST(Goal, TermValues) {
    Theory t;
    NumberSorts ns(t.sorts, t.top);
    // Flattens a value to one text per piece, "(guard, [coordinates])", so that the number of
    // pieces, their order and their dimension are compared together.
    auto pieces = [&](const Term& term) {
        std::vector<std::string> out;
        for (const auto& [c, v] : termToPolyInt<L>(t.ctx, ns, term).pinterpretation) {
            std::string s = "(" + text(c) + ", [";
            for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + text(v[i]);
            out.push_back(s + "])");
        }
        return out;
    };
    using VS = std::vector<std::string>;
    EXPECT_EQ(pieces(N(3)), (VS{"(true, [3])"}));
    EXPECT_EQ(pieces(N(-2)), (VS{"(true, [-2])"}));
    // A variable takes one unknown per dimension of its sort: z has id 7 and sort S of dimension
    // 2, hence v7_1 and v7_2.
    EXPECT_EQ(pieces(V(t.z)), (VS{"(true, [v7_1, v7_2])"}));
    EXPECT_EQ(pieces(F(t.nil)), (VS{"(and(true, true), [f10s3_0_1])"}));
    EXPECT_EQ(pieces(F(t.succ, {V(t.x)})),
              (VS{"(and(and(true, true), and(true, true)), [add(f11s1#1_1_0_0_1, mul(f11s1#1_1_0_1_1_1, v1_1))])"}));
    // A negative literal takes the declaration over Int.
    EXPECT_EQ(pieces(F(t.succ, {N(-1)})).at(0), "(and(and(true, true), and(true, true)), [add(f11s2#2_1_0_0_1, mul(f11s2#2_1_0_1_1_1, -1))])");
    // f(g(y)): g's pieces vary slowest, then f's.
    const auto fg = pieces(F(t.f2, {F(t.g3, {V(t.y)})}));
    // g has three pieces and f two, so f(g(y)) has 3 x 2 = 6. Index 1 is still g's first piece
    // with f's second, and index 2 is the first to use g's second piece. The assertion also guards
    // the indexing that follows.
    ASSERT_EQ(fg.size(), 6u);
    const auto guardOf = [](const std::string& piece) { return piece.substr(1, piece.find(", [") - 1); };
    EXPECT_EQ(guardOf(fg[0]).rfind("and(and(and(and(true, true), and(geq(add(f12s1#1_1_1_1_0_1", 0), 0u) << fg[0];
    EXPECT_NE(fg[1].find("f13s1#1_2_0_0_1"), std::string::npos);
    EXPECT_NE(fg[2].find("f12s1#1_2_0_0_1"), std::string::npos);
}

TEST(Goal, FormulasAndAtoms) {
    Theory t;
    EXPECT_EQ(text(genGoalConstraint<L>(t.ctx, Formula::FTrue())), "true");
    // An implication is written as a disjunction with the premise negated, and the constants are
    // kept as they are: nothing is simplified at this stage.
    EXPECT_EQ(text(genGoalConstraint<L>(t.ctx, Formula::Implies(Formula::FFalse(), Formula::FNot(Formula::FTrue())))),
              "or(not(false), not(true))");
    // x ->R y at the only top sort above Nat: "_->_" read as GR, one piece each.
    EXPECT_EQ(text(genGoalConstraint<L>(t.ctx, Formula::Rewrite(V(t.x), V(t.y)))),
              "or(not(and(and(true, and(true, true)), true)), geq(add(add(mul(neg(1), delta_0), mul(1, v1_1)), mul(neg(1), v2_1)), 0))");
    // Membership of a variable of dimension 2 in S.
    EXPECT_EQ(text(genGoalConstraint<L>(t.ctx, Formula::Member(V(t.z), t.s))),
              "or(not(true), geq(add(mul(s4c_1_1, v7_1), mul(s4c_1_2, v7_2)), s4b_1))");
    // A user predicate with two pieces at two variables.
    const auto pxy = text(genGoalConstraint<L>(t.ctx, Formula::Pred(F(t.p, {V(t.x), V(t.y)}))));
    // Each piece of p gives one implication from its guard to its inequality, and the implications
    // are joined by and. Calling rfind with position 0 tests for a prefix only.
    EXPECT_EQ(pxy.rfind("and(or(not(and(and(true, and(true, true)), and(", 0), 0u) << pxy;
    // The domain condition starts with true, one membership per variable in id order.
    const auto e = genGoalDomain<L>(t.ctx, Formula::GreaterEq(V(t.y), V(t.x)));
    // The goal names y before x, yet v1 comes first: the order follows the variable ids and not
    // the places in the formula, which keeps the output stable.
    EXPECT_EQ(text(e.second.first), "and(and(true, geq(v1_1, 0)), geq(v2_1, 0))");
    EXPECT_EQ(e.first, (VarSet<L>{L::mkVar("v1", {1}, std::nullopt), L::mkVar("v2", {1}, std::nullopt)}));
    // A goal without variables quantifies over nothing, and its domain condition is the bare
    // starting true.
    const auto ground = genGoalDomain<L>(t.ctx, Formula::GreaterEq(N(1), N(0)));
    EXPECT_TRUE(ground.first.empty());
    EXPECT_EQ(text(ground.second.first), "true");
}

TEST(Goal, IllSortedGoalsEndTheRunWithTheirTexts) {
    Theory t;
    // A theory without Nat and Int, for the errors on literals. Only sorts and top are changed
    // afterwards; the loop builds its own context from the fields, so the changed sets are the
    // ones used.
    Theory noNumbers;
    noNumbers.sorts = {noNumbers.boolS, noNumbers.list};
    noNumbers.top = {noNumbers.boolS, noNumbers.list};
    struct Case {
        const Theory* theory;
        Formula f;
        std::string message;
    };
    // Each case stops at a different check: no common sort, not a predicate, no least sort, no
    // translation, no typing, a sort absent from the theory, or a missing predicate. The literal 0
    // looks for Nat and -1 for Int, which is why the same rewrite goal reports two different
    // sorts. The implication shows that an error inside a premise comes out unchanged.
    const Case cases[] = {
        {&t, Formula::Rewrite(F(t.nil), N(0)),
         "Error (Constraint.Interpretations): Expression nil of sort List and expression 0 of sort Nat have not a common sort."},
        {&t, Formula::Pred(N(5)), "Error (Interpretations): Term 5 must be a predicate."},
        {&t, Formula::GreaterEq(F(t.succ, {F(t.nil)}), V(t.x)), "Error (Terms): Term s(nil) has no least sort."},
        {&t, Formula::Pred(V(t.x)), "Error (Interpretations): Term x must be a predicate."},
        {&t, Formula::Needed(V(t.x), V(t.y)),
         "Error (Constraint.Interpretations): genGoalConstraint has no translation for atoms of the form t ->N u."},
        {&t, Formula::Implies(Formula::Rewrite(F(t.nil), N(0)), Formula::FTrue()),
         "Error (Constraint.Interpretations): Expression nil of sort List and expression 0 of sort Nat have not a common sort."},
        {&t, Formula::Pred(F(t.p, {F(t.nil), F(t.nil)})),
         "Error (TRS.TRS): There is no compatible typing for symbol p with arguments of type (List, List)"},
        {&t, Formula::GreaterEq(V(t.x), F(t.p, {V(t.x), V(t.x)})),
         "Error (Constraint.Interpretations): Expression x of sort Nat and expression p(x,x) of sort Bool have not a common sort."},
        {&noNumbers, Formula::Rewrite(F(t.nil), N(0)),
         "Error (Constraint.Interpretations): sort Nat cannot be found in the list of sorts."},
        {&noNumbers, Formula::Rewrite(F(t.nil), N(-1)),
         "Error (Constraint.Interpretations): sort Int cannot be found in the list of top sorts."},
        {&t, Formula::RewriteStar(F(t.nil), F(t.nil)),
         "Error (Constraint.Interpretations): Predicate symbol \"_->*_\" cannot be found."},
    };
    for (const auto& c : cases) {
        const GoalContext<L, Sym> ctx{c.theory->funs, c.theory->top, c.theory->sorts, c.theory->g,
                                      c.theory->table, c.theory->cd, c.theory->preds};
        EXPECT_EQ(support::fatalMessage([&] { genGoalConstraint<L>(ctx, c.f); }), c.message);
    }
}

}  // namespace
}  // namespace quarmtest
