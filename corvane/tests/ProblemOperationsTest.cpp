// The access, replacing and building operations of every kind: each operation changes its own
// field and nothing else; builders put the sets in their places; the generic mapping reaches
// every rule set and may change the rule-system type.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "ProblemFixture.hpp"

namespace problemtest {
namespace {

using namespace corvane;

// Each system's text is its own name, so a set that lands in the wrong field makes a comparison
// fail. The x stands for a replacement and differs from the others.
const Sys r{"r"}, p{"p"}, s{"s"}, q{"q"}, ri{"ri"}, x{"x"};
// Maps a system to a number instead of another system, to check that mapping can change the type
// held by a record.
std::size_t textLength(const Sys& y) { return y.text.size(); }

// The seven kinds with rules only (conditional rewriting has its own test).
template <template <class> class Rec, class Tag>
struct RulesKind {
    using Problem = Rec<Sys>;
    using Kind = Tag;
};
template <class K>
class ProblemRulesKinds : public ::testing::Test {};
using RulesKinds = ::testing::Types<RulesKind<Rew, Rewriting>, RulesKind<IRew, IRewriting>, RulesKind<ORew, ORewriting>,
                                    RulesKind<OSRew, OSRewriting>, RulesKind<AvCRew, AvCRewriting>,
                                    RulesKind<CSRew, CSRewriting>, RulesKind<ICSRew, ICSRewriting>>;
// Runs the test body once for each entry of RulesKinds, which pairs a record with the tag that
// getProblemType returns for it.
TYPED_TEST_SUITE(ProblemRulesKinds, RulesKinds);

TYPED_TEST(ProblemRulesKinds, Operations) {
    using P = typename TypeParam::Problem;
    using K = typename TypeParam::Kind;
    // Checked at compile time: these records carry a scheme and can be built by mkProblem, but
    // count neither as termination problems nor as DP problems and have no termination property.
    static_assert(HasPScheme<P> && framework::MkProblem<P> && !IsTermProblem<P> && !HasTProperty<P>);
    static_assert(!framework::IsDPProblem<P>);
    const P a{MA, r};
    EXPECT_EQ(getProblemType(a), K{MA});
    EXPECT_EQ(getR(a), r);
    EXPECT_EQ(mkProblem(K{MA}, r), a);
    // Taking a problem apart and building it again from its tag and rules must give an equal
    // problem, so the two hold all of its data.
    EXPECT_EQ(mkProblem(getProblemType(a), getR(a)), a);
    EXPECT_EQ(setR(x, a), (P{MA, x}));
    EXPECT_EQ(mapR(tick, a), (P{MA, Sys{"r'"}}));
    // The new scheme must be visible both from the problem and from its tag, while the rules stay.
    const P b = setPScheme(ABlack, a);
    EXPECT_EQ(getPSchemeFromProblem(b), ABlack);
    EXPECT_EQ(getPScheme(getProblemType(b)), ABlack);
    EXPECT_EQ(getR(b), r);
    EXPECT_NE(a, b);
    EXPECT_LT(a, b);  // (M,A) before (A,Black).
    EXPECT_EQ(replaceRuleSystems(x, a), (P{MA, x}));
    auto lengths = mapRuleSystems(textLength, a);
    // The result type is looked up from the tag and the new element type, so a kind needs its
    // ProblemFor entry to match its record.
    static_assert(std::is_same_v<decltype(lengths), typename framework::ProblemFor<K, std::size_t>::type>);
    EXPECT_EQ(getR(lengths), 1u);
    // The scheme comes from the tag, (A,A), and not from the source problem, which has (M,A). The
    // rules r are carried over and the pairs p are dropped, as this kind has no place for them.
    EXPECT_EQ(mkDerivedProblem(K{AA}, TProblem<Sys>{MA, r, p}), (P{AA, r}));
    EXPECT_TRUE(support::show(a).starts_with(std::string(P::name) + " (M,A) "));
}

// The three kinds with rules and pairs.
template <template <class> class Rec, class Tag>
struct PairsKind {
    using Problem = Rec<Sys>;
    using Kind = Tag;
};
template <class K>
class ProblemPairsKinds : public ::testing::Test {};
using PairsKinds = ::testing::Types<PairsKind<TProblem, TermProblem>, PairsKind<ITProblem, ITermProblem>,
                                    PairsKind<OSTProblem, OSTermProblem>>;
TYPED_TEST_SUITE(ProblemPairsKinds, PairsKinds);

TYPED_TEST(ProblemPairsKinds, Operations) {
    using P = typename TypeParam::Problem;
    using K = typename TypeParam::Kind;
    static_assert(HasPScheme<P> && MkTermProblem<P> && !IsCSTermProblem<P> && !IsCTermProblem<P>);
    static_assert(!framework::IsDPProblem<P>);
    // Rules come before pairs in the builder, as in the record; with distinct texts, swapping them
    // would fail the next check.
    const P a = mkTermProblem(K{AA}, r, p);
    EXPECT_EQ(a, (P{AA, r, p}));
    EXPECT_EQ(getProblemType(a), K{AA});
    EXPECT_EQ(getR(a), r);
    EXPECT_EQ(getP(a), p);
    EXPECT_EQ(setR(x, a), (P{AA, x, p}));
    EXPECT_EQ(mapR(tick, a), (P{AA, Sys{"r'"}, p}));
    EXPECT_EQ(setP(x, a), (P{AA, r, x}));
    EXPECT_EQ(getP(setP(x, a)), x);
    EXPECT_EQ(mapP(tick, a), (P{AA, r, Sys{"p'"}}));
    // Mapping with the identity must give back an equal problem, so mapP adds no change of its
    // own.
    EXPECT_EQ(mapP([](const Sys& y) { return y; }, a), a);
    EXPECT_EQ(setPScheme(ABlack, a), (P{ABlack, r, p}));
    EXPECT_EQ(getPScheme(getProblemType(setPScheme(ABlack, a))), ABlack);
    // The generic mapping reaches rules and pairs alike, whereas mapR and mapP above change one
    // field each.
    EXPECT_EQ(mapRuleSystems(tick, a), (P{AA, Sys{"r'"}, Sys{"p'"}}));
    EXPECT_EQ(replaceRuleSystems(x, a), (P{AA, x, x}));
    EXPECT_NE(a, (P{AA, r, x}));
    EXPECT_NE((P{MA, r, p}), a);
    // The scheme is compared before the sets: x sorts after both r and p, yet the problem with
    // (M,A) comes first.
    EXPECT_LT((P{MA, x, x}), a);
    // The shown text is the record's name, the scheme, then the sets in field order, each in
    // parentheses.
    EXPECT_EQ(support::show(a), std::string(P::name) + " (A,A) (Sys \"r\") (Sys \"p\")");
}

// The two context-sensitive termination kinds.
template <template <class> class Rec, class Tag>
struct UnhidingKind {
    using Problem = Rec<Sys>;
    using Kind = Tag;
};
template <class K>
class ProblemUnhidingKinds : public ::testing::Test {};
using UnhidingKinds = ::testing::Types<UnhidingKind<CSTProblem, CSTermProblem>, UnhidingKind<ICSTProblem, ICSTermProblem>>;
TYPED_TEST_SUITE(ProblemUnhidingKinds, UnhidingKinds);

TYPED_TEST(ProblemUnhidingKinds, Operations) {
    using P = typename TypeParam::Problem;
    using K = typename TypeParam::Kind;
    static_assert(HasPScheme<P> && MkCSTermProblem<P> && !IsCTermProblem<P>);
    // This builder takes a third set, s, after the rules and pairs. The setters below must each
    // leave the other two sets and the scheme alone.
    const P a = mkCSTermProblem(K{AA}, r, p, s);
    EXPECT_EQ(a, (P{AA, r, p, s}));
    EXPECT_EQ(getProblemType(a), K{AA});
    EXPECT_EQ(getR(a), r);
    EXPECT_EQ(getP(a), p);
    EXPECT_EQ(getS(a), s);
    EXPECT_EQ(setR(x, a), (P{AA, x, p, s}));
    EXPECT_EQ(mapR(tick, a), (P{AA, Sys{"r'"}, p, s}));
    EXPECT_EQ(setP(x, a), (P{AA, r, x, s}));
    EXPECT_EQ(mapP(tick, a), (P{AA, r, Sys{"p'"}, s}));
    EXPECT_EQ(setS(x, a), (P{AA, r, p, x}));
    EXPECT_EQ(mapS(tick, a), (P{AA, r, p, Sys{"s'"}}));
    const P b = setPScheme(BlackA, a);
    EXPECT_EQ(getProblemType(b), K{BlackA});
    EXPECT_EQ(b, (P{BlackA, r, p, s}));
    // The third set counts as a rule system too, so generic mapping and replacing must reach it as
    // well.
    EXPECT_EQ(mapRuleSystems(tick, a), (P{AA, Sys{"r'"}, Sys{"p'"}, Sys{"s'"}}));
    EXPECT_EQ(replaceRuleSystems(x, a), (P{AA, x, x, x}));
    EXPECT_NE((P{MA, r, p, s}), a);
    // All three sets are x, which sorts after r, p and s, so only the scheme can put this problem
    // first.
    EXPECT_LT((P{MA, x, x, x}), a);
}

TEST(ProblemConditional, RewritingCarriesItsProperty) {
    using P = CRew<Sys>;
    static_assert(HasTProperty<P> && HasPScheme<P> && !IsTermProblem<P>);
    const P c{MA, TProperty::OTermination, r};
    // The tag holds the property next to the scheme; without it, mkProblem could not rebuild the
    // problem from tag and rules as checked below.
    EXPECT_EQ(getProblemType(c), (CRewriting{MA, TProperty::OTermination}));
    EXPECT_EQ(getTProperty(getProblemType(c)), TProperty::OTermination);
    EXPECT_EQ(mkProblem(getProblemType(c), getR(c)), c);
    const P t = setTProperty(TProperty::Termination, c);
    EXPECT_EQ(getTPropertyFromProblem(t), TProperty::Termination);
    EXPECT_EQ(t, (P{MA, TProperty::Termination, r}));
    // Scheme and property are set independently: a new scheme keeps OTermination, just as
    // setTProperty above keeps (M,A).
    EXPECT_EQ(setPScheme(AA, c), (P{AA, TProperty::OTermination, r}));
    EXPECT_EQ(setR(x, c), (P{MA, TProperty::OTermination, x}));
    EXPECT_EQ(mapR(tick, c), (P{MA, TProperty::OTermination, Sys{"r'"}}));
    EXPECT_EQ(mapRuleSystems(tick, c), (P{MA, TProperty::OTermination, Sys{"r'"}}));
    EXPECT_LT(t, c);  // Same scheme; Termination before OTermination.
}

TEST(ProblemConditional, TerminationRulesActOnRIToo) {
    using P = CTProblem<Sys>;
    static_assert(MkCTermProblem<P> && HasPScheme<P> && !IsCSTermProblem<P>);
    const P a = mkCTermProblem(CTermProblem{AA}, r, ri, p, q);
    EXPECT_EQ(a, (P{AA, r, ri, p, q}));
    EXPECT_EQ(getR(a), r);
    EXPECT_EQ(getRI(a), ri);
    EXPECT_EQ(getP(a), p);
    EXPECT_EQ(getQ(a), q);
    EXPECT_EQ(mkCTermProblem(getProblemType(a), getR(a), getRI(a), getP(a), getQ(a)), a);
    // Replacing the rules puts x in both R and RI, unlike setP and setQ, which change one set. A
    // caller that needs to keep the old RI must read it beforehand.
    EXPECT_EQ(setR(x, a), (P{AA, x, x, p, q}));
    // The function is applied to R and RI separately, giving r' and ri', so the two sets stay
    // distinct.
    EXPECT_EQ(mapR(tick, a), (P{AA, Sys{"r'"}, Sys{"ri'"}, p, q}));
    EXPECT_EQ(setP(x, a), (P{AA, r, ri, x, q}));
    EXPECT_EQ(mapP(tick, a), (P{AA, r, ri, Sys{"p'"}, q}));
    EXPECT_EQ(setQ(x, a), (P{AA, r, ri, p, x}));
    EXPECT_EQ(mapQ(tick, a), (P{AA, r, ri, p, Sys{"q'"}}));
    EXPECT_EQ(setPScheme(BlackA, a), (P{BlackA, r, ri, p, q}));
    EXPECT_EQ(mapRuleSystems(tick, a), (P{AA, Sys{"r'"}, Sys{"ri'"}, Sys{"p'"}, Sys{"q'"}}));
    EXPECT_EQ(replaceRuleSystems(x, a), (P{AA, x, x, x, x}));
}

TEST(ProblemAvC, FiveSetsInFieldOrder) {
    using P = AvCTProblem<Sys>;
    using Ax = trs::Axioms<Sys>;
    static_assert(MkAvCTermProblem<P> && HasPScheme<P>);
    // F and E hold their system inside an Axioms wrapper, while P, R and S' hold it bare. The
    // wrapped ax is the counterpart of x for these two fields.
    const Ax f{Sys{"f"}}, e{Sys{"e"}}, ax{x};
    const Sys sp{"s'"};
    // The arguments go in the order F, P, E, R, S'. Swapping F with E, or two of the bare sets,
    // would still compile, so the getters below check each place.
    const P a = mkAvCTermProblem(AvCTermProblem{AA}, f, p, e, r, sp);
    EXPECT_EQ(getProblemType(a), AvCTermProblem{AA});
    EXPECT_EQ(getF(a), f);
    EXPECT_EQ(getP(a), p);
    EXPECT_EQ(getE(a), e);
    EXPECT_EQ(getR(a), r);
    EXPECT_EQ(getSPrime(a), sp);
    EXPECT_EQ(setE(ax, a), (P{AA, f, p, ax, r, sp}));
    EXPECT_EQ(setF(ax, a), (P{AA, ax, p, e, r, sp}));
    // Unlike the generic mapping, mapF and mapE hand the whole wrapper to the function, which
    // therefore unwraps the system, changes it and wraps it again.
    EXPECT_EQ(mapF([](const Ax& y) { return Ax{tick(y.axioms)}; }, a), (P{AA, Ax{Sys{"f'"}}, p, e, r, sp}));
    EXPECT_EQ(mapE([](const Ax& y) { return Ax{tick(y.axioms)}; }, a), (P{AA, f, p, Ax{Sys{"e'"}}, r, sp}));
    EXPECT_EQ(setP(x, a), (P{AA, f, x, e, r, sp}));
    EXPECT_EQ(setR(x, a), (P{AA, f, p, e, x, sp}));
    EXPECT_EQ(mapR(tick, a), (P{AA, f, p, e, Sys{"r'"}, sp}));
    EXPECT_EQ(setSPrime(x, a), (P{AA, f, p, e, r, x}));
    EXPECT_EQ(mapSPrime([](const Sys& y) { return y; }, a), a);
    EXPECT_NE(setSPrime(x, a), a);
    const P b = setPScheme(ABlack, a);
    EXPECT_EQ(getProblemType(b), AvCTermProblem{ABlack});
    EXPECT_EQ(b, (P{ABlack, f, p, e, r, sp}));
    // A bare x is enough here: it is wrapped for F and E and put unwrapped into the other three
    // fields.
    EXPECT_EQ(replaceRuleSystems(x, a), (P{AA, ax, x, ax, x, x}));
    // The function sees the bare system in all five fields, also inside the wrappers, so
    // textLength needs no version for Axioms. The text f gives 1 and s' gives 2.
    auto lengths = mapRuleSystems(textLength, a);
    static_assert(std::is_same_v<decltype(lengths), AvCTProblem<std::size_t>>);
    EXPECT_EQ(getF(lengths).axioms, 1u);
    EXPECT_EQ(getSPrime(lengths), 2u);
}

}  // namespace
}  // namespace problemtest
