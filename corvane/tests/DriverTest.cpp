// The run driver in process: the reader chosen by the file name and its messages,
// the canonical and COPS texts, the kinds each job accepts, the deferred replacement positions,
// and the round trip of a system through its COPS text and the TPDB reader.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/Interface/Driver.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"
#include "trs/TRSs.hpp"

namespace {

using namespace corvane;
using namespace corvane::cli;
namespace sp = support::parse;

ReadProblem readTPDBOrFail(std::string_view text) {
    auto r = readTPDBText(text);
    if (auto* e = std::get_if<sp::ParseError>(&r)) {
        ADD_FAILURE() << e->show();
        return {};
    }
    return std::get<ReadProblem>(std::move(r));
}

std::string runEnd(auto&& f) {
    try {
        f();
    } catch (const support::RunEnd& e) {
        return std::to_string(e.exitCode) + " " + e.errorText;
    }
    return "<no end>";
}

Reader failing(std::string message, std::size_t line) {
    return [message, line](std::string_view) -> ReadResult {
        return sp::ParseError{"", sp::Position{0, line, 1}, {{sp::MessageKind::Message, message}}};
    };
}

TEST(DriverReaders, MegaParserOrder) {
    Reader ok = [](std::string_view text) -> ReadResult { return readTPDBText(text); };
    auto r = megaParser({failing("first", 1), failing("second", 2), ok, failing("never", 3)}, "(RULES a -> b)");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<ReadProblem>(r[0]));
    EXPECT_EQ(std::get<sp::ParseError>(r[1]).position.line, 2u);  // The latest-tried error first.
    EXPECT_EQ(std::get<sp::ParseError>(r[2]).position.line, 1u);
    auto all = megaParser({failing("first", 1), failing("second", 2)}, "x");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(std::get<sp::ParseError>(all[0]).position.line, 2u);
    EXPECT_EQ(std::get<sp::ParseError>(all[1]).position.line, 1u);
    auto first = megaParser({ok, failing("never", 3)}, "(RULES a -> b)");
    EXPECT_EQ(first.size(), 1u);
}

TEST(DriverReaders, ReaderTable) {
    ASSERT_EQ(fileExtensions().size(), 3u);
    EXPECT_EQ(fileExtensions()[0].ending, ".trs");
    EXPECT_EQ(fileExtensions()[1].ending, ".obj");
    EXPECT_EQ(fileExtensions()[2].ending, ".maude");
    EXPECT_EQ(fallbackReaders().size(), 2u);
}

TEST(DriverReaders, ChoiceByFileName) {
    const std::string tpdb = "(VAR x)(RULES f(x) -> x)";
    const std::string module = "fmod M is sort S . endfm";
    // A known ending: that reader alone, and its error is fatal with the CLI prefix.
    EXPECT_EQ(autoparse("a.trs")(tpdb).problem.index(), 0u);
    EXPECT_EQ(support::fatalMessage([&] { autoparse("dir.obj/a.trs")(module); }),
              "Error (CLI): (line 1, column 1):\nunexpected \"f\"\nexpecting \"(\"");
    EXPECT_EQ(support::fatalMessage([&] { autoparse("a.maude")(tpdb); }).rfind("Error (CLI): (line 1, column 1):", 0), 0u);
    EXPECT_EQ(support::fatalMessage([&] { autoparse("a.obj")(tpdb); }).rfind("Error (CLI): (line 1, column 1):", 0), 0u);
    // Any other name: TPDB first, then the module reader.
    for (std::string name : {"a.TRS", "a.txt", "a", "a.trs.bak", ".trsx"}) {
        EXPECT_EQ(autoparse(name)(tpdb).problem.index(), 0u) << name;
        std::string both = support::fatalMessage([&] { autoparse(name)("no sections"); });
        EXPECT_EQ(both.rfind("OBJ Parsing Error: (line 1, column 1):\n", 0), 0u) << both;
        EXPECT_NE(both.find("\n\nTPDB Parsing Error: (line 1, column 1):\nunexpected \"n\"\nexpecting \"(\"\n\n"),
                  std::string::npos)
            << both;
        EXPECT_TRUE(both.ends_with("\n\n")) << both;
    }
}

TEST(DriverJobs, CanonicalText) {
    ReadProblem p = readTPDBOrFail("(VAR x y)(RULES f(g(x)) -> x h(y) -> k(y))");
    EXPECT_EQ(canonicalJob(p),
              "(VAR vu95NonEmpty x y)\n"
              "(STRATEGY CONTEXTSENSITIVE\n"
              "(f 1)\n"
              "(h)\n"
              "(fSNonEmpty)\n"
              "(g)\n"
              "(k 1)\n"
              ")\n"
              "(RULES\n"
              "f(g(x)) -> x\n"
              "h(y) -> k(y)\n"
              ")\n");
    // An innermost problem prints as a plain one.
    ReadProblem i = readTPDBOrFail("(VAR x y)(RULES f(g(x)) -> x h(y) -> k(y))(STRATEGY INNERMOST)");
    EXPECT_EQ(canonicalJob(i), canonicalJob(p));
}

TEST(DriverJobs, CopsText) {
    ReadProblem p = readTPDBOrFail("(VAR x)(RULES f(x) -> g(x, a))");
    EXPECT_EQ(copsJob(p), "(VAR vu95NonEmpty x)\n(RULES\nf(x) -> g(x,a)\n)\n");
    ReadProblem cs = readTPDBOrFail("(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1) (g 1 2) (a))(RULES f(x) -> g(x, a))");
    EXPECT_EQ(copsJob(cs),
              "(VAR vu95NonEmpty x)\n"
              "(REPLACEMENT-MAP\n"
              "(f 1)\n"
              "(a)\n"
              "(fSNonEmpty)\n"
              "(g 1, 2)\n"
              ")\n"
              "(RULES\n"
              "f(x) -> g(x,a)\n"
              ")\n");
}

TEST(DriverJobs, KindsEachJobAccepts) {
    struct Case {
        std::string_view text;
        bool canonical, cops;
    };
    const Case cases[] = {
        {"(VAR x)(RULES f(x) -> x)", true, true},
        {"(VAR x)(RULES f(x) -> x)(STRATEGY INNERMOST)", true, true},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)", false, true},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(STRATEGY INNERMOST)(RULES f(x) -> x)", false, false},
        {"(VAR x)(RULES f(x) -> x)(STRATEGY OUTERMOST)", false, false},
        {"(VAR x)(RULES f(x) -> x | x -> a)", false, false},
        {"(VAR x)(THEORY (AC f))(RULES f(x, x) -> x)", false, false},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x))", false, false},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x))(STRATEGY INNERMOST)", false, false},
        {"(VAR x)(RULES f(x) -> x)(PAIRS F(x) -> F(x))(QPAIRS F(x) -> F(x))", false, false},
        {"(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1))(RULES f(x) -> x)(PAIRS F(x) -> F(x))", false, false},
    };
    for (const auto& c : cases) {
        ReadProblem p = readTPDBOrFail(c.text);
        std::string canonical = runEnd([&] { canonicalJob(p); });
        std::string cops = runEnd([&] { copsJob(p); });
        EXPECT_EQ(canonical, c.canonical ? "<no end>" : "1 We expect a TRS.\n") << c.text;
        EXPECT_EQ(cops, c.cops ? "<no end>" : "1 We expect a TRS.\n") << c.text;
    }
}

TEST(DriverJobs, ProofJobRefusesOutermost) {
    ReadProblem p = readTPDBOrFail("(VAR x)(RULES f(x) -> x)(STRATEGY OUTERMOST)");
    EXPECT_EQ(support::fatalMessage([&] { proofJob(p); }), "Problem not supported");
}

TEST(DriverJobs, ProofJobAnswers) {
    ReadProblem p = readTPDBOrFail("(VAR x)(RULES f(s(x)) -> g(x))");
    Answer a = proofJob(p).answer;
    ASSERT_TRUE(a.isYes());
    std::string text = plainText(a);
    EXPECT_EQ(text.rfind("YES\n\nProblem 1: \n\n(VAR vu95NonEmpty x)\n(RULES\nf(s(x)) -> g(x)\n)\n", 0), 0u) << text;
    EXPECT_EQ(packProblem(p.problem).pretty().isEmpty(), false);
}

// Weak rules are read as ordinary ones: a proof for all the rules stands, a loop of them does not.
TEST(DriverJobs, WeakRulesWithholdNo) {
    struct Case {
        std::string_view text;
        std::string_view answer;  // The first line printed.
        bool remark;
    };
    constexpr Case cases[] = {
        {"(VAR x)(RULES f(s(x)) -> f(x) g(x) ->= g(s(x)))", "MAYBE", true},
        {"(VAR x)(RULES f(x) ->= f(x))", "MAYBE", true},
        {"(VAR x)(RULES f(s(x)) -> f(x) g(s(x)) ->= g(x))", "YES", false},
        {"(VAR x)(RULES f(x) -> f(x))", "NO", false},
    };
    for (const auto& c : cases) {
        ProofOutcome outcome = proofJob(readTPDBOrFail(c.text));
        std::string text = plainText(outcome.answer);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.answer) << c.text;
        EXPECT_EQ(outcome.remark, c.remark ? weakRulesRemark : "") << c.text;
    }
}

TEST(DriverJobs, DeferredPositionsSurfaceWhenPrinted) {
    // f occurs only at a left root and is not listed: its positions cannot be given.
    ReadProblem p = readTPDBOrFail("(VAR x)(STRATEGY CONTEXTSENSITIVE (g 1))(RULES f(x) -> g(x))");
    EXPECT_EQ(support::fatalMessage([&] { copsJob(p); }), "Error (Parser): Arity of \"f\" cannot be infered.");
    EXPECT_EQ(support::fatalMessage([&] { requirePrintedPositions(p); }),
              "Error (Parser): Arity of \"f\" cannot be infered.");
    // The relation symbols carry the error too, but no text prints their positions.
    ReadProblem q = readTPDBOrFail("(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1) (g 1))(RULES f(x) -> g(x))");
    EXPECT_FALSE(q.deferred.empty());
    EXPECT_EQ(support::fatalMessage([&] { copsJob(q); }), "<no error>");
}

// ---------------------------------------------------------------------------------------------
// Read, print, read

// The rule lines of a text in the competition formats: the lines of its RULES section, as a
// set (the order of the rules follows the numbering of the symbols, which differs the second
// time: the reader's own vocabulary is numbered among the symbols read).
std::set<std::string> rulesSection(const std::string& text) {
    auto start = text.find("(RULES\n");
    if (start == std::string::npos) return {"<no rules>"};
    auto end = text.find("\n)", start);
    std::set<std::string> lines;
    std::istringstream in(text.substr(start + 7, end - start - 7));
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

TEST(DriverRoundTrip, CopsTextReadsBackToTheSameRules) {
    const std::string_view texts[] = {
        "(VAR x y)(RULES f(x, y) -> g(x) g(s(x)) -> f(x, x))",
        "(VAR x' y)(RULES +(x', 0) -> x' +(x', s(y)) -> s(+(x', y)) 1+(true) -> false)",
        "(VAR x)(RULES f(x) -> x)(STRATEGY INNERMOST)",
        "(VAR x)(RULES f(x) ->= g(x) | x -> a a -> b)",
        "(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1) (g) (a))(RULES f(x) -> g(x) g(x) -> a)",
        "(VAR v_NonEmpty x)(RULES f(x) -> v_NonEmpty)",
    };
    for (auto text : texts) {
        ReadProblem first = readTPDBOrFail(text);
        std::string printed = copsJob(first);
        ReadProblem second = readTPDBOrFail(printed);
        std::string again = copsJob(second);
        EXPECT_EQ(rulesSection(again), rulesSection(printed)) << text << "\n" << printed << "\n" << again;
        // The printed variables read back as variables of the file; the reader's own variable
        // comes first, under a fresh name.
        std::string printedVars = printed.substr(0, printed.find('\n')), againVars = again.substr(0, again.find('\n'));
        auto own = againVars.find(' ', 5);
        EXPECT_EQ(againVars.substr(0, 17), "(VAR vu95NonEmpty") << again;
        EXPECT_EQ(againVars.substr(own), printedVars.substr(4)) << printed << "\n" << again;
    }
}

TEST(DriverRoundTrip, ReplacementMapsWithSeveralPositionsDoNotReadBack) {
    // The COPS text writes "(g 1, 2)"; to the TPDB grammar that is an unknown section whose
    // contents may not hold a comma, so the text is a located parse error.
    ReadProblem p = readTPDBOrFail("(VAR x)(STRATEGY CONTEXTSENSITIVE (f 1) (g 1 2))(RULES f(x) -> g(x, x))");
    std::string printed = copsJob(p);
    auto r = readTPDBText(printed);
    ASSERT_TRUE(std::holds_alternative<sp::ParseError>(r));
    EXPECT_EQ(std::get<sp::ParseError>(r).show(),
              "(line 5, column 5):\nunexpected \",\"\nexpecting identifier, literal string, \"(\" or \")\"");
}

}  // namespace
