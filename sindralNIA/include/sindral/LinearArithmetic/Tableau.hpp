#pragma once
// The simplex tableau as the solver sees it: one matrix, sparse (CMatrix.hpp) for large problems
// and dense (FMatrix.hpp) for small ones, chosen once when the solver is initialised, with one way
// to read a coefficient and to walk the entries of a row or the active rows of a column.
//
// A cursor's current field means a position (sparse) or a column or row number (dense); both forms
// walk backwards, so a finished cursor holds -1 (sparse) or 0 (dense). Rows and columns are added
// and removed at the end only; row 0 and column 0 stay empty.

#include <iosfwd>
#include <memory>

#include "sindral/LinearArithmetic/CMatrix.hpp"
#include "sindral/LinearArithmetic/FMatrix.hpp"

namespace LA {

struct Row_iterator {
    int current;
    int row;
};

struct Col_iterator {
    int current;
    int column;
};

class Tableau {
public:
    enum class Form { chosen, sparse, dense };

    // A matrix of more cells (columns times rows) than this is kept sparse: the dense one walks
    // its rows through memory far beyond the caches, and allocating it alone takes long.
    static constexpr long dense_limit = 1000000;

    // Creation: room for `columns` columns and `rows` rows (row 0 included), `variables` columns in
    // use, row 0 the only row. The form follows the size unless forced.
    void initialize(int variables, int columns, int rows, Form form = Form::chosen);
    bool is_sparse() const { return flag == 1; }

    // Size:
    int  rows    () const { return flag ? c_matrix->rows_in_use() : f_matrix->rows_in_use(); }
    int  columns () const { return flag ? c_matrix->columns_in_use() : f_matrix->columns_in_use(); }
    int  row_size(int row) const { return flag ? c_matrix->row_size(row) : f_matrix->row_size(row); }
    int  col_size(int col) const { return flag ? c_matrix->col_size(col) : f_matrix->col_size(col); }
    void add_row ();                                           // An empty last row.
    void add_column();                                         // An empty last column.
    void remove_last_row();                                    // After clear_last_row.
    void remove_last_column();                                 // No row may hold it.
    void insert_to_last_row(const Integer& v, int col);        // v ≠ 0, each column once per row.

    // Coefficients:
    const Integer& value(int row, int col) const { return flag ? c_matrix->value(row, col) : f_matrix->value(row, col); }
    const Integer& value(const Row_iterator& it) const;
    const Integer& value(const Col_iterator& it) const;

    // Cursors (a column cursor visits active rows only):
    Row_iterator row_iterator(int row) const { return {flag ? c_matrix->row_size(row) - 1 : f_matrix->row_last(row), row}; }
    Col_iterator col_iterator(int col) const { return {flag ? c_matrix->col_size(col) - 1 : f_matrix->col_last(col), col}; }
    bool at_end (const Row_iterator& it) const { return it.current == -flag; }
    bool at_end (const Col_iterator& it) const { return it.current == -flag; }
    void next   (Row_iterator& it) const { it.current = flag ? it.current - 1 : f_matrix->row_prev(it.row, it.current); }
    void next   (Col_iterator& it) const { it.current = flag ? it.current - 1 : f_matrix->col_prev(it.column, it.current); }
    int  column (const Row_iterator& it) const { return flag ? c_matrix->entry(it.row, it.current).column : it.current; }
    int  row    (const Col_iterator& it) const { return flag ? c_matrix->in_col(it.column, it.current).row : it.current; }

    // Elimination:
    void pivot         (int r, int c, Int_set& touched);      // Every other active row loses c.
    void swap_rows     (int i, int j);                         // Both active.
    void clear_last_row();
    void set_idle      (int row);                              // Out of the column lists for good.

    // Self-check of the matrix: prints the first broken invariant and returns false.
    bool ok() const { return flag ? c_matrix->ok() : f_matrix->ok(); }

    friend std::ostream& operator<<(std::ostream& out, const Tableau& t);

private:
    int                       flag = 1;                        // 1: sparse, 0: dense; fixed once chosen.
    std::unique_ptr<F_matrix> f_matrix;
    std::unique_ptr<C_matrix> c_matrix;
};

inline const Integer& Tableau::value(const Row_iterator& it) const {
    return flag ? c_matrix->entry(it.row, it.current).value : f_matrix->value(it.row, it.current);
}

inline const Integer& Tableau::value(const Col_iterator& it) const {
    if (!flag) return f_matrix->value(it.current, it.column);
    const Complex_iterator& k = c_matrix->in_col(it.column, it.current);
    return c_matrix->entry(k.row, k.position).value;
}

}  // namespace LA
