// The processors that take finite models from the finder: reduction pairs of plain, innermost
// and conditional problems, and infeasible rules and pairs of conditional problems. The finder
// is stood in for by recording runs, which answer nothing, a doctored model, or hand the theory
// to the stand-in finder; the exact theories and proof texts are compared, and every model a
// processor acts on must satisfy the theory it was found for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConditionalPairsFixture.hpp"
#include "DPFixture.hpp"
#include "corvane/Framework/Processor/MACE4RPProcessor/MACE4RPProcessor.hpp"
#include "corvane/Framework/Processor/MACE4UnsatProcessor/MACE4UnsatProcessor.hpp"

namespace {

using namespace corvane;
using dptest::AA;
using dptest::MM;

// A finder stand-in that records every theory it is given. answer(k) decides the k-th run:
// nothing, a fixed text, or the stand-in finder's own answer.
struct Recorder {
    enum class Answer { Nothing, Bogus, Finder };
    std::function<Answer(std::size_t)> answer = [](std::size_t) { return Answer::Finder; };
    std::vector<std::pair<std::string, std::string>> calls;
    std::optional<std::int64_t> endSize = 3;    // The models here are small; a search without one ends sooner.

    Mace4Run run() {
        return [this](const std::string& a, const std::string& g) -> std::optional<std::string> {
            calls.emplace_back(a, g);
            switch (answer(calls.size() - 1)) {
            case Answer::Nothing: return std::nullopt;
            case Answer::Bogus: return bogus;
            case Answer::Finder: return mace4Run(20, std::nullopt, endSize)(a, g);
            }
            return std::nullopt;
        };
    }
    // A one-element model in which every predicate is false and every function 0: it fails
    // every replacement formula, so no processor may act on it.
    inline static const std::string bogus =
        "interpretation of size 1\nend of interpretation\nExiting with 1 model.\n\n\nMace4 cooked interpretation:\n\n"
        "% interpretation of size 1\n\nf2(0) = 0.\nf3(0) = 0.\nf4(0) = 0.\nf5(0) = 0.\nf6(0) = 0.\n"
        "- arrow_s0(0,0).\n- gtrsim_s0(0,0).\n- sqsupset_s0(0,0).\n- sqsupsetStar_s0(0,0).\n- succeq_s0(0,0).\n";
};

MACE4RPProcessor tag(bool needed = true, bool web = false) { return MACE4RPProcessor{std::nullopt, std::nullopt, needed, web}; }

std::vector<std::string> pairTexts(const OSPlainTRS& s) { return dptest::ruleTexts(s); }

// ---------------------------------------------------------------------------------------------
// Plain and innermost problems

// R = {c(x) -> d(x)}, pairs F(c(x)) -> F(d(x)) and F(d(x)) -> G(x); symbols F 2, G 3, c 4,
// d 5, variable x 1.
TEST(MACE4RPProcessor, TheoryOfAPair) {
    auto b = dptest::build({"c(x) -> d(x)"}, {"F(c(x)) -> F(d(x))", "F(d(x)) -> G(x)"});
    Recorder rec;
    rec.answer = [](std::size_t) { return Recorder::Answer::Nothing; };
    auto proof = mace4RPStep(tag(), DPProblem{AA, b.r, b.p}, rec.run());
    EXPECT_EQ(dptest::render(proof.procInfo().pretty()), "\n\nReduction Pair Processor Failed");
    ASSERT_EQ(rec.calls.size(), 2u);
    const std::string head =
        "(gtrsim_s0(x,y) & sqsupset_s0(y,z)) -> sqsupset_s0(x,z) # label(compatibility).\n"
        "(succeq_s0(x,y) & sqsupset_s0(y,z)) -> sqsupset_s0(x,z) # label(compatibility).\n"
        "(gtrsim_s0(x,y) & succeq_s0(y,z)) -> gtrsim_s0(x,z) # label(compatibility).\n"
        "arrow_s0(x1,y) -> arrow_s0(f2(x1),f2(y)) # label(congruence).\n"
        "arrow_s0(x1,y) -> arrow_s0(f3(x1),f3(y)) # label(congruence).\n"
        "arrow_s0(x1,y) -> arrow_s0(f4(x1),f4(y)) # label(congruence).\n"
        "arrow_s0(x1,y) -> arrow_s0(f5(x1),f5(y)) # label(congruence).\n"
        "arrow_s0(f4(x1),f5(x1)) # label(replacement).\n"
        "arrow_s0(x,y) -> (gtrsim_s0(x,y)) # label(inclusion).\n";
    const std::string tail =
        "sqsupset_s0(x,y) -> (sqsupsetStar_s0(x,y)) # label(inclusion).\n"
        "(sqsupset_s0(x,y) & sqsupsetStar_s0(y,z)) -> sqsupsetStar_s0(x,z) # label(compatibility).\n";
    // The pairs in rule order: F(c(x)) -> F(d(x)) before F(d(x)) -> G(x).
    EXPECT_EQ(rec.calls[0].first, head + "sqsupset_s0(f2(f4(x1)),f2(f5(x1))) # label(replacement).\n" +
                                      "succeq_s0(f2(f5(x1)),f3(x1)) # label(replacement).\n" + tail);
    EXPECT_EQ(rec.calls[1].first, head + "sqsupset_s0(f2(f5(x1)),f3(x1)) # label(replacement).\n" +
                                      "succeq_s0(f2(f4(x1)),f2(f5(x1))) # label(replacement).\n" + tail);
    EXPECT_EQ(rec.calls[0].second, "exists x sqsupsetStar_s0(x,x) # label(wellfoundedness).\n");

    // web: one run with every pair strict.
    Recorder all;
    all.answer = [](std::size_t) { return Recorder::Answer::Nothing; };
    mace4RPStep(tag(true, true), DPProblem{AA, b.r, b.p}, all.run());
    ASSERT_EQ(all.calls.size(), 1u);
    EXPECT_EQ(all.calls[0].first, head + "sqsupset_s0(f2(f4(x1)),f2(f5(x1))) # label(replacement).\n" +
                                      "sqsupset_s0(f2(f5(x1)),f3(x1)) # label(replacement).\n" + tail);
}

// Under minimality with a rule that is not usable, the theory holds the usable rules and the
// two projection rules; "pi" is numbered after every symbol (6 here, after F 2, c 3, d 4 and
// h 5) and its variables after every variable (7 and 8).
TEST(MACE4RPProcessor, ProjectionRules) {
    auto b = dptest::build({"c(x) -> d(x)", "h(x) -> x"}, {"F(c(x)) -> F(h(x))"});
    struct Case {
        std::string name;
        PScheme scheme;
        bool needed;
        bool innermost;
        std::string rules;     // The replacement formulas of Arrow.
    };
    const std::string usable = "arrow_s0(f5(x1),x1) # label(replacement).\n";
    const std::string all = "arrow_s0(f3(x1),f4(x1)) # label(replacement).\n" + usable;
    const std::string pi = "arrow_s0(f6(x7,x8),x7) # label(replacement).\narrow_s0(f6(x7,x8),x8) # label(replacement).\n";
    const std::vector<Case> cases = {
        {"minimal, usable rules", MM, true, false, usable + pi},
        {"not minimal", AA, true, false, all},
        {"usable rules not asked", MM, false, false, all},
        {"innermost: usable rules always, no projection", AA, false, true, usable},
    };
    for (const Case& c : cases) {
        Recorder rec;
        rec.answer = [](std::size_t) { return Recorder::Answer::Nothing; };
        if (c.innermost) mace4RPStep(tag(c.needed), IDPProblem{c.scheme, b.r, b.p}, rec.run());
        else mace4RPStep(tag(c.needed), DPProblem{c.scheme, b.r, b.p}, rec.run());
        ASSERT_EQ(rec.calls.size(), 1u) << c.name;
        const std::string& a = rec.calls[0].first;
        std::string written;
        for (std::size_t at = a.find("arrow_s0(f"); at != std::string::npos; at = a.find("arrow_s0(f", at + 1))
            if (at == 0 || a[at - 1] == '\n') written += a.substr(at, a.find('\n', at) - at + 1);
        EXPECT_EQ(written, c.rules) << c.name;
        // pi's congruence comes with it (one declaration: S S -> S).
        EXPECT_EQ(a.find("f6(x1,x2)") != std::string::npos, c.rules.find("f6") != std::string::npos) << c.name;
    }
}

// The stand-in finder removes the first pair it can: F(c(x)) -> F(d(x)) with c above d. The
// proof text is the fixed blocks followed by the finder's text unchanged.
TEST(MACE4RPProcessor, RemovesAPairWithACheckedModel) {
    auto b = dptest::build({"c(x) -> d(x)"}, {"F(c(x)) -> F(d(x))", "F(d(x)) -> G(x)"});
    Recorder rec;
    auto proof = mace4RPStep(tag(), DPProblem{MM, b.r, b.p}, rec.run());
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    EXPECT_EQ(pairTexts(proof.subProblem().leaf().P), (std::vector<std::string>{"F(d(x)) -> G(x)"}));
    ASSERT_EQ(rec.calls.size(), 1u);
    auto model = mace4Run(20, std::nullopt, std::nullopt)(rec.calls[0].first, rec.calls[0].second);
    ASSERT_TRUE(model);
    const std::string text = dptest::render(proof.procInfo().pretty());
    const std::string blocks = "\n\nReduction Pair Processor:\n-> Pairs:\n F(c(x)) -> F(d(x))\n F(d(x)) -> G(x)\n-> Rules:\n "
                               "c(x) -> d(x)\n-> Usable rules:\n Empty\n->Mace4 Output:\n ";
    ASSERT_EQ(text.substr(0, blocks.size()), blocks);
    auto read = readMace4Model(text.substr(blocks.size()));
    ASSERT_TRUE(read);
    EXPECT_TRUE(holdsIn(*read, rec.calls[0].first, rec.calls[0].second));
}

TEST(MACE4RPProcessor, AttemptsStopAtTheFirstModel) {
    // The second of three pairs is the first with a model; the third run never starts.
    auto b = dptest::build({"c(x) -> d(x)"}, {"F(c(x)) -> F(d(x))", "F(c(x)) -> G(c(x))", "G(c(x)) -> G(d(x))"});
    Recorder rec;
    rec.answer = [](std::size_t k) { return k == 0 ? Recorder::Answer::Nothing : Recorder::Answer::Finder; };
    auto proof = mace4RPStep(tag(), DPProblem{AA, b.r, b.p}, rec.run());
    EXPECT_EQ(rec.calls.size(), 2u);
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    EXPECT_EQ(pairTexts(proof.subProblem().leaf().P), (std::vector<std::string>{"F(c(x)) -> F(d(x))", "G(c(x)) -> G(d(x))"}));
}

TEST(MACE4RPProcessor, NothingWithoutAProof) {
    auto b = dptest::build({"c(x) -> d(x)"}, {"F(c(x)) -> F(d(x))", "F(d(x)) -> G(x)"});
    // A model that does not satisfy its theory removes nothing, however often it is offered.
    Recorder bogus;
    bogus.answer = [](std::size_t) { return Recorder::Answer::Bogus; };
    auto proof = mace4RPStep(tag(), DPProblem{AA, b.r, b.p}, bogus.run());
    EXPECT_EQ(proof.kind(), framework::ProofKind::DontKnow);
    EXPECT_EQ(bogus.calls.size(), 2u);
    ASSERT_TRUE(readMace4Model(Recorder::bogus));
    // The bogus model does satisfy a theory without formulas: it is the check that refuses it.
    EXPECT_TRUE(holdsIn(*readMace4Model(Recorder::bogus), "", ""));

    // No pair sort: no pair formula would be written and any model would do; no run starts.
    OSPlainTRS samePairs = trs::setOSSorts(getOSSorts(b.r), b.p);
    Recorder none;
    auto unsorted = mace4RPStep(tag(), DPProblem{AA, b.r, samePairs}, none.run());
    EXPECT_EQ(dptest::render(unsorted.procInfo().pretty()), "\n\nReduction Pair Processor Failed");
    EXPECT_TRUE(none.calls.empty());
    // A pair sort named Bool is no pair sort either.
    OSPlainTRS boolOnly = trs::setOSSorts({dptest::sortS, dptest::sortBool}, b.p);
    OSPlainTRS rulesWithoutBool = trs::setOSSorts({dptest::sortS}, b.r);
    mace4RPStep(tag(), DPProblem{AA, rulesWithoutBool, boolOnly}, none.run());
    EXPECT_TRUE(none.calls.empty());

    // A pair whose sides unify is equal to itself somewhere in every model and never strict:
    // no run is started for it. Another without a model is searched for in vain.
    auto looping = dptest::build({"c(x) -> d(x)"}, {"F(c(x)) -> F(x)", "F(x) -> F(c(y))"});
    Recorder finder;
    EXPECT_EQ(mace4RPStep(tag(), DPProblem{AA, looping.r, looping.p}, finder.run()).kind(), framework::ProofKind::DontKnow);
    ASSERT_EQ(finder.calls.size(), 1u);
    EXPECT_NE(finder.calls[0].first.find("sqsupset_s0(f2(f3(x1)),f2(x1))"), std::string::npos);
    Recorder web;
    mace4RPStep(tag(true, true), DPProblem{AA, looping.r, looping.p}, web.run());
    EXPECT_TRUE(web.calls.empty());
}

TEST(MACE4RPProcessor, TagForm) {
    EXPECT_EQ(support::show(tag()), "MACE4RPProcessor {startSize = Nothing, endSize = Nothing, mace4needed = True, web = False}");
}

// ---------------------------------------------------------------------------------------------
// Conditional problems

// The fixture's systems all have the sorts S, Bool and SSharp; the rules here lack SSharp, which
// makes it the pair sort.
CDPProblem conditionalProblem(const condtest::Built& b, PScheme scheme, const std::vector<std::string>& ri = {}) {
    CDPProblem p = b.problem(scheme, ri);
    p.R = trs::setOSSorts({dptest::sortS, dptest::sortBool}, p.R);
    p.RI = trs::setOSSorts({dptest::sortS, dptest::sortBool}, p.RI);
    return p;
}

// The lines of a text that contain a piece, in order.
std::string linesWith(const std::string& text, const std::string& piece) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start + 1);
        if (line.find(piece) != std::string::npos) out += line;
        start = end + 1;
    }
    return out;
}

// Symbols F 2, a 3, b 4, f 5, "pi" 6; variable x 1.
TEST(MACE4RPProcessor, ConditionalTheory) {
    auto b = condtest::build({"f(x) -> x | x ->* a", "a -> b"}, {"F(x) -> F(b) | x ->* a"});
    Recorder rec;
    rec.answer = [](std::size_t) { return Recorder::Answer::Nothing; };
    auto proof = mace4CRPStep(tag(), conditionalProblem(b, AA), rec.run());
    EXPECT_EQ(dptest::render(proof.procInfo().pretty()), "\n\nSemantic Removal Triple Processor Failed");
    ASSERT_EQ(rec.calls.size(), 1u);
    auto congruence = [](const std::string& r) {
        return r + "(x1,y) -> " + r + "(f2(x1),f2(y)) # label(congruence).\n" + r + "(x1,y) -> " + r +
               "(f5(x1),f5(y)) # label(congruence).\n" + r + "(x1,y) -> " + r + "(f6(x1,x2),f6(y,x2)) # label(congruence).\n" +
               r + "(x2,y) -> " + r + "(f6(x1,x2),f6(x1,y)) # label(congruence).\n";
    };
    EXPECT_EQ(rec.calls[0].first,
              "arrowStar_s0(x,x) # label(reflexivity).\n"
              "(arrow_s0(x,y) & arrowStar_s0(y,z)) -> arrowStar_s0(x,z) # label(compatibility).\n"
              "(gtrsim_s0(x,y) & sqsupset_s0(y,z)) -> sqsupset_s0(x,z) # label(compatibility).\n"
              "(succeq_s0(x,y) & sqsupset_s0(y,z)) -> sqsupset_s0(x,z) # label(compatibility).\n"
              "(gtrsim_s0(x,y) & succeq_s0(y,z)) -> gtrsim_s0(x,z) # label(compatibility).\n" +
                  congruence("arrow_s0") + congruence("arrowN_s0") +
                  "arrow_s0(f3,f4) # label(replacement).\n"
                  "arrowStar_s0(x1,f3) -> arrow_s0(f5(x1),x1) # label(replacement).\n"
                  "arrowN_s0(f3,f4) # label(replacement).\n"
                  "arrowStar_s0(x1,f3) -> arrowN_s0(f5(x1),x1) # label(replacement).\n"
                  "arrowN_s0(x,y) -> (gtrsim_s0(x,y)) # label(inclusion).\n"
                  "arrowStar_s0(x1,f3) -> sqsupset_s0(f2(x1),f2(f4)) # label(replacement).\n"
                  "sqsupset_s0(x,y) -> (sqsupsetStar_s0(x,y)) # label(inclusion).\n"
                  "(sqsupset_s0(x,y) & sqsupsetStar_s0(y,z)) -> sqsupsetStar_s0(x,z) # label(compatibility).\n");
    EXPECT_EQ(rec.calls[0].second, "exists x sqsupsetStar_s0(x,x) # label(wellfoundedness).\n");

    // Under minimality only needed and usable rules, each list followed by the projections when
    // it leaves a rule out: nothing is needed from F(b), and nothing is usable from x ->* a.
    Recorder minimal;
    minimal.answer = [](std::size_t) { return Recorder::Answer::Nothing; };
    mace4CRPStep(tag(), conditionalProblem(b, condtest::MA), minimal.run());
    ASSERT_EQ(minimal.calls.size(), 1u);
    EXPECT_EQ(linesWith(minimal.calls[0].first, "(f6(x7,x8),"),
              "arrow_s0(f6(x7,x8),x7) # label(replacement).\narrow_s0(f6(x7,x8),x8) # label(replacement).\n"
              "arrowN_s0(f6(x7,x8),x7) # label(replacement).\narrowN_s0(f6(x7,x8),x8) # label(replacement).\n");
}

// The conditions of Q pairs count for the usable rules as those of P do: a chain takes a Q pair
// only where its conditions hold. Symbols F 2, H 3, a 4, b 5, h 6.
TEST(MACE4RPProcessor, ConditionalUsableRulesOfQ) {
    auto b = condtest::build({"a -> b", "h(x) -> x"}, {"F(x) -> F(b)"}, {"H(x) -> F(b) | h(x) ->* b"});
    Recorder rec;
    rec.answer = [](std::size_t) { return Recorder::Answer::Nothing; };
    auto proof = mace4CRPStep(tag(), conditionalProblem(b, condtest::MA), rec.run());
    ASSERT_EQ(rec.calls.size(), 1u);   // F(x) -> F(b) unifies with itself: only H's pair is tried.
    EXPECT_EQ(linesWith(rec.calls[0].first, "arrow_s0(f6(x1),x1)"), "arrow_s0(f6(x1),x1) # label(replacement).\n");
    EXPECT_EQ(linesWith(rec.calls[0].first, "arrowN_s0(f6(x1),x1)"), "");
}

// A pair in P and Q leaves both; the infeasible rule c -> a enters no theory but is printed.
TEST(MACE4RPProcessor, ConditionalRemoval) {
    auto b = condtest::build({"a -> b", "c -> a"}, {"F(a) -> F(b)"}, {"F(a) -> F(b)"});
    CDPProblem p = conditionalProblem(b, AA, {"c -> a"});
    Recorder rec;
    auto proof = mace4CRPStep(tag(), p, rec.run());
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(linesWith(rec.calls[0].first, "label(replacement)"),
              "arrow_s0(f3,f4) # label(replacement).\narrowN_s0(f3,f4) # label(replacement).\n"
              "sqsupset_s0(f2(f3),f2(f4)) # label(replacement).\n");
    const CDPProblem& q = proof.subProblem().leaf();
    EXPECT_TRUE(getCTRSRules(q.P).empty());
    EXPECT_TRUE(getCTRSRules(q.Q).empty());
    EXPECT_EQ(q.R, p.R);
    EXPECT_EQ(q.RI, p.RI);
    const std::string text = dptest::render(proof.procInfo().pretty());
    const std::string blocks = "\n\nSemantic Removal Triple Processor:\n-> Pairs:\n F(a) -> F(b)\n-> Rules:\n a -> b\n c -> a\n"
                               "-> Usable rules:\n a -> b\n-> Needed rules:\n a -> b\n->Mace4 Output:\n ";
    ASSERT_EQ(text.substr(0, blocks.size()), blocks);
    auto model = readMace4Model(text.substr(blocks.size()));
    ASSERT_TRUE(model);
    EXPECT_TRUE(holdsIn(*model, rec.calls[0].first, rec.calls[0].second));

    // With P empty the pairs of Q are still tried.
    CDPProblem onlyQ = p;
    onlyQ.P = trs::setCTRSRules(PCRules{}, p.P);
    Recorder q2;
    q2.answer = [](std::size_t) { return Recorder::Answer::Nothing; };
    mace4CRPStep(tag(), onlyQ, q2.run());
    EXPECT_EQ(q2.calls.size(), 1u);
}

TEST(MACE4RPProcessor, ConditionalDontKnowWithoutRuns) {
    struct Case {
        std::string name;
        CDPProblem problem;
    };
    auto joined = condtest::build({"f(x) -> x | x ->*<- a", "a -> b"}, {"F(a) -> F(b)"});
    auto plain = condtest::build({"a -> b"}, {"F(a) -> F(b)"});
    CDPProblem unsorted = plain.problem(AA);   // Rules and pairs share every sort.
    const std::vector<Case> cases = {
        {"a joinability condition cannot stand as a premise", conditionalProblem(joined, AA)},
        {"no pair sort", unsorted},
    };
    for (const Case& c : cases) {
        Recorder rec;
        auto proof = mace4CRPStep(tag(), c.problem, rec.run());
        EXPECT_EQ(proof.kind(), framework::ProofKind::DontKnow) << c.name;
        EXPECT_TRUE(rec.calls.empty()) << c.name;
    }
    // A doctored model removes nothing.
    Recorder bogus;
    bogus.answer = [](std::size_t) { return Recorder::Answer::Bogus; };
    EXPECT_EQ(mace4CRPStep(tag(), conditionalProblem(plain, AA), bogus.run()).kind(), framework::ProofKind::DontKnow);
    EXPECT_EQ(bogus.calls.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Infeasible rules and pairs

// Symbols a 2, b 3, c 4, f 5; variable x 1. The candidate with three conditions gives three
// attempts, the i-th with the conditions before it as premises of its strict formula.
TEST(MACE4UnsatProcessor, AttemptsPerCondition) {
    auto b = condtest::build({"a -> b", "f(x) -> x | a ->* b, b ->* c, c ->* a"}, {});
    Recorder rec;
    rec.answer = [](std::size_t) { return Recorder::Answer::Nothing; };
    auto proof = mace4UnsatStep(false, conditionalProblem(b, AA), rec.run());
    EXPECT_EQ(dptest::render(proof.procInfo().pretty()), "\n\nRemoving Infeasible Rule/Pair");
    ASSERT_EQ(rec.calls.size(), 3u);
    const std::vector<std::string> strict = {
        "sqsupset_s0(f3,f2) # label(replacement).\n",
        "arrowStar_s0(f2,f3) -> sqsupset_s0(f4,f3) # label(replacement).\n",
        "arrowStar_s0(f2,f3) & arrowStar_s0(f3,f4) -> sqsupset_s0(f2,f4) # label(replacement).\n",
    };
    const std::string head =
        "arrowStar_s0(x,x) # label(reflexivity).\n"
        "(arrow_s0(x,y) & arrowStar_s0(y,z)) -> arrowStar_s0(x,z) # label(compatibility).\n"
        "(gtrsim_s0(x,y) & sqsupset_s0(y,z)) -> sqsupset_s0(x,z) # label(compatibility).\n"
        "arrow_s0(x1,y) -> arrow_s0(f5(x1),f5(y)) # label(congruence).\n"
        "arrow_s0(f2,f3) # label(replacement).\n"
        "arrowStar_s0(f2,f3) & arrowStar_s0(f3,f4) & arrowStar_s0(f4,f2) -> arrow_s0(f5(x1),x1) # label(replacement).\n"
        "arrow_s0(x,y) -> (gtrsim_s0(x,y)) # label(inclusion).\n";
    const std::string tail =
        "sqsupset_s0(x,y) -> (sqsupsetStar_s0(x,y)) # label(inclusion).\n"
        "(sqsupset_s0(x,y) & sqsupsetStar_s0(y,z)) -> sqsupsetStar_s0(x,z) # label(compatibility).\n";
    for (std::size_t i = 0; i < strict.size(); ++i) {
        EXPECT_EQ(rec.calls[i].first, head + strict[i] + tail) << i;
        EXPECT_EQ(rec.calls[i].second, "exists x sqsupsetStar_s0(x,x) # label(wellfoundedness).\n");
    }
}

// a rewrites only to b, so the condition a ->* c never holds: the rule is recorded in RI (R
// keeps it), and a second application finds no candidate left.
TEST(MACE4UnsatProcessor, RecordsAnInfeasibleRule) {
    auto b = condtest::build({"a -> b", "f(x) -> x | a ->* c"}, {"F(x) -> F(b)"});
    for (bool strictSteps : {false, true}) {
        CDPProblem p = conditionalProblem(b, AA);
        Recorder rec;
        auto proof = mace4UnsatStep(strictSteps, p, rec.run());
        ASSERT_EQ(proof.kind(), framework::ProofKind::Single) << strictSteps;
        ASSERT_EQ(rec.calls.size(), 1u);
        if (strictSteps)
            EXPECT_EQ(linesWith(rec.calls[0].first, "label(replacement)"),
                      "arrow_s0(f3,f4) # label(replacement).\n"
                      "arrowStar_s0(f3,f5) -> arrow_s0(f6(x1),x1) # label(replacement).\n"
                      "gtrsim_s0(f5,f3) # label(replacement).\n");
        const CDPProblem& q = proof.subProblem().leaf();
        EXPECT_EQ(condtest::cruleTexts(q.RI), (std::vector<std::string>{"f(x) -> x | a ->* c"}));
        EXPECT_EQ(q.R, p.R);
        EXPECT_EQ(q.P, p.P);
        const std::string text = dptest::render(proof.procInfo().pretty());
        const std::string blocks = "\n\nRemoving Infeasible Rule/Pair:\n-> Pairs:\n F(x) -> F(b)\n-> QPairs:\n Empty\n"
                                   "-> Feasible Rules:\n a -> b\n f(x) -> x | a ->* c\n->MACE4 Output:\n ";
        ASSERT_EQ(text.substr(0, blocks.size()), blocks);
        auto model = readMace4Model(text.substr(blocks.size()));
        ASSERT_TRUE(model);
        EXPECT_TRUE(holdsIn(*model, rec.calls[0].first, rec.calls[0].second));
        // Nothing conditional is left among the feasible rules, P and Q.
        Recorder again;
        EXPECT_EQ(mace4UnsatStep(strictSteps, q, again.run()).kind(), framework::ProofKind::DontKnow);
        EXPECT_TRUE(again.calls.empty());
    }
}

TEST(MACE4UnsatProcessor, NoAttemptWithoutAProof) {
    struct Case {
        std::string name;
        std::vector<std::string> rules;
        bool strictSteps;
    };
    const std::vector<Case> cases = {
        {"sides that unify need no step", {"a -> b", "f(y) -> y | y ->* y, f(y) ->* f(a)"}, true},
        {"conditions that one substitution meets", {"a -> b", "f(y) -> y | y ->* a, f(y) ->* f(a)"}, false},
        {"a joinability condition as premise", {"a -> b", "f(y) -> y | y ->*<- a, a ->* c"}, false},
        {"a joinability condition in a feasible rule", {"a -> b | b ->*<- a", "f(y) -> y | a ->* c"}, false},
    };
    for (const Case& c : cases) {
        auto b = condtest::build(c.rules, {});
        Recorder rec;
        EXPECT_EQ(mace4UnsatStep(c.strictSteps, conditionalProblem(b, AA), rec.run()).kind(), framework::ProofKind::DontKnow)
            << c.name;
        EXPECT_TRUE(rec.calls.empty()) << c.name;
    }
    // Only Bool among the sorts of R: no formula about terms, no run.
    auto b = condtest::build({"a -> b", "f(x) -> x | a ->* c"}, {});
    CDPProblem boolOnly = conditionalProblem(b, AA);
    boolOnly.R = trs::setOSSorts({dptest::sortBool}, boolOnly.R);
    Recorder rec;
    EXPECT_EQ(mace4UnsatStep(false, boolOnly, rec.run()).kind(), framework::ProofKind::DontKnow);
    EXPECT_TRUE(rec.calls.empty());
    // A doctored model records nothing.
    Recorder bogus;
    bogus.answer = [](std::size_t) { return Recorder::Answer::Bogus; };
    EXPECT_EQ(mace4UnsatStep(false, conditionalProblem(b, AA), bogus.run()).kind(), framework::ProofKind::DontKnow);
    EXPECT_EQ(bogus.calls.size(), 1u);
}

TEST(MACE4UnsatProcessor, TagForms) {
    EXPECT_EQ(support::show(MACE4UnsatProcessor{std::nullopt, 3}), "MACE4UnsatProcessor {startSize = Nothing, endSize = Just 3}");
    EXPECT_EQ(support::show(MACE4UnsatProcessor2{}), "MACE4UnsatProcessor2 {startSize = Nothing, endSize = Nothing}");
}

}  // namespace
