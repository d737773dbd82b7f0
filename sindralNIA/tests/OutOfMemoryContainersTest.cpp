// The solver's own containers when an allocation fails: LA::Vec, the simplex's hash table and the
// hash-consing table of terms. A run that reaches a cap on memory unwinds through them with a
// std::bad_alloc and destroys them, so each must stay whole at every allocation that fails: the
// same size and elements as before, nothing destroyed that was not made, nothing leaked.
//
// The failures come from an element that refuses to be made at a chosen construction, and from
// this binary's counted operator new refusing every request after the first n (the elements'
// own memory: long strings, nested collections of them, term nodes, the table's records).

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "sindral/LinearArithmetic/Collections.hpp"
#include "sindral/LinearArithmetic/HashTable.hpp"
#include "sindral/Terms/HashTerms.hpp"
#include "suite/CountedAllocations.hpp"

using LA::Vec;

namespace {

// An element that counts the live objects and refuses its construction (copy or default) once a
// countdown reaches zero: the destructor of a Vec that destroyed a slot it never made shows as a
// count below zero, where a destroyed garbage object could go unnoticed.
struct Fragile {
    static constexpr bool relocatable = true;
    static inline int live = 0;
    static inline int madeBeforeRefusal = -1;                  // -1: none refused.
    int value = 0;

    static void mayRefuse() {
        if (madeBeforeRefusal == 0) throw std::bad_alloc();
        if (madeBeforeRefusal > 0) --madeBeforeRefusal;
    }
    Fragile() { mayRefuse(); ++live; }
    explicit Fragile(int v) : value(v) { ++live; }
    Fragile(const Fragile& o) : value(o.value) { mayRefuse(); ++live; }
    Fragile& operator=(const Fragile&) = default;
    ~Fragile() { --live; }
};

template <class T> std::vector<T> contents(const Vec<T>& v) { return std::vector<T>(v.begin(), v.end()); }
std::vector<int> values(const Vec<Fragile>& v) {
    std::vector<int> out;
    for (const Fragile& f : v) out.push_back(f.value);
    return out;
}

std::string longText(int i) { return "a name long enough to live outside the string " + std::to_string(i); }

}  // namespace

// Each operation that may grow a Vec, on one that is full, with each construction it makes refused
// in turn: the Vec keeps its size and elements (the copy and the assignment: their target stays
// whole), and every object made is destroyed once.
TEST(OutOfMemoryContainers, VecStaysWholeWhenAnElementCannotBeMade) {
    struct Case { const char* name; std::function<void(Vec<Fragile>&)> operation; };
    const Case cases[] = {
        {"push of a value", [](Vec<Fragile>& v) { v.push(Fragile(99)); }},
        {"push of its own element", [](Vec<Fragile>& v) { v.push(v[0]); }},
        {"push without a value", [](Vec<Fragile>& v) { v.push(); }},
        {"grow_to", [](Vec<Fragile>& v) { v.grow_to(v.size() + 7); }},
        {"grow_capacity", [](Vec<Fragile>& v) { v.grow_capacity(v.capacity() + 20); }},
        {"copy", [](Vec<Fragile>& v) { Vec<Fragile> copy(v); }},
        {"sized construction", [](Vec<Fragile>&) { Vec<Fragile> sized(9); }},
        {"assignment to a smaller one", [](Vec<Fragile>& v) { Vec<Fragile> target; target.push(Fragile(1)); target = v; }},
    };
    for (const Case& c : cases) {
        bool succeeded = false;
        for (int made = 0; !succeeded && made < 100; ++made) {
            SCOPED_TRACE(std::string(c.name) + ", refused after " + std::to_string(made) + " constructions");
            Fragile::live = 0;
            {
                Vec<Fragile> v;
                for (int i = 1; i <= 5; ++i) v.push(Fragile(i));   // Capacity 5: full.
                ASSERT_EQ(v.capacity(), v.size());
                const std::vector<int> before = values(v);
                Fragile::madeBeforeRefusal = made;
                try {
                    c.operation(v);
                    succeeded = true;
                } catch (const std::bad_alloc&) {
                    Fragile::madeBeforeRefusal = -1;
                    EXPECT_EQ(values(v), before);
                    // Still usable: a later growth makes what the failed one did not.
                    v.push(Fragile(7));
                    v.grow_to(v.size() + 30);
                    EXPECT_EQ(v.size(), 36);
                    EXPECT_EQ(v[5].value, 7);
                }
                Fragile::madeBeforeRefusal = -1;
            }
            EXPECT_EQ(Fragile::live, 0) << "every object made is destroyed once";
        }
        EXPECT_TRUE(succeeded) << c.name;
    }
}

// Elements whose copies allocate: strings (moved one by one when the block grows), collections of
// them (moved bytewise), and the simplex's hash table of names across its growth. Every request
// after the first n fails, for each n until the operation goes through: the container keeps what
// it held, and once it is gone no block is left.
TEST(OutOfMemoryContainers, ContainersStayWholeWhenMemoryRunsOut) {
    using Names = LA::Hash_table<std::string, &LA::hash, int>;
    struct Case {
        const char* name;
        std::function<void(Vec<std::string>&, Vec<Vec<std::string>>&, Names&)> operation;
    };
    const Case cases[] = {
        {"push of a string into a full Vec", [](auto& strings, auto&, auto&) { strings.push(longText(100)); }},
        {"copy of strings", [](auto& strings, auto&, auto&) { Vec<std::string> copy(strings); }},
        {"assignment of strings", [](auto& strings, auto&, auto&) { Vec<std::string> target; target = strings; }},
        {"push of a nested collection", [](auto& strings, auto& nested, auto&) { nested.push(strings); }},
        {"copy of nested collections", [](auto&, auto& nested, auto&) { Vec<Vec<std::string>> copy(nested); }},
        {"hash table growth", [](auto&, auto&, Names& table) { table.insert(longText(200), 200); }},
    };
    for (const Case& c : cases) {
        bool succeeded = false;
        for (long granted = 0; !succeeded && granted < 1000; ++granted) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(granted) + " requests granted");
            const long liveBefore = suite::liveAllocations.load();
            {
                Vec<std::string> strings;
                for (int i = 0; i < 5; ++i) strings.push(longText(i));   // Capacity 5: full.
                Vec<Vec<std::string>> nested;
                for (int i = 0; i < 3; ++i) nested.push(strings);         // Capacity 3: full.
                Names table;
                for (int i = 0; i < 4; ++i) table.insert(longText(i), i); // The next insertion grows it.
                const std::vector<std::string> stringsBefore = contents(strings);
                try {
                    suite::failingAfter(granted, [&] { c.operation(strings, nested, table); });
                    succeeded = true;
                } catch (const std::bad_alloc&) {
                    EXPECT_EQ(contents(strings), stringsBefore);
                    ASSERT_EQ(nested.size(), 3);
                    for (const Vec<std::string>& n : nested) EXPECT_EQ(contents(n), stringsBefore);
                    EXPECT_EQ(table.size, 4);
                    for (int i = 0; i < 4; ++i) {
                        const int* found = table.find(longText(i));
                        ASSERT_NE(found, nullptr) << longText(i);
                        EXPECT_EQ(*found, i);
                    }
                }
            }
            EXPECT_EQ(suite::liveAllocations.load(), liveBefore) << "a block left behind";
        }
        EXPECT_TRUE(succeeded) << c.name;
    }
}

// The hash-consing table: a request whose records cannot be had makes no node. Before, the node
// joined its chain without its record of creation, so the same request afterwards found it (with
// the id of the request that failed) and no backtrack ever freed it.
TEST(OutOfMemoryContainers, TermTableMakesNoNodeWhenARequestFails) {
    struct Case { const char* name; int code; int arity; };
    const Case cases[] = {{"a constant", 40, 0}, {"an application", 41, 2}};
    for (const Case& c : cases) {
        bool failedOnce = false;
        for (long granted = 0; granted < 4; ++granted) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(granted) + " requests granted");
            sindral::HashTerms table;
            table.setBTPoint();
            std::uint32_t id = 1;
            std::vector<sindral::Term> leaves;
            // Fill the record of creation to its capacity, so that the next node's record needs a
            // larger block.
            for (int i = 0; i < 7; ++i) leaves.push_back(table.codify(i, nullptr, 0, id++));
            const sindral::Term children[2] = {leaves[0], leaves[1]};
            const sindral::Term* args = c.arity ? children : nullptr;
            sindral::Term made;
            try {
                suite::failingAfter(granted, [&] { made = table.codify(c.code, args, c.arity, 1000); });
            } catch (const std::bad_alloc&) {
                failedOnce = true;
                const sindral::Term again = table.codify(c.code, args, c.arity, 2000);
                EXPECT_EQ(again.id(), 2000u) << "the failed request left a node";
                continue;
            }
            EXPECT_EQ(made.id(), 1000u);
            table.backtrack();
        }
        EXPECT_TRUE(failedOnce) << c.name << ": no request failed";
    }
}
