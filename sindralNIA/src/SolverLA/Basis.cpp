/*
 * Records which variable is basic in which row and splits the basic variables into an active and
 * an idle group. placement packs row and group into one number, 2 * row + group, basic_ maps a row
 * back to its variable, and each group is a circular doubly linked list through next and prev.
 * Nodes 0 and 1 are the list heads and variable x is node x + 2. The three structures must agree
 * after each change, which ok() checks.
 */
#include "sindral/SolverLA/Basis.hpp"

#include <iostream>

namespace LA {

void Basis::initialize(int variables) {
    next.assign(std::size_t(variables) + 2, 0);
    prev.assign(std::size_t(variables) + 2, 0);
    // The zero fill already links head 0 to itself, so only head 1 needs its links set.
    next[1] = prev[1] = 1;
    placement.assign(std::size_t(variables), non_basic);
    basic_.assign(1, 0);
    placement[0] = 2 * 0 + idle;
    link_front(0, idle);
}

void Basis::add_variable() {
    next.push_back(0);
    prev.push_back(0);
    placement.push_back(non_basic);
}

// Takes the last row's variable out of the basis, but pops the slots of the highest-numbered
// variable. They must be the same variable, or the highest one must be non-basic; otherwise basic_
// would still name a removed index.
void Basis::remove_last_variable() {
    int x = basic_.back();
    unlink(x);
    placement[std::size_t(x)] = non_basic;
    next.pop_back();
    prev.pop_back();
    placement.pop_back();
    basic_.pop_back();
}

void Basis::add_row(int s) {
    placement[std::size_t(s)] = 2 * rows() + active;
    basic_.push_back(s);
    link_front(s, active);
}

void Basis::link_front(int x, int group) {
    int node = x + 2, first_node = next[std::size_t(group)];
    next[std::size_t(node)] = first_node;
    prev[std::size_t(node)] = group;
    prev[std::size_t(first_node)] = node;
    next[std::size_t(group)] = node;
}

void Basis::unlink(int x) {
    int node = x + 2;
    next[std::size_t(prev[std::size_t(node)])] = next[std::size_t(node)];
    prev[std::size_t(next[std::size_t(node)])] = prev[std::size_t(node)];
}

// The entering variable, non-basic until now, inherits row and group. A placement of 7 splits into
// row 7 >> 1 = 3 and group 7 & 1 = 1.
void Basis::pivot(int leaving, int entering) {
    std::int32_t p = placement[std::size_t(leaving)];
    unlink(leaving);
    link_front(entering, p & 1);
    placement[std::size_t(entering)] = p;
    placement[std::size_t(leaving)] = non_basic;
    basic_[std::size_t(p >> 1)] = entering;
}

void Basis::set_idle(int x) {
    unlink(x);
    link_front(x, idle);
    placement[std::size_t(x)] |= 1;
}

// The group bit travels with the variable, so the linked lists need no change.
void Basis::swap_rows(int i, int j) {
    int a = basic_[std::size_t(i)], b = basic_[std::size_t(j)];
    std::swap(basic_[std::size_t(i)], basic_[std::size_t(j)]);
    placement[std::size_t(a)] = 2 * j + (placement[std::size_t(a)] & 1);
    placement[std::size_t(b)] = 2 * i + (placement[std::size_t(b)] & 1);
}

bool Basis::ok() const {
    auto fail = [](const char* message) {
        std::cout << message << "\n";
        return false;
    };
    if (basic_.empty() || basic_[0] != 0 || placement[0] != 2 * 0 + idle) return fail("Basis: row 0 is not variable 0's, idle");
    for (int r = 0; r < rows(); ++r)
        if (row_of(basic_[std::size_t(r)]) != r) return fail("Basis: a row's basic variable is placed elsewhere");
    std::vector<int> group_of(placement.size(), -1);
    for (int g : {active, idle}) {
        int steps = 0;
        // As variables the heads read -2 and -1, so g - 2 marks the end of the list.
        for (int x = first(g); x != g - 2; x = next_in_group(x)) {
            if (x < 0 || x >= int(placement.size()) || group_of[std::size_t(x)] != -1 || ++steps > int(placement.size()))
                return fail("Basis: a group's list is broken");
            if (prev[std::size_t(next[std::size_t(x + 2)])] != x + 2) return fail("Basis: next and prev are not inverse");
            group_of[std::size_t(x)] = g;
        }
    }
    for (std::size_t x = 0; x < placement.size(); ++x) {
        int expected = placement[x] == non_basic ? -1 : placement[x] & 1;
        if (group_of[x] != expected) return fail("Basis: a variable's group and placement disagree");
        if (placement[x] != non_basic && (row_of(int(x)) >= rows() || basic_[std::size_t(row_of(int(x)))] != int(x)))
            return fail("Basis: a placement names a row of another variable");
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const Basis& b) {
    for (int g : {Basis::active, Basis::idle}) {
        out << "SUBSET " << g << " : ";
        for (int x = b.first(g); x != g - 2; x = b.next_in_group(x)) out << x << " ";
        out << "\n";
    }
    return out << "\n";
}

}  // namespace LA
