// The polynomial reduction-pair processor through the real tarvik: which pair leaves, which
// rules are oriented, the proof texts, and every printed interpretation checked against the
// pairs and rules it claims to orient on random ground instances (an oracle of its own:
// the printed text is read back and evaluated with exact fractions); for systems with
// associative or commutative symbols also against the axioms it claims to respect.

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>

#include "DPFixture.hpp"
#include "InterpretationOracle.hpp"
#include "corvane/Framework/Processor/DPProcessor/AvC.hpp"
#include "corvane/Framework/Processor/RPProcessor/AvC.hpp"
#include "corvane/Framework/Processor/RPProcessor/RPProcessor.hpp"
#include "corvane/Interface/Driver.hpp"

namespace corvane {
namespace {

using dptest::AA;
using dptest::build;
using dptest::MM;

// ---------------------------------------------------------------------------------------------
// The oracle: the printed interpretation read back and evaluated with exact fractions

using oracle::cmp;
using oracle::Q;
using oracle::readInterpretation;

// The value of a ground term.
template <class T>
Q evaluate(const oracle::Printed& interp, const T& t) {
    return oracle::evaluate(interp, t, std::map<OSVar, Q>{});
}

template <class F>
trs::Term<F, OSVar> randomTerm(std::mt19937& g, const std::vector<F>& symbols, const std::vector<F>& constants, int depth) {
    return oracle::randomTerm<trs::Term<F, OSVar>>(g, symbols, constants, depth);
}

// Every printed interpretation of an RP step orients the removed pair strictly and the other
// pairs and the printed weak rules weakly, on random ground instances.
void checkOrientation(const DPProblem& in, const framework::Proof<DPProblem>& proof, const std::string& name) {
    std::string text = dptest::render(proof.procInfo().pretty());
    auto interp = readInterpretation(text);
    const auto* info = proof.procInfo().get<RPProcInfo<DPProblem>>();
    ASSERT_NE(info, nullptr) << name;
    std::set<PRule> left = getTRSRules(framework::children(proof).front().leaf().P);
    std::vector<OSSym> symbols, constants;
    for (const auto& f : getTRSSymbols(in.R)) {
        symbols.push_back(f);
        if (getFArity(f) == 0) constants.push_back(f);
    }
    for (const auto& f : getTRSSymbols(in.P))
        if (getFArity(f) == 0) constants.push_back(f);
    ASSERT_FALSE(constants.empty()) << name;
    std::mt19937 g(12345);
    auto check = [&](const PRule& rule, bool strict) {
        for (int round = 0; round < 40; ++round) {
            trs::Substitution<OSSym, OSVar> sigma;
            for (const auto& x : trs::ruleVars(rule)) sigma.unSubst.emplace(x, randomTerm(g, symbols, constants, 3));
            Q l = evaluate(interp, trs::applySigma(sigma, rule.left));
            Q r = evaluate(interp, trs::applySigma(sigma, rule.right));
            int c = cmp(l, r);
            EXPECT_TRUE(strict ? c > 0 : c >= 0) << name << ": " << dptest::render(pPrint(rule)) << "\n" << text;
            if (strict ? c <= 0 : c < 0) return;
        }
    };
    for (const auto& pair : getTRSRules(in.P)) check(pair, !left.contains(pair));
    for (const auto& rule : info->usableR) check(rule, false);
}

const RPSettings linearNatural{rp::Interpretation::Linear, rp::Coefficients::NoRational, 1, 2};

TEST(RPProcessor, PrintedInterpretationsOrientWhatTheyClaim) {
    using I = rp::Interpretation;
    using C = rp::Coefficients;
    const RPSettings settings[] = {
        {I::Linear, C::NoRational, 1, 2}, {I::Linear, C::Rational, 1, 2},      {I::Linear, C::Rational, 1, 4},
        {I::SimpleMixed, C::NoRational, 1, 2}, {I::SimpleMixed, C::Rational, 1, 2},
    };
    struct Case {
        std::string_view name;
        std::vector<std::string> rules, pairs;
        PScheme scheme;
    };
    const Case cases[] = {
        {"addition", {"plus(0, y) -> y", "plus(s(x), y) -> s(plus(x, y))"}, {"PLUS(s(x), y) -> PLUS(x, y)"}, MM},
        {"division by subtraction",
         {"minus(x, 0) -> x", "minus(s(x), s(y)) -> minus(x, y)", "quot(0, s(y)) -> 0",
          "quot(s(x), s(y)) -> s(quot(minus(x, y), s(y)))"},
         {"QUOT(s(x), s(y)) -> QUOT(minus(x, y), s(y))"},
         MM},
        {"all rules when not minimal", {"f(x) -> g(x)", "g(a) -> f(b)"}, {"F(s(x)) -> F(g(x))"}, AA},
        {"doubling", {"d(0) -> 0", "d(s(x)) -> s(s(d(x)))"}, {"F(s(x), y) -> F(x, d(y))", "F(x, s(y)) -> F(x, y)"}, MM},
    };
    int proved = 0;
    for (const auto& c : cases)
        for (const auto& s : settings) {
            auto b = build(c.rules, c.pairs);
            DPProblem in{c.scheme, b.r, b.p};
            auto proof = rpStep(s, false, in);
            if (proof.kind() != framework::ProofKind::Single) continue;
            ++proved;
            checkOrientation(in, proof, std::string(c.name));
        }
    // A setting that proves nothing checks nothing; all 20 prove their case now.
    EXPECT_GE(proved, 16) << "cases of 20 checked";
}

TEST(RPProcessor, Texts) {
    auto plus = build({"plus(0, y) -> y", "plus(s(x), y) -> s(plus(x, y))"}, {"PLUS(s(x), y) -> PLUS(x, y)"});
    const std::string head =
        "\n-> Pairs:\n PLUS(s(x),y) -> PLUS(x,y)\n-> Rules:\n plus(0,y) -> y\n plus(s(x),y) -> s(plus(x,y))";
    // The symbol plus occurs in no usable rule and is interpreted all the same.
    EXPECT_EQ(dptest::render(rpStep(linearNatural, false, DPProblem{MM, plus.r, plus.p}).procInfo().pretty()),
              "\n\nReduction Pair Processor:" + head +
                  "\n-> Usable rules:\n Empty\n->Interpretation type:\n Linear\n->Coefficients:\n Natural Numbers"
                  "\n->Dimension:\n 1\n->Bound:\n 2\n->Interpretation:\n \n[0] = 0\n[PLUS](X1,X2) = 2.X1\n[plus](X1,X2) = 0"
                  "\n[s](X) = 2.X + 2");
    // Not minimal: all rules are oriented; the innermost class uses its usable rules whatever
    // the scheme, and the order-sorted class names them applicable.
    auto all = dptest::render(rpStep(linearNatural, false, DPProblem{AA, plus.r, plus.p}).procInfo().pretty());
    EXPECT_NE(all.find("\n-> Usable rules:\n plus(0,y) -> y\n plus(s(x),y) -> s(plus(x,y))\n"), std::string::npos) << all;
    auto inn = dptest::render(rpStep(linearNatural, false, IDPProblem{AA, plus.r, plus.p}).procInfo().pretty());
    EXPECT_EQ(inn.substr(0, 60), ("\n\nReduction Pairs Processor:" + head).substr(0, 60));
    EXPECT_NE(inn.find("\n-> Usable rules:\n Empty\n"), std::string::npos) << inn;
    auto os = dptest::render(rpStep(linearNatural, false, OSDPProblem{MM, plus.r, plus.p}).procInfo().pretty());
    EXPECT_NE(os.find("\n\nReduction Pairs Processor:\n"), std::string::npos) << os;
    EXPECT_NE(os.find("\n-> Applicable rules:\n plus(0,y) -> y\n plus(s(x),y) -> s(plus(x,y))\n"), std::string::npos) << os;

    struct Failure {
        std::string_view name;
        std::vector<std::string> rules, pairs;
    };
    const Failure failures[] = {
        {"no pairs", {"a -> b"}, {}},
        {"a loop", {"a -> b"}, {"F(x) -> F(x)"}},
        {"rules that cannot be oriented", {"g(x) -> s(s(x))"}, {"F(s(x)) -> F(g(x))"}},
    };
    for (const auto& f : failures) {
        auto b = build(f.rules, f.pairs);
        EXPECT_EQ(dptest::render(rpStep(linearNatural, false, DPProblem{AA, b.r, b.p}).procInfo().pretty()),
                  "\n\nReduction Pair Processor Failed")
            << f.name;
        EXPECT_EQ(dptest::render(rpStep(linearNatural, false, IDPProblem{AA, b.r, b.p}).procInfo().pretty()),
                  "\n\nReduction Pairs Processor Failed")
            << f.name;
    }
}

TEST(RPProcessor, RemovesTheFirstPairThatCanBeStrict) {
    // A(x) -> A(x) sorts first and can only be weak; B(s(x)) -> B(x) is strict and leaves; the
    // third is never tried.
    auto b = build({"a -> b"}, {"A(x) -> A(x)", "B(s(x)) -> B(x)", "C(s(x)) -> C(x)"});
    auto proof = rpStep(linearNatural, false, DPProblem{MM, b.r, b.p});
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    EXPECT_EQ(dptest::ruleTexts(framework::children(proof).front().leaf().P),
              (std::vector<std::string>{"A(x) -> A(x)", "C(s(x)) -> C(x)"}));
    // All at once: every pair strict, none left.
    auto c = build({"a -> b"}, {"F(s(x)) -> G(x)", "G(s(x)) -> F(x)"});
    auto web = rpStep(linearNatural, true, DPProblem{MM, c.r, c.p});
    ASSERT_EQ(web.kind(), framework::ProofKind::Single);
    EXPECT_TRUE(getTRSRules(framework::children(web).front().leaf().P).empty());
    EXPECT_EQ(rpStep(linearNatural, true, DPProblem{MM, b.r, b.p}).kind(), framework::ProofKind::DontKnow);
}

// What building the polynomial of a term took: every coefficient monomial with its factors
// (coefficient variables and term variables, at least one), summed over the monomials and
// matrix entries.
std::uint64_t builtSize(const rp::Polynomial& p);
std::uint64_t builtSize(const rp::Coef& c, std::uint64_t vars) {
    switch (c.kind()) {
    case rp::Coef::Kind::X: {
        std::uint64_t n = 0;
        for (const auto& m : c.poly().monomials) n += builtSize(m.coef(), vars + m.vars.size());
        return n;
    }
    case rp::Coef::Kind::Mx: {
        std::uint64_t n = 0;
        const auto& mx = c.matrix();
        for (std::int64_t i = 1; i <= mx.rows(); ++i)
            for (std::int64_t j = 1; j <= mx.columns(); ++j) n += builtSize(mx.at(i, j), vars);
        return n;
    }
    default: return std::max<std::uint64_t>(1, vars);
    }
}
std::uint64_t builtSize(const rp::Polynomial& p) {
    std::uint64_t n = 0;
    for (const auto& m : p.monomials) n += builtSize(m.coef(), m.vars.size());
    return n;
}

// The cost bound is an upper bound of what the interpretation really builds, for every shape
// (an interpretation may merge monomials, never more); the step gives its
// don't-know on a pair beyond the bound (this one is oriented by [F](X) = X, [s](X) = X + 1
// when it is short enough).
TEST(RPProcessor, InterpretationCostBoundsTheBuiltPolynomial) {
    auto chain = [](int depth, const std::string& inner) {
        std::string t = inner;
        for (int i = 0; i < depth; ++i) t = "s(" + t + ")";
        return t;
    };
    auto b = build({"f(x, y) -> g(s(x))", "h -> a"},
                   {"F(" + chain(3, "x") + ") -> F(f(g(x), f(y, h)))", "F(f(s(s(x)), g(f(x, y)))) -> " + chain(2, "a")});
    std::set<OSSym> symbols = getTRSSymbols(b.r);
    for (const auto& f : getTRSSymbols(b.p)) symbols.insert(f);
    const std::pair<rp::Interpretation, std::int64_t> shapes[] = {{rp::Interpretation::Linear, 1},
                                                                  {rp::Interpretation::Linear, 2},
                                                                  {rp::Interpretation::Simple, 1},
                                                                  {rp::Interpretation::SimpleMixed, 1},
                                                                  {rp::Interpretation::Arbitrary, 1}};
    // The sides, and random ground terms besides.
    std::vector<PTerm> terms;
    for (const auto* system : {&b.r, &b.p})
        for (const auto& rule : getTRSRules(*system)) terms.insert(terms.end(), {rule.left, rule.right});
    std::vector<OSSym> all(symbols.begin(), symbols.end()), constants{b.sig.symbol("a"), b.sig.symbol("h")};
    std::mt19937 g(7);
    for (int i = 0; i < 40; ++i) terms.push_back(randomTerm(g, all, constants, 4));
    int checked = 0;
    for (const auto& [shape, dimension] : shapes) {
        auto sig = rp::polyIntSig(dimension, shape, symbols);
        ASSERT_TRUE(sig);
        for (const auto& t : terms) {
            // Beyond the limit the count stops: the step builds nothing then.
            std::uint64_t cost = interpretationCost(dimension, *sig, t);
            if (cost > maxInterpretationCost) continue;
            ++checked;
            EXPECT_GE(cost, builtSize(rp::termToPoly(dimension, *sig, t)))
                << dptest::render(pPrint(t)) << " shape " << static_cast<int>(shape) << " dimension " << dimension;
        }
    }
    EXPECT_GE(checked, 100);

    const std::string longChain = chain(400, "x");
    auto shortPair = build({"a -> b"}, {"F(" + chain(40, "x") + ") -> F(x)"});
    auto longPair = build({"a -> b"}, {"F(" + longChain + ") -> F(x)"});
    EXPECT_EQ(rpStep(linearNatural, false, DPProblem{MM, shortPair.r, shortPair.p}).kind(), framework::ProofKind::Single);
    EXPECT_EQ(dptest::render(rpStep(linearNatural, false, DPProblem{MM, longPair.r, longPair.p}).procInfo().pretty()),
              "\n\nReduction Pair Processor Failed");
}

// ---------------------------------------------------------------------------------------------
// Systems with associative or commutative symbols

AvCDPProblem avcPairs(std::string_view text) {
    auto r = cli::readTPDBText(text);
    EXPECT_FALSE(std::holds_alternative<support::parse::ParseError>(r)) << text;
    return avcDependencyPairs(std::get<MAvCRewriting>(std::get<cli::ReadProblem>(r).problem).problem);
}

// Every printed interpretation of a step orients the removed pair or S-rule strictly, the other
// pairs and S-rules and the printed usable rules weakly, and gives both sides of every marked
// axiom and every printed usable equation equal values (so associativity and commutativity
// instances of the attributed symbols evaluate alike), on random ground instances.
void checkAvCOrientation(const AvCDPProblem& in, const framework::Proof<AvCDPProblem>& proof, const std::string& name) {
    std::string text = dptest::render(proof.procInfo().pretty());
    auto interp = readInterpretation(text);
    const auto* info = proof.procInfo().get<AvCRPProcInfo<AvCDPProblem>>();
    ASSERT_NE(info, nullptr) << name;
    const AvCDPProblem& out = framework::children(proof).front().leaf();
    std::vector<OSAvCSym> symbols, constants;
    for (const auto* s : {&in.R, &in.P, &in.F.axioms, &in.E.axioms, &in.SPrime})
        for (const auto& f : getTRSSymbols(*s)) {
            if (std::find(symbols.begin(), symbols.end(), f) != symbols.end()) continue;
            symbols.push_back(f);
            if (getFArity(f) == 0) constants.push_back(f);
        }
    ASSERT_FALSE(constants.empty()) << name;
    std::mt19937 g(4321);
    enum class Want { Strict, Weak, Equal };
    auto check = [&](const ARule& rule, Want want) {
        for (int round = 0; round < 40; ++round) {
            trs::Substitution<OSAvCSym, OSVar> sigma;
            for (const auto& x : trs::ruleVars(rule)) sigma.unSubst.emplace(x, randomTerm(g, symbols, constants, 3));
            int c = cmp(evaluate(interp, trs::applySigma(sigma, rule.left)), evaluate(interp, trs::applySigma(sigma, rule.right)));
            bool ok = want == Want::Strict ? c > 0 : want == Want::Weak ? c >= 0 : c == 0;
            EXPECT_TRUE(ok) << name << ": " << dptest::render(pPrint(rule)) << "\n" << text;
            if (!ok) return;
        }
    };
    for (const auto* s : {&in.P, &in.SPrime}) {
        const ARules& left = getTRSRules(s == &in.P ? out.P : out.SPrime);
        for (const auto& rule : getTRSRules(*s)) check(rule, left.contains(rule) ? Want::Weak : Want::Strict);
    }
    for (const auto& rule : info->usableR) check(rule, Want::Weak);
    for (const auto& rule : getTRSRules(in.F.axioms)) check(rule, Want::Equal);
    for (const auto& rule : info->usableE) check(rule, Want::Equal);
}

TEST(RPProcessor, AvCInterpretationsRespectTheAxioms) {
    using I = rp::Interpretation;
    using C = rp::Coefficients;
    const RPSettings settings[] = {
        {I::Linear, C::NoRational, 1, 2}, {I::SimpleMixed, C::NoRational, 1, 1}, {I::Linear, C::Rational, 1, 3},
        {I::SimpleMixed, C::Rational, 1, 3},
    };
    const char* cases[] = {
        "(VAR x y)(THEORY (AC plus))(RULES plus(x,0) -> x plus(x,s(y)) -> s(plus(x,y)))",
        "(VAR x y)(THEORY (AC plus) (AC times))(RULES plus(x,0) -> x plus(x,s(y)) -> s(plus(x,y)) times(x,0) -> 0 "
        "times(x,s(y)) -> plus(times(x,y),x))",
        "(VAR x y)(THEORY (C max))(RULES max(0,x) -> x max(s(x),s(y)) -> s(max(x,y)) f(s(x),y) -> f(x,max(x,y)))",
        "(VAR x y)(THEORY (A app))(RULES app(nil,x) -> x rev(nil) -> nil rev(cons(x,y)) -> app(rev(y),cons(x,nil)))",
    };
    int proved = 0;
    for (const auto* c : cases)
        for (const auto& s : settings) {
            AvCDPProblem in = avcPairs(c);
            auto proof = avcRPStep(s, false, in);
            if (proof.kind() != framework::ProofKind::Single) continue;
            ++proved;
            checkAvCOrientation(in, proof, c);
        }
    EXPECT_GE(proved, 4);
}

TEST(RPProcessor, AvCUsableEquationsAndTexts) {
    // times is commutative but occurs in no usable rule and in no pair: its equation is not
    // usable (the marked axioms always are); plus occurs in the pairs of the extension rule.
    AvCDPProblem p = avcPairs("(VAR x y)(THEORY (C times) (AC plus))(RULES plus(x,s(y)) -> s(plus(x,y)) times(x,a) -> a)");
    auto [rules, equations] = avcUsable(p);
    std::vector<std::string> eqs, rs;
    for (const auto& e : equations) eqs.push_back(dptest::render(pPrint(trs::fromRuleToEq(e))));
    for (const auto& r : rules) rs.push_back(dptest::render(pPrint(r)));
    EXPECT_EQ(eqs, (std::vector<std::string>{"plus(plus(x3,x4),x5) = plus(x3,plus(x4,x5))", "plus(x3,x4) = plus(x4,x3)"}));
    EXPECT_EQ(rs, (std::vector<std::string>{"plus(x,s(y)) -> s(plus(x,y))"}));
    auto proof = avcRPStep(linearNatural, false, p);
    ASSERT_EQ(proof.kind(), framework::ProofKind::Single);
    const std::string text = dptest::render(proof.procInfo().pretty());
    EXPECT_EQ(text.rfind("\n\nReduction Pairs Processor:\n-> FAxioms:\n ", 0), 0u) << text;
    for (const char* label : {"\n-> Pairs:\n ", "\n-> EAxioms:\n ", "\n-> Usable Equations:\n plus(plus(x3,x4),x5) = ",
                              "\n-> Rules:\n ", "\n-> Usable Rules:\n plus(x,s(y)) -> s(plus(x,y))\n-> SRules:", "\n-> SRules:\n ", "\n->Interpretation:\n "})
        EXPECT_NE(text.find(label), std::string::npos) << label << "\n" << text;
    // One candidate of the pairs and S-rules leaves.
    const AvCDPProblem& out = framework::children(proof).front().leaf();
    EXPECT_EQ(getTRSRules(out.P).size() + getTRSRules(out.SPrime).size() + 1,
              getTRSRules(p.P).size() + getTRSRules(p.SPrime).size());

    AvCDPProblem none = avcPairs("(THEORY (C f))(RULES f(a,b) -> b)");
    EXPECT_EQ(dptest::render(avcRPStep(linearNatural, false, none).procInfo().pretty()), "\n\nReduction Pairs Processor Failed");
    // A loop cannot be oriented.
    AvCDPProblem loop = avcPairs("(VAR x)(THEORY (C g))(RULES f(x) -> f(x))");
    EXPECT_EQ(avcRPStep(linearNatural, false, loop).kind(), framework::ProofKind::DontKnow);
}

// The named tags: shape and coefficients by name, then the web flag, the dimension and the bound.
TEST(RPProcessor, NamedTags) {
    using enum InterpretationShape;
    using enum Coefficients;
    struct Case { const char* name; RPProcessor got, expected; };
    const Case cases[] = {
        {"linnat", linnatrpProc(false, 1, 2), RPProcessor{Linear, NoRational, 1, 2, false}},
        {"linint", linintrpProc(true, 2, 3), RPProcessor{Linear, Integer, 2, 3, true}},
        {"linrat", linratrpProc(false, 1, 4), RPProcessor{Linear, Rational, 1, 4, false}},
        {"smnat", smnatrpProc(false, 1, 1), RPProcessor{SimpleMixed, NoRational, 1, 1, false}},
        {"smrat", smratrpProc(true, 1, 3), RPProcessor{SimpleMixed, Rational, 1, 3, true}},
        {"arb", arbrpProc(false, 2, 1), RPProcessor{Arbitrary, NoRational, 2, 1, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(RPProcessor, AttemptsRunInOrderUpToTheFirstSuccess) {
    std::vector<int> ran;
    auto attempt = [&](int k, bool ok) {
        return RPAttempt<int>{[&ran, k, ok]() -> std::optional<RPModel> {
                                ran.push_back(k);
                                if (!ok) return std::nullopt;
                                return RPModel{};
                            },
                            k};
    };
    using Attempts = std::vector<RPAttempt<int>>;
    auto found = getSolution(Attempts{attempt(1, false), attempt(2, true), attempt(3, true)});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(getSolution(Attempts{}));
    EXPECT_FALSE(getSolution(Attempts{attempt(4, false)}));
}

TEST(RPProcessor, ShowPolyInt) {
    dptest::Signature sig({"f(x, y) -> a"});
    std::vector<OSSym> symbols{sig.symbol("a"), sig.symbol("f")};
    auto interpretation = rp::polyIntSig(1, rp::Interpretation::Linear, std::set<OSSym>(symbols.begin(), symbols.end()));
    ASSERT_TRUE(interpretation);
    auto solved = rp::solToPolyInt(symbols, {}, *interpretation);
    EXPECT_EQ(dptest::render(showPolyInt(symbols, solved)), "\n[a] = 0\n[f](X1,X2) = 0");
    std::vector<OSSym> more{sig.symbol("a")};
    rp::InterpretationMap<OSSym> none;
    EXPECT_EQ(dptest::fatalMessage([&] { showPolyInt(more, none); }),
              "Error (RPProcessor): Function symbol a cannot be shown.");
}

}  // namespace
}  // namespace corvane
