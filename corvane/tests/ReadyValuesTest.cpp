// The ready values the plans name (sccProc, infProc2, linnatnrProc(d, b), ...) are strategies:
// each, taken as a strategy and applied to a problem it serves, gives the tree of apply with its
// tag, node for node down to the open leaves.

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

// The first problem that the dependency-pair step makes of the rules of alternative M, as the
// plans make it.
template <class M>
auto pairsOf(std::string_view text) {
    auto kids = framework::children(framework::apply(DPProcessor{}, problemOf<M>(text)));
    if (kids.empty() || !kids.front().isOpen()) throw std::runtime_error("no pairs");
    return kids.front().leaf();
}

struct Trees {
    std::string ready, applied;
};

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
                return Trees{describe(strategy(p)), describe(framework::apply(tag, p))};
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
        readyCase("linnatnrProc", csdp, linnatnrProc(1, 2),
                                  NRProcessor{InterpretationShape::Linear, Coefficients::NoRational, 1, 2}),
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

// A ready value takes exactly the problem classes its tag has a processor for, and stays the tag
// the plans name.
TEST(ReadyValues, TakeTheClassesTheirTagServes) {
    static_assert(std::is_invocable_v<decltype(sccProc), const CDPProblem&>);
    static_assert(std::is_invocable_v<decltype(uProc), const ICSDPProblem&>);
    static_assert(!std::is_invocable_v<decltype(uProc), const DPProblem&>);
    static_assert(!std::is_invocable_v<decltype(validctrsProc), const CDPProblem&>);
    static_assert(!std::is_invocable_v<decltype(linnatnrProc(1, 2)), const DPProblem&>);
    static_assert(std::is_same_v<decltype(framework::step<DPProblem>(sccProc)), framework::Strategy<DPProblem, DPProblem>>);
    EXPECT_EQ(sccProc, SCCProcessor{});
}

}  // namespace
