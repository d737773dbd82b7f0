#pragma once
// The dense tableau matrix of small problems. Every row is a full array of cells indexed by
// column, so any coefficient is one read; the non-zero cells of a row, and the rows with a
// non-zero in a column, are threaded on circular doubly linked lists (cell 0 of a row and link
// pair 0 of a column are the headers, an empty list's header points to itself as 0). New members
// are linked at the front; walks go backwards from the header's previous, i.e. oldest first.
//
// Rows mean what they mean in the sparse matrix (CMatrix.hpp): row i ≥ 1 is Σ a(i, x)·x = 0 with
// coprime integer coefficients, row 0 and column 0 stay empty, idle rows keep their own list but
// are in no column list. Elimination is fraction-free; a pivot divides the two multipliers by
// their gcd first, so the intermediate row is smaller, and then the row by the gcd of its
// coefficients.

#include <iosfwd>

#include "sindral/LinearArithmetic/Collections.hpp"
#include "sindral/Numbers/Integer.hpp"

namespace LA {

class F_matrix {
public:
    struct Pointer {
        int next = 0;
        int prev = 0;
    };
    struct Cell {
        static constexpr bool relocatable = true;
        Integer coefficient;                                   // 0 where the row has no entry.
        Pointer link;                                          // Row list; cell 0 is the header.
    };
    // Construction and size:
    F_matrix(int columns, int rows);                           // Row 0 in use; every column in use.
    int  rows_in_use   () const { return row_sizes.size(); }
    int  columns_in_use() const { return cols_in_use; }
    void insert_new_row();                                     // An empty last row, allocated if needed.
    void insert_new_col();                                     // An empty last column, allocated if needed.
    void remove_last_row() { row_sizes.pop(); }                // The row must be empty.
    void remove_last_col() { --cols_in_use; }                  // No row may hold it.
    int  row_size(int row) const { return row_sizes[row]; }
    int  col_size(int col) const { return col_sizes[col]; }    // Active rows in the column's list.

    // Reading:
    const Integer& value  (int row, int col) const { return cell(row, col).coefficient; }
    int  row_last(int row) const { return cell(row, 0).link.prev; }             // 0: empty row.
    int  row_prev(int row, int col) const { return cell(row, col).link.prev; }
    int  col_last(int col) const { return link(col, 0).prev; }                  // 0: no active row.
    int  col_prev(int col, int row) const { return link(col, row).prev; }

    // Changing (rows active unless said otherwise):
    void insert        (const Integer& v, int row, int col);   // v ≠ 0; the row has no entry in col.
    void add_mul       (const Integer& a, int i, const Integer& b, int j);   // row i := a·row i + b·row j (up to sign).
    void simplify      (int row);                              // Divides the row by the gcd of its coefficients.
    void pivot         (int r, int c, Int_set& touched);       // Eliminates c from every other active row.
    void swap_rows     (int i, int j);
    void clear_last_row();                                     // The last row in use becomes empty.
    void set_idle_group(int row);                              // Out of the column lists; its own list stays.

    // Self-check: prints the first broken invariant and returns false.
    bool ok() const;

    friend std::ostream& operator<<(std::ostream& out, const F_matrix& m);

private:
    Vec<Vec<Cell>>    rows;                                    // Allocated rows, a cell per allocated column.
    Vec<Vec<Pointer>> columns;                                 // Allocated columns, a link pair per allocated row.
    Vec<int>          row_sizes;                               // Non-zeros of each row in use.
    Vec<int>          col_sizes;                               // Rows in each allocated column's list.
    int               cols_in_use = 0;
    Integer           mul_a, mul_b, term, pivot_t, pivot_t2, divisor;   // Scratch, storage reused.

    Cell&          cell(int row, int col) { return rows[row][col]; }
    const Cell&    cell(int row, int col) const { return rows[row][col]; }
    Pointer&       link(int col, int row) { return columns[col][row]; }
    const Pointer& link(int col, int row) const { return columns[col][row]; }
    void link_in_row   (int row, int col);
    void unlink_in_row (int row, int col);
    void link_in_col   (int col, int row);
    void unlink_in_col (int col, int row);
};

std::ostream& operator<<(std::ostream& out, const F_matrix::Pointer& p);   // "[=> next|prev <=]".

}  // namespace LA
