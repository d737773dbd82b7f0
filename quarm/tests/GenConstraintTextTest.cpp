// The user form and the debugging form of the generator record, on a record built from a module
// and a property: headings, their order and line feeds, the sort-domain lines, the labels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarm/Constraint/Output/GenConstraintText.hpp"
#include "quarm/Parser/Module/ModuleTheory.hpp"
#include "quarm/Parser/PROP/TRS/Parser.hpp"
#include "support/Fatal.hpp"

namespace quarm {
namespace {

// The two relations a property over ->R and ->R* needs are both mapped, since building a record
// fails when one it uses is absent. The 2 in the domain numbers is what tells the two parts of a
// sort's pair apart in the printed lines: each sort shows (1,2), not (1,1).
Interpretation settings() {
    Interpretation s;
    s.iRelations = {{Relation::Arrow, RelationType::GR}, {Relation::ArrowStar, RelationType::GRE}};
    s.iDomain = InterpDomain{1, 2, 1, 1, 1, 1, std::nullopt, std::nullopt};
    return s;
}

// Runs the real path from texts to record: the module is parsed, turned into a theory, and the
// property is parsed against it. Both std::get calls demand one alternative, so a parse that ends
// in another one throws std::bad_variant_access and fails the test at once.
CCodeGenConstraint record(const Interpretation& s = settings()) {
    auto th = theoryOf(std::get<MProblem>(maude::parseMAUDE(false, "mod M is sorts B A . op a : -> A . endm")));
    return std::get<CCodeGenConstraint>(prop::propParserTransform(mkMau(th), s, "a ->* a"));
}

TEST(GenConstraintText, UserFormSections) {
    std::string text = support::render(pPrint(record()));
    EXPECT_EQ(text.substr(0, 30), "Generated Constraint:\n\nSystem:");
    // Sorts by identifier, not by name: Bool, B, A.
    EXPECT_NE(text.find("\n\nSort Domain:\nBool = (1,2)\nB = (1,2)\nA = (1,2)\n\nConvex Domain:\n"), std::string::npos) << text;
    std::size_t at = 0;
    for (const char* h : {"\n\nProperty:\n", "\n\nSort Domain:\n", "\n\nConvex Domain:\n", "\n\nNon-Emptyness:\n", "\n\nBounded from Below:\n",
                          "\n\nSubsort Compatibilities:\n", "\n\nAlgebraicity:\n", "\n\nReflexibity:\n", "\n\nTransitivity:\n",
                          "\n\nCongruence:\n", "\n\nReplacement:\n", "\n\nGoal:\n", "\n\nGenerated Constraint:\n"}) {
        // Searching on from the previous hit checks order as well as presence. The step of one
        // character keeps a heading from matching itself again.
        std::size_t next = text.find(h, at);
        ASSERT_NE(next, std::string::npos) << h;
        at = next + 1;
    }
    EXPECT_NE(text.back(), '\n');
    // Precedence 11 adds no parentheses to the user form, unlike showAt on the debugging form
    // below.
    EXPECT_EQ(support::render(pPrintPrec(2, 11, record())), text);
    EXPECT_EQ(support::render(pPrintList(0, {})), "[]");
}

TEST(GenConstraintText, DebugFormLabels) {
    auto r = record();
    std::string text = support::show(r);
    EXPECT_EQ(text.substr(0, 36), "CCodeGenConstraint {system = OSTRS {");
    std::size_t at = 0;
    for (const char* label : {"system = ", ", property = ", ", sortDomain = fromList [(Sort {tid = 0", ", convexDomain = fromList [",
                              ", polyIntF = fromList [", ", polyIntP = fromList [", ", nonEmptynessCs = ", ", boundedfromBelowCs = ",
                              ", subsortCompatibilityCs = ", ", algebraicityCs = ", ", reflexivityCs = ", ", transitivityCs = ",
                              ", congruenceCs = ", ", replacementCs = ", ", wellFoundedCs = CTrue", ", goalCs = ", ", genCs = "}) {
        // Same forward search as for the headings: a label that exists but comes before its
        // predecessor is reported as missing.
        std::size_t next = text.find(label, at);
        ASSERT_NE(next, std::string::npos) << label;
        at = next + 1;
    }
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(support::showAt(11, r), "(" + text + ")");
    EXPECT_EQ(support::show(std::vector<CCodeGenConstraint>{r, r}), "[" + text + "," + text + "]");
}

// The property a ->* a needs ArrowStar, which this setting leaves out. The error comes while the
// record is being built, before a group is read from it.
TEST(GenConstraintText, MissingRelationIsReportedWhenNeeded) {
    Interpretation s = settings();
    s.iRelations = {{Relation::Arrow, RelationType::GR}};
    EXPECT_EQ(support::fatalMessage([&] { record(s); }), "Error (Solver.Solve): Relation (->R*) not found.");
}

}  // namespace
}  // namespace quarm
