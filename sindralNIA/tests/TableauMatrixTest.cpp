// The two tableau matrices: the elimination operations on small rows with known results, the
// bookkeeping of row and column lists (checked by each matrix's self-check and by walking the
// column lists), and random operation sequences applied to both forms, which must hold the same
// rows up to sign, each row still true at a point every original row holds at.

#include <gtest/gtest.h>

#include <type_traits>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "sindral/LinearArithmetic/Basis.hpp"
#include "sindral/LinearArithmetic/CMatrix.hpp"
#include "sindral/LinearArithmetic/FMatrix.hpp"
#include "sindral/LinearArithmetic/Tableau.hpp"

using LA::C_matrix;
using LA::F_matrix;
using LA::Integer;

namespace {

using Row = std::map<int, long long>;                          // Column -> coefficient.
using LA::Int_set;

// A set for the rows of a matrix with that many rows.
Int_set touched_set(int rows) {
    // Rows are numbered from 1 and row 0 counts as well, so callers pass the highest row number
    // plus one: a matrix with 31 filled rows needs touched_set(32).
    Int_set s;
    for (int r = 0; r < rows; ++r) s.add_to_range();
    return s;
}

// For values past the range of long long, such as the 30-digit entry of the swap test.
Integer big(const char* digits) { return Integer(std::string_view(digits)); }

// Both forms behind one face, so that every case runs on each.
template <typename M> M make(int columns, int rows);
// The rows start empty and are numbered from 1, with row 0 counted as in use: after three pushes
// rows_in_use() is 4.
template <> C_matrix make<C_matrix>(int columns, int rows) {
    C_matrix m(columns);
    for (int r = 0; r < rows; ++r) m.push_row();
    return m;
}
// The second constructor argument is the number of rows to allocate, row 0 included, not the
// number in use. insert_new_row then brings rows into use one at a time, which leaves them
// numbered 1 to rows as in the sparse form.
template <> F_matrix make<F_matrix>(int columns, int rows) {
    F_matrix m(columns, rows + 1);
    for (int r = 0; r < rows; ++r) m.insert_new_row();
    return m;
}

// Fills row r (empty) in the order given.
template <typename M> void fill(M& m, int r, const std::vector<std::pair<long long, int>>& terms) {
    // Terms are (coefficient, column), the reverse of Row's (column, coefficient): the term {-1,
    // 2} reads back as the Row element {2, -1}. In the sparse form the order of insertion fixes
    // the positions within the row, which some tests compare.
    for (auto [a, x] : terms) m.insert(Integer((long long)a), r, x);
}

// Entries are read by position, but the map sorts them by column, so two rows compare equal
// whatever order their entries are stored in.
Row row_of(const C_matrix& m, int r) {
    Row out;
    for (int p = 0; p < m.row_size(r); ++p) out[m.entry(r, p).column] = m.entry(r, p).value.small_value();
    return out;
}
// Walks the row's links from its last entry backwards. Column 0 is the end mark, which is why
// variables are numbered from 1. Coefficients are read as small values, so comparing them makes
// sense just for rows whose numbers are small.
Row row_of(const F_matrix& m, int r) {
    Row out;
    for (int x = m.row_last(r); x != 0; x = m.row_prev(r, x)) out[x] = m.value(r, x).small_value();
    return out;
}

// Sparse column elements give a row and a position within that row; the row alone is kept here, so
// the order of the list and repeated rows do not show in the result.
std::set<int> rows_of_column(const C_matrix& m, int c) {
    std::set<int> out;
    for (int k = 0; k < m.col_size(c); ++k) out.insert(m.in_col(c, k).row);
    return out;
}
// Row 0 ends the walk, as column 0 does for rows; an empty column gives 0 at once and so an empty
// set.
std::set<int> rows_of_column(const F_matrix& m, int c) {
    std::set<int> out;
    for (int r = m.col_last(c); r != 0; r = m.col_prev(c, r)) out.insert(r);
    return out;
}

// One past the highest row number, since row 0 is counted. The loops over rows therefore run from
// 1 while r < rows_in_use(m).
int rows_in_use(const C_matrix& m) { return m.rows_in_use(); }
int rows_in_use(const F_matrix& m) { return m.rows_in_use(); }

// The column lists name exactly the active rows with an entry in the column.
template <typename M> void expect_columns_match(const M& m, int columns, const std::set<int>& idle, const std::string& what) {
    // The expected lists are rebuilt from the rows themselves, so a column that kept a cancelled
    // entry, or missed one that an addition created, differs from them. Rows named in idle are
    // left out even though they still hold their entries.
    for (int c = 1; c < columns; ++c) {
        std::set<int> expected;
        for (int r = 1; r < rows_in_use(m); ++r)
            if (!idle.count(r) && row_of(m, r).count(c)) expected.insert(r);
        EXPECT_EQ(rows_of_column(m, c), expected) << what << ": column " << c;
        // The set comparison hides a row listed twice. A sparse column listing rows 1, 3, 3 gives
        // the set {1, 3} and passes above, but its size is 3 where 2 is expected.
        EXPECT_EQ(m.col_size(c), int(expected.size())) << what << ": size of column " << c;
    }
}

// Works on its own copy, so the caller's expected row stays as it was. It serves the comparisons
// up to sign: multiplying a row that equals zero by -1 states the same equation.
Row negated(Row r) {
    for (auto& [x, a] : r) a = -a;
    return r;
}

// The fixture holds no state; the tests make their own matrix with make<TypeParam>.
template <typename M> class TableauMatrix : public ::testing::Test {};
using Forms = ::testing::Types<C_matrix, F_matrix>;
// Runs each TYPED_TEST of this suite once for C_matrix and once for F_matrix.
TYPED_TEST_SUITE(TableauMatrix, Forms);

}  // namespace

// Columns: x = 1, y = 2, z = 3, s1 = 4, s2 = 5.
TYPED_TEST(TableauMatrix, CombinationsOfRows) {
    struct Case {
        const char* name;
        std::vector<std::pair<long long, int>> i, j;
        // Row i becomes a * i + b * j and row j stays as it is. When one multiplier is -1, both
        // change sign, so the result may be the negated sum.
        long long a, b;
        Row expected;                                          // Exactly, sign included.
    };
    // Worked through: with i = x - y and j = y + z, the multipliers 3 and 2 give 3x - 3y + 2y + 2z
    // = 3x - y + 2z. With -1 and 1 the pair turns into 1 and -1, giving x - 2y - z. In the last
    // case 2x + 4y - 2(x + 2y) leaves nothing, so the row must end up empty rather than holding
    // zeros.
    const Case cases[] = {
        {"a = -1 becomes (1, -b)", {{1, 1}, {-1, 2}}, {{1, 2}, {1, 3}}, -1, 1, {{1, 1}, {2, -2}, {3, -1}}},
        {"b = -1 becomes (-a, 1)", {{1, 1}, {-1, 2}}, {{1, 2}, {1, 3}}, 2, -1, {{1, -2}, {2, 3}, {3, 1}}},
        {"plain multipliers", {{1, 1}, {-1, 2}}, {{1, 2}, {1, 3}}, 3, 2, {{1, 3}, {2, -1}, {3, 2}}},
        {"cancelled entries leave", {{1, 1}, {1, 2}, {1, 3}}, {{-1, 1}, {-1, 3}}, 1, 1, {{2, 1}}},
        {"everything cancels", {{2, 1}, {4, 2}}, {{1, 1}, {2, 2}}, 1, -2, {}},
    };
    for (const Case& k : cases) {
        TypeParam m = make<TypeParam>(6, 2);
        fill(m, 1, k.i);
        fill(m, 2, k.j);
        m.add_mul(Integer((long long)k.a), 1, Integer((long long)k.b), 2);
        EXPECT_EQ(row_of(m, 1), k.expected) << k.name;
        // Row j as a Row, rebuilt from the case's terms with coefficient and column exchanged.
        Row j;
        for (auto [a, x] : k.j) j[x] = a;
        EXPECT_EQ(row_of(m, 2), j) << k.name << ": row j changed";
        EXPECT_TRUE(m.ok()) << k.name;
        // An addition changes columns in both directions: in the plain case column 3 gains row 1,
        // and in the cancelling case columns 1 and 3 lose it.
        expect_columns_match(m, 6, {}, k.name);
    }
}

// Adding -x to x + y + z cancels the entry at position 0. The last entry, column 3, moves into the
// gap, so the positions read 3, 2 and not 2, 3. The order matters because the pivot test below
// compares rows position by position.
TEST(TableauMatrixSparse, CancelledEntryIsReplacedByTheRowsLastEntry) {
    C_matrix m = make<C_matrix>(4, 2);
    fill(m, 1, {{1, 1}, {1, 2}, {1, 3}});
    fill(m, 2, {{-1, 1}});
    m.add_mul(Integer(1), 1, Integer(1), 2);
    ASSERT_EQ(m.row_size(1), 2);
    EXPECT_EQ(m.entry(1, 0).column, 3);
    EXPECT_EQ(m.entry(1, 1).column, 2);
    EXPECT_EQ(rows_of_column(m, 1), std::set<int>{2});
    EXPECT_TRUE(m.ok());
}

// A pivot row of three entries and a column of long rows: the pivot finds the entries to change
// through the pivot row's columns instead of reading the long rows. The rows, entry for entry and
// position for position, and the column lists, in their order, are those of the combination of
// each row with the pivot row as add_mul makes it (the search reads rows and columns in order),
// cancelled entries included; value() answers alike before and after.
TEST(TableauMatrixSparse, EliminationByAShortRowChangesOnlyItsColumns) {
    // A fixed seed repeats the same draws from run to run. The mapping done by
    // uniform_int_distribution is left to the standard library, so another library may produce
    // other cases.
    std::mt19937 rng(20261228);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 20; ++round) {
        // Columns 4 to 59 are each filled with a chance of one half, so the other rows hold about
        // 28 entries against the pivot row's three.
        const int columns = 60, rows = 31;
        C_matrix m = make<C_matrix>(columns, rows);
        // Coefficient 1 in column 1 makes the multipliers plain: a row with c in that column gets
        // -c times this row added.
        fill(m, 1, {{1, 1}, {pick(0, 1) == 0 ? -1 : 2, 2}, {3, 3}});
        for (int r = 2; r <= rows; ++r) {
            // Column 1 gets a coefficient of size 1 to 3 with a random sign, never 0, so all 30
            // other rows take part in the pivot.
            std::vector<std::pair<long long, int>> terms;
            // Column 1 in every row; 2 and 3 in some, with coefficients that cancel now and then.
            terms.push_back({pick(1, 3) * (pick(0, 1) == 0 ? -1 : 1), 1});
            for (int x = 4; x < columns; ++x)
                if (pick(0, 1) == 0) terms.push_back({pick(1, 5), x});
            std::shuffle(terms.begin(), terms.end(), rng);
            // The | 1 makes the coefficient odd and so nonzero: -4 becomes -3, 0 becomes 1 and 4
            // becomes 5. The random place for the insertion, after the shuffle, varies the
            // position at which an entry may cancel. In column 3, for example, a row with 1 in
            // column 1 and 3 in column 3 cancels: 3 - 1 * 3 = 0.
            if (pick(0, 1) == 0) terms.insert(terms.begin() + pick(0, int(terms.size())), {pick(-4, 4) | 1, 2});
            if (pick(0, 2) == 0) terms.insert(terms.begin() + pick(0, int(terms.size())), {pick(-6, 6) | 1, 3});
            fill(m, r, terms);
        }
        for (int r = 2; r <= rows; ++r) EXPECT_EQ(m.value(r, 1).small_value() != 0, true);
        // The reference: every other row of column 1, from the column's end, combined by add_mul.
        C_matrix reference = m;
        // Each pass cancels one entry of column 1, so the column shrinks by one until the pivot
        // row alone is left. Starting from the end matters, since the order of the removals shows
        // in the order of the column lists compared later.
        while (reference.col_size(1) >= 2) {
            LA::Complex_iterator k = reference.in_col(1, reference.col_size(1) - 1);
            // The pivot row must not be combined with itself; the loop condition guarantees that
            // there is an element before it.
            if (k.row == 1) k = reference.in_col(1, reference.col_size(1) - 2);
            // A copy, as negating the entry in place would change the row. With c = -2 in column
            // 1, b is 2 and 1 * (-2) + 2 * 1 = 0.
            Integer b = reference.entry(k.row, k.position).value;
            b.negate();
            reference.add_mul(reference.value(1, 1), k.row, b, 1);
            // pivot leaves rows divided by their gcd, so the reference has to be reduced too
            // before the values can be compared.
            reference.simplify(k.row);
        }
        Int_set touched = touched_set(rows + 1);
        m.pivot(1, 1, touched);
        ASSERT_TRUE(m.ok()) << "round " << round;
        // The pivot row itself does not count as touched, which leaves 30 of the 31 rows.
        EXPECT_EQ(touched.size(), rows - 1);
        for (int r = 1; r <= rows; ++r) {
            // Fatal, unlike the comparisons below it: with different sizes the loop could ask the
            // reference for a position it does not have.
            ASSERT_EQ(m.row_size(r), reference.row_size(r)) << "round " << round << ": row " << r;
            for (int p = 0; p < m.row_size(r); ++p) {
                EXPECT_EQ(m.entry(r, p).column, reference.entry(r, p).column) << "round " << round << ": row " << r << " at " << p;
                EXPECT_EQ(m.entry(r, p).value, reference.entry(r, p).value) << "round " << round << ": row " << r << " at " << p;
                // Looks the coefficient up by row and column instead of by position, so the two
                // ways of reading must agree after the pivot.
                EXPECT_EQ(m.value(r, m.entry(r, p).column), reference.entry(r, p).value) << "round " << round << ": row " << r;
            }
        }
        for (int c = 1; c < columns; ++c) {
            ASSERT_EQ(m.col_size(c), reference.col_size(c)) << "round " << round << ": column " << c;
            // Compared element by element, not as a set: the order of the column and the stored
            // positions have to match too.
            for (int k = 0; k < m.col_size(c); ++k) {
                EXPECT_EQ(m.in_col(c, k).row, reference.in_col(c, k).row) << "round " << round << ": column " << c;
                EXPECT_EQ(m.in_col(c, k).position, reference.in_col(c, k).position) << "round " << round << ": column " << c;
            }
        }
        if (::testing::Test::HasFailure()) return;
    }
}

// For 6, -4, 2 the gcd is 2 and the row becomes 3, -2, 1. Signs are kept in longer rows, so 4, -6
// gives 2, -3 and not -2, 3, whereas a single entry becomes 1 even when it was negative. An empty
// row has no gcd to divide by and must stay empty.
TYPED_TEST(TableauMatrix, SimplifyDividesByTheGcd) {
    struct Case {
        const char* name;
        std::vector<std::pair<long long, int>> row;
        Row expected;
    };
    const Case cases[] = {
        {"common factor 2", {{6, 1}, {-4, 2}, {2, 3}}, {{1, 3}, {2, -2}, {3, 1}}},
        {"a single entry becomes 1", {{5, 1}}, {{1, 1}}},
        {"a single negative entry becomes 1", {{-3, 1}}, {{1, 1}}},
        {"coprime row unchanged", {{3, 1}, {-2, 2}}, {{1, 3}, {2, -2}}},
        {"negative last entry, positive gcd", {{4, 1}, {-6, 2}}, {{1, 2}, {2, -3}}},
        {"empty row", {}, {}},
    };
    for (const Case& k : cases) {
        TypeParam m = make<TypeParam>(4, 1);
        fill(m, 1, k.row);
        m.simplify(1);
        EXPECT_EQ(row_of(m, 1), k.expected) << k.name;
        EXPECT_TRUE(m.ok()) << k.name;
    }
}

TYPED_TEST(TableauMatrix, PivotEliminatesTheColumnFromOtherRows) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<long long, int>>> rows;
        int r, c;
        // The sign is left open because either of two opposite multiplier pairs cancels the
        // column.
        std::vector<Row> expected;                             // Rows 1.., up to sign.
        // The rows whose content the pivot changed, without the pivot row itself.
        std::set<int> touched;
    };
    // In the case with a common factor the rows are 4x + 2y - s1 and 6x - s2. The gcd of 4 and 6
    // is 2, so the multipliers are 3 and 2: 3 * row 1 - 2 * row 2 = 6y - 3s1 + 2s2, which is the
    // expected row negated. In the last case the untouched row is the pivot row, row 2.
    const Case cases[] = {
        {"the column only in row r", {{{2, 1}, {1, 2}, {-1, 4}}, {{3, 2}, {-1, 5}}}, 1, 1,
         {{{1, 2}, {2, 1}, {4, -1}}, {{2, 3}, {5, -1}}}, {}},
        {"one other row", {{{2, 1}, {1, 2}, {-1, 4}}, {{3, 1}, {-1, 5}}}, 1, 1,
         {{{1, 2}, {2, 1}, {4, -1}}, {{2, -3}, {4, 3}, {5, -2}}}, {2}},
        {"multipliers with a common factor", {{{4, 1}, {2, 2}, {-1, 4}}, {{6, 1}, {-1, 5}}}, 1, 1,
         {{{1, 4}, {2, 2}, {4, -1}}, {{2, -6}, {4, 3}, {5, -2}}}, {2}},
        {"several rows, one untouched", {{{1, 3}, {1, 2}}, {{1, 1}, {2, 2}}, {{5, 2}, {1, 4}}, {{-1, 2}, {7, 5}}}, 2, 2,
         {{{1, -1}, {3, 2}}, {{1, 1}, {2, 2}}, {{1, -5}, {4, 2}}, {{1, 1}, {5, 14}}}, {1, 3, 4}},
    };
    for (const Case& k : cases) {
        TypeParam m = make<TypeParam>(6, int(k.rows.size()));
        for (std::size_t r = 0; r < k.rows.size(); ++r) fill(m, int(r) + 1, k.rows[r]);
        Int_set touched = touched_set(int(k.rows.size()) + 1);
        m.pivot(k.r, k.c, touched);
        for (std::size_t r = 0; r < k.expected.size(); ++r) {
            Row got = row_of(m, int(r) + 1);
            EXPECT_TRUE(got == k.expected[r] || got == negated(k.expected[r])) << k.name << ": row " << r + 1;
        }
        std::set<int> got_touched;
        for (int i = 0; i < touched.size(); ++i) got_touched.insert(touched.members[i]);
        EXPECT_EQ(got_touched, k.touched) << k.name;
        // After the pivot, column c belongs to the pivot row alone.
        EXPECT_EQ(rows_of_column(m, k.c), std::set<int>{k.r}) << k.name;
        EXPECT_TRUE(m.ok()) << k.name;
        expect_columns_match(m, 6, {}, k.name);
    }
}

TYPED_TEST(TableauMatrix, SwapClearAndIdleRowsKeepTheListsRight) {
    TypeParam m = make<TypeParam>(6, 3);
    fill(m, 1, {{1, 1}, {2, 2}, {-1, 4}});
    fill(m, 2, {{3, 2}, {1, 3}, {-1, 5}});
    fill(m, 3, {{1, 1}});
    // A value too large for long long shares row 3, so clearing that row below also has to cope
    // with such an entry.
    m.insert(big("123456789012345678901234567890"), 3, 3);
    const Row r1 = row_of(m, 1), r2 = row_of(m, 2);

    // Swapping a row with itself must change nothing, neither its entries nor the column lists.
    m.swap_rows(2, 2);
    EXPECT_EQ(row_of(m, 2), r2);
    EXPECT_TRUE(m.ok());
    m.swap_rows(1, 2);
    EXPECT_EQ(row_of(m, 1), r2);
    EXPECT_EQ(row_of(m, 2), r1);
    EXPECT_TRUE(m.ok());
    expect_columns_match(m, 6, {}, "after swapping");

    // Clearing empties the row but leaves it in use, hence still 4 rows; the random test shows
    // remove_last_row as the separate step that follows.
    m.clear_last_row();
    EXPECT_EQ(rows_in_use(m), 4);
    EXPECT_EQ(m.row_size(3), 0);
    EXPECT_TRUE(row_of(m, 3).empty());
    EXPECT_TRUE(m.ok());
    expect_columns_match(m, 6, {}, "after clearing");

    // An idle row keeps its entries but no column names it, and pivots pass it by.
    m.set_idle_group(2);
    EXPECT_EQ(row_of(m, 2), r1);
    EXPECT_TRUE(m.ok());
    expect_columns_match(m, 6, {2}, "after idling");
    Int_set touched = touched_set(4);
    // Row 1 now holds 3y + z - s2, and row 2 still has 2 in column 2. Being idle, row 2 is not in
    // that column's list, so the pivot finds no row to change.
    m.pivot(1, 2, touched);
    EXPECT_EQ(row_of(m, 2), r1);
    EXPECT_EQ(touched.size(), 0);
    // The sparse form can take an idle row back into the column lists.
    if constexpr (std::is_same_v<TypeParam, LA::C_matrix>) {
        m.set_active_group(2);
        EXPECT_TRUE(m.ok());
        expect_columns_match(m, 6, {}, "after activating");
    }
}

TEST(TableauMatrixDense, NewMatrixAndNewRowsAndColumns) {
    // Five columns are in use from the start, column 0 included, but of the three allocated rows
    // just row 0 is.
    F_matrix m(5, 3);
    EXPECT_EQ(m.rows_in_use(), 1);
    EXPECT_EQ(m.columns_in_use(), 5);
    for (int c = 1; c < 5; ++c) EXPECT_EQ(m.col_size(c), 0);
    EXPECT_TRUE(m.ok());
    m.insert_new_row();
    EXPECT_EQ(m.rows_in_use(), 2);
    EXPECT_EQ(m.row_last(1), 0);
    EXPECT_EQ(m.row_size(1), 0);
    // Beyond the allocation: one more row and one more column.
    m.insert_new_row();
    m.insert_new_row();
    m.insert_new_col();
    EXPECT_EQ(m.rows_in_use(), 4);
    EXPECT_EQ(m.columns_in_use(), 6);
    m.insert(Integer(7), 3, 5);
    EXPECT_EQ(m.col_size(5), 1);
    EXPECT_TRUE(m.ok());
    m.insert(Integer(-1), 3, 2);
    m.insert(Integer(1), 3, 1);
    // Without variable names every variable prints as a slack.
    LA::Variable::var_names = nullptr;
    std::ostringstream out;
    // Coefficients 1 and -1 print as a bare sign, an empty row prints as 0, and the pointer prints
    // its two numbers.
    out << m << F_matrix::Pointer{3, 1};
    EXPECT_EQ(out.str(), "Row 0\t0\nRow 1\t0\nRow 2\t0\nRow 3\t 7 * s5 - s2 + s1\n[=> 3|1 <=]");
}

// Random sequences of the operations the solver uses, applied to both forms at once. Every row is
// made as a slack row (slack = a linear form of the other columns) at a random integer point, so
// every row holds at that point; elimination must keep it so.
TEST(TableauMatrixRandom, BothFormsHoldTheSameRows) {
    std::mt19937 rng(20261218);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        const int vars = pick(3, 9);
        // Holds the value of each column's variable, with index 0 as filler. Its size doubles as
        // the number of columns in use, so it has to grow and shrink together with both matrices.
        std::vector<long long> point(std::size_t(vars), 0);
        for (int x = 1; x < vars; ++x) point[std::size_t(x)] = pick(-9, 9);
        C_matrix sparse(vars);
        F_matrix dense(vars, 2);
        // The basic variable of each row, with row 0 as filler. After each step a row must contain
        // its basic variable, and no other active row may contain it.
        std::vector<int> basic{0};                            // By row.
        std::set<int> idle;
        auto columns = [&] { return int(point.size()); };
        auto holds = [&](const Row& r) {
            long long sum = 0;
            for (auto [x, a] : r) sum += a * point[std::size_t(x)];
            return sum == 0;
        };
        // With x = 4 and y = 1, the terms 2x - 3y have the value 5; the new slack gets 5 in the
        // point and -1 in the row, so 8 - 3 - 5 = 0. Basic columns are left out because taking one
        // would put another row's basic variable into the new row.
        auto add_row = [&] {
            std::vector<std::pair<long long, int>> terms;
            long long value = 0;
            // Over non-basic columns only, as the solver's rows are made.
            for (int x = 1; x < columns(); ++x)
                if (std::find(basic.begin(), basic.end(), x) == basic.end() && pick(0, 2) == 0) {
                    long long a = pick(-6, 6);
                    if (a == 0) continue;
                    terms.push_back({a, x});
                    value += a * point[std::size_t(x)];
                }
            // A draw with no terms adds nothing, so a step reported as a new row may leave the
            // matrices unchanged.
            if (terms.empty()) return;
            // Comes before s is computed, since columns() reads the size of the point: the last
            // index is then the new slack's column.
            point.push_back(value);
            sparse.push_column();
            dense.insert_new_col();
            int s = columns() - 1;
            sparse.push_row();
            dense.insert_new_row();
            int r = sparse.rows_in_use() - 1;
            terms.push_back({-1, s});
            fill(sparse, r, terms);
            fill(dense, r, terms);
            basic.push_back(s);
        };
        for (int k = pick(2, 6); k > 0; --k) add_row();
        for (int step = 0; step < 25; ++step) {
            const int rows = sparse.rows_in_use();
            // Values 0 to 5 pivot, 6 swaps, 7 removes, 8 idles and 9 adds a row. An operation
            // whose condition fails ends in the last branch and adds a row instead, while a
            // continue skips the checks for that step.
            const int op = pick(0, 9);
            std::string what;
            if (op <= 5 && rows > 1) {
                // Pivot an active row on one of its non-basic columns.
                int r = pick(1, rows - 1);
                if (idle.count(r)) continue;
                Row row = row_of(sparse, r);
                std::vector<int> candidates;
                for (auto [x, a] : row)
                    if (x != basic[std::size_t(r)]) candidates.push_back(x);
                if (candidates.empty()) continue;
                int c = candidates[std::size_t(pick(0, int(candidates.size()) - 1))];
                // Separate sets, since both pivots fill their own; they are compared as sets
                // because the forms need not report the rows in the same order.
                Int_set ts = touched_set(rows), td = touched_set(rows);
                sparse.pivot(r, c, ts);
                dense.pivot(r, c, td);
                basic[std::size_t(r)] = c;
                std::set<int> a, b;
                for (int i = 0; i < ts.size(); ++i) a.insert(ts.members[i]);
                for (int i = 0; i < td.size(); ++i) b.insert(td.members[i]);
                EXPECT_EQ(a, b) << "round " << round << ": touched rows of a pivot";
                what = "pivot";
            } else if (op == 6 && rows > 2) {
                // i and j may be equal, so swapping a row with itself is exercised here too.
                int i = pick(1, rows - 1), j = pick(1, rows - 1);
                if (idle.count(i) || idle.count(j)) continue;
                sparse.swap_rows(i, j);
                dense.swap_rows(i, j);
                std::swap(basic[std::size_t(i)], basic[std::size_t(j)]);
                what = "swap";
            } else if (op == 7 && rows > 1 && !idle.count(rows - 1) && basic.back() == columns() - 1 &&
                       std::none_of(idle.begin(), idle.end(), [&](int r) { return row_of(sparse, r).count(columns() - 1); })) {
                // The newest row goes, with its slack column, which no other row holds.
                sparse.clear_last_row();
                dense.clear_last_row();
                sparse.remove_last_row();
                dense.remove_last_row();
                sparse.remove_last_column();
                dense.remove_last_col();
                point.pop_back();
                basic.pop_back();
                what = "removal of the last row";
            } else if (op == 8 && rows > 1) {
                int r = pick(1, rows - 1);
                if (idle.count(r)) continue;
                // basic keeps its entry for the row: the row is no longer updated, but it still
                // contains its basic variable.
                sparse.set_idle_group(r);
                dense.set_idle_group(r);
                idle.insert(r);
                what = "idle";
            } else {
                add_row();
                what = "new row";
            }
            ASSERT_TRUE(sparse.ok()) << "round " << round << " after " << what;
            ASSERT_TRUE(dense.ok()) << "round " << round << " after " << what;
            ASSERT_EQ(sparse.rows_in_use(), dense.rows_in_use());
            for (int r = 1; r < sparse.rows_in_use(); ++r) {
                Row a = row_of(sparse, r), b = row_of(dense, r);
                EXPECT_TRUE(a == b || a == negated(b)) << "round " << round << " after " << what << ": row " << r;
                // Pivots combine rows that are zero at the point, so the result must be zero there
                // as well; this catches a wrong result on which both forms agree.
                EXPECT_TRUE(holds(a)) << "round " << round << " after " << what << ": row " << r << " no longer holds";
                EXPECT_TRUE(a.count(basic[std::size_t(r)])) << "round " << round << ": row " << r << " lost its basic variable";
                // Idle rows are passed by when later pivots eliminate a column, so they may hold
                // other rows' basic variables.
                if (idle.count(r)) continue;
                for (int q = 1; q < sparse.rows_in_use(); ++q) {
                    if (q == r || idle.count(q)) continue;
                    EXPECT_FALSE(a.count(basic[std::size_t(q)])) << "round " << round << ": row " << r << " holds another basic variable";
                }
            }
            expect_columns_match(sparse, columns(), idle, "sparse");
            expect_columns_match(dense, columns(), idle, "dense");
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Rows get numbers in the order they are added, after row 0, which holds variable 0 and is idle
// from the start. pivot(leaving, entering) exchanges the variables and keeps the row and its
// group. A variable that is not basic has row -1.
TEST(TableauBasis, PlacementsAndGroups) {
    LA::Basis b;
    b.initialize(6);
    EXPECT_TRUE(b.ok());
    EXPECT_EQ(b.basic(0), 0);
    EXPECT_TRUE(b.is_idle_row(0));
    EXPECT_EQ(b.first(LA::Basis::active), -2);                // Empty group.
    std::ostringstream fresh;
    fresh << b;
    EXPECT_EQ(fresh.str(), "SUBSET 0 : \nSUBSET 1 : 0 \n\n");

    b.add_row(4);
    b.add_row(5);
    EXPECT_EQ(b.row_of(4), 1);
    EXPECT_EQ(b.row_of(5), 2);
    EXPECT_FALSE(b.is_basic(2));
    EXPECT_EQ(b.row_of(2), -1);
    b.set_idle(5);
    EXPECT_TRUE(b.is_idle_row(2));
    // Entering an idle row keeps the group; the leaving variable is in no group.
    b.pivot(5, 2);
    EXPECT_TRUE(b.is_idle_row(2));
    EXPECT_EQ(b.basic(2), 2);
    EXPECT_FALSE(b.is_basic(5));
    EXPECT_EQ(b.row_of(5), -1);
    b.pivot(4, 3);
    EXPECT_FALSE(b.is_idle_row(1));
    EXPECT_TRUE(b.ok());
    std::ostringstream groups;
    // The groups list basic variables, not rows: 3 is in active row 1, while 2 and 0 are in the
    // idle rows 2 and 0.
    groups << b;
    EXPECT_EQ(groups.str(), "SUBSET 0 : 3 \nSUBSET 1 : 2 0 \n\n");

    b.add_variable();
    b.add_row(6);
    // Variable 6 came in as row 3, so the swap puts it in row 1 and variable 3 in row 3.
    b.swap_rows(1, 3);
    EXPECT_EQ(b.row_of(6), 1);
    EXPECT_EQ(b.row_of(3), 3);
    EXPECT_TRUE(b.ok());
    // Undone before the removal, so that the last variable is again the one in the last row;
    // rows() then counts rows 0 to 2.
    b.swap_rows(1, 3);
    b.remove_last_variable();
    EXPECT_EQ(b.rows(), 3);
    EXPECT_TRUE(b.ok());
}

// The form follows the problem's size; reading and walking look the same in both.
TEST(TableauChoice, SizeDecidesAndCursorsEndAlike) {
    struct Case { int columns, rows; bool sparse; };
    // The first two cases lie on either side of the switch: 1000 by 1000 is still dense, and one
    // more row makes it sparse.
    const Case cases[] = {{1000, 1000, false}, {1000, 1001, true}, {5, 3, false}};
    for (const Case& k : cases) {
        LA::Tableau t;
        t.initialize(3, k.columns, k.rows);
        EXPECT_EQ(t.is_sparse(), k.sparse) << k.columns << " x " << k.rows;
    }
    for (LA::Tableau::Form form : {LA::Tableau::Form::sparse, LA::Tableau::Form::dense}) {
        LA::Tableau t;
        // Naming the form overrides the choice by size, so the same small tableau runs in both
        // forms.
        t.initialize(4, 6, 3, form);
        EXPECT_EQ(t.is_sparse(), form == LA::Tableau::Form::sparse);
        t.add_column();
        t.add_row();
        t.insert_to_last_row(Integer(-1), 4);
        t.insert_to_last_row(Integer(3), 1);
        t.insert_to_last_row(Integer(2), 2);
        t.add_row();                                           // Stays empty.
        EXPECT_EQ(t.rows(), 3);
        EXPECT_EQ(t.columns(), 5);
        // Reading a place without an entry gives zero, in a filled row as in an empty one.
        EXPECT_TRUE(t.value(1, 3).is_zero());
        EXPECT_TRUE(t.value(2, 1).is_zero());
        EXPECT_EQ(t.value(1, 1), Integer(3));
        LA::Row_iterator empty = t.row_iterator(2);
        EXPECT_TRUE(t.at_end(empty));
        // The end mark differs between the forms, -1 for a sparse position and 0 for a dense
        // column, so code that walks a tableau has to ask at_end instead of comparing current
        // itself.
        EXPECT_EQ(empty.current, t.is_sparse() ? -1 : 0);
        EXPECT_TRUE(t.at_end(t.col_iterator(3)));
        Row seen;
        for (LA::Row_iterator it = t.row_iterator(1); !t.at_end(it); t.next(it)) seen[t.column(it)] = t.value(it).small_value();
        EXPECT_EQ(seen, (Row{{1, 3}, {2, 2}, {4, -1}}));
        std::set<int> rows;
        for (LA::Col_iterator it = t.col_iterator(2); !t.at_end(it); t.next(it)) {
            rows.insert(t.row(it));
            EXPECT_EQ(t.value(it), Integer(2));
        }
        EXPECT_EQ(rows, std::set<int>{1});
        // An idle row leaves the columns.
        t.set_idle(1);
        EXPECT_TRUE(t.at_end(t.col_iterator(2)));
        EXPECT_TRUE(t.ok());
    }
}
