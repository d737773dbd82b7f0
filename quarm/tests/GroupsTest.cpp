// The constraint groups of a model: golden texts of their entries and the errors of their
// lookups.

#include <gtest/gtest.h>

#include "Fixtures.hpp"

namespace quarmtest {
namespace {

using namespace quarm;

// One line per entry, "{quantified variables} condition => conclusion". The variables are printed
// in the order of their set, so the golden texts do not depend on the order in which they were
// collected.
std::string entryText(const Entry<L>& e) {
    std::string vars;
    for (const auto& v : e.first) vars += (vars.empty() ? "" : ", ") + text(v);
    return "{" + vars + "} " + text(e.second.first) + " => " + text(e.second.second);
}

// Bool, Nat, and the general sorts T (7, dimension 2, one row) below U (8), V (9, dimension 1).
struct Theory {
    // The ids matter: they appear in the parameter names, as in s7c_1_1 for row 1, coordinate 1 of
    // T's domain, and they index the graph. That is why the graph has 10 nodes for five sorts, the
    // highest id being 9.
    Sort boolS = sort(0, "Bool"), nat = sort(1, "Nat"), t = sort(7, "T"), u = sort(8, "U"), v = sort(9, "V");
    std::set<Sort> sorts{boolS, nat, t, u, v};
    support::Graph g = graph(10, {{8, 7}});
    trs::MaudeSystem sys{{}, {sorts, g}};
    // Each pair is the dimension and the number of rows. T and U share dimension 2, which the
    // subsort test needs, since points of T are put into U's inequality.
    SortDomainTable table{{boolS, {1, 2}}, {nat, {1, 1}}, {t, {2, 1}}, {u, {2, 1}}, {v, {1, 1}}};
    ConvexDomainMap<L> cd = convexDomainMap<L>(table, sorts);
};

TEST(Groups, DomainGroups) {
    Theory th;
    // Non-emptiness is stated through a witness: the unknown point s7k must satisfy the row of T's
    // domain. Nat has the fixed domain x >= 0, so only the point is unknown there.
    EXPECT_EQ(text(genNonEmptyness<L>(th.cd, th.t)), "geq(add(mul(s7c_1_1, s7k_1), mul(s7c_1_2, s7k_2)), s7b_1)");
    EXPECT_EQ(text(genNonEmptyness<L>(th.cd, th.nat)), "geq(s1k_1, 0)");
    // Each point of the domain must lie above alpha in every coordinate, so dimension 2 gives a
    // conjunction of two bounds, while V with dimension 1 gives a single one.
    EXPECT_EQ(entryText(genBoundedFromBelow<L>(th.cd, th.t)),
              "{x_1, x_2} geq(add(mul(s7c_1_1, x_1), mul(s7c_1_2, x_2)), s7b_1) => and(geq(x_1, s7alpha_1), geq(x_2, s7alpha_2))");
    EXPECT_EQ(entryText(genBoundedFromBelow<L>(th.cd, th.v)), "{x_1} geq(mul(s9c_1_1, x_1), s9b_1) => geq(x_1, s9alpha_1)");
    // For T below U, each point satisfying T's row must satisfy U's row as well. The entry is made
    // from the subsort's side, so U, with nothing above it, yields none.
    const auto sub = genSubsortCompatibilities<L>(th.sys, th.cd, th.t);
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(entryText(sub[0]),
              "{x_1, x_2} geq(add(mul(s7c_1_1, x_1), mul(s7c_1_2, x_2)), s7b_1) => geq(add(mul(s8c_1_1, x_1), mul(s8c_1_2, x_2)), s8b_1)");
    EXPECT_TRUE(genSubsortCompatibilities<L>(th.sys, th.cd, th.u).empty());
    // A sort with no supersort is answered before a domain is looked up: neither the empty map nor
    // the id beyond the graph's nodes leads to an error.
    EXPECT_TRUE(genSubsortCompatibilities<L>(th.sys, ConvexDomainMap<L>{}, sort(12, "Outside")).empty());
    Theory bad;
    bad.table[bad.u] = {1, 1};
    // The domains are computed from the table, so they have to be rebuilt after the change;
    // otherwise U would keep dimension 2 and the mismatch would not appear.
    bad.cd = convexDomainMap<L>(bad.table, bad.sorts);
    EXPECT_EQ(support::fatalMessage([&] { genSubsortCompatibilities<L>(bad.sys, bad.cd, bad.t); }),
              "Error (Constraints.Interpretations): Cannot generate subsort compatibility constraints because n in sorts U "
              "and T is different.");
}

TEST(Groups, AlgebraicityOfEachPiece) {
    Theory th;
    const Sym c = symbol(3, "c", 0, {decl({}, th.t)});
    const Sym f = symbol(4, "f", 2, {decl({th.v, th.nat}, th.v, {trs::ExtraProperty::NF(2)})});
    const auto funs = polyIntSig<L>(th.table, settings(), std::set<Sym>{c, f});
    // The value of a symbol must stay inside the domain of its result sort. For a constant there
    // is nothing to quantify: the condition is true, and the conclusion puts the two coordinates
    // of c into T's row, under the guard of its piece.
    const auto ac = applyAlgebraicity<L>(funs, th.cd, c);
    ASSERT_EQ(ac.size(), 1u);
    EXPECT_EQ(entryText(ac[0]),
              "{} true => or(not(true), geq(add(mul(s7c_1_1, f3s7_0_1), mul(s7c_1_2, f3s7_0_2)), s7b_1))");
    const auto af = applyAlgebraicity<L>(funs, th.cd, f);
    // Two pieces give two entries with the same condition, the membership of both arguments in
    // their domains. The guard of a piece goes into the conclusion and not into the condition.
    ASSERT_EQ(af.size(), 2u);
    EXPECT_EQ(af[0].second.first, af[1].second.first);
    EXPECT_EQ(text(af[0].second.first), "and(and(true, geq(mul(s9c_1_1, x_1_1), s9b_1)), geq(x_2_1, 0))");
    // The symbol is absent from the table that was built, so the lookup fails; the message gives
    // the typing because entries are kept per declaration.
    const Sym missing = symbol(5, "m", 0, {decl({}, th.t)});
    EXPECT_EQ(support::fatalMessage([&] { applyAlgebraicity<L>(funs, th.cd, missing); }),
              "Error (Interpretations): Function symbol m (typing  -> T) cannot be found.");
}

// Declarations of one name agree on the domains of the greatest common subsorts of their
// argument sorts: S below both T and U, W apart (and of dimension 2).
TEST(Groups, OverloadedDeclarationsAgreeWhereTheyMeet) {
    const Sort s = sort(1, "S"), t = sort(2, "T"), u = sort(3, "U"), w = sort(4, "W");
    const std::set<Sort> sorts{s, t, u, w};
    // T and U each have S as immediate subsort and W is isolated, so T and U meet in S, S and T
    // meet in S itself, and T and W do not meet.
    const support::Graph g = graph(5, {{2, 1}, {3, 1}});
    const SortDomainTable table{{s, {1, 1}}, {t, {1, 1}}, {u, {1, 1}}, {w, {2, 1}}};
    const ConvexDomainMap<L> cd = convexDomainMap<L>(table, sorts);
    struct Case {
        std::string name;
        Sym f;
        std::vector<std::string> entries;
    };
    // Agreement is an equality written as two inequalities, one in each direction, under the
    // guards of both pieces. In the chain, S and T meet in S, so x_1_1 ranges over S's domain
    // (s1c, s1b) although the second declaration takes T. Constants have no argument sorts to keep
    // apart, so they always meet. Declarations with equal sort lists that differ just in
    // properties add no entry.
    const std::vector<Case> cases = {
        {"a chain", symbol(5, "f", 1, {decl({s}, s), decl({t}, t)}),
         {"{x_1_1} and(true, geq(mul(s1c_1_1, x_1_1), s1b_1)) => or(not(and(and(true, true), and(true, true))), "
          "and(geq(add(f5s1#1_1_0_0_1, mul(f5s1#1_1_0_1_1_1, x_1_1)), add(f5s2#2_1_0_0_1, mul(f5s2#2_1_0_1_1_1, x_1_1))), "
          "geq(add(f5s2#2_1_0_0_1, mul(f5s2#2_1_0_1_1_1, x_1_1)), add(f5s1#1_1_0_0_1, mul(f5s1#1_1_0_1_1_1, x_1_1)))))"}},
        {"a diamond, at the common subsort", symbol(5, "f", 1, {decl({t}, t), decl({u}, u)}),
         {"{x_1_1} and(true, geq(mul(s1c_1_1, x_1_1), s1b_1)) => or(not(and(and(true, true), and(true, true))), "
          "and(geq(add(f5s2#2_1_0_0_1, mul(f5s2#2_1_0_1_1_1, x_1_1)), add(f5s3#3_1_0_0_1, mul(f5s3#3_1_0_1_1_1, x_1_1))), "
          "geq(add(f5s3#3_1_0_0_1, mul(f5s3#3_1_0_1_1_1, x_1_1)), add(f5s2#2_1_0_0_1, mul(f5s2#2_1_0_1_1_1, x_1_1)))))"}},
        {"a constant in two sorts", symbol(5, "c", 0, {decl({}, s), decl({}, t)}),
         {"{} true => or(not(and(true, true)), and(geq(f5s1_0_1, f5s2_0_1), geq(f5s2_0_1, f5s1_0_1)))"}},
        {"argument sorts apart", symbol(5, "f", 1, {decl({t}, t), decl({w}, w)}), {}},
        {"one sort list, two property lists", symbol(5, "f", 1, {decl({t}, t), decl({t}, t, {trs::ExtraProperty::NF(1)})}), {}},
    };
    for (const auto& c : cases) {
        const auto funs = polyIntSig<L>(table, settings(), std::set<Sym>{c.f});
        std::vector<std::string> entries;
        // The interpretation is built afresh for each case, since the symbols share id 5 and
        // differ in their declarations.
        for (const auto& e : genOverloadAgreement<L>(funs, cd, g, sorts, c.f)) entries.push_back(entryText(e));
        EXPECT_EQ(entries, c.entries) << c.name;
    }
    // Two constants meet with no arguments, but their values have one and two coordinates and
    // cannot be compared. This is an error and not an empty result, because no model could hold
    // both declarations.
    const Sym apart = symbol(5, "c", 0, {decl({}, t), decl({}, w)});
    const auto funs = polyIntSig<L>(table, settings(), std::set<Sym>{apart});
    EXPECT_EQ(support::fatalMessage([&] { genOverloadAgreement<L>(funs, cd, g, sorts, apart); }),
              "Error (Constraint.Interpretations): The declarations c : -> T and c : -> W cannot be held in a model: they must "
              "agree where their argument sorts meet, and their results have different dimensions.");
}

// The built-in _+_ and _-_ add coordinate by coordinate; sorts of different dimensions are refused.
TEST(Groups, FixedAdditionByCoordinates) {
    const Sort n = sort(1, "N"), m = sort(2, "M");
    const SortDomainTable table{{n, {2, 1}}, {m, {1, 1}}};
    const Sym plus = symbol(3, "_+_", 2, {decl({n, n}, n)}), minus = symbol(4, "_-_", 2, {decl({n, n}, n)});
    Interpretation fixed = settings();
    // With the built-in reading the coefficients are the fixed numbers 1 and -1 in place of
    // unknown parameters, and there is one piece without a choice.
    fixed.predSymbols = true;
    const auto funs = polyIntSig<L>(table, fixed, std::set<Sym>{plus, minus});
    ASSERT_EQ(funs.at({plus, decl({n, n}, n)}).pinterpretation.size(), 1u);
    // N has dimension 2, so each value has two coordinates, and coordinate i uses only coordinate
    // i of both arguments: x_1_1 with x_2_1, then x_1_2 with x_2_2.
    std::vector<std::string> sums, differences;
    for (const auto& p : funs.at({plus, decl({n, n}, n)}).pinterpretation.front().second) sums.push_back(text(p));
    for (const auto& p : funs.at({minus, decl({n, n}, n)}).pinterpretation.front().second) differences.push_back(text(p));
    EXPECT_EQ(sums, (std::vector<std::string>{"add(mul(1, x_1_1), mul(1, x_2_1))", "add(mul(1, x_1_2), mul(1, x_2_2))"}));
    EXPECT_EQ(differences, (std::vector<std::string>{"add(mul(1, x_1_1), mul(neg(1), x_2_1))", "add(mul(1, x_1_2), mul(neg(1), x_2_2))"}));
    const Sym into = symbol(3, "_+_", 2, {decl({n, n}, m)});
    // The refusal comes while the signature is interpreted: the arguments have two coordinates and
    // the result M only one, so there is no coordinate-wise sum to build.
    EXPECT_EQ(support::fatalMessage([&] { polyIntSig<L>(table, fixed, std::set<Sym>{into}); }),
              "Error (Constraint.Interpretations): The declaration _+_ : N N -> M cannot be held in a model: _+_ is read as the "
              "built-in operation, coordinate by coordinate, and its sorts have different dimensions.");
}

TEST(Groups, InferenceRulesOfTheRewriteRelations) {
    Theory th;
    // The rewrite relations have no declarations of their own. Their interpretations are made for
    // the sorts handed to polyIntPred, here Bool and V, which is why the request for Nat further
    // down finds no predicate.
    const Sym step = symbol(20, "_->_", 2, {});
    const Sym star = symbol(21, "_->*_", 2, {});
    const auto gre = support::Lazy<RelationType>::ready(RelationType::GRE);
    const auto preds = polyIntPred<L>(gre, gre, th.table, {th.boolS, th.v}, settings(), std::set<Sym>{step, star});
    // Both sides of the relation are the same point, so the conclusion reads x_1 - x_1 >= 0, which
    // holds for every value under GRE.
    EXPECT_EQ(entryText(genReflexivity<L>(th.cd, preds, th.v)),
              "{x_1} geq(mul(s9c_1_1, x_1), s9b_1) => or(not(true), geq(add(mul(1, x_1), mul(neg(1), x_1)), 0))");
    // Three copies of a point of V are quantified, told apart by the first index. The domains come
    // first in the condition, then the two steps 1 to 2 and 2 to 3, and the conclusion relates 1
    // to 3.
    const auto tr = genTransitivity<L>(th.cd, preds, th.v);
    EXPECT_EQ(entryText(tr),
              "{x_1_1, x_2_1, x_3_1} and(and(and(and(geq(mul(s9c_1_1, x_1_1), s9b_1), geq(mul(s9c_1_1, x_2_1), s9b_1)), "
              "geq(mul(s9c_1_1, x_3_1), s9b_1)), or(not(true), geq(add(mul(1, x_1_1), mul(neg(1), x_2_1)), 0))), "
              "or(not(true), geq(add(mul(1, x_2_1), mul(neg(1), x_3_1)), 0))) => or(not(true), geq(add(mul(1, x_1_1), "
              "mul(neg(1), x_3_1)), 0))");
    EXPECT_EQ(support::fatalMessage([&] { genReflexivity<L>(th.cd, preds, th.nat); }),
              "Error (Constraint.Interpretations): Predicate symbol \"_->*_\" cannot be found.");
    // This sort has neither a domain nor a predicate, and the domain is the one reported.
    EXPECT_EQ(support::fatalMessage([&] { genTransitivity<L>(th.cd, preds, sort(15, "Gone")); }),
              "Error (Constraints.Interpretations): There is no convex domain for sort Gone.");

    // Congruence of a unary symbol: one entry, the moved argument "x" [2, j].
    const Sym g = symbol(4, "g", 1, {decl({th.v}, th.v)});
    const auto funs = polyIntSig<L>(th.table, settings(), std::set<Sym>{g});
    const std::set<Sort> top{th.boolS, th.v};
    // If x_1 steps to x_2 then g(x_1) must step to g(x_2). Both values use the same parameters
    // f4s9#9 and differ only in the argument, and the guards of both pieces stand before the
    // conclusion.
    const auto cong = genCongruence<L>(funs, top, th.g, th.table, th.cd, preds, g);
    ASSERT_EQ(cong.size(), 1u);
    EXPECT_EQ(entryText(cong[0]),
              "{x_1_1, x_2_1} and(and(and(true, geq(mul(s9c_1_1, x_1_1), s9b_1)), geq(mul(s9c_1_1, x_2_1), s9b_1)), "
              "or(not(true), geq(add(mul(1, x_1_1), mul(neg(1), x_2_1)), 0))) => or(not(and(and(true, true), "
              "and(true, true))), or(not(true), geq(add(mul(1, add(f4s9#9_1_0_0_1, mul(f4s9#9_1_0_1_1_1, x_1_1))), "
              "mul(neg(1), add(f4s9#9_1_0_0_1, mul(f4s9#9_1_0_1_1_1, x_2_1)))), 0)))");
    // Position 3 is replacing although h takes two arguments. The fixture accepts such a list, so
    // the range is checked when the congruence entries are made.
    const Sym h = symbol(5, "h", 2, {decl({th.v, th.v}, th.v)}, std::vector<std::int64_t>{1, 3});
    const auto hfuns = polyIntSig<L>(th.table, settings(), std::set<Sym>{h});
    EXPECT_EQ(support::fatalMessage([&] { genCongruence<L>(hfuns, top, th.g, th.table, th.cd, preds, h); }),
              "Error (Constraint.Interpretations): Argument 3 of symbols h out of bounds.");
    // No top sort above the result sort: nothing, not even the lookup of the interpretation.
    const Sym k = symbol(6, "k", 1, {decl({th.v}, th.nat)});
    // The result sort Nat has no top sort above it in the set given, so there is no relation to
    // preserve. The empty table shows that this is decided first: a lookup would have ended with
    // an error.
    EXPECT_TRUE((genCongruence<L>(FunTable<L, Sym>{}, top, th.g, th.table, th.cd, preds, k).empty()));
}

TEST(Groups, WellFoundedPredicates) {
    Theory th;
    const Sym r = symbol(7, "r", 2, {decl({th.t, th.t}, sort(5, "B5"), {trs::ExtraProperty::WellFounded(), trs::ExtraProperty::NF(2)})});
    // The first part holds the entries that bound the relation from below, the second the
    // conditions without variables that make each step strict. Each piece of r contributes one of
    // both, and sort 5 needs no row in the table.
    const auto [bounds, strict] = genWellFounded<L>(th.table, th.cd, settings(), r);
    ASSERT_EQ(bounds.size(), 2u);
    // Only the first argument occurs: the linear part that piece 2 applies to it must stay above
    // the constant alpha on the whole of T's domain. A descending chain then has a floor to stop
    // at.
    EXPECT_EQ(entryText(bounds[1]),
              "{x_1_1, x_1_2} geq(add(mul(s7c_1_1, x_1_1), mul(s7c_1_2, x_1_2)), s7b_1) => "
              "geq(add(mul(f7s7#7#5_2_0_1_1_1_1, x_1_1), mul(f7s7#7#5_2_0_1_1_1_2, x_1_2)), f7s5alpha_1)");
    // Each condition reads constant + delta <= 0. It is kept apart from the entries because it
    // mentions parameters only and quantifies over nothing.
    EXPECT_EQ(texts(strict), (std::vector<std::string>{"geq(0, add(f7s7#7#5_1_0_1_0_1, delta_0))",
                                                       "geq(0, add(f7s7#7#5_2_0_1_0_1, delta_0))"}));
    // The arguments have the different sorts T and V, so elements cannot be chained through the
    // relation and no bound is made, in spite of the property.
    const Sym notWf = symbol(8, "q", 2, {decl({th.t, th.v}, sort(5, "B5"), {trs::ExtraProperty::WellFounded()})});
    EXPECT_TRUE(genWellFounded<L>(th.table, th.cd, settings(), notWf).first.empty());
    using Lists = std::pair<std::vector<int>, std::vector<int>>;
    // The firsts and the seconds are joined separately, each in the order of the list after the
    // starting pair: 1 then 3 then 5, and 2 then 4 then 6.
    const Lists joined = concatPairs<int, int>({1}, {2}, {Lists{{3}, {4}}, Lists{{5}, {6}}});
    EXPECT_EQ(joined, (Lists{{1, 3, 5}, {2, 4, 6}}));
}

}  // namespace
}  // namespace quarmtest

namespace quarmtest {
namespace {

using namespace quarm;

// The sorted twins build the same interpretations: the same texts once sorts are dropped.
TEST(Groups, SortedTwinsDifferOnlyInTheSortsOfArguments) {
    const Sort s = sort(3, "S"), t = sort(4, "T"), boolS = sort(0, "Bool");
    const SortDomainTable table{{s, {2, 1}}, {t, {1, 1}}, {boolS, {1, 2}}};
    // Removes the sort marks from a shown text. The search starts again after each erasure and
    // ends because the text gets shorter every time.
    const auto strip = [](std::string x) {
        for (const std::string suffix : {":S", ":T"})
            for (auto i = x.find(suffix); i != std::string::npos; i = x.find(suffix)) x.erase(i, suffix.size());
        return x;
    };
    const Sym p = symbol(7, "_->_", 2, {});
    for (auto type : {RelationType::GRE, RelationType::GR, RelationType::EQU, RelationType::AUTO}) {
        const auto plain = polyIntPredSym<L>(type, table, p, boolS, 2, s);
        const auto sorted = polyIntPredSymSort<L>(type, table, p, boolS, 2, s);
        // The keys must be equal, and the texts must be equal only once the marks are removed. The
        // last comparison makes sure the sorted twin really carries marks; without it two
        // identical functions would pass.
        EXPECT_EQ(plain.first, sorted.first);
        EXPECT_EQ(support::show(plain.second), strip(support::show(sorted.second)));
        EXPECT_NE(support::show(plain.second), support::show(sorted.second));
    }
    // Two pieces per declaration, so that the twins are also compared on guards and on the order
    // of pieces, and not just on a single value.
    Interpretation st = settings(1, 1, 2, 2);
    const Sym f = symbol(8, "f", 2, {decl({s, t}, s), decl({t, t}, t)});
    const Sym q = symbol(9, "q", 2, {decl({s, s}, boolS, {trs::ExtraProperty::WellFounded()}), decl({s, t}, boolS)});
    const auto funs = polyIntSig<L>(table, st, std::set<Sym>{f});
    const auto sortedFuns = polyIntSigSort<L>(table, st, std::set<Sym>{f});
    // Looking up the plain key with at() also checks that the sorted table has the same keys,
    // since a missing one throws.
    for (const auto& [k, v] : funs) EXPECT_EQ(support::show(v), strip(support::show(sortedFuns.at(k))));
    const auto gre = support::Lazy<RelationType>::ready(RelationType::GRE);
    const auto preds = polyIntPred<L>(gre, gre, table, {boolS}, st, std::set<Sym>{q});
    const auto sortedPreds = polyIntPredSort<L>(gre, gre, table, {boolS}, st, std::set<Sym>{q});
    // One entry for each of q's two declarations. The count keeps the loop below from passing on
    // an empty table.
    ASSERT_EQ(preds.size(), 2u);
    for (const auto& [k, v] : preds) EXPECT_EQ(support::show(v), strip(support::show(sortedPreds.at(k))));
}

TEST(Groups, CongruenceOrderAndSizes) {
    const Sort v = sort(1, "V"), boolS = sort(0, "Bool");
    const SortDomainTable table{{v, {1, 1}}, {boolS, {1, 2}}};
    const auto cd = convexDomainMap<L>(table, {v, boolS});
    const std::set<Sort> top{boolS, v};
    const auto g = graph(2, {});
    const Sym step = symbol(20, "_->_", 2, {});
    const auto gr = support::Lazy<RelationType>::ready(RelationType::GR);
    const auto preds = polyIntPred<L>(gr, gr, table, {boolS, v}, settings(), std::set<Sym>{step});
    // Two pieces and the position listed twice: 2 x 2 entries per position, in place.
    const Sym f = symbol(4, "f", 1, {decl({v}, v, {trs::ExtraProperty::NF(2)})}, std::vector<std::int64_t>{1, 1});
    const auto funs = polyIntSig<L>(table, settings(), std::set<Sym>{f});
    const auto entries = genCongruence<L>(funs, top, g, table, cd, preds, f);
    // Two listed positions times 2 x 2 pairs of pieces make 8. The repeated position is not
    // merged, so entries 4 to 7 repeat 0 to 3, and entry 4 equals entry 0.
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(text(entries[0].second.second), text(entries[4].second.second));
    // Piece i of the value before the step, piece l after it: (1,1), (1,2), (2,1), (2,2).
    const auto& pieces = funs.at({f, decl({v}, v, {trs::ExtraProperty::NF(2)})}).pinterpretation;
    // The guard of the piece before the step is written first, so it tells which piece was chosen:
    // entries 0 and 1 begin with piece 1 and entry 2 with piece 2. The piece after the step
    // therefore varies fastest.
    const std::string firstGuard = text(pieces[0].first);
    EXPECT_EQ(text(entries[0].second.second).rfind("or(not(and(" + firstGuard, 0), 0u);
    EXPECT_EQ(text(entries[1].second.second).rfind("or(not(and(" + firstGuard, 0), 0u);
    EXPECT_NE(text(entries[2].second.second).rfind("or(not(and(" + firstGuard, 0), 0u);
    for (const auto& e : entries)
        EXPECT_EQ(e.first, (VarSet<L>{L::mkVar("x", {1, 1}, std::nullopt), L::mkVar("x", {2, 1}, std::nullopt)}));
}

TEST(Groups, ExplodingProductsAreRefusedByName) {
    const Sort nat = sort(1, "Nat"), boolS = sort(0, "Bool");
    const std::set<Sort> sorts{boolS, nat};
    const auto g = graph(2, {});
    const std::set<Sort> top{boolS, nat};
    // h has no NF property of its own, so it takes the 400 pieces of the settings.
    Interpretation st = settings(1, 1, 400);
    const SortDomainTable table = sortDomainTable(st, sorts);
    const auto cd = convexDomainMap<L>(table, sorts);
    const Sym h = symbol(5, "h", 1, {decl({nat}, nat)});
    const auto funs = polyIntSig<L>(table, st, std::set<Sym>{h});
    // Values of terms need no predicates, so an empty table is enough for this context.
    const PredTable<L, Sym> preds;
    const GoalContext<L, Sym> ctx{funs, top, sorts, g, table, cd, preds};
    NumberSorts ns(sorts, top);
    // 400 pieces for h(0), 160000 for h(h(0)): more than the limit, refused before it is built.
    EXPECT_EQ(termToPolyInt<L>(ctx, ns, F(h, {N(0)})).pinterpretation.size(), 400u);
    // The inner h(0) stays below the limit, and the product of 400 pieces by 400 is what exceeds
    // it. The message therefore names the whole term h(h(0)) and not its argument.
    EXPECT_EQ(support::fatalMessage([&] { termToPolyInt<L>(ctx, ns, F(h, {F(h, {N(0)})})); }),
              "Error (Constraint.Interpretations): The interpretation of h(h(0)) has more than 100000 pieces.");
}

TEST(Groups, FormulasOfRulesAndWellFoundedRelations) {
    const Sort nat = sort(1, "Nat"), boolS = sort(0, "Bool");
    const std::set<Sort> sorts{boolS, nat};
    const auto g = graph(2, {});
    const std::set<Sort> top{boolS, nat};
    Interpretation st = settings();
    const SortDomainTable table = sortDomainTable(st, sorts);
    const auto cd = convexDomainMap<L>(table, sorts);
    const Sym s = symbol(5, "s", 1, {decl({nat}, nat)});
    // NF(2) sets two pieces for r in place of the one in the settings, and the transitivity
    // entries depend on it.
    const Sym r = symbol(6, "r", 2, {decl({nat, nat}, boolS, {trs::ExtraProperty::WellFounded(), trs::ExtraProperty::NF(2)})});
    const Sym step = symbol(20, "_->_", 2, {});
    const Sym star = symbol(21, "_->*_", 2, {});
    const auto funs = polyIntSig<L>(table, st, std::set<Sym>{s});
    const auto gre = support::Lazy<RelationType>::ready(RelationType::GRE);
    const auto preds = polyIntPred<L>(gre, gre, table, {boolS, nat}, st, std::set<Sym>{r, step, star});
    const GoalContext<L, Sym> ctx{funs, top, sorts, g, table, cd, preds};
    // The ids are out of step with the order of the names: z has 4 and y has 9, so sorting by id
    // gives x, z, y.
    const VarT x = variable(3, "x", nat), y = variable(9, "y", nat), z = variable(4, "z", nat);
    // s(x) -> y if x ->* z: a variable only in the condition is quantified too.
    const trs::CRule<Term> rule{{F(s, {V(x)}), V(y)}, {trs::Cond<Term>{trs::CondKind::Reach, V(x), V(z)}}};
    const auto e = genReplacement<L>(ctx, rule);
    EXPECT_EQ(e.first.size(), 3u);
    // All three variables get their domain condition, z too, although it occurs only in the rule's
    // condition, and they are ordered by id: 3, 4, 9.
    EXPECT_EQ(text(e.second.first), "and(and(and(true, geq(v3_1, 0)), geq(v4_1, 0)), geq(v9_1, 0))");
    EXPECT_EQ(text(e.second.second).rfind("or(not(or(not(and(and(true, and(true, true)), true)), geq(add(mul(1, v3_1), mul(neg(1), v4_1)), 0))), ", 0), 0u)
        << text(e.second.second);
    // Only the kind of the condition differs from the rule above. The condition is translated as
    // an atom of a goal, so the error is the one goals give.
    const trs::CRule<Term> plus{{F(s, {V(x)}), V(y)}, {trs::Cond<Term>{trs::CondKind::ReachPlus, V(x), V(z)}}};
    EXPECT_EQ(support::fatalMessage([&] { genReplacement<L>(ctx, plus); }),
              "Error (Constraint.Interpretations): genGoalConstraint has no translation for atoms of the form t ->R+ u.");
    // Transitivity of r over three copies of the greatest variable (id 9): ids 10, 11, 12.
    const auto wft = genWFTransitivity<L>(ctx, st, std::set<VarT>{x, y, z}, r);
    // Copies are numbered upwards from the greatest id, 9 + 1 to 9 + 3, so they cannot coincide
    // with a variable of the theory.
    ASSERT_EQ(wft.size(), 1u);
    EXPECT_EQ(wft[0].first, (VarSet<L>{L::mkVar("v10", {1}, std::nullopt), L::mkVar("v11", {1}, std::nullopt),
                                       L::mkVar("v12", {1}, std::nullopt)}));
    // With no variable there is no greatest id to count from, so the empty set is an error and not
    // an empty result.
    EXPECT_EQ(support::fatalMessage([&] { genWFTransitivity<L>(ctx, st, std::set<VarT>{}, r); }),
              "Error (Constraint.Interpretations): The theory has no variables: the empty set has no maximal element to copy.");
    Interpretation onePiece = settings();
    const Sym r1 = symbol(7, "r1", 2, {decl({nat, nat}, boolS, {trs::ExtraProperty::WellFounded()})});
    // r1 has the property but a single piece, and no transitivity entry is made for it: the
    // entries are for relations put together from several pieces.
    EXPECT_TRUE((genWFTransitivity<L>(ctx, onePiece, std::set<VarT>{x}, r1).empty()));
}

}  // namespace
}  // namespace quarmtest
