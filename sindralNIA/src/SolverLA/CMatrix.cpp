/*
 * Stores a sparse integer matrix by rows, with a cross-index by columns. Each row entry holds its
 * index in the column list, and each column item holds the row and the index in that row, so
 * either side finds the other without a search. Insertions append and removals fill the hole with
 * the last element, so neither list is ordered and each move must repair the opposite link. pivot
 * eliminates a column through add_mul and simplify, using a dense working vector that is all zero
 * between calls.
 */
#include "sindral/SolverLA/CMatrix.hpp"

#include <iostream>

#include "sindral/SolverLA/MatrixPrinting.hpp"

namespace LA {

const Integer C_matrix::ZERO;

C_matrix::C_matrix(int columns_) {
    rows.emplace_back();
    columns.resize(std::size_t(columns_));
    working.resize(std::size_t(columns_));
}

void C_matrix::push_column() {
    columns.emplace_back();
    working.emplace_back();
}

// No row may still hold an entry in this column, since its link would point past the end of
// columns.
void C_matrix::remove_last_column() {
    columns.pop_back();
    working.pop_back();
}

// Scans the whole row, as entries are unordered; an absent entry yields a reference to the shared
// ZERO.
const Integer& C_matrix::value(int row, int col) const {
    const Vec<Block>& r = rows[std::size_t(row)];
    for (std::size_t p = r.size(); p-- > 0;)
        if (r[p].column == col) return r[p].value;
    return ZERO;
}

void C_matrix::insert(const Integer& v, int row, int col) {
    Vec<Block>& r = rows[std::size_t(row)];
    Vec<Complex_iterator>& c = columns[std::size_t(col)];
    r.push_back({v, col, int(c.size())});
    c.push_back({row, int(r.size()) - 1});
}

// The last item of the column moves into the freed place, and the entry it stands for is told its
// new position. The row entry e itself stays, so the caller must remove it or mark it.
void C_matrix::unlink_from_column(const Block& e) {
    Vec<Complex_iterator>& c = columns[std::size_t(e.column)];
    const Complex_iterator moved = c.back();
    c[std::size_t(e.position)] = moved;
    rows[std::size_t(moved.row)][std::size_t(moved.position)].position = e.position;
    c.pop_back();
}

void C_matrix::remove(int k, int row) {
    Vec<Block>& r = rows[std::size_t(row)];
    unlink_from_column(r[std::size_t(k)]);
    if (k != int(r.size()) - 1) {
        r[std::size_t(k)] = std::move(r.back());
        const Block& moved = r[std::size_t(k)];
        columns[std::size_t(moved.column)][std::size_t(moved.position)].position = k;
    }
    r.pop_back();
}

// Replaces row i by a times row i plus b times row j, up to sign; a and b must be nonzero. With a
// = 3 and b = -1 the multipliers become -3 and 1, so row j is added without multiplying.
void C_matrix::add_mul(const Integer& a, int i, const Integer& b, int j) {
    // The result may be the negation of a·row i + b·row j: as an equation it is the same, and a
    // multiplier of 1 saves the multiplications of a whole row.
    static const Integer minus_one(-1);
    if (a == minus_one) {
        mul_a = 1;
        mul_b = b;
        mul_b.negate();
    } else if (b == minus_one && !a.is_one()) {
        mul_a = a;
        mul_a.negate();
        mul_b = 1;
    } else {
        mul_a = a;
        mul_b = b;
    }
    Vec<Block>& ri = rows[std::size_t(i)];
    const int d = int(ri.size());
    const int sense_a = mul_a.is_one() ? 1 : mul_a == minus_one ? -1 : 0;
    for (const Block& e : ri) {
        Integer& w = working[std::size_t(e.column)];
        w = e.value;
        if (sense_a < 0) w.negate();
        else if (sense_a == 0) w *= mul_a;
    }
    const int sense_b = mul_b.is_one() ? 1 : mul_b == minus_one ? -1 : 0;
    for (const Block& e : rows[std::size_t(j)]) {
        term = e.value;
        if (sense_b < 0) term.negate();
        else if (sense_b == 0) term *= mul_b;
        Integer& w = working[std::size_t(e.column)];
        // Zero here means that row i has no entry in this column, because its scaled entries are
        // nonzero and row j names a column once. The entry is appended beyond index d, so the
        // gathering loop below skips it.
        if (w.is_zero()) insert(term, i, e.column);
        else w += term;
    }
    // Downwards, an entry moved into a hole by remove is either appended (final already) or
    // gathered already.
    for (int p = d - 1; p >= 0; --p) {
        Block& e = ri[std::size_t(p)];
        Integer& w = working[std::size_t(e.column)];
        if (w.is_zero()) {
            remove(p, i);
            continue;
        }
        // The swap hands the result to the row without copying; the old value left in working must
        // then be cleared for the next call.
        std::swap(e.value, w);
        w = 0;
    }
}

// Divides the row by the gcd of its values: 6, -9, 3 becomes 2, -3, 1. A row with a single entry
// is divided by that entry, sign included, so -6 becomes 1.
void C_matrix::simplify(int row) {
    Vec<Block>& r = rows[std::size_t(row)];
    if (r.empty()) return;
    divisor = r.back().value;
    for (std::size_t p = r.size() - 1; p-- > 0 && !divisor.is_one();) divisor = gcd(r[p].value, divisor);
    if (divisor.is_one()) return;
    for (std::size_t p = r.size(); p-- > 0;) r[p].value.div_exact(divisor);
}

// Clears column c in each linked row except r, whose entry there must be nonzero. With 2 in row r
// and 3 in row k, row k becomes 2 * row k - 3 * row r, and 2 * 3 - 3 * 2 = 0. The cancelled entry
// leaves the column, so the list shrinks by one each round and its end is read afresh.
void C_matrix::pivot(int r, int c, Int_set& touched) {
    pivot_a = value(r, c);
    Vec<Complex_iterator>& column = columns[std::size_t(c)];
    while (column.size() >= 2) {
        Complex_iterator k = column.back();
        if (k.row == r) k = column[column.size() - 2];
        touched.insert(k.row);
        pivot_b = rows[std::size_t(k.row)][std::size_t(k.position)].value;
        pivot_b.negate();
        add_mul(pivot_a, k.row, pivot_b, r);
        simplify(k.row);
    }
}

// Rows move as a whole, so positions stay valid and only the row numbers in the columns change.
// Both rows must still be linked, as a position of -1 cannot index a column.
void C_matrix::swap_rows(int i, int j) {
    if (i == j) return;
    for (const Block& e : rows[std::size_t(i)]) columns[std::size_t(e.column)][std::size_t(e.position)].row = j;
    for (const Block& e : rows[std::size_t(j)]) columns[std::size_t(e.column)][std::size_t(e.position)].row = i;
    std::swap(rows[std::size_t(i)], rows[std::size_t(j)]);
}

void C_matrix::clear_last_row() {
    Vec<Block>& r = rows.back();
    for (const Block& e : r) unlink_from_column(e);
    r.clear();
}

// The row keeps its values but vanishes from the columns, so pivot no longer finds or updates it.
// Position -1 marks such entries, and ok() skips them.
void C_matrix::set_idle_group(int row) {
    for (Block& e : rows[std::size_t(row)]) {
        unlink_from_column(e);
        e.position = -1;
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
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t p = 0; p < rows[i].size(); ++p) {
            const Block& e = rows[i][p];
            if (e.position == -1) continue;
            const Vec<Complex_iterator>& c = columns[std::size_t(e.column)];
            if (e.position < 0 || std::size_t(e.position) >= c.size() || c[std::size_t(e.position)].row != int(i) ||
                c[std::size_t(e.position)].position != int(p))
                return fail("Error: col_sup and matrix are not inverses (1)");
        }
    for (std::size_t x = 0; x < columns.size(); ++x)
        for (std::size_t k = 0; k < columns[x].size(); ++k) {
            const Complex_iterator& ci = columns[x][k];
            if (ci.row < 0 || std::size_t(ci.row) >= rows.size() || ci.position < 0 ||
                std::size_t(ci.position) >= rows[std::size_t(ci.row)].size())
                return fail("Error: col_sup and matrix are not inverses (2)");
            const Block& e = rows[std::size_t(ci.row)][std::size_t(ci.position)];
            if (e.column != int(x) || e.position != int(k)) return fail("Error: col_sup and matrix are not inverses (2)");
        }
    for (const Integer& w : working)
        if (!w.is_zero()) return fail("Error: non-null value in working vector");
    return true;
}

std::ostream& operator<<(std::ostream& out, const C_matrix& m) {
    for (int r = 0; r < m.rows_in_use(); ++r) {
        out << "Row " << r << "\t";
        Row_printer print(out);
        for (int p = m.row_size(r) - 1; p >= 0; --p) print(m.entry(r, p).column, m.entry(r, p).value);
        print.finish();
        out << "\n";
    }
    return out;
}

}  // namespace LA
