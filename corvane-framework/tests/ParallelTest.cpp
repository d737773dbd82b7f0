// The parallel combinators: the trees and answers they give are those of the sequential forms,
// whatever the threads do, and work nobody reads is left to finish on its own.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Fakes.hpp"
#include "framework/Parallel.hpp"
#include "support/Process.hpp"
#include "support/Stop.hpp"
#include "support/TempFile.hpp"

namespace {

using fakes::Outcome;
using fakes::Prob;
using framework::Proof;
using framework::Strategy;

// One event between threads. wait() blocks until it happened; its bound only keeps a broken
// build from hanging the suite and decides nothing when things work.
class Signal {
public:
    void raise() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            raised_ = true;
        }
        changed_.notify_all();
    }
    bool raised() {
        std::lock_guard<std::mutex> lock(mutex_);
        return raised_;
    }
    [[nodiscard]] bool wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(2), [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

// A step that holds its thread until its work is asked to stop: it tells when it has started and
// when it has seen the request, and leaves only when the test lets it (so that it is still
// running for as long as the test wants to look).
struct Held {
    struct Signals {
        Signal started, stopSeen, mayLeave, left;
    };
    std::shared_ptr<Signals> signals = std::make_shared<Signals>();
};

// A step that answers YES once the held step has started.
struct AfterHeld {
    std::shared_ptr<Held::Signals> held;
};

// A step that runs an outside program that never ends by itself: it writes its process id into a
// FIFO (which the other operand reads, so the race ends while the program runs) and sleeps. The
// step keeps a temporary file of its own beside the FIFO.
struct Sleeper {
    std::string fifo, scratch;
    std::shared_ptr<Signal> left = std::make_shared<Signal>();
};
struct ReadsSleeper {
    std::string fifo;
    std::shared_ptr<pid_t> pid = std::make_shared<pid_t>(0);
};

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

template <>
struct framework::Processor<Held, Prob> {
    using Output = Prob;
    static Proof<Prob> apply(const Held& t, const Prob& p) {
        Held::Signals& s = *t.signals;
        struct Leave {
            Held::Signals& s;
            ~Leave() { s.left.raise(); }
        } leave{s};
        s.started.raise();
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock<std::mutex> lock(mutex);
        never.wait(lock, support::currentStopToken(), [] { return false; });
        s.stopSeen.raise();
        if (!s.mayLeave.wait()) ADD_FAILURE() << "the test never let the held step leave";
        support::throwIfStopped();
        return fakes::perform(fakes::Fake{"held", nullptr, nullptr}, Outcome::Yes, p);
    }
};

template <>
struct framework::Processor<AfterHeld, Prob> {
    using Output = Prob;
    static Proof<Prob> apply(const AfterHeld& t, const Prob& p) {
        if (!t.held->started.wait()) ADD_FAILURE() << "the held step never started";
        return fakes::perform(fakes::Fake{"quick", nullptr, nullptr}, Outcome::Yes, p);
    }
};

template <>
struct framework::Processor<Sleeper, Prob> {
    using Output = Prob;
    static Proof<Prob> apply(const Sleeper& t, const Prob& p) {
        struct Leave {
            Signal& s;
            ~Leave() { s.raise(); }
        } leave{*t.left};
        support::TempFile own = support::TempFile::beside(t.scratch);
        std::ofstream(own.path()) << "input of the program";
        std::vector<std::string> args{"-c", "echo $$ > \"$1\"; exec sleep 600", "sleeper", t.fifo};
        support::runProcess("/bin/sh", args);
        return fakes::perform(fakes::Fake{"sleeper", nullptr, nullptr}, Outcome::Yes, p);
    }
};

template <>
struct framework::Processor<ReadsSleeper, Prob> {
    using Output = Prob;
    static Proof<Prob> apply(const ReadsSleeper& t, const Prob& p) {
        std::ifstream(t.fifo) >> *t.pid;   // Opening waits for the program to open the other end.
        return fakes::perform(fakes::Fake{"quick", nullptr, nullptr}, Outcome::Yes, p);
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

// The answer and the proof it shows: the evaluated proof of a definite answer.
std::string chosenOf(const Proof<Prob>& p) {
    auto answer = framework::runProofSol(p);
    return fakes::word(answer) + (answer.isMaybe() ? "" : ": " + fakes::shape(answer.proof()));
}

// parAnds gives the very tree of the sequential form. A race gives its answer and the proof that
// answer shows; only an operand it abandoned may differ in the tree.
TEST(Parallel, SameTreesAndAnswersAsTheSequentialForms) {
    Strategy<Prob, Prob> split = threaded("split", splitter);
    Strategy<Prob, Prob> fail = threaded("fail", [](const Prob&) { return Outcome::Fail; });
    Strategy<Prob, Prob> yes = threaded("yes", [](const Prob&) { return Outcome::Yes; });
    struct Case {
        const char* name;
        Strategy<Prob, Prob> sequential, parallel;
        Prob problem;
        bool sameTree;
    };
    const Case cases[] = {
        {"parAnds on a split tree", framework::fixSolver(split), framework::parallelize(framework::fixSolver(split)), {"p", 4}, true},
        {"parAnds where a branch fails", framework::fixSolver(split), framework::parallelize(framework::fixSolver(split)),
         {"bad", 2}, true},
        {".||. first fails", fail | yes, framework::parallelOr(fail, yes), {"q", 0}, false},
        {".||. first wins", yes | fail, framework::parallelOr(yes, fail), {"q", 0}, false},
        {".||. both fail", fail | fail, framework::parallelOr(fail, fail), {"q", 0}, true},
        {".|||. of two splits", framework::fixSolver(split) | framework::fixSolver(split),
         framework::parallelOrDeep(framework::fixSolver(split), framework::fixSolver(split)), {"r", 3}, false},
        {".|||. failing first", fail | framework::fixSolver(split),
         framework::parallelOrDeep(fail, framework::fixSolver(split)), {"s", 2}, false},
        {".|||. where both fail", framework::fixSolver(split) | fail,
         framework::parallelOrDeep(framework::fixSolver(split), fail), {"bad", 2}, true},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            Proof<Prob> sequential = c.sequential(c.problem), parallel = c.parallel(c.problem);
            EXPECT_EQ(chosenOf(parallel), chosenOf(sequential)) << c.name;
            if (c.sameTree) {
                EXPECT_EQ(fakes::shape(parallel), fakes::shape(sequential)) << c.name;
            }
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

// The first operand to win ends the race: the combinator returns while the other operand is
// still running (the held step cannot leave before the test lets it), the answer is the winner's,
// and the loser is asked to stop and leaves. For either combinator, with the loser first or second.
TEST(Parallel, ARaceReturnsWhileTheLoserRunsAndTheLoserStops) {
    using Combinator = Strategy<Prob, Prob> (*)(Strategy<Prob, Prob>, Strategy<Prob, Prob>);
    const std::pair<const char*, Combinator> combinators[] = {{".||.", framework::parallelOr<Prob, Prob>},
                                                              {".|||.", framework::parallelOrDeep<Prob, Prob>}};
    for (const auto& [name, combinator] : combinators) {
        for (bool loserFirst : {true, false}) {
            SCOPED_TRACE(std::string(name) + (loserFirst ? ", loser first" : ", loser second"));
            Held held;
            Strategy<Prob, Prob> loser = framework::step<Prob>(held);
            Strategy<Prob, Prob> winner = framework::step<Prob>(AfterHeld{held.signals});
            Proof<Prob> r = loserFirst ? combinator(loser, winner)(Prob{"x", 0}) : combinator(winner, loser)(Prob{"x", 0});
            EXPECT_FALSE(held.signals->left.raised()) << "the race waited for the loser";
            EXPECT_EQ(chosenOf(r), "YES: Success quick");
            EXPECT_TRUE(held.signals->stopSeen.wait()) << "the loser was never asked to stop";
            held.signals->mayLeave.raise();
            EXPECT_TRUE(held.signals->left.wait()) << "the loser did not leave";
        }
    }
}

// A losing operand's outside program is killed with its process group, and the files of the
// losing step are removed by its unwinding.
TEST(Parallel, TheProgramOfALoserIsKilledAndItsFilesRemoved) {
    support::TempDir folder("paralleltest");
    const std::string fifo = folder.path() + "/pid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Sleeper sleeper{fifo, folder.path() + "/input"};
    ReadsSleeper reads{fifo};
    Proof<Prob> r = framework::parallelOrDeep(framework::step<Prob>(sleeper), framework::step<Prob>(reads))(Prob{"x", 0});
    EXPECT_EQ(chosenOf(r), "YES: Success quick");
    ASSERT_TRUE(sleeper.left->wait()) << "the losing step did not end";
    ASSERT_GT(*reads.pid, 0);
    EXPECT_EQ(::kill(*reads.pid, 0), -1) << "the program of the loser still runs";
    EXPECT_EQ(errno, ESRCH);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"pid"}) << "only the FIFO of the test is left";
}

}  // namespace
