/*
 * Keeps the simplex tableau in one of two matrix forms, sparse or dense, and forwards each
 * operation to the form in use. The choice is made once per initialisation and held in a flag that
 * the other methods test, so initialisation has to come first: it creates the matrix they
 * dereference.
 */
#include "sindral/LinearArithmetic/Tableau.hpp"

#include <ostream>

namespace LA {

void Tableau::initialize(int variables, int columns_, int rows_, Form form) {
    // Only the chosen form looks at the size, and a cell count equal to the limit stays dense. The
    // product is taken in long, not int.
    bool sparse = form == Form::chosen ? long(columns_) * long(rows_) > dense_limit : form == Form::sparse;
    flag = sparse ? 1 : 0;
    // Both are dropped so that a repeated call leaves no matrix of the earlier form behind.
    f_matrix.reset();
    c_matrix.reset();
    if (sparse) {
        c_matrix = std::make_unique<C_matrix>(variables);
        return;
    }
    // The cells of every column the problem may need are allocated at once; the columns in use
    // start with the problem's variables and grow as slack variables come.
    f_matrix = std::make_unique<F_matrix>(columns_, rows_);
    while (f_matrix->columns_in_use() > variables) f_matrix->remove_last_col();
}

void Tableau::add_row() {
    if (flag) c_matrix->push_row();
    else f_matrix->insert_new_row();
}

void Tableau::add_column() {
    if (flag) c_matrix->push_column();
    else f_matrix->insert_new_col();
}

void Tableau::remove_last_row() {
    if (flag) c_matrix->remove_last_row();
    else f_matrix->remove_last_row();
}

void Tableau::remove_last_column() {
    if (flag) c_matrix->remove_last_column();
    else f_matrix->remove_last_col();
}

void Tableau::insert_to_last_row(const Integer& v, int col) {
    // Rows count from 0, so with 3 in use the value goes to row 2; a row must have been added
    // before.
    if (flag) c_matrix->insert(v, c_matrix->rows_in_use() - 1, col);
    else f_matrix->insert(v, f_matrix->rows_in_use() - 1, col);
}

void Tableau::pivot(int r, int c, Int_set& touched) {
    if (flag) c_matrix->pivot(r, c, touched);
    else f_matrix->pivot(r, c, touched);
}

void Tableau::swap_rows(int i, int j) {
    if (flag) c_matrix->swap_rows(i, j);
    else f_matrix->swap_rows(i, j);
}

void Tableau::clear_last_row() {
    if (flag) c_matrix->clear_last_row();
    else f_matrix->clear_last_row();
}

void Tableau::set_idle(int row) {
    if (flag) c_matrix->set_idle_group(row);
    else f_matrix->set_idle_group(row);
}

std::ostream& operator<<(std::ostream& out, const Tableau& t) {
    if (t.flag) return out << *t.c_matrix;
    return out << *t.f_matrix;
}

}  // namespace LA
