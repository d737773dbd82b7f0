/*
 * Keeps track of which variable is basic in which row of a tableau, in both directions. A basic
 * variable's placement holds its row and an idle flag, and the variable is linked into the active
 * or the idle list to match; a non-basic one has the default placement and is in neither list.
 * Every change has to update the row array, the placement and the lists together, and ok checks
 * that they agree.
 */
#include "sindral/LinearArithmetic/Basis.hpp"

#include <iostream>

namespace LA {

void Basis::initialize(int variables) {
    placement.clear();
    placement.grow_to(variables);                              // Every bit set: non-basic.
    reset(variables, 2);
    basic_.clear();
    basic_.push(0);
    placement[0] = Pair_Int_Bool(0, true);
    link_front(idle, 0);
}

void Basis::add_variable() {
    next.push(0);
    prev.push(0);
    ++n;
    placement.push(Pair_Int_Bool());
}

void Basis::remove_last_variable() {
    // The last variable must be basic in the last row or not basic at all; otherwise a row and a
    // list would still name it after it is gone. Unlinking comes before the links are popped.
    int x = basic_.last();
    unlink(x);
    placement[x] = Pair_Int_Bool();
    next.pop();
    prev.pop();
    --n;
    placement.pop();
    basic_.pop();
}

void Basis::add_row(int s) {
    placement[s] = Pair_Int_Bool(basic_.size(), false);
    basic_.push(s);
    link_front(active, s);
}

// The entering variable must be non-basic; it inherits the row and the idle flag. If 7 leaves
// active row 3 and 2 enters, row 3 names 2 and stays active.
void Basis::pivot(int leaving, int entering) {
    Pair_Int_Bool p = placement[leaving];
    unlink(leaving);
    link_front(p.flag() ? idle : active, entering);
    placement[entering] = p;
    placement[leaving] = Pair_Int_Bool();
    basic_[p.integer()] = entering;
}

// x must be basic already, because its row number is kept.
void Basis::set_idle(int x) {
    unlink(x);
    link_front(idle, x);
    placement[x] = Pair_Int_Bool(placement[x].integer(), true);
}

void Basis::swap_rows(int i, int j) {
    int a = basic_[i], b = basic_[j];
    std::swap(basic_[i], basic_[j]);
    // The idle flag travels with the variable, so the lists need no change.
    placement[a] = Pair_Int_Bool(j, placement[a].flag());
    placement[b] = Pair_Int_Bool(i, placement[b].flag());
}

bool Basis::ok() const {
    auto fail = [](const char* message) {
        std::cout << message << "\n";
        return false;
    };
    if (!Disjoint_subsets::ok()) return false;
    if (basic_.empty() || basic_[0] != 0 || !(placement[0] == Pair_Int_Bool(0, true)))
        return fail("Basis: row 0 is not variable 0's, idle");
    if (n != placement.size() || k != 2) return fail("Basis: elements and placements disagree");
    for (int r = 0; r < rows(); ++r)
        if (row_of(basic_[r]) != r) return fail("Basis: a row's basic variable is placed elsewhere");
    Vec<int> group_of(placement.size());
    for (int x = 0; x < group_of.size(); ++x) group_of[x] = -1;
    // The list of group g ends at the marker g - 2. A variable met twice shows a cycle or a shared
    // entry, which also keeps this walk finite.
    for (int g : {active, idle})
        for (int x = first(g); x != g - 2; x = next_in_group(x)) {
            if (x < 0 || x >= placement.size() || group_of[x] != -1) return fail("Basis: a group's list is broken");
            group_of[x] = g;
        }
    for (int x = 0; x < placement.size(); ++x) {
        int expected = is_basic(x) ? (placement[x].flag() ? idle : active) : -1;
        if (group_of[x] != expected) return fail("Basis: a variable's group and placement disagree");
        if (is_basic(x) && (row_of(x) >= rows() || basic_[row_of(x)] != x))
            return fail("Basis: a placement names a row of another variable");
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const Basis& b) {
    return out << static_cast<const Disjoint_subsets&>(b);
}

}  // namespace LA
