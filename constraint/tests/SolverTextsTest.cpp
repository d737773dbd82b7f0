// Byte-exact texts the drivers write or read: coefficient domains, SMT-LIB scripts and
// benchmarks per solver, the finite-model theory frame, its summary line, byte text.

#include <gtest/gtest.h>

#include "constraint/Solver/FiniteModels.hpp"
#include "constraint/Solver/Solvers.hpp"

namespace constraint {
namespace {

TEST(SolverTexts, CoefficientValues) {
    struct Case {
        CsCoef value;
        std::string_view text;
    };
    // A zero numerator is decided first and gives 0 even for 0/0. Next a denominator of 1 is
    // dropped, and everything else is printed as stored, so 4/2 is not reduced and 5/0 is written
    // out.
    const Case cases[] = {
        {CsCoef::ci(-3), "-3"},  {CsCoef::cq(0, 5), "0"},  {CsCoef::cq(0, 0), "0"},  {CsCoef::cq(7, 1), "7"},
        {CsCoef::cq(3, 4), "3/4"}, {CsCoef::cq(-1, 2), "-1/2"}, {CsCoef::cq(1, -2), "1/-2"}, {CsCoef::cq(5, 0), "5/0"},
        {CsCoef::cq(4, 2), "4/2"},
    };
    for (const Case& c : cases) EXPECT_EQ(showCsCoef(c.value), c.text);
    EXPECT_EQ(showCsCoefs({CsCoef::ci(0), CsCoef::cq(1, 2)}), "[0,1/2]");
}

TEST(SolverTexts, Domains) {
    using K = TypeCoef::Kind;
    struct Case {
        K kind;
        std::int64_t bound;
        std::string_view text;
    };
    // DNat counts from 0 to the bound and is empty below 0. DNatPow2 lists 0, 1, 2 and then
    // repeated squares up to the bound: 8 gives 0 1 2 4, since the next is 16. After 4294967296
    // the square would be 2^64, which does not fit in 64 bits, so the list must stop there. DRat
    // with bound 3 adds n/d for n and d in 1 .. 3 with n different from d: 1/2 1/3, 2/1 2/3, 3/1
    // 3/2. Nothing is reduced and repeats stay, so 2 appears twice.
    const Case cases[] = {
        {K::DNat, -1, ""},           {K::DNat, 0, "0"},          {K::DNat, 2, "0 1 2"},
        {K::DNatPow2, -1, ""},       {K::DNatPow2, 2, "0 1 2"},  {K::DNatPow2, 3, "0 1 2"},
        {K::DNatPow2, 8, "0 1 2 4"}, {K::DNatPow2, 65535, "0 1 2 4 16 256"},
        {K::DNatPow2, 65536, "0 1 2 4 16 256 65536"},
        {K::DNatPow2, std::int64_t{1} << 62, "0 1 2 4 16 256 65536 4294967296"},
        {K::DRatPow2, -5, "1/2"},    {K::DRatPow2, 0, "0 1/2"},  {K::DRatPow2, 1, "0 1 1/2"},
        {K::DRatPow2, 16, "0 1 2 4 16 1/2 1/4 1/16"},
        {K::DInt, -1, "1/2 2/3 3/4"}, {K::DInt, 0, "0 1/2 2/3 3/4"}, {K::DInt, 2, "-2 -1 0 1 2 1/2 2/3 3/4"},
        {K::DRat, -1, "1/2"},        {K::DRat, 0, "0 1/2"},      {K::DRat, 1, "0 1 1/2"},
        {K::DRat, 2, "0 1 2 1/2 2"}, {K::DRat, 3, "0 1 2 3 1/2 1/3 2 2/3 3 3/2"},
        {K::DRat, 4, "0 1 2 3 4 1/2 1/3 1/4 2 2/3 2/4 3 3/2 3/4 4 4/2 4/3"},
    };
    for (const Case& c : cases) EXPECT_EQ(showTypeCoef({c.kind, c.bound, {}}), c.text) << c.kind << " " << c.bound;
    // For a list the values are printed as given, repeats included, and the bound of 0 has no
    // influence.
    TypeCoef list{K::ListCoef, 0, {CsCoef::ci(2), CsCoef::ci(2), CsCoef::cq(1, 2)}};
    EXPECT_EQ(showTypeCoef(list), "2 2 1/2");
    EXPECT_EQ(showTypeCoef({K::ListCoef, 0, {}}), "");
    EXPECT_EQ(showTypeCoefs({{K::DNat, 1, {}}, {K::DRat, 1, {}}}), "[0 1,0 1 1/2]");
}

TEST(SolverTexts, Choices) {
    EXPECT_EQ(showSolver(Solver::Sindrals) + showSolver(Solver::TARVIK) + showSolver(Solver::Z3) +
                  showSolver(Solver::CVC4) + showSolver(Solver::Yices),
              "SindralsTARVIKZ3CVC4Yices");
    // One row per solver, found by its solver; scripts for all but tarvik, which reads its own input.
    for (const SolverRow& row : solverTable()) {
        // Comparing addresses requires solverTable and solverRow to refer to the same stored rows
        // rather than copies. It would also fail if a solver had two rows, because the lookup
        // finds just one of them.
        EXPECT_EQ(&solverRow(row.solver), &row) << row.name;
        EXPECT_EQ(row.script == nullptr, row.solver == Solver::TARVIK) << row.name;
    }
    EXPECT_EQ(solverTable().size(), 5u);
    struct Case {
        std::string_view text;
        std::optional<Solver> solver;
    };
    // Only three solvers can be chosen by text, and the spelling is case-sensitive. TARVIK and
    // CVC4 have names in showSolver but are not accepted here, so reading does not invert showing
    // for them.
    const Case cases[] = {{"Sindrals", Solver::Sindrals}, {"Z3", Solver::Z3},   {"Yices", Solver::Yices},
                          {"TARVIK", std::nullopt},       {"CVC4", std::nullopt}, {"z3", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(readSolverOption(c.text), c.solver) << c.text;
}

TEST(SolverTexts, SmtLib2Scripts) {
    const std::string twoVars =
        "(set-logic QF_NIA)\n\n(declare-fun v0 () Int)\n(declare-fun v1 () Int)\n(assert (> v0 v1)\n)\n(check-sat)\n";
    struct Case {
        Solver solver;
        std::size_t count;
        std::string_view f;
        std::string expected;
    };
    // The Sindrals script ends at (check-sat), while the other three also ask for the model with
    // (get-model). With no variables the declarations vanish but the blank line after set-logic
    // remains.
    const Case cases[] = {
        {Solver::Sindrals, 2, "(> v0 v1)", twoVars},
        {Solver::Z3, 2, "(> v0 v1)", twoVars + "(get-model)\n"},
        {Solver::CVC4, 2, "(> v0 v1)", twoVars + "(get-model)\n"},
        {Solver::Yices, 2, "(> v0 v1)", twoVars + "(get-model)\n"},
        {Solver::Sindrals, 0, "true", "(set-logic QF_NIA)\n\n(assert true\n)\n(check-sat)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(smtLib2Script(c.solver, c.count, c.f), c.expected) << showSolver(c.solver);
    // The arguments are the first index and the count, so 0 and 11 run from v0 to v10 in numeric
    // order, with v10 after v9.
    std::string eleven = smtlib2Declarations(0, 11);
    EXPECT_TRUE(eleven.ends_with("(declare-fun v9 () Int)\n(declare-fun v10 () Int)")) << eleven;
    // Each declaration starts with its line feed and none follows the last, so the script around
    // it has to supply the next one.
    EXPECT_EQ(smtlib2Declarations(5, 1), "\n(declare-fun v5 () Int)");
}

TEST(SolverTexts, SmtLib1Benchmarks) {
    EXPECT_EQ(smtLib1Benchmark(1, "(> v0 0)"),
              "(benchmark CORVANECS\n:logic QF_NIA\n\n:extrafuns ((v0 Int))\n:formula (> v0 0)\n)");
    // Without variables the whole :extrafuns line is left out, rather than written with an empty
    // list.
    EXPECT_EQ(smtLib1Benchmark(0, "true"), "(benchmark CORVANECS\n:logic QF_NIA\n\n:formula true\n)");
}

TEST(SolverTexts, FiniteModelTheories) {
    struct Case {
        std::optional<std::int64_t> seconds, start, end;
        std::string_view assumptions, goals, expected;
    };
    // The settings appear in a fixed order: start size, end size, seconds. One without a value
    // produces no line, while -1 is a value and is written. The assumptions and goals are pasted
    // in unchanged, so they bring their own line feeds, and both lists are written even when
    // empty.
    const Case cases[] = {
        {20, {}, {}, "p.\n", "q.\n",
         "assign(max_seconds,20).\nformulas(assumptions).\n\np.\n\nend_of_list.\n\nformulas(goals).\n\nq.\n\nend_of_list.\n"},
        {20, 2, 5, "", "",
         "assign(start_size,2).\nassign(end_size,5).\nassign(max_seconds,20).\nformulas(assumptions).\n\n\nend_of_list.\n"
         "\nformulas(goals).\n\n\nend_of_list.\n"},
        {{}, {}, -1, "p.\n", "",
         "assign(end_size,-1).\nformulas(assumptions).\n\np.\n\nend_of_list.\n\nformulas(goals).\n\n\nend_of_list.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mace4Input(c.seconds, c.start, c.end, c.assumptions, c.goals), c.expected) << c.assumptions;
}

// The count is read from the line "Exiting with N ..." wherever it stands.
TEST(SolverTexts, ExitingLine) {
    struct Case {
        std::string_view output;
        std::optional<std::string> count;
        bool found;
    };
    // The count stays text, so 007 is returned with its zeros. The phrase must begin its line, and
    // the word after "with" must be a number; otherwise there is no count.
    const Case cases[] = {
        {"a\nExiting with 1 model.\n\nProcess 1 exit (max_models)\n\n", "1", true},
        {"a\nb\nc\n", std::nullopt, false},
        {"", std::nullopt, false},
        {"Exiting with 1 model.", "1", true},                          // First line, no line feed.
        {"x\nExiting with 1 model.\ny\nz\nw\nv\n", "1", true},          // Not fourth from the end.
        {"Exiting with 000 models.\n", "000", false},
        {"Exiting with 007 models.\n", "007", true},
        {"Exiting with a model.\n", std::nullopt, false},
        {"Exiting with 2 models.\nExiting with 0 models.\n", "0", false},  // The last one counts.
        {"  Exiting with 3 models.\n", std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exitingCount(c.output), c.count) << c.output;
        // A missing count is treated like zero: both mean that no model was found.
        EXPECT_EQ(countAboveZero(exitingCount(c.output)), c.found) << c.output;
    }
}

TEST(SolverTexts, ByteText) {
    EXPECT_EQ(frmStr(""), "");
    EXPECT_EQ(frmStr("v0"), "v0");
    // A character becomes the low eight bits of its code point: U+00E9 gives E9, U+0101 gives 01
    // and U+20AC gives AC. Different characters can therefore end up as the same byte.
    EXPECT_EQ(frmStr("\u00E9"), "\xE9");
    EXPECT_EQ(frmStr("\u0101"), "\x01");
    EXPECT_EQ(frmStr("\u20AC"), "\xAC");
    EXPECT_EQ(frmStr("a\xFFz"), "a\xFFz");  // Not UTF-8: the byte stands for itself.
    EXPECT_EQ(bconcat({"", ""}), "");
    EXPECT_EQ(bconcat({"(a", " ", "b)"}), "(a b)");
    EXPECT_EQ(joinBytes("(a", " b)"), "(a b)");
    EXPECT_EQ(joinBytes("", ""), "");
}

TEST(SolverTexts, ListHelpers) {
    using V = std::vector<int>;
    using VV = std::vector<V>;
    // Each half of the pair is handled on its own and keeps the first occurrence of a value, so 1,
    // 2, 1 becomes 1, 2.
    EXPECT_EQ(nub2(std::pair<V, V>{{1, 2, 1}, {3, 3}}), (std::pair<V, V>{{1, 2}, {3}}));
    EXPECT_EQ(nub2(std::pair<V, V>{{}, {}}), (std::pair<V, V>{}));
    // Inner lists are joined in order, and an empty one leaves no trace. concat2 does the same for
    // each half of a pair.
    EXPECT_EQ(concat1(VV{{1}, {}, {2, 3}}), (V{1, 2, 3}));
    EXPECT_EQ(concat2(std::pair<VV, VV>{{{1}, {2, 3}}, {{}}}), (std::pair<V, V>{{1, 2, 3}, {}}));
}

}  // namespace
}  // namespace constraint
