#pragma once
// Proof trees grown by thousands of repetitions and long answer sequences are chains of shared
// nodes. Left to itself, releasing the head of such a chain would destroy it with one nested
// destructor call per link. The nodes of this library hand their children to releaseDeferred
// instead: up to a modest nesting depth a child is destroyed at once, beyond it the child is
// parked and destroyed later by the outermost release, so the stack depth stays bounded.

#include <memory>
#include <utility>
#include <vector>

namespace framework::detail {

struct ReleaseState {
    int depth = 0;                                  // Nesting of releases on this thread.
    std::vector<std::shared_ptr<void>> parked;      // Children waiting for the outermost release.
};

inline thread_local ReleaseState releaseState;

inline constexpr int releaseNestingLimit = 64;

// Destroys (or parks) the value held in member, leaving member moved-from.
template <class T>
void releaseDeferred(T& member) noexcept {
    ReleaseState& s = releaseState;
    if (s.depth >= releaseNestingLimit) {
        s.parked.push_back(std::make_shared<T>(std::move(member)));
        return;
    }
    ++s.depth;
    { T dead(std::move(member)); }
    if (s.depth == 1) {
        // The outermost release empties the park; what a parked value releases in turn nests
        // at most to the limit again and is parked in its turn.
        while (!s.parked.empty()) {
            std::shared_ptr<void> next = std::move(s.parked.back());
            s.parked.pop_back();
            next.reset();
        }
    }
    --s.depth;
}

// A value captured by a memoised thunk. Thunks that capture thunks form chains as long as the
// sequences they compute; holding each captured value in a Released routes the release of the
// chain through releaseDeferred.
template <class T>
class Released {
public:
    Released(T value) : value_(std::move(value)) {}
    Released(const Released&) = default;
    Released(Released&&) noexcept = default;
    Released& operator=(const Released&) = default;
    Released& operator=(Released&&) noexcept = default;
    ~Released() { releaseDeferred(value_); }

    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    T value_;
};

}  // namespace framework::detail
