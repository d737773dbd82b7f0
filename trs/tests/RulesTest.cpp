#include <gtest/gtest.h>

#include "RulesFixture.hpp"

namespace trs::testing {
namespace {

TEST(Rules, DebuggingFormsOfRulesAndConditions) {
    Plain p;
    PRule r = p.f_(p.X(), p.Y()) >> p.X();
    EXPECT_EQ(shown(r), "F (IdFTRS {fid = 1, fname = \"f\", arity = 2}) [V (IdVTRS {vid = 1, vname = Just \"x\"}),"
                        "V (IdVTRS {vid = 2, vname = Just \"y\"})] :-> V (IdVTRS {vid = 1, vname = Just \"x\"})");
    EXPECT_EQ(support::showAt(10, p.A() >> p.B()).front(), '(');
    PCRule c{p.A() >> p.B(), {reach(p.A(), p.B()), {CondKind::Join, p.B(), p.A()}}};
    const std::string a = shown(p.A()), b = shown(p.B());
    EXPECT_EQ(shown(c), "(" + a + " :-> " + b + ") :=> [" + a + " :->* " + b + "," + b + " :->*<- " + a + "]");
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
}

}  // namespace
}  // namespace trs::testing
