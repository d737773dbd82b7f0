#include <gtest/gtest.h>

#include <random>

#include "Fixture.hpp"

namespace trs::testing {
namespace {

// Random small terms over f/2, g/1, a, b and the variables numbered from varBase.
struct RandomTerms {
    Plain p;
    std::mt19937 rng{20261217};

    PTerm term(int depth, int varBase, int varCount) {
        std::uniform_int_distribution<int> pick(0, depth > 0 ? 4 : 2);
        switch (pick(rng)) {
        case 0: return Plain::V(IdVTRS{varBase + std::uniform_int_distribution<int>(0, varCount - 1)(rng), std::nullopt});
        case 1: return p.A();
        case 2: return p.B();
        case 3: return p.g_(term(depth - 1, varBase, varCount));
        default: return p.f_(term(depth - 1, varBase, varCount), term(depth - 1, varBase, varCount));
        }
    }
};

bool idempotent(const PSubst& s) {
    for (const auto& [x, u] : s.unSubst)
        for (const auto& y : vars(u))
            if (s.unSubst.contains(y)) return false;
    return true;
}

TEST(Unification, MostGeneralUnifiersUnifyAndAreIdempotent) {
    RandomTerms r;
    int unified = 0;
    for (int i = 0; i < 3000; ++i) {
        PTerm s = r.term(3, 1, 3), t = r.term(3, 1, 3);
        auto sigma = mgu(s, t);
        ASSERT_EQ(sigma.has_value(), unifies(s, t)) << text(s) << " =? " << text(t);
        if (!sigma) continue;
        ++unified;
        EXPECT_EQ(applySigma(*sigma, s), applySigma(*sigma, t)) << text(s) << " =? " << text(t);
        EXPECT_TRUE(idempotent(*sigma)) << text(*sigma);
        auto both = vars(s);
        both.merge(vars(t));
        for (const auto& [x, u] : sigma->unSubst) EXPECT_TRUE(both.contains(x));
    }
    EXPECT_GT(unified, 300);  // The property was tried on enough unifiable pairs.
}

TEST(Unification, InstancesAreAlwaysUnifiable) {
    RandomTerms r;
    for (int i = 0; i < 1000; ++i) {
        PTerm pattern = r.term(3, 1, 4);
        PSubst theta;
        for (const auto& x : vars(pattern)) theta.unSubst.emplace(x, r.term(2, 10, 3));
        PTerm instance = applySigma(theta, pattern);
        EXPECT_TRUE(unifies(pattern, instance)) << text(pattern) << " =? " << text(instance);
    }
}

TEST(Matching, MatchersInstantiateThePatternToTheTerm) {
    RandomTerms r;
    int random = 0;
    for (int i = 0; i < 2000; ++i) {
        PTerm pattern = r.term(3, 1, 4);
        // An instance of the pattern, over variables the pattern does not use, always matches.
        PSubst theta;
        for (const auto& x : vars(pattern)) theta.unSubst.emplace(x, r.term(2, 10, 3));
        PTerm instance = applySigma(theta, pattern);
        auto sigma = matchSubstitution(pattern, instance);
        ASSERT_TRUE(sigma) << text(pattern) << " <= " << text(instance);
        EXPECT_EQ(applySigma(*sigma, pattern), instance);
        EXPECT_TRUE(matches(pattern, instance));
        // A random term matches only where the matcher says so.
        PTerm other = r.term(3, 10, 3);
        auto tau = matchSubstitution(pattern, other);
        EXPECT_EQ(tau.has_value(), matches(pattern, other));
        if (tau) {
            ++random;
            EXPECT_EQ(applySigma(*tau, pattern), other) << text(pattern) << " <= " << text(other);
        }
    }
    EXPECT_GT(random, 50);
}

TEST(Unification, EdgeCases) {
    Plain p;
    PTerm x = p.X(), y = p.Y(), a = p.A(), b = p.B();
    auto bindings = [](const SubstState<IdFTRS, IdVTRS>& st) { return text(st.getSubst()); };
    {
        SubstState<IdFTRS, IdVTRS> st;
        EXPECT_TRUE(unify(st, x, x));
        EXPECT_EQ(bindings(st), "[]");
        EXPECT_TRUE(unify(st, x, y));
        EXPECT_EQ(bindings(st), "[(x, y)]");
    }
    struct Case {
        PTerm s, t;
        std::optional<std::string> mgu;
    };
    const Case cases[] = {
        {x, p.g_(x), std::nullopt},                    // Occurs check.
        {p.g_(a), p.h_(a), std::nullopt},              // Symbol clash.
        {PTerm::IN(3), PTerm::IN(3), std::nullopt},    // Numbers never unify, not even equal ones.
        {p.f_(x, y), p.f_(y, a), "[(x, a), (y, a)]"},
        {p.f_(x, b), p.f_(a, y), "[(x, a), (y, b)]"},
        {p.f_(a, b), Plain::F(p.f, {a}), "[]"},        // Arguments are paired up to the shorter list.
        {p.f_(x, p.g_(y)), p.f_(p.g_(y), x), "[(x, g(y))]"},
        {p.f_(x, p.g_(x)), p.f_(p.g_(y), y), std::nullopt},
        {p.f_(x, x), p.f_(p.g_(y), p.g_(a)), "[(x, g(a)), (y, a)]"},
    };
    for (const auto& c : cases) {
        auto sigma = mgu(c.s, c.t);
        EXPECT_EQ(sigma ? std::optional<std::string>(text(*sigma)) : std::nullopt, c.mgu) << text(c.s) << " =? " << text(c.t);
        EXPECT_EQ(unifies(c.s, c.t), c.mgu.has_value());
    }
    // A variable can take a number only by matching: unification flattens the number, which
    // has no variables to flatten.
    EXPECT_EQ(fatalMessage([&] { unifies(x, PTerm::IN(3)); }), "Error (Terms): Number term 3 is not allowed in flattenT.");
    EXPECT_EQ(text(*matchSubstitution(x, PTerm::IN(3))), "[(x, 3)]");
}

TEST(Matching, EdgeCases) {
    Plain p;
    PTerm x = p.X(), y = p.Y(), z = p.Z(), a = p.A(), b = p.B();
    struct Case {
        PTerm pattern, subject;
        std::optional<std::string> matcher;
    };
    const Case cases[] = {
        {x, x, "[]"},
        {x, y, "[(x, y)]"},
        {p.g_(x), x, std::nullopt},                   // A subject variable is never bound.
        {PTerm::IN(3), PTerm::IN(3), std::nullopt},
        {p.f_(x, x), p.f_(a, a), "[(x, a)]"},
        {p.f_(x, x), p.f_(a, b), std::nullopt},
        {p.f_(x, x), p.f_(p.g_(y), p.g_(a)), "[(x, g(y)), (y, a)]"},
        {p.f_(x, y), p.f_(z, x), "[(x, z), (y, x)]"},  // Bindings as built, not resolved.
        {p.f_(x, y), p.f_(y, x), "[(x, y), (y, x)]"},  // Crossing variables build a cycle.
        {p.f_(x, x), p.f_(y, z), std::nullopt},
    };
    for (const auto& c : cases) {
        auto sigma = matchSubstitution(c.pattern, c.subject);
        EXPECT_EQ(sigma ? std::optional<std::string>(text(*sigma)) : std::nullopt, c.matcher)
            << text(c.pattern) << " <= " << text(c.subject);
        EXPECT_EQ(matches(c.pattern, c.subject), c.matcher.has_value());
    }
    // Resolving through such a cycle is an error, never an endless loop.
    EXPECT_EQ(fatalMessage([&] { matches(Plain::F(IdFTRS{9, "k", 3}, {x, y, x}), Plain::F(IdFTRS{9, "k", 3}, {y, x, a})); }),
              "Error (Terms): Substitution is cyclic: variable x is bound through itself.");
}

// The two matchers side by side. match reads the bindings it makes as a substitution whose
// variables may be bound in turn (right for a subject renamed apart from the pattern);
// matchRigid holds the subject's variables fixed, whatever their names.
TEST(Matching, RigidMatchingNeverBindsTheSubjectsVariables) {
    Plain p;
    PTerm x = p.X(), y = p.Y(), z = p.Z(), a = p.A(), b = p.B();
    IdFTRS k{9, "k", 3};
    auto k_ = [&](PTerm s, PTerm t, PTerm u) { return Plain::F(k, {std::move(s), std::move(t), std::move(u)}); };
    using Text = std::optional<std::string>;
    struct Case {
        PTerm pattern, subject;
        Text match, rigid;
    };
    const Case cases[] = {
        {p.f_(x, x), p.f_(p.g_(y), p.g_(a)), "[(x, g(y)), (y, a)]", std::nullopt},  // match binds the subject's y.
        {k_(x, y, x), k_(y, a, a), "[(x, a), (y, a)]", std::nullopt},              // x -> y, then y -> a reads x as a.
        {p.f_(x, y), p.f_(y, a), "[(x, y), (y, a)]", "[(x, y), (y, a)]"},          // Same bindings; only rigid means f(y,a).
        {x, x, "[]", "[(x, x)]"},                                                  // match leaves x to itself, rigid binds it.
        {p.f_(x, x), p.f_(y, y), "[(x, y)]", "[(x, y)]"},
        {p.f_(x, x), p.f_(y, z), std::nullopt, std::nullopt},
        {p.f_(x, x), p.f_(a, b), std::nullopt, std::nullopt},
        {p.g_(x), x, std::nullopt, std::nullopt},
        {PTerm::IN(3), PTerm::IN(3), std::nullopt, "[]"},                          // Only rigid matches equal numbers.
        {x, PTerm::IN(3), "[(x, 3)]", "[(x, 3)]"},
        {p.f_(a, b), Plain::F(p.f, {a}), "[]", std::nullopt},                      // Rigid needs equal argument counts.
    };
    auto shown = [](const std::optional<PSubst>& s) { return s ? Text(text(*s)) : std::nullopt; };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(matchSubstitution(c.pattern, c.subject)), c.match) << text(c.pattern) << " <= " << text(c.subject);
        EXPECT_EQ(shown(matchRigid(c.pattern, c.subject)), c.rigid) << text(c.pattern) << " <= " << text(c.subject);
    }
}

// Each variable of the pattern replaced once by its binding.
PTerm applyOnce(const PSubst& s, const PTerm& t) {
    if (t.isV()) {
        auto it = s.unSubst.find(t.var());
        return it == s.unSubst.end() ? t : it->second;
    }
    if (!t.isF()) return t;
    std::vector<PTerm> args;
    for (const auto& a : t.args()) args.push_back(applyOnce(s, a));
    return PTerm::F(t.symbol(), std::move(args));
}

// Oracle: rigid matching agrees with unification against the subject whose variables were
// frozen into fresh constants (the unifier, its constants thawed back, is the matcher), and
// its matcher, applied once, gives the subject.
TEST(Matching, RigidMatchingIsUnificationWithTheSubjectFrozen) {
    RandomTerms r;
    constexpr std::int64_t frozenBase = 100;  // Symbol ids of the frozen variables.
    auto freeze = [](auto&& self, const PTerm& t, bool thaw) -> PTerm {
        if (!thaw && t.isV()) return Plain::F(IdFTRS{frozenBase + t.var().vid, "c" + std::to_string(t.var().vid), 0});
        if (!t.isF()) return t;
        if (thaw && t.symbol().fid >= frozenBase) return Plain::V(IdVTRS{t.symbol().fid - frozenBase, std::nullopt});
        std::vector<PTerm> args;
        for (const auto& a : t.args()) args.push_back(self(self, a, thaw));
        return PTerm::F(t.symbol(), std::move(args));
    };
    for (int i = 0; i < 3000; ++i) {
        PTerm pattern = r.term(3, 1, 3);
        // Subjects over the pattern's own variables: half of them instances of the pattern.
        PTerm subject = r.term(3, 1, 3);
        if (i % 2 == 0) {
            PSubst theta;
            for (const auto& x : vars(pattern)) theta.unSubst.emplace(x, r.term(1, 1, 3));
            subject = applyOnce(theta, pattern);
        }
        auto rigid = matchRigid(pattern, subject);
        auto unifier = mgu(pattern, freeze(freeze, subject, false));
        ASSERT_EQ(rigid.has_value(), unifier.has_value()) << text(pattern) << " <= " << text(subject);
        EXPECT_TRUE(i % 2 == 1 || rigid) << "an instance: " << text(pattern) << " <= " << text(subject);
        if (!rigid) continue;
        EXPECT_EQ(applyOnce(*rigid, pattern), subject) << text(pattern) << " <= " << text(subject);
        PSubst thawed;
        for (const auto& [x, u] : unifier->unSubst) thawed.unSubst.emplace(x, freeze(freeze, u, true));
        EXPECT_EQ(text(*rigid), text(thawed)) << text(pattern) << " <= " << text(subject);
    }
}

TEST(Unification, RunsChainStepsOverOneSubstitution) {
    Plain p;
    PTerm x = p.X(), y = p.Y(), a = p.A();
    SubstState<IdFTRS, IdVTRS> st(PSubst{{{p.x, y}, {p.y, p.g_(a)}}});
    EXPECT_EQ(findT(st, x), p.g_(a));
    EXPECT_EQ(text(st.getSubst()), "[(x, g(a)), (y, g(a))]");
    SubstState<IdFTRS, IdVTRS> open(PSubst{{{p.x, y}}});
    EXPECT_EQ(findT(open, x), y);
    EXPECT_EQ(text(open.getSubst()), "[(x, y)]");
    EXPECT_FALSE(lookupSubstM(open, p.y));
    EXPECT_EQ(*lookupSubstM(open, p.x), y);

    // flattenT resolves throughout and binds each chain's first variable to the chain's end.
    SubstState<IdFTRS, IdVTRS> chain(PSubst{{{p.x, y}, {p.y, p.Z()}, {p.z, p.g_(p.W())}}});
    EXPECT_EQ(text(flattenT(chain, p.f_(x, p.W()))), "f(g(w),w)");
    EXPECT_EQ(text(chain.getSubst()), "[(x, g(w)), (y, z), (z, g(w))]");

    // Each step sees the bindings of the steps before it; after a failure nothing happens.
    SubstState<IdFTRS, IdVTRS> run;
    EXPECT_TRUE(unify(run, x, a));
    EXPECT_FALSE(unify(run, x, p.B()));
    EXPECT_TRUE(run.failed());
    EXPECT_FALSE(unify(run, y, a));
    EXPECT_FALSE(match(run, y, a));

    SubstState<IdFTRS, IdVTRS> two;
    EXPECT_TRUE(match(two, p.f_(x, y), p.f_(a, p.B())));
    EXPECT_TRUE(match(two, x, a));
    EXPECT_FALSE(match(two, y, a));

    auto both = runSubst(PSubst{{{p.z, a}}}, [&](SubstState<IdFTRS, IdVTRS>& s) {
        return match(s, p.f_(x, y), p.f_(a, p.B())) && unify(s, p.Z(), x);
    });
    ASSERT_TRUE(both);
    EXPECT_EQ(text(*both), "[(x, a), (y, b), (z, a)]");
    EXPECT_FALSE(runSubst(PSubst{}, [&](SubstState<IdFTRS, IdVTRS>& s) { return unify(s, x, a) && unify(s, x, p.B()); }));

    SubstState<IdFTRS, IdVTRS> flat(PSubst{{{p.x, p.g_(y)}, {p.y, p.Z()}}});
    flatSubst(flat);
    EXPECT_EQ(text(flat.getSubst()), "[(x, g(z)), (y, z)]");
}

}  // namespace
}  // namespace trs::testing
