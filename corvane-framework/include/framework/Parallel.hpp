#pragma once
// Parallel evaluation of proof trees. The combinators here build the same trees as their
// sequential forms; they only hand parts of a tree to other threads to compute in advance. A
// reader that meets a part under computation waits for it, and a part nobody started is computed
// by its reader as usual, so the answer never depends on the timing. Work whose result nobody
// reads any more is left to finish: a processor cannot be stopped halfway, and every thread is
// joined before the process ends.
//
//   parAnds(p)          the children of every And and both sides of every MAnd computed in parallel
//   simultaneously(p)   parAnds(p)
//   parallelize(f)      x -> simultaneously(f(x))
//   parallelOr(f, g)    f .||. g: f(x) and g(x) computed in parallel to their roots, then f .|. g
//   parallelOrDeep(f,g) f .|||. g: both trees computed completely in parallel; the Search of the
//                       two is returned as soon as one of them is complete

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "framework/Proof.hpp"
#include "framework/Solution.hpp"

namespace framework {

namespace detail {

// Threads that take work items from one queue. Items not started when the process ends are
// dropped; the running ones are finished and their threads joined.
class WorkQueue {
public:
    static WorkQueue& instance() {
        static WorkQueue queue;
        return queue;
    }
    void post(std::function<void()> work) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            items_.push_back(std::move(work));
            if (workers_ < limit_ && idle_ == 0) {
                ++workers_;
                threads_.emplace_back([this] { run(); });
            }
        }
        ready_.notify_one();
    }
    // A thread of its own, outside the queue's limit, for work a caller waits for: the queue's
    // threads may all be busy waiting themselves.
    void launch(std::function<void()> work) {
        std::lock_guard<std::mutex> lock(mutex_);
        threads_.emplace_back(std::move(work));
    }
    ~WorkQueue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            items_.clear();
        }
        ready_.notify_all();
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            threads.swap(threads_);
        }
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }

private:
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
    std::size_t limit_, workers_ = 0, idle_ = 0;
    bool stopping_ = false;
};

// Computes x on a queue thread unless a reader gets there first. A failure is left for the
// reader, who meets it again when it reads.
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

// f(x) and g(x) as lazy trees sharing one copy of x, and the Search of the two, f(x) first.
template <class A, class B>
std::pair<support::Lazy<Proof<B>>, support::Lazy<Proof<B>>> bothAlternatives(const Strategy<A, B>& f,
                                                                              const Strategy<A, B>& g, const A& x) {
    auto shared = std::make_shared<const A>(x);
    return {support::Lazy<Proof<B>>([f, shared] { return f(*shared); }),
            support::Lazy<Proof<B>>([g, shared] { return g(*shared); })};
}
template <class B>
Proof<B> searchOf(const support::Lazy<Proof<B>>& first, const support::Lazy<Proof<B>>& second) {
    return typename Proof<B>::Search{Solution<Proof<B>>::YES(first, support::Lazy<Solution<Proof<B>>>::ready(singleton(second)))};
}

}  // namespace detail

template <class A, class B>
Strategy<A, B> parallelOr(Strategy<A, B> f, Strategy<A, B> g) {
    return [f, g](const A& x) -> Proof<B> {
        auto [first, second] = detail::bothAlternatives(f, g, x);
        detail::spark(first);
        detail::spark(second);
        return detail::searchOf(first, second);
    };
}

template <class A, class B>
Strategy<A, B> parallelOrDeep(Strategy<A, B> f, Strategy<A, B> g) {
    return [f, g](const A& x) -> Proof<B> {
        auto [first, second] = detail::bothAlternatives(f, g, x);
        struct Race {
            std::mutex mutex;
            std::condition_variable finished;
            bool done = false;
        };
        auto race = std::make_shared<Race>();
        for (const support::Lazy<Proof<B>>& c : {first, second})
            detail::WorkQueue::instance().launch([c, race] {
                try {
                    detail::computeCompletely(c.get());
                } catch (...) {   // The reader meets the failure when it reads.
                }
                {
                    std::lock_guard<std::mutex> lock(race->mutex);
                    race->done = true;
                }
                race->finished.notify_all();
            });
        {
            std::unique_lock<std::mutex> lock(race->mutex);
            race->finished.wait(lock, [&] { return race->done; });
        }
        return detail::searchOf(first, second);
    };
}

}  // namespace framework
