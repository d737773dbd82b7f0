#pragma once
// Which variable is basic in which tableau row, and the two groups of rows: active rows take part
// in pivoting; idle rows have a basic variable without any bound and are left out of the column
// lists. The groups are the two subsets of the variables (subset 0 active, 1 idle; variable v is
// node 2 + v), so a group is walked without touching non-basic variables; a variable joins a group
// at its front.
//
// A placement holds a basic variable's row and its group's flag (set: idle); a non-basic
// variable's placement has every bit set. Row 0 belongs to variable 0, in the idle group.

#include <iosfwd>

#include "sindral/LinearArithmetic/Collections.hpp"

namespace LA {

class Basis : public Disjoint_subsets {
public:
    static constexpr int active = 0, idle = 1;

    // Creation and size:
    void initialize(int variables);                            // No basic variable but 0, in row 0.
    void add_variable();                                       // Non-basic.
    void remove_last_variable();                               // The basic variable of the last row; the row goes.
    void add_row(int s);                                       // s, non-basic so far, basic in a new active row.

    // Changes:
    void pivot    (int leaving, int entering);                 // entering takes leaving's row and group.
    void set_idle (int x);                                     // x's row joins the idle group.
    void swap_rows(int i, int j);                              // The rows' basic variables change places.

    // Queries:
    int  rows    () const { return basic_.size(); }
    int  basic   (int row) const { return basic_[row]; }
    bool is_basic(int x) const { return placement[x] != Pair_Int_Bool(); }
    int  row_of  (int x) const { return placement[x].integer(); }              // -1 when non-basic.
    bool is_idle_row(int row) const { return placement[basic_[row]].flag(); }

    // Walking a group's basic variables: first(g), then next_in_group(x) until g − 2.
    int first        (int group) const { return next[group] - 2; }
    int next_in_group(int x) const { return next[node(x)] - 2; }

    // Self-check: prints the first broken invariant and returns false.
    bool ok() const;

    friend std::ostream& operator<<(std::ostream& out, const Basis& b);

private:
    Vec<int>           basic_;                                 // By row.
    Vec<Pair_Int_Bool> placement;                              // By variable.
};

}  // namespace LA
