#pragma once
// Freeing deep trees without recursion. A destructor that lets its members go one by one nests as
// deep as the tree. releaseChildren takes the children a node alone holds out of it first and
// frees them from a list, so a chain of any length is freed in constant stack space.
// releaseOperands frees trees of nodes with two shared operands (formulas, polynomials) without
// allocating as well: a run that exhausts its memory frees its largest trees while it unwinds,
// and a destructor cannot pass on an allocation failure. It keeps a small fixed list of its own;
// a subtree that does not fit is freed by rotating the nodes it alone holds into a chain down
// their second operands. A tree of n nodes is freed in O(n) steps and constant stack space, with
// no allocation, and nothing it does throws.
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
// holds, and frees them; nodes also held elsewhere only lose this reference. Allocates nothing.
// The first form is for plain pointers; in the second an operand is a handle and `link` names
// the handle's pointer to its node.
template <class Node>
void releaseOperands(std::shared_ptr<const Node>& a, std::shared_ptr<const Node>& b) noexcept;
template <class Node, class Handle>
void releaseOperands(Handle& a, Handle& b, std::shared_ptr<const Node> Handle::*link) noexcept;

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

// How a release reaches the pointer behind an operand: the operand itself, or a handle's member.
template <class Node>
struct PlainOperand {
    std::shared_ptr<const Node>& operator()(std::shared_ptr<const Node>& p) const noexcept { return p; }
};

template <class Node, class Handle>
struct HandleOperand {
    std::shared_ptr<const Node> Handle::*link;
    std::shared_ptr<const Node>& operator()(Handle& h) const noexcept { return h.*link; }
};

// The node p points to if p alone holds it (p is emptied); otherwise p lets go and nothing is
// returned. Empty pointers are never written: shared constants may be const objects.
template <class Node>
std::shared_ptr<const Node> takeIfSole(std::shared_ptr<const Node>& p) noexcept {
    if (!p) return nullptr;
    if (p.use_count() == 1) return std::move(p);
    p.reset();
    return nullptr;
}

// Ours alone and about to die: changing its operands is invisible to anyone.
template <class Node>
Node& owned(const std::shared_ptr<const Node>& p) noexcept {
    return const_cast<Node&>(*p);
}

// Frees the subtree below root, held here alone, with no list at all. Every node reached from
// root through the second operands is held here alone: the chain still to free. The first operand
// of its top node is either let go (when another holder keeps it, or it is empty) or rotated to
// the top, taking the old top as its second operand and handing its own second operand to the
// old top. Each node is rotated to the top at most once.
template <class Node, class Operand>
void releaseTree(std::shared_ptr<const Node> root, Operand at) noexcept {
    while (root) {
        Node& top = owned(root);
        std::shared_ptr<const Node> first = takeIfSole(at(top.a));
        if (!first) {
            std::shared_ptr<const Node> next = takeIfSole(at(top.b));
            root = std::move(next);  // The old top, its operands empty, is freed here.
            continue;
        }
        Node& lifted = owned(first);
        std::shared_ptr<const Node>& liftedSecond = at(lifted.b);
        if (!at(lifted.a) && !liftedSecond) continue;  // A leaf: freed as first goes.
        if (liftedSecond) at(top.a) = std::move(liftedSecond);
        liftedSecond = std::move(root);
        root = std::move(first);
    }
}

// The work list of one release: the nodes held here alone whose operands are still to free, in
// an array of its own. A leaf is freed at once, and a node that finds the list full is freed with
// its subtree by releaseTree, so the list holds no more than it has room for. Every node freed
// here has lost its operands first, so its own destructor's release returns at once.
template <class Node, class Operand>
void releaseFrom(std::shared_ptr<const Node> first, std::shared_ptr<const Node> second, Operand at) noexcept {
    constexpr int room = 32;
    std::shared_ptr<const Node> pending[room];
    int size = 0;
    auto add = [&](std::shared_ptr<const Node> n) noexcept {
        if (!n) return;
        Node& m = owned(n);
        if (!at(m.a) && !at(m.b)) return;
        if (size < room) pending[size++] = std::move(n);
        else releaseTree<Node>(std::move(n), at);
    };
    add(std::move(first));
    add(std::move(second));
    while (size > 0) {
        std::shared_ptr<const Node> n = std::move(pending[--size]);
        Node& m = owned(n);
        add(takeIfSole(at(m.a)));
        add(takeIfSole(at(m.b)));
    }
}

template <class Node, class Pointer, class Operand>
void releaseOperandsVia(Pointer& a, Pointer& b, Operand at) noexcept {
    std::shared_ptr<const Node> first = takeIfSole(at(a));
    std::shared_ptr<const Node> second = takeIfSole(at(b));
    // Most nodes die with their operands gone already or held elsewhere.
    if (first || second) releaseFrom<Node>(std::move(first), std::move(second), at);
}

}  // namespace detail

template <class Node>
void releaseOperands(std::shared_ptr<const Node>& a, std::shared_ptr<const Node>& b) noexcept {
    detail::releaseOperandsVia<Node>(a, b, detail::PlainOperand<Node>{});
}

template <class Node, class Handle>
void releaseOperands(Handle& a, Handle& b, std::shared_ptr<const Node> Handle::*link) noexcept {
    detail::releaseOperandsVia<Node>(a, b, detail::HandleOperand<Node, Handle>{link});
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
