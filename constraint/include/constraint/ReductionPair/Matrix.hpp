#pragma once
// Matrices of the reduction-pair interpretations: immutable rectangular tables addressed by
// (row, column) pairs counted from 1, stored row by row. A vector is an n×1 matrix. Entry
// arithmetic and text are handed in by the caller; sums and products keep the exact grouping
// ((zero + a) + b) and operand order, since the entries (coefficients) are not normalised.
//
// Failures are the plain texts "Matrix.addMatrix: incompatible bounds" and
// "Matrix.multMatrix: incompatible bounds".

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/Fatal.hpp"

namespace constraint {

using IndexPair = std::pair<std::int64_t, std::int64_t>;              // (row, column).

std::vector<IndexPair> getIdxMatrix    (IndexPair shape);             // (1,1), (1,2), ..., (n,m) row by row; none if n or m < 1.
std::vector<IndexPair> getIdxVector    (std::int64_t n);              // getIdxMatrix((n, 1)).
std::vector<IndexPair> getIdxSqrtMatrix(std::int64_t n);              // getIdxMatrix((n, n)).
inline IndexPair       minBnd          () { return {1, 1}; }          // The lower corner of every matrix.

template <class T>
class Matrix {
public:
    Matrix() = default;                                               // 0×0, no entries.
    Matrix(IndexPair upper, std::vector<T> entries);                  // Row-major; exactly rows·columns entries.

    IndexPair                upper  () const { return upper_; }       // (rows, columns) as built.
    std::int64_t             rows   () const { return upper_.first; }
    std::int64_t             columns() const { return upper_.second; }
    const std::vector<T>&    entries() const { return entries_; }     // Row-major.
    const T&                 at     (std::int64_t i, std::int64_t j) const;  // Inside the bounds only.
    template <class F> auto  map    (F f) const;                      // Entry-wise image, same bounds.

    // Two matrices without entries are equal whatever their bounds.
    friend bool operator==(const Matrix& a, const Matrix& b) {
        if (a.entries_.empty() && b.entries_.empty()) return true;
        return a.upper_ == b.upper_ && a.entries_ == b.entries_;
    }

private:
    IndexPair upper_{0, 0};
    std::vector<T> entries_;
};

template <class T> Matrix<T> buildMatrix(IndexPair shape, const std::vector<T>& entries);  // First rows·columns entries; fatal if fewer.
template <class T> Matrix<T> diagMatrix (const T& off, const T& diag, std::int64_t n);     // n×n.
template <class T> Matrix<T> transpose  (const Matrix<T>& a);
template <class T, class Add>
Matrix<T> addMatrix (Add add, const T& zero, const Matrix<T>& a, const Matrix<T>& b);       // (zero + a) + b per entry.
template <class T, class Add, class Mul>
Matrix<T> multMatrix(Add add, Mul mul, const T& zero, const Matrix<T>& a, const Matrix<T>& b);  // ((zero + a·b) + a·b) ...
template <class T, class Show>
std::string showMatrix(Show show, const Matrix<T>& a);                // "5" for 1×1; "[1 0;0 1]" otherwise.

// ---------------------------------------------------------------------------------------------

namespace detail {
inline std::size_t cells(IndexPair s) {
    return s.first < 1 || s.second < 1 ? 0 : static_cast<std::size_t>(s.first) * static_cast<std::size_t>(s.second);
}
}  // namespace detail

template <class T>
Matrix<T>::Matrix(IndexPair upper, std::vector<T> entries) : upper_(upper), entries_(std::move(entries)) {}

template <class T>
const T& Matrix<T>::at(std::int64_t i, std::int64_t j) const {
    if (i < 1 || j < 1 || i > rows() || j > columns())
        support::fatalRaw("Matrix: entry (" + std::to_string(i) + "," + std::to_string(j) + ") outside the bounds");
    return entries_[static_cast<std::size_t>((i - 1) * columns() + (j - 1))];
}

template <class T>
template <class F>
auto Matrix<T>::map(F f) const {
    using U = std::decay_t<decltype(f(std::declval<const T&>()))>;
    std::vector<U> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(f(e));
    return Matrix<U>(upper_, std::move(out));
}

template <class T> Matrix<T> buildMatrix(IndexPair shape, const std::vector<T>& entries) {
    const std::size_t n = detail::cells(shape);
    if (entries.size() < n) support::fatalRaw("Matrix.buildMatrix: fewer entries than the shape holds");
    return Matrix<T>(shape, std::vector<T>(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n)));
}

template <class T> Matrix<T> diagMatrix(const T& off, const T& diag, std::int64_t n) {
    std::vector<T> es;
    for (const auto& [i, j] : getIdxSqrtMatrix(n)) es.push_back(i == j ? diag : off);
    return Matrix<T>({n, n}, std::move(es));
}

template <class T> Matrix<T> transpose(const Matrix<T>& a) {
    std::vector<T> es;
    for (const auto& [i, j] : getIdxMatrix({a.columns(), a.rows()})) es.push_back(a.at(j, i));
    return Matrix<T>({a.columns(), a.rows()}, std::move(es));
}

template <class T, class Add>
Matrix<T> addMatrix(Add add, const T& zero, const Matrix<T>& a, const Matrix<T>& b) {
    if (a.upper() != b.upper()) support::fatalRaw("Matrix.addMatrix: incompatible bounds");
    std::vector<T> es(a.entries().size(), zero);
    for (std::size_t k = 0; k < es.size(); ++k) es[k] = add(es[k], a.entries()[k]);
    for (std::size_t k = 0; k < es.size(); ++k) es[k] = add(es[k], b.entries()[k]);
    return Matrix<T>(a.upper(), std::move(es));
}

template <class T, class Add, class Mul>
Matrix<T> multMatrix(Add add, Mul mul, const T& zero, const Matrix<T>& a, const Matrix<T>& b) {
    if (b.upper().first != a.upper().second) support::fatalRaw("Matrix.multMatrix: incompatible bounds");
    const IndexPair shape{a.rows(), b.columns()};
    std::vector<T> es(detail::cells(shape), zero);
    std::size_t k = 0;
    for (const auto& [i, j] : getIdxMatrix(shape)) {
        for (std::int64_t l = 1; l <= a.columns(); ++l) es[k] = add(es[k], mul(a.at(i, l), b.at(l, j)));
        ++k;
    }
    return Matrix<T>(shape, std::move(es));
}

template <class T, class Show>
std::string showMatrix(Show show, const Matrix<T>& a) {
    if (a.upper() == IndexPair{1, 1}) return show(a.at(1, 1));
    std::string s = "[";
    for (std::int64_t i = 1; i <= a.rows(); ++i) {
        if (i > 1) s += ';';
        for (std::int64_t j = 1; j <= a.columns(); ++j) {
            if (j > 1) s += ' ';
            s += show(a.at(i, j));
        }
    }
    return s + "]";
}

}  // namespace constraint
