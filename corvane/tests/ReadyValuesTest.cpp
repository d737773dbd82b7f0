// The ready values the plans name (sccProc, infProc2, linnatnrProc(d, b), ...) and the tags the
// reduction-pair shorthands build (linnatrpProc(web, d, b), ...) are strategies: each, taken as a
// strategy and applied to a problem it serves, gives the tree of apply with its tag, node for
// node down to the open leaves. The polynomial steps (the reduction-pair shorthands, linnatnrProc)
// run tarvik: their cases are a test of their own, and check the root too, so that a solver that
// did not run cannot pass for one that failed alike both ways.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "corvane/Parser/TPDB/Parser.hpp"
#include "corvane/Plans/Strategies.hpp"
#include "framework/IdProcessor.hpp"
#include "framework/Pretty.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"

namespace {

using namespace corvane;

// The whole tree: each node's kind with the texts of its step record and problem (or the open
// leaf's problem), then its children (alternatives of a Search included) in order.
template <class L>
std::string describe(const framework::Proof<L>& p) {
    using framework::ProofKind;
    std::string out = "(" + std::to_string(static_cast<int>(p.kind()));
    switch (p.kind()) {
        case ProofKind::Open: out += " " + support::render(pPrint(p.leaf())); break;
        case ProofKind::And:
        case ProofKind::Single:
        case ProofKind::Success:
        case ProofKind::Refuted:
        case ProofKind::DontKnow:
            out += " " + support::render(pPrint(p.procInfo())) + " @ " + support::render(pPrint(p.problem()));
            break;
        default: break;
    }
    for (const auto& c : framework::children(p)) out += " " + describe(c);
    return out + ")";
}

// The problem of alternative M that the TPDB reader makes of the text.
template <class M>
auto problemOf(std::string_view text) {
    auto r = tpdb::readTPDB(text);
    if (auto* e = std::get_if<support::parse::ParseError>(&r)) throw std::runtime_error(e->show());
    return std::get<M>(std::get<tpdb::TPDBProblem>(std::move(r)).problem).problem;
}

// The first problem that the dependency-pair step makes of the rules, as the plans make it.
template <class R>
auto pairsFrom(const R& rules) {
    auto kids = framework::children(framework::apply(DPProcessor{}, rules));
    if (kids.empty() || !kids.front().isOpen()) throw std::runtime_error("no pairs");
    return kids.front().leaf();
}
template <class M>
auto pairsOf(std::string_view text) {
    return pairsFrom(problemOf<M>(text));
}

struct Trees {
    std::string ready, applied;
    std::string root;                  // The ready value's root kind, or the fatal error it raised.
};

// The tree that run gives and its root's kind, or the text of the fatal error it raises as both.
template <class Run>
std::pair<std::string, std::string> treeOf(Run run) {
    static constexpr const char* kinds[] = {"Open", "And", "Single", "Success", "Refuted",
                                            "DontKnow", "Search", "MAnd", "MDone"};
    try {
        auto tree = run();
        return {describe(tree), kinds[static_cast<int>(tree.kind())]};
    } catch (const support::FatalError& e) {
        return {e.what(), e.what()};
    }
}

struct Case {
    std::string name;
    std::function<Trees()> run;
};

// The ready value as a strategy on the problem made, and apply with the tag written out, on the
// same problem.
template <class Ready, class Tag, class Make>
Case readyCase(std::string name, Make make, Ready ready, Tag tag) {
    return {std::move(name), [make, ready, tag] {
                auto p = make();
                using P = decltype(p);
                framework::Strategy<P, framework::ProcessorOutput<Tag, P>> strategy = ready;
                auto [readyTree, root] = treeOf([&] { return strategy(p); });
                return Trees{readyTree, treeOf([&] { return framework::apply(tag, p); }).first, root};
            }};
}

// The pairs of rules that loop (k), decrease in a subterm (f), pass through one another (g, h)
// and rewrite below the root (p, d).
const auto dp = [] {
    return pairsOf<MRewriting>(
        "(VAR x y)(RULES f(s(x)) -> f(x) g(x) -> h(x) h(s(x)) -> g(x) k(x) -> k(x) p(x) -> p(d(x)) d(s(x)) -> x)");
};
// Context-sensitive pairs: one that decreases in a frozen argument, one collapsing pair, and an
// unhiding rule.
const auto csdp = [] {
    return problemOf<MCSTermProblem>(
        "(VAR x y)(STRATEGY CONTEXTSENSITIVE (f 1) (G 1) (F 1))(RULES f(s(x)) -> f(x))"
        "(PAIRS F(x, s(y)) -> F(x, y) G(x, y) -> y)(UNHRULES n(x) -> x)");
};
// Conditional pairs: a right side that narrows, a condition to narrow or unify.
const auto cdp = [] {
    return problemOf<MCTermProblem>(
        "(VAR x y)(RULES f(a) -> b g(x) -> x | x -> a)"
        "(PAIRS F(x) -> F(f(x)) | x -> a G(x) -> G(y) | f(x) -> y)(QPAIRS F(x) -> H(x))");
};
const auto ctrs = [] { return problemOf<MCRewriting>("(VAR x y)(RULES f(x) -> y | x -> y g(x) -> x | x -> a)"); };

TEST(ReadyValues, GiveTheTreeOfApplyWithTheirTag) {
    const Case cases[] = {
        readyCase("basicProc", dp, basicProc, BasicProcessor{}),
        readyCase("infProc", dp, infProc, BasicProcessor{}),
        readyCase("infProc2", dp, infProc2, InfProcessor{}),
        readyCase("sccProc", dp, sccProc, SCCProcessor{}),
        readyCase("subNCollProc", dp, subNCollProc, SubNCollProcessor{}),
        readyCase("instProc", dp, instProc, InstProcessor{}),
        readyCase("fwdInstProc", dp, fwdInstProc, FwdInstProcessor{}),
        readyCase("narrProc", dp, narrProc, NarrProcessor{}),
        readyCase("uProc", csdp, uProc, UProcessor{}),
        readyCase("validctrsProc", ctrs, validctrsProc, ValidCTRSProcessor{}),
        readyCase("shiftdpProc", cdp, shiftdpProc, ShiftDPProcessor{}),
        readyCase("ohltranProc", cdp, ohltranProc, OhlTranProcessor{}),
        readyCase("simpunifcProc", cdp, simpunifcProc, SimpUnifCProcessor{}),
        readyCase("cnarrProc", cdp, cnarrProc, CNarrProcessor{}),
        readyCase("cnarrqProc", cdp, cnarrqProc, CNarrQProcessor{}),
        readyCase("condnarrProc", cdp, condnarrProc, CondNarrProcessor{}),
        readyCase("simpcondnarrProc", cdp, simpcondnarrProc, SimpCondNarrProcessor{}),
        readyCase("idProc", dp, [](const DPProblem& p) { return framework::idProc(p); },
                                framework::IdProcessor{}),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trees t = c.run();
        EXPECT_EQ(t.ready, t.applied);
    }
}

// Pairs for the reduction pairs of the other classes: one that decreases in its first argument
// with a usable rule, one in its second; innermost, order-sorted, and with a commutative symbol.
const auto idp = [] {
    return problemOf<MITermProblem>(
        "(VAR x y)(RULES p(s(x)) -> x)(PAIRS F(s(x), y) -> F(x, p(y)) G(x, s(y)) -> G(x, y))(STRATEGY INNERMOST)");
};
const auto osdp = [] {
    auto r = problemOf<MRewriting>("(VAR x y)(RULES f(s(x), y) -> f(x, p(y)) p(s(x)) -> x)");
    return pairsFrom(OSRewProblem{r.scheme, r.R});
};
const auto icsdp = [] {
    return problemOf<MICSTermProblem>(
        "(VAR x y)(STRATEGY CONTEXTSENSITIVE (f 1) (G 1) (F 1))(STRATEGY INNERMOST)(RULES f(s(x)) -> f(x))"
        "(PAIRS F(x, s(y)) -> F(x, y) G(x, y) -> y)(UNHRULES n(x) -> x)");
};
const auto avcdp = [] {
    return pairsFrom(problemOf<MAvCRewriting>("(VAR x y)(THEORY (C c))(RULES f(c(s(x), y)) -> f(c(x, y)))"));
};

// The six reduction-pair shorthands, each the tag of its shape and coefficients with the web flag,
// dimension and bound it is given, on every class the tag serves, and linnatnrProc on both of
// its classes: one pair leaves (a Single with the solved interpretation), all at once with web,
// or the step fails where a pair loops. Integer coefficients, for which tarvik takes no domain,
// end the run with the same error both ways.
TEST(ReadyValues, PolynomialShorthandsGiveTheTreeOfApply) {
    using enum InterpretationShape;
    using enum Coefficients;
    struct RPCase {
        Case c;
        std::string root;
    };
    const RPCase cases[] = {
        {readyCase("linnatrpProc", dp, linnatrpProc(false, 1, 2), RPProcessor{Linear, NoRational, 1, 2, false}),
         "Single"},
        {readyCase("linintrpProc", dp, linintrpProc(false, 1, 2), RPProcessor{Linear, Integer, 1, 2, false}),
         "Error (Solver.CORVANESolverSMTExt): integer coefficients have no domain for tarvik"},
        {readyCase("linratrpProc", dp, linratrpProc(false, 1, 4), RPProcessor{Linear, Rational, 1, 4, false}),
         "Single"},
        {readyCase("smnatrpProc", dp, smnatrpProc(false, 1, 2), RPProcessor{SimpleMixed, NoRational, 1, 2, false}),
         "Single"},
        {readyCase("smratrpProc", dp, smratrpProc(false, 1, 2), RPProcessor{SimpleMixed, Rational, 1, 2, false}),
         "Single"},
        {readyCase("arbrpProc", dp, arbrpProc(false, 1, 2), RPProcessor{Arbitrary, NoRational, 1, 2, false}),
         "Single"},
        {readyCase("linnatrpProc web, looping pair", dp, linnatrpProc(true, 1, 2),
                   RPProcessor{Linear, NoRational, 1, 2, true}),
         "DontKnow"},
        {readyCase("linnatrpProc web, innermost", idp, linnatrpProc(true, 1, 2),
                   RPProcessor{Linear, NoRational, 1, 2, true}),
         "Single"},
        {readyCase("linratrpProc, order-sorted", osdp, linratrpProc(false, 1, 2), RPProcessor{Linear, Rational, 1, 2, false}),
         "Single"},
        {readyCase("linnatrpProc, context-sensitive", csdp, linnatrpProc(false, 1, 2),
                   RPProcessor{Linear, NoRational, 1, 2, false}),
         "Single"},
        {readyCase("smnatrpProc, innermost context-sensitive", icsdp, smnatrpProc(false, 1, 2),
                   RPProcessor{SimpleMixed, NoRational, 1, 2, false}),
         "Single"},
        {readyCase("linnatrpProc, conditional", cdp, linnatrpProc(false, 1, 2),
                   RPProcessor{Linear, NoRational, 1, 2, false}),
         "Single"},
        {readyCase("linnatrpProc, commutative", avcdp, linnatrpProc(false, 1, 2),
                   RPProcessor{Linear, NoRational, 1, 2, false}),
         "Single"},
        {readyCase("linnatnrProc", csdp, linnatnrProc(1, 2), NRProcessor{Linear, NoRational, 1, 2}), "Single"},
        {readyCase("linnatnrProc, innermost", icsdp, linnatnrProc(1, 2), NRProcessor{Linear, NoRational, 1, 2}), "Single"},
    };
    for (const auto& [c, root] : cases) {
        SCOPED_TRACE(c.name);
        Trees t = c.run();
        EXPECT_EQ(t.ready, t.applied);
        EXPECT_EQ(t.root, root) << t.ready;
    }
}

// A ready value takes exactly the problem classes its tag has a processor for, and stays the tag
// the plans name.
TEST(ReadyValues, TakeTheClassesTheirTagServes) {
    static_assert(std::is_invocable_v<decltype(sccProc), const CDPProblem&>);
    static_assert(std::is_invocable_v<decltype(uProc), const ICSDPProblem&>);
    static_assert(!std::is_invocable_v<decltype(uProc), const DPProblem&>);
    static_assert(!std::is_invocable_v<decltype(validctrsProc), const CDPProblem&>);
    static_assert(!std::is_invocable_v<decltype(linnatnrProc(1, 2)), const DPProblem&>);
    static_assert(std::is_invocable_v<decltype(sccProc), const DPProblem&>);
    static_assert(std::is_invocable_v<decltype(linnatnrProc(1, 2)), const CSDPProblem&>);
    static_assert(std::is_invocable_v<decltype(linnatrpProc(false, 1, 2)), const DPProblem&>);
    static_assert(std::is_invocable_v<decltype(linnatrpProc(false, 1, 2)), const IDPProblem&>);
    static_assert(std::is_invocable_v<decltype(linnatrpProc(false, 1, 2)), const OSDPProblem&>);
    static_assert(std::is_invocable_v<decltype(linnatrpProc(false, 1, 2)), const AvCDPProblem&>);
    static_assert(!std::is_invocable_v<decltype(linnatrpProc(false, 1, 2)), const RewProblem&>);
    static_assert(std::is_same_v<std::invoke_result_t<decltype(arbrpProc(false, 1, 2)), const OSDPProblem&>,
                                 framework::Proof<OSDPProblem>>);
    static_assert(std::is_convertible_v<decltype(smratrpProc(false, 1, 2)), framework::Strategy<IDPProblem, IDPProblem>>);
    static_assert(std::is_same_v<decltype(framework::step<DPProblem>(linintrpProc(false, 1, 2))),
                                 framework::Strategy<DPProblem, DPProblem>>);
    static_assert(std::is_same_v<decltype(framework::step<DPProblem>(sccProc)), framework::Strategy<DPProblem, DPProblem>>);
    EXPECT_EQ(sccProc, SCCProcessor{});
}

}  // namespace
