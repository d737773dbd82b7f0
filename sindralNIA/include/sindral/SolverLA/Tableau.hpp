#pragma once
// The rows of the simplex tableau and its basis. Each row is an equation Σ a_j·x_j = 0 with coprime
// integer coefficients, stored sparse in increasing column order, with one basic variable whose
// coefficient is not zero. A pivot combines rows fraction-free (a·row_i − c·row_p, then divided by
// the gcd) through a dense working vector, so a row costs time in proportion to its entries. Column
// lists tell which rows hold a variable; entries of rows that lost the variable are dropped lazily.
// A row can be set idle: its basic variable has no bounds, so the row never needs repair; it leaves
// the column lists for good, so pivots and value updates pass it by, and its basic variable's value
// is computed from it only when a model is read.

#include <cstddef>
#include <utility>
#include <vector>

#include "sindral/SolverLA/Integer.hpp"

namespace LA {

struct Entry {
    int     column;
    Integer coefficient;
};

class Tableau {
public:
    using Row = std::vector<Entry>;

    void reset(int columns);
    int  add_column();                                   // A new variable, non-basic; its number.
    int  add_row(Row row, int basic);                    // Entries in any order, no zero; its number.

    int  columns() const { return int(row_of.size()); }
    int  rows() const { return int(rows_.size()); }
    const Row& row(int r) const { return rows_[std::size_t(r)]; }
    int  basic(int r) const { return basic_of[std::size_t(r)]; }
    int  row_of_basic(int x) const { return row_of[std::size_t(x)]; }   // -1 when non-basic.
    bool is_basic(int x) const { return row_of[std::size_t(x)] >= 0; }
    const Integer* coefficient(int r, int x) const;      // Null when zero.

    // Calls f(row, coefficient) once for every row where x has a non-zero coefficient.
    template <typename F>
    void for_each_row_of(int x, F&& f) {
        std::vector<int>& list = column_rows[std::size_t(x)];
        ++stamp;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            int r = list[i];
            // Stale entries (the row lost x, or was removed) and repeats (it lost x and got it
            // back) go.
            if (r >= rows() || row_stamp[std::size_t(r)] == stamp || idle_[std::size_t(r)]) continue;
            const Integer* c = coefficient(r, x);
            if (c == nullptr) continue;
            row_stamp[std::size_t(r)] = stamp;
            list[kept++] = r;
            f(r, *c);
        }
        list.resize(kept);
    }

    // Makes entering basic in row r in place of its basic variable, which becomes non-basic; every
    // other row loses entering.
    void pivot(int r, int entering);
    // The rows that pivots rewrote since the last call (the pivot row included; repeats possible).
    std::vector<int> take_touched() { std::vector<int> t; t.swap(touched_); return t; }

    void set_idle(int r) { idle_[std::size_t(r)] = 1; }
    bool is_idle(int r) const { return idle_[std::size_t(r)] != 0; }

    // Rows a and b exchange their places (entries and basic variables).
    void swap_rows(int a, int b);
    // Removes the last row; its basic variable becomes non-basic.
    void remove_last_row();
    // Removes the last column, which no row may hold any more.
    void remove_last_column();

private:
    std::vector<Row>              rows_;
    std::vector<int>              basic_of;      // By row.
    std::vector<int>              row_of;        // By column: row, or -1.
    std::vector<std::vector<int>> column_rows;   // By column: rows that hold it (some stale).
    std::vector<Integer>          work;          // Dense working vector, zero between uses.
    std::vector<int>              work_columns;
    std::vector<char>             in_old_row;
    std::vector<unsigned>         row_stamp;     // By row: the last visit of for_each_row_of.
    std::vector<char>             idle_;         // By row.
    std::vector<int>              touched_;
    unsigned                      stamp = 0;

    void combine(int target, const Integer& a, const Integer& c, int source);
};

}  // namespace LA
