/*
 * Checks terms, which are applications, variables or numbers, and the functions that compare,
 * print, search and transform them. Plain supplies ordinary symbols; the symbols of CS carry a
 * replacement map, the argument positions counted from 1 that the symbol replaces, and several
 * searches split a term along that map. Many results are compared as lists of texts in the order
 * of the returned collection, so the expected lists also depend on the term order that the
 * ordering test fixes. Wrong positions and number terms that a function does not accept end in a
 * fatal error, whose exact message is part of what is tested.
 */
#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "Fixture.hpp"

namespace trs::testing {
namespace {

TEST(Terms, RootAndKinds) {
    Plain p;
    // Variables and numbers have no root, so the result is an optional that must be tested before
    // it is read.
    EXPECT_FALSE(root(p.X()));
    EXPECT_FALSE(root(PTerm::IN(5)));
    EXPECT_EQ(root(p.A())->fname, "a");
    EXPECT_FALSE(isVTerm(PTerm::IN(5)));
    EXPECT_TRUE(isVTerm(toVTerm<IdFTRS>(p.x)));
    EXPECT_EQ(toFTerm(p.g, std::vector<PTerm>{p.X()}), p.g_(p.X()));
    // Variables, numbers and constants alike give an empty argument list, so a loop over the
    // arguments needs no check of the term's kind.
    EXPECT_TRUE(arguments(p.X()).empty());
    EXPECT_TRUE(arguments(PTerm::IN(1)).empty());
    EXPECT_TRUE(arguments(p.A()).empty());
    EXPECT_EQ(arguments(p.f_(p.A(), p.X())), (std::vector<PTerm>{p.A(), p.X()}));
}

TEST(Terms, EqualityIsStructuralOverIdentity) {
    Plain p;
    // The number of arguments is not held to the arity: f has arity 2 but is built here with one
    // argument, and the result differs from f(x,y).
    EXPECT_NE(Plain::F(p.f, {p.X()}), p.f_(p.X(), p.Y()));
    EXPECT_EQ(PTerm::IN(3), PTerm::IN(3));
    // Id and name agree here, so only the kind, symbol or variable, tells the two terms apart.
    EXPECT_NE(Plain::F(IdFTRS{1, "v", 0}), Plain::V(IdVTRS{1, "v"}));
    // Same ids, other names: the same symbol and the same variable.
    PTerm renamed = Plain::F(IdFTRS{1, "other", 2}, {Plain::V(IdVTRS{1, "u"}), p.A()});
    EXPECT_EQ(renamed, p.f_(p.X(), p.A()));
    EXPECT_EQ(renamed <=> p.f_(p.X(), p.A()), std::weak_ordering::equivalent);
    // Hashing has to ignore names just as equality does. Otherwise the set below could keep f(x,a)
    // twice; as it is, three insertions leave two elements.
    EXPECT_EQ(renamed.hash(), p.f_(p.X(), p.A()).hash());
    std::unordered_set<PTerm> set{renamed, p.f_(p.X(), p.A()), p.A()};
    EXPECT_EQ(set.size(), 2u);
}

TEST(Terms, OrderingPutsApplicationsBeforeVariablesBeforeNumbers) {
    Plain p;
    // Even the smallest 64-bit number sorts after every variable in the table, since the kind of
    // term is compared before any value.
    const std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    // Each row is strictly less than the next.
    const std::vector<PTerm> ascending = {
        Plain::F(p.f),                                // A constant of f: a prefix of every f application.
        p.f_(p.X(), p.Y()),
        Plain::F(p.f, {p.X(), p.Y(), p.Z()}),
        p.f_(p.Y(), p.A()),
        p.g_(p.A()),
        p.B(),
        p.X(),
        p.W(),
        PTerm::IN(smallest),
        PTerm::IN(-1),
        PTerm::IN(7),
    };
    // Applications compare by symbol id and then by arguments from left to right; length decides
    // only when one list is a prefix of the other. So f(x,y,z) comes before the shorter f(y,a),
    // because x < y settles it at the first argument.
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_LT(ascending[i], ascending[i + 1]) << i;
        EXPECT_GT(ascending[i + 1], ascending[i]) << i;
    }
    // Two names on one id make a tie whose winner can be seen: max gives its second argument,
    // where std::max would give the first, and min gives its first.
    PTerm x1 = Plain::V(IdVTRS{1, "first"}), x2 = Plain::V(IdVTRS{1, "second"});
    EXPECT_EQ(text(trs::max(x1, x2)), "second");
    EXPECT_EQ(text(trs::min(x1, x2)), "first");
}

TEST(Terms, DebuggingForms) {
    Plain p;
    const std::string fShow = R"(IdFTRS {fid = 1, fname = "f", arity = 2})";
    PTerm x2 = Plain::V(IdVTRS{2, std::nullopt});
    PSubst s{{{p.x, p.A()}}};
    struct Case {
        std::string shown, expected;
    };
    // A negative number always brings its own parentheses, and level 11 puts another pair round
    // the whole term. Names are escaped as string literals, and a missing name shows as Nothing.
    const Case cases[] = {
        {support::show(PTerm::IN(-3)), "IN (-3)"},
        {support::showAt(11, PTerm::IN(-3)), "(IN (-3))"},
        {support::show(PTerm::IN(3)), "IN 3"},
        {support::show(x2), "V (IdVTRS {vid = 2, vname = Nothing})"},
        {support::showAt(11, x2), "(V (IdVTRS {vid = 2, vname = Nothing}))"},
        {support::show(p.f_(x2, PTerm::IN(-3))),
         "F (" + fShow + ") [V (IdVTRS {vid = 2, vname = Nothing}),IN (-3)]"},
        {support::showAt(11, p.A()), R"((F (IdFTRS {fid = 4, fname = "a", arity = 0}) []))"},
        {support::show(std::vector<PTerm>{p.A(), PTerm::IN(0)}), R"([F (IdFTRS {fid = 4, fname = "a", arity = 0}) [],IN 0])"},
        {support::show(PSubst{}), "Subst {unSubst = fromList []}"},
        {support::show(s),
         R"(Subst {unSubst = fromList [(IdVTRS {vid = 1, vname = Just "x"},F (IdFTRS {fid = 4, fname = "a", arity = 0}) [])]})"},
        {support::showAt(11, PSubst{}), "(Subst {unSubst = fromList []})"},
        {support::show(Term<IdFCS<IdFTRS>, IdVOS<IdVTRS>>::V({{2, "n\\"}, Sort{0, "Nat", {}}})),
         R"(V (IdVOS {osvprev = IdVTRS {vid = 2, vname = Just "n\\"}, vsort = Sort {tid = 0, tname = "Nat", tprops = []}}))"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST(Terms, UserForms) {
    Plain p;
    // y is listed first, but the substitution orders its bindings by variable, so x is printed
    // first.
    PSubst s{{{p.y, p.f_(p.X(), p.A())}, {p.x, p.A()}}};
    struct Case {
        std::string printed, expected;
    };
    // Names are printed raw here, quotes and line breaks included, unlike in the debugging form. A
    // variable without a name prints as x and its id. pPrintIds ignores names altogether: f(x,a)
    // with ids 1, 12 and 4 would read f1(v12,f4), and numbers stay as they are.
    const Case cases[] = {
        {text(p.A()), "a"},
        {text(p.f_(p.A(), Plain::F(IdFTRS{9, "g", 2}, {p.X(), p.Y()}))), "f(a,g(x,y))"},
        {text(PTerm::IN(-3)), "-3"},
        {text(PTerm::IN(12)), "12"},
        {text(Plain::V(IdVTRS{10, std::nullopt})), "x10"},
        {text(Plain::F(IdFTRS{6, "q\"\\ \n", 1}, {p.X()})), "q\"\\ \n(x)"},
        {text(s), "[(x, a), (y, f(x,a))]"},
        {text(PSubst{}), "[]"},
        {support::render(pPrintList(0, std::vector<PSubst>{PSubst{{{p.x, p.A()}}}, PSubst{}})), "[[(x, a)], []]"},
        {support::render(pPrintList(0, std::vector<PTerm>{p.X(), p.f_(p.A(), p.B())})), "[x, f(a,b)]"},
        {support::render(pPrintList(0, std::vector<PTerm>{})), "[]"},
        {support::render(pPrintPrec(2, 11, p.g_(p.A()))), "g(a)"},
        {support::render(pPrintIds(p.f_(Plain::V(IdVTRS{12, "x"}), p.f_(p.A(), PTerm::IN(7))))), "f1(v12,f1(f4,7))"},
        {support::render(pPrintIds(p.A())), "f4"},
        {support::render(pPrintIds(Plain::F(IdFTRS{3, "h", 3}, {Plain::V(IdVTRS{12, "x"}), Plain::F(IdFTRS{4, "c", 0}, {}),
                                                                 PTerm::IN(7)}))),
         "f3(v12,f4,7)"},
        {text(PSubst{{{p.y, p.f_(p.X(), p.X())}, {p.x, p.A()}}}), "[(x, a), (y, f(x,x))]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.printed, c.expected);
}

TEST(Terms, LongSubstitutionsContinueAlignedAfterTheBracket) {
    Plain p;
    PSubst s;
    for (int i = 0; i < 10; ++i) s.unSubst.emplace(IdVTRS{i, "var" + std::to_string(i)}, p.f_(p.A(), p.B()));
    // Each binding "(varN, f(a,b))," takes 15 characters and at most 67 fit after the
    // indentation, so four bindings fill a line.
    const std::string expected =
        "[(var0, f(a,b)), (var1, f(a,b)), (var2, f(a,b)), (var3, f(a,b)),\n"
        " (var4, f(a,b)), (var5, f(a,b)), (var6, f(a,b)), (var7, f(a,b)),\n"
        " (var8, f(a,b)), (var9, f(a,b))]";
    // Four bindings with the three spaces between them take 63 characters, and a fifth would bring
    // the line to 79, past the 67 that fit. Later lines start one column in, under the first
    // binding.
    EXPECT_EQ(text(s), expected);
}

TEST(Terms, ModuleTermText) {
    using OT = Term<IdFOS<IdFTRS>, IdVOS<IdVTRS>>;
    Sort nat{0, "Nat", {}};
    IdFOS<IdFTRS> f{{1, "f", 2}, {}}, s{{2, "s", 1}, {}}, zero{{3, "0", 0}, {}};
    OT x = OT::V({{1, "x"}, nat});
    // Only variables are written with their sort; symbols appear by name, and constants without
    // brackets.
    EXPECT_EQ(pPrintMaudeTerm(OT::F(f, {x, OT::F(s, {OT::F(zero, {})})})), "f(x:Nat,s(0))");
    EXPECT_EQ(pPrintMaudeTerm(OT::F(zero, {})), "0");
    EXPECT_EQ(pPrintMaudeTerm(OT::F(s, {OT::IN(-2)})), "s(-2)");
}

TEST(Terms, SymbolsAndVariables) {
    CS c;
    auto names = [](const auto& set) { return texts(set); };
    using V = std::vector<std::string>;
    // f replaces only its first argument; g and h their argument.
    EXPECT_EQ(names(symbols(c.f_(c.X(), c.g_(c.A())))), (V{"f", "g", "a"}));
    EXPECT_TRUE(symbols(c.X()).empty());
    EXPECT_TRUE(symbols(CTerm::IN(5)).empty());
    // Only what is reached through replaced arguments counts. The second argument of f is not
    // replaced, so b is missing, and g is found through the first.
    EXPECT_EQ(names(muSymbols(c.f_(c.g_(c.A()), c.g_(c.B())))), (V{"f", "g", "a"}));
    // hSymbols collects from the other side, below arguments that are not replaced. The outer f is
    // therefore absent, although the same call does report an f that lies inside such an argument.
    EXPECT_EQ(names(hSymbols(c.f_(c.g_(c.A()), c.g_(c.B())))), (V{"g", "b"}));
    EXPECT_EQ(names(hSymbols(c.f_(c.A(), c.B()))), (V{"b"}));
    // Once below a non-replaced argument, the inner maps no longer matter: both arguments of the
    // inner f are collected, the replaced b as well as a.
    EXPECT_EQ(names(hSymbols(c.f_(c.A(), c.f_(c.B(), c.A())))), (V{"f", "a", "b"}));
    EXPECT_EQ(names(vars(c.f_(c.X(), c.g_(c.Y())))), (V{"x", "y"}));
    EXPECT_TRUE(vars(CTerm::IN(5)).empty());
    EXPECT_EQ(names(muVars(c.f_(c.X(), c.Y()))), (V{"x"}));
    EXPECT_EQ(names(noRepVars(c.f_(c.X(), c.Y()))), (V{"y"}));
    // The two sets go by occurrence and can overlap: x stands in both arguments of f, so it
    // belongs to muVars and to noRepVars.
    EXPECT_EQ(names(muVars(c.f_(c.X(), c.g_(c.X())))), (V{"x"}));
    EXPECT_EQ(names(noRepVars(c.f_(c.X(), c.g_(c.X())))), (V{"x"}));
    EXPECT_EQ(names(muVars(c.X())), (V{"x"}));
    EXPECT_TRUE(noRepVars(c.X()).empty());
    EXPECT_TRUE(muVars(CTerm::IN(5)).empty() && noRepVars(CTerm::IN(5)).empty());
    EXPECT_TRUE(muVars(c.f_(CTerm::IN(5), CTerm::IN(5))).empty() && noRepVars(c.f_(CTerm::IN(5), CTerm::IN(5))).empty());

    // The non-replaced argument must be one of the root's own. In f(a,g(x)) it is, and x may lie
    // deeper inside it; in g(f(a,x)) it belongs to the inner f, which does not count.
    EXPECT_TRUE(isInmediate(c.X(), c.f_(c.A(), c.g_(c.X()))));
    EXPECT_FALSE(isInmediate(c.X(), c.f_(c.X(), c.A())));
    EXPECT_FALSE(isInmediate(c.X(), c.g_(c.f_(c.A(), c.X()))));
    EXPECT_FALSE(isInmediate(c.X(), c.X()));
    EXPECT_FALSE(isInmediate(c.A(), c.f_(c.A(), c.A())));

    // dupVars lists every occurrence from left to right, including variables that occur once:
    // f(g(y),x) gives y, x. A term is linear when no variable repeats in that list.
    EXPECT_EQ(names(dupVars(c.f_(c.X(), c.g_(c.X())))), (V{"x", "x"}));
    EXPECT_EQ(names(dupVars(c.f_(c.g_(c.Y()), c.X()))), (V{"y", "x"}));
    EXPECT_TRUE(dupVars(CTerm::IN(5)).empty() && dupVars(c.A()).empty());
    EXPECT_FALSE(isLinear(c.f_(c.X(), c.g_(c.X()))));
    for (const CTerm& t : {c.f_(c.X(), c.Y()), c.A(), c.X(), CTerm::IN(5)}) EXPECT_TRUE(isLinear(t)) << text(t);
}

// A replacement map naming an argument the application does not have is an error wherever
// an argument is selected by it; where the arguments are only counted it is ignored.
TEST(Terms, ReplacementMapEntriesAreChecked) {
    CS c;
    // The symbol has arity 2, but its map names a third argument.
    CSym bad{{1, "f", 2}, {3}};
    CTerm t = CS::F(bad, {c.X(), c.Y()});
    const std::string msg = "Error (Terms): Symbol f has no 3 arguments.";
    EXPECT_EQ(fatalMessage([&] { muVars(t); }), msg);
    EXPECT_EQ(fatalMessage([&] { muSymbols(t); }), msg);
    EXPECT_EQ(fatalMessage([&] { muSubterms(t); }), msg);
    EXPECT_EQ(fatalMessage([&] { dmuSubterms({bad}, t); }), msg);
    // Here the map only tells which arguments to leave out. Entry 3 excludes neither of the two
    // present, so both variables are reported.
    EXPECT_EQ(texts(noRepVars(t)), (std::vector<std::string>{"x", "y"}));
    // Now the map is in range and the application is short: arity 3 with two arguments, so going
    // up to the arity asks for a third that is not there.
    CSym wide{{1, "f", 3}, {1}};
    EXPECT_EQ(fatalMessage([&] { posNVSubterms(CS::F(wide, {c.X(), c.Y()}), {}); }), msg);
    support::Counter counter(0);
    EXPECT_EQ(fatalMessage([&] { renmu(counter, CS::F(wide, {c.X(), c.Y()})); }), msg);
}

TEST(Terms, PositionsAndSubterms) {
    CS c;
    using Ts = std::vector<std::string>;
    // The new term comes first and the term to change last. The empty position is the root, so the
    // whole term is replaced, whatever its kind.
    EXPECT_EQ(replace(c.A(), {}, c.X()), c.A());
    EXPECT_EQ(replace(c.A(), {}, CTerm::IN(4)), c.A());
    // An index past the last argument leaves the term as it is in replace, while subTerm below
    // treats the same index as an error. Going on below a variable is an error in both.
    EXPECT_EQ(replace(c.A(), {3}, c.f_(c.X(), c.Y())), c.f_(c.X(), c.Y()));
    EXPECT_EQ(replace(c.A(), {2}, c.f_(c.X(), c.Y())), c.f_(c.X(), c.A()));
    EXPECT_EQ(replace(c.A(), {1, 1}, c.f_(c.g_(c.B()), c.Y())), c.f_(c.g_(c.A()), c.Y()));
    EXPECT_EQ(fatalMessage([&] { replace(c.A(), {1, 1}, c.f_(c.X(), c.Y())); }),
              "Error (Terms): Term f(x,y) has no subterm at position 1.1.");
    EXPECT_EQ(subTerm(c.X(), {}), c.X());
    EXPECT_EQ(subTerm(c.f_(c.g_(c.B()), c.Y()), {1, 1}), c.B());
    EXPECT_EQ(fatalMessage([&] { subTerm(c.f_(c.X(), c.Y()), {3}); }), "Error (Terms): Symbol f has no 3 arguments.");
    EXPECT_EQ(fatalMessage([&] { subTerm(c.f_(c.X(), CTerm::IN(1)), {2, 1}); }),
              "Error (Terms): Term f(x,1) has no subterm at position 2.1.");

    EXPECT_EQ(fatalMessage([&] { argument(3, c.f_(c.A(), c.B())); }), "Error (Terms): Symbol f has no 3 arguments.");
    // Positions count from 1, so 0 is refused just like an index that is too large.
    EXPECT_EQ(fatalMessage([&] { argument(0, c.f_(c.A(), c.B())); }), "Error (Terms): Symbol f has no 0 arguments.");
    // The arity bounds the index as well as the argument count.
    CSym unary{{1, "f", 1}, {1}};
    EXPECT_EQ(fatalMessage([&] { argument(2, CS::F(unary, {c.A(), c.B()})); }), "Error (Terms): Symbol f has no 2 arguments.");
    // The index is not looked at when the term is a variable: the variable itself comes back.
    EXPECT_EQ(argument(5, c.X()), c.X());
    // Order and repetitions of the index list are kept, so one argument can appear several times.
    EXPECT_EQ(texts(argumentList({2, 1, 2}, c.f_(c.A(), c.B()))), (Ts{"b", "a", "b"}));
    EXPECT_TRUE(argumentList({}, c.f_(c.A(), c.B())).empty());

    using Ps = std::vector<Position>;
    // The replacement map plays no part in this search: x is also found at 2.1, although f
    // replaces only its first argument.
    EXPECT_EQ(posMuSubterm(c.X(), {}, c.f_(c.X(), c.g_(c.X()))), (Ps{{1}, {2, 1}}));
    // The second argument is a prefix put before every position found, here turning 1 and 2.1 into
    // 3.1 and 3.2.1.
    EXPECT_EQ(posMuSubterm(c.X(), {3}, c.f_(c.X(), c.g_(c.X()))), (Ps{{3, 1}, {3, 2, 1}}));
    EXPECT_EQ(posMuSubterm(c.f_(c.A(), c.B()), {}, c.f_(c.A(), c.B())), (Ps{{}}));
    EXPECT_EQ(posMuSubterm(CTerm::IN(5), {}, c.f_(CTerm::IN(5), c.Y())), (Ps{{1}}));

    // The texts come in term order, not in order of appearance: applications by symbol id, then
    // the variable.
    EXPECT_EQ(texts(subterms(c.f_(c.X(), c.g_(c.A())))), (Ts{"f(x,g(a))", "g(a)", "a", "x"}));
    EXPECT_EQ(texts(subterms(CTerm::IN(5))), (Ts{"5"}));
    EXPECT_EQ(texts(fSubterms(c.f_(c.X(), c.g_(c.A())))), (Ts{"f(x,g(a))", "g(a)", "a"}));
    // Only subterms whose root is in the given set are kept, which leaves out f(x,g(a)) and a.
    EXPECT_EQ(texts(dSubterms({c.g}, c.f_(c.X(), c.g_(c.A())))), (Ts{"g(a)"}));
    EXPECT_TRUE(dSubterms({c.f}, c.X()).empty());
    // The second g(b) has the right root too, but it lies in the argument that f does not replace.
    EXPECT_EQ(texts(dmuSubterms({c.g}, c.f_(c.g_(c.A()), c.g_(c.B())))), (Ts{"g(a)"}));
    EXPECT_EQ(texts(muSubterms(c.f_(c.X(), c.g_(c.A())))), (Ts{"f(x,g(a))", "x"}));
    // Subterms at any depth below the non-replaced argument are collected, but not the variable y,
    // which is why f(a,y) gives nothing below.
    EXPECT_EQ(texts(hSubterms(c.f_(c.g_(c.X()), c.h_(c.g_(c.Y()))))), (Ts{"g(y)", "h(g(y))"}));
    EXPECT_TRUE(hSubterms(c.f_(c.A(), c.Y())).empty());
    // hMaxSubterms stops at the top of each non-replaced argument and takes what it finds there,
    // variables included. For h(g(y)) it reports the whole argument and not the g(y) inside.
    EXPECT_EQ(texts(hMaxSubterms(c.f_(c.A(), c.Y()))), (Ts{"y"}));
    EXPECT_EQ(texts(hMaxSubterms(c.f_(c.g_(c.X()), c.h_(c.g_(c.Y()))))), (Ts{"h(g(y))"}));
    EXPECT_EQ(texts(hdSubterms({c.g}, c.f_(c.A(), c.h_(c.g_(c.B()))))), (Ts{"g(b)"}));

    auto pairs = [](const auto& set) {
        std::vector<std::pair<std::string, Position>> out;
        for (const auto& [t, p] : set) out.emplace_back(text(t), p);
        return out;
    };
    using PP = std::vector<std::pair<std::string, Position>>;
    // Numbers are grouped with the variables here, each result paired with its position.
    EXPECT_EQ(pairs(posVSubterms(c.f_(c.X(), CTerm::IN(5)), {})), (PP{{"x", {1}}, {"5", {2}}}));
    EXPECT_TRUE(posVSubterms(c.A(), {4}).empty());
    EXPECT_EQ(pairs(posNVSubterms(c.f_(c.g_(c.X()), c.A()), {})), (PP{{"f(g(x),a)", {}}, {"g(x)", {1}}, {"a", {2}}}));
    EXPECT_TRUE(posNVSubterms(c.X(), {1}).empty());

    // f replacing only its second argument, g its first: f(x,g(a)) has g(a) at 2 and a at 2.1.
    CSym f2{{1, "f", 2}, {2}}, none{{1, "f", 1}, {}};
    EXPECT_EQ(pairs(posMuNVSubterms(CS::F(f2, {c.X(), c.g_(c.A())}), {})),
              (PP{{"f(x,g(a))", {}}, {"g(a)", {2}}, {"a", {2, 1}}}));
    // With an empty map nothing below the root is reached, yet the root itself is still reported.
    EXPECT_EQ(pairs(posMuNVSubterms(CS::F(none, {c.g_(c.A())}), {})), (PP{{"f(g(a))", {}}}));
    EXPECT_EQ(texts(muSubterms(CS::F(none, {c.g_(c.A())}))), (Ts{"f(g(a))"}));
    // The given position is where the term itself is taken to stand, so a constant comes back at
    // exactly 7.
    EXPECT_EQ(pairs(posMuNVSubterms(c.A(), {7})), (PP{{"a", {7}}}));
    EXPECT_TRUE(posMuNVSubterms(c.X(), {}).empty());
}

TEST(Terms, CombiningSubstitutionsIsALeftBiasedUnion) {
    Plain p;
    PSubst xa{{{p.x, p.A()}}}, xbyc{{{p.x, p.B()}, {p.y, p.g_(p.X())}}};
    // Both substitutions bind x and the first one wins, giving a; with the arguments swapped
    // below, x becomes b. In the list form the leftmost substitution wins in the same way.
    EXPECT_EQ(text(combineSubstitutions(xa, xbyc)), "[(x, a), (y, g(x))]");
    EXPECT_EQ(text(combineSubstitutions(xbyc, xa)), "[(x, b), (y, g(x))]");
    EXPECT_EQ(text(combineSubstitutions(emptySubstitution<IdFTRS, IdVTRS>(), xa)), "[(x, a)]");
    EXPECT_EQ(text(combineSubstitutions(xa, emptySubstitution<IdFTRS, IdVTRS>())), "[(x, a)]");
    EXPECT_EQ(text(combineSubstitutions(std::vector<PSubst>{xbyc, xa})), "[(x, b), (y, g(x))]");
    EXPECT_EQ(text(combineSubstitutions(std::vector<PSubst>{})), "[]");
    // liftSubst applies a function to the map inside a substitution and wraps the result. Removing
    // the first entry drops x, the lowest variable; the x inside g(x) is left alone.
    auto dropped = liftSubst([](auto m) { m.erase(m.begin()); return m; }, xbyc);
    EXPECT_EQ(text(dropped), "[(y, g(x))]");
}

TEST(Terms, ReplacementMapsAndFilterings) {
    Plain p;
    using Ts = std::vector<std::string>;
    PTerm t = p.f_(p.g_(p.X()), p.A());
    // A symbol without an entry gets all its positions: 1 and 2 for f, none for the constant a.
    auto cs = addRepMapTerm(std::map<IdFTRS, std::vector<std::int64_t>>{}, t);
    EXPECT_EQ(cs.symbol().mu, (std::vector<std::int64_t>{1, 2}));
    EXPECT_TRUE(cs.args()[1].symbol().mu.empty());
    // An entry that is present but empty is not the same as a missing one: f now replaces nothing.
    // The list for g is stored as given, with its repeated 1.
    auto partial = addRepMapTerm(std::map<IdFTRS, std::vector<std::int64_t>>{{p.f, {}}, {p.g, {1, 1}}}, t);
    EXPECT_TRUE(partial.symbol().mu.empty());
    EXPECT_EQ(partial.args()[0].symbol().mu, (std::vector<std::int64_t>{1, 1}));
    // Removing the maps gives back the original term, whatever positions had been attached.
    EXPECT_EQ(remTermStrat(partial), t);
    EXPECT_EQ(remTermStrat(addRepMapTerm(std::map<IdFTRS, std::vector<std::int64_t>>{}, p.X())), p.X());
    EXPECT_EQ(fatalMessage([&] { addRepMapTerm(std::map<IdFTRS, std::vector<std::int64_t>>{}, p.g_(PTerm::IN(2))); }),
              "Error (Terms): Number term 2 is not allowed in addRepMapTerm.");
    EXPECT_EQ(fatalMessage([&] { remTermStrat(CTerm::IN(-1)); }), "Error (Terms): Number term -1 is not allowed in remTermStrat.");

    std::map<IdFTRS, std::int64_t> pi{{p.f, 2}};
    // The filter maps f to its second argument, so f(a,g(b)) collapses to g(b).
    EXPECT_EQ(applyAF(pi, p.f_(p.A(), p.g_(p.B()))), p.g_(p.B()));
    // Only the root is filtered: g has no entry, so the term comes back unchanged with the inner f
    // intact.
    EXPECT_EQ(applyAF(pi, p.g_(p.f_(p.A(), p.B()))), p.g_(p.f_(p.A(), p.B())));
    EXPECT_EQ(applyAF(pi, p.X()), p.X());
    EXPECT_EQ(fatalMessage([&] { applyAF(std::map<IdFTRS, std::int64_t>{{p.f, 3}}, p.f_(p.A(), p.B())); }),
              "Error (Terms): Symbol f has no 3 arguments.");
    using AFL = std::map<IdFTRS, std::vector<std::int64_t>>;
    // The list version returns one term for each listed position, in list order and with
    // repetitions.
    EXPECT_EQ(texts(applyAFList(AFL{{p.f, {2, 1, 2}}}, p.f_(p.A(), p.B()))), (Ts{"b", "a", "b"}));
    // An empty entry yields no terms at all, whereas a missing entry, or a variable, yields the
    // term itself as the only element.
    EXPECT_TRUE(applyAFList(AFL{{p.f, {}}}, p.f_(p.A(), p.B())).empty());
    EXPECT_EQ(texts(applyAFList(AFL{}, p.f_(p.A(), p.B()))), (Ts{"f(a,b)"}));
    EXPECT_EQ(texts(applyAFList(AFL{{p.f, {1}}}, p.X())), (Ts{"x"}));
    // One bad position fails the whole call, even though position 1 before it is valid.
    EXPECT_EQ(fatalMessage([&] { applyAFList(AFL{{p.f, {1, 3}}}, p.f_(p.A(), p.B())); }),
              "Error (Terms): Symbol f has no 3 arguments.");

    // The function reaches the symbols at every level but not the variables, so x keeps its name.
    // The root's id goes from 1 to 101.
    auto renamed = fmapIdFs([](const IdFTRS& s) { return IdFTRS{s.fid + 100, s.fname + "'", s.arity}; }, t);
    EXPECT_EQ(text(renamed), "f'(g'(x),a')");
    EXPECT_EQ(renamed.symbol().fid, 101);
    // A number is refused even though the function itself changes nothing.
    EXPECT_EQ(fatalMessage([&] { fmapIdFs([](const IdFTRS& s) { return s; }, p.g_(PTerm::IN(2))); }),
              "Error (Terms): Number term 2 is not allowed in fmapIdFs.");
}

}  // namespace
}  // namespace trs::testing
