// Freeing deep trees of shared nodes without recursion.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace constraint {

// Called from the destructor of a node with two operand handles a and b. Detaches the operands
// this node alone holds, and below them every node nobody else holds, and frees them from a list,
// so that a chain of any length is freed without recursion. `link` names the handle's pointer to
// its node.
template <class Node, class Handle>
void releaseOperands(Handle& a, Handle& b, std::shared_ptr<const Node> Handle::*link) {
    std::vector<std::shared_ptr<const Node>> pending;
    auto take = [&pending, link](Handle& h) {
        std::shared_ptr<const Node>& p = h.*link;
        if (p && p.use_count() == 1) pending.push_back(std::move(p));
    };
    take(a);
    take(b);
    while (!pending.empty()) {
        std::shared_ptr<const Node> n = std::move(pending.back());
        pending.pop_back();
        auto& m = const_cast<Node&>(*n);  // Ours alone and about to die.
        take(m.a);
        take(m.b);
    }
}

}  // namespace constraint
