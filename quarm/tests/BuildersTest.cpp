// Constraint-variable names, sort domains and the interpretation builders: golden texts of the
// shapes they build, and the errors of bad inputs.

#include <gtest/gtest.h>

#include "Fixtures.hpp"

namespace quarmtest {
namespace {

using namespace quarm;

// Builds interpretations from small hand-made symbols, sorts and sort tables and compares the
// printed terms with exact texts, so a changed name, operand order or nesting fails a test. The
// checks climb in layers: variable names, then the size and convex domain of a sort, then the
// pieces and guards of one symbol, then tables for sets of function and predicate symbols. The
// sort tables link the layers, because they fix how many variables an argument gets. Bad input is
// checked by its fatal message. The ids of the sorts below reappear in names, as in s0 for Bool.
const Sort boolS = sort(0, "Bool"), nat = sort(1, "Nat"), intS = sort(2, "Int");

TEST(Names, MakersNameTheirFamilies) {
    // A name is put together from ids, not from the printed names: f7 for the symbol, s2#3#2 for
    // argument sorts 2 and 3 and result sort 2, then the index prefix 1_0_2, then row and column.
    // The outer vector holds the rows, so m[1].back() is row 2, column 3.
    const auto m = makeCoefMatrix<L>(symbol(7, "f", 2, {}), {sort(2, "A"), sort(3, "B")}, sort(2, "A"), 2, 3, {1, 0, 2});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(texts(m[0]), (std::vector<std::string>{"f7s2#3#2_1_0_2_1_1", "f7s2#3#2_1_0_2_1_2", "f7s2#3#2_1_0_2_1_3"}));
    EXPECT_EQ(texts(m[1]).back(), "f7s2#3#2_1_0_2_2_3");
    // The two zero sizes differ: no columns still gives two empty rows, while no rows gives an
    // empty matrix.
    EXPECT_EQ(makeCoefMatrix<L>(symbol(7, "f", 0, {}), {}, nat, 2, 0, {}), (std::vector<std::vector<Var>>{{}, {}}));
    EXPECT_TRUE((makeCoefMatrix<L>(symbol(7, "f", 0, {}), {}, nat, 0, 3, {}).empty()));
    // Without argument sorts the # parts vanish and only the result sort stays. Negative ids keep
    // their minus sign, as in f-3s-1.
    EXPECT_EQ(coefName(12, {}, sort(4, "S")), "f12s4");
    EXPECT_EQ(coefName(-3, {sort(-1, "A")}, sort(4, "S")), "f-3s-1#4");
    EXPECT_TRUE(makeArgVars<L>(0, 3).empty());
    EXPECT_TRUE(makeVNLinMonVars<L>(variable(5, "y", nat), 0).empty());
    EXPECT_EQ(texts(makeSortedArgVars<L>(2, nat, 1)), (std::vector<std::string>{"x_1_1:Nat", "x_1_2:Nat"}));
    EXPECT_EQ(texts(makeVNLinMonVars<L>(variable(5, "y", nat), 2)), (std::vector<std::string>{"v5_1", "v5_2"}));
    // The sort is part of a variable's identity, so x_1_1 and x_1_1:Nat must not be mixed within
    // one constraint.
    EXPECT_NE(makeArgVars<L>(1, 1)[0], makeSortedArgVars<L>(1, nat, 1)[0]);
    EXPECT_EQ(text(deltaCs<L>()), "equ(delta_0, 1)");
}

TEST(Domains, SortDomainsAndConvexDomains) {
    using P = trs::ExtraPropertySort;
    // These are the fallback sizes: a sort without its own N or M property gets n = 2 and m = 3.
    Interpretation s = settings(/*ns*/ 2, /*ms*/ 3);
    s.predSymbols = true;
    struct Case {
        Sort sort;
        SortDomain want;
    };
    // Bool, Nat and Int keep fixed sizes whatever their properties say, and the name must match
    // exactly: "bool" and "Nat " fall back to {2, 3}. The first N property decides even when it is
    // empty, so N(nullopt) followed by N(5) still gives the default 2. Zero and negative sizes
    // pass through unchanged here; a zero is refused later, when the convex domain is built.
    const Case cases[] = {
        {sort(0, "Bool", {P::N(4), P::M(5)}), {1, 2}},
        {sort(1, "Nat", {P::N(4)}), {1, 1}},
        {sort(2, "Int"), {1, 1}},
        {sort(3, "bool"), {2, 3}},
        {sort(4, "Nat "), {2, 3}},
        {sort(5, "S", {P::N(std::nullopt), P::M(3)}), {2, 3}},
        {sort(6, "S", {P::N(std::nullopt), P::N(5), P::M(1)}), {2, 1}},
        {sort(7, "S", {P::N(0), P::M(-1)}), {0, -1}},
    };
    for (const auto& c : cases) EXPECT_EQ(genSortDomain(s, c.sort).second, c.want) << c.sort.tname;
    // Without the predefined modules, Nat and Int are the module's own sorts; Bool stays built in.
    s.predSymbols = false;
    EXPECT_EQ(genSortDomain(s, sort(1, "Nat", {P::N(4)})).second, (SortDomain{4, 3}));
    EXPECT_EQ(genSortDomain(s, sort(2, "Int")).second, (SortDomain{2, 3}));
    EXPECT_EQ(genSortDomain(s, sort(0, "Bool", {P::N(4), P::M(5)})).second, (SortDomain{1, 2}));

    // Bool is entered as {3, 5} on purpose, to show that its fixed domain ignores the table. Z and
    // W each have one zero size and serve the error checks below.
    const SortDomainTable table{{sort(3, "S"), {2, 2}}, {sort(4, "T"), {1, 1}}, {boolS, {3, 5}}, {nat, {1, 1}},
                                {intS, {1, 1}}, {sort(8, "Z"), {0, 2}}, {sort(9, "W"), {2, 0}}};
    auto dom = [&](const Sort& x) { return text(genConvexDomain<L>(table, x).second.second); };
    // A table entry {n, m} gives m inequalities over n variables, with unknown coefficients c and
    // bounds b. S with {2, 2} therefore has two rows of two products each.
    EXPECT_EQ(dom(sort(3, "S")),
              "and(geq(add(mul(s3c_1_1, x_1), mul(s3c_1_2, x_2)), s3b_1), geq(add(mul(s3c_2_1, x_1), mul(s3c_2_2, x_2)), s3b_2))");
    EXPECT_EQ(dom(sort(4, "T")), "geq(mul(s4c_1_1, x_1), s4b_1)");
    // Two inequalities enclose Bool in the range 0 to 1, the upper one written as -x >= -1. For
    // Int, 0*x >= 0 holds for every value and so leaves it unbounded, while Nat is just x >= 0.
    EXPECT_EQ(dom(boolS), "and(geq(x_1, 0), geq(mul(neg(1), x_1), neg(1)))");
    EXPECT_EQ(dom(intS), "geq(mul(0, x_1), 0)");
    EXPECT_EQ(dom(nat), "geq(x_1, 0)");
    // Without the predefined modules the module's own Nat and Int get the open domain of their
    // table entry, as genSortDomain gives them; Bool keeps its fixed one.
    const SortDomainTable own{{boolS, {3, 5}}, {nat, {2, 1}}, {intS, {1, 2}}};
    auto ownDom = [&](const Sort& x) { return text(genConvexDomain<L>(own, x, false).second.second); };
    EXPECT_EQ(ownDom(nat), "geq(add(mul(s1c_1_1, x_1), mul(s1c_1_2, x_2)), s1b_1)");
    EXPECT_EQ(ownDom(intS), "and(geq(mul(s2c_1_1, x_1), s2b_1), geq(mul(s2c_2_1, x_1), s2b_2))");
    EXPECT_EQ(ownDom(boolS), "and(geq(x_1, 0), geq(mul(neg(1), x_1), neg(1)))");
    // The first part of a map entry holds the sort's variables, so its size equals the n of the
    // table, here 2.
    EXPECT_EQ(convexDomainMap<L>(own, {nat}, false).at(nat).first.size(), 2u);
    EXPECT_EQ(support::fatalMessage([&] { dom(sort(8, "Z")); }),
              "Error (Constraints.Interpretations): n and m must be greater or equal than 1 for all the sorts.");
    EXPECT_EQ(support::fatalMessage([&] { dom(sort(9, "W")); }),
              "Error (Constraints.Interpretations): n and m must be greater or equal than 1 for all the sorts.");
    EXPECT_EQ(support::fatalMessage([&] { dom(sort(10, "Q")); }),
              "Error (Constraints.Interpretations): There is no sort domain for sort Q.");
    EXPECT_EQ(support::fatalMessage([&] { getN(table, sort(10, "Q")); }),
              "Error (Constraint.Interpretations): sort Q has no n-value.");
    EXPECT_EQ(support::fatalMessage([&] { getSortDomain<L>(ConvexDomainMap<L>{}, sort(10, "Q")); }),
              "Error (Constraints.Interpretations): There is no convex domain for sort Q.");
}

TEST(Builders, PieceVectorAndGuardsOfTheWorkedExample) {
    const Sort s = sort(1, "S");
    const SortDomainTable table{{s, {2, 1}}};
    const Sym f = symbol(2, "f", 1, {decl({s}, s)});
    // One argument of sort S, whose n is 2, stands for the two variables x_1_1 and x_1_2: argument
    // index first, then component.
    const auto xs = std::vector<std::vector<Var>>{makeArgVars<L>(2, 1)};
    // The result sort also has n = 2, so the piece is a vector of two components. Each is a
    // constant plus one row of a 2x2 matrix times the argument. The constant sits at argument
    // index 0 and the matrix at index 1, which keeps their names apart.
    EXPECT_EQ(texts(mkPieceVector<L>(table, f, decl({s}, s), 1, xs, 1)),
              (std::vector<std::string>{"add(f2s1#1_1_0_0_1, add(mul(f2s1#1_1_0_1_1_1, x_1_1), mul(f2s1#1_1_0_1_1_2, x_1_2)))",
                                        "add(f2s1#1_1_0_0_2, add(mul(f2s1#1_1_0_1_2_1, x_1_1), mul(f2s1#1_1_0_1_2_2, x_1_2)))"}));
    // The sum of products stands as the right operand of the constant term's add.
    const auto g = mkPieceGuards<L>(table, xs, 1, 3, f, decl({s}, s), 1);
    ASSERT_EQ(g.size(), 3u);
    const std::string r1 =
        "and(geq(add(f2s1#1_1_1_1_0_1, add(mul(f2s1#1_1_1_1_1_1_1, x_1_1), mul(f2s1#1_1_1_1_1_1_2, x_1_2))), 0), "
        "geq(add(f2s1#1_1_1_1_0_2, add(mul(f2s1#1_1_1_1_1_2_1, x_1_1), mul(f2s1#1_1_1_1_1_2_2, x_1_2))), 0))";
    // A guard joins the piece's own conditions with a part about the pieces before it. The first
    // piece has none before it, so that part is plain true.
    EXPECT_EQ(text(g[0]), "and(" + r1 + ", true)");
    // The last of the three pieces gets true in place of a condition of its own. Only the start of
    // the long text is compared.
    EXPECT_EQ(text(g[2]).substr(0, 20), "and(true, and(and(tr");
    // Zero pieces still yield a single true guard, while a negative count yields none. A symbol
    // without arguments gets one guard even when five pieces are asked for.
    EXPECT_EQ(texts(mkPieceGuards<L>(table, xs, 2, 0, f, decl({s}, s), 1)), (std::vector<std::string>{"true"}));
    EXPECT_TRUE((mkPieceGuards<L>(table, xs, 2, -1, f, decl({s}, s), 1).empty()));
    EXPECT_EQ(texts(mkPieceGuards<L>(table, {}, 2, 5, f, decl({}, s), 0)), (std::vector<std::string>{"true"}));
    // A single piece is also the last one, so both of its conditions become true. The third true
    // is the empty part about earlier pieces.
    EXPECT_EQ(texts(mkPieceGuards<L>(table, xs, 2, 1, f, decl({s}, s), 1)), (std::vector<std::string>{"and(and(true, true), true)"}));
    EXPECT_EQ(support::fatalMessage([&] { mkPieceGuards<L>(table, xs, 0, 2, f, decl({s}, s), 1); }),
              "Error (Constraint.Interpretations): The number of conditions per piece of symbol f (typing S -> S) is 0; "
              "it must be at least 1.");
}

TEST(Builders, FunctionTableOfTheWorkedExample) {
    const Sort s = sort(1, "S");
    const SortDomainTable table{{s, {1, 1}}};
    Interpretation st = settings();
    st.predSymbols = true;
    const Sym c = symbol(1, "c", 0, {decl({}, s)});
    const Sym f = symbol(2, "f", 1, {decl({s}, s)});
    const Sym plus = symbol(3, "_+_", 2, {decl({s, s}, s)});
    // The table is keyed by symbol and declaration together, so every lookup has to name both.
    const auto funs = polyIntSig<L>(table, st, std::set<Sym>{c, f, plus});
    // A constant has no arguments to branch on, so its guard is plain true and its value a single
    // unknown coefficient.
    EXPECT_EQ(support::show(funs.at({c, decl({}, s)})), "PolyInt {arguments = [], pinterpretation = [(true,[f1s1_0_1])]}");
    EXPECT_EQ(support::show(funs.at({f, decl({s}, s)})),
              "PolyInt {arguments = [[x_1_1]], pinterpretation = [(and(true, true),"
              "[add(f2s1#1_1_0_0_1, mul(f2s1#1_1_0_1_1_1, x_1_1))])]}");
    // With the predefined modules on, _+_ is not searched for: its coefficients are fixed at 1 and
    // its guard is true.
    EXPECT_EQ(support::show(funs.at({plus, decl({s, s}, s)})),
              "PolyInt {arguments = [[x_1_1],[x_2_1]], pinterpretation = [(true,[add(mul(1, x_1_1), mul(1, x_2_1))])]}");
    // The sorted twin differs only in the sorts of the argument variables.
    const auto sortedFuns = polyIntSigSort<L>(table, st, std::set<Sym>{f});
    EXPECT_EQ(text(sortedFuns.at({f, decl({s}, s)}).pinterpretation[0].second[0]),
              "add(f2s1#1_1_0_0_1, mul(f2s1#1_1_0_1_1_1, x_1_1:S))");
}

TEST(Builders, BuiltInSymbolsFollowTheSwitch) {
    const Sort s = sort(1, "S"), w = sort(2, "W");
    const SortDomainTable table{{s, {2, 1}}, {w, {1, 1}}};
    const Sym t = symbol(4, "true", 0, {decl({}, s)});
    // The result sort is left out of the table on purpose: the case for false passes only if the
    // built-in value is made without looking that sort up.
    const Sym f = symbol(5, "false", 0, {decl({}, sort(9, "Missing"))});
    const Sym minus1 = symbol(6, "_-_", 1, {decl({s}, s)});
    const Sym plus3 = symbol(7, "_+_", 3, {decl({s, s, s}, s)});
    const Sym trueArg = symbol(8, "true", 1, {decl({w}, w)});
    Interpretation on = settings();
    on.predSymbols = true;
    struct Case {
        Sym sym;
        Decl d;
        bool predSymbols;
        std::string value;
    };
    // The built-in forms go by name and switch. With the switch off, true is an ordinary constant
    // with an unknown coefficient. With an argument it is ordinary too, even with the switch on.
    // The arithmetic symbols use at most the first two arguments: _-_ with one gives just x_1_1,
    // and _+_ with three leaves out the last.
    const Case cases[] = {
        {t, decl({}, s), true, "1"},
        {f, decl({}, sort(9, "Missing")), true, "0"},
        {t, decl({}, s), false, "f4s1_0_1"},
        {minus1, decl({s}, s), true, "mul(1, x_1_1)"},
        {plus3, decl({s, s, s}, s), true, "add(mul(1, x_1_1), mul(1, x_2_1))"},
        {trueArg, decl({w}, w), true, "add(f8s2#2_1_0_0_1, mul(f8s2#2_1_0_1_1_1, x_1_1))"},
    };
    for (const auto& c : cases) {
        Interpretation st = settings();
        st.predSymbols = c.predSymbols;
        const auto funs = polyIntSig<L>(table, st, std::set<Sym>{c.sym});
        // Just the first component of the first piece is compared, although sort S has two
        // components.
        EXPECT_EQ(text(funs.at({c.sym, c.d}).pinterpretation.at(0).second.at(0)), c.value) << getName(c.sym);
    }
    // Counts that would leave an interpretation without pieces are refused where they are read.
    const Sym g = symbol(9, "g", 1, {decl({w}, w, {trs::ExtraProperty::NF(0)})});
    EXPECT_EQ(support::fatalMessage([&] { polyIntSig<L>(table, on, std::set<Sym>{g}); }),
              "Error (Constraint.Interpretations): The number of pieces of symbol g (typing W -> W) is 0; it must be "
              "at least 1.");
    const Sym h = symbol(10, "h", 1, {decl({sort(11, "U")}, w)});
    EXPECT_EQ(support::fatalMessage([&] { polyIntSig<L>(table, on, std::set<Sym>{h}); }),
              "Error (Constraint.Interpretations): sort U has no n-value.");
}

TEST(Builders, RelationPredicateForms) {
    const Sort s = sort(3, "S");
    const SortDomainTable table{{s, {1, 1}}, {sort(4, "T"), {2, 1}}};
    const Sym p = symbol(7, "_->_", 2, {});
    // The final second is the constraint of the first piece; the first pair holds the symbol and
    // the declaration made for it.
    auto body = [&](RelationType t, const Sort& on) {
        return text(polyIntPredSym<L>(t, table, p, boolS, 2, on).second.ppinterpretation.at(0).second);
    };
    EXPECT_EQ(body(RelationType::GRE, s), "geq(add(mul(1, x_1_1), mul(neg(1), x_2_1)), 0)");
    // Strictness comes from delta_0, which deltaCs fixes at 1. For 5 and 4 the sum is -1 + 5 - 4 =
    // 0 and holds; for 5 and 5 it is -1 and fails, while GRE accepts both.
    EXPECT_EQ(body(RelationType::GR, s), "geq(add(add(mul(neg(1), delta_0), mul(1, x_1_1)), mul(neg(1), x_2_1)), 0)");
    EXPECT_EQ(body(RelationType::EQU, s),
              "and(geq(add(mul(1, x_1_1), mul(neg(1), x_2_1)), 0), geq(add(mul(neg(1), x_1_1), mul(1, x_2_1)), 0))");
    // AUTO fixes no coefficients: both inequalities have their own unknown constant and factors.
    EXPECT_EQ(body(RelationType::AUTO, s),
              "and(geq(add(add(f7s3#3#0_0_1, mul(f7s3#3#0_1_1_1, x_1_1)), mul(f7s3#3#0_2_1_1, x_2_1)), 0), "
              "geq(add(add(f7s3#3#0_0_2, mul(f7s3#3#0_1_2_1, x_1_1)), mul(f7s3#3#0_2_2_1, x_2_1)), 0))");
    // With two components, delta_0 enters the first inequality alone; the second needs only
    // greater or equal. So (3,2) over (2,2) holds, but (3,2) over (3,1) fails in the first: -1 + 3
    // - 3 = -1.
    EXPECT_EQ(body(RelationType::GR, sort(4, "T")),
              "and(geq(add(add(mul(neg(1), delta_0), add(mul(1, x_1_1), mul(0, x_1_2))), add(mul(neg(1), x_2_1), "
              "mul(0, x_2_2))), 0), geq(add(add(0, add(mul(0, x_1_1), mul(1, x_1_2))), add(mul(0, x_2_1), mul(neg(1), "
              "x_2_2))), 0))");
    const auto entry = polyIntPredSym<L>(RelationType::GRE, table, p, boolS, 2, s, ArgSorts::Sorted);
    EXPECT_EQ(printed(entry.first.second), "S -> S -> Bool");
    EXPECT_EQ(entry.first.second.fprops, (std::vector<trs::ExtraProperty>{trs::ExtraProperty::MP(2)}));
    EXPECT_EQ(support::show(entry.second.parguments), "[[x_1_1:S],[x_2_1:S]]");
}

TEST(Builders, PredicateTable) {
    const Sort s = sort(3, "S");
    const SortDomainTable table{{s, {1, 1}}, {nat, {1, 1}}, {boolS, {1, 2}}};
    // Declared on Nat, yet the keys below show entries for Bool and S: relation predicates are
    // built once for each top sort passed in, while q and r keep their declared sorts.
    const Sym arrow = symbol(7, "_->_", 2, {decl({nat, nat}, boolS)});
    const Sym lt = symbol(8, "_>_", 2, {decl({nat, nat}, boolS)});
    const Sym q = symbol(9, "q", 0, {decl({}, boolS, {trs::ExtraProperty::NF(3)})});
    const Sym r = symbol(10, "r", 2, {decl({s, s}, boolS, {trs::ExtraProperty::WellFounded()})});
    const auto gr = support::Lazy<RelationType>::ready(RelationType::GR);
    const auto preds = polyIntPred<L>(gr, gr, table, {boolS, s}, settings(), std::set<Sym>{arrow, lt, q, r});
    std::vector<std::string> keys;
    for (const auto& [k, v] : preds) keys.push_back(getName(k.first) + ":" + printed(k.second));
    EXPECT_EQ(keys, (std::vector<std::string>{"_->_:Bool -> Bool -> Bool", "_->_:S -> S -> Bool", "_>_:Bool -> Bool -> Bool",
                                              "_>_:S -> S -> Bool", "q: -> Bool", "r:S -> S -> Bool"}));
    // NF(3) on a predicate shows up as three inequalities joined by and, not as three pieces.
    EXPECT_EQ(text(preds.at({q, decl({}, boolS, {trs::ExtraProperty::NF(3)})}).ppinterpretation.at(0).second),
              "and(and(geq(f9s0_0_1, 0), geq(f9s0_0_2, 0)), geq(f9s0_0_3, 0))");
    // The well-founded difference form: one matrix for both arguments.
    EXPECT_EQ(text(preds.at({r, decl({s, s}, boolS, {trs::ExtraProperty::WellFounded()})}).ppinterpretation.at(0).second),
              "geq(add(add(f10s3#3#0_1_0_1_0_1, mul(f10s3#3#0_1_0_1_1_1_1, x_1_1)), "
              "mul(mul(neg(1), f10s3#3#0_1_0_1_1_1_1), x_2_1)), 0)");
    // A relation predicate needs a top sort named Bool; the relation types are read only then.
    const support::Lazy<RelationType> missing([]() -> RelationType { support::fatalRaw("Relation (->R) not found."); });
    // The missing relation types would end the run if read, so getting the Bool message proves
    // that the sort check comes first.
    EXPECT_EQ(support::fatalMessage([&] { polyIntPred<L>(missing, missing, table, {s}, settings(), std::set<Sym>{arrow}); }),
              "Error (Constraint.Interpretations): sort Bool cannot be found in the list of top sorts.");
    // An empty list of top sorts gives the relation predicate nothing to build, so neither Bool
    // nor the relation types are asked for.
    EXPECT_NO_THROW((polyIntPred<L>(missing, missing, table, {}, settings(), std::set<Sym>{arrow})));
    EXPECT_EQ(support::fatalMessage([&] { polyIntPred<L>(missing, missing, table, {boolS}, settings(), std::set<Sym>{arrow}); }),
              "Relation (->R) not found.");
    EXPECT_EQ(support::fatalMessage([&] { getPredPolyIntByName<L>(preds, "_->*_", s); }),
              "Error (Constraint.Interpretations): Predicate symbol \"_->*_\" cannot be found.");
    // Comparing addresses shows that the lookup returns a reference into the map and not a copy,
    // so the result lives only as long as preds.
    EXPECT_EQ(&getPredPolyIntByName<L>(preds, "_->_", s), &preds.at({arrow, decl({s, s}, boolS, {trs::ExtraProperty::MP(2)})}));
}

TEST(Builders, UsingPredicateInterpretations) {
    const auto c = [](const char* n) { return L::geq(L::var(L::mkVar(n, {}, std::nullopt)), L::nat(0)); };
    // A piece (c, d) reads as "if c then d" and is written as not c or d. Several pieces are
    // joined by and, nested to the left.
    EXPECT_EQ(text(pIntToConstraint<L>({{c("c1"), c("d1")}})), "or(not(geq(c1, 0)), geq(d1, 0))");
    EXPECT_EQ(text(pIntToConstraint<L>({{c("c1"), c("d1")}, {c("c2"), c("d2")}, {c("c3"), c("d3")}})),
              "and(and(or(not(geq(c1, 0)), geq(d1, 0)), or(not(geq(c2, 0)), geq(d2, 0))), or(not(geq(c3, 0)), geq(d3, 0)))");
    // No pieces is an error and does not count as a constraint that is trivially true.
    EXPECT_EQ(support::fatalMessage([] { pIntToConstraint<L>({}); }),
              "Error (Constraint.Interpretations): An interpretation without pieces cannot be turned into a constraint.");
}

}  // namespace
}  // namespace quarmtest
