// The problem interfaces, on two small kinds: one with rules only, one with rules and pairs whose
// implementation supplies only one operation of each replacing pair.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Problem.hpp"

namespace kinds {

using Rules = std::vector<std::string>;

// The kind holds what identifies a problem apart from its rules; together with a rule system it is
// enough to build a problem.
struct Plain {
    std::string scheme;
};
// The rule system is a type parameter so that mapping over it may change its type, for instance
// from a list of rules to a number.
template <class Trs>
struct PlainProblem {
    std::string scheme;
    Trs R;
};

struct Pairs {
    std::string scheme;
};
// Both fields share one type parameter, so rules and pairs always have the same type.
template <class Trs>
struct PairsProblem {
    std::string scheme;
    Trs R, P;
};

}  // namespace kinds

template <class Trs>
struct framework::ProblemTraits<kinds::PlainProblem<Trs>> {
    using Kind = kinds::Plain;
    using RuleSystem = Trs;
    using Problem = kinds::PlainProblem<Trs>;
    // Only the scheme survives here, so the rules must be fetched separately when a problem is
    // rebuilt from its kind.
    static Kind getProblemType(const Problem& p) { return {p.scheme}; }
    // Returns a reference into the problem, which is valid only as long as that problem lives.
    static const Trs& getR(const Problem& p) { return p.R; }
    template <class F>
    static auto mapRuleSystems(F f, const Problem& p) {
        // The type of the new problem follows from what the function returns for the rules.
        return kinds::PlainProblem<decltype(f(p.R))>{p.scheme, f(p.R)};
    }
    static Problem mkProblem(const Kind& k, Trs r) { return {k.scheme, std::move(r)}; }
    // There is no mapR beside this, so a call of framework::mapR on this kind depends on the
    // framework's default.
    static Problem setR(Trs r, const Problem& p) { return {p.scheme, std::move(r)}; }
};
// Leads from a kind and a rule system to the problem type, the opposite way to the aliases in the
// traits above.
template <class Trs>
struct framework::ProblemFor<kinds::Plain, Trs> {
    using type = kinds::PlainProblem<Trs>;
};

// Of each replacing pair one half is given, mapR for the rules and setP for the pairs; setR and
// mapP are left out on purpose for the tests of the defaults.
template <class Trs>
struct framework::ProblemTraits<kinds::PairsProblem<Trs>> {
    using Kind = kinds::Pairs;
    using RuleSystem = Trs;
    using Problem = kinds::PairsProblem<Trs>;
    static Kind getProblemType(const Problem& p) { return {p.scheme}; }
    static const Trs& getR(const Problem& p) { return p.R; }
    static const Trs& getP(const Problem& p) { return p.P; }
    template <class F>
    static auto mapRuleSystems(F f, const Problem& p) {
        // The function runs once on the rules and once on the pairs.
        return kinds::PairsProblem<decltype(f(p.R))>{p.scheme, f(p.R), f(p.P)};
    }
    // A problem made from rules alone starts with an empty list of pairs.
    static Problem mkProblem(const Kind& k, Trs r) { return {k.scheme, std::move(r), {}}; }
    static Problem mkDPProblem(const Kind& k, Trs r, Trs pairs) { return {k.scheme, std::move(r), std::move(pairs)}; }
    // Unlike mapRuleSystems, this keeps the problem type, so the function must return something
    // that fits the same rule system.
    template <class F>
    static Problem mapR(F f, const Problem& p) { return {p.scheme, f(p.R), p.P}; }
    static Problem setP(Trs pairs, const Problem& p) { return {p.scheme, p.R, std::move(pairs)}; }
};
template <class Trs>
struct framework::ProblemFor<kinds::Pairs, Trs> {
    using type = kinds::PairsProblem<Trs>;
};

namespace {

using kinds::Rules;
using Plain = kinds::PlainProblem<Rules>;
using WithPairs = kinds::PairsProblem<Rules>;

// Checked while compiling: a kind without getP and mkDPProblem must not pass for one with pairs.
static_assert(framework::MkProblem<Plain> && !framework::IsDPProblem<Plain>);
static_assert(framework::MkDPProblem<WithPairs>);

TEST(Problem, ReplacingOperationsByDefault) {
    WithPairs p = framework::mkDPProblem(kinds::Pairs{"(A,A)"}, Rules{"r"}, Rules{"p"});
    // setR through the kind's mapR, mapP through its setP: only the named field changes.
    WithPairs q = framework::setR(Rules{"r2"}, p);
    EXPECT_EQ(q.R, Rules{"r2"});
    EXPECT_EQ(q.P, Rules{"p"});
    EXPECT_EQ(framework::getProblemType(q).scheme, "(A,A)");
    // The function sees the old pairs, so "p" becomes "p!" while the rules stay "r".
    WithPairs m = framework::mapP([](const Rules& rs) { return Rules{rs[0] + "!"}; }, p);
    EXPECT_EQ(m.P, Rules{"p!"});
    EXPECT_EQ(m.R, Rules{"r"});
    EXPECT_EQ(framework::setP(Rules{}, p).P, Rules{});
    EXPECT_EQ(framework::mapR([](const Rules& rs) { return Rules{rs[0], rs[0]}; }, p).R, (Rules{"r", "r"}));

    Plain plain = framework::mkProblem(kinds::Plain{"(M,A)"}, Rules{"a"});
    // The opposite default to the one above: this kind supplies setR and no mapR.
    EXPECT_EQ(framework::mapR([](const Rules&) { return Rules{"b"}; }, plain).R, Rules{"b"});
    EXPECT_EQ(framework::setR(Rules{"c"}, plain).R, Rules{"c"});
}

TEST(Problem, DerivedProblemsAndRuleSystemMapping) {
    WithPairs p = framework::mkDPProblem(kinds::Pairs{"(A,A)"}, Rules{"r"}, Rules{"p"});
    // The scheme comes from the new kind and the rules from the old problem; the pairs are
    // dropped, as the target has no field for them.
    Plain derived = framework::mkDerivedProblem(kinds::Plain{"(M,A)"}, p);
    EXPECT_EQ(derived.scheme, "(M,A)");
    EXPECT_EQ(derived.R, Rules{"r"});
    // Here the target kind has pairs too, so they are carried over with the rules.
    WithPairs again = framework::mkDerivedDPProblem(kinds::Pairs{"(Black,A)"}, p);
    EXPECT_EQ(again.scheme, "(Black,A)");
    EXPECT_EQ(again.P, Rules{"p"});

    // Two rules and one pair become the numbers 2 and 1, which shows that each field is mapped by
    // itself.
    auto sizes = framework::mapRuleSystems([](const Rules& rs) { return rs.size(); }, WithPairs{"s", {"a", "b"}, {"c"}});
    // The result type has to change along with the rule system, even to one that is no list at
    // all.
    static_assert(std::is_same_v<decltype(sizes), kinds::PairsProblem<std::size_t>>);
    EXPECT_EQ(sizes.R, 2u);
    EXPECT_EQ(sizes.P, 1u);
    EXPECT_EQ(sizes.scheme, "s");
}

}  // namespace
