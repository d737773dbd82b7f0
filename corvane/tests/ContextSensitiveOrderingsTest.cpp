// The orderings of context-sensitive problems on small systems given in the TPDB format: the
// subterm criterion with replacing subterms, the usable rules, the reduction triples through the
// real tarvik and the non-replacing projections. Every printed interpretation is read back and
// checked on random ground instances against what the proof claims (an oracle of its own), and
// monotonicity is checked where the replacement map lets rewriting in.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "InterpretationOracle.hpp"
#include "corvane/Framework/Processor/DPProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/NRProcessor/NRProcessor.hpp"
#include "corvane/Framework/Processor/RPProcessor/ContextSensitive.hpp"
#include "corvane/Framework/Processor/SubNCollProcessor/ContextSensitive.hpp"
#include "corvane/Parser/TPDB/Parser.hpp"
#include "support/Doc.hpp"

namespace {

using namespace corvane;
using Texts = std::vector<std::string>;

constexpr PScheme MM{Minimality::M, Minimality::M};
constexpr PScheme AA{Minimality::A, Minimality::A};

// A context-sensitive pair problem from TPDB sections, with the scheme given.
CSDPProblem csPairs(const std::string& mu, const std::string& rules, const std::string& pairs,
                    const std::string& unhiding = "", PScheme scheme = MM) {
    std::string text = "(VAR x y z)(STRATEGY CONTEXTSENSITIVE " + mu + ")(RULES " + rules + ")(PAIRS " + pairs + ")";
    if (!unhiding.empty()) text += "(UNHRULES " + unhiding + ")";
    auto r = tpdb::parseTPDB(text);
    if (const auto* m = std::get_if<MProblem>(&r))
        if (const auto* cs = std::get_if<MCSTermProblem>(m)) {
            CSDPProblem p = cs->problem;
            p.scheme = scheme;
            return p;
        }
    ADD_FAILURE() << "not a context-sensitive pair problem: " << text;
    return {};
}
CSDPProblem withoutPairs(CSDPProblem p) {
    p.P = trs::setTRSRules(CSRules{}, std::move(p.P));
    return p;
}
ICSDPProblem innermost(const CSDPProblem& p) { return ICSDPProblem{p.scheme, p.R, p.P, p.S}; }

Texts texts(const OSCSTRS& s) {
    Texts out;
    for (const auto& r : getTRSRules(s)) out.push_back(support::render(pPrint(r)));
    return out;
}
Texts texts(const std::vector<CSRule>& rs) {
    Texts out;
    for (const auto& r : rs) out.push_back(support::render(pPrint(r)));
    return out;
}
template <class Proof>
std::string text(const Proof& proof) {
    return support::render(proof.procInfo().pretty());
}
template <class Proof>
auto leaf(const Proof& proof) {
    return framework::children(proof).front().leaf();
}

const RPSettings linearNatural{rp::Interpretation::Linear, rp::Coefficients::NoRational, 1, 2};
const NRProcessor nrTag = linnatnrProc(1, 2);

// ---------------------------------------------------------------------------------------------
// The subterm criterion

TEST(CSSubterm, ReplacingRelation) {
    auto p = csPairs("(f 1) (g) (F 1)", "f(x) -> x", "F(f(x)) -> F(x) F(g(x)) -> F(x)");
    std::vector<CSRule> pairs(getTRSRules(p.P).begin(), getTRSRules(p.P).end());
    ASSERT_EQ(pairs.size(), 2u);
    const CSTerm& fx = pairs[0].left.args()[0];   // f(x): x replacing.
    const CSTerm& gx = pairs[1].left.args()[0];   // g(x): x frozen.
    const CSTerm& x = pairs[0].right.args()[0];
    EXPECT_EQ(muRelation(fx, x), Relationship::Strict);
    EXPECT_EQ(muRelation(gx, x), Relationship::NoRelation);
    EXPECT_EQ(muRelation(gx, gx), Relationship::NonStrict);
    EXPECT_EQ(piRelation(gx, x), Relationship::Strict);   // The plain relation sees it.
}

TEST(CSSubterm, Steps) {
    struct Case {
        const char* name;
        CSDPProblem problem;
        std::string text;
        Texts pairs, unhiding;  // Left when the step succeeds.
    };
    const std::string failed = "\n\nSubNColl Processor Failed";
    const Case cases[] = {
        // Without a collapsing pair S plays no part and stays.
        {"NoCollapsingPair",
         csPairs("(s 1) (F 1) (G 1) (h 1)", "h(x) -> x", "F(s(x)) -> F(x) F(s(x)) -> G(x) G(x) -> F(x)", "h(x) -> G(x)"),
         "\n\nSubNColl Processor:\n-> Pairs:\n F(s(x)) -> F(x)\n F(s(x)) -> G(x)\n G(x) -> F(x)\n-> Rules:\n h(x) -> x"
         "\n-> Unhiding rules:\n h(x) -> G(x)\n->Projection:\n pi(F) = 1\n pi(G) = 1",
         {"G(x) -> F(x)"},
         {"h(x) -> G(x)"}},
        // f does not replace its argument: x lies below a frozen position, no projection.
        {"FrozenSubterm", csPairs("(f) (F 1)", "f(x) -> x", "F(f(x)) -> F(x)"), failed, {}, {}},
        // A collapsing pair, and an unhiding rule whose right-hand side argument is frozen in its left.
        {"UnhidingRuleNotReplacing",
         csPairs("(c) (F 1) (G 1)", "c(x) -> x", "F(c(x)) -> x G(s(x)) -> G(x)", "c(x) -> G(x)"), failed, {}, {}},
        // A collapsing pair whose unhiding rule decreases strictly: the pair stays, the rule leaves.
        {"UnhidingRuleLeaves",
         csPairs("(c 1) (F) (G 1) (s 1)", "c(x) -> x", "F(x) -> x G(s(x)) -> G(s(x))", "c(s(x)) -> G(x)"),
         "\n\nSubNColl Processor:\n-> Pairs:\n F(x) -> x\n G(s(x)) -> G(s(x))\n-> Rules:\n c(x) -> x"
         "\n-> Unhiding rules:\n c(s(x)) -> G(x)\n->Projection:\n pi(F) = 1\n pi(G) = 1",
         {"F(x) -> x", "G(s(x)) -> G(s(x))"},
         {}},
        {"NotMinimal", csPairs("(s 1) (F 1)", "h(x) -> x", "F(s(x)) -> F(x)", "", AA),
         "\n\nSubNColl Processor Failed. Problem is not minimal.", {}, {}},
        {"ConstantRightSide", csPairs("(s 1) (F 1)", "h(x) -> x", "F(s(x)) -> A"), failed, {}, {}},
    };
    for (const auto& c : cases) {
        auto proof = framework::apply(SubNCollProcessor{}, c.problem);
        EXPECT_EQ(text(proof), c.text) << c.name;
        auto inner = framework::apply(SubNCollProcessor{}, innermost(c.problem));
        EXPECT_EQ(text(inner), c.text) << c.name << " (innermost)";
        if (proof.kind() != framework::ProofKind::Single) continue;
        EXPECT_EQ(texts(leaf(proof).P), c.pairs) << c.name;
        EXPECT_EQ(texts(leaf(proof).S), c.unhiding) << c.name;
        EXPECT_EQ(texts(leaf(inner).P), c.pairs) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Usable rules

TEST(CSUsableRules, ThreeClosures) {
    struct Case {
        const char* name;
        CSDPProblem problem;
        Texts full, inner;
    };
    const Case cases[] = {
        {"NoPairs", withoutPairs(csPairs("(f 1) (F 1)", "f(x) -> x", "F(x) -> F(f(x))")), {}, {}},
        // Strongly conservative: only rules reached through replacing symbols; h stays hidden in g.
        {"Basic", csPairs("(f 1) (g) (h 1) (F 1)", "f(x) -> g(h(x)) h(x) -> x g(x) -> c", "F(x) -> F(f(x))"),
         {"f(x) -> g(h(x))", "g(x) -> c"}, {"f(x) -> g(h(x))", "g(x) -> c"}},
        // g(x) -> x is not conservative (x is frozen on the left): the general rules, h included.
        {"NotConservative", csPairs("(f 1) (g) (h 1) (F 1)", "f(x) -> g(h(x)) h(x) -> x g(x) -> x", "F(x) -> F(f(x))"),
         {"f(x) -> g(h(x))", "g(x) -> x", "h(x) -> x"}, {"f(x) -> g(h(x))", "g(x) -> x", "h(x) -> x"}},
        // A pair that is not strongly conservative (y both frozen and replacing on the right),
        // linear and conservative: the symbols hidden in the pairs' left-hand sides join in.
        {"ExtendedBasic", csPairs("(f 1) (g) (h 1) (k 1) (F 1 2)", "k(x) -> x h(x) -> x f(x) -> x",
                                  "F(g(k(x)), y) -> F(y, g(y))"),
         {"k(x) -> x"}, {}},
        // A non-left-linear pair skips the extended rules: every symbol of the right-hand sides
        // and the symbols hidden in R's right-hand sides start the closure. The pair is
        // conservative, so the innermost class takes the basic rules.
        {"General", csPairs("(f 1) (g) (h 1) (k 1) (F 1 2)", "k(x) -> g(h(x)) h(x) -> x f(x) -> x",
                            "F(g(x), x) -> F(x, k(x))"),
         {"h(x) -> x", "k(x) -> g(h(x))"}, {"k(x) -> g(h(x))"}},
        // Innermost: f(a) -> g(a) has a redex below its root and is left out.
        {"InnermostRedex", csPairs("(f 1) (g) (a) (F 1 2)", "f(a) -> g(a) a -> b", "F(g(x), x) -> F(x, f(x))"),
         {"a -> b", "f(a) -> g(a)"}, {}},
        // Innermost, not conservative (y migrates): the general closure also leaves it out.
        {"InnermostGeneral", csPairs("(f 1) (g) (a) (F 1 2)", "f(a) -> g(a) a -> b", "F(g(y), x) -> F(y, f(x))"),
         {"a -> b", "f(a) -> g(a)"}, {"a -> b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts(getCSUsableRules(c.problem.P, c.problem.R, c.problem.S)), c.full) << c.name;
        EXPECT_EQ(texts(getICSUsableRules(c.problem.P, c.problem.R, c.problem.S)), c.inner) << c.name;
    }
}

TEST(CSUsableRules, ConservativeFriendly) {
    // The hidden subterm f(x) of g's right-hand side: a renaming of f(y) passes, f(a) unifies with
    // f(y) without being a renaming, f(b) -> ... meets nothing it unifies with in h(c).
    auto p = csPairs("(f 1) (g) (h) (F 1)", "g(x) -> h(f(x)) h(x) -> x", "F(x) -> x",
                     "f(y) -> F(y) f(a) -> F(a) c -> F(c)");
    std::vector<CSRule> rs(getTRSRules(p.R).begin(), getTRSRules(p.R).end());
    Texts got;
    for (const auto& s : getTRSRules(p.S)) got.push_back(isConservativeFriendly(rs, s) ? "yes" : "no");
    EXPECT_EQ(texts(p.S), (Texts{"c -> F(c)", "f(a) -> F(a)", "f(y) -> F(y)"}));
    EXPECT_EQ(got, (Texts{"yes", "no", "yes"}));
}

// ---------------------------------------------------------------------------------------------
// The oracle

using oracle::cmp;
using oracle::Int;
using oracle::Printed;
using oracle::PrintedPoly;
using oracle::Q;
using oracle::readInterpretation;
using Values = std::map<OSVar, Q>;

// What a step claims: strict for the removed elements, weak for the others, and the
// interpretation of each printed symbol weakly monotone in every replacing argument.
struct Claims {
    std::vector<CSRule> strict, weak;
};

// The rules' variables take random natural values, and the values of random ground terms over
// the symbols (all printed) where these include a constant.
void checkClaims(const std::string& proofText, const CSSymbols& monotoneSymbols, const Claims& claims,
                 const std::string& name) {
    Printed interp = readInterpretation(proofText);
    std::mt19937 g(2024);
    const std::vector<OSCSSym> symbols(monotoneSymbols.begin(), monotoneSymbols.end());
    std::vector<OSCSSym> constants;
    for (const auto& f : symbols)
        if (getFArity(f) == 0) constants.push_back(f);
    auto value = [&](int round) {
        if (round % 2 == 0 || constants.empty()) return Q{static_cast<Int>(g() % 10), 1};
        return oracle::evaluate(interp, oracle::randomTerm<CSTerm>(g, symbols, constants, 3), Values{});
    };
    auto check = [&](const CSRule& rule, bool strict) {
        for (int round = 0; round < 40; ++round) {
            Values env;
            for (const auto& x : trs::ruleVars(rule)) env.emplace(x, value(round));
            int c = cmp(oracle::evaluate(interp, rule.left, env), oracle::evaluate(interp, rule.right, env));
            if (strict ? c <= 0 : c < 0) {
                ADD_FAILURE() << name << ": " << support::render(pPrint(rule)) << (strict ? " not strict" : " not weak") << "\n"
                              << proofText;
                return;
            }
        }
    };
    for (const auto& r : claims.strict) check(r, true);
    for (const auto& r : claims.weak) check(r, false);
    // Raising a replacing argument never lowers the value.
    for (const auto& f : monotoneSymbols) {
        const auto it = interp.find(getName(f));
        ASSERT_NE(it, interp.end()) << name << ": " << getName(f) << " not printed";
        const PrintedPoly& p = it->second;
        for (std::int64_t i : getFMu(f))
            for (int round = 0; round < 20; ++round) {
                std::map<std::string, Q> values;
                for (const auto& a : p.args) values[a] = Q{static_cast<Int>(g() % 6), static_cast<Int>(1 + g() % 3)};
                Q low = p.at(values);
                auto& v = values[p.args[static_cast<std::size_t>(i - 1)]];
                v = v + Q{static_cast<Int>(1 + g() % 5), 1};
                EXPECT_GE(cmp(p.at(values), low), 0) << name << ": " << getName(f) << " not monotone in argument " << i;
            }
    }
}

CSSymbols symbolsOf(std::initializer_list<const OSCSTRS*> systems) {
    CSSymbols out;
    for (const auto* s : systems)
        for (const auto& f : getTRSSymbols(*s)) out.insert(f);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reduction triples

struct TripleCase {
    const char* name;
    CSDPProblem problem;
};

// The pairs of context-sensitive systems, as the dependency-pair step builds them.
CSDPProblem pairsOfRules(const std::string& mu, const std::string& rules) {
    std::string text = "(VAR x y z n)(STRATEGY CONTEXTSENSITIVE " + mu + ")(RULES " + rules + ")";
    auto r = tpdb::parseTPDB(text);
    if (const auto* m = std::get_if<MProblem>(&r))
        if (const auto* cs = std::get_if<MCSRewriting>(m)) {
            auto proof = framework::apply(DPProcessor{}, cs->problem);
            if (proof.kind() == framework::ProofKind::Single) return leaf(proof);
        }
    ADD_FAILURE() << "no context-sensitive pairs: " << text;
    return {};
}

std::vector<TripleCase> tripleCases() {
    return {
        {"Addition", pairsOfRules("(plus 1 2) (s 1)", "plus(0, y) -> y plus(s(x), y) -> s(plus(x, y))")},
        {"LazyList", pairsOfRules("(from 1) (cons 1) (s 1) (take 1 2)",
                                  "from(x) -> cons(x, from(s(x))) take(0, x) -> nil take(s(n), cons(x, y)) -> cons(x, take(n, y))")},
        {"Collapsing", pairsOfRules("(f 1) (if 1)", "f(x) -> if(x, c, f(tt)) if(tt, x, y) -> x if(ff, x, y) -> y")},
        {"FrozenSuccessor", pairsOfRules("(minus 1 2) (s) (p 1) (quot 1 2)",
                                         "minus(x, 0) -> x minus(s(x), s(y)) -> minus(p(s(x)), p(s(y))) p(s(x)) -> x "
                                         "quot(0, s(y)) -> 0 quot(s(x), s(y)) -> s(quot(minus(x, y), s(y)))")},
        {"Doubling", pairsOfRules("(d 1) (s 1) (f 1 2)", "d(0) -> 0 d(s(x)) -> s(s(d(x))) f(s(x), y) -> f(x, d(y))")},
    };
}

template <class P>
void checkTriple(const P& in, const RPSettings& s, const std::string& name, int& proved) {
    auto proof = csRPStep(s, false, in);
    if (proof.kind() != framework::ProofKind::Single) return;
    ++proved;
    const auto* info = proof.procInfo().template get<RPProcInfo<P>>();
    ASSERT_NE(info, nullptr) << name;
    auto out = leaf(proof);
    Claims claims;
    bool collapsing = false;
    for (const auto& r : getTRSRules(in.P)) collapsing = collapsing || trs::isCollapsingP(r);
    for (const auto& r : getTRSRules(in.P)) (getTRSRules(out.P).contains(r) ? claims.weak : claims.strict).push_back(r);
    for (const auto& r : getTRSRules(in.S)) {
        if (!getTRSRules(out.S).contains(r)) claims.strict.push_back(r);
        else if (collapsing) claims.weak.push_back(r);
    }
    EXPECT_EQ(claims.strict.size(), 1u) << name;
    claims.weak.insert(claims.weak.end(), info->usableR.begin(), info->usableR.end());
    checkClaims(text(proof), symbolsOf({&in.P, &in.R, &in.S}), claims, name);
}

TEST(CSReductionTriple, PrintedInterpretationsOrientWhatTheyClaim) {
    using I = rp::Interpretation;
    using C = rp::Coefficients;
    const RPSettings settings[] = {
        {I::Linear, C::NoRational, 1, 2}, {I::Linear, C::Rational, 1, 2}, {I::SimpleMixed, C::NoRational, 1, 2}};
    int proved = 0;
    for (const auto& c : tripleCases())
        for (const auto& s : settings) {
            checkTriple(c.problem, s, c.name, proved);
            checkTriple(innermost(c.problem), s, std::string(c.name) + " (innermost)", proved);
        }
    EXPECT_GE(proved, 8);
}

TEST(CSReductionTriple, Texts) {
    // No collapsing pair: S is neither oriented nor changed, but printed and interpreted.
    auto p = csPairs("(plus 1 2) (s) (h 1)", "plus(0, y) -> y plus(s(x), y) -> s(plus(x, y))",
                     "PLUS(s(x), y) -> PLUS(x, y)", "h(x) -> PLUS(x, x)");
    auto proof = csRPStep(linearNatural, false, p);
    // The pair is not conservative (x is frozen on its left), so the general usable rules
    // apply: plus is hidden in a right-hand side. The reader gives the pair symbol a second copy
    // among the rules' symbols, which is interpreted too.
    EXPECT_EQ(text(proof),
              "\n\nReduction Triple Processor:\n-> Pairs:\n PLUS(s(x),y) -> PLUS(x,y)\n-> Rules:\n plus(num0,y) -> y"
              "\n plus(s(x),y) -> s(plus(x,y))\n-> Unhiding rules:\n h(x) -> PLUS(x,x)\n-> Usable rules:\n plus(num0,y) -> y"
              "\n plus(s(x),y) -> s(plus(x,y))\n->Interpretation type:\n Linear\n->Coefficients:\n Natural Numbers"
              "\n->Dimension:\n 1\n->Bound:\n 2\n->Interpretation:\n \n[PLUS](X1,X2) = 2.X1\n[h](X) = 0"
              "\n[plus](X1,X2) = X1 + X2\n[num0] = 0\n[PLUS](X1,X2) = 0\n[fSNonEmpty] = 0\n[s](X) = X + 1");
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    EXPECT_EQ(texts(leaf(proof).P), Texts{});
    EXPECT_EQ(texts(leaf(proof).S), Texts{"h(x) -> PLUS(x,x)"});
    // A collapsing pair: h(x) -> F(h(x)) keeps F(x) -> x from being strict (and is never strict
    // itself), so the unhiding rule k(s(x)) -> F(x) is the element that leaves.
    auto c = csPairs("(c) (F) (h 1) (k 1) (s 1)", "c(x) -> x", "F(x) -> x", "h(x) -> F(h(x)) k(s(x)) -> F(x)");
    auto collapse = csRPStep(linearNatural, false, c);
    ASSERT_EQ(collapse.kind(), framework::ProofKind::Single) << text(collapse);
    EXPECT_EQ(texts(leaf(collapse).P), (Texts{"F(x) -> x"}));
    EXPECT_EQ(texts(leaf(collapse).S), (Texts{"h(x) -> F(h(x))"}));
    // Not minimal: every rule is oriented; the innermost class takes its usable rules anyway.
    auto a = csPairs("(f 1) (g 1) (F 1)", "f(x) -> g(x) g(a) -> f(b)", "F(s(x)) -> F(x)", "", AA);
    auto all = text(csRPStep(linearNatural, false, a));
    EXPECT_NE(all.find("\n-> Usable rules:\n f(x) -> g(x)\n g(a) -> f(b)\n"), std::string::npos) << all;
    auto inn = text(csRPStep(linearNatural, false, innermost(a)));
    EXPECT_NE(inn.find("\n-> Usable rules:\n Empty\n"), std::string::npos) << inn;

    // Nothing to orient, or nothing that can be strict.
    const CSDPProblem failures[] = {
        withoutPairs(csPairs("(f 1) (F 1)", "f(x) -> x", "F(x) -> F(f(x))")),
        csPairs("(f 1) (F 1)", "f(x) -> x", "F(x) -> F(x)"),
    };
    for (const auto& f : failures) {
        EXPECT_EQ(text(csRPStep(linearNatural, false, f)), "\n\nReduction Triple Processor Failed");
        EXPECT_EQ(text(framework::apply(RPProcessor{InterpretationShape::Linear, Coefficients::NoRational, 1, 2, false},
                                        innermost(f))),
                  "\n\nReduction Triple Processor Failed");
    }
}

// A pair too deep to interpret within the size bound gives don't know instead of a solver run.
TEST(CSReductionTriple, DeepTermGivesDontKnow) {
    std::string deep = "x";
    for (int i = 0; i < 400; ++i) deep = "s(" + deep + ")";
    auto p = csPairs("(s 1) (F 1)", "f(x) -> x", "F(" + deep + ") -> F(x)");
    EXPECT_EQ(text(csRPStep(linearNatural, false, p)), "\n\nReduction Triple Processor Failed");
    EXPECT_EQ(text(nrStep(nrTag, csPairs("(s) (F 1 2)", "f(x) -> x", "F(x, " + deep + ") -> F(x, x)"))),
              "\n\nNon-Replacing Projection Processor Failed");
}

// ---------------------------------------------------------------------------------------------
// Non-replacing projections

TEST(CSNonReplacing, ProjectionsAvoidReplacingArguments) {
    auto p = csPairs("(F 1) (G) (H 1 2 3)", "f(x) -> x", "F(x, y) -> G(x, y) H(x, y, z) -> F(x, z)");
    Texts got;
    for (const auto& f : getTRSSymbols(p.P))
        for (const auto& [g, i] : getProjections(f)) got.push_back(getName(g) + std::to_string(i));
    EXPECT_EQ(got, (Texts{"F2", "G1", "G2"}));

    // Over small systems with every replacement map of two binary pair symbols: whatever the
    // step proves, its projection lands on a non-replacing argument, and its interpretation
    // orients the projected pairs as claimed.
    const char* maps[] = {"", "1", "2", "1 2"};
    int proved = 0;
    for (const char* mf : maps)
        for (const char* mg : maps) {
            const std::string mu = std::string("(s 1) (F ") + mf + ") (G " + mg + ")";
            for (const std::string& pairs : {std::string("F(s(x), y) -> G(y, x) G(x, s(y)) -> F(y, x)"),
                                             std::string("F(x, s(y)) -> G(x, y) G(s(x), y) -> F(x, y)")}) {
                auto in = csPairs(mu, "f(x) -> x", pairs);
                auto proof = nrStep(nrTag, in);
                if (proof.kind() != framework::ProofKind::Single) continue;
                ++proved;
                const auto* info = proof.procInfo().get<NRProcInfo<CSDPProblem>>();
                ASSERT_NE(info, nullptr);
                for (const auto& [f, i] : info->prj) {
                    auto rep = getFMu(f);
                    EXPECT_EQ(std::find(rep.begin(), rep.end(), i), rep.end()) << mu << " " << getName(f) << " " << i;
                }
                Claims claims;
                auto out = leaf(proof);
                for (const auto& r : getTRSRules(in.P)) {
                    CSRule q{trs::applyAF(info->prj, r.left), trs::applyAF(info->prj, r.right)};
                    (getTRSRules(out.P).contains(r) ? claims.weak : claims.strict).push_back(q);
                }
                // The projected pairs; the rules are not oriented, so no monotonicity is claimed.
                checkClaims(text(proof), {}, claims, mu);
                EXPECT_EQ(claims.strict.size(), 1u);
            }
        }
    EXPECT_GE(proved, 4);
}

}  // namespace

namespace {

TEST(CSNonReplacing, Texts) {
    // F has the non-replacing positions 1 and 2, G only 2. Under F -> 1, G -> 2 the projected
    // pair x -> y has a variable its left-hand side lacks, so no solver is asked; F -> 2, G -> 2
    // orients s(y) -> y strictly and y -> y weakly. S is printed and interpreted, not oriented
    // (the reader gives the unhiding rules copies of their own of G and of its default constant).
    auto p = csPairs("(F) (G 1) (s 1) (h 1)", "h(x) -> x", "F(x, s(y)) -> G(x, y) G(x, y) -> F(x, y)", "h(x) -> G(x, x)");
    auto proof = nrStep(nrTag, p);
    EXPECT_EQ(text(proof),
              "\n\nNon-Replacing Projection Processor:\n-> Pairs:\n F(x,s(y)) -> G(x,y)\n G(x,y) -> F(x,y)"
              "\n-> Rules:\n h(x) -> x\n-> Unhiding rules:\n h(x) -> G(x,x)\n->Projection:\n pi(F) = 2\n pi(G) = 2"
              "\n->Interpretation type:\n Linear\n->Coefficients:\n Natural Numbers\n->Dimension:\n 1\n->Bound:\n 2"
              "\n->Interpretation:\n \n[F](X1,X2) = 0\n[G](X1,X2) = 0\n[h](X) = 0\n[G](X1,X2) = 0\n[fSNonEmpty] = 0"
              "\n[s](X) = X + 2");
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    EXPECT_EQ(texts(leaf(proof).P), Texts{"G(x,y) -> F(x,y)"});
    EXPECT_EQ(texts(leaf(proof).S), Texts{"h(x) -> G(x,x)"});
    EXPECT_EQ(texts(leaf(proof).R), Texts{"h(x) -> x"});
    auto inner = framework::apply(nrTag, innermost(p));
    EXPECT_EQ(text(inner), text(proof));

    const std::string failed = "\n\nNon-Replacing Projection Processor Failed";
    const CSDPProblem failures[] = {
        withoutPairs(p),
        csPairs("(F) (s 1)", "h(x) -> x", "F(s(x)) -> A"),                 // A constant root symbol.
        csPairs("(F 1) (G) (s 1)", "h(x) -> x", "F(s(x)) -> G(x)"),        // Every argument of F replacing.
        csPairs("(F) (s 1)", "h(x) -> x", "F(x) -> F(x)"),                 // Nothing strict.
        csPairs("(F) (s 1)", "h(x) -> x", "F(x) -> F(s(x))"),              // Upwards.
    };
    for (const auto& f : failures) {
        EXPECT_EQ(text(nrStep(nrTag, f)), failed) << texts(f.P).size();
        EXPECT_EQ(text(framework::apply(nrTag, innermost(f))), failed);
    }
}

TEST(CSNonReplacing, TagAndSettings) {
    EXPECT_EQ(support::show(nrTag), "NRProcessor {interpretation = Linear, coefficients = NoRational, dimension = 1, maxbound = 2}");
    EXPECT_EQ(linnatnrProc(2, 3), (NRProcessor{InterpretationShape::Linear, Coefficients::NoRational, 2, 3}));
}

}  // namespace
