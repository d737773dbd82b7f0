#pragma once
// List helpers of the constraint package: list operations, sorted insertion and insertion sort,
// a bucket table. The list operators of the system get names here:
//   +!+  listUnion        -!-  listDifference     *!*  listIntersection
//   ??   anyIn            +<!+ mergeAscending     &&&  bothHold      |||  eitherHolds
// Fatal errors begin "Error (Constraint.Auxiliary): ".

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/Fatal.hpp"

namespace constraint {

[[noreturn]] void auxiliaryError(const std::string& message);          // "Error (Constraint.Auxiliary): " message.

// Lists:
template <class T> std::int64_t   getIndexOf      (const T& x, const std::vector<T>& xs);  // First position, or -1.
template <class T> std::vector<T> removeDuplicates(const std::vector<T>& xs);              // First occurrences, in order.
template <class T> std::vector<T> listUnion       (const std::vector<T>& xs, const std::vector<T>& ys);  // xs, then ys's new elements once.
template <class T> std::vector<T> listDifference  (std::vector<T> xs, const std::vector<T>& ys);  // Each y removes its first occurrence.
template <class T> std::vector<T> listIntersection(const std::vector<T>& xs, const std::vector<T>& ys);  // xs's elements found in ys.
template <class T, class Coll> bool anyIn         (const std::vector<T>& xs, const Coll& c);  // Some x is in c (by ==).
template <class T> std::vector<T> mergeAscending  (const std::vector<T>& xs, const std::vector<T>& ys);  // Ascending merge, equal heads once.
template <class K, class V> const V& toFunction   (const std::vector<std::pair<K, V>>& a, const K& k);  // First pair's value; fatal if none.
template <class T> std::vector<T> addZeros        (std::size_t n, std::vector<T> xs);  // Padded with zeros to length n.
template <class T> bool bothHold   (const std::function<bool(const T&)>& f, const std::function<bool(const T&)>& g, const T& x);
template <class T> bool eitherHolds(const std::function<bool(const T&)>& f, const std::function<bool(const T&)>& g, const T& x);

// Sorted insertion and insertion sort (stable; the first test that admits x decides where it goes,
// so with a test that is not a total order the result is this procedure's, not any other sort's):
template <class T> std::vector<T> insertOrdered  (const T& x, std::vector<T> xs);          // Before the first y with x <= y.
template <class T> std::vector<T> ordering       (const std::vector<T>& xs);                // Ascending by <=.
template <class T, class F> std::vector<T> insertOrderedBy(F f, const T& x, std::vector<T> xs);  // Before the first y with f(x, y).
template <class T, class F> std::vector<T> orderingBy     (F f, const std::vector<T>& xs);       // Insertion sort by f.

// Bucket table: buckets numbered from 0; a new element goes to the front of its bucket.
template <class T> using HashTable = std::vector<std::vector<T>>;
template <class T> HashTable<T> emptyHash  (std::int64_t n);                                // n empty buckets; none for n <= 0.
template <class T> HashTable<T> insertHash (HashTable<T> h, std::int64_t i, const T& x);  // Fatal outside the table.
template <class T, class F> HashTable<T> buildHash(HashTable<T> h, const std::vector<T>& xs, F f);  // insertHash of each x at f(x).
template <class T> bool         isHashEmpty(const HashTable<T>& h);                          // Every bucket empty.

// ---------------------------------------------------------------------------------------------

template <class T> std::int64_t getIndexOf(const T& x, const std::vector<T>& xs) {
    for (std::size_t i = 0; i < xs.size(); ++i)
        if (x == xs[i]) return static_cast<std::int64_t>(i);
    return -1;
}

template <class T> std::vector<T> removeDuplicates(const std::vector<T>& xs) {
    std::vector<T> out;
    for (const auto& x : xs)
        if (std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
    return out;
}

template <class T> std::vector<T> listUnion(const std::vector<T>& xs, const std::vector<T>& ys) {
    std::vector<T> out = xs;
    for (const auto& y : ys)
        if (std::find(out.begin(), out.end(), y) == out.end()) out.push_back(y);
    return out;
}

template <class T> std::vector<T> listDifference(std::vector<T> xs, const std::vector<T>& ys) {
    for (const auto& y : ys) {
        auto it = std::find(xs.begin(), xs.end(), y);
        if (it != xs.end()) xs.erase(it);
    }
    return xs;
}

template <class T> std::vector<T> listIntersection(const std::vector<T>& xs, const std::vector<T>& ys) {
    std::vector<T> out;
    for (const auto& x : xs)
        if (std::find(ys.begin(), ys.end(), x) != ys.end()) out.push_back(x);
    return out;
}

template <class T, class Coll> bool anyIn(const std::vector<T>& xs, const Coll& c) {
    for (const auto& x : xs)
        if (std::find(std::begin(c), std::end(c), x) != std::end(c)) return true;
    return false;
}

template <class T> std::vector<T> mergeAscending(const std::vector<T>& xs, const std::vector<T>& ys) {
    std::vector<T> out;
    std::size_t i = 0, j = 0;
    while (i < xs.size() && j < ys.size()) {
        if (xs[i] < ys[j]) out.push_back(xs[i++]);
        else if (xs[i] == ys[j]) out.push_back(xs[i++]), ++j;
        else if (ys[j] < xs[i]) out.push_back(ys[j++]);
        else auxiliaryError("mergeAscending: two elements are neither less, equal nor greater");
    }
    out.insert(out.end(), xs.begin() + static_cast<std::ptrdiff_t>(i), xs.end());
    out.insert(out.end(), ys.begin() + static_cast<std::ptrdiff_t>(j), ys.end());
    return out;
}

template <class K, class V> const V& toFunction(const std::vector<std::pair<K, V>>& a, const K& k) {
    for (const auto& [key, v] : a)
        if (key == k) return v;
    auxiliaryError("toFunction: the key is not in the list");
}

template <class T> std::vector<T> addZeros(std::size_t n, std::vector<T> xs) {
    if (xs.size() < n) xs.resize(n, T(0));
    return xs;
}

template <class T>
bool bothHold(const std::function<bool(const T&)>& f, const std::function<bool(const T&)>& g, const T& x) {
    return f(x) && g(x);
}

template <class T>
bool eitherHolds(const std::function<bool(const T&)>& f, const std::function<bool(const T&)>& g, const T& x) {
    return f(x) || g(x);
}

template <class T, class F> std::vector<T> insertOrderedBy(F f, const T& x, std::vector<T> xs) {
    auto it = xs.begin();
    while (it != xs.end() && !f(x, *it)) ++it;
    xs.insert(it, x);
    return xs;
}

template <class T> std::vector<T> insertOrdered(const T& x, std::vector<T> xs) {
    return insertOrderedBy([](const T& a, const T& b) { return a <= b; }, x, std::move(xs));
}

template <class T, class F> std::vector<T> orderingBy(F f, const std::vector<T>& xs) {
    // The recursive definition sorts the rest first and then places the head; walking from the
    // back and inserting each element into the sorted rest is the same procedure, without depth.
    std::vector<T> sorted;
    sorted.reserve(xs.size());
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) {
        auto pos = sorted.begin();
        while (pos != sorted.end() && !f(*it, *pos)) ++pos;
        sorted.insert(pos, *it);
    }
    return sorted;
}

template <class T> std::vector<T> ordering(const std::vector<T>& xs) {
    return orderingBy([](const T& a, const T& b) { return a <= b; }, xs);
}

template <class T> HashTable<T> emptyHash(std::int64_t n) {
    return n <= 0 ? HashTable<T>() : HashTable<T>(static_cast<std::size_t>(n));
}

template <class T> HashTable<T> insertHash(HashTable<T> h, std::int64_t i, const T& x) {
    if (i < 0 || static_cast<std::size_t>(i) >= h.size())
        auxiliaryError("insertHash: bucket " + std::to_string(i) + " outside a table of " + std::to_string(h.size()) +
                       " buckets");
    auto& bucket = h[static_cast<std::size_t>(i)];
    bucket.insert(bucket.begin(), x);
    return h;
}

template <class T, class F> HashTable<T> buildHash(HashTable<T> h, const std::vector<T>& xs, F f) {
    for (const auto& x : xs) h = insertHash(std::move(h), static_cast<std::int64_t>(f(x)), x);
    return h;
}

template <class T> bool isHashEmpty(const HashTable<T>& h) {
    for (const auto& b : h)
        if (!b.empty()) return false;
    return true;
}

}  // namespace constraint
