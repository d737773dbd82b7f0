// Which processors run is behaviour: each may start a solver process. Every case builds a plan
// from instrumented fake steps, evaluates it on the problem x and checks the answer and exactly
// which steps ran, in order.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Fakes.hpp"

namespace {

using namespace fakes;
using framework::Strategy;
using O = Outcome;
using S = Strategy<Prob, Prob>;

// One row of the table: a plan, the answer word it must evaluate to and the log it must leave. The
// strings are compared whole, so an extra, missing or reordered call fails the row.
struct Case {
    const char* name;
    // Takes the Lab as an argument because the table is built before the test creates one; the
    // steps write to the log of the Lab passed in.
    std::function<S(const Lab&)> plan;
    const char* answer;
    // Calls in running order as step(problem), separated by one space. Single and Open add a quote
    // to the problem's name, Split2 adds .1 and .2, so a(x) b(x') says that b ran on what a made
    // of x.
    const char* calls;
};

const Case cases[] = {
    {"one step", [](const Lab& l) { return l.step("a", O::Yes); }, "YES", "a(x)"},
    {"a step that does not know", [](const Lab& l) { return l.step("a", O::Fail); }, "MAYBE", "a(x)"},
    {"an open leaf is unsolved", [](const Lab& l) { return l.step("a", O::Single); }, "MAYBE", "a(x)"},

    // Alternatives: the first decided one wins, later ones never run.
    {"second alternative after a failure", [](const Lab& l) { return l.step("a", O::Fail) | l.step("b", O::Yes); },
     "YES", "a(x) b(x)"},
    {"a success stops the alternatives", [](const Lab& l) { return l.step("a", O::Yes) | l.step("b", O::Yes); },
     "YES", "a(x)"},
    {"a refutation stops the alternatives", [](const Lab& l) { return l.step("a", O::No) | l.step("b", O::Yes); },
     "NO", "a(x)"},
    {"an early refutation beats a later success",
     [](const Lab& l) { return l.step("a", O::Fail) | l.step("b", O::No) | l.step("c", O::Yes); }, "NO", "a(x) b(x)"},
    {"an early success beats a later refutation", [](const Lab& l) { return l.step("a", O::Yes) | l.step("b", O::No); },
     "YES", "a(x)"},
    {"nested alternatives keep one order",
     [](const Lab& l) { return (l.step("a", O::Fail) | l.step("b", O::Fail)) | l.step("c", O::Fail); }, "MAYBE",
     "a(x) b(x) c(x)"},
    {"right-nested alternatives keep one order",
     [](const Lab& l) { return l.step("a", O::Fail) | (l.step("b", O::Fail) | l.step("c", O::Yes)); }, "YES",
     "a(x) b(x) c(x)"},

    // Sequence: the rest of the plan runs behind every alternative, from that alternative's result.
    {"sequence on the new problem", [](const Lab& l) { return l.step("a", O::Single) & l.step("b", O::Yes); }, "YES",
     "a(x) b(x')"},
    {"a closed leaf gets no later step", [](const Lab& l) { return l.step("a", O::Yes) & l.step("b", O::Yes); }, "YES",
     "a(x)"},
    {"an alternative fails when a later step fails",
     [](const Lab& l) { return (l.step("a", O::Single) | l.step("b", O::Single)) & l.byName("c", {{"x'", O::Fail}}, O::Yes); },
     "MAYBE", "a(x) c(x') b(x) c(x')"},
    {"the idiom [P | id]",
     [](const Lab& l) { return (l.step("a", O::Single) | framework::unchanged<Prob>()) & l.byName("c", {{"x'", O::Fail}}, O::Yes); },
     "YES", "a(x) c(x') c(x)"},

    // And: children in order; the first refuted child decides and later children never run; a
    // child without answer does not stop the others.
    {"all children solved", [](const Lab& l) { return l.step("a", O::Split2) & l.step("b", O::Yes); }, "YES",
     "a(x) b(x.1) b(x.2)"},
    {"the first refuted child stops the rest",
     [](const Lab& l) { return l.step("a", O::Split2) & l.byName("b", {{"x.1", O::No}}, O::Yes); }, "NO", "a(x) b(x.1)"},
    {"an unsolved child does not stop the rest",
     [](const Lab& l) { return l.step("a", O::Split2) & l.byName("b", {{"x.1", O::Fail}, {"x.2", O::No}}, O::Yes); },
     "NO", "a(x) b(x.1) b(x.2)"},
    {"an unsolved child makes the node MAYBE",
     [](const Lab& l) { return l.step("a", O::Split2) & l.byName("b", {{"x.2", O::Fail}}, O::Yes); }, "MAYBE",
     "a(x) b(x.1) b(x.2)"},
    {"a solved child's later alternatives never run",
     [](const Lab& l) {
         // b solves x.1, so the alternative c is not read there; on x.2 b fails and c is tried, in
         // vain. Another proof of x.1 could not help x.2, so c(x.1) must not appear in the log.
         return l.step("a", O::Split2) & (l.byName("b", {{"x.2", O::Fail}}, O::Yes) | l.step("c", O::Fail));
     },
     "MAYBE", "a(x) b(x.1) b(x.2) c(x.2)"},

    // try.
    {"try passes the problem on when the step does not know",
     [](const Lab& l) { return framework::try_(l.step("a", O::Fail)) & l.step("b", O::Yes); }, "YES", "a(x) b(x)"},
    {"try keeps a step that made progress",
     [](const Lab& l) { return framework::try_(l.step("a", O::Single)) & l.byName("b", {{"x'", O::Fail}}, O::Yes); },
     "MAYBE", "a(x) b(x')"},
    {"try adds the problem as the last alternative of a search",
     [](const Lab& l) { return framework::try_<Prob>(l.searching("s", {O::Fail, O::Fail})) & l.step("b", O::Yes); },
     "YES", "s(x) b(x)"},
    {"try of a search that decides keeps its answer",
     [](const Lab& l) { return framework::try_<Prob>(l.searching("s", {O::Fail, O::Yes})) & l.step("b", O::Yes); },
     "YES", "s(x)"},

    // A route whose refutations say nothing: they count as don't know, and the search goes on.
    {"withoutRefutation reads a refutation as don't know",
     [](const Lab& l) { return framework::withoutRefutation(l.step("a", O::No)) | l.step("b", O::Yes); }, "YES",
     "a(x) b(x)"},
    {"withoutRefutation reads a refutation deeper down as don't know",
     [](const Lab& l) { return framework::withoutRefutation(l.step("a", O::Single) & l.step("b", O::No)); }, "MAYBE",
     "a(x) b(x')"},
    {"withoutRefutation keeps a proof",
     [](const Lab& l) { return framework::withoutRefutation(l.step("a", O::Single) & l.step("b", O::Yes)); }, "YES",
     "a(x) b(x')"},
    // fixSolver and final.
    {"fixSolver repeats until the branch closes",
     [](const Lab& l) {
         // Single lowers size by one, so the step runs on sizes 3, 2, 1 and 0 and closes the
         // branch at 0. A step that never closed would repeat without end, as fixSolver has no
         // bound.
         return framework::fixSolver(l.step("d", [](const Prob& p) { return p.size > 0 ? O::Single : O::Yes; }));
     },
     "YES", "d(x) d(x') d(x'') d(x''')"},
    {"fixSolver over a step that does not know runs it once",
     [](const Lab& l) { return framework::fixSolver(l.step("a", O::Fail)); }, "MAYBE", "a(x)"},
    {"fixSolver over a decomposition",
     [](const Lab& l) {
         // Size 3 splits once into two problems of size 2, and both close at once.
         return framework::fixSolver(l.step("d", [](const Prob& p) { return p.size > 2 ? O::Split2 : O::Yes; }));
     },
     "YES", "d(x) d(x.1) d(x.2)"},
    {"fixSolver over alternatives",
     [](const Lab& l) {
         // The repetition applies the whole choice to x', so a is tried there again before b. On x
         // itself a leads to a proof, so b(x) never runs.
         return framework::fixSolver(l.byName("a", {{"x", O::Single}}, O::Fail) | l.step("b", O::Yes));
     },
     "YES", "a(x) a(x') b(x')"},
    {"fixSolver loops over steps that give an open leaf",
     [](const Lab& l) {
         // Open returns a bare leaf without a node, which keeps fixSolver in its loop. All four
         // calls happen while the plan is applied, before the evaluation starts.
         return framework::fixSolver(l.step("d", [](const Prob& p) { return p.size > 0 ? O::Open : O::Yes; }));
     },
     "YES", "d(x) d(x') d(x'') d(x''')"},
};

TEST(EvaluationOrder, PlansRunExactlyTheStepsTheAnswerNeeds) {
    for (const Case& c : cases) {
        // A fresh log for each row keeps the calls of earlier rows out of the comparison.
        Lab lab;
        // The fixSolver rows count down from this size 3. Later entries of the answer stay unread,
        // which is why a success logs no later alternative.
        auto answer = framework::runProofSol(c.plan(lab)(Prob{"x", 3}));
        EXPECT_EQ(word(answer), c.answer) << c.name;
        EXPECT_EQ(lab.calls(), c.calls) << c.name;
    }
}

TEST(EvaluationOrder, FinalLeavesTheBranchUnsolved) {
    Lab lab;
    auto plan = framework::try_(lab.step("a", O::Single)) & framework::finalStrategy<Prob>();
    auto tree = plan(Prob{"x", 3});
    // The leaf type is now FinalProcessor, not Prob, so shape prints the leaf as <> without a
    // name. Reading the tree logs nothing new, as a already ran when the plan was applied.
    EXPECT_EQ(shape(tree), "Single a (<>)");
    EXPECT_EQ(word(framework::runProofSol(tree)), "MAYBE");
    EXPECT_EQ(lab.calls(), "a(x)");
}

TEST(EvaluationOrder, NothingRunsBeforeTheTreeIsRead) {
    Lab lab;
    // The choice only wraps a and b in thunks, and bind waits to be read, so applying this plan
    // logs nothing.
    auto plan = (lab.step("a", O::Single) | lab.step("b", O::Yes)) & lab.step("c", O::Yes);
    auto tree = plan(Prob{"x", 3});
    EXPECT_EQ(lab.calls(), "");
    framework::runProofSol(tree);
    EXPECT_EQ(lab.calls(), "a(x) c(x')");
    // Children are memoised: a second evaluation runs nothing again.
    framework::runProofSol(tree);
    EXPECT_EQ(lab.calls(), "a(x) c(x')");
}

TEST(EvaluationOrder, ASequenceRunsItsFirstStepAtOnce) {
    Lab lab;
    // The left operand of & is applied to the problem directly, so a runs here; b waits until the
    // evaluation reads the leaf x'.
    auto tree = (lab.step("a", O::Single) & lab.step("b", O::Yes))(Prob{"x", 3});
    EXPECT_EQ(lab.calls(), "a(x)");
    framework::runProofSol(tree);
    EXPECT_EQ(lab.calls(), "a(x) b(x')");
}

TEST(EvaluationOrder, FurtherAnswersRunLaterAlternativesOnlyWhenRead) {
    Lab lab;
    auto plan = lab.step("a", O::Yes) | lab.step("b", O::Yes);
    auto answer = framework::runProofSol(plan(Prob{"x", 3}));
    // Stops the test on another answer, because further may be read on YES only: a MAYBE has no
    // entry to read from.
    ASSERT_TRUE(answer.isYes());
    EXPECT_EQ(lab.calls(), "a(x)");
    // Reading the tail computes its first entry, so this line is what runs b. The reference points
    // into the sequence held by answer, which must outlive it.
    const auto& more = answer.further();
    EXPECT_TRUE(more.isYes());
    EXPECT_EQ(lab.calls(), "a(x) b(x)");
    // Two successful alternatives give two answers, then the sequence ends.
    EXPECT_TRUE(more.further().isMaybe());
}

}  // namespace
