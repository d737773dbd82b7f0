/*
 * Keeps a sparse integer matrix in two linked forms: rows hold the non-zero entries with their
 * column, and columns hold links to the row and slot of those entries. Each side stores its index
 * in the other, so removal needs no search but has to update both. Row combinations pass through a
 * dense scratch vector that must be zero between operations, and pivoting repeats them until one
 * entry is left in a column. A row can also leave the column lists for a time and keep its
 * entries.
 */
#include "sindral/LinearArithmetic/CMatrix.hpp"
#include "sindral/LinearArithmetic/RowCombination.hpp"

#include <algorithm>
#include <iostream>


namespace LA {

// Lookups return references, so an absent entry needs a zero that outlives the call.
const Integer C_matrix::ZERO;

C_matrix::C_matrix(int columns_) {
    rows.push();
    columns.grow_to(columns_);
    working.grow_to(columns_);
}

void C_matrix::push_column() {
    columns.push();                                            // A reused slot is an empty list.
    working.push(ZERO);
}

// The column must be empty by now, or row entries would still name a list that is gone.
void C_matrix::remove_last_column() {
    columns.pop();
    working.pop();
}

// In found, the field called row holds a column number. A remembered slot is used only if it is in
// range and still has that column, so a stale one costs a search, not a wrong value.
const Integer& C_matrix::value(int row, int col) const {
    const Vec<Block>& r = rows[row];
    if (std::size_t(row) < found.size()) {
        const Complex_iterator& f = found[std::size_t(row)];
        if (f.row == col && f.position < r.size() && r[f.position].column == col) return r[f.position].value;
    } else {
        found.resize(std::size_t(row) + 1, Complex_iterator{-1, -1});
    }
    for (int p = r.size() - 1; p >= 0; --p)
        if (r[p].column == col) {
            found[std::size_t(row)] = Complex_iterator{col, p};
            return r[p].value;
        }
    return ZERO;
}

void C_matrix::forget_found(int row) const {
    if (std::size_t(row) < found.size()) found[std::size_t(row)] = Complex_iterator{-1, -1};
}

// The row must have no entry in col yet and v must not be zero; neither is checked here.
void C_matrix::insert(const Integer& v, int row, int col) {
    Vec<Block>& r = rows[row];
    Vec<Complex_iterator>& c = columns[col];
    r.push();                                                  // The slot keeps its number's storage.
    Block& b = r.last();
    b.value = v;
    b.column = col;
    // Read before the push below, the column's size is the index the new link will get.
    b.position = c.size();
    c.push(Complex_iterator{row, r.size() - 1});
}

// The column's last link fills the hole, and the entry it stands for learns its new index. If e
// owns the last link, both writes change nothing and the pop alone removes it.
void C_matrix::unlink_from_column(const Block& e) {
    Vec<Complex_iterator>& c = columns[e.column];
    const Complex_iterator moved = c.last();
    c[e.position] = moved;
    rows[moved.row][moved.position].position = e.position;
    c.pop();
}

// Works on a row linked to its columns. The row's last entry moves into slot k, so other positions
// noted for this row may be out of date afterwards.
void C_matrix::remove(int k, int row) {
    Vec<Block>& r = rows[row];
    unlink_from_column(r[k]);
    if (std::size_t(row) < found.size()) {
        // found holds the column, so it names a removed entry no more, and a moved one anew.
        Complex_iterator& f = found[std::size_t(row)];
        // If k is the last slot itself, the remembered position ends up past the end, which
        // value() tests for.
        if (f.position == r.size() - 1) f.position = k;
        else if (f.position == k) f = Complex_iterator{-1, -1};
    }
    if (k != r.size() - 1) {
        std::swap(r[k], r.last());
        const Block& moved = r[k];
        columns[moved.column][moved.position].position = k;
    }
    r.pop();
}

// With multipliers 2 and -3, row i = [x:3, y:1] and row j = [x:2, z:5] first give working x = 6, y
// = 2. Adding row j brings x to 0 and appends z = -15; then y is written back and z fills the slot
// of x, leaving [z:-15, y:2].
void C_matrix::add_mul(const Integer& a, int i, const Integer& b, int j) {
    combination_multipliers(a, b, mul_a, mul_b);
    Vec<Block>& ri = rows[i];
    // Slots from d on are appended below with their final value and bypass working.
    const int d = ri.size();
    const int sense_a = multiplier_sense(mul_a);
    for (const Block& e : ri) {
        Integer& w = working[e.column];
        w = e.value;
        if (sense_a < 0) w.negate();
        else if (sense_a == 0) w *= mul_a;
    }
    const int sense_b = multiplier_sense(mul_b);
    for (const Block& e : rows[j]) {
        term = e.value;
        if (sense_b < 0) term.negate();
        else if (sense_b == 0) term *= mul_b;
        Integer& w = working[e.column];
        // Stored entries are non-zero, so with a non-zero first multiplier a zero here means that
        // row i lacks this column.
        if (w.is_zero()) insert(term, i, e.column);
        else w += term;
    }
    // Downwards, an entry moved into a hole by remove is either appended (final already) or
    // gathered already.
    for (int p = d - 1; p >= 0; --p) {
        Block& e = ri[p];
        Integer& w = working[e.column];
        if (w.is_zero()) {
            remove(p, i);
            continue;
        }
        std::swap(e.value, w);
        // The swap put the old entry value into w, and the next combination relies on finding
        // zero.
        w = 0;
    }
}

// Divides the row by a common divisor: 6 and 4 become 3 and 2. A single entry is divided by
// itself, sign included, so -3 becomes 1.
void C_matrix::simplify(int row) {
    Vec<Block>& r = rows[row];
    if (r.empty()) return;
    divisor = r.last().value;
    for (int p = r.size() - 2; p >= 0 && !divisor.is_one(); --p) divisor = gcd(r[p].value, divisor);
    if (divisor.is_one()) return;
    for (int p = r.size() - 1; p >= 0; --p) r[p].value.div_exact(divisor);
}

// row i := row i + b·row j, the entries of row j found at the positions at[] of row i: the same
// as add_mul with a first multiplier of 1, which leaves row i's other entries as they are. New
// entries go to the end in row j's order; entries that became 0 go from the highest position
// down, each hole filled by the last entry, as add_mul removes them.
void C_matrix::add_mul_sparse(int i, int j, const int* at) {
    // The caller has set mul_b. Inserts only append, so the positions in at[] hold until the
    // removals at the end.
    const int sense_b = multiplier_sense(mul_b);
    Vec<Block>& ri = rows[i];
    std::vector<int>& zeros = zero_positions;
    zeros.clear();
    const Vec<Block>& rj = rows[j];
    for (int p = 0; p < rj.size(); ++p) {
        const Block& e = rj[p];
        term = e.value;
        if (sense_b < 0) term.negate();
        else if (sense_b == 0) term *= mul_b;
        if (at[p] < 0) {
            insert(term, i, e.column);
            continue;
        }
        Integer& v = ri[at[p]].value;
        v += term;
        if (v.is_zero()) zeros.push_back(at[p]);
    }
    std::sort(zeros.begin(), zeros.end());
    for (auto it = zeros.rbegin(); it != zeros.rend(); ++it) remove(*it, i);
}

// The entry at (r, c) must not be zero. With pivot 2 and entry 3, multipliers 2 and -3 give 2·3 -
// 3·2 = 0, so each step drops a link from the column and the loop ends. Changed rows are added to
// touched, which is not emptied here.
void C_matrix::pivot(int r, int c, Int_set& touched) {
    pivot_a = value(r, c);
    Vec<Complex_iterator>& column = columns[c];
    // Where the pivot row is short and the column's other rows are long, their entries in the
    // pivot row's columns are found through those columns (pivot_a is then ±1, a first multiplier
    // of 1: nothing else of those rows changes).
    const Vec<Block>& pr = rows[r];
    const int width = pr.size();
    long through_columns = 0, through_rows = 0;
    if (pivot_a.is_one() || pivot_a == minus_one_multiplier()) {
        for (const Block& e : pr) through_columns += columns[e.column].size();
        for (int k = 0; k < column.size(); ++k) through_rows += rows[column[k].row].size();
    }
    // Pivot columns of 10 and 5 links cost 15, ten rows of 40 entries cost 400, and 30 < 400
    // chooses this way.
    if (through_columns > 0 && 2 * through_columns < through_rows) {
        if (slot_of_row.size() < std::size_t(rows.size())) slot_of_row.resize(std::size_t(rows.size()), -1);
        std::vector<int> others;
        for (int k = 0; k < column.size(); ++k)
            if (column[k].row != r) {
                slot_of_row[std::size_t(column[k].row)] = int(others.size());
                others.push_back(column[k].row);
            }
        // One stretch of width cells per other row, -1 where it lacks that pivot column. The table
        // stays valid through the loop, since combining a row moves entries of that row alone.
        positions_in_row.assign(others.size() * std::size_t(width), -1);
        for (int p = 0; p < width; ++p)
            for (const Complex_iterator& k : columns[pr[p].column])
                if (k.row != r && slot_of_row[std::size_t(k.row)] >= 0)
                    positions_in_row[std::size_t(slot_of_row[std::size_t(k.row)]) * std::size_t(width) + std::size_t(p)] = k.position;
        // The rows in the order add_mul takes them: the column's last other row first.
        while (column.size() >= 2) {
            Complex_iterator k = column.last();
            if (k.row == r) k = column[column.size() - 2];
            touched.insert(k.row);
            pivot_b = rows[k.row][k.position].value;
            pivot_b.negate();
            combination_multipliers(pivot_a, pivot_b, mul_a, mul_b);
            add_mul_sparse(k.row, r, &positions_in_row[std::size_t(slot_of_row[std::size_t(k.row)]) * std::size_t(width)]);
            simplify(k.row);
        }
        for (int row : others) slot_of_row[std::size_t(row)] = -1;
        return;
    }
    while (column.size() >= 2) {
        Complex_iterator k = column.last();
        if (k.row == r) k = column[column.size() - 2];
        touched.insert(k.row);
        pivot_b = rows[k.row][k.position].value;
        pivot_b.negate();
        add_mul(pivot_a, k.row, pivot_b, r);
        simplify(k.row);
    }
}

// Both rows must be linked: their column links are relabelled through the stored positions, before
// the rows trade places.
void C_matrix::swap_rows(int i, int j) {
    if (i == j) return;
    if (found.size() < std::size_t(std::max(i, j)) + 1) found.resize(std::size_t(std::max(i, j)) + 1, Complex_iterator{-1, -1});
    std::swap(found[std::size_t(i)], found[std::size_t(j)]);
    for (const Block& e : rows[i]) columns[e.column][e.position].row = j;
    for (const Block& e : rows[j]) columns[e.column][e.position].row = i;
    std::swap(rows[i], rows[j]);
}

void C_matrix::clear_last_row() {
    forget_found(rows.size() - 1);
    Vec<Block>& r = rows.last();
    for (const Block& e : r) unlink_from_column(e);
    r.clear();
}

// Pivots find rows through columns, so they pass an idle row by. The mark -1 is written after
// unlinking, which needs the old position.
void C_matrix::set_idle_group(int row) {
    for (Block& e : rows[row]) {
        unlink_from_column(e);
        e.position = -1;
    }
}

// Meant for an idle row; a linked one would get its entries listed twice.
void C_matrix::set_active_group(int row) {
    for (int k = 0; k < rows[row].size(); ++k) {
        Block& e = rows[row][k];
        e.position = columns[e.column].size();
        columns[e.column].push(Complex_iterator{row, k});
    }
}

// ---- Self-check and printing -------------------------------------------------------------------

bool C_matrix::ok() const {
    auto fail = [](const char* message) {
        std::cout << message << "\n";
        return false;
    };
    for (const Vec<Block>& r : rows)
        for (const Block& e : r)
            if (e.value.is_zero()) return fail("Error: null value in the support");
    // Links are tested from both ends: this loop starts at the entries, the next at the column
    // lists. Idle entries have no link to test.
    for (int i = 0; i < rows.size(); ++i)
        for (int p = 0; p < rows[i].size(); ++p) {
            const Block& e = rows[i][p];
            if (e.position == -1) continue;
            const Vec<Complex_iterator>& c = columns[e.column];
            if (e.position < 0 || e.position >= c.size() || c[e.position].row != i || c[e.position].position != p)
                return fail("Error: col_sup and matrix are not inverses (1)");
        }
    for (int x = 0; x < columns.size(); ++x)
        for (int k = 0; k < columns[x].size(); ++k) {
            const Complex_iterator& ci = columns[x][k];
            if (ci.row < 0 || ci.row >= rows.size() || ci.position < 0 || ci.position >= rows[ci.row].size())
                return fail("Error: col_sup and matrix are not inverses (2)");
            const Block& e = rows[ci.row][ci.position];
            if (e.column != x || e.position != k) return fail("Error: col_sup and matrix are not inverses (2)");
        }
    for (const Integer& w : working)
        if (!w.is_zero()) return fail("Error: non-null value in working vector");
    return true;
}

std::ostream& operator<<(std::ostream& out, const C_matrix& m) {
    for (int r = 0; r < m.rows_in_use(); ++r) {
        out << "Row " << r << "\t";
        if (m.row_size(r) == 0) out << "0";
        for (int p = m.row_size(r) - 1; p >= 0; --p)
            print_term(out, m.entry(r, p).column, m.entry(r, p).value, p == m.row_size(r) - 1 ? " " : " + ");
        out << "\n";
    }
    return out;
}

}  // namespace LA
