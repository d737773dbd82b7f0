#include "sindral/LinearArithmetic/CMatrix.hpp"
#include "sindral/LinearArithmetic/RowCombination.hpp"

#include <iostream>


namespace LA {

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

void C_matrix::remove_last_column() {
    columns.pop();
    working.pop();
}

const Integer& C_matrix::value(int row, int col) const {
    const Vec<Block>& r = rows[row];
    for (int p = r.size() - 1; p >= 0; --p)
        if (r[p].column == col) return r[p].value;
    return ZERO;
}

void C_matrix::insert(const Integer& v, int row, int col) {
    Vec<Block>& r = rows[row];
    Vec<Complex_iterator>& c = columns[col];
    r.push();                                                  // The slot keeps its number's storage.
    Block& b = r.last();
    b.value = v;
    b.column = col;
    b.position = c.size();
    c.push(Complex_iterator{row, r.size() - 1});
}

void C_matrix::unlink_from_column(const Block& e) {
    Vec<Complex_iterator>& c = columns[e.column];
    const Complex_iterator moved = c.last();
    c[e.position] = moved;
    rows[moved.row][moved.position].position = e.position;
    c.pop();
}

void C_matrix::remove(int k, int row) {
    Vec<Block>& r = rows[row];
    unlink_from_column(r[k]);
    if (k != r.size() - 1) {
        std::swap(r[k], r.last());
        const Block& moved = r[k];
        columns[moved.column][moved.position].position = k;
    }
    r.pop();
}

void C_matrix::add_mul(const Integer& a, int i, const Integer& b, int j) {
    combination_multipliers(a, b, mul_a, mul_b);
    Vec<Block>& ri = rows[i];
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
        w = 0;
    }
}

void C_matrix::simplify(int row) {
    Vec<Block>& r = rows[row];
    if (r.empty()) return;
    divisor = r.last().value;
    for (int p = r.size() - 2; p >= 0 && !divisor.is_one(); --p) divisor = gcd(r[p].value, divisor);
    if (divisor.is_one()) return;
    for (int p = r.size() - 1; p >= 0; --p) r[p].value.div_exact(divisor);
}

void C_matrix::pivot(int r, int c, Int_set& touched) {
    pivot_a = value(r, c);
    Vec<Complex_iterator>& column = columns[c];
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

void C_matrix::swap_rows(int i, int j) {
    if (i == j) return;
    for (const Block& e : rows[i]) columns[e.column][e.position].row = j;
    for (const Block& e : rows[j]) columns[e.column][e.position].row = i;
    std::swap(rows[i], rows[j]);
}

void C_matrix::clear_last_row() {
    Vec<Block>& r = rows.last();
    for (const Block& e : r) unlink_from_column(e);
    r.clear();
}

void C_matrix::set_idle_group(int row) {
    for (Block& e : rows[row]) {
        unlink_from_column(e);
        e.position = -1;
    }
}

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
