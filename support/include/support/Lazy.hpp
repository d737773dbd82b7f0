#pragma once
// Lazy<T>: a memoised thunk. The computation runs when the value is first read, and at most
// once when it succeeds; an error it raises surfaces at that read (and again at every later
// read), never when the Lazy is built. Copies share the one memo, so a value computed through
// one copy is seen by all.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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
        return l;
    }

    const T& get() const {                                             // Forces the value.
        Cell& c = *cell_;
        if (!c.value) {
            // Keep the thunk until it succeeds, so a failing read fails again the same way.
            c.value.emplace(c.thunk());
            c.thunk = nullptr;
        }
        return *c.value;
    }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    bool isEvaluated() const { return cell_->value.has_value(); }     // True once forced.

private:
    struct Cell {
        std::function<T()> thunk;
        std::optional<T> value;
    };
    std::shared_ptr<Cell> cell_;
};

}  // namespace support
