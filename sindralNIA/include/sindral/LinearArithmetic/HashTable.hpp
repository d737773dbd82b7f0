#pragma once
// The simplex solver's hash table: separate chaining into growable buckets, keyed by constraints,
// variable names, integers and linear forms. The table has 1, 64, 4096, ... buckets and grows at
// the start of an insertion that finds 4 nodes per bucket, so the load never exceeds 4 and a table
// of a million nodes has been rebuilt three times. Buckets keep their nodes in append order. An
// insertion whose allocation fails (std::bad_alloc) leaves the table as it was, growth included.
//
// Lookup and removal are not operations of the table: the few users that need them compute the
// bucket (bucket_of), compare keys themselves and remove a node by moving the bucket's last node
// into its place (remove_node). So is LA::Set<int>, an insertion-ordered set of integers of any
// sign indexed by such a table.

#include <cstdint>
#include <string>

#include "sindral/LinearArithmetic/Collections.hpp"

namespace LA {

class Constraint;

// Hash functions, in unsigned 32-bit arithmetic that wraps. Equal keys hash alike whatever the
// representation of their numbers.
std::uint32_t hash(const int& x);                               // The value.
std::uint32_t hash(const std::string& s);                       // 5381, then 31h + c with c a signed byte.
std::uint32_t hash(const Rational& a);                          // The string hash of its plain text.
std::uint32_t hash(const Vector<Rational>& v);                  // Blocks from the last to the first.
std::uint32_t hash(const Constraint& c);                        // Left side, relation, constant.

template <class K, class V>
struct Hash_node {
    static constexpr bool relocatable = is_relocatable<K>::value && is_relocatable<V>::value;
    K key;
    V value;
};

template <class K, std::uint32_t (*H)(const K&), class V>
class Hash_table {
public:
    using Node   = Hash_node<K, V>;
    using Bucket = Vec<Node>;

    Vec<Bucket> buckets;                                        // Their number is buckets.size().
    int         size = 0;                                       // Nodes in all buckets.

    Hash_table() { buckets.push(); }                            // One empty bucket, room for two.

    // The value stored under key: the existing one (value is dropped) or a new node's copy of value.
    // The reference is valid until the next insertion into or removal from this table.
    V&   insert     (const K& key, const V& value);
    int  bucket_of  (const K& key) const { return int(H(key) % std::uint32_t(buckets.size())); }
    V*       find   (const K& key);                             // nullptr when absent.
    const V* find   (const K& key) const;
    void remove_node(int bucket, int i);                        // The bucket's last node takes its place.

private:
    void grow();
};

// Integers of any sign in insertion order. insert does not test membership: a second insertion of
// a member lists it twice while the index keeps its first position.
template <class T> class Set;

template <>
class Set<int> {
public:
    Vec<int>                              members;
    Hash_table<int, &LA::hash, int>       index;                // Member -> its position in members.

    int  insert  (const int& e);                                // Appends e; answers its position.
    bool contains(int e) { int* p = index.find(e); return p != nullptr && *p != WRONG_INDEX; }
    void remove  (int e);                                       // e is a member; the last member fills its place.
    void clear   ();                                            // Time in the members, not the index.
    int  size    () const { return members.size(); }
};

// ---------------------------------------------------------------------------------------------

template <class K, std::uint32_t (*H)(const K&), class V>
V& Hash_table<K, H, V>::insert(const K& key, const V& value) {
    if (size >= 4 * buckets.size()) grow();
    Bucket& b = buckets[bucket_of(key)];
    for (Node& n : b)
        if (n.key == key) return n.value;
    b.push(Node{key, value});
    ++size;
    return b.last().value;
}

template <class K, std::uint32_t (*H)(const K&), class V>
V* Hash_table<K, H, V>::find(const K& key) {
    for (Node& n : buckets[bucket_of(key)])
        if (n.key == key) return &n.value;
    return nullptr;
}

template <class K, std::uint32_t (*H)(const K&), class V>
const V* Hash_table<K, H, V>::find(const K& key) const {
    for (const Node& n : buckets[bucket_of(key)])
        if (n.key == key) return &n.value;
    return nullptr;
}

template <class K, std::uint32_t (*H)(const K&), class V>
void Hash_table<K, H, V>::remove_node(int bucket, int i) {
    Bucket& b = buckets[bucket];
    if (i != b.size() - 1) b[i] = b.last();
    b.pop();
    --size;
}

template <class K, std::uint32_t (*H)(const K&), class V>
void Hash_table<K, H, V>::grow() {
    // The new buckets are filled beside the old ones and take their place only when complete: an
    // allocation that fails on the way leaves the table as it was.
    Vec<Bucket> fresh(64 * buckets.size());
    const std::uint32_t count = std::uint32_t(fresh.size());
    for (const Bucket& b : buckets)
        for (const Node& n : b) fresh[int(H(n.key) % count)].push(n);
    std::swap(fresh, buckets);
}

inline int Set<int>::insert(const int& e) {
    const int member = e;                                       // e may lie in members, which may move.
    members.push(member);
    try {
        index.insert(member, members.size() - 1);
    } catch (...) {
        members.pop();                                          // No member without its index entry.
        throw;
    }
    return members.size() - 1;
}

inline void Set<int>::remove(int e) {
    int b = index.bucket_of(e);
    Hash_table<int, &LA::hash, int>::Bucket& bucket = index.buckets[b];
    int i = 0;
    while (bucket[i].key != e) ++i;
    int p = bucket[i].value;
    int last = members.last();
    *index.find(last) = p;
    members.pop();
    if (p != members.size()) members[p] = last;
    index.remove_node(b, i);
}

inline void Set<int>::clear() {
    for (int m : members) {
        int b = index.bucket_of(m);
        Hash_table<int, &LA::hash, int>::Bucket& bucket = index.buckets[b];
        for (int i = 0; i < bucket.size(); ++i)
            if (bucket[i].key == m) { index.remove_node(b, i); break; }
    }
    members.clear();
}

}  // namespace LA
