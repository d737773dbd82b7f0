#pragma once
// The sparse tableau matrix of large problems. Row i ≥ 1 is the equation Σ a(i, x)·x = 0 with
// exact integer coefficients; only non-zeros are stored, in no particular order. Row 0 stays empty
// and variable 0 occurs in no row. After every elimination the changed row is divided by the gcd
// of its coefficients, so rows stay primitive; the basic coefficient keeps whatever value and sign
// it gets.
//
// Each entry of an active row records its position in its column's list, and each column list
// entry records the row and the position in that row, so both sides are updated in constant time
// when an entry moves. Idle rows keep their entries but are in no column list (position -1), so
// elimination never touches them. A dense working vector, zero between calls, lets a combination
// of two rows visit each entry a constant number of times.
//
// A row remembers where the entry that value() found last stands (most lookups ask for the
// coefficient of the row's basic variable, again and again), so that a long row is not scanned
// each time. An elimination by a short pivot row of a long column changes the other rows only
// in the pivot row's columns: it finds those entries through the pivot row's columns instead of
// reading every entry of every row, with the same result, entry for entry and in the same order.

#include <iosfwd>
#include <vector>

#include "sindral/LinearArithmetic/Collections.hpp"
#include "sindral/Numbers/Integer.hpp"

namespace LA {

struct Complex_iterator {
    int row;
    int position;                                              // Of the entry within that row.
};

class C_matrix {
public:
    struct Block {
        static constexpr bool relocatable = true;
        Integer value;                                         // Never zero.
        int     column = 0;
        int     position = -1;                                 // In the column's list; -1 in an idle row.
    };
    static const Integer ZERO;                                 // The coefficient of an absent entry.

    // Size:
    explicit C_matrix(int columns);                            // Row 0 (empty) and empty columns.
    int  rows_in_use   () const { return rows.size(); }
    int  columns_in_use() const { return columns.size(); }
    void push_row      () { rows.push(); }                     // An empty last row (a reused slot is empty).
    void push_column   ();                                     // An empty last column.
    void remove_last_row() { rows.pop(); }                     // The row must be empty.
    void remove_last_column();                                 // No row may hold it.
    int  row_size(int row) const { return rows[row].size(); }
    int  col_size(int col) const { return columns[col].size(); }

    // Reading:
    const Block&            entry (int row, int position) const { return rows[row][position]; }
    const Complex_iterator& in_col(int col, int k) const { return columns[col][k]; }
    const Integer&          value (int row, int col) const;    // Scans the row from its last entry.

    // Changing (rows active unless said otherwise):
    void insert          (const Integer& v, int row, int col); // v ≠ 0; the row has no entry in col.
    void remove          (int k, int row);                     // The entry at position k.
    void add_mul         (const Integer& a, int i, const Integer& b, int j);   // row i := a·row i + b·row j (up to sign).
    void simplify        (int row);                            // Divides the row by the gcd of its coefficients.
    void pivot           (int r, int c, Int_set& touched);     // Eliminates c from every other active row.
    void swap_rows       (int i, int j);
    void clear_last_row  ();                                   // The last row in use becomes empty.
    void set_idle_group  (int row);                            // Out of the column lists; entries stay.
    void set_active_group(int row);                            // Back into the column lists.

    // Self-check: prints the first broken invariant and returns false.
    bool ok() const;

    friend std::ostream& operator<<(std::ostream& out, const C_matrix& m);

private:
    Vec<Vec<Block>>            rows;
    Vec<Vec<Complex_iterator>> columns;
    Vec<Integer>               working;                        // By column; zero outside add_mul.
    Integer                    mul_a, mul_b, term, pivot_a, pivot_b, divisor;   // Scratch, storage reused.
    // By row: the column value() found last and its position (-1: none), kept up to date by
    // every move of an entry within the row.
    mutable std::vector<Complex_iterator> found;
    // An elimination by a short row: by row, its index in the rows to change (-1 outside); by
    // such a row and the pivot row's entry, that column's position in the row (-1: none).
    std::vector<int>           slot_of_row, positions_in_row, zero_positions;

    void unlink_from_column(const Block& e);                   // Moves the column's last entry into the hole.
    void forget_found(int row) const;
    // row i := a·row i + b·row j where a is 1 after combination_multipliers; at[p] is the position
    // in row i of the column of row j's entry p, -1 where row i has none.
    void add_mul_sparse(int i, int j, const int* at);
};

}  // namespace LA
