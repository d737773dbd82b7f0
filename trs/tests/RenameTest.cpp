/*
 * Applies substitutions and variable renamings to small terms and compares the results as terms or
 * as printed text. The renaming calls draw new variable numbers from a support::Counter, and
 * peek() gives the number to be handed out next, so the tests check both the renamed term and how
 * many numbers it used. A counter carries over from one call to the next within a test, so the
 * expected numbers depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include "Fixture.hpp"

namespace trs::testing {
namespace {

struct Renaming : ::testing::Test {
    Plain p;
    IdFTRS k{9, "k", 3};
    IdVTRS X{3, "X"}, Y{5, "Y"};
    // X has the smaller id but occurs after Y, so a result shows whether numbers follow the order
    // of the ids or the order of occurrence.
    PTerm kYXY() const { return Plain::F(k, {Plain::V(Y), Plain::V(X), Plain::V(Y)}); }
};

TEST_F(Renaming, ApplySigmaFollowsChainsToTheirEnd) {
    PTerm t = Plain::F(k, {p.Y(), p.Z(), p.W()});
    EXPECT_EQ(applySigma(PSubst{}, t), t);
    EXPECT_TRUE(applySigma(PSubst{}, t).sameNode(t));  // Nothing to change, nothing rebuilt.
    EXPECT_EQ(applySigma(PSubst{{{p.y, p.Z()}}}, p.Y()), p.Z());
    EXPECT_EQ(applySigma(PSubst{{{p.y, p.Z()}, {p.z, p.A()}}}, p.Y()), p.A());
    // The term bound to y is itself substituted: y gives g(z), then z gives a, so g(a). The
    // unbound w stays.
    EXPECT_EQ(text(applySigma(PSubst{{{p.y, p.g_(p.Z())}, {p.z, p.A()}}}, t)), "k(g(a),a,w)");
    EXPECT_EQ(flatten(PSubst{{{p.y, p.g_(p.Z())}, {p.z, p.A()}}}, t), applySigma(PSubst{{{p.y, p.g_(p.Z())}, {p.z, p.A()}}}, t));

    // Bindings that share their terms are worked out once each: forty levels of f(x(i+1),x(i+1))
    // are a term of 2^40 leaves, and a few dozen steps.
    PSubst shared;
    for (int i = 0; i < 40; ++i) {
        PTerm next = Plain::V(IdVTRS{100 + i + 1, std::nullopt});
        shared.unSubst.emplace(IdVTRS{100 + i, std::nullopt}, p.f_(next, next));
    }
    // The last round of the loop, i = 39, refers to variable 140; this binding ends the chain.
    shared.unSubst.emplace(IdVTRS{140, std::nullopt}, p.A());
    PTerm big = applySigma(shared, Plain::V(IdVTRS{100, std::nullopt}));
    // Following the second argument forty times reaches a single leaf, without walking or printing
    // the whole term.
    EXPECT_EQ(subTerm(big, Position(40, 2)), p.A());
}

TEST_F(Renaming, CyclicSubstitutionsAndNumbersAreErrors) {
    const std::string cyclic = "Error (Terms): Substitution is cyclic: variable x is bound through itself.";
    EXPECT_EQ(fatalMessage([&] { applySigma(PSubst{{{p.x, p.g_(p.X())}}}, p.X()); }), cyclic);
    // A variable bound to itself counts as a cycle, not as an identity binding.
    EXPECT_EQ(fatalMessage([&] { applySigma(PSubst{{{p.x, p.X()}}}, p.g_(p.X())); }), cyclic);
    EXPECT_EQ(fatalMessage([&] { applySigma(PSubst{{{p.x, p.Y()}, {p.y, p.f_(p.A(), p.X())}}}, p.X()); }), cyclic);
    EXPECT_EQ(fatalMessage([&] { flatten(PSubst{{{p.x, p.Y()}, {p.y, p.X()}}}, p.X()); }), cyclic);
    SubstState<IdFTRS, IdVTRS> st(PSubst{{{p.x, p.Y()}, {p.y, p.X()}}});
    EXPECT_EQ(fatalMessage([&] { findT(st, p.X()); }), cyclic);

    EXPECT_EQ(fatalMessage([&] { applySigma(PSubst{}, p.f_(p.X(), PTerm::IN(3))); }),
              "Error (Terms): Number term 3 is not allowed in applySigma.");
    // The number is met only after x is replaced, so bound terms are checked as well as the input.
    EXPECT_EQ(fatalMessage([&] { applySigma(PSubst{{{p.x, PTerm::IN(-2)}}}, p.X()); }),
              "Error (Terms): Number term -2 is not allowed in applySigma.");
    support::Counter c(0);
    EXPECT_EQ(fatalMessage([&] { ren(c, p.g_(PTerm::IN(1))); }), "Error (Terms): Number term 1 is not allowed in ren.");
    // The error of fresh carries the name renVariables.
    EXPECT_EQ(fatalMessage([&] { fresh(c, PTerm::IN(1)); }), "Error (Terms): Number term 1 is not allowed in renVariables.");
}

TEST_F(Renaming, RenVariables) {
    IdVTRS u{7, "u"};
    EXPECT_EQ(renVariables({}, p.f_(p.A(), p.B())), p.f_(p.A(), p.B()));
    EXPECT_EQ(text(renVariables({{p.y, u}, {p.z, u}}, p.f_(p.Y(), p.Z()))), "f(u,u)");
    // A variable without an entry in the map is an error rather than left unchanged. Being the
    // target of another entry, as number 7 is here, does not help.
    EXPECT_EQ(fatalMessage([&] { renVariables({{p.y, u}}, p.f_(p.Y(), Plain::V(IdVTRS{7, std::nullopt}))); }),
              "Error (Terms): Variable x7 cannot be found.");
}

TEST_F(Renaming, FreshRenamesEachDistinctVariableInAscendingOrder) {
    support::Counter c(10);
    PTerm r = fresh(c, kYXY());
    // X (id 3) gets 10 and Y (id 5) gets 11, and both occurrences of Y share 11. Two distinct
    // variables move the counter from 10 to 12.
    EXPECT_EQ(text(r), "k(x11,x10,x11)");
    EXPECT_EQ(c.peek(), 12);
    for (const auto& v : vars(r)) EXPECT_FALSE(v.vname);
    EXPECT_EQ(fresh(c, p.f_(p.A(), p.B())), p.f_(p.A(), p.B()));
    EXPECT_EQ(c.peek(), 12);

    support::Counter l(10);
    auto rs = freshList(l, std::vector<PTerm>{p.g_(Plain::V(Y)), p.h_(Plain::V(Y))});
    // The terms of a list are renamed apart from one another: the same Y becomes x10 in the first
    // and x11 in the second.
    EXPECT_EQ(texts(rs), (std::vector<std::string>{"g(x10)", "h(x11)"}));
    EXPECT_EQ(l.peek(), 12);
    EXPECT_TRUE(freshList(l, std::vector<PTerm>{}).empty());
    EXPECT_EQ(l.peek(), 12);
}

TEST_F(Renaming, RenGivesEveryOccurrenceItsOwnVariable) {
    support::Counter c(10);
    EXPECT_EQ(text(ren(c, kYXY())), "k(x10,x11,x12)");
    EXPECT_EQ(c.peek(), 13);
    EXPECT_EQ(text(ren(c, p.X())), "x13");
    EXPECT_EQ(c.peek(), 14);
    EXPECT_EQ(ren(c, p.g_(p.A())), p.g_(p.A()));
    EXPECT_EQ(c.peek(), 14);
}

TEST_F(Renaming, RenmuRenamesOnlyAtReplacingPositions) {
    CS cs;
    CTerm Yc = CS::V(Y);
    support::Counter c(10);
    // The second argument of this f is not replacing, so its Y keeps its name and uses no number.
    EXPECT_EQ(text(renmu(c, cs.f_(cs.g_(Yc), Yc))), "f(g(x10),Y)");
    EXPECT_EQ(c.peek(), 11);
    EXPECT_EQ(text(renmu(c, Yc)), "x11");
    EXPECT_EQ(c.peek(), 12);
    // Where every position replaces, renmu is ren.
    CSym full{{1, "f", 2}, {1, 2}};
    // Two counters with the same start let the two results be compared exactly, numbers included.
    support::Counter c1(10), c2(10);
    CTerm t = CS::F(full, {cs.g_(Yc), Yc});
    EXPECT_EQ(renmu(c1, t), ren(c2, t));
    EXPECT_EQ(c1.peek(), c2.peek());
}

TEST_F(Renaming, SortedVariablesKeepTheirSort) {
    using OT = Term<IdFOS<IdFTRS>, IdVOS<IdVTRS>>;
    Sort nat{0, "Nat", {}};
    IdFOS<IdFTRS> g{{2, "g", 1}, {}};
    OT t = OT::F(g, {OT::V({{5, "n"}, nat})});
    support::Counter c(20);
    // Only the identifier inside the sorted variable is replaced. Each call renames one variable,
    // so the two together take 20 and 21.
    for (const OT& r : {fresh(c, t), ren(c, t)}) {
        const auto& v = r.args()[0].var();
        EXPECT_EQ(v.vsort.tname, "Nat");
        EXPECT_FALSE(v.osvprev.vname);
    }
    EXPECT_EQ(c.peek(), 22);
}

}  // namespace
}  // namespace trs::testing
