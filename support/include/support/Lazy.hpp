#pragma once
// Lazy<T>: a memoised thunk. The computation runs when the value is first read, and at most
// once when it succeeds; an error it raises surfaces at that read (and again at every later
// read), never when the Lazy is built. Copies share the one memo, so a value computed through
// one copy is seen by all. Reads from several threads are safe: one of them computes, the others
// wait for its value (or, when it fails, try again themselves).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "support/Release.hpp"

namespace support {

template <class T>
class Lazy {
public:
    Lazy() : cell_(std::make_shared<Cell>()) {}                       // A value-less Lazy; reading it is a logic error.
    explicit Lazy(std::function<T()> thunk)                            // Deferred: runs thunk on first read.
        : cell_(std::make_shared<Cell>()) { cell_->thunk = std::move(thunk); }
    static Lazy ready(T value) {                                       // Already evaluated.
        Lazy l;
        l.cell_->value.emplace(std::move(value));
        l.cell_->done.store(true, std::memory_order_release);
        return l;
    }

    const T& get() const {                                             // Forces the value.
        Cell& c = *cell_;
        if (!c.done.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> computing(c.mutex);
            // A thunk that throws leaves the flag unset, so a failing read fails again the same
            // way and the thunk is kept until it succeeds.
            if (!c.done.load(std::memory_order_relaxed)) {
                c.value.emplace(c.thunk());
                c.thunk = nullptr;
                c.done.store(true, std::memory_order_release);
            }
        }
        return *c.value;
    }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    bool isEvaluated() const { return cell_->done.load(std::memory_order_acquire); }   // True once forced.

private:
    friend struct ParkAccess;  // A chain of thunks is freed through releaseDeferred.
    struct Cell {
        std::function<T()> thunk;
        std::optional<T> value;
        std::mutex mutex;
        std::atomic<bool> done{false};
        ParkLink park;
    };
    std::shared_ptr<Cell>& parkedNode() noexcept { return cell_; }
    std::shared_ptr<Cell> cell_;
};

}  // namespace support
