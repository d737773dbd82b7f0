// The finite model finder stand-in end to end: the built program on small theories, from a file
// and from standard input. The search report and the exit code are compared exactly; every
// model it prints is read back and the theory evaluated in it independently of the finder
// (corvane's model check, and a direct check of the theories with equality).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "constraint/Solver/FiniteModels.hpp"
#include "corvane/Framework/Processor/Shared/Mace4Theory.hpp"
#include "support/Process.hpp"
#include "support/TempFile.hpp"

namespace {

struct FinderRun {
    int code = -1;
    std::string out, err;
};

enum class Input { File, Stdin, None };   // The theory after the arguments, on standard input, or neither.

FinderRun program(const char* exe, const std::string& theory, std::vector<std::string> args, Input input,
                  std::chrono::seconds guard = std::chrono::seconds(60)) {
    support::TempFile file("mace4-e2e-", ".in");
    file.write(theory);
    file.close();
    support::RunOptions options;
    options.timeLimit = guard;
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "mace4-e2e";
    if (input == Input::Stdin) options.inputFile = file.path();
    if (input == Input::File) args.push_back(file.path());
    support::ProcessResult r = support::runProcess(exe, args, options);
    EXPECT_TRUE(r.exited()) << "signal " << r.signal << (r.timedOut ? ", timed out" : "");
    return {r.exitCode, r.output, r.errorOutput};
}

FinderRun finder(const std::string& theory, std::vector<std::string> args = {"-c", "-f"}, Input input = Input::File,
                 std::chrono::seconds guard = std::chrono::seconds(60)) {
    return program(MACE4_EXE, theory, std::move(args), input, guard);
}

FinderRun formatter(const std::string& output, std::vector<std::string> args = {"cooked", "-f"}, Input input = Input::File) {
    return program(INTERPFORMAT_EXE, output, std::move(args), input);
}

std::string fixture(std::string_view name) {
    std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/tests/e2e/mace4/fixtures/" + std::string(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

std::string theoryText(std::string_view settings, std::string_view assumptions, std::string_view goals) {
    return std::string(settings) + "formulas(assumptions).\n\n" + std::string(assumptions) + "\nend_of_list.\n\n" +
           "formulas(goals).\n\n" + std::string(goals) + "\nend_of_list.\n";
}

// The report without the model lines: what stands before "interpretation of size", and after
// "end of interpretation".
std::string reportFrame(const std::string& out) {
    std::size_t from = out.find("interpretation of size ");
    std::size_t to = out.find("end of interpretation\n");
    if (from == std::string::npos || to == std::string::npos) return out;
    return out.substr(0, from) + out.substr(to);
}

// The model in the cooked form corvane reads (the formatter's work: the header as a comment,
// one value a line).
std::optional<corvane::FiniteModel> modelOf(const std::string& out) {
    std::size_t from = out.find("interpretation of size ");
    std::size_t to = out.find("end of interpretation\n");
    if (from == std::string::npos || to == std::string::npos) return std::nullopt;
    std::string cooked = "Mace4 cooked interpretation:\n\n% ";
    std::string_view body(out.data() + from, to - from);
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        std::string_view line = body.substr(start, end - start);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        cooked += std::string(line) + (start == 0 ? "\n\n" : "\n");
        start = end + 1;
    }
    return corvane::readMace4Model(cooked);
}

constexpr std::string_view trailerFound = "\nExiting with 1 model.\n\nSearch ended.\n\n";
constexpr std::string_view trailerNone = "\nExiting with 0 models.\n\nSearch ended.\n\n";

struct Case {
    std::string_view name, settings, assumptions, goals;
    std::string_view search;   // The report's lines before the trailer (model lines left out).
    std::string_view checked;  // The assumptions as the check reads them, when they use "<-" or $T.
};

// Theories without equality: the model is checked with corvane's evaluation of the theory.
TEST(Mace4StandIn, ModelsAtTheRightSizeAndAbsence) {
    const Case cases[] = {
        {"a model of the smallest size", "", "r(x,y) -> r(y,x).\n", "exists x r(x,x).\n",
         "Model of size 2:\nend of interpretation\n"},
        {"three constants told apart by a predicate need size 3", "",
         "p(a) & -p(b).\nq(a) & q(b) & -q(c).\n", "", "Size 2: no model.\nModel of size 3:\nend of interpretation\n"},
        {"a chain of four below a binary upper bound", "assign(end_size,4).\n",
         "-lt(x,x).\nlt(x,y) & lt(y,z) -> lt(x,z).\nlt(a,b) & lt(b,c) & lt(c,d).\nle(x,y) & le(y,z) -> le(x,z).\n"
         "lt(x,y) -> le(x,y).\nle(x,j(x,y)) & le(y,j(x,y)).\n",
         "le(d,a).\n",
         "Size 2: no model.\nSize 3: no model.\nModel of size 4:\nend of interpretation\n"},
        {"a start size", "assign(start_size,3).\n", "r(x,y) -> r(y,x).\n", "exists x r(x,x).\n",
         "Model of size 3:\nend of interpretation\n"},
        {"the default end: a strict order with successors has no finite model", "assign(max_seconds,20).\n",
         "-r(x,x).\nr(x,y) & r(y,z) -> r(x,z).\nr(x,s(x)).\n", "",
         "Size 2: no model.\nSize 3: no model.\nNo model up to size 3.\n"},
        {"the default end without a time limit", "", "-r(x,x).\nr(x,y) & r(y,z) -> r(x,z).\nr(x,s(x)).\n", "",
         "Size 2: no model.\nSize 3: no model.\nNo model up to size 3.\n"},
        {"the default end from a later start: two sizes", "assign(start_size,5).\n",
         "-r(x,x).\nr(x,y) & r(y,z) -> r(x,z).\nr(x,s(x)).\n", "",
         "Size 5: no model.\nSize 6: no model.\nNo model up to size 6.\n"},
        {"an end size of -1: no end but the time limit's", "assign(end_size,-1).\nassign(max_seconds,20).\n",
         "-lt(x,x).\nlt(x,y) & lt(y,z) -> lt(x,z).\nlt(a,b) & lt(b,c) & lt(c,d) & lt(d,e).\n", "",
         "Size 2: no model.\nSize 3: no model.\nSize 4: no model.\nModel of size 5:\nend of interpretation\n"},
        {"an end size", "assign(end_size,2).\n", "p(a) & -p(b).\nq(a) & q(b) & -q(c).\n", "",
         "Size 2: no model.\nNo model up to size 2.\n"},
        {"an end below the start", "assign(start_size,3).\nassign(end_size,2).\n", "p(a).\n", "",
         "No model up to size 2.\n"},
        {"a goal that always holds", "", "", "all x (p(x) | -p(x)).\n",
         "Size 2: no model.\nSize 3: no model.\nNo model up to size 3.\n"},
        {"no time left", "assign(max_seconds,0).\n", "p(a).\n", "", "Time limit reached before size 2.\n"},
        {"labels, comments, both arrows, quantifiers and $T", "% a comment\n",
         "all x (p(x) <- q(x)) # label(one).  % and another\n(exists y q(y)) & $T.\nr(x) <-> -p(x) # label(two).\n",
         "r(a).\n", "Model of size 2:\nend of interpretation\n",
         "all x (q(x) -> p(x))\n(exists y q(y))\nr(x) <-> -p(x)\n"},
    };
    for (const Case& c : cases) {
        const std::string assumptions(c.assumptions), goals(c.goals);
        FinderRun r = finder(theoryText(c.settings, assumptions, goals));
        const std::string checked(c.checked.empty() ? c.assumptions : c.checked);
        const bool found = std::string_view(c.search).ends_with("end of interpretation\n");
        EXPECT_EQ(r.code, found ? 0 : 2) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(reportFrame(r.out),
                  "Stand-in finite model finder.\n" + std::string(c.search) + std::string(found ? trailerFound : trailerNone))
            << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        if (!found) continue;
        auto m = modelOf(r.out);
        ASSERT_TRUE(m) << c.name << "\n" << r.out;
        EXPECT_TRUE(corvane::holdsIn(*m, checked, goals)) << c.name << "\n" << r.out;
    }
}

// Equality, which corvane's theories never use, checked on the tables directly.
TEST(Mace4StandIn, ModelsWithEquality) {
    // An involution without a fixed point exists on even sizes only.
    for (std::string_view settings : {"", "assign(start_size,3).\n"}) {
        FinderRun r = finder(theoryText(settings, "f(f(x)) = x.\nf(x) != x.\n", ""));
        ASSERT_EQ(r.code, 0) << r.out;
        auto m = modelOf(r.out);
        ASSERT_TRUE(m) << r.out;
        EXPECT_EQ(m->size, settings.empty() ? 2 : 4) << r.out;
        const auto& f = m->functions.at("f").second;
        for (std::int64_t x = 0; x < m->size; ++x) {
            EXPECT_EQ(f[f[x]], x) << r.out;
            EXPECT_NE(f[x], x) << r.out;
        }
    }
    // A commutative idempotent operation with four distinct constants, on the fewest elements.
    FinderRun r = finder(theoryText("assign(end_size,4).\n", "g(x,y) = g(y,x).\ng(x,x) = x.\na != b. \na != c.\na != d.\nb != c.\nb != d.\nc != d.\n", ""));
    ASSERT_EQ(r.code, 0) << r.out;
    auto m = modelOf(r.out);
    ASSERT_TRUE(m) << r.out;
    EXPECT_EQ(m->size, 4);
    const auto& g = m->functions.at("g").second;
    for (std::int64_t x = 0; x < 4; ++x) {
        EXPECT_EQ(g[x * 4 + x], x);
        for (std::int64_t y = 0; y < 4; ++y) EXPECT_EQ(g[x * 4 + y], g[y * 4 + x]);
    }
    std::set<std::int64_t> constants;
    for (const char* c : {"a", "b", "c", "d"}) constants.insert(m->functions.at(c).second.at(0));
    EXPECT_EQ(constants.size(), 4u);
}

TEST(Mace4StandIn, TheModelText) {
    FinderRun r = finder(theoryText("", "f(f(x)) = x.\nf(x) != x.\np(a) & -p(f(a)).\n", ""));
    ASSERT_EQ(r.code, 0);
    auto m = modelOf(r.out);
    ASSERT_TRUE(m);
    const std::int64_t a = m->functions.at("a").second.at(0);
    const auto& p = m->predicates.at("p").second;
    // Functions first, then predicates, each by name; a false atom after "- ".
    std::string expected = "Stand-in finite model finder.\nModel of size 2:\ninterpretation of size 2\n  a = " +
                           std::to_string(a) + ".\n  f(0) = 1.\n  f(1) = 0.\n" + (p[0] ? "  p(0).\n  - p(1).\n" : "  - p(0).\n  p(1).\n") +
                           "end of interpretation\n" + std::string(trailerFound);
    EXPECT_EQ(r.out, expected);
    // The theory on standard input reads the same.
    FinderRun fromInput = finder(theoryText("", "f(f(x)) = x.\nf(x) != x.\np(a) & -p(f(a)).\n", ""), {"-c"}, Input::Stdin);
    EXPECT_EQ(fromInput.code, 0);
    EXPECT_EQ(fromInput.out, r.out);
}

// A theory that does not read is reported in the search text and on the error stream, with no
// model and the error exit; so are a wrong command line and a missing file.
TEST(Mace4StandIn, BadInput) {
    struct Bad {
        std::string_view name, assumptions, message;
    };
    const Bad cases[] = {
        {"unclosed argument list", "p(x.\n", "expected ), found None"},
        {"a character outside the syntax", "p(x) < q.\n", "cannot read: < q"},
        {"two clauses on one line", "p(a). q(a).\n", "unexpected ."},
        {"a clause of a label alone", "# label(a).\n", "expected None, found None"},
        {"a symbol with two numbers of arguments", "p(a).\np(a,b).\n", "predicate p is used with 1 and with 2 arguments"},
        {"a function with two numbers of arguments", "p(f(a)).\np(f).\n", "function f is used with 1 and with 0 arguments"},
        // The input is quoted as the bytes it is.
        {"a name in UTF-8", "p(f\xc3\xa9(x)).\n", "cannot read: \xc3\xa9(x))"},
    };
    for (const Bad& c : cases) {
        FinderRun r = finder(theoryText("", c.assumptions, ""));
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(r.out, "Stand-in finite model finder.\nInput error: " + std::string(c.message) + "\n" + std::string(trailerNone))
            << c.name;
        EXPECT_EQ(r.err, "mace4: input error: " + std::string(c.message) + "\n") << c.name;
    }
    FinderRun deep = finder(theoryText("", std::string(100000, '-') + "p.\n", ""));
    EXPECT_EQ(deep.code, 1);
    EXPECT_NE(deep.out.find("\nInput error: formula nested too deeply\n"), std::string::npos) << deep.out;

    FinderRun unknown = finder("", {"-x"}, Input::None);
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "mace4: unknown argument -x\n");
    FinderRun missing = finder("", {"-f", "/nonexistent/theory.in", "-c"}, Input::None);
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "mace4: cannot read /nonexistent/theory.in: No such file or directory\n");
}

// Lists that are not closed or not the finder's, and text outside the lists, would be dropped
// unread: the theory left over (empty here) has a model, the one written has none. Each is an
// input error, and the prover's driver, which reads only the count line, finds no model.
TEST(Mace4StandIn, TheoryTextOutsideItsListsIsAnInputError) {
    struct Bad {
        std::string_view name, theory, message;
    };
    const std::string contradiction = "p(x).\n-p(x).\n";
    const Bad cases[] = {
        {"no end_of_list", "formulas(assumptions).\np(x).\n-p(x).\n", "formulas(assumptions) has no end_of_list"},
        {"no end_of_list in the goals", "formulas(assumptions).\np(a).\nend_of_list.\nformulas(goals).\np(a).\n",
         "formulas(goals) has no end_of_list"},
        {"a list closed by the next one's end", "formulas(assumptions).\np(x).\n-p(x).\nformulas(goals).\nend_of_list.\n",
         "formulas(assumptions) has no end_of_list"},
        {"end_of_list without its period", "formulas(assumptions).\np(x).\n-p(x).\nend_of_list\n",
         "formulas(assumptions) has no end_of_list"},
        {"a misspelt list name", "formulas(assumption).\np(x).\n-p(x).\nend_of_list.\n",
         "unknown list formulas(assumption): only assumptions and goals are read"},
        {"a list the finder does not read", "formulas(sos).\np(x).\n-p(x).\nend_of_list.\n",
         "unknown list formulas(sos): only assumptions and goals are read"},
        {"a header without its period", "formulas(assumptions)\np(x).\n-p(x).\nend_of_list.\n",
         "cannot read: formulas(assumptions)"},
        {"clauses without a list", "assign(max_seconds,20).\np(x).\n-p(x).\n", "outside a list: p(x)."},
        {"a misspelt header", "formula(assumptions).\np(x).\n-p(x).\nend_of_list.\n",
         "outside a list: formula(assumptions)."},
        {"a setting that does not read", "assign(max_seconds,twenty).\n", "cannot read: assign(max_seconds,twenty)."},
        {"a misspelt setting", "assign(max_second,1).\nformulas(assumptions).\nend_of_list.\n",
         "unknown setting assign(max_second): only start_size, end_size and max_seconds are read"},
        {"a setting the finder does not read", "assign(domain_size,2).\nformulas(assumptions).\np(x).\n-p(x).\nend_of_list.\n",
         "unknown setting assign(domain_size): only start_size, end_size and max_seconds are read"},
        {"a setting in the wrong case", "assign(Max_Seconds,5).\n",
         "unknown setting assign(Max_Seconds): only start_size, end_size and max_seconds are read"},
        {"a clause without its period before end_of_list", "formulas(assumptions).\np(x).\n-p(x)\nend_of_list.\n",
         "a clause without its period: -p(x)"},
        {"a goal without its period", "formulas(goals).\np(a) # label(goal)\nend_of_list.\n",
         "a clause without its period: p(a) # label(goal)"},
        {"a clause and end_of_list on one line", "formulas(assumptions).\np(x).\n-p(x) end_of_list.\n",
         "a clause without its period: -p(x)"},
        {"the only clause without its period", "formulas(assumptions).\n  -p(a) | p(b)  \nend_of_list.\n",
         "a clause without its period: -p(a) | p(b)"},
        {"an end_of_list too many", "formulas(assumptions).\np(a).\nend_of_list.\nend_of_list.\n", "outside a list: end_of_list."},
        {"a setting named by a Latin-1 letter", "assign(\xe9,3).\n",
         "unknown setting assign(\xe9): only start_size, end_size and max_seconds are read"},
        {"a list named by a Latin-1 letter", "formulas(\xe9).\nend_of_list.\n",
         "unknown list formulas(\xe9): only assumptions and goals are read"},
        {"a setting that does not read, in UTF-8", "assign(\xc3\xa9, 3).\n", "cannot read: assign(\xc3\xa9, 3)."},
    };
    for (const Bad& c : cases) {
        FinderRun r = finder(std::string(c.theory));
        EXPECT_EQ(r.code, 1) << c.name << "\n" << r.out;
        EXPECT_EQ(r.out, "Stand-in finite model finder.\nInput error: " + std::string(c.message) + "\n" + std::string(trailerNone))
            << c.name;
        EXPECT_EQ(r.err, "mace4: input error: " + std::string(c.message) + "\n") << c.name;
        EXPECT_FALSE(constraint::countAboveZero(constraint::exitingCount(r.out))) << c.name;
    }
    // A misspelt time limit left a search of size 9 without any limit: it is refused at once.
    FinderRun misspelt = finder(fixture("finder-misspelt-setting.in"));
    EXPECT_EQ(misspelt.code, 1);
    EXPECT_EQ(misspelt.out, "Stand-in finite model finder.\nInput error: unknown setting assign(max_second): only "
                            "start_size, end_size and max_seconds are read\n" + std::string(trailerNone));
    // The theory as it was found.
    FinderRun found = finder(fixture("finder-truncated-section-model.in"));
    EXPECT_EQ(found.code, 1);
    EXPECT_EQ(found.out, "Stand-in finite model finder.\nInput error: formulas(assumptions) has no end_of_list\n" +
                             std::string(trailerNone));
    // Through the prover's driver (which closes its own lists): a second, misspelt list inside
    // the assumptions gives no model, where dropping it gave one of p(x) alone.
    EXPECT_FALSE(constraint::solveMACE4(20, {}, {}, "p(x).\nend_of_list.\nformulas(assumption).\n" + contradiction, ""));
    // The same theory written as the finder reads it has no model either, and a closed list
    // with settings and comments around it still reads.
    FinderRun closed = finder(theoryText("", contradiction, ""));
    EXPECT_EQ(closed.code, 2);
    FinderRun fine = finder("% settings first\nassign(end_size, 2).\n\nformulas(goals). % none\nend_of_list.\nassign(start_size,2).\n");
    EXPECT_EQ(fine.code, 0) << fine.out << fine.err;
}

// The theories the prover wrote on collection problems (bench/fmf/cases, every setting it
// writes among them) read, and the finder reports on each exactly what it reported when they
// were captured: fixtures/captured-theories.out holds each report after a line "### NAME".
// Each was captured with the prover's limit of 20 seconds, which the reports never reached; the
// search that z3 takes over when the finder's own search runs out of its share of the clock (a
// loaded machine) needs up to 8 s of them, and far longer under load, where it reported "no
// decision (timeout)". The finder reads them here with a limit far beyond any of them: the
// reports are the same whichever search decides.
TEST(Mace4StandIn, CapturedTheoriesOfTheProverReadAsBefore) {
    const std::string expected = fixture("captured-theories.out");
    std::map<std::string, std::string> reports;
    constexpr std::string_view mark = "### ";
    for (std::size_t at = expected.find(mark); at != std::string::npos;) {
        const std::size_t line = expected.find('\n', at);
        const std::size_t next = expected.find("\n" + std::string(mark), line);
        const std::size_t end = next == std::string::npos ? expected.size() : next + 1;
        reports[expected.substr(at + mark.size(), line - at - mark.size())] = expected.substr(line + 1, end - line - 1);
        at = next == std::string::npos ? next : next + 1;
    }
    const std::filesystem::path cases = std::filesystem::path(SUITE_SOURCE_DIR) / "bench/fmf/cases";
    std::set<std::string> seen;
    std::set<std::string> settings;
    for (const auto& entry : std::filesystem::directory_iterator(cases)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".in") continue;
        seen.insert(name);
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        for (std::size_t a = text.str().find("assign("); a != std::string::npos; a = text.str().find("assign(", a + 1))
            settings.insert(text.str().substr(a + 7, text.str().find(',', a) - a - 7));
        auto report = reports.find(name);
        ASSERT_NE(report, reports.end()) << name << " has no report";
        std::string theory = text.str();
        for (std::size_t at; (at = theory.find("assign(max_seconds,20).")) != std::string::npos;)
            theory.replace(at, 23, "assign(max_seconds,600).");
        FinderRun r = finder(theory, {"-c", "-f"}, Input::File, std::chrono::seconds(240));
        EXPECT_EQ(r.out, report->second) << name;
        EXPECT_EQ(r.code, report->second.find(trailerFound) != std::string::npos ? 0 : 2) << name;
        EXPECT_EQ(r.err, "") << name;
    }
    EXPECT_EQ(seen.size(), reports.size());
    EXPECT_EQ(seen.size(), 31u);
    EXPECT_TRUE(settings.contains("max_seconds"));
    // The other settings the prover writes, as its writer puts them, read too.
    FinderRun written = finder(constraint::mace4Input(20, 2, 3, "p(x) | q(x).\n-p(a).\n", "exists x -q(x).\n"));
    EXPECT_EQ(written.code, 0) << written.out << written.err;
    EXPECT_EQ(reportFrame(written.out), "Stand-in finite model finder.\nModel of size 2:\nend of interpretation\n" +
                                            std::string(trailerFound));
}

// A grounding larger than the finder builds is refused before it is built, at any time limit;
// below that, a grounding of the same kind is built and its model holds.
TEST(Mace4StandIn, GroundingsTooLargeAreRefused) {
    auto variables = [](int n, std::string_view name) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::string(name) + std::to_string(i);
        return s;
    };
    struct Large {
        std::string_view name;
        std::string settings, assumptions, search;
    };
    const std::string sizeThree = "assign(max_seconds,60).\nassign(start_size,3).\nassign(end_size,3).\n";
    const Large cases[] = {
        // 3 elements, 3^13 table cells, 3^13 instances of 16 nodes.
        {"a projection of 13 arguments", sizeThree, "f(" + variables(13, "x") + ") = x0.\n",
         "Size 3: too large to ground (27103683 terms, at most 2097152).\n"},
        {"a projection of 25 arguments", sizeThree, "f(" + variables(25, "x") + ") = x0.\n",
         "Size 3: too large to ground (24571369674039 terms, at most 2097152).\n"},
        {"a predicate of 20 arguments on constants: its table alone", sizeThree, "p(a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a).\n",
         "Size 3: too large to ground (3486784615 terms, at most 2097152).\n"},
        {"quantifiers nested 14 deep", sizeThree,
         "all y0 all y1 all y2 all y3 all y4 all y5 all y6 all y7 all y8 all y9 all y10 all y11 all y12 all y13 q(y13).\n",
         "Size 3: too large to ground (11957617 terms, at most 2097152).\n"},
        {"a domain too large for a binary function", "assign(max_seconds,60).\nassign(start_size,3200).\n",
         "g(x,y) = g(y,x).\n", "Size 3200: too large to ground (82124800 terms, at most 2097152).\n"},
        // A domain as large as the finder takes, which z3 cannot build (it crashed at 300,000).
        {"a million elements", "assign(max_seconds,60).\nassign(start_size,1000000).\n", "p(a).\n",
         "Size 1000000: too large to ground (65000003 terms, at most 2097152).\n"},
        // Three distinct constants: no model at size 2, and size 3 is too large.
        {"sizes up to the first too large", "assign(max_seconds,60).\nassign(end_size,-1).\n",
         "f(" + variables(11, "x") + ") = x0.\na != b.\na != c.\nb != c.\n",
         "Size 2: no model.\nSize 3: too large to ground (2657412 terms, at most 2097152).\n"},
    };
    // The theory as it was found, its limit of one second made generous.
    std::string found = fixture("finder-limit-13-ary.in");
    ASSERT_TRUE(found.starts_with("assign(max_seconds,1).\n"));
    FinderRun asFound = finder(found.replace(0, 22, "assign(max_seconds,60).\n"));
    EXPECT_EQ(asFound.code, 2);
    EXPECT_EQ(asFound.out, "Stand-in finite model finder.\nSize 3: too large to ground (27103683 terms, at most 2097152).\n" +
                               std::string(trailerNone));
    for (const Large& c : cases) {
        FinderRun r = finder(theoryText(c.settings, c.assumptions, ""));
        EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(r.out, "Stand-in finite model finder.\n" + c.search + std::string(trailerNone)) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
    }
    // Seven arguments: the grounding is built and every cell of the model is the projection.
    FinderRun seven = finder(theoryText(sizeThree, "f(" + variables(7, "x") + ") = x0.\n", ""));
    ASSERT_EQ(seven.code, 0) << seven.out << seven.err;
    auto m = modelOf(seven.out);
    ASSERT_TRUE(m) << seven.out;
    const auto& f = m->functions.at("f").second;
    ASSERT_EQ(f.size(), 2187u);
    for (std::size_t k = 0; k < f.size(); ++k) EXPECT_EQ(f[k], static_cast<std::int64_t>(k / 729)) << k;
}

// The formatter on the finder's output: the header as a comment, a blank line, the model's
// lines without their surrounding spaces; the same from standard input and with other line
// ends. Output without a model, or a wrong command line, is an error.
TEST(Mace4StandIn, TheFormatter) {
    FinderRun found = finder(theoryText("", "f(f(x)) = x.\nf(x) != x.\np(a) & -p(f(a)).\n", ""));
    ASSERT_EQ(found.code, 0);
    auto m = modelOf(found.out);
    ASSERT_TRUE(m);
    const std::int64_t a = m->functions.at("a").second.at(0);
    const std::string atoms = m->predicates.at("p").second[0] ? "p(0).\n- p(1).\n" : "- p(0).\np(1).\n";
    const std::string cooked = "% interpretation of size 2\n\na = " + std::to_string(a) + ".\nf(0) = 1.\nf(1) = 0.\n" + atoms;
    std::string crlf;
    for (char c : found.out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Run {
        std::string_view name;
        std::string input;
        std::vector<std::string> args;
        Input how;
    };
    const Run runs[] = {
        {"the finder's output in a file", found.out, {"cooked", "-f"}, Input::File},
        {"on standard input", found.out, {"cooked"}, Input::Stdin},
        {"without a format named", found.out, {"-f"}, Input::File},
        {"CR LF line ends", crlf, {"cooked", "-f"}, Input::File},
        {"spaces and tabs around the lines, text before and after",
         "noise\ninterpretation of size 2\n \ta = " + std::to_string(a) + ". \n  f(0) = 1.\t\n f(1) = 0.\n" + atoms +
             "end of interpretation\nend of interpretation\n",
         {"cooked", "-f"}, Input::File},
    };
    for (const Run& r : runs) {
        FinderRun f = formatter(r.input, r.args, r.how);
        EXPECT_EQ(f.code, 0) << r.name << "\n" << f.err;
        EXPECT_EQ(f.out, cooked) << r.name;
        EXPECT_EQ(f.err, "") << r.name;
    }
    // Lines in any encoding come out as the bytes they are, from a file and from standard
    // input alike: UTF-8, bytes that are not UTF-8, and a UTF-8 letter whose last byte is
    // Latin-1's no-break space.
    const std::string names = "interpretation of size 2\n  a\xc3\xa9 = 0.\n  f\xff(0) = 1.\n  f\xff(1) = 0. \xc3\xa0\n"
                              "end of interpretation\n";
    const std::string named = "% interpretation of size 2\n\na\xc3\xa9 = 0.\nf\xff(0) = 1.\nf\xff(1) = 0. \xc3\xa0\n";
    for (Input how : {Input::File, Input::Stdin}) {
        FinderRun f = formatter(names, how == Input::File ? std::vector<std::string>{"cooked", "-f"} : std::vector<std::string>{"cooked"}, how);
        EXPECT_EQ(f.code, 0) << f.err;
        EXPECT_EQ(f.out, named) << (how == Input::File ? "from a file" : "on standard input");
        EXPECT_EQ(f.err, "");
    }
    FinderRun empty = formatter("interpretation of size 1\nend of interpretation\n");
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out, "% interpretation of size 1\n\n");

    FinderRun none = formatter(finder(theoryText("assign(end_size,2).\n", "p(a) & -p(a).\n", "")).out);
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "interpformat: no model found\n");
    FinderRun unclosed = formatter("interpretation of size 2\n  p(0).\n");
    EXPECT_EQ(unclosed.code, 1);
    EXPECT_EQ(unclosed.out, "");
    FinderRun unknown = formatter("", {"raw"}, Input::None);
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err, "interpformat: unknown argument raw\n");
    FinderRun missing = formatter("", {"cooked", "-f", "/nonexistent/answer.out"}, Input::None);
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
}

// An input that cannot be read, named after -f or as standard input, is one line on the error
// stream and exit code 1, with nothing on standard output: a folder (which opens, but does not
// read) or a standard input that does not read is neither an empty theory with a model nor an
// output without one, and ends nothing by a signal. A file its user may not read is tried where
// the test does not run as root.
TEST(Mace4StandIn, AnInputThatCannotBeReadIsOneLine) {
    support::TempDir dir("mace4-e2e");
    const std::string folder = dir.path() + "/folder";
    const std::string locked = dir.put("locked.in", theoryText("", "p(a).\n", ""));
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    const bool root = geteuid() == 0;
    struct Case {
        std::string_view         name;
        const char*              exe;
        std::vector<std::string> args;
        std::string              input;  // Standard input's file, or "" for an empty one.
        std::string              err;
    };
    // A standard input open for writing only, as the shell's 0>FILE gives it.
    const std::vector<std::string> writeOnly = {"-c", "exec \"$0\" \"$@\" 0>/dev/null"};
    auto withWriteOnlyInput = [&](const char* exe, const std::string& arg) {
        std::vector<std::string> args = writeOnly;
        args.push_back(exe);
        args.push_back(arg);
        return args;
    };
    const Case cases[] = {
        {"finder, -f folder", MACE4_EXE, {"-c", "-f", folder}, "", "mace4: cannot read " + folder + ": Is a directory\n"},
        {"finder, standard input open for writing", "/bin/sh", withWriteOnlyInput(MACE4_EXE, "-c"), "",
         "mace4: cannot read the standard input: Bad file descriptor\n"},
        {"formatter, standard input open for writing", "/bin/sh", withWriteOnlyInput(INTERPFORMAT_EXE, "cooked"), "",
         "interpformat: cannot read the standard input: Bad file descriptor\n"},
        {"finder, folder as standard input", MACE4_EXE, {"-c"}, folder,
         "mace4: cannot read the standard input: Is a directory\n"},
        {"finder, -f locked file", MACE4_EXE, {"-c", "-f", locked}, "", "mace4: cannot read " + locked + ": Permission denied\n"},
        {"formatter, -f folder", INTERPFORMAT_EXE, {"cooked", "-f", folder}, "",
         "interpformat: cannot read " + folder + ": Is a directory\n"},
        {"formatter, folder as standard input", INTERPFORMAT_EXE, {"cooked"}, folder,
         "interpformat: cannot read the standard input: Is a directory\n"},
        {"formatter, -f locked file", INTERPFORMAT_EXE, {"cooked", "-f", locked}, "",
         "interpformat: cannot read " + locked + ": Permission denied\n"},
    };
    for (const Case& c : cases) {
        if (root && c.name.ends_with("locked file")) continue;  // root reads it.
        support::RunOptions options;
        options.timeLimit = std::chrono::seconds(60);
        options.errorOutput = support::Sink::capture();
        options.tempPrefix = "mace4-e2e";
        options.inputFile = c.input.empty() ? "/dev/null" : c.input;
        const support::ProcessResult r = support::runProcess(c.exe, c.args, options);
        ASSERT_TRUE(r.exited()) << c.name << ": signal " << r.signal;
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.output, "") << c.name;
        EXPECT_EQ(r.errorOutput, c.err) << c.name;
    }
}

// Random theories, decided with the finder's own propositional search first and with z3 alone:
// z3 is the oracle for every size the first search calls model-less, so the two outputs must
// be the same bytes; a model either prints is also checked against the theory.
std::string randomTerm(std::mt19937& random, int depth) {
    const unsigned pick = random() % (depth > 0 ? 7 : 5);
    switch (pick) {
    case 0: return "x";
    case 1: return "y";
    case 2: return "z";
    case 3: return "a";
    case 4: return "b";
    case 5: return "f(" + randomTerm(random, depth - 1) + ")";
    default: return "g(" + randomTerm(random, depth - 1) + "," + randomTerm(random, depth - 1) + ")";
    }
}

std::string randomFormula(std::mt19937& random, int depth) {
    const unsigned pick = random() % (depth > 0 ? 10 : 4);
    switch (pick) {
    case 0: return "p(" + randomTerm(random, 2) + ")";
    case 1: return "r(" + randomTerm(random, 1) + "," + randomTerm(random, 1) + ")";
    case 2: return randomTerm(random, 1) + " = " + randomTerm(random, 1);
    case 3: return "-q(" + randomTerm(random, 1) + ")";
    case 4: return "-(" + randomFormula(random, depth - 1) + ")";
    case 5: return "(" + randomFormula(random, depth - 1) + " & " + randomFormula(random, depth - 1) + ")";
    case 6: return "(" + randomFormula(random, depth - 1) + " | " + randomFormula(random, depth - 1) + ")";
    case 7: return "(" + randomFormula(random, depth - 1) + " -> " + randomFormula(random, depth - 1) + ")";
    case 8: return "(" + randomFormula(random, depth - 1) + " <-> " + randomFormula(random, depth - 1) + ")";
    default: return std::string(random() % 2 ? "(all " : "(exists ") + "z " + randomFormula(random, depth - 1) + ")";
    }
}

TEST(Mace4StandIn, OwnSearchAgreesWithZ3) {
    std::mt19937 random(20261219);
    int withModel = 0, without = 0, sizesWithout = 0;
    for (int i = 0; i < 80; ++i) {
        std::string assumptions, goals;
        const unsigned clauses = 2 + random() % 5;
        for (unsigned k = 0; k < clauses; ++k) assumptions += randomFormula(random, 3) + ".\n";
        if (random() % 3 == 0) goals = randomFormula(random, 2) + ".\n";
        const std::string theory = theoryText(i % 4 == 0 ? "assign(end_size,4).\n" : "", assumptions, goals);
        FinderRun own = finder(theory);
        FinderRun z3 = finder(theory, {"--z3-only", "-f"});
        EXPECT_EQ(own.out, z3.out) << theory;
        EXPECT_EQ(own.code, z3.code) << theory;
        for (std::size_t at = own.out.find(": no model."); at != std::string::npos; at = own.out.find(": no model.", at + 1))
            ++sizesWithout;
        if (own.code != 0) {
            ++without;
            continue;
        }
        ++withModel;
        auto m = modelOf(own.out);
        ASSERT_TRUE(m) << theory << own.out;
        // corvane's check reads neither "<->" nor "=": those models are checked by the finder
        // itself, before it prints them.
        if (theory.find(" = ") == std::string::npos) {
            EXPECT_TRUE(corvane::holdsIn(*m, assumptions, goals)) << theory << own.out;
        }
    }
    // Models, sizes without one and theories without any occur: every path of the search is compared.
    EXPECT_TRUE(withModel > 0 && without > 0 && sizesWithout > without);
}

}  // namespace
