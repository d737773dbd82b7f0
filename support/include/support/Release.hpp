#pragma once
// Freeing deep trees without recursion and without allocating. A destructor that lets its members
// go one by one nests as deep as the tree, and one that keeps a work list asks for memory: a run
// that exhausts its memory frees its largest trees while it unwinds, and a destructor cannot pass
// on an allocation failure (it ends the process). So every release here runs in constant stack
// space, allocates nothing, throws nothing, and frees a tree of n nodes in O(n) steps; nodes that
// someone else still holds only lose a reference.
// releaseChildren frees children held by value. The subtree of a child is freed by rotating the
// child to the top: its first child takes its place and it takes the chain still to free as its
// first child, so the chain lives in the nodes themselves.
// releaseSlots does the same for nodes whose children are shared pointers in any number of slots
// (terms, documents), with the chain in a slot every node with children has.
// releaseOperands frees trees of nodes with two shared operands (formulas, polynomials). It keeps
// a small fixed list of its own; a subtree that does not fit is freed by rotating the nodes it
// alone holds into a chain down their second operands.
// releaseDeferred serves nodes whose children are of many kinds (proof trees grown by thousands of
// repetitions, long answer sequences): up to a modest nesting depth a child is destroyed at once,
// beyond it the child's node is parked and destroyed later by the outermost release, so the stack
// depth stays bounded. The park is a list threaded through the parked nodes (ParkLink).

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace support {

// Children held by value: called from the destructor of a node whose `field` holds its children,
// on its own `children`. Node's moves must not throw.
template <class Node>
void releaseChildren(std::vector<Node>& children, std::vector<Node> Node::*field) noexcept;

// Children in shared slots: called from the destructor of `dying`. Access tells the release
// where a node keeps its children:
//   std::shared_ptr<const Node>* link(Node&)  a slot that every node with children has, nullptr
//                                             for a node without children
//   std::shared_ptr<const Node>* last(Node&)  the last of its other slots, nullptr once none is left
//   void drop(Node&)                          removes that last slot (it is empty by then)
// A node freed here has lost its children first, so its own destructor's release returns at once.
template <class Node, class Access>
void releaseSlots(Node& dying, Access at) noexcept;

// Two operands held through shared pointers: called from the destructor of a node with operands
// a and b. Detaches the operands this node alone holds, and below them every node nobody else
// holds, and frees them; nodes also held elsewhere only lose this reference. Allocates nothing.
// The first form is for plain pointers; in the second an operand is a handle and `link` names
// the handle's pointer to its node.
template <class Node>
void releaseOperands(std::shared_ptr<const Node>& a, std::shared_ptr<const Node>& b) noexcept;
template <class Node, class Handle>
void releaseOperands(Handle& a, Handle& b, std::shared_ptr<const Node> Handle::*link) noexcept;

// A handle whose node may be parked: the handle befriends ParkAccess and names its pointer with
// a member function parkedNode(), a std::shared_ptr to a node that has a member `park`.
struct ParkLink {
    mutable std::shared_ptr<const ParkLink> next;  // The node parked before this one.
};
struct ParkAccess {
    template <class T>
    static auto& node(T& handle) noexcept { return handle.parkedNode(); }
};

// Any child: destroys (or parks) the node held by the handle member, leaving member empty.
template <class T>
void releaseDeferred(T& member) noexcept;

// A value captured by a memoised thunk. Thunks that capture thunks form chains as long as the
// sequences they compute; holding each captured value in a Released routes the release of the
// chain through releaseDeferred.
template <class T>
class Released;

// ---------------------------------------------------------------------------------------------

namespace detail {

// Frees the subtree of root, ours alone, with no list at all. Every node reached from root
// through first children is a node still to free: the chain. The last child of the top node is
// either a leaf (freed) or rotated to the top, taking the old top as its first child and handing
// its own first child to the old top. A top left with its first child alone goes, and the chain
// goes on below it. Each node is rotated at most once.
template <class Node>
void releaseValueTree(Node& root, std::vector<Node> Node::*field) noexcept {
    while (!(root.*field).empty()) {
        std::vector<Node>& children = root.*field;
        if (children.size() == 1) {
            Node next = std::move(children.front());
            root = std::move(next);  // The old top, its one child moved out, goes here.
            continue;
        }
        Node& last = children.back();
        if ((last.*field).empty()) {
            children.pop_back();
            continue;
        }
        Node lifted = std::move(last);
        last = std::move((lifted.*field).front());
        (lifted.*field).front() = std::move(root);
        root = std::move(lifted);
    }
}

}  // namespace detail

template <class Node>
void releaseChildren(std::vector<Node>& children, std::vector<Node> Node::*field) noexcept {
    static_assert(std::is_nothrow_move_constructible_v<Node> && std::is_nothrow_move_assignable_v<Node>);
    for (Node& child : children) {
        if ((child.*field).empty()) continue;
        Node root = std::move(child);  // What stays in children has no children.
        detail::releaseValueTree(root, field);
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

// The subtree of root, held here alone and with children, freed as releaseValueTree frees one:
// the chain runs through the link slots.
template <class Node, class Access>
void releaseSlotTree(std::shared_ptr<const Node> root, Access& at) noexcept {
    while (root) {
        Node& top = owned(root);
        std::shared_ptr<const Node>* link = at.link(top);
        if (!link) {
            root.reset();  // A leaf at the bottom of the chain.
            continue;
        }
        std::shared_ptr<const Node>* slot = at.last(top);
        if (!slot) {
            std::shared_ptr<const Node> next = takeIfSole(*link);
            root = std::move(next);  // The old top, its children gone, is freed here.
            continue;
        }
        std::shared_ptr<const Node> child = takeIfSole(*slot);
        if (!child) {
            at.drop(top);
            continue;
        }
        std::shared_ptr<const Node>* childLink = at.link(owned(child));
        if (!childLink) {
            child.reset();  // A leaf.
            at.drop(top);
            continue;
        }
        *slot = std::move(*childLink);
        *childLink = std::move(root);
        root = std::move(child);
    }
}

template <class Node, class Access>
void releaseSlot(std::shared_ptr<const Node>& slot, Access& at) noexcept {
    std::shared_ptr<const Node> child = takeIfSole(slot);
    if (child && at.link(owned(child))) releaseSlotTree(std::move(child), at);
}

}  // namespace detail

template <class Node, class Access>
void releaseSlots(Node& dying, Access at) noexcept {
    if (std::shared_ptr<const Node>* link = at.link(dying)) detail::releaseSlot(*link, at);
    while (std::shared_ptr<const Node>* slot = at.last(dying)) {
        detail::releaseSlot(*slot, at);
        at.drop(dying);
    }
}

namespace detail {

struct ReleaseState {
    int depth = 0;                              // Nesting of releases on this thread.
    std::shared_ptr<const ParkLink> parked;     // Nodes waiting for the outermost release.
};

inline thread_local ReleaseState releaseState;

inline constexpr int releaseNestingLimit = 64;

}  // namespace detail

template <class T>
void releaseDeferred(T& member) noexcept {
    detail::ReleaseState& s = detail::releaseState;
    auto& node = ParkAccess::node(member);
    if (!node) return;
    if (s.depth >= detail::releaseNestingLimit) {
        // A node held elsewhere only loses a reference here; one held here alone is parked, the
        // reference to it kept in the park's list, which points into the node.
        if (node.use_count() != 1) {
            node.reset();
            return;
        }
        const ParkLink* link = &node->park;
        std::shared_ptr<const ParkLink> parked(std::move(node), link);
        link->next = std::move(s.parked);
        s.parked = std::move(parked);
        return;
    }
    ++s.depth;
    node.reset();
    if (s.depth == 1) {
        // The outermost release empties the park; what a parked node releases in turn nests
        // at most to the limit again and is parked in its turn.
        while (s.parked) {
            std::shared_ptr<const ParkLink> next = std::move(s.parked);
            s.parked = std::move(next->next);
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
