#pragma once
// The vocabulary the constraint generators share: the constraint variable UV, the model value
// Value and a solver model, variable multisets (the variables of a monomial, and the groups of
// quantified variables that Farkas' lemma reads off a polynomial), the numbering of variables in
// SMT-LIB text, and the table of polynomial operations (PolynomialOps) that generic code builds
// polynomials through.
//
// The variable type is UV throughout: every constraint of the system is over UV, so the
// polynomial and formula types are written for it alone.

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constraint/Value.hpp"
#include "support/Doc.hpp"
#include "support/Show.hpp"
#include "trs/Identifiers.hpp"

namespace constraint {

// ---------------------------------------------------------------------------------------------
// Checked 64-bit arithmetic. Counts, exponents and coefficients never wrap: an overflow ends the
// run with "<prefix>integer overflow", the prefix naming the module whose value overflowed.

std::int64_t addChecked(std::int64_t a, std::int64_t b, std::string_view prefix);
std::int64_t subChecked(std::int64_t a, std::int64_t b, std::string_view prefix);
std::int64_t mulChecked(std::int64_t a, std::int64_t b, std::string_view prefix);
std::int64_t negChecked(std::int64_t a, std::string_view prefix);

inline constexpr std::string_view zpolyError = "Error (ZPolynomials) : ";
inline constexpr std::string_view pcodeError = "Error (PCodePolynomials) : ";

// ---------------------------------------------------------------------------------------------
// The constraint variable

struct UV {
    std::string uvname;                     // Base name.
    std::vector<std::int64_t> uvinfo;       // Indices that tell apart variables of one base name.
    std::optional<trs::Sort> uvsort;        // The sort ranged over, for domain variables.

    // Name as text, then the indices lexicographically, then the sort (absent first, by tid).
    friend bool operator==(const UV&, const UV&) = default;
    friend std::weak_ordering operator<=>(const UV& a, const UV& b);
};

UV   mkUV (std::string name, std::vector<std::int64_t> info = {},
           std::optional<trs::Sort> sort = std::nullopt);             // A variable.
UV   delta();                                                         // The margin "delta", info [0], no sort.

support::Doc pPrint(const UV& x);                                     // x_1_2:Nat; bare name without indices or sort.
std::string  render(const UV& x);                                     // pPrint rendered to text.
void showsPrec(support::ShowWriter& w, int prec, const UV& x);        // UV {uvname = "x", uvinfo = [1], uvsort = Nothing}

// ---------------------------------------------------------------------------------------------
// Solver models

// One model entry: a variable, its value and a number the reading driver attaches.
using ModelEntry = std::pair<UV, std::pair<Value, std::int64_t>>;

// A solver model: its entries in the answer's order (as the drivers decode them); where a
// variable occurs twice, the first entry counts. Look-ups go through an index built once, not a
// scan, so build one SolverModel per model and apply it to every constraint.
class SolverModel {
public:
    SolverModel() = default;
    explicit SolverModel(std::vector<ModelEntry> entries);

    const std::vector<ModelEntry>& entries() const { return entries_; }
    const Value* find(const UV& x) const;                              // The first entry's value, or null.
    SolverModel withoutRendered(const std::set<std::string>& names) const;   // Drops entries whose rendered variable is in names.

private:
    std::vector<ModelEntry> entries_;
    std::map<UV, std::size_t> index_;       // First position of every variable.
};

// ---------------------------------------------------------------------------------------------
// Multisets: sorted (element, count) lists, every count at least 1. The order of two multisets
// compares their ascending (element, count) lists lexicographically, a proper prefix first.

template <class T>
class MultiSet {
public:
    using Item = std::pair<T, std::int64_t>;

    MultiSet() = default;
    static MultiSet fromList(const std::vector<T>& xs);                // Every occurrence counts once.
    static MultiSet single(T x, std::int64_t count = 1);               // One element; count must be >= 1.
    static MultiSet fromSorted(std::vector<Item> items);               // Items already ascending, distinct, counts >= 1.

    const std::vector<Item>& items() const { return items_; }         // Ascending (element, count) pairs.
    bool        empty       () const { return items_.empty(); }
    std::size_t distinct    () const { return items_.size(); }
    std::int64_t occurrences(std::string_view prefix) const;          // Sum of the counts (checked).
    std::int64_t count(const T& x) const;                              // 0 when absent.

    friend bool operator==(const MultiSet&, const MultiSet&) = default;
    friend auto operator<=>(const MultiSet& a, const MultiSet& b) { return a.items_ <=> b.items_; }

private:
    std::vector<Item> items_;
};

template <class T>
MultiSet<T> unite(const MultiSet<T>& a, const MultiSet<T>& b, std::string_view prefix);  // Counts added.
template <class T>
MultiSet<T> scale(const MultiSet<T>& a, std::int64_t k, std::string_view prefix);        // Counts times k >= 1.

// A group: the quantified variables of one monomial with their exponents.
using Group    = MultiSet<UV>;
using GroupSet = std::set<Group>;

template <class T>
void showsPrec(support::ShowWriter& w, int prec, const MultiSet<T>& m);   // fromOccurList [(x,2),...]
support::Doc pPrintGroup   (const Group& g);                          // [x, x, y]: variables repeated by exponent.
support::Doc pPrintGroupSet(const GroupSet& gs);                      // [[], [x]]

// ---------------------------------------------------------------------------------------------
// Numbering of variables in SMT-LIB text: a variable is "v" and the position of the first equal
// entry of the given sequence, counted from 0.

class VarNumbering {
public:
    explicit VarNumbering(std::vector<UV> vars);
    const std::vector<UV>& vars() const { return vars_; }
    std::optional<std::size_t> find(const UV& x) const;               // First position, or none.
private:
    std::vector<UV> vars_;
    std::map<UV, std::size_t> first_;
};

// ---------------------------------------------------------------------------------------------
// The Polynomial interface: specialised for Poly (ZPolynomials.hpp) and PCode
// (PCodePolynomials.hpp). Generic code builds polynomials as PolynomialOps<P>::add(a, b) and so
// on; the SMT-LIB text is the free function showPSMT1 of each type.
//
//   static P var(const UV& x);
//   static P nat(std::int64_t n);
//   static P neg(const P& p);
//   static P add(const P& a, const P& b);
//   static P mul(const P& a, const P& b);
//   static P div(const P& numerator, const P& denominator);
//   static P applyPSol(bool keep, const SolverModel& m, const P& p);
template <class P> struct PolynomialOps;

// A substitution: the polynomial each variable is replaced by; variables without an entry stay.
template <class P> using Substitution = std::map<UV, P>;

// ---------------------------------------------------------------------------------------------

template <class T>
MultiSet<T> MultiSet<T>::fromList(const std::vector<T>& xs) {
    std::map<T, std::int64_t> counts;
    for (const auto& x : xs) ++counts[x];
    MultiSet m;
    m.items_.assign(counts.begin(), counts.end());
    return m;
}

template <class T>
MultiSet<T> MultiSet<T>::single(T x, std::int64_t count) {
    MultiSet m;
    m.items_.emplace_back(std::move(x), count);
    return m;
}

template <class T>
MultiSet<T> MultiSet<T>::fromSorted(std::vector<Item> items) {
    MultiSet m;
    m.items_ = std::move(items);
    return m;
}

template <class T>
std::int64_t MultiSet<T>::occurrences(std::string_view prefix) const {
    std::int64_t n = 0;
    for (const auto& [x, c] : items_) n = addChecked(n, c, prefix);
    return n;
}

template <class T>
std::int64_t MultiSet<T>::count(const T& x) const {
    for (const auto& [y, c] : items_)
        if (y == x) return c;
    return 0;
}

template <class T>
MultiSet<T> unite(const MultiSet<T>& a, const MultiSet<T>& b, std::string_view prefix) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const auto& xs = a.items();
    const auto& ys = b.items();
    std::vector<typename MultiSet<T>::Item> out;
    out.reserve(xs.size() + ys.size());
    std::size_t i = 0, j = 0;
    while (i < xs.size() && j < ys.size()) {
        auto c = xs[i].first <=> ys[j].first;
        if (c < 0) out.push_back(xs[i++]);
        else if (c > 0) out.push_back(ys[j++]);
        else {
            out.emplace_back(xs[i].first, addChecked(xs[i].second, ys[j].second, prefix));
            ++i, ++j;
        }
    }
    for (; i < xs.size(); ++i) out.push_back(xs[i]);
    for (; j < ys.size(); ++j) out.push_back(ys[j]);
    return MultiSet<T>::fromSorted(std::move(out));
}

template <class T>
void showsPrec(support::ShowWriter& w, int prec, const MultiSet<T>& m) {
    support::showParen(w, prec >= support::argLevel, [&] {
        w << "fromOccurList [";
        bool first = true;
        for (const auto& [x, c] : m.items()) {
            if (!first) w << ',';
            first = false;
            w << '(';
            showsPrec(w, support::topLevel, x);
            w << ',';
            support::showsPrec(w, support::topLevel, c);
            w << ')';
        }
        w << ']';
    });
}

template <class T>
MultiSet<T> scale(const MultiSet<T>& a, std::int64_t k, std::string_view prefix) {
    if (k == 1) return a;
    std::vector<typename MultiSet<T>::Item> out = a.items();
    for (auto& [x, c] : out) c = mulChecked(c, k, prefix);
    return MultiSet<T>::fromSorted(std::move(out));
}

}  // namespace constraint
