/*
 * Pins down how symbols, variables, sorts and their wrappers behave: naming, identity and order,
 * get and set calls through nested layers, the two printed forms, and the drawing of fresh ids.
 * Equality mostly looks at the id alone, so many checks read a single field or compare show texts
 * where == would miss a change. Within a test the counters are shared between calls, so the order
 * of the draws fixes the expected ids.
 */
#include <gtest/gtest.h>

#include <set>

#include "Fixture.hpp"
#include "trs/Identifiers.hpp"

namespace trs::testing {
namespace {

using PropsS = std::vector<ExtraPropertySort>;
// Sorts compare by id, so these three need distinct ids for the inequality checks to mean
// anything. By id, Zero comes before Int.
const Sort nat{0, "Nat", {}};
const Sort zero{1, "Zero", {}};
const Sort intS{2, "Int", {}};

TEST(Identifiers, VariableNames) {
    struct Case {
        IdVTRS x;
        std::string name;
    };
    // A missing name is made from "x" and the id, minus sign included. A stored name is used as it
    // stands, even when it is empty or when, like x7 on id 3, it looks like a generated one.
    const Case cases[] = {
        {{12, std::nullopt}, "x12"}, {{-3, std::nullopt}, "x-3"}, {{0, std::nullopt}, "x0"},
        {{3, "x7"}, "x7"},           {{3, ""}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getName(c.x), c.name);
        EXPECT_EQ(text(c.x), c.name);
    }
    // Clearing the stored name brings back the generated one, here from id 4.
    EXPECT_EQ(getName(setName(std::nullopt, IdVTRS{4, "y"})), "x4");
    EXPECT_EQ(getName(toVTRS(9, std::nullopt)), "x9");
}

TEST(Identifiers, SortedVariablesAnswerTheirSortAndPassTheRest) {
    IdVOS<IdVTRS> v{{4, "y"}, nat};
    auto renamed = setName(std::string("z"), v);
    EXPECT_EQ(getName(renamed), "z");
    EXPECT_EQ(renamed.vsort.tname, "Nat");
    // A variable reports its own sort both as its single input sort and as its output sort, and it
    // has no properties.
    EXPECT_EQ(getInSorts(v), std::vector<Sort>{nat});
    EXPECT_EQ(getOutSort(v), nat);
    EXPECT_TRUE(getFProps(v).empty());
    // Setting properties or input sorts leaves a variable unchanged. The show texts are compared
    // because == would not notice a changed sort.
    auto same = setFProps({ExtraProperty::WellFounded()}, setInSorts({intS, zero}, v));
    EXPECT_EQ(support::show(same), support::show(v));
    auto resorted = setOutSort(intS, v);
    EXPECT_EQ(resorted.vsort, intS);
    EXPECT_EQ(resorted, v);  // Over plain variables the sort takes no part.
    // The id belongs to the wrapped variable, and both setId and getId reach it through the sort
    // layer.
    EXPECT_EQ(getId(setId(7, v)), 7);
}

TEST(Identifiers, WrappersPassQuestionsInwardsAndKeepTheirOwnField) {
    IdFTRS f{1, "f", 2};
    auto cs = toFTCS(f, {1, 2});
    // Lowering the arity does not trim the replacement map: {1, 2} stays although the arity is now
    // 1. Code that needs the two in step has to set the map as well.
    auto lowered = setFArity(1, cs);
    EXPECT_EQ(lowered.csfprev.arity, 1);
    EXPECT_EQ(lowered.mu, (std::vector<std::int64_t>{1, 2}));

    Sort s{3, "S", {}};
    std::vector<FSort<>> decls{{{s}, s, {}}};
    // Three layers surround f: the map innermost, then the theory, then the sort declarations.
    // Each getter below answers from the layer that holds its field, and id, arity and name come
    // from f itself.
    auto nested = toFTOS(toFTAvC(toFTCS(f, {2}), AvC::C), decls);
    EXPECT_EQ(getFMu(nested), std::vector<std::int64_t>{2});
    EXPECT_EQ(getFTheory(nested), AvC::C);
    EXPECT_EQ(getFSorts(nested), decls);
    EXPECT_EQ(getId(nested), 1);
    EXPECT_EQ(getFArity(nested), 2);
    EXPECT_EQ(getName(nested), "f");

    // The map lies two layers down. The new value must appear there while the theory and the
    // declarations around it survive.
    auto remapped = setFMu({1}, nested);
    EXPECT_EQ(remapped.osfprev.avcfprev.mu, std::vector<std::int64_t>{1});
    EXPECT_EQ(remapped.osfprev.avc, AvC::C);
    EXPECT_EQ(remapped.osfsorts, decls);

    // setId reaches the innermost symbol and so changes the wrapper's identity; setName never does.
    EXPECT_NE(setId(8, nested), nested);
    // The renamed symbol still equals the old one, so the new name needs its own check on the next
    // line.
    EXPECT_EQ(setName(std::string("g"), nested), nested);
    EXPECT_EQ(getName(setName(std::string("g"), nested)), "g");
    // remStrat takes the map layer off and returns the bare symbol. Its name is checked separately
    // because equality covers the id alone.
    EXPECT_EQ(remStrat(cs), f);
    EXPECT_EQ(remStrat(cs).fname, "f");

    // mapWrapped replaces the wrapped identifier and keeps the own field, even an empty one.
    auto moved = mapWrapped([](const IdFTRS& p) { return IdFTRS{p.fid + 10, p.fname, p.arity}; }, toFTCS(f, {}));
    EXPECT_EQ(moved.csfprev.fid, 11);
    EXPECT_TRUE(moved.mu.empty());
    // The function may return another type: here the symbol becomes its name as a string, and the
    // wrapper is rebuilt around it with the theory kept. The retyped variable below does the same
    // with its sort.
    EXPECT_EQ(mapWrapped([](const IdFTRS& p) { return p.fname; }, toFTAvC(f, AvC::AC)).avc, AvC::AC);
    EXPECT_EQ(mapWrapped([](const IdFTRS& p) { return p; }, toFTOS(f, decls)).osfsorts, decls);
    auto retyped = mapWrapped([](const IdVTRS& x) { return getName(x); }, IdVOS<IdVTRS>{{2, "u"}, nat});
    EXPECT_EQ(retyped.osvprev, "u");
    EXPECT_EQ(retyped.vsort.tname, "Nat");

    // Capabilities follow the wrapped identifier.
    static_assert(!HasTheory<IdFCS<IdFTRS>>);
    // A capability is found however deep its layer lies, so the order in which the wrappers are
    // nested does not matter to code that requires one.
    static_assert(HasTheory<IdFCS<IdFAvC<IdFTRS>>>);
    static_assert(HasMu<IdFOS<IdFCS<IdFTRS>>> && !HasMu<IdFOS<IdFTRS>>);
    // Over plain text there is no HasName, although such a variable still prints as its text.
    static_assert(HasSort<IdVOS<IdVTRS>> && HasName<IdVOS<IdVTRS>> && !HasName<IdVOS<std::string, std::string>>);
    static_assert(HasName<Sort> && !HasArity<IdVTRS> && HasSort<FSort<>>);
    static_assert(HasFSort<IdFCS<IdFOS<IdFTRS>>> && HasFSort<IdFAvC<IdFOS<IdFTRS>>> && !HasFSort<IdFCS<IdFTRS>>);
}

TEST(Identifiers, IdentityIsTheIdAlone) {
    // The two symbols differ in name and arity but share id 5, so they are equal and a set keeps
    // just one. Whoever builds symbols must give distinct ones distinct ids.
    IdFTRS f5{5, "f", 2}, g5{5, "g", 3};
    EXPECT_EQ(f5, g5);
    EXPECT_EQ(f5 <=> g5, std::weak_ordering::equivalent);
    EXPECT_EQ((std::set<IdFTRS>{f5, g5}).size(), 1u);
    // The order follows the id as well: -1 comes before 0 although "m" comes after "a".
    EXPECT_LT((IdFTRS{-1, "m", 0}), (IdFTRS{0, "a", 0}));

    IdVTRS x{3, "x"}, y{3, "y"};
    // For equal values max returns its second argument and min its first, which the names make
    // visible. std::max would return the first, so swapping it in would change which of two equal
    // values survives.
    EXPECT_EQ(trs::max(x, y).vname, "y");
    EXPECT_EQ(trs::min(x, y).vname, "x");
    Sort s1{1, "A", {}}, s2{1, "B", {ExtraPropertySort::BoundedFromBelow()}};
    // Name and properties take no part in comparing sorts.
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(trs::max(s1, s2).tname, "B");
    EXPECT_EQ(trs::min(s1, s2).tname, "A");

    // Wrappers compare as what they wrap, whatever their own field.
    EXPECT_EQ(toFTCS(f5, {1, 2}), toFTCS(g5, {}));
    EXPECT_EQ((std::set<IdFCS<IdFTRS>>{toFTCS(f5, {1}), toFTCS(g5, {})}).size(), 1u);
    // The inner ids 1 and 2 decide; the names and the maps point to nothing here.
    EXPECT_LT(toFTCS(IdFTRS{1, "z", 0}, {1}), toFTCS(IdFTRS{2, "a", 0}, {}));
    // A change to a wrapper's own field leaves the value equal to the old one, so equality cannot
    // be used to detect such a change.
    EXPECT_EQ(setFMu({2}, toFTCS(f5, {1})), toFTCS(f5, {1}));
    EXPECT_EQ(toFTAvC(f5, AvC::C), toFTAvC(g5, AvC::E0));
    EXPECT_EQ(setFTheory(AvC::A, toFTAvC(f5, AvC::C)), toFTAvC(f5, AvC::C));
    auto os1 = toFTOS(f5, std::vector<FSort<>>{}), os2 = toFTOS(g5, std::vector<FSort<>>{{{}, nat, {}}});
    EXPECT_EQ(os1, os2);
    // The number of declarations tells which argument came back: os2 has one and os1 has none.
    EXPECT_EQ(trs::max(os1, os2).osfsorts.size(), 1u);
    EXPECT_EQ(trs::min(os1, os2).osfsorts.size(), 0u);

    IdVOS<IdVTRS> v2{{2, "a"}, nat}, v2b{{2, "b"}, intS}, v10{{10, "a"}, zero};
    EXPECT_EQ(v2, v2b);
    EXPECT_EQ((std::set<IdVOS<IdVTRS>>{v2, v2b}).size(), 1u);
    // Ids compare as numbers, so 2 precedes 10, as it would not if they were compared as text.
    EXPECT_LT(v2, v10);
}

TEST(Identifiers, SortedVariablesOverTextCompareNameThenSort) {
    using TV = IdVOS<std::string, std::string>;
    EXPECT_LT((TV{"a", "Nat"}), (TV{"a", "Zero"}));
    // The name is compared first and the sort only breaks ties: "a" precedes "ab" even though Zero
    // follows Nat. The line above shows the tie, with equal names and the sorts deciding.
    EXPECT_LT((TV{"a", "Zero"}), (TV{"ab", "Nat"}));
    EXPECT_LT((TV{"ab", "Zero"}), (TV{"b", "Nat"}));
    EXPECT_EQ((TV{"a", "Nat"}), (TV{"a", "Nat"}));
    // With no id to go by, the sort is part of the identity, in contrast to sorted variables over
    // IdVTRS.
    EXPECT_NE((TV{"a", "Nat"}), (TV{"a", "Int"}));
    // The user form omits the sort, so two unequal variables can print alike.
    EXPECT_EQ(text(TV{"a", "Nat"}), "a");
}

TEST(Identifiers, PropertiesAndBoundedness) {
    using EP = ExtraProperty;
    using ES = ExtraPropertySort;
    // A missing value differs from a stored 0, and two missing values are still unequal when their
    // kinds differ.
    EXPECT_NE(ES::N(std::nullopt), ES::N(0));
    EXPECT_NE(ES::N(std::nullopt), ES::M(std::nullopt));
    EXPECT_EQ(ES::M(4), ES::M(4));
    // A missing value sorts before a number, even a negative one.
    EXPECT_LT(EP::MC(std::nullopt), EP::MC(-5));
    // The kind decides before the value: MC(5) comes first although a missing value is the lowest
    // within a kind.
    EXPECT_LT(EP::MC(5), EP::MP(std::nullopt));
    for (auto p : {EP::MC(std::nullopt), EP::MP(-1), EP::NF(0)}) EXPECT_LT(EP::WellFounded(), p);

    struct Case {
        PropsS props;
        bool bounded;
    };
    // The property counts wherever it stands in the list, and a second copy changes nothing;
    // values of other kinds do not make a sort bounded.
    const Case cases[] = {
        {{}, false},
        {{ES::N(1), ES::M(std::nullopt)}, false},
        {{ES::N(1), ES::BoundedFromBelow()}, true},
        {{ES::BoundedFromBelow(), ES::BoundedFromBelow()}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(isBoundedFromBelow(Sort{0, "S", c.props}), c.bounded);

    const AvC attrs[] = {AvC::A, AvC::C, AvC::AC, AvC::E0};
    // Compares all sixteen pairs, so two attributes that became equal by mistake would show up.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(attrs[i] == attrs[j], i == j);
}

TEST(Identifiers, SortDeclarationsCompareFieldByField) {
    // The two declarations differ only in the value inside their property, which is enough to make
    // them unequal and to order them. Their user forms agree because properties are not printed
    // there.
    FSort<> d1{{nat}, intS, {ExtraProperty::MC(1)}}, d2{{nat}, intS, {ExtraProperty::MC(2)}};
    EXPECT_NE(d1, d2);
    EXPECT_LT(d1, d2);
    EXPECT_EQ(text(d1), text(d2));
    FSort<> shortArgs{{intS}, intS, {}}, longArgs{{intS, nat}, zero, {}};
    // The argument list is compared before the result sort. {Int} is a prefix of {Int, Nat} and so
    // is smaller, although the results alone, Int with id 2 and Zero with id 1, would give the
    // opposite order.
    EXPECT_LT(shortArgs, longArgs);
    EXPECT_EQ(trs::max(d1, d1).fprops, d1.fprops);

    // The last sort becomes the result and those before it the arguments. Nat, Zero, Int thus
    // reads as two arguments and the result Int, and a single sort declares a constant.
    auto decl = toFSort(std::vector<Sort>{nat, zero, intS}, {});
    EXPECT_EQ(decl.finsorts, (std::vector<Sort>{nat, zero}));
    EXPECT_EQ(decl.foutsort, intS);
    EXPECT_TRUE(toFSort(std::vector<Sort>{intS}, {}).finsorts.empty());
    // An empty list has no last sort to serve as the result, so it ends in the fatal error.
    EXPECT_EQ(fatalMessage([] { toFSort(std::vector<Sort>{}, {}); }),
              "Error (TRS.Identifiers): A sort declaration needs a result sort.");

    Sort s{7, "S", {}};
    // The given sort takes the place of each argument sort and of the result, and the number of
    // arguments stays: longArgs has two, so two copies of S appear. The properties are replaced
    // too.
    auto rel = setRelSort(s, {ExtraProperty::WellFounded()}, longArgs);
    EXPECT_EQ(rel.finsorts, (std::vector<Sort>{s, s}));
    EXPECT_EQ(rel.foutsort, s);
    EXPECT_EQ(rel.fprops, std::vector<ExtraProperty>{ExtraProperty::WellFounded()});
    // A declaration without arguments stays without them.
    EXPECT_TRUE(setRelSort(s, {}, FSort<>{{}, nat, {}}).finsorts.empty());
}

// Debugging and user forms of every identifier kind.
TEST(Identifiers, PrintedForms) {
    IdFTRS f{1, "f", 2};
    // Longer expectations below are put together from these two texts, so a change to the record
    // form of a symbol or sort starts here.
    const std::string fShow = R"(IdFTRS {fid = 1, fname = "f", arity = 2})";
    const std::string natShow = R"(Sort {tid = 0, tname = "Nat", tprops = []})";
    // The precedence passed to showAt decides about parentheses: at 11, the level of a constructor
    // argument, a record or a constructor with a value is wrapped, and at 10 it is not.
    // BoundedFromBelow and E0 have no arguments and stay bare even at 11.
    struct Case {
        std::string shown, expected;
    };
    // In the debugging form names are escaped, and \& separates an escape from a following
    // character that would be read as part of it: \233\&1 is not \2331, and \SO\&H is not \SOH.
    // Two UTF-8 bytes forming one character give one code, 233. The user form leaves names
    // unescaped and drops maps, theories and declarations. A declaration without arguments keeps
    // its arrow, which gives " -> Int" with a leading space.
    const Case cases[] = {
        {support::show(f), fShow},
        {support::showAt(11, f), "(" + fShow + ")"},
        {support::showAt(10, f), fShow},
        {support::show(IdFTRS{-2, "q\"u\\o\n\x01t\x7f", -1}),
         R"(IdFTRS {fid = -2, fname = "q\"u\\o\n\SOHt\DEL", arity = -1})"},
        {support::show(IdFTRS{3, "\xc3\xa9" "1\x0eH", 0}), R"(IdFTRS {fid = 3, fname = "\233\&1\SO\&H", arity = 0})"},
        {support::show(IdVTRS{2, std::nullopt}), "IdVTRS {vid = 2, vname = Nothing}"},
        {support::showAt(11, IdVTRS{2, std::nullopt}), "(IdVTRS {vid = 2, vname = Nothing})"},
        {support::show(IdVTRS{-4, "y\""}), R"(IdVTRS {vid = -4, vname = Just "y\""})"},
        {support::show(nat), natShow},
        {support::show(Sort{-1, "S", {ExtraPropertySort::N(-3), ExtraPropertySort::BoundedFromBelow(),
                                      ExtraPropertySort::M(std::nullopt)}}),
         R"(Sort {tid = -1, tname = "S", tprops = [N (Just (-3)),BoundedFromBelow,M Nothing]})"},
        {support::show(ExtraPropertySort::N(-3)), "N (Just (-3))"},
        {support::showAt(11, ExtraPropertySort::N(-3)), "(N (Just (-3)))"},
        {support::showAt(11, ExtraPropertySort::BoundedFromBelow()), "BoundedFromBelow"},
        {support::show(ExtraProperty::MP(std::nullopt)), "MP Nothing"},
        {support::show(ExtraProperty::NF(4)), "NF (Just 4)"},
        {support::show(std::vector<ExtraProperty>{ExtraProperty::WellFounded(), ExtraProperty::MC(-1)}),
         "[WellFounded,MC (Just (-1))]"},
        {support::show(std::vector<AvC>{AvC::A, AvC::C, AvC::AC, AvC::E0}), "[A,C,AC,E0]"},
        {support::showAt(11, AvC::E0), "E0"},
        {support::show(FSort<>{{nat, zero}, intS, {ExtraProperty::WellFounded()}}),
         "FSort {finsorts = [" + natShow + R"(,Sort {tid = 1, tname = "Zero", tprops = []}], foutsort = )" +
             R"(Sort {tid = 2, tname = "Int", tprops = []}, fprops = [WellFounded]})"},
        {support::show(FSort<>{{}, nat, {}}), "FSort {finsorts = [], foutsort = " + natShow + ", fprops = []}"},
        {support::show(toFTCS(f, {1, 2})), "IdFCS {csfprev = " + fShow + ", mu = [1,2]}"},
        {support::show(toFTCS(f, {})), "IdFCS {csfprev = " + fShow + ", mu = []}"},
        {support::showAt(11, toFTCS(f, {-1})), "(IdFCS {csfprev = " + fShow + ", mu = [-1]})"},
        {support::show(toFTAvC(f, AvC::AC)), "IdFAvC {avcfprev = " + fShow + ", avc = AC}"},
        {support::showAt(11, toFTAvC(f, AvC::E0)), "(IdFAvC {avcfprev = " + fShow + ", avc = E0})"},
        {support::show(toFTOS(f, std::vector<FSort<>>{})), "IdFOS {osfprev = " + fShow + ", osfsorts = []}"},
        {support::showAt(10, toFTOS(toFTCS(f, {1}), std::vector<FSort<>>{{{}, nat, {}}})),
         "IdFOS {osfprev = IdFCS {csfprev = " + fShow + ", mu = [1]}, osfsorts = [FSort {finsorts = [], foutsort = " +
             natShow + ", fprops = []}]}"},
        {support::showAt(11, IdVOS<IdVTRS>{{7, std::nullopt}, nat}),
         "(IdVOS {osvprev = IdVTRS {vid = 7, vname = Nothing}, vsort = " + natShow + "})"},
        {support::show(IdVOS<std::string, std::string>{"x", "Nat"}), R"(IdVOS {osvprev = "x", vsort = "Nat"})"},
        {support::show(std::vector<IdFTRS>{}), "[]"},
        {support::show(std::vector<IdVTRS>{{1, "x"}, {2, std::nullopt}}),
         R"([IdVTRS {vid = 1, vname = Just "x"},IdVTRS {vid = 2, vname = Nothing}])"},

        // User forms: names exactly as stored, wrappers as what they wrap.
        {text(IdFTRS{1, "q\"u\\o", 0}), "q\"u\\o"},
        {text(toFTCS(f, {1, 2})), "f"},
        {text(toFTAvC(f, AvC::AC)), "f"},
        {text(toFTOS(f, std::vector<FSort<>>{{{nat}, nat, {}}})), "f"},
        {text(IdVOS<IdVTRS>{{7, std::nullopt}, nat}), "x7"},
        {text(nat), "Nat"},
        {text(AvC::AC), "AC"},
        {text(AvC::E0), ""},
        {support::render(pPrint(AvC::E0) & pPrint(f)), "f"},
        {text(FSort<>{{nat, zero}, intS, {}}), "Nat -> Zero -> Int"},
        {text(FSort<>{{nat}, intS, {}}), "Nat -> Int"},
        {text(FSort<>{{}, intS, {}}), " -> Int"},
        {support::render(pPrintList(0, std::vector<FSort<>>{{{nat}, intS, {}}, {{}, zero, {}}})), "[Nat -> Int,  -> Zero]"},
        {support::render(pPrintList(0, std::vector<Sort>{})), "[]"},
        {support::render(pPrintList(0, std::vector<IdFTRS>{f, {2, "g", 1}})), "[f, g]"},
        {support::render(pPrintPrec(3, 11, toFTCS(f, {1}))), "f"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

// A list too long for one line fills lines of at most 67 characters after the indentation,
// continuing one column right of "[".
TEST(Identifiers, LongListsFillSeveralLines) {
    std::vector<Sort> sorts;
    // Padding gives every name three characters, so each full line holds thirteen names: one
    // column for the bracket or indentation, 13 * 4 for names and commas and 12 spaces make 65.
    // Another name would pass the limit, and 40 names leave one for the last line.
    for (int i = 0; i < 40; ++i) sorts.push_back({i, (i < 10 ? "s0" : "s") + std::to_string(i), {}});
    const std::string expected =
        "[s00, s01, s02, s03, s04, s05, s06, s07, s08, s09, s10, s11, s12,\n"
        " s13, s14, s15, s16, s17, s18, s19, s20, s21, s22, s23, s24, s25,\n"
        " s26, s27, s28, s29, s30, s31, s32, s33, s34, s35, s36, s37, s38,\n"
        " s39]";
    EXPECT_EQ(support::render(pPrintList(0, sorts)), expected);
}

TEST(Identifiers, FreshIdentifiersDrawOneNumberEach) {
    support::Counter c(5);
    // Three draws from 5 give the ids 5, 6 and 7 and leave the counter at 8. The template's name x
    // is not copied, so the new variables print by their ids.
    auto vs = freshVars(c, IdVTRS{1, "x"}, 3);
    ASSERT_EQ(vs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vs[i].vid, 5 + i);
        EXPECT_FALSE(vs[i].vname);
    }
    EXPECT_EQ(c.peek(), 8);
    // A count of zero or below gives an empty list and draws no number, which the unchanged 8
    // confirms.
    EXPECT_TRUE(freshVars(c, IdVTRS{1, "x"}, 0).empty());
    EXPECT_TRUE(freshVars(c, IdVTRS{1, "x"}, -2).empty());
    EXPECT_EQ(c.peek(), 8);
    auto sorted = freshVars(c, IdVOS<IdVTRS>{{1, "x"}, nat}, 1);
    // The sort layer comes from the template, while the variable inside gets the next id, 8.
    EXPECT_EQ(sorted[0].vsort.tname, "Nat");
    EXPECT_EQ(text(sorted[0]), "x8");

    support::Counter s(0);
    // Id, name and arity are all replaced, so nothing of the template's 99, "t" and 7 remains in a
    // plain symbol. Ids follow the order of the list.
    auto fs = freshSymbols(s, IdFTRS{99, "t", 7}, {{"f", 2}, {"g", 0}});
    ASSERT_EQ(fs.size(), 2u);
    EXPECT_EQ(support::show(fs[0]), R"(IdFTRS {fid = 0, fname = "f", arity = 2})");
    EXPECT_EQ(support::show(fs[1]), R"(IdFTRS {fid = 1, fname = "g", arity = 0})");
    EXPECT_EQ(s.peek(), 2);
    EXPECT_TRUE(freshSymbols(s, IdFTRS{99, "t", 7}, {}).empty());
    EXPECT_EQ(s.peek(), 2);

    using OS = IdFOS<IdFCS<IdFTRS>>;
    // The template has arity 3, a full map and two declarations with different argument counts, so
    // the checks below can tell what is inherited and what is replaced.
    OS templ{{{99, "t", 3}, {1, 2, 3}}, {{{nat, nat}, intS, {ExtraProperty::MC(1)}}, {{intS}, intS, {}}}};
    support::Counter r(10);
    auto sortedSyms = freshSortedSymbols(r, templ, std::vector<std::pair<std::string, std::vector<FSort<>>>>{
                                                       {"p", {{{nat, nat}, nat, {}}, {{nat, nat, nat}, nat, {}}}}});
    // The arity is 2, as in the first of the two new declarations, and not the template's 3. The
    // map {1, 2, 3} is still the template's.
    EXPECT_EQ(getFArity(sortedSyms[0]), 2);
    EXPECT_EQ(getFSorts(sortedSyms[0]).size(), 2u);
    EXPECT_EQ(getId(sortedSyms[0]), 10);
    EXPECT_EQ(getFMu(sortedSyms[0]), (std::vector<std::int64_t>{1, 2, 3}));

    // Relations come out binary whatever the template's arity. They keep one declaration for each
    // of the template's, with the properties replaced: the template's MC(1) is gone even for "ge",
    // which is given none.
    auto rels = createRels(r, templ, {{"gt", {ExtraProperty::WellFounded()}}, {"ge", {}}});
    ASSERT_EQ(rels.size(), 2u);
    EXPECT_EQ(getId(rels[0]), 11);
    EXPECT_EQ(getId(rels[1]), 12);
    EXPECT_EQ(getName(rels[1]), "ge");
    EXPECT_EQ(getFArity(rels[0]), 2);
    ASSERT_EQ(getFSorts(rels[0]).size(), 2u);
    EXPECT_EQ(getFSorts(rels[0])[0].finsorts, (std::vector<Sort>{nat, nat}));
    EXPECT_EQ(getFSorts(rels[0])[1].fprops, std::vector<ExtraProperty>{ExtraProperty::WellFounded()});
    EXPECT_TRUE(getFSorts(rels[1])[0].fprops.empty());
    // A template without declarations gives a relation without declarations. The call still draws
    // an id, 13, which is why the counter ends at 14 after "p" took 10, "gt" 11 and "ge" 12.
    EXPECT_TRUE(getFSorts(createRels(r, toFTOS(IdFTRS{1, "t", 3}, std::vector<FSort<>>{}), {{"eq", {}}})[0]).empty());
    EXPECT_EQ(r.peek(), 14);
}

TEST(Identifiers, CounterHandsOutConsecutiveNumbers) {
    support::Counter c0(0);
    // getInt returns the current number and then moves on by one, while peek reads the next number
    // without using it up. Three draws from 5 therefore give 5, 6, 7 and leave 8.
    EXPECT_EQ(getInt(c0), 0);
    EXPECT_EQ(c0.peek(), 1);
    support::Counter c5(5);
    EXPECT_EQ(getInt(c5), 5);
    EXPECT_EQ(getInt(c5), 6);
    EXPECT_EQ(getInt(c5), 7);
    EXPECT_EQ(c5.peek(), 8);
}

}  // namespace
}  // namespace trs::testing
