#pragma once
// Which variable is basic in which tableau row, and the two groups of rows: active rows take part
// in pivoting; idle rows have a basic variable without any bound and are left out of the column
// lists. The basic variables of each group are linked in a circular list (header 0: active,
// header 1: idle; variable v is node 2 + v), so a group is walked without touching non-basic
// variables; a variable joins a group at its front.
//
// A placement packs a basic variable's row and group into one word; a non-basic variable's
// placement has every bit set. Row 0 belongs to variable 0, in the idle group.

#include <cstdint>
#include <iosfwd>

#include "sindral/SolverLA/MatrixStore.hpp"

namespace LA {

class Basis {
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
    int  rows    () const { return int(basic_.size()); }
    int  basic   (int row) const { return basic_[std::size_t(row)]; }
    bool is_basic(int x) const { return placement[std::size_t(x)] != non_basic; }
    int  row_of  (int x) const { return placement[std::size_t(x)] >> 1; }         // -1 when non-basic.
    bool is_idle_row(int row) const { return placement[std::size_t(basic(row))] & 1; }

    // Walking a group's basic variables: first(g), then next_in_group(x) until -1.
    int first        (int group) const { return next[std::size_t(group)] - 2; }
    int next_in_group(int x) const { return next[std::size_t(x + 2)] - 2; }

    // Self-check: prints the first broken invariant and returns false.
    bool ok() const;

    friend std::ostream& operator<<(std::ostream& out, const Basis& b);

private:
    template <typename T> using Vec = matrix_store::Vec<T>;
    static constexpr std::int32_t non_basic = -1;              // Every bit set.

    Vec<int>          next, prev;                              // Nodes 0, 1 headers; 2 + v variable v.
    Vec<int>          basic_;                                  // By row.
    Vec<std::int32_t> placement;                               // By variable: 2·row + group, or -1.

    void link_front(int x, int group);
    void unlink    (int x);
};

}  // namespace LA
