// The parallel combinators: the trees and answers they give are those of the sequential forms,
// whatever the threads do and whichever operand ends first; work whose result can no longer
// matter is asked to stop, and work nobody reads is left to finish on its own.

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
// build from hanging the suite and decides nothing when things work. waitUnlessStopped() gives
// way to a request to stop the work of its thread, and tells whether the event happened.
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
    [[nodiscard]] bool waitUnlessStopped() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, support::currentStopToken(), std::chrono::minutes(2), [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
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

// A step that may run on any thread and answers at once.
struct Answers {
    std::string name;
    std::function<Outcome(const Prob&)> outcome;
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
struct framework::Processor<Answers, Prob> {
    using Output = Prob;
    static Proof<Prob> apply(const Answers& t, const Prob& p) {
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

Strategy<Prob, Prob> answers(std::string name, std::function<Outcome(const Prob&)> outcome) {
    return framework::step<Prob>(Answers{std::move(name), std::move(outcome)});
}
Strategy<Prob, Prob> answers(std::string name, Outcome o) {
    return answers(std::move(name), [o](const Prob&) { return o; });
}

// Splits down to size 0, where a problem is solved; a problem named with "bad" fails.
Outcome splitter(const Prob& p) {
    if (p.name.find("bad") != std::string::npos) return Outcome::Fail;
    return p.size > 0 ? Outcome::Split2 : Outcome::Yes;
}

// Splits down to size 0, where the second half of a split fails and the first is solved.
Outcome failsBelow(const Prob& p) {
    if (p.size > 0) return Outcome::Split2;
    return p.name.ends_with(".2") ? Outcome::Fail : Outcome::Yes;
}

std::string answerOf(const Proof<Prob>& p) { return fakes::word(framework::runProofSol(p)); }

// The answer and the proof it shows: the evaluated proof of a definite answer.
std::string chosenOf(const Proof<Prob>& p) {
    auto answer = framework::runProofSol(p);
    return fakes::word(answer) + (answer.isMaybe() ? "" : ": " + fakes::shape(answer.proof()));
}

using Combinator = Strategy<Prob, Prob> (*)(Strategy<Prob, Prob>, Strategy<Prob, Prob>);
const std::pair<const char*, Combinator> combinators[] = {{".||.", framework::parallelOr<Prob, Prob>},
                                                          {".|||.", framework::parallelOrDeep<Prob, Prob>}};

// parAnds and the parallel alternatives give the very trees of the sequential forms, and the
// answers and proofs those trees show, however their threads happen to run.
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
        {".||. both fail", fail | fail, framework::parallelOr(fail, fail), {"q", 0}},
        {".|||. of two splits", framework::fixSolver(split) | framework::fixSolver(split),
         framework::parallelOrDeep(framework::fixSolver(split), framework::fixSolver(split)), {"r", 3}},
        {".|||. failing first", fail | framework::fixSolver(split),
         framework::parallelOrDeep(fail, framework::fixSolver(split)), {"s", 2}},
        {".|||. where both fail", framework::fixSolver(split) | fail,
         framework::parallelOrDeep(framework::fixSolver(split), fail), {"bad", 2}},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            Proof<Prob> sequential = c.sequential(c.problem), parallel = c.parallel(c.problem);
            EXPECT_EQ(fakes::shape(parallel), fakes::shape(sequential)) << c.name;
            EXPECT_EQ(chosenOf(parallel), chosenOf(sequential)) << c.name;
        }
    }
}

// One operand of a parallel alternative, on a thread of its own: it may wait, before it starts,
// until the other operand has ended (a wait that gives way to a request to stop); it tells when
// its tree is complete, and whether its work was asked to stop.
struct Gate {
    std::shared_ptr<Signal> ended = std::make_shared<Signal>();
    std::shared_ptr<std::atomic<bool>> stopSeen = std::make_shared<std::atomic<bool>>(false);
};

Strategy<Prob, Prob> gated(Strategy<Prob, Prob> s, const Gate& own, std::shared_ptr<Signal> after) {
    return [s, own, after](const Prob& x) {
        if (after && !after->waitUnlessStopped()) {
            own.stopSeen->store(true);
            support::throwIfStopped();
            ADD_FAILURE() << "the other operand never ended";
        }
        Proof<Prob> p = s(x);
        fakes::shape(p);   // Reads the whole tree: it is complete when the operand says it ended.
        if (support::stopRequested()) own.stopSeen->store(true);
        own.ended->raise();
        return p;
    };
}

// The Search of a parallel alternative is that of f .|. g whichever operand ends first. Where the
// later operand ends first, the combinator still waits for the earlier one, which is never asked
// to stop and which is the answer when it decides; where the earlier one ends first, the later
// one may be asked to stop, and a reader still gets its tree. For both combinators, both operand
// orders and either operand held until the other has ended.
TEST(Parallel, TheSequentialTreeWhicheverOperandEndsFirst) {
    Strategy<Prob, Prob> split = framework::fixSolver(answers("split", splitter));
    Strategy<Prob, Prob> splitFailingBelow = framework::fixSolver(answers("split", failsBelow));
    struct Case {
        const char* name;
        Strategy<Prob, Prob> f, g;
        Prob problem;
    };
    const Case cases[] = {
        {"YES and YES", answers("f", Outcome::Yes), answers("g", Outcome::Yes), {"p", 0}},
        {"NO and YES", answers("f", Outcome::No), answers("g", Outcome::Yes), {"p", 0}},
        {"NO and NO", answers("f", Outcome::No), answers("g", Outcome::No), {"p", 0}},
        {"DontKnow and YES", answers("f", Outcome::Fail), answers("g", Outcome::Yes), {"p", 0}},
        {"DontKnow and DontKnow", answers("f", Outcome::Fail), answers("g", Outcome::Fail), {"p", 0}},
        {"a step to an open leaf and YES", answers("f", Outcome::Single), answers("g", Outcome::Yes), {"p", 1}},
        {"an open leaf and NO", answers("f", Outcome::Open), answers("g", Outcome::No), {"p", 1}},
        {"a solved split and YES", split, answers("g", Outcome::Yes), {"p", 2}},
        {"a split that fails below and NO", splitFailingBelow, answers("g", Outcome::No), {"p", 1}},
    };
    for (const Case& c : cases) {
        for (const auto& [name, combinator] : combinators) {
            for (bool swapped : {false, true}) {
                for (bool laterEndsFirst : {true, false}) {
                    SCOPED_TRACE(std::string(c.name) + ", " + name + (swapped ? ", swapped" : "") +
                                 (laterEndsFirst ? ", the later operand ends first" : ", the earlier operand ends first"));
                    const Strategy<Prob, Prob>& earlier = swapped ? c.g : c.f;
                    const Strategy<Prob, Prob>& later = swapped ? c.f : c.g;
                    Gate e, l;
                    Proof<Prob> parallel = combinator(gated(earlier, e, laterEndsFirst ? l.ended : nullptr),
                                                      gated(later, l, laterEndsFirst ? nullptr : e.ended))(c.problem);
                    if (laterEndsFirst) {
                        EXPECT_TRUE(e.ended->raised()) << "the combinator returned before the earlier operand ended";
                        EXPECT_FALSE(e.stopSeen->load()) << "the earlier operand was asked to stop";
                    }
                    Proof<Prob> sequential = (earlier | later)(c.problem);
                    EXPECT_EQ(fakes::shape(parallel), fakes::shape(sequential));
                    EXPECT_EQ(chosenOf(parallel), chosenOf(sequential));
                }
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

// An earlier operand that decides ends the combinator's wait: it returns while the later operand
// is still running (the held step cannot leave before the test lets it), the answer is the
// earlier operand's, and the later one is asked to stop and leaves. For either combinator.
TEST(Parallel, AnEarlierOperandThatDecidesStopsTheLaterOne) {
    for (const auto& [name, combinator] : combinators) {
        SCOPED_TRACE(name);
        Held held;
        Strategy<Prob, Prob> later = framework::step<Prob>(held);
        Strategy<Prob, Prob> earlier = framework::step<Prob>(AfterHeld{held.signals});
        Proof<Prob> r = combinator(earlier, later)(Prob{"x", 0});
        EXPECT_FALSE(held.signals->left.raised()) << "the combinator waited for the later operand";
        EXPECT_EQ(chosenOf(r), "YES: Success quick");
        EXPECT_TRUE(held.signals->stopSeen.wait()) << "the later operand was never asked to stop";
        held.signals->mayLeave.raise();
        EXPECT_TRUE(held.signals->left.wait()) << "the later operand did not leave";
    }
}

// The outside program of a later operand stopped because an earlier one decided is killed with its
// process group, and the files of its step are removed by its unwinding.
TEST(Parallel, TheProgramOfAStoppedOperandIsKilledAndItsFilesRemoved) {
    support::TempDir folder("paralleltest");
    const std::string fifo = folder.path() + "/pid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Sleeper sleeper{fifo, folder.path() + "/input"};
    ReadsSleeper reads{fifo};
    Proof<Prob> r = framework::parallelOrDeep(framework::step<Prob>(reads), framework::step<Prob>(sleeper))(Prob{"x", 0});
    EXPECT_EQ(chosenOf(r), "YES: Success quick");
    ASSERT_TRUE(sleeper.left->wait()) << "the stopped step did not end";
    ASSERT_GT(*reads.pid, 0);
    EXPECT_EQ(::kill(*reads.pid, 0), -1) << "the program of the stopped operand still runs";
    EXPECT_EQ(errno, ESRCH);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"pid"}) << "only the FIFO of the test is left";
}

}  // namespace
