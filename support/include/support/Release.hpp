#pragma once
// Freeing deep trees without recursion. A destructor that lets its members go one by one nests as
// deep as the tree. releaseChildren and releaseOperands take the parts a node alone holds out of
// it first and free them from a list, so a chain of any length is freed in constant stack space.
// releaseDeferred serves nodes whose children are of many kinds (proof trees grown by thousands of
// repetitions, long answer sequences): up to a modest nesting depth a child is destroyed at once,
// beyond it the child is parked and destroyed later by the outermost release, so the stack depth
// stays bounded.

#include <memory>
#include <utility>
#include <vector>

namespace support {

// Children held by value: called from the destructor of a node whose `field` holds its children,
// on its own `children`.
template <class Node>
void releaseChildren(std::vector<Node>& children, std::vector<Node> Node::*field);

// Two operands held through shared pointers: called from the destructor of a node with operands
// a and b. Detaches the operands this node alone holds, and below them every node nobody else
// holds. The first form is for plain pointers; in the second an operand is a handle and `link`
// names the handle's pointer to its node.
template <class Node>
void releaseOperands(std::shared_ptr<const Node>& a, std::shared_ptr<const Node>& b);
template <class Node, class Handle>
void releaseOperands(Handle& a, Handle& b, std::shared_ptr<const Node> Handle::*link);

// Any child: destroys (or parks) the value held in member, leaving member moved-from.
template <class T>
void releaseDeferred(T& member) noexcept;

// A value captured by a memoised thunk. Thunks that capture thunks form chains as long as the
// sequences they compute; holding each captured value in a Released routes the release of the
// chain through releaseDeferred.
template <class T>
class Released;

// ---------------------------------------------------------------------------------------------

template <class Node>
void releaseChildren(std::vector<Node>& children, std::vector<Node> Node::*field) {
    if (children.empty()) return;
    std::vector<Node> pending = std::move(children);
    while (!pending.empty()) {
        Node t = std::move(pending.back());
        pending.pop_back();
        for (auto& a : t.*field) pending.push_back(std::move(a));
        (t.*field).clear();
    }
}

namespace detail {
template <class Node, class Pointer>
void releaseOperandsVia(Pointer& a, Pointer& b, auto pointerOf) {
    std::vector<std::shared_ptr<const Node>> pending;
    auto take = [&pending, &pointerOf](auto& operand) {
        std::shared_ptr<const Node>& p = pointerOf(operand);
        if (p && p.use_count() == 1) pending.push_back(std::move(p));
    };
    take(a);
    take(b);
    while (!pending.empty()) {
        std::shared_ptr<const Node> n = std::move(pending.back());
        pending.pop_back();
        auto& m = const_cast<Node&>(*n);  // Ours alone and about to die: emptying it is invisible.
        take(m.a);
        take(m.b);
    }
}
}  // namespace detail

template <class Node>
void releaseOperands(std::shared_ptr<const Node>& a, std::shared_ptr<const Node>& b) {
    detail::releaseOperandsVia<Node>(a, b, [](std::shared_ptr<const Node>& p) -> std::shared_ptr<const Node>& { return p; });
}

template <class Node, class Handle>
void releaseOperands(Handle& a, Handle& b, std::shared_ptr<const Node> Handle::*link) {
    detail::releaseOperandsVia<Node>(a, b, [link](Handle& h) -> std::shared_ptr<const Node>& { return h.*link; });
}

namespace detail {

struct ReleaseState {
    int depth = 0;                                  // Nesting of releases on this thread.
    std::vector<std::shared_ptr<void>> parked;      // Children waiting for the outermost release.
};

inline thread_local ReleaseState releaseState;

inline constexpr int releaseNestingLimit = 64;

}  // namespace detail

template <class T>
void releaseDeferred(T& member) noexcept {
    detail::ReleaseState& s = detail::releaseState;
    if (s.depth >= detail::releaseNestingLimit) {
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

}  // namespace support
