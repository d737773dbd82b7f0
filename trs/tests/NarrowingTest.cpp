#include <gtest/gtest.h>

#include "RulesFixture.hpp"
#include "trs/Narrowing.hpp"

namespace trs::testing {
namespace {

using Steps = std::vector<NarrData<IdFTRS, IdVTRS>>;

PCTRS conditional(std::set<PCRule> rules, std::set<IdVTRS> vars = {}) {
    return PCTRS{{}, std::move(vars), std::move(rules), TRSLabel::RULES};
}
PCRule plainRule(PRule r) { return {std::move(r), {}}; }

std::vector<std::string> narrowed(const Steps& steps) {
    std::vector<std::string> out;
    for (const auto& s : steps) out.push_back(text(s.nterm));
    return out;
}
using Lines = std::vector<std::string>;

TEST(Narrowing, RedexesInPreOrderAndRuleOrder) {
    Plain p;
    // g(a) -> b and a -> c; a -> b and a -> c meet at the same position in rule order.
    auto sys = conditional({plainRule(p.g_(p.A()) >> p.B()), plainRule(p.A() >> p.h_(p.A())),
                            plainRule(p.A() >> p.B())});
    auto t = p.g_(p.A());
    EXPECT_EQ(texts(getNRules(t, sys)), (Lines{"g(a) -> b", "a -> h(a)", "a -> b"}));
    EXPECT_EQ(texts(getRootNRules(t, sys)), Lines{"g(a) -> b"});
    auto redexes = getNarrRedexes(t, sys).toVector();
    ASSERT_EQ(redexes.size(), 2u);
    EXPECT_EQ(redexes[0].first, Position{});
    EXPECT_EQ(redexes[1].first, Position{1});
    EXPECT_EQ(narrowed(narr(t, sys).toVector()), (Lines{"b", "g(h(a))", "g(b)"}));
    EXPECT_EQ(support::show(narr(t, sys).toVector()), "[b,g(h(a)),g(b)]");
    EXPECT_TRUE(narr(p.X(), sys).toVector().empty());
    // An order-sorted wrapper narrows with the rules of the system it wraps, sorts aside.
    OSTRS<PCTRS> wrapped{sys, {}};
    EXPECT_EQ(narrowed(narr(t, wrapped).toVector()), (Lines{"b", "g(h(a))", "g(b)"}));
    EXPECT_EQ(texts(getNRules(t, wrapped)), texts(getNRules(t, sys)));
    EXPECT_TRUE(getNarrRedexes(p.X(), sys).toVector().empty());

    // A variable shared by rule and term is one variable.
    auto shared = conditional({plainRule(p.f_(p.X(), p.X()) >> p.X())});
    auto roots = getRootNarrRedexes(p.f_(p.X(), p.A()), shared);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(text(roots[0].second), "[(x, a)]");
    EXPECT_EQ(text(getRootNarrRedexes(p.f_(p.Y(), p.A()), shared)[0].second), "[(x, a), (y, a)]");
}

TEST(Narrowing, SubstitutionIsCarriedAndWins) {
    Plain p;
    auto sys = conditional({plainRule(p.g_(p.X()) >> p.h_(p.X()))});
    PSubst sigma{{{p.x, p.A()}}};
    auto steps = narrSubst(p.g_(p.X()), sigma, sys).toVector();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(text(steps[0].oterm), "g(x)");
    EXPECT_EQ(text(steps[0].nterm), "h(a)");
    EXPECT_EQ(text(steps[0].nsubst), "[(x, a)]");
}

TEST(Narrowing, InfiniteTreesAreProducedOnDemand) {
    Plain p;
    auto sys = conditional({plainRule(p.g_(p.X()) >> p.g_(p.g_(p.X())))});
    auto steps = narrs(p.g_(p.A()), sys);
    auto first = steps.take(3);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(text(first[0].front().nterm), "g(g(a))");
    EXPECT_EQ(first[0].size(), 1u);
    EXPECT_EQ(narr(p.g_(p.A()), sys).next().has_value(), true);
}

TEST(Narrowing, RulesAreRenamedApartAtEveryStep) {
    Plain p;
    // g(h(x)) -> x used twice on one branch: the second use must not see x bound by the first.
    auto sys = conditional({plainRule(p.g_(p.h_(p.X())) >> p.X())});
    auto steps = narrs(p.g_(p.h_(p.g_(p.h_(p.A())))), sys).take(10);
    Lines out;
    for (const auto& s : steps) out.push_back(text(s.front().nterm));
    EXPECT_EQ(out, (Lines{"g(h(a))", "a", "g(h(a))", "a"}));
    EXPECT_EQ(steps[1].front().npos, Position{});
    EXPECT_EQ(steps[2].front().npos, (Position{1, 1}));
    EXPECT_EQ(text(steps[1].front().nrule), "g(h(x)) -> x");
}

TEST(Narrowing, ConditionsAreSolvedByNarrowingAndFreshVariablesCollideWithNothing) {
    IdVTRS x{0, "x"}, y{1, "y"}, z{2, "z"};
    IdFTRS f{1, "f", 1}, g{2, "g", 1}, a{3, "a", 0};
    auto V = [](IdVTRS v) { return PTerm::V(v); };
    auto F = [](IdFTRS s, std::vector<PTerm> as = {}) { return PTerm::F(s, std::move(as)); };
    // a -> g(z) and f(x) -> y | x ->* y.
    std::set<PCRule> rules{{{F(a), F(g, {V(z)})}, {}}, {{F(f, {V(x)}), V(y)}, {reach(V(x), V(y))}}};
    auto steps = narr(F(f, {F(a)}), conditional(rules)).toVector();
    ASSERT_EQ(steps.size(), 2u);
    // The condition's result is renamed above every variable in play: its variable is neither
    // the rule's x (which would read g(a)) nor any other variable of the rules.
    const std::string root = text(steps[0].nterm);
    EXPECT_NE(root, "g(a)");
    ASSERT_TRUE(steps[0].nterm.isF() && steps[0].nterm.args()[0].isV());
    EXPECT_GT(steps[0].nterm.args()[0].var().vid, 2);
    EXPECT_EQ(text(steps[1].nterm), "f(g(z))");

    // Fresh numbers start above the declared variables too.
    auto declared = narr(F(f, {F(a)}), conditional(rules, {IdVTRS{7, "w"}})).toVector();
    EXPECT_GT(declared[0].nterm.args()[0].var().vid, 7);

    // Ids are 64-bit and may be negative: fresh numbers count on above the greatest, whatever it is.
    for (std::int64_t top : {std::int64_t{-7}, std::int64_t{1} << 40}) {
        IdVTRS u{top - 2, "u"}, v{top - 1, "v"}, w{top, "w"};
        std::set<PCRule> shifted{{{F(a), F(g, {V(w)})}, {}}, {{F(f, {V(u)}), V(v)}, {reach(V(u), V(v))}}};
        auto found = narr(F(f, {F(a)}), conditional(shifted)).toVector();
        ASSERT_EQ(found.size(), 2u) << top;
        EXPECT_GT(found[0].nterm.args()[0].var().vid, top) << top;
    }

    // Zero steps never satisfy a condition: f(x) -> x | x ->* x on a normal form gives nothing.
    std::set<PCRule> zero{{{F(f, {V(x)}), V(x)}, {reach(V(x), V(x))}}};
    EXPECT_TRUE(narr(F(f, {F(g, {F(a)})}), conditional({zero})).toVector().empty());

    // Conditions of another kind cannot be solved.
    std::set<PCRule> join{{{F(f, {V(x)}), V(x)}, {{CondKind::Join, V(x), F(a)}}}};
    EXPECT_EQ(fatalMessage([&] { narr(F(f, {F(a)}), conditional(join)).toVector(); }),
              "Error (TRS.TRS): Narrowing solves only reachability conditions, not conditions of the kind :->*<-.");
}

TEST(Narrowing, ConditionSearchEndsOnInfiniteTrees) {
    Plain p;
    // g(x) -> g(g(x)) never reaches b, so the condition of h(x) -> x | x ->* b has no solution.
    auto sys = conditional({plainRule(p.g_(p.X()) >> p.g_(p.g_(p.X()))),
                            PCRule{p.h_(p.X()) >> p.X(), {reach(p.X(), p.B())}}});
    auto steps = narr(p.h_(p.g_(p.A())), sys).take(1);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].npos, Position{1});
}

TEST(Narrowing, NarrowabilityTests) {
    Plain p;
    auto withRules = [&](std::set<PRule> rs) { return plainTRS(p, std::move(rs)); };
    auto collapse = withRules({p.g_(p.X()) >> p.X()});
    EXPECT_TRUE(narrows(collapse, p.g_(p.g_(p.X()))));  // Renamed apart first, so no occurs check.
    EXPECT_FALSE(narrows(collapse, p.X()));
    EXPECT_FALSE(narrows(collapse, p.h_(p.A())));
    EXPECT_FALSE(narrows(withRules({}), p.g_(p.A())));
    auto ab = withRules({p.f_(p.A(), p.B()) >> p.A()});
    EXPECT_TRUE(narrows(ab, p.f_(p.X(), p.X())));  // Made linear.
    // The conditions play no part, even one that can never hold.
    PCTRS guarded{{{p.f}, {p.a, p.b}, {}}, {}, {PCRule{p.f_(p.A(), p.B()) >> p.A(), {reach(p.A(), p.B())}}}, TRSLabel::RULES};
    EXPECT_TRUE(cnarrows(guarded, p.f_(p.X(), p.X())));

    CS c;
    CSym fNone{{1, "f", 2}, {}};
    auto csSystem = [&](CSym f) {
        TRS<CSym, IdVTRS> s{{{f}, {c.a, c.b}, {}}, {c.x}, {{CS::F(f, {c.A(), c.B()}), c.A()}}, TRSLabel::RULES};
        return s;
    };
    EXPECT_TRUE(muNarrows(csSystem(c.f), c.f_(c.X(), c.X())));
    EXPECT_FALSE(muNarrows(csSystem(fNone), CS::F(fNone, {c.X(), c.X()})));

    Sorted o;
    auto sys = o.system();
    EXPECT_TRUE(osnarrows(sys, Sorted::F(o.plus, {Sorted::V(o.x(o.nat)), Sorted::V(o.y)})));
    EXPECT_FALSE(osnarrows(sys, Sorted::F(o.s, {Sorted::V(o.x(o.nat))})));
}

TEST(Narrowing, DeepTermsStayOffTheMachineStack) {
    onSmallStack([] {
        Plain p;
        PTerm t = p.A();
        for (int i = 0; i < kDeep; ++i) t = p.g_(t);
        auto sys = conditional({plainRule(p.A() >> p.B())});
        auto steps = narr(t, sys).toVector();
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].npos.size(), static_cast<std::size_t>(kDeep));
        EXPECT_EQ(getNRules(t, sys).size(), 1u);
        EXPECT_TRUE(narrows(plainTRS(p, {p.g_(p.A()) >> p.B()}), t));
        CS c;
        EXPECT_FALSE(hides(Rule<CTerm>{c.A(), c.B()}, {}, [&] {
            CTerm u = c.B();
            for (int i = 0; i < kDeep; ++i) u = c.g_(u);
            return u;
        }()));
    });
}

TEST(Narrowing, NumberTermsHaveNoRedexes) {
    Plain p;
    auto sys = conditional({plainRule(p.A() >> p.B())});
    EXPECT_EQ(fatalMessage([&] { narr(p.g_(PTerm::IN(4)), sys).toVector(); }),
              "Error (TRS.TRS): Narrowing reached the number term 4, which has no redexes.");
}

}  // namespace
}  // namespace trs::testing
