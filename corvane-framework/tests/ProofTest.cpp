// Proof trees: building, growing at the open leaves, the combinators' trees, the generic
// evaluation over variants, and the evaluation to YES, NO or MAYBE with the proof it shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fakes.hpp"
#include "framework/IdProcessor.hpp"
#include "framework/Pretty.hpp"

namespace {

using namespace fakes;
using framework::EvaluatedProof;
using framework::ProofKind;
using framework::Solution;
using framework::Strategy;
using O = Outcome;
using P = Proof<Prob>;
using Child = P::Child;

// A Search over the given alternatives, in order.
P search(std::vector<P> alts) {
    // A solution serves as a list here: YES holds an alternative and the rest, and MAYBE ends it.
    // Building from the back keeps the order, so for a and b the steps are MAYBE, then YES(b,
    // MAYBE), then YES(a, YES(b, MAYBE)).
    auto s = Solution<P>::MAYBE();
    for (auto it = alts.rbegin(); it != alts.rend(); ++it) s = Solution<P>::YES(*it, s);
    return P::Search{s};
}
// An alternative whose reading is observable.
P watched(P p, bool& read) {
    // The child is given as a function, and the flag is set only when that function runs. The flag
    // is captured by reference, so it must outlive the tree.
    auto s = Solution<P>::YES(Child([p, &read] { read = true; return p; }), support::Lazy<Solution<P>>::ready(Solution<P>::MAYBE()));
    return P::Search{s};
}

// The answer word and the shape of its proof: "YES: Success a".
std::string answer(const P& p) {
    // An undecided answer has no proof to show, hence the test before proof() is called.
    auto s = framework::runProofSol(p);
    return word(s) + (s.isMaybe() ? "" : ": " + shape(s.proof()));
}

TEST(Proof, StepConstructors) {
    // A step that leaves no subproblems has solved its problem, so the result is a success node
    // and not an empty And.
    P empty = framework::andP(Info{"a"}, Prob{"x"}, std::vector<Prob>{});
    EXPECT_EQ(shape(empty), "Success a");
    EXPECT_EQ(shape(framework::andP(Info{"a"}, Prob{"x"}, std::vector<Prob>{{"y"}, {"z"}})), "And a [<y>, <z>]");
    EXPECT_EQ(shape(framework::singleP(Info{"a"}, Prob{"x"}, Prob{"y"})), "Single a (<y>)");
    EXPECT_EQ(empty.problem().get<Prob>()->name, "x");
}

TEST(Proof, Mprod) {
    P x = yesNode("x"), y = yesNode("y"), z = yesNode("z");
    // The empty product is MDone, which also vanishes as the last factor below; a product of one
    // factor is that very tree, without a new node around it.
    EXPECT_EQ(framework::mprod<Prob>({}).kind(), ProofKind::MDone);
    EXPECT_TRUE(framework::mprod<Prob>({x}).sameTree(x));
    // Three factors nest to the right, as every MAnd has exactly two sides.
    EXPECT_EQ(shape(framework::mprod<Prob>({x, y, z})), "MAnd (Success x) (MAnd (Success y) (Success z))");
    EXPECT_TRUE(framework::mprod<Prob>({x, P::MDone{}}).sameTree(x));
}

TEST(Proof, Alternatives) {
    EXPECT_EQ(shape(leaf("p") | leaf("q")), "Search [<p>, <q>]");
    // An operand that is itself a Search, even an empty one, stays nested as one alternative; the
    // lists are not merged.
    EXPECT_EQ(shape(framework::emptySearch<Prob>() | leaf("p")), "Search [Search [], <p>]");
    EXPECT_EQ(shape((leaf("a") | leaf("b")) | leaf("c")), "Search [Search [<a>, <b>], <c>]");
}

TEST(Proof, Bind) {
    P grown = yesNode("grown");
    Strategy<Prob, Prob> f = [grown](const Prob&) { return grown; };
    // At an open leaf the result is the strategy's own tree, not a copy of the same shape.
    EXPECT_TRUE(framework::bind(leaf("x"), f).sameTree(grown));
    // Closed trees have no open leaf, so the strategy finds nothing to replace and the shape
    // stays.
    for (P closed : {yesNode("a"), noNode("a"), failNode("a"), P(P::MDone{})})
        EXPECT_EQ(shape(framework::bind(closed, f)), shape(closed));

    // The added mark shows how often a leaf was replaced. The leaves of the new tree are open
    // again but are not visited in the same pass, so "a" ends as "a!" and not "a!!".
    Strategy<Prob, Prob> rename = [](const Prob& p) { return framework::openLeaf(Prob{p.name + "!"}); };
    EXPECT_EQ(shape(framework::bind(search({leaf("a"), yesNode("b"), leaf("c")}), rename)), "Search [<a!>, Success b, <c!>]");
    EXPECT_EQ(shape(framework::bind(andNode("n", {leaf("a"), single("s", leaf("b"))}), rename)), "And n [<a!>, Single s (<b!>)]");
    EXPECT_EQ(shape(framework::bind(framework::mand(leaf("a"), leaf("b")), rename)), "MAnd (<a!>) (<b!>)");
}

TEST(Proof, ChildrenInOrder) {
    auto names = [](const P& p) {
        std::string s;
        for (const auto& c : framework::children(p)) s += shape(c) + ";";
        return s;
    };
    EXPECT_EQ(names(andNode("n", {leaf("a"), yesNode("b")})), "<a>;Success b;");
    EXPECT_EQ(names(search({leaf("a"), leaf("b")})), "<a>;<b>;");
    EXPECT_EQ(names(framework::mand(leaf("l"), leaf("r"))), "<l>;<r>;");
    // Closed nodes have no children, so walking them ends here.
    EXPECT_EQ(names(yesNode("x")), "");
}

TEST(Proof, GenericVariants) {
    // An unknown result and an open leaf offer no variant, while a refutation counts as one.
    EXPECT_TRUE(framework::runProof(failNode("d")).empty());
    EXPECT_TRUE(framework::runProof(leaf("x")).empty());
    ASSERT_EQ(framework::runProof(noNode("r")).size(), 1u);

    P two = search({yesNode("a1"), yesNode("a2")});
    // The unknown alternative in the middle drops out, which leaves three variants to combine with
    // the two above: 2 * 3 = 6.
    P three = search({yesNode("b1"), failNode("bx"), yesNode("b2"), yesNode("b3")});
    std::vector<std::string> seen;
    for (const auto& v : framework::runProof(andNode("n", {two, three}))) seen.push_back(shape(v));
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], "And n [Success a1, Success b1]");
    EXPECT_EQ(seen[1], "And n [Success a1, Success b2]");
    EXPECT_EQ(seen[2], "And n [Success a1, Success b3]");
    // The last child varies fastest, so the first child moves on to a2 only after b1, b2 and b3
    // have had their turn.
    EXPECT_EQ(seen[3], "And n [Success a2, Success b1]");

    // Built by hand, because andP would turn an empty list of subproblems into a success node.
    EXPECT_TRUE(framework::isSuccess(P(P::And{framework::someInfo(Info{"n"}), framework::someInfo(Prob{"x"}), {}})));
    EXPECT_FALSE(framework::isSuccess(single("s", leaf("x"))));
    // The slice ends with the first child that is not solved, so the solved child "c" after it is
    // gone.
    EXPECT_EQ(shape(framework::sliceProof(andNode("n", {yesNode("a"), failNode("b"), yesNode("c")}))),
              "And n [Success a, DontKnow b]");
    EXPECT_EQ(shape(framework::sliceProof(framework::mand(failNode("l"), yesNode("r")))), "Search [DontKnow l]");
}

TEST(Proof, DefaultApplyCombinesTheSearchAlternatives) {
    Lab lab;
    EXPECT_EQ(shape(framework::apply(lab.searching("s", {}), Prob{"x"})), "Search []");
    EXPECT_EQ(word(framework::runProofSol(framework::apply(lab.searching("s", {}), Prob{"x"}))), "MAYBE");
    // Each alternative is followed by a nested Search for the remaining ones, so even a single
    // result ends in an empty Search.
    EXPECT_EQ(shape(framework::apply(lab.searching("s", {O::Yes}), Prob{"x"})), "Search [Success s, Search []]");
    EXPECT_EQ(shape(framework::apply(lab.searching("s", {O::Fail, O::Single}), Prob{"x"})),
              "Search [DontKnow s, Search [Single s (<x'>), Search []]]");
    // A processor that gives one plain result counts as a search with one alternative.
    EXPECT_EQ(framework::applySearch(Fake{"a", lab.log, [](const Prob&) { return O::Yes; }}, Prob{"x"}).size(), 1u);
}

TEST(Proof, CombinatorTrees) {
    Lab lab;
    // Each single step adds a prime to the name and takes one from the size, so size 2 allows two
    // steps before the size tests below turn.
    Prob x{"x", 2};
    // A failed try gives the problem back as an open leaf, so that later steps can go on with it.
    EXPECT_EQ(shape(framework::try_(lab.step("a", O::Fail))(x)), "<x>");
    // For a searching processor the untouched problem joins as the last alternative of the same
    // Search, even though another alternative exists.
    EXPECT_EQ(shape(framework::try_<Prob>(lab.searching("s", {O::Single}))(x)), "Search [Single s (<x'>), Search [], <x>]");
    EXPECT_EQ(shape(framework::try_(lab.step("a", O::Single))(x)), "Single a (<x'>)");
    EXPECT_EQ(shape(framework::try_(lab.step("a", O::Yes))(x)), "Success a");

    // A count of 0 never applies the step, and a negative count sets no limit: the repetition with
    // -1 ends because the step closes the tree at size 0.
    EXPECT_EQ(shape(framework::repeatSolver(0, lab.step("r", O::Single))(x)), "<x>");
    EXPECT_EQ(shape(framework::repeatSolver(2, lab.step("r", O::Single))(x)), "Single r (Single r (<x''>))");
    EXPECT_EQ(shape(framework::repeatSolver(-1, lab.step("r", [](const Prob& p) { return p.size > 0 ? O::Single : O::Yes; }))(x)),
              "Single r (Single r (Success r))");

    // lfp stops where the step gives back the very same problem.
    Strategy<Prob, Prob> keep = [&lab](const Prob& p) { lab.log->push_back("k(" + p.name + ")"); return framework::singleP(Info{"k"}, p, p); };
    // The pass that changes nothing still leaves its node in the tree; only the next pass is
    // dropped.
    EXPECT_EQ(shape(framework::lfp(keep)(x)), "Single k (<x>)");
    // The sizes 2 and 1 each give a step. At size 0 the step fails, and the problem stays as an
    // open leaf without a node for the failure, unlike with fixSolver below.
    EXPECT_EQ(shape(framework::lfp(lab.step("r", [](const Prob& p) { return p.size > 0 ? O::Single : O::Fail; }))(x)),
              "Single r (Single r (<x''>))");

    // fixSolver: a step that does not know is applied once and its node stays.
    EXPECT_EQ(shape(framework::fixSolver(lab.step("f", O::Fail))(x)), "DontKnow f");
}

TEST(Proof, EvaluationTable) {
    // Declared before the table, because a tree in the table holds a reference to it.
    bool thirdRead = false;
    struct Case { const char* name; P tree; const char* expected; };
    // A refuted child settles an And even beside an unsolved one, and the proof keeps that child
    // alone under a Single. MAnd is stricter: both sides must be decided, so a refuted side next
    // to an open one gives MAYBE. A Search passes over undecided alternatives and takes the first
    // YES or NO, so the order of the alternatives decides between them.
    const Case cases[] = {
        {"open leaf", leaf("x"), "MAYBE"},
        {"don't know", failNode("d"), "MAYBE"},
        {"single over an open leaf", single("s", leaf("x")), "MAYBE"},
        {"single over a success", single("s", yesNode("a")), "YES: Single s (Success a)"},
        {"single over a refutation", single("s", noNode("r")), "NO: Single s (Refuted r)"},
        {"And without children", P(P::And{framework::someInfo(Info{"n"}), framework::someInfo(Prob{"x"}), {}}), "YES: Success n"},
        {"And: the first refuted child", andNode("n", {yesNode("a"), noNode("q1"), noNode("q2")}), "NO: Single n (Refuted q1)"},
        {"And: unsolved and refuted", andNode("n", {leaf("m"), noNode("q")}), "NO: Single n (Refuted q)"},
        {"And: solved and unsolved", andNode("n", {yesNode("a"), leaf("m")}), "MAYBE"},
        {"And: all solved", andNode("n", {yesNode("p1"), yesNode("p2")}), "YES: And n [Success p1, Success p2]"},
        {"Search: the first decided alternative", search({failNode("m"), noNode("p"), watched(yesNode("q"), thirdRead)}), "NO: Refuted p"},
        {"Search: an earlier success", search({yesNode("q"), noNode("p")}), "YES: Success q"},
        {"Search: no alternatives", search({}), "MAYBE"},
        {"Search: nested", search({search({failNode("a")}), single("s", search({leaf("x"), yesNode("b")}))}), "YES: Single s (Success b)"},
        {"MAnd: both solved", framework::mand(yesNode("a"), yesNode("b")), "YES: MAnd (Success a) (Success b)"},
        {"MAnd: a refuted side", framework::mand(yesNode("a"), noNode("b")), "NO: MAnd (Success a) (Refuted b)"},
        {"MAnd: refuted, then unsolved", framework::mand(noNode("a"), leaf("b")), "MAYBE"},
        {"MDone", P(P::MDone{}), "YES: MDone"},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(c.tree), c.expected) << c.name;
    // The refutation before it already decided, so the third alternative was never computed.
    EXPECT_FALSE(thirdRead);
}

TEST(Proof, EvaluatedProofsKeepTheRecordsOfTheirNodes) {
    auto s = framework::runProofSol(andNode("n", {yesNode("a")}));
    ASSERT_TRUE(s.isYes());
    // The records are read from the evaluated proof, so evaluation must carry them over from the
    // original node.
    EXPECT_EQ(s.proof().procInfo().get<Info>()->text, "n");
    EXPECT_EQ(s.proof().problem().get<Prob>()->name, "n");
}

TEST(Proof, IdentityStep) {
    Lab lab;
    P tree = framework::idProc(Prob{"x"});
    EXPECT_EQ(tree.kind(), ProofKind::Single);
    EXPECT_EQ(shape(tree.subProblem()), "<x>");
    EXPECT_EQ(tree.problem().get<Prob>()->name, "x");
    EXPECT_EQ(tree.procInfo().get<framework::IdProcInfo<Prob>>()->inProblem.name, "x");
    // The identity step only hands its problem on, so by itself it decides nothing.
    EXPECT_EQ(word(framework::runProofSol(tree)), "MAYBE");
    auto plan = framework::step<Prob>(framework::IdProcessor{}) & lab.step("b", O::Yes);
    // The question mark stands where shape would show a step's text: the record of this step is of
    // another type than Info.
    EXPECT_EQ(answer(plan(Prob{"x"})), "YES: Single ? (Success b)");
}

TEST(Proof, ThousandsOfRepeatedStepsNeedNoDeepRecursion) {
    // A repetition that shrinks its problem by one per pass, through alternatives and sequences,
    // so every pass adds Search and Single levels to the tree.
    const int n = 5000;
    Lab lab;
    // Gives one Single level for each size above 0 and closes the tree at 0, so the repetition
    // ends by itself.
    Strategy<Prob, Prob> shrink = [&lab](const Prob& p) -> P {
        lab.log->push_back("d");
        if (p.size == 0) return framework::success<Prob>(Info{"d"}, p);
        return framework::singleP(Info{"d"}, p, Prob{"x", p.size - 1});
    };
    // The first alternative always fails, so every pass has to go through a Search to reach the
    // shrinking step, and then through a sequence with a step that changes nothing.
    auto plan = framework::fixSolver((lab.step("never", O::Fail) | shrink) & framework::unchanged<Prob>());
    long depth = 0;
    {
        // The answer lives only in this block, so taking down thousands of levels is part of the
        // test as well as building, evaluating and printing them.
        auto s = framework::runProofSol(plan(Prob{"x", n}));
        ASSERT_TRUE(s.isYes());
        // Walks down in a loop and not by recursion, counting one Single for each shrinking step.
        for (EvaluatedProof p = s.proof(); p.kind() == ProofKind::Single; p = EvaluatedProof(p.subProblem())) ++depth;
        // A rough lower bound on the length; the point is that the whole deep proof gets printed.
        EXPECT_EQ(support::render(framework::pPrint(s)).size() > std::size_t(n), true);
    }
    EXPECT_EQ(depth, n);
    // The sizes 5000 down to 0 make 5001 passes, and each logs the failing step and the shrinking
    // one, 10002 entries in all. A higher count would mean that evaluating, walking or printing
    // ran steps again.
    EXPECT_EQ(lab.log->size(), std::size_t(2 * (n + 1)));
}

}  // namespace
