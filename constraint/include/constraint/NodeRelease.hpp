#pragma once
// Freeing the formula and polynomial trees of this library (nodes with two operands held through
// shared handles) without recursion and without allocating. A run that exhausts its memory frees
// its largest trees while it unwinds, and a destructor cannot pass on an allocation failure; so
// the release keeps its work list in a small array of its own. Where that is full, the subtree
// that does not fit is freed by rotating the nodes it alone holds into a chain down their second
// operands and freeing that chain from the top; each node is rotated at most once. A tree of n
// nodes is freed in O(n) steps and constant stack space either way.

#include <memory>
#include <utility>

namespace constraint {

// Called from the destructor of a node with operands a and b (handles whose pointer to their
// node is `link`): detaches the operands this node alone holds, and below them every node nobody
// else holds, and frees them. Nodes also held elsewhere only lose this reference.
template <class Node, class Handle>
void releaseOperandsInPlace(Handle& a, Handle& b, std::shared_ptr<const Node> Handle::*link) noexcept;

// ---------------------------------------------------------------------------------------------

namespace detail {

// The node p points to if p alone holds it (p is emptied); otherwise p lets go and nothing is
// returned. Empty pointers are never written: the shared constants are const objects.
template <class Node>
std::shared_ptr<const Node> takeIfSole(std::shared_ptr<const Node>& p) noexcept {
    if (!p) return nullptr;
    if (p.use_count() == 1) return std::move(p);
    p.reset();
    return nullptr;
}

template <class Node, class Handle>
void releaseTree(std::shared_ptr<const Node> root, std::shared_ptr<const Node> Handle::*link) noexcept {
    // root is held here alone, as is every node reached from it through the second operands: the
    // chain still to free. The first operand of its top node is either let go (when another
    // holder keeps it, or it is empty) or rotated to the top, taking the old top as its second
    // operand and handing its own second operand to the old top.
    while (root) {
        Node& top = const_cast<Node&>(*root);  // Ours alone and about to die: changing it is invisible.
        std::shared_ptr<const Node> first = takeIfSole(top.a.*link);
        if (!first) {
            std::shared_ptr<const Node> next = takeIfSole(top.b.*link);
            root = std::move(next);  // The old top, its operands empty, is freed here.
            continue;
        }
        Node& lifted = const_cast<Node&>(*first);
        std::shared_ptr<const Node>& liftedSecond = lifted.b.*link;
        if (!(lifted.a.*link) && !liftedSecond) continue;  // A leaf: freed as first goes.
        if (liftedSecond) top.a.*link = std::move(liftedSecond);
        liftedSecond = std::move(root);
        root = std::move(first);
    }
}

}  // namespace detail

namespace detail {

// The work list of one release: the nodes held here alone whose operands are still to free. A
// leaf is freed at once, and a node that finds the list full is freed with its subtree by
// releaseTree, so the list holds no more than it has room for.
template <class Node, class Handle>
void releaseFrom(std::shared_ptr<const Node> first, std::shared_ptr<const Node> second,
                 std::shared_ptr<const Node> Handle::*link) noexcept {
    constexpr int room = 32;
    std::shared_ptr<const Node> pending[room];
    int size = 0;
    auto add = [&](std::shared_ptr<const Node> n) {
        if (!n || (!(n->a.*link) && !(n->b.*link))) return;
        if (size < room) pending[size++] = std::move(n);
        else releaseTree<Node, Handle>(std::move(n), link);
    };
    add(std::move(first));
    add(std::move(second));
    while (size > 0) {
        std::shared_ptr<const Node> n = std::move(pending[--size]);
        Node& m = const_cast<Node&>(*n);  // Ours alone and about to die: emptying it is invisible.
        add(takeIfSole(m.a.*link));
        add(takeIfSole(m.b.*link));
    }
}

}  // namespace detail

template <class Node, class Handle>
void releaseOperandsInPlace(Handle& a, Handle& b, std::shared_ptr<const Node> Handle::*link) noexcept {
    std::shared_ptr<const Node> first = detail::takeIfSole(a.*link);
    std::shared_ptr<const Node> second = detail::takeIfSole(b.*link);
    // Most nodes die with their operands gone already or held elsewhere.
    if (first || second) detail::releaseFrom<Node, Handle>(std::move(first), std::move(second), link);
}

}  // namespace constraint
