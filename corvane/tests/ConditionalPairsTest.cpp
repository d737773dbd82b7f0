// The steps on conditional dependency-pair problems: the shift to plain pairs, unraveling,
// simplification of unifiable conditions, the two loop checks and the four narrowings; the
// proof texts and new problems of their edge cases.

#include <gtest/gtest.h>

#include "ConditionalPairsFixture.hpp"
#include "corvane/Framework/Processor/CNarrProcessor/CNarrProcessor.hpp"
#include "corvane/Framework/Processor/BasicProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/InfProcessor/Conditional.hpp"
#include "corvane/Framework/Processor/OhlTranProcessor/OhlTranProcessor.hpp"
#include "corvane/Framework/Processor/ShiftDPProcessor/ShiftDPProcessor.hpp"
#include "corvane/Framework/Processor/SimpUnifCProcessor/SimpUnifCProcessor.hpp"

namespace corvane {
namespace {

using condtest::build;
using condtest::cruleTexts;
using condtest::MA;
using dptest::AA;
using dptest::MM;

// Checks processors on conditional dependency-pair problems by comparing their proof texts and the
// problems they hand on. The fixture's build turns rule texts into systems R, P and Q, its problem
// method adds a scheme and optionally the rules RI, and step applies the processor named by a tag
// type. The resulting proof is then read in three ways: its kind, its rendered text, and its first
// subproblem through leaf, which needs a proof that has one. The expected texts depend on set
// order and on the numbers given to fresh variables and symbols, so a change to either shows up
// across the tables.
template <class Tag, class P>
auto step(const P& p) {
    return framework::Processor<Tag, P>::apply(Tag{}, p);
}
template <class L>
std::string text(const framework::Proof<L>& proof) {
    return dptest::render(proof.procInfo().pretty());
}
// Needs a proof with at least one child, such as a Single one: front on an empty list is
// undefined. The problem is returned by value and so doesn't depend on the proof staying alive.
template <class L>
L leaf(const framework::Proof<L>& proof) {
    return framework::children(proof).front().leaf();
}
using Texts = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// Shift to plain pairs

TEST(ShiftDP, Applies) {
    auto b = build({"a -> b", "f(x) -> b | x ->* a"}, {"F(x) -> F(s(x))"});
    // The conditional rule stands in R and also in RI, and the shift drops it: the new R is a -> b
    // alone. That is what lets a problem with a conditional rule through here, while the same rule
    // with an empty RI is blocked in the next test.
    auto proof = step<ShiftDPProcessor>(b.problem(MA, {"f(x) -> b | x ->* a"}));
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    EXPECT_EQ(text(proof), "\n\nShift to Dependency Pair Processor:\n-> Pairs:\n F(x) -> F(s(x))\n-> Rules:\n a -> b");
    const DPProblem out = leaf(proof);
    // M stays in the first place because the step applied; shiftedProblem called with false gives
    // A there instead, as the Blocked test shows.
    EXPECT_EQ(out.scheme, (PScheme{Minimality::M, Minimality::Black}));
    EXPECT_EQ(dptest::ruleTexts(out.R), Texts{"a -> b"});
}

// Each case breaks one requirement and keeps the others: Q has no pairs, no conditional rule is
// left in R, and no pair has a condition. RI is left empty in these problems, so the conditional
// rule of the second case isn't dropped.
TEST(ShiftDP, Blocked) {
    struct Case {
        std::string_view name;
        std::vector<std::string> rules, pairs, qpairs;
    };
    const Case cases[] = {
        {"a Q pair", {"a -> b"}, {"F(x) -> F(s(x))"}, {"F(x) -> G(x)"}},
        {"a conditional rule", {"f(x) -> b | x ->* a"}, {"F(x) -> F(s(x))"}, {}},
        {"a conditional pair", {"a -> b"}, {"F(x) -> F(y) | x ->* y"}, {}},
    };
    for (const auto& c : cases) {
        auto b = build(c.rules, c.pairs, c.qpairs);
        auto proof = step<ShiftDPProcessor>(b.problem(MA));
        EXPECT_EQ(proof.kind(), framework::ProofKind::DontKnow) << c.name;
        EXPECT_EQ(text(proof), "\n\nShift to Dependency Pair Processor Failed") << c.name;
        // The problem that would have been built has A in place of M.
        EXPECT_EQ(shiftedProblem(b.problem(MA), false).scheme, (PScheme{Minimality::A, Minimality::Black})) << c.name;
    }
}

// No pairs is a valid input: the step still yields a problem, with Empty printed for the pairs,
// and doesn't fail.
TEST(ShiftDP, EmptyPairs) {
    auto b = build({"a -> b"}, {});
    auto proof = step<ShiftDPProcessor>(b.problem(AA));
    EXPECT_EQ(text(proof), "\n\nShift to Dependency Pair Processor:\n-> Pairs:\n Empty\n-> Rules:\n a -> b");
    EXPECT_TRUE(getTRSRules(leaf(proof).P).empty());
}

// ---------------------------------------------------------------------------------------------
// Unraveling

TEST(Unraveling, Rules) {
    // A rule with n conditions becomes n + 1 rules linked by n new symbols. A new symbol holds the
    // left side of its condition first and then the variables known so far, which is why U8
    // carries x but U9 carries x and y: y is bound by matching c(y) in the step between.
    auto b = build({"f(x) -> g(x) | h(x) ->* a", "k(x) -> y | h(x) ->* c(y), k(y) ->* d", "a -> b"}, {"F(x) -> G(x)"});
    const auto& sig = b.sig;
    support::Counter counter(7);
    auto rules = [&](std::string_view rule) {
        Texts out;
        for (const auto& r : getNewOhlRules(counter, sig.symbol("k"), b.r, b.crule(rule))) out.push_back(dptest::render(pPrint(r)));
        return out;
    };
    // The calls share one counter, so their order fixes the names: this rule takes 7 and the next
    // one 8 and 9. The rule without conditions takes none, which leaves the counter at 10.
    EXPECT_EQ(rules("f(x) -> g(x) | h(x) ->* a"), (Texts{"f(x) -> U7(h(x),x)", "U7(a,x) -> g(x)"}));
    EXPECT_EQ(rules("k(x) -> y | h(x) ->* c(y), k(y) ->* d"),
              (Texts{"k(x) -> U8(h(x),x)", "U8(c(y),x) -> U9(k(y),x,y)", "U9(d,x,y) -> y"}));
    EXPECT_EQ(rules("a -> b"), Texts{"a -> b"});
    EXPECT_EQ(counter.peek(), 10);
}

// The conditional rule of f and the conditional pair are both split, with the rule numbered first:
// U10 goes to the rules and U11 to the pairs. The rule of g is listed in RI and so is missing from
// the new rules, though it still appears in the print of the old problem. The Q pair is printed
// there too but has no place in the new text.
TEST(Unraveling, Problem) {
    auto b = build({"f(x) -> g(x) | h(x) ->* a", "a -> b", "g(x) -> b | x ->* a"},
                   {"F(x) -> G(x) | h(x) ->* a", "F(x) -> H(x)"}, {"F(x) -> G(x) | h(x) ->* a"});
    auto proof = step<OhlTranProcessor>(b.problem(MM, {"g(x) -> b | x ->* a"}));
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    EXPECT_EQ(text(proof),
              "\n\nOhlebusch Transformation Processor:\n-> Pairs:\n F(x) -> G(x) | h(x) ->* a\n F(x) -> H(x)"
              "\n-> QPairs:\n F(x) -> G(x) | h(x) ->* a"
              "\n-> Rules:\n a -> b\n f(x) -> g(x) | h(x) ->* a\n g(x) -> b | x ->* a"
              "\n-> New Pairs:\n F(x) -> H(x)\n F(x) -> U11(h(x),x)\n U11(a,x) -> G(x)"
              "\n-> New Rules:\n a -> b\n f(x) -> U10(h(x),x)\n U10(a,x) -> g(x)");
    const DPProblem out = leaf(proof);
    EXPECT_EQ(out.scheme, (PScheme{Minimality::A, Minimality::Black}));
    auto names = [](const std::set<OSSym>& fs) {
        Texts out;
        for (const auto& f : fs) out.push_back(getName(f));
        return out;
    };
    // The new symbols join the defined ones of their own system. The symbol g stays defined even
    // though its one rule is gone.
    EXPECT_EQ(names(getTRSDSymbols(out.R)), (Texts{"a", "f", "g", "U10"}));
    EXPECT_EQ(names(getTRSDSymbols(out.P)), (Texts{"F", "U11"}));
}

TEST(Unraveling, EmptySignature) {
    auto b = build({}, {"F(x) -> G(y) | x ->* y"});
    CDPProblem p = b.problem(AA);
    // P has F as a defined symbol, so both of its sets must be emptied. R and Q have no rules and
    // therefore no defined symbols, and clearing their constructors is enough.
    p.P = trs::setTRSCSymbols(std::set<OSSym>{}, trs::setTRSDSymbols(std::set<OSSym>{}, p.P));
    p.R = trs::setTRSCSymbols(std::set<OSSym>{}, p.R);
    p.Q = trs::setTRSCSymbols(std::set<OSSym>{}, p.Q);
    // The pair's condition calls for a new symbol, and with the signature emptied that ends in the
    // fatal error. The second problem below has the same empty signature but no condition, and its
    // pair comes through unchanged.
    EXPECT_EQ(dptest::fatalMessage([&] { ohlTransformed(p); }), "Error (OhlTranProcessor): TRS Signature is empty");
    // Without conditions no symbol is needed.
    auto c = build({}, {"F(x) -> G(x)"});
    CDPProblem q = c.problem(AA);
    q.P = trs::setTRSCSymbols(std::set<OSSym>{}, trs::setTRSDSymbols(std::set<OSSym>{}, q.P));
    q.R = trs::setTRSCSymbols(std::set<OSSym>{}, q.R);
    q.Q = trs::setTRSCSymbols(std::set<OSSym>{}, q.Q);
    EXPECT_EQ(dptest::ruleTexts(ohlTransformed(q).P), Texts{"F(x) -> G(x)"});
}

// ---------------------------------------------------------------------------------------------
// Simplifying unifiable conditions

TEST(SimpUnifC, Steps) {
    struct Case {
        std::string_view name;
        std::vector<std::string> rules, pairs;
        // Left empty when the proof text isn't compared; the resulting pairs are still checked.
        std::string text;
        Texts after;
    };
    // In the solved case c(x,y) and c(z,s(z)) unify with x = z and y = s(z), which gives F(z,s(z))
    // -> G(z). The constants a and b can't unify and the rule c -> d rewrites neither, so that
    // pair is deleted and the other stays. In the last case the first condition gives x = a, the
    // second turns into c(y) ->* c(a), and y = a leaves F(a,a) -> G.
    const Case cases[] = {
        {"a variable shared with the right-hand side", {"a -> b"}, {"F(x) -> G(y) | c(x,y) ->* c(z,z)"},
         "\n\nSimplifying Unifiable Condition Processor Failed", {}},
        {"solved by unification", {"a -> b"}, {"F(x,y) -> G(z) | c(x,y) ->* c(z,s(z))"},
         "\n\nSimplifying Unifiable Condition Processor:\n-> Pairs:\n F(x,y) -> G(z) | c(x,y) ->* c(z,s(z))"
         "\n-> QPairs:\n Empty\n-> Rules:\n a -> b\n->Transformed Pairs/Rules:"
         "\n->->Original Pair/Rule:\n F(x,y) -> G(z) | c(x,y) ->* c(z,s(z))\n->-> Transformed Pair/Rule:\n F(z,s(z)) -> G(z)",
         {"F(z,s(z)) -> G(z)"}},
        {"never unifiable: deleted", {"c -> d"}, {"F(x) -> G(x) | a ->* b", "G(x) -> F(x)"},
         "\n\nSimplifying Unifiable Condition Processor:\n-> Pairs:\n F(x) -> G(x) | a ->* b\n G(x) -> F(x)"
         "\n-> QPairs:\n Empty\n-> Rules:\n c -> d\n->Transformed Pairs/Rules:"
         "\n->->Original Pair/Rule:\n F(x) -> G(x) | a ->* b\n->-> Transformed Pair/Rule:\n Empty",
         {"G(x) -> F(x)"}},
        {"a left term some rule narrows", {"f(a) -> b"}, {"F(x) -> G | f(x) ->* b"},
         "\n\nSimplifying Unifiable Condition Processor Failed", {}},
        // The rule's x is the pair's x: only renamed apart does f(x) unify with f(f(x)).
        {"narrowable once renamed apart", {"f(f(x)) -> b"}, {"F(x) -> G | f(x) ->* b"},
         "\n\nSimplifying Unifiable Condition Processor Failed", {}},
        {"a condition qualifies after another is gone", {"e -> e"}, {"F(x,y) -> G | c(x) ->* c(a), c(y) ->* c(x)"}, "",
         {"F(a,a) -> G"}},
    };
    for (const auto& c : cases) {
        auto b = build(c.rules, c.pairs);
        auto proof = step<SimpUnifCProcessor>(b.problem(MA));
        if (!c.text.empty()) {
            EXPECT_EQ(text(proof), c.text) << c.name;
        }
        // A failed step must be matched by an empty after, so a case that expects new pairs can't
        // pass by failing.
        if (proof.kind() == framework::ProofKind::Single) {
            EXPECT_EQ(cruleTexts(leaf(proof).P), c.after) << c.name;
            EXPECT_EQ(leaf(proof).scheme, MA) << c.name;
        } else {
            EXPECT_TRUE(c.after.empty()) << c.name;
        }
    }
}

// A pair changed under MA keeps its scheme, so that table can't show a change of scheme. Here the
// step starts from MM and rewrites a rule, with x = a turning the left side into f(a), and the
// result has the scheme MA. The Q pair keeps its condition, as its x also occurs on the right.
TEST(SimpUnifC, RulesSetTheScheme) {
    auto b = build({"f(x) -> b | c(x) ->* c(a)", "a -> b"}, {"F(x) -> F(x)"}, {"F(x) -> G(x) | c(x) ->* c(y)"});
    auto proof = step<SimpUnifCProcessor>(b.problem(MM));
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    const CDPProblem out = leaf(proof);
    EXPECT_EQ(out.scheme, MA);
    EXPECT_EQ(cruleTexts(out.R), (Texts{"a -> b", "f(a) -> b"}));
    EXPECT_EQ(cruleTexts(out.Q), Texts{"F(x) -> G(x) | c(x) ->* c(y)"});
    EXPECT_EQ(text(proof),
              "\n\nSimplifying Unifiable Condition Processor:\n-> Pairs:\n F(x) -> F(x)\n-> QPairs:\n F(x) -> G(x) | c(x) ->* c(y)"
              "\n-> Rules:\n a -> b\n f(x) -> b | c(x) ->* c(a)\n->Transformed Pairs/Rules:"
              "\n->->Original Pair/Rule:\n f(x) -> b | c(x) ->* c(a)\n->-> Transformed Pair/Rule:\n f(a) -> b");
}

// ---------------------------------------------------------------------------------------------
// Loop checks

TEST(ConditionalLoops, Basic) {
    // The check unifies the two sides of the conditions and then looks whether the right side is
    // an instance of the left. For F(x) -> F(y) | x ->* y the unifier makes both sides equal, so
    // the pair loops. In the fourth case x = a solves the first condition but a and b clash in the
    // second; the rule a -> b could rewrite one to the other, yet the check doesn't rewrite and
    // gives no answer.
    struct Case {
        std::string_view name;
        std::vector<std::string> pairs;
        PScheme scheme;
        bool refuted;
    };
    const Case cases[] = {
        {"an instance of the left-hand side", {"F(x) -> F(s(x))"}, MA, true},
        {"no instance", {"F(s(x)) -> F(x)"}, MA, false},
        {"a condition unifies the sides", {"F(x) -> F(y) | x ->* y"}, MA, true},
        {"the second condition cannot be unified", {"F(x) -> F(x) | x ->* a, a ->* b"}, MA, false},
        {"not A", {"F(x) -> F(x)"}, MM, false},
        {"a joinability condition", {"F(x) -> F(y) | x ->*<- y"}, MA, false},
    };
    for (const auto& c : cases) {
        auto b = build({"a -> b"}, c.pairs);
        auto proof = step<BasicProcessor>(b.problem(c.scheme));
        EXPECT_EQ(proof.kind(), c.refuted ? framework::ProofKind::Refuted : framework::ProofKind::DontKnow) << c.name;
        if (!c.refuted) {
            EXPECT_EQ(text(proof), "\n\nInfiniteness Processor Failed") << c.name;
        }
    }
    // F(s(x)) -> F(x) is printed first, but its right side is no instance of its left, so the
    // cycle shown is the other pair. A Q pair in the problem doesn't block the check.
    auto b = build({"a -> b"}, {"F(x) -> F(s(x))", "F(s(x)) -> F(x)"}, {"F(x) -> G(x)"});
    EXPECT_EQ(text(step<BasicProcessor>(b.problem(MA))),
              "\n\nInfiniteness Processor:\n-> Pairs:\n F(s(x)) -> F(x)\n F(x) -> F(s(x))\n-> QPairs:\n F(x) -> G(x)"
              "\n-> Rules:\n a -> b\n-> Pairs in cycle:\n F(x) -> F(s(x))");
}

// The cycle takes two pairs: F(a) -> G(b) leads into G(x) -> F(a) with x = b, and the proof prints
// that second pair as the instance G(b) -> F(a).
TEST(ConditionalLoops, CycleSearch) {
    auto b = build({"a -> b"}, {"F(a) -> G(b)", "G(x) -> F(a)", "G(x) -> H(x) | x ->* a"});
    auto proof = step<InfProcessor>(b.problem(MA));
    ASSERT_EQ(proof.kind(), framework::ProofKind::Refuted);
    EXPECT_EQ(text(proof),
              "\n\nInfiniteness Processor:\n-> Pairs:\n F(a) -> G(b)\n G(x) -> F(a)\n G(x) -> H(x) | x ->* a\n-> QPairs:\n Empty"
              "\n-> Rules:\n a -> b\n-> Pairs in cycle:\n F(a) -> G(b)\n G(b) -> F(a)");
    // Conditional pairs take no part.
    auto c = build({"a -> b"}, {"F(a) -> G(b) | a ->* a", "G(x) -> F(a) | x ->* x"});
    // These are the same two pairs with conditions that hold trivially, and still no cycle is
    // found. The next line takes the problem that was refuted above and changes just the scheme,
    // which is enough to get no answer.
    EXPECT_EQ(step<InfProcessor>(c.problem(MA)).kind(), framework::ProofKind::DontKnow);
    EXPECT_EQ(step<InfProcessor>(b.problem(MM)).kind(), framework::ProofKind::DontKnow);
}

// ---------------------------------------------------------------------------------------------
// Narrowing

struct NarrCase {
    // An empty text is not compared. An empty after stands both for a failed step and for a step
    // that deleted the last pair, so cases of either kind should give the text to tell them apart.
    // The systems P and Q after the step are expected in after and afterQ, in set order.
    std::string_view name;
    std::vector<std::string> rules, pairs, qpairs;
    std::string text;
    Texts after, afterQ;
};

// Takes a pair of pointers because the tables differ in length. The processor's tag must be named
// by the caller, as no argument carries it.
template <class Tag>
void runNarrowing(const NarrCase* begin, const NarrCase* end) {
    for (const auto* c = begin; c != end; ++c) {
        auto b = build(c->rules, c->pairs, c->qpairs);
        auto proof = step<Tag>(b.problem(MA));
        if (!c->text.empty()) {
            EXPECT_EQ(text(proof), c->text) << c->name;
        }
        if (proof.kind() == framework::ProofKind::Single) {
            EXPECT_EQ(cruleTexts(leaf(proof).P), c->after) << c->name;
            EXPECT_EQ(cruleTexts(leaf(proof).Q), c->afterQ) << c->name;
        } else {
            // Refuted is ruled out as well: a narrowing that doesn't apply must answer DontKnow.
            EXPECT_EQ(proof.kind(), framework::ProofKind::DontKnow) << c->name;
            EXPECT_TRUE(c->after.empty()) << c->name;
        }
    }
}

// The pair's right side is unified with a rule's left side at some position, and the unifier is
// applied to the whole pair: s(x) against s(0) gives x = 0, so F(x) -> G(s(x)) becomes F(0) ->
// G(0). The conditions follow, so y ->* x turns into x8 ->* 0. Variables are renamed apart first,
// hence x7 and up in the texts.
TEST(ConditionalNarrowing, WithRules) {
    // The step is refused when the right side unifies with a left side of P, when a variable
    // occurs twice in it, or when a conditional rule applies under a variable. Swapping y and z in
    // F(x) -> G(c(y,z)) gives the same pair up to names, as neither occurs on the left. With
    // F(x,y) -> G(c(x,y)) the left side ties the two down, so the swap is a new pair. A pair
    // passed over still uses up numbers, which is why H gets x10.
    const NarrCase cases[] = {
        {"narrowed", {"s(0) -> 0"}, {"F(x) -> G(s(x))"}, {},
         "\n\nNarrowing Processor with R:\n-> Pairs:\n F(x) -> G(s(x))\n-> QPairs:\n Empty\n-> Rules:\n s(0) -> 0"
         "\n->Narrowed Pairs:\n->->Original Pair:\n F(x7) -> G(s(x7))\n->-> Narrowed pairs:\n F(0) -> G(0)",
         {"F(0) -> G(0)"}, {}},
        {"the right-hand side unifies with a left-hand side", {"s(0) -> 0"}, {"F(x) -> G(s(x))", "G(y) -> F(y)"}, {},
         "\n\nNarrowing Processor with R Failed", {}, {}},
        {"nothing narrows: the pair goes", {"a -> b"}, {"F(x) -> G(s(x))"}, {},
         "\n\nNarrowing Processor with R:\n-> Pairs:\n F(x) -> G(s(x))\n-> QPairs:\n Empty\n-> Rules:\n a -> b"
         "\n->Narrowed Pairs:\n->->Original Pair:\n F(x7) -> G(s(x7))\n->-> Narrowed pairs:\n Empty",
         {}, {}},
        {"a non-linear right-hand side", {"s(0) -> 0"}, {"F(x) -> G(s(x),x)"}, {}, "\n\nNarrowing Processor with R Failed", {}, {}},
        {"a conditional rule under a variable", {"s(x) -> 0 | x ->* 0"}, {"F(x) -> G(s(x))"}, {},
         "\n\nNarrowing Processor with R Failed", {}, {}},
        // A ground right-hand side: the rule's condition is kept, whatever a search would find.
        {"a conditional rule on a ground term", {"f(x) -> b | x ->* a"}, {"F -> G(f(a))"}, {}, "",
         {"F -> G(b) | a ->* a"}, {}},
        {"the pair's conditions follow", {"s(0) -> 0"}, {"F(x,y) -> G(s(x)) | y ->* x"}, {}, "",
         {"F(0,x8) -> G(0) | x8 ->* 0"}, {}},
        // The only narrowing swaps y and z: the pair would come back renamed, step after step.
        {"only a renaming: the pair stays", {"c(x,y) -> c(y,x)"}, {"F(x) -> G(c(y,z))"}, {},
         "\n\nNarrowing Processor with R Failed", {}, {}},
        {"a renaming beside a real narrowing", {"c(x,y) -> c(y,x)", "s(0) -> 0"}, {"F(x) -> G(c(y,z))", "H(x) -> K(s(x))"}, {},
         "\n\nNarrowing Processor with R:\n-> Pairs:\n F(x) -> G(c(y,z))\n H(x) -> K(s(x))\n-> QPairs:\n Empty"
         "\n-> Rules:\n c(x,y) -> c(y,x)\n s(0) -> 0"
         "\n->Narrowed Pairs:\n->->Original Pair:\n H(x10) -> K(s(x10))\n->-> Narrowed pairs:\n H(0) -> K(0)",
         {"F(x) -> G(c(y,z))", "H(0) -> K(0)"}, {}},
        // Swapping the sides of c without the pair's other variables is a new pair, not a renaming.
        {"a swap that is no renaming", {"c(x,y) -> c(y,x)"}, {"F(x,y) -> G(c(x,y))"}, {}, "",
         {"F(x7,x8) -> G(c(x8,x7))"}, {}},
        {"an instance that joins two variables is no renaming", {"c(x,x) -> c(x,x)"}, {"F(x,y) -> G(c(x,y))"}, {}, "",
         {"F(x8,x8) -> G(c(x8,x8))"}, {}},
    };
    runNarrowing<CNarrProcessor>(std::begin(cases), std::end(cases));
}

// Here the right side is unified with the left side of a Q pair, and the Q pair's right side and
// conditions are taken over: G(x) meets G(y) -> H(y) | y ->* a and gives F(x7) -> H(x7) | x7 ->*
// a. Q itself is unchanged. The step is refused when a rule of R can narrow the right side, as a
// -> b does in G(a), or when a left side of P unifies with it.
TEST(ConditionalNarrowing, WithQ) {
    const NarrCase cases[] = {
        {"narrowed with a Q pair", {"a -> b"}, {"F(x) -> G(x)"}, {"G(y) -> H(y) | y ->* a"},
         "\n\nNarrowing Processor with Q:\n-> Pairs:\n F(x) -> G(x)\n-> QPairs:\n G(y) -> H(y) | y ->* a\n-> Rules:\n a -> b"
         "\n->New variables:\n (VAR x7)\n->Narrowed Pairs:\n->->Original Pair:\n F(x) -> G(x)\n->-> Narrowed pairs:\n F(x7) -> H(x7) | x7 ->* a",
         {"F(x7) -> H(x7) | x7 ->* a"}, {"G(y) -> H(y) | y ->* a"}},
        {"R narrows the right-hand side", {"a -> b"}, {"F(x) -> G(a)"}, {"G(y) -> H(y)"}, "\n\nNarrowing Processor with Q Failed", {}, {}},
        {"narrowable once renamed apart", {"f(f(x)) -> b"}, {"F(x) -> G(f(x))"}, {"G(y) -> H(y)"},
         "\n\nNarrowing Processor with Q Failed", {}, {}},
        {"unifies with a pair of P", {"a -> b"}, {"F(x) -> G(x)", "G(y) -> F(y)"}, {"G(y) -> H(y)"},
         "\n\nNarrowing Processor with Q Failed", {}, {}},
        {"only a renaming: the pair stays", {"a -> b"}, {"F(x) -> H(y,z)"}, {"H(x,y) -> H(y,x)"},
         "\n\nNarrowing Processor with Q Failed", {}, {}},
    };
    runNarrowing<CNarrQProcessor>(std::begin(cases), std::end(cases));
}

// The left term of a condition is narrowed, and the binding is added as a condition instead of
// being put into the pair: h(x) with h(0) -> a turns h(x) ->* c into x7 ->* 0, a ->* c, while the
// pair's left side stays F(x7). The result has one pair per fitting rule, so two rules for h give
// two pairs. Conditions not narrowed are kept, as y ->* c is in the Q pair.
TEST(ConditionalNarrowing, Conditions) {
    // The sides h(x) and y unify, so the condition could also hold without a rewrite step, and
    // this processor refuses it; the next test's processor takes that case. With a -> a the
    // condition a ->* c comes back as it was, and accepting it would let the step repeat without
    // end.
    const NarrCase cases[] = {
        {"two rules", {"h(0) -> a", "h(s(z)) -> b"}, {"F(x) -> G(y) | h(x) ->* c"}, {},
         "\n\nNarrowing the Conditions Processor:\n-> Pairs:\n F(x) -> G(y) | h(x) ->* c\n-> QPairs:\n Empty"
         "\n-> Rules:\n h(0) -> a\n h(s(z)) -> b\n->New variables:\n (VAR x7 x8 x9)\n->Narrowed Pairs:\n->->Original Pair:\n F(x) -> G(y) | h(x) ->* c"
         "\n->-> Narrowed pairs:\n F(x7) -> G(x8) | x7 ->* 0, a ->* c\n F(x7) -> G(x8) | x7 ->* s(x9), b ->* c",
         {"F(x7) -> G(x8) | x7 ->* 0, a ->* c", "F(x7) -> G(x8) | x7 ->* s(x9), b ->* c"}, {}},
        {"sides that unify", {"h(0) -> a"}, {"F(x) -> G(y) | h(x) ->* y"}, {}, "\n\nNarrowing the Conditions Processor Failed", {}, {}},
        {"a shared variable", {"h(0) -> a"}, {"F(x) -> G(x) | h(x) ->* g(x)"}, {}, "\n\nNarrowing the Conditions Processor Failed", {}, {}},
        {"a joinability condition", {"h(0) -> a"}, {"F(x) -> G(y) | h(x) ->*<- c"}, {}, "\n\nNarrowing the Conditions Processor Failed", {}, {}},
        {"Q pairs too", {"h(0) -> a"}, {"F(x) -> G(x)"}, {"G(x) -> H(y) | h(x) ->* c, y ->* c"}, "",
         {"F(x) -> G(x)"}, {"G(x8) -> H(x9) | x8 ->* 0, a ->* c, x9 ->* c"}},
        {"a conditional rule under a variable", {"h(x) -> a | x ->* a"}, {"F(x) -> G(y) | h(x) ->* c"}, {},
         "\n\nNarrowing the Conditions Processor Failed", {}, {}},
        {"a conditional rule on a ground term keeps its condition", {"h(x) -> b | x ->* a"}, {"F(x) -> G(y) | h(a) ->* c"}, {}, "",
         {"F(x7) -> G(x8) | a ->* a, b ->* c"}, {}},
        {"only a renaming: the pair stays", {"a -> a"}, {"F(x) -> G(y) | a ->* c"}, {},
         "\n\nNarrowing the Conditions Processor Failed", {}, {}},
    };
    runNarrowing<CondNarrProcessor>(std::begin(cases), std::end(cases));
}

// When the sides of a condition unify, the pair for zero rewrite steps is added to the narrowed
// ones: h(x) ->* y gives y = h(x) and so F(x7) -> G(h(x7)), beside one pair for each of the two
// rules of h. The step is refused if x of the condition's left term also occurs in the pair's
// right side or in the condition's other side.
TEST(ConditionalNarrowing, Simplification) {
    const NarrCase cases[] = {
        {"narrowings and the unifier", {"h(0) -> a", "h(s(z)) -> b"}, {"F(x) -> G(y) | h(x) ->* y"}, {},
         "\n\nSimplification and Narrowing Processor:\n-> Pairs:\n F(x) -> G(y) | h(x) ->* y\n-> QPairs:\n Empty"
         "\n-> Rules:\n h(0) -> a\n h(s(z)) -> b\n->New variables:\n (VAR x7 x8 x9)\n->Narrowed Pairs:\n->->Original Pair:\n F(x) -> G(y) | h(x) ->* y"
         "\n->-> Narrowed pairs:\n F(x7) -> G(h(x7))\n F(x7) -> G(x8) | x7 ->* 0, a ->* x8\n F(x7) -> G(x8) | x7 ->* s(x9), b ->* x8",
         {"F(x7) -> G(h(x7))", "F(x7) -> G(x8) | x7 ->* 0, a ->* x8", "F(x7) -> G(x8) | x7 ->* s(x9), b ->* x8"}, {}},
        {"a variable of the right-hand side", {"h(0) -> a"}, {"F(x) -> G(x) | h(x) ->* y"}, {},
         "\n\nSimplification and Narrowing Processor Failed", {}, {}},
        {"a shared variable", {"h(0) -> a"}, {"F(x) -> G(y) | h(x) ->* g(x)"}, {}, "\n\nSimplification and Narrowing Processor Failed", {}, {}},
        {"only a renaming: the pair stays", {"a -> a"}, {"F(x) -> G(y) | a ->* c"}, {},
         "\n\nSimplification and Narrowing Processor Failed", {}, {}},
    };
    runNarrowing<SimpCondNarrProcessor>(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace corvane
