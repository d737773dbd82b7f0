// The polynomial removal triples of conditional problems through the real tarvik: which pair
// leaves P or Q, which rules are oriented (needed and usable rules, the infeasible rules left
// out), the proof texts, and every printed interpretation read back and checked against what
// the step claims: the removed pair strict, its conditions weak, and every other pair and every
// oriented rule weak wherever its conditions hold, for random values of the variables.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "InterpretationOracle.hpp"
#include "corvane/Framework/Processor/RPProcessor/Conditional.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"
#include "support/Doc.hpp"

namespace corvane {
namespace {

using framework::ProofKind;
using Problem = CDPProblem;
using Texts = std::vector<std::string>;
using I = rp::Interpretation;
using C = rp::Coefficients;

constexpr PScheme minimal{Minimality::M, Minimality::A};
constexpr PScheme notMinimal{Minimality::A, Minimality::A};

const RPSettings linear{I::Linear, C::NoRational, 1, 2};

Texts texts(const PCRules& s) {
    Texts out;
    for (const auto& r : s) out.push_back(support::render(pPrint(r)));
    return out;
}
Texts texts(const std::vector<PCRule>& s) { return texts(PCRules(s.begin(), s.end())); }
Texts texts(const OSPlainCTRS& s) { return texts(getCTRSRules(s)); }

// A conditional problem from rules, pairs and Q pairs in the TPDB format, with the scheme given
// and RI holding the listed rules of R.
Problem cdp(const std::string& rules, const std::string& pairs, const std::string& qpairs, PScheme scheme,
            const Texts& infeasible = {}) {
    std::string text = "(VAR x y z)(RULES " + rules + ")(PAIRS " + pairs + ")";
    if (!qpairs.empty()) text += "(QPAIRS " + qpairs + ")";
    auto r = tpdb::parseTPDB(text);
    const auto* m = std::get_if<MProblem>(&r);
    const auto* c = m ? std::get_if<MCTermProblem>(m) : nullptr;
    if (!c) {
        ADD_FAILURE() << "not a conditional dependency-pair problem: " << text;
        return {};
    }
    Problem p = c->problem;
    p.scheme = scheme;
    PCRules ri;
    for (const auto& rule : getCTRSRules(p.R))
        for (const auto& t : infeasible)
            if (support::render(pPrint(rule)) == t) ri.insert(rule);
    EXPECT_EQ(ri.size(), infeasible.size()) << "an infeasible rule is not a rule of R: " << testing::PrintToString(texts(p.R));
    p.RI = trs::setCTRSRules(std::move(ri), p.RI);
    return p;
}

std::string text(const framework::Proof<Problem>& proof) { return support::render(proof.procInfo().pretty()); }

// ---------------------------------------------------------------------------------------------
// The oracle: the printed interpretation evaluated with exact fractions

using oracle::cmp;
using oracle::Q;

Q value(const oracle::Printed& interp, const PTerm& t, const std::map<OSVar, Q>& env) { return oracle::evaluate(interp, t, env); }

// Every printed interpretation of a step orients the removed pair strictly (its conditions,
// which the strict constraint orients as rules, weakly), and the other pairs and the printed
// rules weakly wherever their conditions hold, for random natural values of the variables.
void checkOrientation(const Problem& in, const framework::Proof<Problem>& proof, const std::string& name) {
    ASSERT_EQ(proof.kind(), ProofKind::Single) << name;
    const std::string shown = text(proof);
    const auto interp = oracle::readInterpretation(shown);
    const auto* info = proof.procInfo().get<CRPProcInfo<Problem>>();
    ASSERT_NE(info, nullptr) << name;
    const Problem& out = framework::children(proof).front().leaf();
    PCRules left = getCTRSRules(out.P);
    left.insert(getCTRSRules(out.Q).begin(), getCTRSRules(out.Q).end());
    std::mt19937 g(4711);
    int checked = 0;
    auto check = [&](const PCRule& rule, bool strict) {
        for (int round = 0; round < 200; ++round) {
            std::map<OSVar, Q> env;
            for (const auto& x : trs::cRuleVars(rule)) env[x] = Q{static_cast<oracle::Int>(g() % 7), 1};
            bool conditionsHold = true;
            for (const auto& c : rule.conds) {
                int k = cmp(value(interp, trs::lcond(c), env), value(interp, trs::rcond(c), env));
                if (strict) EXPECT_GE(k, 0) << name << ": a condition of the removed pair " << support::render(pPrint(rule));
                conditionsHold = conditionsHold && k >= 0;
            }
            if (!strict && !conditionsHold) continue;
            ++checked;
            int k = cmp(value(interp, rule.rule.left, env), value(interp, rule.rule.right, env));
            EXPECT_TRUE(strict ? k > 0 : k >= 0) << name << ": " << support::render(pPrint(rule)) << "\n" << shown;
            if (strict ? k <= 0 : k < 0) return;
        }
    };
    for (const auto& pair : getCTRSRules(in.P)) check(pair, !left.contains(pair));
    for (const auto& pair : getCTRSRules(in.Q)) check(pair, !left.contains(pair));
    for (const auto& rule : info->usableCR) check(rule, false);
    EXPECT_GT(checked, 0) << name;
}

TEST(ConditionalRemovalTriple, PrintedInterpretationsOrientWhatTheyClaim) {
    const RPSettings settings[] = {
        linear, {I::Linear, C::NoRational, 1, 4}, {I::Simple, C::NoRational, 1, 2}, {I::SimpleMixed, C::NoRational, 1, 2},
        {I::Arbitrary, C::NoRational, 1, 1}, {I::Linear, C::Rational, 1, 2},
    };
    struct Case {
        const char* name;
        std::string rules, pairs, qpairs;
        PScheme scheme;
    };
    const Case cases[] = {
        // The condition h(x) ->* y is what makes the pair of P decrease.
        {"a weak pair under a condition", "h(x) -> x", "F(x) -> G(y) | h(x) -> y", "G(s(x)) -> F(x)", minimal},
        {"a Q pair with a condition", "h(x) -> x  g(x) -> k(y) | h(x) -> s(y)",
         "F(s(x)) -> G(x)", "G(x) -> K(y) | h(x) -> s(y)  K(y) -> F(y)", minimal},
        // f(x) -> g(y) decreases only where x ->* s(y) holds.
        {"conditional rules oriented weakly", "f(x) -> g(y) | x -> s(y)  g(x) -> x", "F(s(x)) -> F(f(x))", "", notMinimal},
        {"two conditions", "h(x) -> x", "F(x, y) -> F(z, y) | h(x) -> s(z), h(y) -> 0  F(s(x), y) -> F(x, y)", "", minimal},
    };
    int successes = 0;
    for (const auto& c : cases)
        for (const auto& s : settings) {
            Problem in = cdp(c.rules, c.pairs, c.qpairs, c.scheme);
            auto proof = cRPStep(s, in);
            if (proof.kind() != ProofKind::Single) continue;
            ++successes;
            checkOrientation(in, proof, std::string(c.name) + " / " + support::render(rp::pPrint(s.interpretation)));
        }
    EXPECT_GE(successes, 10);
}

// ---------------------------------------------------------------------------------------------
// Texts and what leaves

struct Row {
    const char* name;
    std::string rules, pairs, qpairs;
    PScheme scheme;
    Texts infeasible;
    RPSettings settings;
    std::string text;              // The whole proof text.
    Texts leftP, leftQ;            // What stays (on success).
    bool readBack = true;          // Whether the printed interpretation covers every symbol.
};

const std::string failed = "\n\nRemoval Triple Processor Failed";

TEST(ConditionalRemovalTriple, ProofTexts) {
    const Row rows[] = {
        {"a pair of P leaves, the Q pair's condition makes its rules usable",
         "h(x) -> x  p(s(x)) -> x", "F(s(x)) -> G(x)", "G(x) -> F(y) | h(x) -> s(y)", minimal, {}, linear,
         "\n\nRemoval Triple Processor:"
         "\n-> Pairs:\n F(s(x)) -> G(x)"
         "\n-> QPairs:\n G(x) -> F(y) | h(x) ->* s(y)"
         "\n-> Rules:\n h(x) -> x\n p(s(x)) -> x"
         "\n-> Usable rules:\n h(x) -> x"
         "\n->Interpretation type:\n Linear"
         "\n->Coefficients:\n Natural Numbers"
         "\n->Dimension:\n 1"
         "\n->Bound:\n 2"
         "\n->Interpretation:\n "
         "\n[F](X) = X"
         "\n[G](X) = 2.X"
         "\n[h](X) = X"
         "\n[p](X) = 0"
         "\n[fSNonEmpty] = 0"
         "\n[s](X) = 2.X + 1",
         {}, {"G(x) -> F(y) | h(x) ->* s(y)"}},
        // The pair of P has an extra variable of its condition on its right: never strict.
        {"a pair of Q leaves", "h(x) -> x", "F(x) -> G(y) | h(x) -> y", "G(s(x)) -> F(x)", minimal, {}, linear,
         "\n\nRemoval Triple Processor:"
         "\n-> Pairs:\n F(x) -> G(y) | h(x) ->* y"
         "\n-> QPairs:\n G(s(x)) -> F(x)"
         "\n-> Rules:\n h(x) -> x"
         "\n-> Usable rules:\n h(x) -> x"
         "\n->Interpretation type:\n Linear"
         "\n->Coefficients:\n Natural Numbers"
         "\n->Dimension:\n 1"
         "\n->Bound:\n 2"
         "\n->Interpretation:\n "
         "\n[F](X) = 2.X"
         "\n[G](X) = X"
         "\n[h](X) = 2.X"
         "\n[fSNonEmpty] = 0"
         "\n[s](X) = 2.X + 1",
         {"F(x) -> G(y) | h(x) ->* y"}, {}},
        {"of two pairs that can be strict the smaller leaves", "a -> b | b -> a", "F(s(x)) -> F(x)  G(s(x)) -> G(x)", "", minimal, {},
         linear,
         "\n\nRemoval Triple Processor:"
         "\n-> Pairs:\n F(s(x)) -> F(x)\n G(s(x)) -> G(x)"
         "\n-> QPairs:\n Empty"
         "\n-> Rules:\n a -> b | b ->* a"
         "\n-> Usable rules:\n Empty"
         "\n->Interpretation type:\n Linear"
         "\n->Coefficients:\n Natural Numbers"
         "\n->Dimension:\n 1"
         "\n->Bound:\n 2"
         "\n->Interpretation:\n "
         "\n[F](X) = X"
         "\n[G](X) = X"
         "\n[a] = 0"
         "\n[b] = 0"
         "\n[fSNonEmpty] = 0"
         "\n[s](X) = X + 1",
         {"G(s(x)) -> G(x)"}, {}},
        // Not minimal: every rule is oriented, and listed, RI's excepted; the rule in RI could not
        // be oriented, and the needed rules would not have reached g.
        {"not minimal", "g(x) -> s(g(x)) | x -> zero  k(x) -> x", "F(s(x)) -> F(x)", "", notMinimal, {"g(x) -> s(g(x)) | x ->* zero"},
         linear,
         "\n\nRemoval Triple Processor:"
         "\n-> Pairs:\n F(s(x)) -> F(x)"
         "\n-> QPairs:\n Empty"
         "\n-> Rules:\n g(x) -> s(g(x)) | x ->* zero\n k(x) -> x"
         "\n-> Usable rules:\n k(x) -> x"
         "\n->Interpretation type:\n Linear"
         "\n->Coefficients:\n Natural Numbers"
         "\n->Dimension:\n 1"
         "\n->Bound:\n 2"
         "\n->Interpretation:\n "
         "\n[F](X) = X"
         "\n[g](X) = 0"
         "\n[k](X) = X"
         "\n[fSNonEmpty] = 0"
         "\n[s](X) = X + 1"
         "\n[zero] = 0",
         {}, {}},
        {"not minimal, RI empty", "g(x) -> s(g(x)) | x -> zero  k(x) -> x", "F(s(x)) -> F(x)", "", notMinimal, {}, linear, failed},
        // A rule of RI is not followed: without it k reaches g, whose rule cannot be oriented.
        {"minimal, RI not followed", "k(x) -> g(x) | x -> zero  g(x) -> s(g(x)) | x -> zero", "F(s(x)) -> F(k(x))", "", minimal,
         {"k(x) -> g(x) | x ->* zero"}, linear,
         "\n\nRemoval Triple Processor:"
         "\n-> Pairs:\n F(s(x)) -> F(k(x))"
         "\n-> QPairs:\n Empty"
         "\n-> Rules:\n g(x) -> s(g(x)) | x ->* zero\n k(x) -> g(x) | x ->* zero"
         "\n-> Usable rules:\n Empty"
         "\n->Interpretation type:\n Linear"
         "\n->Coefficients:\n Natural Numbers"
         "\n->Dimension:\n 1"
         "\n->Bound:\n 2"
         "\n->Interpretation:\n "
         "\n[F](X) = 2.X"
         "\n[g](X) = 0"
         "\n[k](X) = 1"
         "\n[fSNonEmpty] = 0"
         "\n[s](X) = 2"
         "\n[zero] = 0",
         {}, {}},
        {"minimal, RI empty", "k(x) -> g(x) | x -> zero  g(x) -> s(g(x)) | x -> zero", "F(s(x)) -> F(k(x))", "", minimal, {}, linear,
         failed},
        // Fresh symbols are left out of the printed interpretation by name, an input symbol
        // named like one too.
        {"Simple: no fresh symbols shown", "h(x) -> x  lambda1(x) -> x", "F(s(x)) -> G(x)", "G(x) -> F(y) | h(x) -> s(y)",
         minimal, {}, RPSettings{I::Simple, C::NoRational, 1, 2},
         "\n\nRemoval Triple Processor:"
         "\n-> Pairs:\n F(s(x)) -> G(x)"
         "\n-> QPairs:\n G(x) -> F(y) | h(x) ->* s(y)"
         "\n-> Rules:\n h(x) -> x\n lambda1(x) -> x"
         "\n-> Usable rules:\n h(x) -> x"
         "\n->Interpretation type:\n Simple"
         "\n->Coefficients:\n Natural Numbers"
         "\n->Dimension:\n 1"
         "\n->Bound:\n 2"
         "\n->Interpretation:\n "
         "\n[F](X) = X"
         "\n[G](X) = X"
         "\n[h](X) = X"
         "\n[lambda1](X) = 0"
         "\n[fSNonEmpty] = 0"
         "\n[s](X) = X + 1",
         {}, {"G(x) -> F(y) | h(x) ->* s(y)"}},
        {"Linear: an input symbol named like a multiplier is not shown", "h(x) -> x  lambda1(x) -> x",
         "F(s(x)) -> G(lambda1(x))", "G(x) -> F(y) | h(x) -> s(y)", minimal, {}, linear,
         "\n\nRemoval Triple Processor:"
         "\n-> Pairs:\n F(s(x)) -> G(lambda1(x))"
         "\n-> QPairs:\n G(x) -> F(y) | h(x) ->* s(y)"
         "\n-> Rules:\n h(x) -> x\n lambda1(x) -> x"
         "\n-> Usable rules:\n h(x) -> x\n lambda1(x) -> x"
         "\n->Interpretation type:\n Linear"
         "\n->Coefficients:\n Natural Numbers"
         "\n->Dimension:\n 1"
         "\n->Bound:\n 2"
         "\n->Interpretation:\n "
         "\n[F](X) = X + 1"
         "\n[G](X) = X"
         "\n[h](X) = X"
         "\n[fSNonEmpty] = 0"
         "\n[s](X) = X + 1",
         {},
         {"G(x) -> F(y) | h(x) ->* s(y)"}, false},
        {"dimension two", "h(x) -> x", "F(s(x)) -> G(x)", "G(x) -> F(y) | h(x) -> s(y)", minimal, {},
         RPSettings{I::Linear, C::NoRational, 2, 1},
         "\n\nRemoval Triple Processor:"
         "\n-> Pairs:\n F(s(x)) -> G(x)"
         "\n-> QPairs:\n G(x) -> F(y) | h(x) ->* s(y)"
         "\n-> Rules:\n h(x) -> x"
         "\n-> Usable rules:\n h(x) -> x"
         "\n->Interpretation type:\n Linear"
         "\n->Coefficients:\n Natural Numbers"
         "\n->Dimension:\n 2"
         "\n->Bound:\n 1"
         "\n->Interpretation:\n "
         "\n[F](X) = [1 0;0 1].X"
         "\n[G](X) = [1 0;0 1].X"
         "\n[h](X) = [1 0;0 1].X"
         "\n[fSNonEmpty] = 0"
         "\n[s](X) = [1 0;0 1].X + [1;0]",
         {}, {"G(x) -> F(y) | h(x) ->* s(y)"}, false},
        {"a loop", "f(x) -> x | x -> a", "F(x) -> F(x)", "", minimal, {}, linear, failed},
        {"a loop through Q", "f(x) -> x | x -> a", "F(x) -> G(x)", "G(x) -> F(x)", minimal, {}, linear, failed},
        {"a usable rule that cannot be oriented", "g(x) -> s(s(x))", "F(s(x)) -> F(y) | g(x) -> y", "", minimal, {}, linear,
         failed},
        // A chain through the Q pair needs h(x) ->* s(y), which h's rule makes true for y = x:
        // the rule is usable, so the Q pair cannot be taken as decreasing.
        {"the conditions of Q pairs count", "f(x) -> a | g(x) -> b  g(x) -> k(y) | h(x) -> s(y)  k(y) -> f(y)  h(x) -> s(x)",
         "F(x) -> G(x)", "G(x) -> K(y) | h(x) -> s(y)  K(y) -> F(y)", minimal, {}, linear, failed},
    };
    for (const Row& r : rows) {
        Problem in = cdp(r.rules, r.pairs, r.qpairs, r.scheme, r.infeasible);
        auto proof = cRPStep(r.settings, in);
        EXPECT_EQ(text(proof), r.text) << r.name;
        if (r.text == failed) {
            EXPECT_EQ(proof.kind(), ProofKind::DontKnow) << r.name;
            continue;
        }
        if (proof.kind() != ProofKind::Single) {
            ADD_FAILURE() << r.name << ": no pair leaves";
            continue;
        }
        const Problem& out = framework::children(proof).front().leaf();
        EXPECT_EQ(texts(out.P), r.leftP) << r.name;
        EXPECT_EQ(texts(out.Q), r.leftQ) << r.name;
        // R (RI included), RI and the scheme stay as they were.
        EXPECT_EQ(out.R, in.R) << r.name;
        EXPECT_EQ(out.RI, in.RI) << r.name;
        EXPECT_EQ(out.scheme, in.scheme) << r.name;
        if (r.readBack) checkOrientation(in, proof, r.name);
    }
}

// The rules a step orients, in the order the constraint takes them: the usable rules (from the
// conditions of the pairs of P and Q and of the needed rules), then the needed rules not yet
// listed; RI's rules are neither listed nor followed.
TEST(ConditionalRemovalTriple, RulesOriented) {
    const std::string rules = "f(x) -> g(x) | h(x) -> a  g(x) -> x  h(x) -> b | k(x) -> b  k(x) -> x  m(x) -> x  "
                              "n(x) -> x | m(x) -> x";
    struct Case {
        const char* name;
        std::string pairs, qpairs;
        PScheme scheme;
        Texts infeasible, oriented;
    };
    const Case cases[] = {
        {"needed through right sides and conditions", "F(x) -> G(f(x))", "", minimal, {},
         {"h(x) -> b | k(x) ->* b", "k(x) -> x", "f(x) -> g(x) | h(x) ->* a", "g(x) -> x"}},
        {"usable from a condition of P", "F(x) -> G(x) | h(x) -> b", "", minimal, {}, {"h(x) -> b | k(x) ->* b", "k(x) -> x"}},
        {"usable from a condition of Q", "F(x) -> G(x)", "G(x) -> F(x) | m(x) -> x", minimal, {}, {"m(x) -> x"}},
        {"a condition of a needed rule", "F(x) -> G(n(x))", "", minimal, {}, {"m(x) -> x", "n(x) -> x | m(x) ->* x"}},
        {"rules without conditions start nothing", "F(x) -> G(k(x))", "", minimal, {}, {"k(x) -> x"}},
        {"RI not followed", "F(x) -> G(f(x))", "", minimal, {"f(x) -> g(x) | h(x) ->* a"}, {}},
        {"not minimal: all of R but RI", "F(x) -> G(x)", "", notMinimal, {"h(x) -> b | k(x) ->* b", "n(x) -> x | m(x) ->* x"},
         {"f(x) -> g(x) | h(x) ->* a", "g(x) -> x", "k(x) -> x", "m(x) -> x"}},
    };
    for (const auto& c : cases) {
        Problem p = cdp(rules, c.pairs, c.qpairs, c.scheme, c.infeasible);
        Texts got;
        for (const auto& r : removalTripleRules(p)) got.push_back(support::render(pPrint(r)));
        EXPECT_EQ(got, c.oriented) << c.name;
    }
    // No pairs at all: nothing to try, don't know.
    Problem empty = cdp(rules, "F(x) -> G(x)", "G(x) -> F(x)", minimal);
    empty.P = trs::setCTRSRules(PCRules{}, empty.P);
    empty.Q = trs::setCTRSRules(PCRules{}, empty.Q);
    auto proof = cRPStep(linear, empty);
    EXPECT_EQ(proof.kind(), ProofKind::DontKnow);
    EXPECT_EQ(text(proof), failed);
}

}  // namespace
}  // namespace corvane
