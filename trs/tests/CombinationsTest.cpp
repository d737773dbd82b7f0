/*
 * Runs variable, sort, printing, renaming and unification operations on small terms over two type
 * pairings: a symbol with three layers around it, and variables identified by text instead of an
 * id.
 */
#include <gtest/gtest.h>

#include "Fixture.hpp"
#include "trs/TermsImpl.hpp"

namespace trs::testing {
namespace {

// The module printer's nesting of wrappers answers through every layer, and combinations the
// library does not instantiate (variables given by name with a sort name) work through
// TermsImpl.hpp.
TEST(Combinations, NestedWrappersAnswerThroughEveryLayer) {
    using Sym = IdFOS<IdFAvC<IdFCS<IdFTRS>>>;
    using T = Term<Sym, IdVOS<IdVTRS>>;
    Sort s{0, "S", {}};
    // The map {2} opens only the second argument to rewriting, which is why muVars finds y and
    // noRepVars finds x.
    Sym f{{{{1, "f", 2}, {2}}, AvC::E0}, {{{s, s}, s, {}}}};
    T x = T::V({{1, "x"}, s}), y = T::V({{2, "y"}, s});
    T t = T::F(f, {x, y});
    EXPECT_EQ(texts(muVars(t)), std::vector<std::string>{"y"});
    EXPECT_EQ(texts(noRepVars(t)), std::vector<std::string>{"x"});
    EXPECT_EQ(leastSort(support::Graph(1, std::vector<support::Edge>{}), t).tname, "S");
    EXPECT_EQ(pPrintMaudeTerm(t), "f(x:S,y:S)");
    support::Counter c(5);
    // Only y, at the replaceable position, is renamed, to the counter's first number, 5; x stays
    // as it is.
    EXPECT_EQ(text(renmu(c, t)), "f(x,x5)");
}

TEST(Combinations, VariablesGivenByNameAndSortName) {
    using V = IdVOS<std::string, std::string>;
    using T = Term<IdFOS<IdFTRS, std::string>, V>;
    IdFOS<IdFTRS, std::string> g{{1, "g", 2}, {{{"Nat", "Nat"}, "Nat", {}}}};
    T xNat = T::V({"x", "Nat"}), xInt = T::V({"x", "Int"});
    EXPECT_NE(xNat, xInt);
    EXPECT_EQ(texts(vars(T::F(g, {xNat, xInt}))), (std::vector<std::string>{"x", "x"}));
    auto sigma = mgu(T::F(g, {xNat, xInt}), T::F(g, {xInt, xNat}));
    ASSERT_TRUE(sigma);
    // Unifying the first arguments binds x:Nat to x:Int, and under that binding the second
    // arguments are already equal, so one binding is enough.
    EXPECT_EQ(support::show(*sigma), R"(Subst {unSubst = fromList [(IdVOS {osvprev = "x", vsort = "Nat"},V (IdVOS {osvprev = "x", vsort = "Int"}))]})");
    // The second arguments would unify, as shown above, so the failure comes from the first: two
    // equal number terms do not unify.
    EXPECT_FALSE(unifies(T::F(g, {T::IN(1), xNat}), T::F(g, {T::IN(1), xInt})));
    EXPECT_EQ(pPrintMaudeTerm(T::F(g, {xNat, T::IN(-1)})), "g(x:Nat,-1)");
}

}  // namespace
}  // namespace trs::testing
