/*
 * Checks rules, conditions and conditional rules from their printed forms to the operations that
 * build, traverse, classify, rename and resolve them. The user form comes from text and the
 * debugging form from shown or support::showAt. Many tests are tables of cases run through one
 * loop, with the printed rule or term as the failure message. Sets are used where order or the
 * merging of duplicates is part of what is expected.
 */
#include <gtest/gtest.h>

#include "RulesFixture.hpp"

namespace trs::testing {
namespace {

TEST(Rules, DebuggingFormsOfRulesAndConditions) {
    Plain p;
    PRule r = p.f_(p.X(), p.Y()) >> p.X();
    EXPECT_EQ(shown(r), "F (IdFTRS {fid = 1, fname = \"f\", arity = 2}) [V (IdVTRS {vid = 1, vname = Just \"x\"}),"
                        "V (IdVTRS {vid = 2, vname = Just \"y\"})] :-> V (IdVTRS {vid = 1, vname = Just \"x\"})");
    // A surrounding precedence of 10 puts the whole rule in parentheses, which shown leaves out.
    EXPECT_EQ(support::showAt(10, p.A() >> p.B()).front(), '(');
    PCRule c{p.A() >> p.B(), {reach(p.A(), p.B()), {CondKind::Join, p.B(), p.A()}}};
    const std::string a = shown(p.A()), b = shown(p.B());
    EXPECT_EQ(shown(c), "(" + a + " :-> " + b + ") :=> [" + a + " :->* " + b + "," + b + " :->*<- " + a + "]");
    // The debugging form keeps an empty condition list as [], while the user form drops the bar
    // and prints the bare rule.
    EXPECT_EQ(support::showAt(10, PCRule{p.A() >> p.B(), {}}), "((" + a + " :-> " + b + ") :=> [])");
}

TEST(Rules, UserForms) {
    Plain p;
    EXPECT_EQ(text(p.f_(p.X(), p.Y()) >> p.g_(p.X())), "f(x,y) -> g(x)");
    EXPECT_EQ(text(fromRuleToEq(p.A() >> p.B())), "a = b");
    PCRule c{p.g_(p.X()) >> p.X(), {reach(p.X(), p.A()), {CondKind::ConvStep, p.A(), p.X()}}};
    EXPECT_EQ(text(c), "g(x) -> x | x ->* a, a <--> x");
    EXPECT_EQ(text(PCRule{p.g_(p.X()) >> p.X(), {}}), "g(x) -> x");
    EXPECT_EQ(text(PCond{CondKind::NotJoin, p.X(), p.Y()}), "x \\->*<-/ y");
    EXPECT_EQ(text(PCond{CondKind::Step, p.X(), p.Y()}), "x -> y");

    // The conditions of a rule stay on one line, however long.
    PCRule longRule{p.g_(p.X()) >> p.X(), std::vector<PCond>(40, reach(p.f_(p.X(), p.Y()), p.A()))};
    // Forty conditions of 12 characters make at least 480, far past the width at which a list of
    // rules is broken.
    EXPECT_EQ(text(longRule).find('\n'), std::string::npos);
    EXPECT_EQ(support::render(pPrintList(0, std::vector<PRule>{p.A() >> p.B(), p.f_(p.X(), p.X()) >> p.X()})),
              "[a -> b, f(x,x) -> x]");
    EXPECT_EQ(support::render(pPrintList(0, std::vector<PRule>{})), "[]");
    EXPECT_EQ(text(PCond{CondKind::Join, p.X(), p.Y()}), "x ->*<- y");
    EXPECT_EQ(text(PCRule{p.f_(p.X(), p.A()) >> p.Y(), {reach(p.g_(p.X()), p.Y()), {CondKind::ConvStep, p.Y(), p.A()}}}),
              "f(x,a) -> y | g(x) ->* y, y <--> a");
}

TEST(Rules, TextsOfEveryConditionKind) {
    Plain p;
    struct Case {
        CondKind kind;
        std::string_view user, shown;
    };
    // By constructor number; the proper-subterm kind prints as the strict sister of "|>=".
    constexpr Case cases[] = {
        {CondKind::Reach, "->*", ":->*"},           {CondKind::Step, "->", ":~>"},
        {CondKind::ReachPlus, "->+", ":->+"},       {CondKind::Join, "->*<-", ":->*<-"},
        {CondKind::Conv, "<-->*", ":<-->*"},        {CondKind::ConvStep, "<-->", ":<-->"},
        {CondKind::NotReach, "\\->*", ":\\->*"},    {CondKind::NotStep, "\\->", ":\\->"},
        {CondKind::NotReachPlus, "\\->+", ":\\->+"}, {CondKind::NotJoin, "\\->*<-/", ":\\->*<-/"},
        {CondKind::NotConv, "<-/\\->*", ":<-/\\->*"}, {CondKind::NotConvStep, "<-/\\->", ":<-/\\->"},
        {CondKind::SubtermEq, "|>=", ":|>="},       {CondKind::Subterm, "|>", ":|>"},
        {CondKind::ReachEq, "->=", ":->="},         {CondKind::NotReachEq, "\\->=", ":\\->="},
    };
    const std::string a = shown(p.A()), b = shown(p.B());
    // The debugging text is the user text with a colon in front, except for Step, which is "->"
    // for users and ":~>" here. That is why the table spells out both columns.
    for (const auto& c : cases) {
        EXPECT_EQ(text(PCond{c.kind, p.X(), p.Y()}), "x " + std::string(c.user) + " y") << c.shown;
        EXPECT_EQ(shown(PCond{c.kind, p.A(), p.B()}), a + " " + std::string(c.shown) + " " + b);
        EXPECT_EQ(support::showAt(10, PCond{c.kind, p.A(), p.B()}), "(" + a + " " + std::string(c.shown) + " " + b + ")");
    }
}

TEST(Rules, LongListsOfRulesContinueAlignedAfterTheBracket) {
    Plain p;
    // "f(a,b) -> a," is 12 characters: five fill the 67 columns a line may hold besides its
    // indentation, the sixth does not.
    const std::vector<PRule> rules(7, p.f_(p.A(), p.B()) >> p.A());
    // The bracket, five items of 12 and four spaces take 65 columns; a sixth item with its space
    // would need 78. The next line starts one column in, under the first rule.
    EXPECT_EQ(support::render(pPrintList(0, rules)),
              "[f(a,b) -> a, f(a,b) -> a, f(a,b) -> a, f(a,b) -> a, f(a,b) -> a,\n"
              " f(a,b) -> a, f(a,b) -> a]");
}

}  // namespace
}  // namespace trs::testing

namespace trs::testing {
namespace {

TEST(Rules, OrderOfRulesAndConditions) {
    Plain p;
    PCond c1 = reach(p.B(), p.B()), c2{CondKind::Step, p.A(), p.A()};
    EXPECT_LT(c1, c2);  // The kind decides before the terms.
    EXPECT_LT(PCond(CondKind::Join, p.B(), p.A()), PCond(CondKind::NotReachEq, p.A(), p.A()));
    PRule r = p.A() >> p.B();
    // The rules are equal, so the conditions decide, compared as sequences in which a prefix comes
    // first: none, then one, then the same one twice. The initial order is the reverse, so the set
    // has to sort them.
    std::set<PCRule> rules{{r, {c1, c1}}, {r, {c1}}, {r, {}}};
    std::vector<std::string> order;
    for (const auto& c : rules) order.push_back(text(c));
    EXPECT_EQ(order, (std::vector<std::string>{"a -> b", "a -> b | b ->* b", "a -> b | b ->* b, b ->* b"}));
    // The conditions form a sequence, not a set: the same two in another order make a different
    // rule.
    EXPECT_NE(PCRule(r, {c1, c2}), PCRule(r, {c2, c1}));
    EXPECT_LT(p.X() >> p.X(), p.Y() >> p.Y());
}

TEST(Rules, MappingAndFoldingVisitSidesInOrder) {
    Plain p;
    PCRule c{p.A() >> p.B(), {reach(p.X(), p.Y()), {CondKind::ConvStep, p.Z(), p.W()}}};
    // The sides come as left and right of the rule, then left and right of each condition in turn.
    // The folds below depend on this order.
    EXPECT_EQ(texts(toList(c)), (std::vector<std::string>{"a", "b", "x", "y", "z", "w"}));
    EXPECT_EQ(length(c), 6u);
    EXPECT_TRUE(elem(p.W(), c));
    auto g = fmap([&](const PTerm& t) { return p.g_(t); }, c);
    EXPECT_EQ(text(g), "g(a) -> g(b) | g(x) ->* g(y), g(z) <--> g(w)");
    // Every side becomes the given term, while the arrows and the number of conditions stay.
    EXPECT_EQ(text(replaceSides(p.A(), c)), "a -> a | a ->* a, a <--> a");
    EXPECT_EQ(foldr([](const PTerm& t, std::string acc) { return text(t) + acc; }, std::string(), c), "abxyzw");
    auto bracketed = foldMap([](const PTerm& t) { return text(t); }, std::string("e"),
                             [](const std::string& l, const std::string& r) { return "(" + l + r + ")"; }, c);
    // The brackets show the grouping: the rule's pair (ab) is joined to the conditions, which nest
    // to the right and end in the seed: (xy) with ((zw)e).
    EXPECT_EQ(bracketed, "((ab)((xy)((zw)e)))");
    // The folds without a seed, on the sides themselves, for the three shapes.
    auto f = [&](const PTerm& a, const PTerm& b) { return p.f_(a, b); };
    struct Fold { const char* name; std::string got, expected; };
    const Fold folds[] = {
        {"foldr1 of a conditional rule", text(foldr1(f, c)), "f(a,f(b,f(x,f(y,f(z,w)))))"},
        {"foldl1 of a conditional rule", text(foldl1(f, c)), "f(f(f(f(f(a,b),x),y),z),w)"},
        {"foldr1 of a rule", text(foldr1(f, p.A() >> p.B())), "f(a,b)"},
        {"foldl1 of a condition", text(foldl1(f, reach(p.X(), p.Y()))), "f(x,y)"},
        {"fold of a conditional rule", text(fold(p.Z(), f, c)), "f(f(a,b),f(f(x,y),f(f(z,w),z)))"},
        {"fold of a rule", text(fold(p.Z(), f, p.A() >> p.B())), "f(a,b)"},
    };
    // With fold, the seed z closes the condition list of a conditional rule, but does not appear
    // for a plain rule, which has no such list.
    for (const Fold& k : folds) EXPECT_EQ(k.got, k.expected) << k.name;
    EXPECT_EQ(text(maximum(p.A() >> p.X())), "x");  // Applications before variables.
    EXPECT_EQ(text(minimum(c)), "a");
    EXPECT_FALSE(null(c));
}

TEST(Rules, VariableConditionsOfContextSensitiveRules) {
    CS c;  // f replaces its first argument only; g and h their argument.
    // With no replacing argument, nothing below this symbol is at a replacing position, though it
    // shares its id and name with f.
    CSym fNone{{1, "f", 2}, {}};
    using CR = Rule<CTerm>;
    auto names = [](const std::set<IdVTRS>& vs) {
        std::string out;
        for (const auto& v : vs) out += getName(v);
        return out;
    };
    CR migrating{c.f_(c.X(), c.Y()), c.g_(c.Y())};
    // In f(x,y) -> g(y), y is frozen on the left and replacing on the right, so it migrates. It
    // does occur on the left, so it is not an extra variable.
    EXPECT_EQ(names(migratings(migrating)), "y");
    EXPECT_EQ(names(extraMuVars(migrating)), "");
    EXPECT_FALSE(isConservative(migrating));
    // Here y is missing from the left side altogether. It counts as extra even though it stands in
    // the frozen argument of f.
    EXPECT_EQ(names(extraVars(CR{c.g_(c.X()), c.f_(c.X(), c.Y())})), "y");

    struct Case {
        CR rule;
        bool collapsing, collapsingP, px1, stronglyConservative;
    };
    // The fourth row tells isCollapsingP from isPx1: in f(x,x) -> x, x stands at both a replacing
    // and a frozen position on the left, so the first is false and the second true. In the third
    // row x is frozen although g replaces its argument, because the symbol above g replaces none.
    const Case cases[] = {
        {{c.f_(c.X(), c.Y()), c.Y()}, true, true, true, false},
        {{c.f_(c.X(), c.Y()), c.X()}, true, false, false, true},
        {{CS::F(fNone, {c.g_(c.X()), c.Y()}), c.X()}, true, true, true, false},
        {{c.f_(c.X(), c.X()), c.X()}, true, false, true, false},
        {{c.g_(c.X()), c.A()}, false, false, false, true},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(isCollapsing(k.rule), k.collapsing) << text(k.rule);
        EXPECT_EQ(isCollapsingP(k.rule), k.collapsingP) << text(k.rule);
        EXPECT_EQ(isPx1(k.rule), k.px1) << text(k.rule);
        EXPECT_EQ(isStronglyConservative(k.rule), k.stronglyConservative) << text(k.rule);
    }
}

TEST(Rules, Hides) {
    CS c;
    CSym fNone{{1, "f", 2}, {}};
    Rule<CTerm> r{c.f_(c.X(), c.Y()), c.g_(c.X())};  // x replacing on both sides, y on neither.
    std::set<CSym> s{c.a};
    struct Case {
        CTerm u;
        bool hides;
    };
    // In these rows the answer is true where a, the one symbol in s, or the variable y can be
    // reached in u through replacing arguments alone. So f(a,b) is true through a, and f(b,y) is
    // false because y sits in the frozen second argument.
    const Case cases[] = {
        {c.X(), false},
        {c.Y(), true},
        {c.A(), true},
        {c.B(), false},
        {c.f_(c.A(), c.B()), true},
        {CS::F(fNone, {c.A(), c.B()}), false},
        {c.f_(c.B(), c.Y()), false},
        {c.g_(c.h_(c.Y())), true},
    };
    for (const auto& k : cases) EXPECT_EQ(hides(r, s, k.u), k.hides) << text(k.u);
}

TEST(Rules, DeterminismAndConditionKinds) {
    Plain p;
    struct Case {
        PCRule rule;
        bool deterministic;
    };
    // Known variables start with those of the left side; each condition, in order, needs its own
    // left side known and then adds its right side. In the first row x is known, x ->* y adds y,
    // and the right side y is covered. The fifth row shows that Join adds variables too, and the
    // fourth fails at its first condition, where y is unknown.
    const Case cases[] = {
        {{p.g_(p.X()) >> p.Y(), {reach(p.X(), p.Y())}}, true},
        {{p.g_(p.X()) >> p.Y(), {reach(p.Y(), p.X())}}, false},
        {{p.g_(p.X()) >> p.Z(), {reach(p.X(), p.Y())}}, false},
        {{p.g_(p.X()) >> p.X(), {reach(p.Y(), p.Z()), reach(p.X(), p.W())}}, false},
        {{p.g_(p.X()) >> p.Y(), {reach(p.X(), p.Z()), {CondKind::Join, p.Z(), p.Y()}}}, true},
        {{p.g_(p.X()) >> p.Y(), {{CondKind::Join, p.Y(), p.X()}}}, false},
        {{p.g_(p.X()) >> p.X(), {}}, true},
        {{p.g_(p.X()) >> p.Y(), {}}, false},
    };
    for (const auto& k : cases) EXPECT_EQ(deterministic(k.rule), k.deterministic) << text(k.rule);
    // The unknown y and z occur only in the condition; the right side x comes from the left, and
    // that is enough here.
    EXPECT_TRUE(type2rule(PCRule{p.g_(p.X()) >> p.X(), {reach(p.Y(), p.Z())}}));
    // With no conditions the test holds trivially; in the next check, one Conv after a Reach is
    // enough to make it false.
    EXPECT_TRUE(orientedConds(PCRule{p.A() >> p.B(), {}}));
    EXPECT_FALSE(orientedConds(PCRule{p.A() >> p.B(), {reach(p.A(), p.B()), {CondKind::Conv, p.A(), p.B()}}}));
    EXPECT_TRUE(isSemiEquational(PCond{CondKind::Conv, p.A(), p.B()}));
}

TEST(Rules, BuildingAndRenamingApart) {
    Plain p;
    // One projection rule for each argument, in argument order; with no arguments there is nothing
    // to project, so the list is empty.
    EXPECT_EQ(texts(genPiRules(p.f, std::vector<IdVTRS>{p.x, p.y, p.z})),
              (std::vector<std::string>{"f(x,y,z) -> x", "f(x,y,z) -> y", "f(x,y,z) -> z"}));
    EXPECT_TRUE(genPiCRules(p.f, std::vector<IdVTRS>{}).empty());
    // The kind is dropped, even a negated one; Join, in contrast, is refused with an error.
    EXPECT_EQ(text(fromCondToRule(PCond{CondKind::NotReachEq, p.A(), p.B()})), "a -> b");
    EXPECT_EQ(fatalMessage([&] { fromCondToRule(PCond{CondKind::Join, p.A(), p.B()}); }),
              "Error (TRS.Rules): Condition not allowed");
    PCRule c{p.A() >> p.B(), {reach(p.X(), p.Y()), {CondKind::Subterm, p.Z(), p.W()}}};
    // Both sides of the rule and of each condition are swapped, but the conditions keep their
    // order and kind, so z |> w turns into w |> z with the arrow unchanged.
    EXPECT_EQ(text(reverseCR(c)), "b -> a | y ->* x, w |> z");

    support::Counter counter(10);
    // Both sides are renamed together: x (id 1) becomes x10 and y (id 2) becomes x11 wherever they
    // occur. Renaming the sides separately would break the link between them.
    EXPECT_EQ(text(freshRule(counter, p.f_(p.Y(), p.X()) >> p.g_(p.X()))), "f(x11,x10) -> g(x10)");
    EXPECT_EQ(counter.peek(), 12);
    support::Counter zero(0);
    // The conditions share the renaming of their rule, so y is x1 in both and only two numbers are
    // used.
    EXPECT_EQ(text(freshCRule(zero, PCRule{p.g_(p.X()) >> p.Y(), {reach(p.X(), p.Y())}})), "g(x0) -> x1 | x0 ->* x1");
    EXPECT_EQ(zero.peek(), 2);
    EXPECT_TRUE(freshCs(zero, std::vector<PCond>{}).empty());
    EXPECT_EQ(zero.peek(), 2);
}

TEST(Rules, ResolvingRulesOverNames) {
    Plain p;
    auto N = [](std::string f, std::vector<NameTerm> as = {}) { return NameTerm::F(std::move(f), std::move(as)); };
    auto X = [](std::string v) { return NameTerm::V(std::move(v)); };
    CRule<NameTerm> r{{N("f", {X("x"), N("a")}), N("g", {X("x")})}, {{CondKind::Reach, N("h", {X("x")}), N("a")}}};
    std::set<IdFTRS> fs{p.f, p.g, p.h, p.a};
    std::set<IdVTRS> vs{p.x};
    auto resolved = setCRsIds(fs, vs, {r, r});
    // The same rule given twice resolves to equal rules, which the resulting set holds once.
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(text(*resolved.begin()), "f(x,a) -> g(x) | h(x) ->* a");
    // The printed text shows only names, so the id is checked apart: it must come from the symbol
    // supplied in fs.
    EXPECT_EQ(resolved.begin()->rule.left.symbol().fid, 1);
    CRule<NameTerm> unknown{{N("k"), X("x")}, {}};
    EXPECT_EQ(fatalMessage([&] { setCRsIds(fs, vs, {unknown}); }), "Error (Parser): Id k not found");
    CRule<NameTerm> unknownVar{{N("a"), X("v")}, {}};
    // The symbol a is found in fs, so the failure comes from v, which is not in vs.
    EXPECT_EQ(fatalMessage([&] { setCRsIds(fs, vs, {unknownVar}); }), "Error (Parser): Id v not found");

    CRule<NameTerm> e{{N("f", {N("g", {X("x")}), N("a")}), N("g", {N("f", {N("a"), N("a")})})},
                      {{CondKind::Reach, N("h", {X("x")}), N("a")}}};
    auto [roots, all] = extractCRsArity({e});
    // Only the root of a rule's left side counts as a root: g heads the right side and h a
    // condition, yet neither is listed. The second set takes in the sides and the conditions,
    // without the variables, and holds each symbol once with its number of arguments.
    EXPECT_EQ(roots, (std::set<NameArity>{{"f", 2}}));
    EXPECT_EQ(all, (std::set<NameArity>{{"a", 0}, {"f", 2}, {"g", 1}, {"h", 1}}));
}

}  // namespace
}  // namespace trs::testing
