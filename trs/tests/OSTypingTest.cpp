/*
 * Checks the sort-aware operations on order-sorted systems: choosing declarations, least sorts,
 * sort decrease, unification, matching, rule selection and renaming. Each test builds a new Sorted
 * fixture, where Nat lies below Int and Bool stands apart, and takes a system from it, sometimes
 * with its rules, symbols or graph replaced. Results are mostly compared as rendered text, so
 * variable names and the starting values of the fresh-number counters are part of what is
 * expected.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RulesFixture.hpp"
#include "trs/Narrowing.hpp"
#include "trs/OSTyping.hpp"

namespace trs::testing {
namespace {

using T = Sorted::T;

TEST(OSTyping, CompatibleDeclarationIsTheFirstThatFits) {
    Sorted o;
    IdFTRS f{1, "f", 2};
    auto ii = Sorted::decl({o.intS, o.intS}, o.intS), nn = Sorted::decl({o.nat, o.nat}, o.nat);
    // Both declarations accept (Nat, Nat), since Nat is below Int. The earlier one is returned
    // even though nn is the closer fit, so the order of the list decides.
    EXPECT_EQ(getCompatibleFSort(f, o.prec, {o.nat, o.nat}, {ii, nn}), ii);
    EXPECT_EQ(fatalMessage([&] { getCompatibleFSort(f, o.prec, {o.intS, o.nat}, {nn}); }),
              "Error (TRS.TRS): There is no compatible typing for symbol f with arguments of type (Int, Nat)");
    // A declaration with two argument sorts against one argument is not passed over as unfitting:
    // it ends in a different error.
    EXPECT_EQ(fatalMessage([&] { getCompatibleFSort(f, o.prec, {o.nat}, {nn}); }),
              "Error (TRS.Identifiers): Wrong arguments in typing");
    EXPECT_EQ(fatalMessage([&] { getCompatibleFSort(IdFTRS{2, "c", 0}, o.prec, {}, {}); }),
              "Error (TRS.TRS): There is no compatible typing for symbol c with arguments of type ()");
}

TEST(OSTyping, TopSortsSpecialisationsAndLeastSorts) {
    Sorted o;
    auto sys = o.system();
    EXPECT_EQ(getOSTopSorts(sys), (std::set<Sort>{o.intS, o.boolS}));
    // Id 7 is no vertex of the graph, so nothing can lie above this sort and it counts as a top
    // sort.
    Sort loose{7, "Loose", {}};
    EXPECT_EQ(getTopSorts({loose}, o.prec), std::set<Sort>{loose});
    // The self loop places the sort below itself, so it has a sort above it and no top sort
    // remains.
    EXPECT_EQ(getTopSorts({o.intS}, support::Graph(1, {{0, 0}})), std::set<Sort>{});
    // The variable's own sort comes first, then the sorts below it. A sort outside the graph
    // yields an empty list, without even itself.
    EXPECT_EQ(specialized(sys, o.x(o.intS)), (std::vector<Sort>{o.intS, o.nat}));
    EXPECT_EQ(specialized(sys, o.x(o.nat)), std::vector<Sort>{o.nat});
    EXPECT_TRUE(specialized(sys, o.x(loose)).empty());

    // Nat is below Int, so the later declaration of c gives the lesser result and wins. For d the
    // results Bool and Int are incomparable, and the first stays.
    Sorted::Sym c1{{20, "c", 0}, {Sorted::decl({}, o.intS), Sorted::decl({}, o.nat)}};
    Sorted::Sym c2{{21, "d", 0}, {Sorted::decl({}, o.boolS), Sorted::decl({}, o.intS)}};
    SortAssignment<Sorted::Var> none;
    EXPECT_EQ(getLS(sys, none, Sorted::F(c1)).tname, "Nat");
    EXPECT_EQ(getLS(sys, none, Sorted::F(c2)).tname, "Bool");
    auto x = o.x(o.intS);
    // The sort comes from the assignment, not from the variable, which itself says Int. With two
    // entries for x, the leading Nat entry decides.
    EXPECT_EQ(getLS(sys, {{x, o.nat}, {x, o.intS}}, Sorted::V(x)).tname, "Nat");
    // There is no fallback to the sort stored in the variable: one missing from the assignment is
    // an error.
    EXPECT_EQ(fatalMessage([&] { getLS(sys, none, Sorted::V(x)); }), "Error (TRS): Variable without sort");
}

// leastSort and getLS run one walk under two rules; where the rules differ, so do the answers.
TEST(OSTyping, TheTwoLeastSortRules) {
    Sorted o;  // Int above Nat; Bool apart.
    auto sys = o.system();
    Sort loose{7, "Loose", {}};  // No vertex of the subsort graph.
    auto xn = Sorted::V(o.x(o.nat)), xl = Sorted::V(o.x(loose));
    Sorted::Sym wide{{40, "w", 1}, {Sorted::decl({o.nat, o.nat}, o.nat)}};                        // More argument sorts than arguments.
    Sorted::Sym narrow{{41, "n", 1}, {Sorted::decl({}, o.nat)}};                                  // Fewer.
    // For x of sort Nat both declarations fit. Judged by argument sorts, Nat is less than Int, so
    // the second gives Bool; judged by results, Int and Bool are incomparable, so the first gives
    // Int.
    Sorted::Sym twoWays{{42, "t", 1}, {Sorted::decl({o.intS}, o.intS), Sorted::decl({o.nat}, o.boolS)}};
    Sorted::Sym same{{43, "s2", 1}, {Sorted::decl({o.nat}, o.nat), Sorted::decl({o.intS}, o.intS)}};
    // Even an argument of exactly this sort does not fit, because the sort is not in the graph.
    Sorted::Sym onLoose{{44, "l", 1}, {Sorted::decl({loose}, o.nat)}};
    struct Case {
        T term;
        std::string leastSort, getLS;  // A sort's name or the error text.
    };
    const Case cases[] = {
        {Sorted::F(same, {xn}), "Nat", "Nat"},
        {Sorted::F(wide, {xn}), "Error (Terms): Term w(x) has no least sort.", "Nat"},
        {Sorted::F(narrow, {xn}), "Error (Terms): Term n(x) has no least sort.",
         "Error (TRS): A sort declaration has fewer argument sorts than the term n(x) has arguments"},
        // leastSort keeps the declaration with the least argument sorts, getLS the least result.
        {Sorted::F(twoWays, {xn}), "Bool", "Int"},
        {Sorted::F(onLoose, {xl}), "Error (Terms): Term l(x) has no least sort.",
         "Error (TRS): Term l(x) has no compatible sort declaration"},
        // getLS never asks an argument for a declared sort outside the graph.
        {Sorted::F(onLoose, {Sorted::F(narrow, {xn})}), "Error (Terms): Term n(x) has no least sort.",
         "Error (TRS): Term l(n(x)) has no compatible sort declaration"},
    };
    // Folds both outcomes into one string: the sort is assigned inside the callback, and is used
    // only when fatalMessage reports that no error occurred.
    auto answer = [](auto&& f) {
        std::string sort;
        std::string error = fatalMessage([&] { sort = f().tname; });
        return error == "<no error>" ? sort : error;
    };
    for (const auto& c : cases) {
        // getLS needs an assignment, so each variable is given its own sort. Both functions then
        // start from the same facts, and different answers come from their rules alone.
        SortAssignment<Sorted::Var> own;
        for (const auto& x : vars(c.term)) own.emplace_back(x, x.vsort);
        EXPECT_EQ(answer([&] { return leastSort(o.prec, c.term); }), c.leastSort) << text(c.term);
        EXPECT_EQ(answer([&] { return getLS(sys, own, c.term); }), c.getLS) << text(c.term);
    }
}

TEST(OSTyping, SortDecreasing) {
    Sorted o;
    // The check must hold for each sort x can take: with x : Int both sides are Int, with x : Nat
    // both are Nat. For f below, x : Int gives Nat on the left but Int on the right, so the sort
    // would rise.
    Sorted::Sym p{{30, "p", 1}, {Sorted::decl({o.intS}, o.intS), Sorted::decl({o.nat}, o.nat)}};
    Sorted::Sym f{{31, "f", 1}, {Sorted::decl({o.intS}, o.nat)}};
    auto x = o.x(o.intS);
    // Only the rules are replaced; p and f carry their declarations inside the terms and are not
    // added to the signature.
    auto with = [&](Sorted::R r) {
        auto s = o.system();
        return setTRSRules(std::set<Sorted::R>{r}, s);
    };
    EXPECT_TRUE(isSortDecreasing(with({Sorted::F(p, {Sorted::V(x)}), Sorted::V(x)})));
    EXPECT_FALSE(isSortDecreasing(with({Sorted::F(f, {Sorted::V(x)}), Sorted::V(x)})));
    EXPECT_TRUE(isSortDecreasing(o.system()));
    // With an empty graph the fixture's rules fail the check, while an empty rule set still passes
    // because there is no rule to fail.
    auto noGraph = setOSPrec(support::Graph(), o.system());
    EXPECT_FALSE(isSortDecreasing(noGraph));
    EXPECT_TRUE(isSortDecreasing(setTRSRules(std::set<Sorted::R>{}, noGraph)));
}

TEST(OSTyping, UnificationFollowsTheSorts) {
    Sorted o;
    auto sys = o.system();
    auto xi = Sorted::V(o.x(o.intS)), xn = Sorted::V(o.x(o.nat)), xb = Sorted::V(o.x(o.boolS));
    auto yn = Sorted::V(o.x(o.nat, 2, "y")), yi = Sorted::V(o.x(o.intS, 2, "y")), yb = Sorted::V(o.x(o.boolS, 2, "y"));
    struct Case {
        T a, b;
        bool unifies;
    };
    // A variable takes a term only if the sorts allow it: Nat and Int meet at Nat, Nat and Bool
    // have nothing in common. x against s(x) fails because x occurs in the term. In the plus case
    // x becomes s(0) and y becomes 0. Two equal number terms still do not unify.
    const Case cases[] = {
        {xi, yn, true},
        {xn, yi, true},
        {xn, yb, false},
        {xn, xn, true},
        {xn, Sorted::F(o.s, {xn}), false},
        {xb, Sorted::F(o.s, {yn}), false},
        {xi, Sorted::F(o.s, {yn}), true},
        {Sorted::F(o.plus, {xn, Sorted::F(o.zero)}), Sorted::F(o.plus, {Sorted::F(o.s, {Sorted::F(o.zero)}), yn}), true},
        {T::IN(3), T::IN(3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(osunifies(sys, c.a, c.b), c.unifies) << text(c.a) << " =? " << text(c.b);

    Sort loose{7, "Loose", {}};
    auto xl = Sorted::V(o.x(loose));
    // A variable unifies with itself whatever its sort, but one whose sort is outside the graph
    // unifies with nothing else here.
    EXPECT_TRUE(osunifies(sys, xl, xl));
    EXPECT_FALSE(osunifies(sys, xl, yn));
    EXPECT_FALSE(osunifies(sys, xl, Sorted::F(o.zero)));
    // A variable against a number is a fatal error, unlike the pair of numbers above, which just
    // gives false.
    EXPECT_NE(fatalMessage([&] { osunifies(sys, xn, T::IN(3)); }), "<no error>");

    // p declared Int -> Int, then Nat -> Nat: p(y) with y : Int can be typed Nat.
    Sorted::Sym p{{30, "p", 1}, {Sorted::decl({o.intS}, o.intS), Sorted::decl({o.nat}, o.nat)}};
    // q yields Int for every argument, so specialising y cannot bring q(y) down to the Nat that x
    // requires.
    Sorted::Sym q{{31, "q", 1}, {Sorted::decl({o.intS}, o.intS)}};
    EXPECT_TRUE(osunifies(sys, xn, Sorted::F(p, {yi})));
    EXPECT_FALSE(osunifies(sys, xn, Sorted::F(q, {yi})));

    // The binding has to run from x : Int to y : Nat; the reverse would give y a term of the
    // larger sort Int.
    SubstState<Sorted::Sym, Sorted::Var> st;
    ASSERT_TRUE(osunify(sys, st, xi, yn));
    EXPECT_EQ(text(st.getSubst()), "[(x, y)]");
}

// The unifiers a step builds with: every binding well sorted, variables specialised (as fresh
// ones) only where the mgu's bindings need it, and none where no specialisation helps.
TEST(OSTyping, WellSortedUnifiers) {
    Sorted o;
    auto sys = o.system();
    auto xi = Sorted::V(o.x(o.intS)), xn = Sorted::V(o.x(o.nat)), xb = Sorted::V(o.x(o.boolS));
    auto yn = Sorted::V(o.x(o.nat, 2, "y")), yi = Sorted::V(o.x(o.intS, 2, "y"));
    Sorted::Sym p{{30, "p", 1}, {Sorted::decl({o.intS}, o.intS), Sorted::decl({o.nat}, o.nat)}};
    Sorted::Sym q{{31, "q", 1}, {Sorted::decl({o.intS}, o.intS)}};
    struct Case {
        T a, b;
        std::vector<std::string> unifiers;  // Each with the sorts of its variables.
    };
    const Case cases[] = {
        {xi, yn, {"[(x, y)] x:Int y:Nat"}},
        // The mgu binds x : Nat to y : Int; y is specialised to Nat.
        {xn, yi, {"[(x, x50), (y, x50)] x:Nat x50:Nat y:Int"}},
        {xn, Sorted::F(o.s, {yn}), {"[(x, s(y))] x:Nat y:Nat"}},
        {xb, yn, {}},
        {xn, Sorted::F(p, {yi}), {"[(x, p(x50)), (y, x50)] x:Nat x50:Nat y:Int"}},
        {xn, Sorted::F(q, {yi}), {}},
        {xn, Sorted::F(o.s, {xn}), {}},
    };
    for (const auto& c : cases) {
        // A new counter for each case makes the first fresh variable x50 every time, so the
        // expected texts do not depend on the order of the cases.
        support::Counter counter(50);
        std::vector<std::string> got;
        for (const auto& sigma : osmgus(sys, counter, c.a, c.b)) {
            std::string line = text(sigma);
            // Collects the variables on both sides of the bindings. The set drops repeats and
            // sorts by name, which fixes the order x, x50, y in the expected lines.
            std::set<std::pair<std::string, std::string>> sorts;
            for (const auto& [x, u] : sigma.unSubst) {
                sorts.emplace(text(T::V(x)), x.vsort.tname);
                for (const auto& z : vars(u)) sorts.emplace(text(T::V(z)), z.vsort.tname);
            }
            for (const auto& [name, sort] : sorts) line += " " + name + ":" + sort;
            got.push_back(line);
        }
        EXPECT_EQ(got, c.unifiers) << text(c.a) << " =? " << text(c.b);
    }
}

TEST(OSTyping, MatchingIncludingTheRepeatedPatternVariable) {
    Sorted o;
    auto sys = o.system();
    auto x = Sorted::V(o.x(o.nat)), y = Sorted::V(o.x(o.nat, 2, "y")), z = Sorted::V(o.x(o.nat, 3, "z"));
    // Every call starts with an empty state, so no binding carries over from one match to the
    // next.
    auto run = [&](const T& p, const T& s) -> std::string {
        SubstState<Sorted::Sym, Sorted::Var> st;
        if (!osmatch(sys, st, p, s)) return "no";
        return text(st.getSubst());
    };
    auto S = [&](T t) { return Sorted::F(o.s, {std::move(t)}); };
    auto P = [&](T a, T b) { return Sorted::F(o.plus, {std::move(a), std::move(b)}); };
    EXPECT_EQ(run(S(x), S(y)), "[(x, y)]");
    // A variable in the subject is not instantiated to fit the pattern s(x), so this fails.
    EXPECT_EQ(run(S(x), y), "no");
    EXPECT_EQ(run(T::IN(1), T::IN(1)), "no");
    // The second occurrence of x stands for what the first bound, whose variables then bind.
    EXPECT_EQ(run(P(x, x), P(y, z)), "[(x, y), (y, z)]");
    // The first argument binds x to s(y). At the second, x stands for s(y), which is matched
    // against s(z) and binds y to z. The binding of x is still shown as s(y), not rewritten to
    // s(z).
    EXPECT_EQ(run(P(x, x), P(S(y), S(z))), "[(x, s(y)), (y, z)]");
    EXPECT_TRUE(osmatches(sys, P(x, x), P(y, z)));
}

TEST(OSTyping, ApplicableRulesRenamingAndLinearity) {
    Sorted o;
    auto sys = o.system();
    auto texts = [](const auto& rules) {
        std::vector<std::string> out;
        for (const auto& r : rules) out.push_back(text(r));
        return out;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(texts(getApplicableRules(sys, {o.nat})), Lines{"plus(0,y) -> y"});
    EXPECT_EQ(texts(getApplicableRules(sys, {o.intS})), Lines{"plus(0,y) -> y"});
    // Bool also admits the plus rule, because iszero lets a number term occur inside a Bool term.
    EXPECT_EQ(texts(getApplicableRules(sys, {o.boolS})), (Lines{"plus(0,y) -> y", "not(not(b)) -> b"}));

    auto x = Sorted::V(o.x(o.nat));
    support::Counter c(40);
    // Each occurrence gets its own fresh variable, so the repeated x becomes x40 and x41 and the
    // counter moves on by two. This also makes the result linear.
    T renamed = osren(sys, c, Sorted::F(o.plus, {x, x}));
    EXPECT_EQ(text(renamed), "plus(x40,x41)");
    EXPECT_EQ(c.peek(), 42);

    // Without iszero and with plus(0,y) -> y alone, nothing applies below Bool.
    auto smaller = setTRSCSymbols(std::set<Sorted::Sym>{o.zero, o.s, o.trueS},
                                  setTRSRules(std::set<Sorted::R>{*getTRSRules(sys).begin()}, sys));
    // With no applicable rule, the term must come back as the very same node and no number may be
    // drawn from the counter.
    support::Counter d(5);
    auto nb = Sorted::F(o.notS, {Sorted::V(o.b)});
    EXPECT_TRUE(osren(smaller, d, nb).sameNode(nb));
    EXPECT_EQ(d.peek(), 5);

    EXPECT_TRUE(isLeftLinear(sys));
    EXPECT_FALSE(isLeftLinear(o.system({{Sorted::F(o.plus, {x, x}), x}})));
    // Only the left side counts, so x may be repeated on the right.
    EXPECT_TRUE(isLeftLinear(o.system({{Sorted::F(o.s, {x}), Sorted::F(o.plus, {x, x})}})));
}

TEST(OSTyping, DeepTermsStayOffTheMachineStack) {
    // Terms nested kDeep levels are walked here on a small stack, so a walk that recursed once per
    // level would risk overflowing it.
    onSmallStack([] {
        Sorted o;
        auto sys = o.system();
        auto x = Sorted::V(o.x(o.nat));
        T t = x;
        for (int i = 0; i < kDeep; ++i) t = Sorted::F(o.s, {t});
        EXPECT_EQ(getLS(sys, {{o.x(o.nat), o.nat}}, t).tname, "Nat");
        // However deep the term, it holds a single variable occurrence, so renaming takes exactly
        // one number.
        support::Counter c(100);
        T renamed = osren(sys, c, t);
        EXPECT_EQ(c.peek(), 101);
        EXPECT_TRUE(osunifies(sys, Sorted::V(o.x(o.intS, 9, "z")), t));
        // The term consists of s over a variable, while the rules have plus or not at the root, so
        // there is nothing to narrow.
        EXPECT_FALSE(osnarrows(sys, renamed));
    });
}

}  // namespace
}  // namespace trs::testing
