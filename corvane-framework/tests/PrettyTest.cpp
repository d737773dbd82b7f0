// The proof text, compared character for character: the answer word, numbered problem headers,
// node texts, and the user forms of sets, maps and packed records.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Fakes.hpp"
#include "framework/IdProcessor.hpp"
#include "framework/Pretty.hpp"

namespace {

using namespace fakes;
using framework::EvaluatedProof;
using O = Outcome;
using P = Proof<Prob>;
using Child = P::Child;

// Turns a document into plain text, so that the tests can compare every blank and newline with a
// string literal.
std::string rendered(const support::Doc& d) { return support::render(d); }

// The printed answer of a tree, as the driver prints it.
std::string printed(const P& tree) { return rendered(framework::pPrint(framework::runProofSol(tree))); }

// Opened in binary mode, so that line ends reach the comparison untranslated. A file that cannot
// be opened gives an empty string, which then shows up as a text mismatch in the calling test and
// not as an error here.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each tree is evaluated before it is printed, so the texts show the chosen proof and not the tree
// as built.
TEST(ProofText, SmallTrees) {
    struct Case { const char* name; P tree; const char* text; };
    // A single step passes its problem number on unchanged, while a decomposition appends the
    // child's position: the second child of problem 1.2 is 1.2.2. A refuted child keeps the number
    // 1, because evaluation turns the decomposition above it into a single step to that child.
    const Case cases[] = {
        {"unsolved", single("s", framework::openLeaf(Prob{"x"})), "MAYBE\n"},
        {"one success", yesNode("T"), "YES\n\nProblem 1: T\n\nThe problem is finite.\n"},
        {"single steps keep the number", single("a", single("b", single("c", yesNode("T")))),
         "YES\n\nProblem 1: a\n\nProblem 1: b\n\nProblem 1: c\n\nProblem 1: T\n\nThe problem is finite.\n"},
        {"one child: no decomposition line", andNode("D", {yesNode("T")}),
         "YES\n\nProblem 1: D\nProblem 1.1: T\n\nThe problem is finite.\n"},
        {"two children", andNode("D", {yesNode("T1"), single("S", yesNode("T2"))}),
         "YES\n\nProblem 1: D\n\n\nThe problem is decomposed in 2 subproblems.\n"
         "\nProblem 1.1: T1\n\nThe problem is finite.\n"
         "\nProblem 1.2: S\n\nProblem 1.2: T2\n\nThe problem is finite.\n"},
        {"nested decompositions", andNode("D", {yesNode("T1"), andNode("E", {yesNode("T2"), yesNode("T3")})}),
         "YES\n\nProblem 1: D\n\n\nThe problem is decomposed in 2 subproblems.\n"
         "\nProblem 1.1: T1\n\nThe problem is finite.\n"
         "\nProblem 1.2: E\n\n\nThe problem is decomposed in 2 subproblems.\n"
         "\nProblem 1.2.1: T2\n\nThe problem is finite.\n"
         "\nProblem 1.2.2: T3\n\nThe problem is finite.\n"},
        {"a refuted child shows alone", andNode("D", {yesNode("T1"), noNode("R")}),
         "NO\n\nProblem 1: D\n\nProblem 1: R\n\nThe problem is infinite.\n"},
        {"MDone", P(P::MDone{}), "YES\nDone"},
    };
    for (const auto& c : cases) EXPECT_EQ(printed(c.tree), c.text) << c.name;
}

// These trees go to the printer without evaluation, so no answer word appears, and nodes that a
// definite answer would never show, such as an open leaf, have to print as well.
TEST(ProofText, NodeTextsOfUnevaluatedTrees) {
    EXPECT_EQ(rendered(framework::pPrint(framework::dontKnow<Prob>(Info{"d"}, Prob{"x"}))), "\nProblem 1: d\n\nDon't know.\n");
    EXPECT_EQ(rendered(framework::pPrint(framework::openLeaf(Prob{"x"}))), "");
    // A decomposition without children prints its header and nothing more; the line about a finite
    // problem belongs to success nodes.
    EXPECT_EQ(rendered(framework::pPrint(andNode("D", {}))), "\nProblem 1: D");
    // The list is the position to start numbering from, so {2, 3} puts the root at problem 2.3
    // instead of 1.
    EXPECT_EQ(rendered(framework::runpPrintProof(yesNode("T"))({2, 3})), "\nProblem 2.3: T\n\nThe problem is finite.\n");
    // The two sides of a conjunction are stacked; where the second lands on its line is the
    // document facility's affair, as the texts count their newlines as width.
    std::string both = rendered(framework::pPrint(framework::mand(yesNode("L"), yesNode("R"))));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this string. With the check of the ending below, the blanks
    // between the two sides stay unchecked.
    EXPECT_EQ(both.rfind("\n\nThe problem is decomposed in 2 subproblems.\n\nProblem 1.1: L\n\nThe problem is finite.\n\n\n", 0), 0u);
    EXPECT_TRUE(both.ends_with("\nProblem 1.2: R\n\nThe problem is finite.\n"));
}

TEST(ProofText, PlanWithIdentityStepAndDecomposition) {
    Lab lab;
    // Each step runs on the leaves the steps before it left open: the split leaves two, and the
    // last step closes both of them.
    auto plan = framework::step<Prob>(framework::IdProcessor{}) & lab.step("S1", O::Single) & lab.step("D", O::Split2) &
                lab.step("T", O::Yes);
    // The path is joined from adjacent string literals, so the macro must expand to a literal
    // itself.
    EXPECT_EQ(printed(plan(Prob{"R = {f(x) -> x}"})), readFile(SUITE_SOURCE_DIR "/corvane-framework/tests/golden/decomposition-proof.txt"));
}

// The record sets its problem off with two newlines of its own, and those belong to the expected
// text.
TEST(ProofText, IdentityRecord) {
    EXPECT_EQ(rendered(framework::pPrint(framework::IdProcInfo<Prob>{Prob{"R"}})), "\n\nR");
    EXPECT_EQ(rendered(framework::pPrint(framework::IdProcInfo<Prob>{Prob{""}})), "\n\n");
    EXPECT_EQ(rendered(framework::pPrint(std::vector<framework::IdProcInfo<Prob>>{})), "[]");
}

TEST(UserForms, Sets) {
    EXPECT_EQ(rendered(framework::pPrintSet(std::set<Info>{})), "Empty");
    // The elements are given out of order and print in the order of the set; from the second one
    // on, each starts on a new line after one blank.
    EXPECT_EQ(rendered(framework::pPrintSet(std::set<Info>{{"c"}, {"a"}, {"b"}})), "a\n b\n c");
    EXPECT_EQ(rendered(framework::pPrintSet(std::set<Info>{{"a"}})), "a");
}

TEST(UserForms, MapsAndPackedRecords) {
    // Entries come out in key order, not in the order written here.
    EXPECT_EQ(rendered(framework::pPrintMap(std::map<Info, Info>{{{"b"}, {"2"}}, {{"a"}, {"1"}}})), "[(a, 1), (b, 2)]");
    EXPECT_EQ(rendered(framework::pPrint(std::vector<framework::SomeInfo>{})), "[]");
    // One list mixes records of two types, and each prints in the form of its own type.
    EXPECT_EQ(rendered(framework::pPrint(std::vector<framework::SomeInfo>{framework::someInfo(Info{"a"}),
                                                                         framework::someInfo(Prob{"b"})})),
              "[a, b]");
    // A printing function handed over with the value supplies the text of this record.
    framework::SomeInfo custom(42, [](const int& n) { return support::text("n=" + std::to_string(n)); });
    EXPECT_EQ(rendered(custom.pretty()), "n=42");
    EXPECT_EQ(*custom.get<int>(), 42);
    // A record is read back only as the exact type it was packed with: asking for long where an
    // int is held gives null, with no conversion.
    EXPECT_EQ(custom.get<long>(), nullptr);
}

TEST(UserForms, SolutionLists) {
    using Sol = framework::Solution<EvaluatedProof>;
    EXPECT_EQ(rendered(framework::pPrint(std::vector<Sol>{})), "[]");
    // The newline before each separator is part of the text of MAYBE itself, which ends its line
    // even inside a list.
    EXPECT_EQ(rendered(framework::pPrint(std::vector<Sol>{Sol::MAYBE(), Sol::MAYBE()})), "[MAYBE\n, MAYBE\n]");
}

}  // namespace
