/*
 * Holds a tableau of sparse integer rows sorted by column, each with one basic variable, and
 * pivots on it without fractions. column_rows lists for each column the rows that may contain it:
 * new entries are added at once, while outdated ones stay until a reader filters them. combine
 * does the row arithmetic in a dense work vector, which must be zero between calls. pivot applies
 * it to the other rows of the entering column and records changed rows in touched_.
 */
#include "sindral/SolverLA/Tableau.hpp"

#include <algorithm>

namespace LA {

void Tableau::reset(int columns) {
    rows_.clear();
    basic_of.clear();
    row_stamp.clear();
    idle_.clear();
    touched_.clear();
    row_of.assign(std::size_t(columns), -1);
    column_rows.assign(std::size_t(columns), {});
    work.assign(std::size_t(columns), Integer());
    in_old_row.assign(std::size_t(columns), 0);
    work_columns.clear();
}

int Tableau::add_column() {
    row_of.push_back(-1);
    column_rows.emplace_back();
    work.emplace_back();
    in_old_row.push_back(0);
    return int(row_of.size()) - 1;
}

// Sorting is required by the binary search in coefficient.
int Tableau::add_row(Row row, int basic) {
    std::sort(row.begin(), row.end(), [](const Entry& a, const Entry& b) { return a.column < b.column; });
    int r = int(rows_.size());
    for (const Entry& e : row) column_rows[std::size_t(e.column)].push_back(r);
    rows_.push_back(std::move(row));
    row_stamp.push_back(0);
    idle_.push_back(0);
    basic_of.push_back(basic);
    row_of[std::size_t(basic)] = r;
    return r;
}

const Integer* Tableau::coefficient(int r, int x) const {
    const Row& row = rows_[std::size_t(r)];
    auto it = std::lower_bound(row.begin(), row.end(), x, [](const Entry& e, int c) { return e.column < c; });
    return it != row.end() && it->column == x ? &it->coefficient : nullptr;
}

// row target := a·target − c·source, then divided by the gcd of its coefficients.
void Tableau::combine(int target, const Integer& a, const Integer& c, int source) {
    Row& t = rows_[std::size_t(target)];
    work_columns.clear();
    for (const Entry& e : t) {
        work[std::size_t(e.column)] = e.coefficient * a;
        work_columns.push_back(e.column);
        in_old_row[std::size_t(e.column)] = 1;
    }
    for (const Entry& e : rows_[std::size_t(source)]) {
        Integer& w = work[std::size_t(e.column)];
        if (!in_old_row[std::size_t(e.column)]) {
            if (w.is_zero()) work_columns.push_back(e.column);
        }
        w -= e.coefficient * c;
    }
    std::sort(work_columns.begin(), work_columns.end());
    work_columns.erase(std::unique(work_columns.begin(), work_columns.end()), work_columns.end());
    Integer g;
    for (int col : work_columns)
        if (!work[std::size_t(col)].is_zero() && !g.is_one()) g = gcd(g, work[std::size_t(col)]);
    Row fresh;
    fresh.reserve(work_columns.size());
    for (int col : work_columns) {
        Integer& w = work[std::size_t(col)];
        if (!w.is_zero()) {
            if (!g.is_one()) w.div_exact(g);
            // Only a column new to the row needs listing. One that cancels keeps its list entry,
            // which is then outdated.
            if (!in_old_row[std::size_t(col)]) column_rows[std::size_t(col)].push_back(target);
            fresh.push_back({col, std::move(w)});
        }
        // Cancelled columns are reset too, since work_columns still holds them.
        w = Integer();
        in_old_row[std::size_t(col)] = 0;
    }
    t = std::move(fresh);
}

// Row r must contain the entering variable, or the null result of coefficient would be
// dereferenced.
void Tableau::pivot(int r, int entering) {
    const Integer a = *coefficient(r, entering);
    int leaving = basic_of[std::size_t(r)];
    std::vector<int> others;
    // Rows are gathered first because combine rewrites rows and appends to column_rows. Each must
    // be reported once: after combine the entering entry is gone and a second lookup would give
    // null.
    for_each_row_of(entering, [&](int i, const Integer&) { if (i != r) others.push_back(i); });
    for (int i : others) {
        Integer c = *coefficient(i, entering);
        combine(i, a, c, r);
        touched_.push_back(i);
    }
    // The entries of row r do not change, but its basic variable does.
    touched_.push_back(r);
    row_of[std::size_t(leaving)] = -1;
    row_of[std::size_t(entering)] = r;
    basic_of[std::size_t(r)] = entering;
}

void Tableau::swap_rows(int a, int b) {
    if (a == b) return;
    std::swap(rows_[std::size_t(a)], rows_[std::size_t(b)]);
    std::swap(basic_of[std::size_t(a)], basic_of[std::size_t(b)]);
    std::swap(idle_[std::size_t(a)], idle_[std::size_t(b)]);
    row_of[std::size_t(basic_of[std::size_t(a)])] = a;
    row_of[std::size_t(basic_of[std::size_t(b)])] = b;
    // The old list entries now name the wrong row for some columns; they are filtered out when
    // read, and the right ones are added here.
    for (int r : {a, b})
        for (const Entry& e : rows_[std::size_t(r)]) column_rows[std::size_t(e.column)].push_back(r);
}

// The row's number remains in column_rows, so readers must tolerate a number past the last row.
void Tableau::remove_last_row() {
    row_of[std::size_t(basic_of.back())] = -1;
    rows_.pop_back();
    basic_of.pop_back();
    row_stamp.pop_back();
    idle_.pop_back();
}

// No remaining row may use this column, as its bookkeeping disappears.
void Tableau::remove_last_column() {
    row_of.pop_back();
    column_rows.pop_back();
    work.pop_back();
    in_old_row.pop_back();
}

}  // namespace LA
