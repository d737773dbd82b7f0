#pragma once
// The simplex solver's own small collections. None of them checks its arguments: callers keep
// indexes in range.
//
// Vec<T> keeps every slot below its capacity constructed. Lowering the size destroys nothing, so a
// refill after a clear allocates nothing and big numbers left in the slots keep their storage. The
// block comes from the C allocator and grows by realloc for element types that may be moved
// bytewise (the one-word numbers, nested collections); other types are moved one by one.
//
// An allocation that fails (the block's, or an element's copy or default) throws std::bad_alloc
// and leaves the Vec whole: a growth leaves its size and elements as they were, an assignment its
// size. The capacity counts only the slots constructed so far, so a growth cut short leaves a
// larger block whose top slots are raw memory that nothing destroys; the next growth starts from
// the capacity as it stands.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "sindral/Numbers/Integer.hpp"
#include "sindral/Numbers/Rational.hpp"
#include "sindral/Numbers/XRational.hpp"

namespace LA {

inline constexpr int WRONG_INDEX = -1;

// Printed form of numbers in linear forms and constraints: 0 plain, 1 SMT-LIB prefix form (only the
// debugging self-checks switch it).
inline int output_format = 0;

// Whether a T may be moved by copying its bytes (no pointer into itself, nothing registered by
// address). Types that qualify without being trivially copyable say so by a member constant
// `relocatable` or a specialisation.
template <class T> struct is_relocatable : std::bool_constant<std::is_trivially_copyable_v<T>> {};
template <class T> requires requires { T::relocatable; }
struct is_relocatable<T> : std::bool_constant<T::relocatable> {};
template <> struct is_relocatable<Integer>   : std::true_type {};
template <> struct is_relocatable<Rational>  : std::true_type {};
template <> struct is_relocatable<XRational> : std::true_type {};

// The capacity rule: 0 becomes 2, then each step (3c + 1) / 2: 2, 3, 5, 8, 12, 18, 27, 41, ...
inline int next_capacity(int c) { return c == 0 ? 2 : (3 * c + 1) / 2; }
inline int capacity_for(int c, int n) {                         // Smallest rule capacity >= n from c.
    if (c == 0) return std::max(n, 2);
    while (c < n) c = (3 * c + 1) / 2;
    return c;
}

template <class T>
class Vec {
public:
    static constexpr bool relocatable = true;                   // A pointer and two counts.

    // Construction:
    Vec() = default;
    explicit Vec(int n);                                        // n default slots; capacity max(n, 2).
    Vec(const Vec& o);                                          // Capacity max(size, 2).
    Vec(Vec&& o) noexcept : items_(o.items_), top_(o.top_), capacity_(o.capacity_) { o.items_ = nullptr; o.top_ = o.capacity_ = 0; }
    Vec& operator=(const Vec& o);                               // Assigns into existing slots; on a failure the
                                                                // elements below the size may be partly assigned.
    Vec& operator=(Vec&& o) noexcept { std::swap(items_, o.items_); std::swap(top_, o.top_); std::swap(capacity_, o.capacity_); return *this; }
    ~Vec();                                                     // Destroys every slot below the capacity.

    // Access:
    T&       operator[](int i)       { return items_[i]; }
    const T& operator[](int i) const { return items_[i]; }
    T&       last      ()            { return items_[top_ - 1]; }
    const T& last      ()      const { return items_[top_ - 1]; }
    int      size      ()      const { return top_; }
    bool     empty     ()      const { return top_ == 0; }
    int      capacity  ()      const { return capacity_; }
    T*       begin     ()            { return items_; }
    T*       end       ()            { return items_ + top_; }
    const T* begin     ()      const { return items_; }
    const T* end       ()      const { return items_ + top_; }

    // Size changes:
    void push         (const T& x);                             // Assigns into a spare slot or grows one step.
    void push         ();                                       // Exposes the next slot as it stands.
    void push_wrong_index() requires std::is_same_v<T, int> { push(WRONG_INDEX); }
    void pop          ()   { --top_; }                          // Nothing is destroyed.
    void clear        ()   { top_ = 0; }                        // Nothing is destroyed.
    void shrink       (int n) { top_ = n; }                     // n <= size; nothing is destroyed.
    void grow_to      (int n);                                  // n >= size; the new elements get default values.
    void grow_capacity(int n);                                  // Capacity < n: rule capacity >= n, new slots default.

private:
    T*  items_    = nullptr;
    int top_      = 0;
    int capacity_ = 0;

    void reallocate(int c);                                     // Moves the block to room for c slots (c > capacity);
                                                                // the capacity stays, the new slots are raw.
    void construct_defaults(int c);                             // Constructs the raw slots up to c, counting each.
};

// A signed integer and a flag in one word: 2 × integer + flag. The default is all bits set
// (integer -1, flag set).
class Pair_Int_Bool {
public:
    Pair_Int_Bool() = default;
    Pair_Int_Bool(int integer, bool flag) : word_(std::int32_t(std::uint32_t(integer) << 1 | std::uint32_t(flag))) {}
    int  integer() const { return word_ >> 1; }                 // Arithmetic shift.
    bool flag   () const { return word_ & 1; }
    std::int32_t word() const { return word_; }
    bool operator==(const Pair_Int_Bool&) const = default;

private:
    std::int32_t word_ = -1;
};

// A set of integers from a range [0, n) with a position table: membership is one read, clearing
// costs time in the members only, removal moves the last member into the hole.
class Int_set {
public:
    Vec<int> members;                                           // In order of insertions and removals.
    Vec<int> positions;                                         // Index in members, or -1.

    // Range:
    void add_to_range()               { positions.push_wrong_index(); }
    int  range       () const         { return positions.size(); }

    // Membership:
    bool contains(int e) const        { return positions[e] != WRONG_INDEX; }
    void insert  (int e)              { if (positions[e] == WRONG_INDEX) { members.push(e); positions[e] = members.size() - 1; } }
    void remove  (int e);                                       // e is a member; the last member fills its place.
    void clear   ();
    int  size    () const             { return members.size(); }

    bool ok() const;                                            // Prints the first broken invariant.
};
std::ostream& operator<<(std::ostream& out, const Int_set& s);  // "{ " members last to first " }".

// n elements partitioned among k subsets, each a circular doubly linked list through its header:
// nodes 0 .. k-1 are the headers, element e is node k + e.
class Disjoint_subsets {
public:
    Vec<int> next, prev;
    int      n = 0, k = 0;

    void reset(int elements, int subsets);                      // New headers empty; nothing linked.
    int  node (int e) const           { return k + e; }
    bool is_empty(int j) const        { return next[j] == j; }
    void link_front(int j, int e) {                             // Into subset j, at its front.
        int x = k + e, f = next[j];
        next[x] = f; prev[x] = j; prev[f] = x; next[j] = x;
    }
    void unlink(int e) {
        int x = k + e;
        next[prev[x]] = next[x]; prev[next[x]] = prev[x];
    }
    bool ok() const;                                            // Every list closes in both directions.
};
std::ostream& operator<<(std::ostream& out, const Disjoint_subsets& d);

// Name lookup for the simplex variables: the problem's own variables have the names of the
// constraint database, every higher index is a slack variable printed "s" and its offset.
struct Variable {
    int index = 0;
    Variable(int i = 0) : index(i) {}
    operator int() const { return index; }
    static inline const Vec<std::string>* var_names = nullptr;
};

// Prints a variable's name ("s" and the offset for a slack variable).
void print_name(std::ostream& out, Variable x);
// Prints one term of a linear form (coefficient × variable) after the separator sep.
void print_term(std::ostream& out, Variable x, const Rational& c, const std::string& sep);
void print_term(std::ostream& out, Variable x, const Integer& c, const std::string& sep);

// A sparse linear form Σ value × x(index), blocks in insertion order; order, duplicates and zeros
// are the owner's business.
template <class N>
class Vector {
public:
    static constexpr bool relocatable = true;
    struct Block {
        static constexpr bool relocatable = is_relocatable<N>::value;
        N   value;
        int index = 0;
        bool operator==(const Block&) const = default;
    };
    Vec<Block> blocks;

    int          insert(const N& value, int index) { blocks.push(Block{value, index}); return blocks.size() - 1; }
    int          size  () const          { return blocks.size(); }
    bool         empty () const          { return blocks.empty(); }
    Block&       operator[](int i)       { return blocks[i]; }
    const Block& operator[](int i) const { return blocks[i]; }
    Block*       begin ()                { return blocks.begin(); }
    Block*       end   ()                { return blocks.end(); }
    const Block* begin () const          { return blocks.begin(); }
    const Block* end   () const          { return blocks.end(); }
    Block&       last  ()                { return blocks.last(); }
    const Block& last  () const          { return blocks.last(); }

    bool operator==(const Vector& o) const {
        if (size() != o.size()) return false;
        for (int i = 0; i < size(); ++i)
            if (!(blocks[i] == o.blocks[i])) return false;
        return true;
    }
};
// "0" when empty; otherwise the terms from the last block to the first.
template <class N> std::ostream& operator<<(std::ostream& out, const Vector<N>& v) {
    if (v.empty()) return out << "0";
    if (output_format) out << "( +";
    for (int i = v.size() - 1; i >= 0; --i)
        print_term(out, v[i].index, v[i].value, i == v.size() - 1 ? " " : output_format ? " " : " + ");
    if (output_format) out << ") ";
    return out;
}

// ---------------------------------------------------------------------------------------------

// The constructors delegate to the default one first, so that once their body runs the object is
// complete: a failure in the body destroys what was constructed by then and frees the block.
template <class T>
Vec<T>::Vec(int n) : Vec() {
    if (n == 0) return;
    reallocate(std::max(n, 2));
    construct_defaults(std::max(n, 2));
    top_ = n;
}

template <class T>
Vec<T>::Vec(const Vec& o) : Vec() {
    reallocate(std::max(o.top_, 2));
    int made = 0;                                               // Counted apart, so that the loop may run unhindered.
    try {
        for (; made < o.top_; ++made) new (items_ + made) T(o.items_[made]);
    } catch (...) {
        capacity_ = made;
        throw;
    }
    capacity_ = o.top_;
    construct_defaults(std::max(o.top_, 2));
    top_ = o.top_;
}

template <class T>
Vec<T>& Vec<T>::operator=(const Vec& o) {
    if (this == &o) return *this;
    if (o.top_ > capacity_) {
        const int c = capacity_for(capacity_, o.top_);
        reallocate(c);
        construct_defaults(c);
    }
    for (int i = 0; i < o.top_; ++i) items_[i] = o.items_[i];
    top_ = o.top_;
    return *this;
}

template <class T>
Vec<T>::~Vec() {
    for (int i = 0; i < capacity_; ++i) items_[i].~T();
    std::free(static_cast<void*>(items_));
}

template <class T>
void Vec<T>::push(const T& x) {
    if (top_ < capacity_) {
        items_[top_] = x;
        ++top_;
        return;
    }
    if (&x >= items_ && &x < items_ + capacity_) {              // x lives in the block that is about to move.
        T copy(x);
        push(copy);
        return;
    }
    const int c = next_capacity(capacity_);
    reallocate(c);
    new (items_ + capacity_) T(x);
    ++capacity_;
    construct_defaults(c);                                      // A failure here leaves x in a spare slot.
    ++top_;
}

template <class T>
void Vec<T>::push() {
    if (top_ == capacity_) {
        const int c = next_capacity(capacity_);
        reallocate(c);
        construct_defaults(c);
    }
    ++top_;
}

template <class T>
void Vec<T>::grow_to(int n) {
    if (n > capacity_) {
        const int c = capacity_for(capacity_, n);
        reallocate(c);
        construct_defaults(c);
    }
    for (int i = top_; i < n; ++i) items_[i] = T();
    top_ = n;
}

template <class T>
void Vec<T>::grow_capacity(int n) {
    const int c = capacity_for(capacity_, n);
    reallocate(c);
    construct_defaults(c);
}

template <class T>
void Vec<T>::construct_defaults(int c) {
    int made = capacity_;
    try {
        for (; made < c; ++made) new (items_ + made) T();
    } catch (...) {
        capacity_ = made;
        throw;
    }
    capacity_ = c > capacity_ ? c : capacity_;
}

template <class T>
void Vec<T>::reallocate(int c) {
    std::size_t bytes = std::size_t(c) * sizeof(T);
    if constexpr (is_relocatable<T>::value) {
        void* p = std::realloc(static_cast<void*>(items_), bytes);
        if (p == nullptr) throw std::bad_alloc();
        items_ = static_cast<T*>(p);
    } else {
        T* p = static_cast<T*>(std::malloc(bytes));
        if (p == nullptr) throw std::bad_alloc();
        // The old slots stay whole until every element has its new place: a copy that fails (where
        // moving could fail too) leaves them as they were.
        int moved = 0;
        try {
            for (; moved < capacity_; ++moved) new (p + moved) T(std::move_if_noexcept(items_[moved]));
        } catch (...) {
            for (int i = 0; i < moved; ++i) p[i].~T();
            std::free(static_cast<void*>(p));
            throw;
        }
        for (int i = 0; i < capacity_; ++i) items_[i].~T();
        std::free(static_cast<void*>(items_));
        items_ = p;
    }
}

}  // namespace LA
