/*
 * Holds an integer matrix as full arrays of cells, with the nonzero entries threaded into doubly
 * linked lists by row and by column, and eliminates columns without fractions. Index 0 is the
 * header of each list in both directions, so real entries start at 1 and a walk ends on reaching
 * 0. A zero coefficient means that the cell is in no row list, and the elimination relies on this
 * to choose between linking and adding. Changes to a row must therefore keep coefficients, both
 * kinds of list and the size counters in step. An idle row is the one exception: it keeps its own
 * list but leaves those of its columns.
 */
#include "sindral/LinearArithmetic/FMatrix.hpp"
#include "sindral/LinearArithmetic/RowCombination.hpp"

#include <algorithm>
#include <iostream>


namespace LA {

F_matrix::F_matrix(int columns_, int rows_) : cols_in_use(columns_) {
    // At least two rows are allocated, even when fewer are asked for: row 0 and one real row.
    int allocated = std::max(rows_, 2);
    rows.grow_to(allocated);
    for (auto& row : rows) row.grow_to(columns_);
    columns.grow_to(columns_);
    for (auto& column : columns) column.grow_to(allocated);
    col_sizes.grow_to(columns_);
    // Only row 0 is in use at first; the other allocated rows are spare until insert_new_row takes
    // them.
    row_sizes.push(0);
}

// Takes a spare row when there is one and otherwise enlarges the arrays. A spare row is not
// cleared here, so its header must already be empty and its coefficients zero.
void F_matrix::insert_new_row() {
    if (rows_in_use() == rows.size()) {
        rows.push();
        rows.last().grow_to(columns.size());
        for (auto& column : columns) column.push(Pointer());
    }
    row_sizes.push(0);
}

void F_matrix::insert_new_col() {
    if (cols_in_use == columns.size()) {
        columns.push();
        columns.last().grow_to(rows.size());
        // col_sizes covers every allocated column and grows only with the allocation, while
        // row_sizes has entries just for the rows in use.
        col_sizes.push(0);
        for (auto& row : rows) row.push(Cell());
    }
    ++cols_in_use;
}

// ---- Lists -------------------------------------------------------------------------------------

void F_matrix::link_in_row(int row, int col) {
    // New entries go directly behind the header: adding 7 to the list 5, 2 gives 7, 5, 2. The
    // caller adjusts row_sizes, whereas the column versions keep col_sizes themselves.
    Pointer& header = cell(row, 0).link;
    Pointer& p = cell(row, col).link;
    p.next = header.next;
    p.prev = 0;
    cell(row, header.next).link.prev = col;   // The header itself when the list was empty.
    // This comes last because the line above still needs the old first entry.
    header.next = col;
}

void F_matrix::unlink_in_row(int row, int col) {
    // Only the neighbours are changed. The removed cell keeps its old links, which mean nothing
    // until it is linked again.
    const Pointer p = cell(row, col).link;
    cell(row, p.prev).link.next = p.next;
    cell(row, p.next).link.prev = p.prev;
}

void F_matrix::link_in_col(int col, int row) {
    Pointer& header = link(col, 0);
    Pointer& p = link(col, row);
    p.next = header.next;
    p.prev = 0;
    link(col, header.next).prev = row;
    header.next = row;
    ++col_sizes[col];
}

void F_matrix::unlink_in_col(int col, int row) {
    const Pointer p = link(col, row);
    link(col, p.prev).next = p.next;
    link(col, p.next).prev = p.prev;
    --col_sizes[col];
}

// ---- Elimination -------------------------------------------------------------------------------

void F_matrix::insert(const Integer& v, int row, int col) {
    // The cell must be empty and v nonzero; a second insert at the same place would link the cell
    // twice and count it twice.
    cell(row, col).coefficient = v;
    ++row_sizes[row];
    link_in_row(row, col);
    link_in_col(col, row);
}

// Replaces row i by mul_a · row i + mul_b · row j, with the multipliers derived from a and b. Row
// j stays as it is. The rows must differ, since row i changes while row j is being walked.
void F_matrix::add_mul(const Integer& a, int i, const Integer& b, int j) {
    combination_multipliers(a, b, mul_a, mul_b);
    if (!mul_a.is_one()) {
        // A negative sense stands for a plain negation, zero for a real multiplication; for mul_b
        // below, a positive sense leaves the term as it is.
        bool negate = multiplier_sense(mul_a) < 0;
        for (int x = cell(i, 0).link.next; x != 0; x = cell(i, x).link.next) {
            Integer& v = cell(i, x).coefficient;
            if (negate) v.negate();
            else v *= mul_a;
        }
    }
    const int sense = multiplier_sense(mul_b);
    for (int x = cell(j, 0).link.next; x != 0; x = cell(j, x).link.next) {
        // Worked on as a copy, so that row j keeps its coefficient.
        term = cell(j, x).coefficient;
        if (sense < 0) term.negate();
        else if (sense == 0) term *= mul_b;
        Integer& v = cell(i, x).coefficient;
        // Zero means that row i had no entry in this column, so the cell has to enter both lists.
        if (v.is_zero()) {
            v = term;
            ++row_sizes[i];
            link_in_row(i, x);
            link_in_col(x, i);
            continue;
        }
        v += term;
        // The terms cancelled, as with 3 and −3. The coefficient is already zero, so only the
        // lists and counters remain to be updated.
        if (v.is_zero()) {
            --row_sizes[i];
            unlink_in_row(i, x);
            unlink_in_col(x, i);
        }
    }
}

// Divides the row by the common divisor of its entries, which keeps the numbers small over many
// pivots: 6, −9, 15 becomes 2, −3, 5 up to sign. A row with a single entry is divided by that
// entry itself, so −4 becomes 1.
void F_matrix::simplify(int row) {
    int last = row_last(row);
    if (last == 0) return;
    divisor = cell(row, last).coefficient;
    for (int x = row_prev(row, last); x != 0 && !divisor.is_one(); x = row_prev(row, x))
        divisor = gcd(cell(row, x).coefficient, divisor);
    if (divisor.is_one()) return;
    for (int x = last; x != 0; x = row_prev(row, x)) cell(row, x).coefficient.div_exact(divisor);
}

// Clears column c from every other row in its list by adding multiples of row r, which must have
// an entry there. The changed rows are added to touched; row r is not, and the set is not emptied
// here. Idle rows are not in the column's list and stay unchanged.
void F_matrix::pivot(int r, int c, Int_set& touched) {
    for (;;) {
        const Pointer& header = link(c, 0);
        // Equal links mean at most one entry. Each round takes one row out of the column, so the
        // loop ends here.
        if (header.prev == header.next) return;                  // Row r alone, or no row.
        int r2 = header.prev;
        // The list holds at least two rows at this point, so the one before r is a real row and
        // not the header.
        if (r2 == r) r2 = link(c, r).prev;
        touched.insert(r2);
        pivot_t = cell(r2, c).coefficient;
        pivot_t.negate();
        pivot_t2 = cell(r, c).coefficient;
        // With 4 in row r and 6 in r2, the pair −6 and 4 is reduced to −3 and 2, and 2·6 − 3·4 = 0
        // clears the entry.
        divisor = gcd(pivot_t, pivot_t2);
        if (!divisor.is_one()) {
            pivot_t.div_exact(divisor);
            pivot_t2.div_exact(divisor);
        }
        add_mul(pivot_t2, r2, pivot_t, r);
        // Overwrites divisor, whose value is no longer needed at this point.
        simplify(r2);
    }
}

// Both rows are expected to be in the lists of their columns, as the unlinking relies on their
// column links.
void F_matrix::swap_rows(int i, int j) {
    if (i == j) return;
    // Columns with entries in both rows keep both rows in their lists.
    for (int x = cell(i, 0).link.next; x != 0; x = cell(i, x).link.next)
        if (cell(j, x).coefficient.is_zero()) {
            unlink_in_col(x, i);
            link_in_col(x, j);
        }
    for (int x = cell(j, 0).link.next; x != 0; x = cell(j, x).link.next)
        if (cell(i, x).coefficient.is_zero()) {
            unlink_in_col(x, j);
            link_in_col(x, i);
        }
    // Row links hold column numbers and stay valid when the whole row moves. The swap must follow
    // both loops, which compare the old coefficients.
    std::swap(rows[i], rows[j]);
    std::swap(row_sizes[i], row_sizes[j]);
}

// Empties the row but leaves it in use, so it can be filled again.
void F_matrix::clear_last_row() {
    int row = rows_in_use() - 1;
    for (int x = cell(row, 0).link.next; x != 0; x = cell(row, x).link.next) {
        unlink_in_col(x, row);
        // Needed besides the unlinking, because add_mul takes a nonzero coefficient for a linked
        // entry.
        cell(row, x).coefficient = 0;
    }
    cell(row, 0).link = Pointer();
    row_sizes[row] = 0;
}

// Takes the row out of its columns' lists, so later pivots pass it by and col_sizes no longer
// counts it. Its coefficients, row list and size remain, so its entries can still be walked.
void F_matrix::set_idle_group(int row) {
    for (int x = cell(row, 0).link.next; x != 0; x = cell(row, x).link.next) unlink_in_col(x, row);
}

// ---- Self-check and printing -------------------------------------------------------------------

bool F_matrix::ok() const {
    auto fail = [](const char* message) {
        std::cout << message << "\n";
        return false;
    };
    for (int r = 1; r < rows_in_use(); ++r) {
        int n = 0;
        // Counts the cells directly, without the lists, so an entry that was never linked is still
        // noticed; the lists are counted separately further down.
        for (int x = 1; x < cols_in_use; ++x) n += cell(r, x).coefficient.is_zero() ? 0 : 1;
        if (n != row_size(r)) return fail("Problems with sizes of rows!");
    }
    if (rows_in_use() >= 32767) return fail("Too many rows");
    if (cols_in_use > 32766) return fail("Too many cols");
    for (const auto& row : rows)
        if (row.size() != columns.size()) return fail("Problems with sizes of rows");
    for (const auto& column : columns)
        if (column.size() != rows.size()) return fail("Problems with sizes of cols");
    if (rows_in_use() < 0 || rows_in_use() > rows.size()) return fail("Problems with row_dim");
    if (cols_in_use < 0 || cols_in_use > columns.size()) return fail("Problems with col_dim");
    for (int r = 0; r < rows_in_use(); ++r) {
        int x = 0;
        // Starting at the header and testing at the end checks the header's own links too, even
        // for an empty list, where 0 must point to itself.
        do {
            if (cell(r, cell(r, x).link.next).link.prev != x) return fail("ROW: forward + backward != identity");
            x = cell(r, x).link.next;
        } while (x != 0);
        do {
            if (cell(r, cell(r, x).link.prev).link.next != x) return fail("ROW: backward + forward != identity");
            x = cell(r, x).link.prev;
        } while (x != 0);
    }
    for (int c = 0; c < cols_in_use; ++c) {
        int r = 0;
        do {
            if (link(c, link(c, r).next).prev != r) return fail("COL: forward + backward != identity");
            r = link(c, r).next;
        } while (r != 0);
        do {
            if (link(c, link(c, r).prev).next != r) return fail("COL: backward + forward != identity");
            r = link(c, r).prev;
        } while (r != 0);
    }
    // insert_new_row hands these rows out as they are, so their headers must be empty.
    for (int r = rows_in_use(); r < rows.size(); ++r)
        if (cell(r, 0).link.next != 0 || cell(r, 0).link.prev != 0) return fail("Problems with sentinels of unused rows!");
    for (int r = 0; r < rows_in_use(); ++r)
        for (int x = cell(r, 0).link.next; x != 0; x = cell(r, x).link.next)
            if (cell(r, x).coefficient.is_zero()) return fail("Found a null coefficient in row support!");
    for (int c = 0; c < cols_in_use; ++c)
        for (int r = link(c, 0).next; r != 0; r = link(c, r).next)
            if (cell(r, c).coefficient.is_zero()) return fail("Found a null coefficient in col support!");
    for (int r = 0; r < rows_in_use(); ++r) {
        int n = 0;
        for (int x = cell(r, 0).link.next; x != 0; x = cell(r, x).link.next) ++n;
        if (n != row_size(r)) return fail("Problems with sizes of rows");
    }
    // Compares each counter with its list and not with the nonzero cells, since idle rows have
    // entries that no column lists.
    for (int c = 1; c < cols_in_use; ++c) {
        int n = 0;
        for (int r = link(c, 0).next; r != 0; r = link(c, r).next) ++n;
        if (n != col_size(c)) return fail("Problems with sizes of cols");
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const F_matrix& m) {
    for (int r = 0; r < m.rows_in_use(); ++r) {
        out << "Row " << r << "\t";
        // An empty row prints as 0; otherwise the terms follow the list backwards, joined by " +
        // ".
        if (m.row_last(r) == 0) out << "0";
        for (int x = m.row_last(r); x != 0; x = m.row_prev(r, x))
            print_term(out, x, m.value(r, x), x == m.row_last(r) ? " " : " + ");
        out << "\n";
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const F_matrix::Pointer& p) {
    return out << "[=> " << p.next << "|" << p.prev << " <=]";
}

}  // namespace LA
