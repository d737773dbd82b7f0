// The parallel combinators: the trees and answers they give are those of the sequential forms,
// whatever the threads do, and work nobody reads is left to finish on its own.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Fakes.hpp"
#include "framework/Parallel.hpp"

namespace {

using fakes::Outcome;
using fakes::Prob;
using framework::Proof;
using framework::Strategy;

// A step that may run on any thread: it counts its runs and takes a little time, so that work
// handed to other threads is under way when the tree is read.
struct Threaded {
    std::string name;
    std::function<Outcome(const Prob&)> outcome;
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);
};

}  // namespace

template <>
struct framework::Processor<Threaded, Prob> {
    using Output = Prob;
    static Proof<Prob> apply(const Threaded& t, const Prob& p) {
        ++*t.runs;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return fakes::perform(fakes::Fake{t.name, nullptr, nullptr}, t.outcome(p), p);
    }
};

namespace {

Strategy<Prob, Prob> threaded(std::string name, std::function<Outcome(const Prob&)> outcome) {
    return framework::step<Prob>(Threaded{std::move(name), std::move(outcome)});
}

// Splits down to size 0, where a problem is solved; a problem named with "bad" fails.
Outcome splitter(const Prob& p) {
    if (p.name.find("bad") != std::string::npos) return Outcome::Fail;
    return p.size > 0 ? Outcome::Split2 : Outcome::Yes;
}

std::string answerOf(const Proof<Prob>& p) { return fakes::word(framework::runProofSol(p)); }

TEST(Parallel, SameTreesAndAnswersAsTheSequentialForms) {
    Strategy<Prob, Prob> split = threaded("split", splitter);
    Strategy<Prob, Prob> fail = threaded("fail", [](const Prob&) { return Outcome::Fail; });
    Strategy<Prob, Prob> yes = threaded("yes", [](const Prob&) { return Outcome::Yes; });
    struct Case {
        const char* name;
        Strategy<Prob, Prob> sequential, parallel;
        Prob problem;
    };
    const Case cases[] = {
        {"parAnds on a split tree", framework::fixSolver(split), framework::parallelize(framework::fixSolver(split)), {"p", 4}},
        {"parAnds where a branch fails", framework::fixSolver(split), framework::parallelize(framework::fixSolver(split)),
         {"bad", 2}},
        {".||. first fails", fail | yes, framework::parallelOr(fail, yes), {"q", 0}},
        {".||. first wins", yes | fail, framework::parallelOr(yes, fail), {"q", 0}},
        {".|||. of two splits", framework::fixSolver(split) | framework::fixSolver(split),
         framework::parallelOrDeep(framework::fixSolver(split), framework::fixSolver(split)), {"r", 3}},
        {".|||. failing first", fail | framework::fixSolver(split),
         framework::parallelOrDeep(fail, framework::fixSolver(split)), {"s", 2}},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            Proof<Prob> sequential = c.sequential(c.problem), parallel = c.parallel(c.problem);
            EXPECT_EQ(answerOf(parallel), answerOf(sequential)) << c.name;
            EXPECT_EQ(fakes::shape(parallel), fakes::shape(sequential)) << c.name;
        }
    }
}

// simultaneously leaves every kind but And and MAnd as it is: the very same tree.
TEST(Parallel, OnlyConjunctionsAreScheduled) {
    const Proof<Prob> trees[] = {fakes::leaf("a"), fakes::yesNode("b"), fakes::failNode("c")};
    for (const Proof<Prob>& t : trees) EXPECT_TRUE(framework::simultaneously(t).sameTree(t)) << fakes::shape(t);
    Proof<Prob> s = fakes::single("d", fakes::yesNode("e"));
    EXPECT_EQ(fakes::shape(framework::simultaneously(s)), fakes::shape(s));
}

// The children of a split are computed on other threads while the reader waits: every step runs
// exactly once however many threads read, and the deep form has computed one tree completely when
// it returns.
TEST(Parallel, EveryStepRunsOnceAndTheDeepFormWaitsForOneTree) {
    Threaded counted{"split", splitter};
    Strategy<Prob, Prob> split = framework::step<Prob>(counted);
    Proof<Prob> p = framework::parallelize(framework::fixSolver(split))(Prob{"p", 5});
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) readers.emplace_back([&p] { fakes::shape(p); });
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(counted.runs->load(), 63) << "1 + 2 + 4 + ... + 32 problems, each split or solved once";

    Threaded deep{"split", splitter};
    Strategy<Prob, Prob> whole = framework::fixSolver(framework::step<Prob>(deep));
    Proof<Prob> r = framework::parallelOrDeep(whole, whole)(Prob{"r", 3});
    EXPECT_GE(deep.runs->load(), 15) << "one of the two trees of 15 steps is complete";
    EXPECT_EQ(answerOf(r), "YES");
}

}  // namespace
