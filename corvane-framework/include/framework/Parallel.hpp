#pragma once
// Parallel evaluation of proof trees. The combinators here hand parts of a tree to other threads
// to compute in advance. A reader that meets a part under computation waits for it, and a part
// nobody started is computed by its reader as usual. Every tree is that of the sequential form.
//
// The two parallel alternatives compute their operands at once, each on a thread of its own, as
// far as the combinator needs (the root for .||., the complete tree for .|||.), and return the
// Search of the two, f(x) first, as f .|. g does. The evaluation takes the first operand in
// order that decides (its answer is YES or NO), so the combinator waits for the operands in
// order: one that ends without deciding leaves the answer to the next, and one that decides is
// the answer whatever the later ones do, even when a later one decided earlier. What lies after
// the operand that decides is asked to stop (support/Stop.hpp), its outside programs killed and
// their files removed, while the combinator returns at once; a stopped operand stays as it was
// built, for a reader that wants it to compute anew. Every thread is joined before the process
// ends, after work still running has been asked to stop.
//
//   parAnds(p)          the children of every And and both sides of every MAnd computed in parallel
//   simultaneously(p)   parAnds(p)
//   parallelize(f)      x -> simultaneously(f(x))
//   parallelOr(f, g)    f .||. g: f(x) and g(x) computed to their roots, then the Search of the two
//   parallelOrDeep(f,g) f .|||. g: f(x) and g(x) computed completely, then the Search of the two

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "framework/Evaluation.hpp"
#include "framework/Proof.hpp"
#include "framework/Solution.hpp"
#include "support/Stop.hpp"

namespace framework {

namespace detail {

// Threads that take work items from one queue, and threads of their own for raced work. Work
// runs under a stop token linked to the one of the thread that handed it over and to the
// queue's own; when the process ends, the queue asks all work to stop, drops the items not
// started and joins every thread.
class WorkQueue {
public:
    static WorkQueue& instance() {
        static WorkQueue queue;
        return queue;
    }
    void post(std::function<void()> work) {
        auto stop = std::make_shared<support::LinkedStop>(std::vector{support::currentStopToken(), shutdownToken()});
        {
            std::lock_guard<std::mutex> lock(mutex_);
            items_.push_back([work = std::move(work), stop] {
                support::StopScope scope(stop->token());
                work();
            });
            if (workers_ < limit_ && idle_ == 0) {
                ++workers_;
                threads_.emplace_back([this] { run(); });
            }
        }
        ready_.notify_one();
    }
    // A thread of its own, outside the queue's limit, for work a caller waits for (the queue's
    // threads may all be busy waiting themselves), run under the given token. Threads whose
    // work has ended are joined here.
    void launch(std::function<void()> work, std::stop_token token) {
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::erase_if(launched_, [&ended](Launched& l) {
                if (!l.ended->load()) return false;
                ended.push_back(std::move(l.thread));
                return true;
            });
            auto flag = std::make_shared<std::atomic<bool>>(false);
            launched_.push_back(Launched{std::thread([work = std::move(work), token = std::move(token), flag] {
                                             {
                                                 support::StopScope scope(token);
                                                 work();
                                             }
                                             flag->store(true);
                                         }),
                                         flag});
        }
        for (std::thread& t : ended) t.join();
    }
    std::stop_token shutdownToken() const { return shutdown_.get_token(); }

    ~WorkQueue() {
        shutdown_.request_stop();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            items_.clear();
        }
        ready_.notify_all();
        std::vector<std::thread> threads;
        std::vector<Launched> launched;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            threads.swap(threads_);
            launched.swap(launched_);
        }
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        for (Launched& l : launched)
            if (l.thread.joinable()) l.thread.join();
    }

private:
    struct Launched {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    WorkQueue() : limit_(std::max(1u, std::thread::hardware_concurrency())) {}
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return stopping_ || !items_.empty(); });
            --idle_;
            if (stopping_) return;
            std::function<void()> work = std::move(items_.front());
            items_.pop_front();
            lock.unlock();
            work();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> items_;
    std::vector<std::thread> threads_;
    std::vector<Launched> launched_;
    std::stop_source shutdown_;
    std::size_t limit_, workers_ = 0, idle_ = 0;
    bool stopping_ = false;
};

// Computes x on a queue thread unless a reader gets there first. A failure is left for the
// reader, who meets it again when it reads; stopped work is left for the reader too.
template <class T>
void spark(const support::Lazy<T>& x) {
    WorkQueue::instance().post([x] {
        try {
            if (!x.isEvaluated()) x.get();
        } catch (...) {
        }
    });
}

// Reads the whole tree: every child and every alternative.
template <class L>
void computeCompletely(const Proof<L>& p) {
    std::vector<Proof<L>> open{p};
    while (!open.empty()) {
        support::throwIfStopped();
        Proof<L> q = open.back();
        open.pop_back();
        for (Proof<L>& c : children(q)) open.push_back(std::move(c));
    }
}

}  // namespace detail

template <class L>
Proof<L> parAnds(const Proof<L>& p) {
    using PL = Proof<L>;
    using Child = typename PL::Child;
    auto transformed = [](const Child& c) { return Child([held = support::Released(c)] { return parAnds(held->get()); }); };
    if (const auto* n = p.template as<typename PL::And>()) {
        std::vector<Child> kids;
        for (const Child& c : n->subProblems) {
            detail::spark(c);
            kids.push_back(transformed(c));
        }
        return typename PL::And{n->procInfo, n->problem, std::move(kids)};
    }
    if (const auto* n = p.template as<typename PL::Single>())
        return typename PL::Single{n->procInfo, n->problem, transformed(n->subProblem)};
    if (const auto* n = p.template as<typename PL::MAnd>()) {
        detail::spark(n->left);
        detail::spark(n->right);
        return typename PL::MAnd{transformed(n->left), transformed(n->right)};
    }
    return p;
}

template <class L>
Proof<L> simultaneously(const Proof<L>& p) { return parAnds(p); }

template <class A, class B>
Strategy<A, B> parallelize(Strategy<A, B> f) {
    return [f](const A& x) { return simultaneously(f(x)); };
}

namespace detail {

// How far an operand is computed before the combinator looks at its answer.
enum class RaceDepth { Root, Complete };

// True when a computed operand decides, as the evaluation of the Search sees it: its answer is
// YES or NO. At the root this is a node whose answer needs no child (a Success, a Refuted, an
// MDone, an And without children); a node that needs its children, an open leaf and a DontKnow
// decide nothing there.
template <class B>
bool decides(const Proof<B>& p, RaceDepth depth) {
    if (depth == RaceDepth::Root) {
        ProofKind k = p.kind();
        if (k == ProofKind::And) return p.subProblems().empty();
        return k == ProofKind::Success || k == ProofKind::Refuted || k == ProofKind::MDone;
    }
    Solution<EvaluatedProof> answer = runProofSol(p);
    return answer.isYes() || answer.isNo();
}

// f(x) and g(x), sharing one copy of x, computed on threads of their own; the Search of the two,
// f(x) first, once the first operand in order that decides has ended, or all have (see the head
// of this file).
template <class A, class B>
Proof<B> race(const Strategy<A, B>& f, const Strategy<A, B>& g, const A& x, RaceDepth depth) {
    using Operand = support::Lazy<Proof<B>>;
    constexpr std::size_t n = 2;
    auto shared = std::make_shared<const A>(x);
    const std::array<Operand, n> operands{Operand([f, shared] { return f(*shared); }), Operand([g, shared] { return g(*shared); })};
    struct State {
        std::mutex mutex;
        std::condition_variable_any changed;
        std::array<bool, n> ended{}, decided{};
        // The operand whose answer is the combinator's: the first in order that decides, or n
        // when none does; nullopt while an operand before every decided one still runs.
        std::optional<std::size_t> answer() const {
            for (std::size_t i = 0; i < n; ++i) {
                if (!ended[i]) return std::nullopt;
                if (decided[i]) return i;
            }
            return n;
        }
    };
    auto state = std::make_shared<State>();
    WorkQueue& queue = WorkQueue::instance();
    const std::stop_token caller = support::currentStopToken();
    std::array<std::shared_ptr<support::LinkedStop>, n> stops;
    for (std::size_t i = 0; i < n; ++i) {
        stops[i] = std::make_shared<support::LinkedStop>(std::vector{caller, queue.shutdownToken()});
        // The thread keeps its stop source, and so the links to the caller's token, while it runs.
        queue.launch(
            [operand = operands[i], stop = stops[i], state, i, depth] {
                bool decided = false;
                try {
                    const Proof<B>& p = operand.get();
                    if (depth == RaceDepth::Complete) computeCompletely(p);
                    decided = decides(p, depth);
                } catch (...) {   // Stopped; or a failure, which the reader meets when it reads.
                }
                {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    state->ended[i] = true;
                    state->decided[i] = decided;
                }
                state->changed.notify_all();
            },
            stops[i]->token());
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    // A caller asked to stop stops every operand with it (their tokens are linked to its own).
    if (!state->changed.wait(lock, caller, [&] { return state->answer().has_value(); })) throw support::Stopped{};
    for (std::size_t j = *state->answer() + 1; j < n; ++j)
        if (!state->ended[j]) stops[j]->requestStop();
    return typename Proof<B>::Search{
        Solution<Proof<B>>::YES(operands[0], support::Lazy<Solution<Proof<B>>>::ready(singleton(operands[1])))};
}

}  // namespace detail

template <class A, class B>
Strategy<A, B> parallelOr(Strategy<A, B> f, Strategy<A, B> g) {
    return [f, g](const A& x) { return detail::race(f, g, x, detail::RaceDepth::Root); };
}

template <class A, class B>
Strategy<A, B> parallelOrDeep(Strategy<A, B> f, Strategy<A, B> g) {
    return [f, g](const A& x) { return detail::race(f, g, x, detail::RaceDepth::Complete); };
}

}  // namespace framework
