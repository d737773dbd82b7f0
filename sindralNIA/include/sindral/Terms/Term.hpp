#pragma once
// A term is a one-word handle of a node of the term store. Two handles are equal exactly when
// they refer to the same node, which after hash-consing means equal terms; handles are ordered by
// the ids of their nodes (creation order), the order of every map and set of terms.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace sindral {

class Term;

struct TermNode {
    std::int32_t  code;                  // Top symbol.
    std::int32_t  arity;                 // Number of children.
    Term*         children;              // Owned by the node; null when there are none.
    std::uint32_t id;                    // Dense, from 1, in creation order.
    std::uint32_t capacity;              // Room of the children array.
    std::uint64_t hash;                  // Of the code and children it was created with.
    TermNode*     next;                  // Next older node of the same hash bucket.
    bool          separateChildren;      // The array lies outside the node's own block.
};

class Term {
public:
    Term() = default;                                            // The null handle: no term.
    explicit Term(TermNode* n) : n_(n) {}

    TermNode*     node  () const { return n_; }
    bool          isNull() const { return n_ == nullptr; }
    std::uint32_t id    () const { return n_ ? n_->id : 0; }

    friend bool operator==(Term a, Term b) { return a.n_ == b.n_; }
    friend bool operator!=(Term a, Term b) { return a.n_ != b.n_; }
    friend bool operator< (Term a, Term b) { return a.id() < b.id(); }
    friend bool operator> (Term a, Term b) { return a.id() > b.id(); }
    friend bool operator<=(Term a, Term b) { return a.id() <= b.id(); }
    friend bool operator>=(Term a, Term b) { return a.id() >= b.id(); }

private:
    TermNode* n_ = nullptr;
};

inline const Term NOTERM{};

}  // namespace sindral

template <> struct std::hash<sindral::Term> {
    std::size_t operator()(sindral::Term t) const noexcept { return std::hash<const void*>()(t.node()); }
};
