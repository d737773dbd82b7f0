// The simplex solver's own collections and hash tables: the capacity rule and slot lifetimes of
// LA::Vec, the sets, the linked subsets, the printing of linear forms, the exact hash values, the
// table's growth and bucket order, and random operation sequences checked against std containers.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "sindral/LinearArithmetic/Collections.hpp"
#include "sindral/LinearArithmetic/Constraint.hpp"
#include "sindral/LinearArithmetic/HashTable.hpp"

using LA::Integer;
using LA::Rational;
using LA::Vec;

namespace {

Rational frac(int n, int d) { return Rational(Integer(n), Integer(d)); }

// A big value: (2^100 + k) / 3.
Rational big(int k) {
    // Even divided by 3, the value exceeds any 64-bit integer, so a number built here has to be
    // held by GMP. Tests use it to cover the big form next to the small fractions from frac.
    mpz_class p = 1;
    p <<= 100;
    return Rational(mpq_class(mpz_class(p + k), mpz_class(3)));
}

// Counts the live objects, to see which slots a Vec constructs and destroys.
struct Tracked {
    static constexpr bool relocatable = true;
    // Shared by all instances, so a test that reads it sets it to 0 first.
    static inline int live = 0;
    int value = 0;
    Tracked() { ++live; }
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    // Assignment leaves the count alone, because the target was counted when it was constructed.
    // Only constructors and the destructor change live.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --live; }
};

template <class T> std::string text(const T& x) {
    std::ostringstream out;
    out << x;
    return out.str();
}

// Restores the plain printing and the name table whatever a test set.
struct PrintingState {
    // Runs on every way out of the test, including the early return of a failed ASSERT. Both
    // settings are global, so without this they would leak into the tests that run later.
    ~PrintingState() {
        LA::output_format = 0;
        LA::Variable::var_names = nullptr;
    }
};

}  // namespace

TEST(SimplexCollections, VecFollowsTheCapacityRule) {
    Vec<int> v;
    std::vector<int> seen;
    for (int i = 0; i < 80; ++i) {
        v.push(i);
        // Records a capacity only when it differs from the last one, so seen ends up as the
        // sequence of growth steps.
        if (seen.empty() || seen.back() != v.capacity()) seen.push_back(v.capacity());
    }
    // Each step is (3c + 1) / 2 rounded down, starting from 2: 2 gives 7 / 2 = 3, 3 gives 5, 8
    // gives 25 / 2 = 12, 62 gives 187 / 2 = 93. The 80 elements first fit at 93.
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 5, 8, 12, 18, 27, 41, 62, 93}));
    for (int i = 0; i < 80; ++i) ASSERT_EQ(v[i], i);

    struct Case { int start, n, expected; };
    // From a nonzero capacity the step repeats until n fits: 4 goes to 6, then 9 for n = 7, and 3
    // goes to 5, then 8 for n = 6. From 0 the block takes n itself but at least 2, so 7 stays 7
    // and 1 becomes 2.
    const Case cases[] = {{4, 7, 9}, {0, 1, 2}, {0, 7, 7}, {2, 3, 3}, {3, 6, 8}};
    for (const Case& c : cases) {
        Vec<int> w(c.start);
        ASSERT_EQ(w.capacity(), c.start == 0 ? 0 : std::max(c.start, 2));
        w.grow_capacity(c.n);
        EXPECT_EQ(w.capacity(), c.expected) << c.start << " to at least " << c.n;
    }

    struct Sized { int n, capacity; };
    const Sized sized[] = {{0, 0}, {1, 2}, {2, 2}, {5, 5}};
    for (const Sized& s : sized) {
        Vec<int> w(s.n);
        EXPECT_EQ(w.size(), s.n);
        EXPECT_EQ(w.capacity(), s.capacity) << s.n;
        // The sized constructor zeroes its elements, it does not merely reserve room.
        for (int i = 0; i < s.n; ++i) EXPECT_EQ(w[i], 0);
    }
    Vec<int> empty;
    Vec<int> copy(empty);
    // Copying an empty Vec still gives the minimum block of 2, whereas Vec(0) above stays at
    // capacity 0.
    EXPECT_EQ(copy.capacity(), 2);
    EXPECT_EQ(copy.size(), 0);

    // Assignment grows the target by the rule to at least the source's size.
    Vec<int> small;
    small.push(1);
    small = v;
    // small held capacity 2 after its one push and steps from there, 2, 3, 5 and so on to 93. The
    // result would be 80 if assignment took the exact size.
    EXPECT_EQ(small.capacity(), 93);
    EXPECT_EQ(small.size(), 80);
    EXPECT_EQ(small[79], 79);
}

TEST(SimplexCollections, VecKeepsSlotsConstructedUntilDestroyed) {
    Tracked::live = 0;
    {
        // The inner block ends v's life before the last check, which needs the destructor to have
        // run.
        Vec<Tracked> v;
        for (int i = 0; i < 4; ++i) {
            // t dies at the end of each round, so after the loop only the slots of v are counted.
            Tracked t;
            t.value = 10 + i;
            v.push(t);
        }
        // Four pushes grow the block from 2 to 3 to 5, which leaves one slot above the size.
        EXPECT_EQ(v.capacity(), 5);
        EXPECT_EQ(Tracked::live, 5) << "every slot below the capacity holds an object";
        v.clear();
        EXPECT_EQ(Tracked::live, 5) << "lowering the size destroys nothing";
        v.push();
        v.push();
        EXPECT_EQ(v[0].value, 10) << "push without a value exposes the old element";
        EXPECT_EQ(v[1].value, 11);
        // Brings the size back to 0, so the destructor meets five constructed slots and no element
        // in use.
        v.pop();
        v.pop();
    }
    EXPECT_EQ(Tracked::live, 0) << "the destructor destroys every slot, also above the size";

    // Elements move bytewise when the block grows: big numbers and nested collections keep their
    // values; strings (which may point into themselves) are moved one by one.
    Vec<Rational> numbers;
    Vec<Vec<Rational>> nested;
    Vec<std::string> names;
    for (int i = 0; i < 200; ++i) {
        numbers.push(big(i));
        nested.push();
        nested.last().push(big(i));
        nested.last().push(frac(i, 7));
        // Odd entries are short strings, which common libraries store inside the string object,
        // and even entries have 40 characters and live on the heap. The short ones are those a
        // bytewise move would leave pointing at the old block.
        names.push(i % 2 ? "x" + std::to_string(i) : std::string(40, char('a' + i % 26)));
    }
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(numbers[i], big(i)) << i;
        ASSERT_EQ(nested[i][0], big(i)) << i;
        ASSERT_EQ(nested[i][1], frac(i, 7)) << i;
        ASSERT_EQ(names[i], i % 2 ? "x" + std::to_string(i) : std::string(40, char('a' + i % 26))) << i;
    }
    // A copy and an assignment are deep; a refill after clear reuses the slots.
    Vec<Vec<Rational>> copy(nested);
    // Changes the source after the copy was taken. If the two shared the inner block, copy[3][0]
    // would turn 0 as well.
    nested[3][0] = 0;
    EXPECT_EQ(copy[3][0], big(3));
    numbers.clear();
    numbers.push(frac(1, 2));
    EXPECT_EQ(numbers[0], frac(1, 2));
    EXPECT_EQ(numbers[1], big(1)) << "slots above the size keep their old values";

    // Pushing an element of the Vec itself while it grows.
    Vec<Rational> self;
    self.push(big(5));
    // The argument refers to a slot of the Vec's own block. When the push has to grow, that block
    // is replaced, so the value must be read in a way that survives the move.
    self.push(self[0]);
    self.push(self[1]);
    // Three elements fill the three slots, which makes the next push another one that grows with
    // its argument inside the old block.
    EXPECT_EQ(self.capacity(), 3);
    self.push(self[0]);
    EXPECT_EQ(self.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(self[i], big(5));
}

TEST(SimplexCollections, PairIntBoolPacksIntegerAndFlag) {
    struct Case { int integer; bool flag; std::int32_t word; };
    // The word is 2 * integer + flag: 5 with true gives 11, -3 with false gives -6. One bit goes
    // to the flag, so the integer ranges from -2^30 to 2^30 - 1, and the last two rows are the
    // ends of that range.
    const Case cases[] = {{5, true, 11}, {5, false, 10}, {-3, false, -6}, {-1, true, -1}, {0, false, 0},
                          {(1 << 30) - 1, true, 0x7fffffff}, {-(1 << 30), false, std::int32_t(0x80000000u)}};
    for (const Case& c : cases) {
        LA::Pair_Int_Bool p(c.integer, c.flag);
        EXPECT_EQ(p.word(), c.word) << c.integer;
        EXPECT_EQ(p.integer(), c.integer);
        EXPECT_EQ(p.flag(), c.flag);
    }
    Vec<LA::Pair_Int_Bool> v;
    v.push();
    EXPECT_EQ(v[0].integer(), -1);
    EXPECT_TRUE(v[0].flag());
    // The default pair is (-1, true), and 2 * -1 + 1 = -1, a word with all bits set.
    EXPECT_EQ(v[0].word(), -1);
}

TEST(SimplexCollections, IntSetRemovesByMovingTheLastMember) {
    LA::Int_set s;
    // Each call extends the range by one, so the elements 0 to 11 become valid. This has to come
    // before they are inserted.
    for (int i = 0; i < 12; ++i) s.add_to_range();
    for (int e : {3, 7, 9}) s.insert(e);
    s.insert(7);
    // Printing goes from the last member to the first, and the second insert of 7 adds nothing.
    EXPECT_EQ(text(s), "{ 9 7 3 }");
    // 9, the last member, moves into the place of 7, so the members are 3, 9 in storage order.
    s.remove(7);
    EXPECT_EQ(text(s), "{ 9 3 }");
    EXPECT_FALSE(s.contains(7));
    EXPECT_TRUE(s.contains(9));
    EXPECT_TRUE(s.ok());
    s.remove(9);   // The last member.
    EXPECT_EQ(text(s), "{ 3 }");
    EXPECT_TRUE(s.ok());
    s.insert(11);
    s.clear();
    EXPECT_EQ(text(s), "{ }");
    for (int e = 0; e < s.range(); ++e) EXPECT_FALSE(s.contains(e)) << e;
    EXPECT_TRUE(s.ok());
    // The set is empty here, so position 0 points at a member that does not exist, and ok() has to
    // notice.
    s.positions[4] = 0;   // A position without its member.
    EXPECT_FALSE(s.ok());
}

TEST(SimplexCollections, DisjointSubsetsLinkThroughTheirHeaders) {
    LA::Disjoint_subsets d;
    d.reset(0, 2);
    EXPECT_EQ(text(d), "SUBSET 0 : \nSUBSET 1 : \n\n");
    EXPECT_TRUE(d.ok());

    d.reset(5, 3);   // Header 2 is new; headers 0 and 1 stay empty.
    // One link for each of the 5 elements and one for each of the 3 headers.
    EXPECT_EQ(d.next.size(), 8);
    // Linking at the front reverses the order of the calls: 4 and then 1 is listed as 1 4.
    d.link_front(0, 4);
    d.link_front(0, 1);
    d.link_front(2, 0);
    d.link_front(2, 3);
    d.link_front(2, 2);
    EXPECT_EQ(text(d), "SUBSET 0 : 1 4 \nSUBSET 1 : \nSUBSET 2 : 2 3 0 \n\n");
    EXPECT_TRUE(d.ok());
    // unlink gets the element alone and has to find its neighbours without being told the subset.
    d.unlink(3);
    d.unlink(1);
    d.link_front(1, 3);
    EXPECT_EQ(text(d), "SUBSET 0 : 4 \nSUBSET 1 : 3 \nSUBSET 2 : 2 0 \n\n");
    EXPECT_TRUE(d.ok());
    EXPECT_FALSE(d.is_empty(1));

    // A list that leaves its subset through a header, and one that never comes back.
    LA::Disjoint_subsets broken = d;
    // Link value 1 is the header of subset 1, so the walk of subset 0 goes 0, 4 and ends at the
    // wrong header.
    broken.next[d.node(4)] = 1;
    EXPECT_FALSE(broken.ok());
    broken = d;
    // Subset 2 was 2, 0 and now runs 2, 0, 2, 0 without reaching a header. ok() must therefore
    // also stop on a cycle.
    broken.next[d.node(0)] = d.node(2);
    EXPECT_FALSE(broken.ok());
}

TEST(SimplexCollections, TermsAndLinearFormsPrint) {
    PrintingState restore;
    Vec<std::string> names;
    // Index 0 is a filler, because the variables used here start at 1. An index past the names
    // prints as s followed by the index minus the number of names: with three names, 4 becomes s1
    // and 5 becomes s2.
    for (const char* n : {"???", "x", "y"}) names.push(n);
    LA::Variable::var_names = &names;
    struct Case { int format, variable; Rational c; const char* sep; const char* expected; };
    // Coefficients 1 and -1 are not written out. In format 0 a -1 turns the separator " + " into "
    // - ", while in format 1 it prints (~ x) with no separator in front. Other negative numbers
    // are parenthesised in format 0 and written with ~ in format 1.
    const Case cases[] = {
        {0, 1, 1, " + ", " + x"},
        {0, 2, -1, " + ", " - y"},
        {0, 2, 3, " ", " 3 * y"},
        {0, 2, -3, " + ", " + (-3) * y"},
        {0, 4, frac(2, 3), " ", " 2 / 3 * s1"},
        {0, 1, frac(-2, 3), " + ", " + (-2) / 3 * x"},
        {1, 1, 1, " ", " x"},
        {1, 1, -1, " ", "(~ x)"},
        {1, 2, 3, " ", " (* 3 y)"},
        {1, 2, -3, " ", " (* (~ 3) y)"},
        {1, 5, frac(2, 3), " ", " (* (/ 2 3) s2)"},
        {1, 5, frac(-2, 3), " ", " (* (/ (~ 2) 3) s2)"},
    };
    for (const Case& c : cases) {
        LA::output_format = c.format;
        std::ostringstream out, outInteger;
        LA::print_term(out, c.variable, c.c, c.sep);
        EXPECT_EQ(out.str(), c.expected) << c.format << " " << c.c;
        // The overload for integer coefficients must print the same text as the rational one.
        if (c.c.is_integer()) {
            LA::print_term(outInteger, c.variable, c.c.numerator(), c.sep);
            EXPECT_EQ(outInteger.str(), c.expected) << "integer coefficient " << c.c;
        }
    }

    LA::Vector<Rational> form;
    LA::output_format = 0;
    EXPECT_EQ(text(form), "0");
    // insert takes the coefficient first and then the variable, and returns the position of the
    // new block.
    EXPECT_EQ(form.insert(2, 3), 0);
    EXPECT_EQ(form.insert(-1, 2), 1);
    EXPECT_EQ(form.insert(frac(1, 2), 1), 2);
    // Blocks print from the last to the first, so variable 1, inserted last, leads.
    EXPECT_EQ(text(form), " 1 / 2 * x - y + 2 * s0");
    LA::output_format = 1;
    EXPECT_EQ(text(form), "( + (* (/ 1 2) x)(~ y) (* 2 s0)) ");
    LA::Variable::var_names = nullptr;
    LA::output_format = 0;
    // With no name table nothing is subtracted from the index, so variable 3, s0 above, is now s3.
    EXPECT_EQ(text(form), " 1 / 2 * s1 - s2 + 2 * s3");
}

TEST(SimplexHashTable, HashValuesAreExact) {
    mpz_class p = 1;
    p <<= 100;
    // 2^100 + 1 is odd, so the fraction is already in lowest terms and its fractional part is 1/2.
    Rational half(mpq_class(p + 1, 2));
    half.fractional_part();   // 1/2 kept in the GMP form.
    ASSERT_FALSE(half.is_small());
    ASSERT_EQ(half, frac(1, 2));

    struct Case { const char* name; std::uint32_t actual, expected; };
    // A string starts at 5381 and each character gives 31 * h + c: "a" is 31 * 5381 + 97 = 166908,
    // and 0xFF as -1 gives 166810. A rational hashes as its text, with a negative one in
    // parentheses, so equal values agree whichever form holds them.
    const Case cases[] = {
        {"empty string", LA::hash(std::string()), 5381},
        {"a", LA::hash(std::string("a")), 166908},
        {"byte 0xFF counts as -1", LA::hash(std::string("\xff")), 166810},
        {"int", LA::hash(-7), 0xfffffff9u},
        {"rational 1", LA::hash(Rational(1)), 166860},
        {"rational -5 as (-5)", LA::hash(Rational(-5)), LA::hash(std::string("(-5)"))},
        {"rational 3/4", LA::hash(frac(3, 4)), LA::hash(std::string("3/4"))},
        {"1/2 in both forms", LA::hash(half), LA::hash(frac(1, 2))},
        {"1/2", LA::hash(frac(1, 2)), LA::hash(std::string("1/2"))},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;

    LA::Vector<Rational> one;
    one.insert(1, 2);
    // For each block the coefficient's hash and then the variable are mixed in: 31 * (31 * 5381 +
    // 166860) + 2 = 10343803.
    EXPECT_EQ(LA::hash(one), 10343803u);
    LA::Vector<Rational> two = one;
    two.insert(-5, 0);   // Blocks from the last to the first.
    std::uint32_t h = 5381;
    h = 31u * (31u * h + LA::hash(Rational(-5))) + 0;
    h = 31u * (31u * h + 166860u) + 2;
    EXPECT_EQ(LA::hash(two), h);

    LA::Constraint c;
    c.coefficients.insert(1, 2);
    c.relation = LA::LT;
    c.constant = frac(1, 2);
    // 166811 is 31 * 5381. The hash of the coefficients, the relation (LT counts as 0) and the
    // hash of the constant follow, all in 32-bit unsigned arithmetic that wraps.
    EXPECT_EQ(LA::hash(c), 31u * (31u * (166811u + 10343803u) + 0u) + LA::hash(frac(1, 2)));
}

TEST(SimplexHashTable, InsertKeepsTheFirstValueAndGrowsBeforeTheLookup) {
    LA::Hash_table<std::string, &LA::hash, int> names;
    EXPECT_EQ(names.buckets.size(), 1);
    EXPECT_EQ(names.buckets.capacity(), 2);
    EXPECT_EQ(names.insert("k", 5), 5);
    EXPECT_EQ(names.insert("k", 7), 5);
    EXPECT_EQ(names.size, 1);
    EXPECT_EQ(*names.find("k"), 5);
    EXPECT_EQ(names.find("kk"), nullptr);

    // Integers hash to themselves, so the bucket of k is k mod the number of buckets.
    LA::Hash_table<int, &LA::hash, int> t;
    // Multiples of 64 share a bucket with 1 bucket and with 64, so the order inside the bucket can
    // be compared across the rebuild.
    for (int i = 0; i < 4; ++i) t.insert(64 * i, i);
    EXPECT_EQ(t.buckets.size(), 1) << "four nodes fit one bucket";
    t.insert(0, 99);   // Present already: the table still grows first.
    EXPECT_EQ(t.buckets.size(), 64);
    EXPECT_EQ(t.size, 4);
    t.insert(1, 4);
    ASSERT_EQ(t.buckets[0].size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.buckets[0][i].key, 64 * i) << "append order survives the rebuild";
    EXPECT_EQ(t.buckets[1][0].key, 1);
    // Adds 251 new keys to the 5 present, which makes 256 = 4 * 64, the most that 64 buckets take
    // before the next insert grows the table.
    for (int i = 5; i < 256; ++i) t.insert(1000 + i, i);
    EXPECT_EQ(t.buckets.size(), 64);
    t.insert(-1, -1);   // The 257th node: 4096 buckets; -1 is 2^32 - 1 unsigned.
    EXPECT_EQ(t.buckets.size(), 4096);
    // The remainder is taken unsigned, giving 4095. A signed remainder would give -1, which is no
    // bucket.
    EXPECT_EQ(t.bucket_of(-1), int(0xffffffffu % 4096u));
    EXPECT_EQ(*t.find(-1), -1);
    for (int i = 5; i < 256; ++i) ASSERT_EQ(*t.find(1000 + i), i);

    // Keys of the linear-form and constraint tables compare by value, whatever the number's form.
    LA::Hash_table<LA::Vector<Rational>, &LA::hash, int> forms;
    LA::Vector<Rational> a, b;
    a.insert(big(1), 3);
    a.insert(frac(1, 2), 1);
    b.insert(big(1), 3);
    // Passing through a big number reaches 1/2 by another route than frac(1, 2), yet the key must
    // count as the same.
    b.insert(big(0) + frac(1, 2) - big(0), 1);
    EXPECT_EQ(forms.insert(a, 0), 0);
    EXPECT_EQ(forms.insert(b, 1), 0);
    // Changing one variable index makes b a different key, so the next insert stores its own
    // value.
    b[1].index = 2;
    EXPECT_EQ(forms.insert(b, 1), 1);
}

TEST(SimplexHashTable, SetOfIntegersListsDuplicatesAndClearsByItsMembers) {
    LA::Set<int> s;
    EXPECT_EQ(s.insert(5), 0);
    EXPECT_EQ(s.insert(-2), 1);
    EXPECT_EQ(s.insert(5), 2);
    EXPECT_EQ(s.size(), 3);
    // 5 is listed at positions 0 and 2 but has one index entry, which is why the index counts 2
    // and the set 3.
    EXPECT_EQ(*s.index.find(5), 0) << "the index keeps the first position";
    EXPECT_EQ(s.index.size, 2);
    s.clear();
    EXPECT_FALSE(s.contains(5));
    EXPECT_FALSE(s.contains(-2));
    EXPECT_EQ(s.index.size, 0);
    EXPECT_EQ(s.size(), 0);

    for (int e : {3, 7, 9, -4}) s.insert(e);
    // The last member, -4, fills position 1, and its index entry has to follow it there.
    s.remove(7);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s.members[1], -4);
    EXPECT_EQ(*s.index.find(-4), 1);
    EXPECT_FALSE(s.contains(7));
    s.remove(-4);
    EXPECT_EQ(s.size(), 2);
    EXPECT_EQ(s.index.size, 2);
    EXPECT_TRUE(s.contains(3) && s.contains(9));
}

// Random operation sequences against std containers, with keys that collide in few buckets.
TEST(SimplexHashTable, RandomSequencesAgreeWithStdContainers) {
    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    std::mt19937 rng(20);
    for (int round = 0; round < 20; ++round) {
        LA::Hash_table<int, &LA::hash, int> table;
        LA::Hash_table<std::string, &LA::hash, int> names;
        std::unordered_map<int, int> tableOracle;
        std::map<std::string, int> namesOracle;
        LA::Set<int> set;
        std::vector<int> setOracle;
        LA::Int_set intSet;
        std::set<int> intSetOracle;
        Vec<Rational> vec;
        std::vector<Rational> vecOracle;
        int range = 0;
        // Between 1 and 2000 distinct keys: a small number gives many repeats, a large one many
        // rebuilds. The shift by keys / 2 below makes about half of them negative.
        int keys = 1 + int(rng() % 2000);
        for (int step = 0; step < 3000; ++step) {
            int k = int(rng() % unsigned(keys)) - keys / 2;
            int v = int(rng() % 1000);
            switch (rng() % 8) {
            case 0: {
                int answered = table.insert(k, v);
                // emplace keeps the value already stored, which is the rule insert follows too.
                auto [it, fresh] = tableOracle.emplace(k, v);
                ASSERT_EQ(answered, it->second);
                ASSERT_EQ(table.size, int(tableOracle.size()));
                break;
            }
            case 1: {
                std::string name = "v" + std::string(std::size_t(rng() % 30), 'z') + std::to_string(k);
                int answered = names.insert(name, v);
                auto [it, fresh] = namesOracle.emplace(name, v);
                ASSERT_EQ(answered, it->second);
                break;
            }
            case 2:
                // The set would list a second copy of k, so only absent keys are inserted. That
                // keeps its index as large as its member list, as checked after the loop.
                if (std::find(setOracle.begin(), setOracle.end(), k) == setOracle.end()) {
                    ASSERT_FALSE(set.contains(k));
                    ASSERT_EQ(set.insert(k), int(setOracle.size()));
                    setOracle.push_back(k);
                } else {
                    ASSERT_TRUE(set.contains(k));
                }
                break;
            case 3:
                if (!setOracle.empty()) {
                    std::size_t i = rng() % setOracle.size();
                    int e = setOracle[i];
                    set.remove(e);
                    // Repeats the set's own way of removing, last member into the gap, so that the
                    // positions can be compared as well as the contents.
                    setOracle[i] = setOracle.back();
                    setOracle.pop_back();
                    if (rng() % 50 == 0) { set.clear(); setOracle.clear(); }
                }
                break;
            case 4: {
                // The range starts at 0 and grows here before it is used, so the remainder below
                // never divides by 0.
                if (range < 64 || rng() % 4 == 0) { intSet.add_to_range(); ++range; }
                int e = int(rng() % unsigned(range));
                if (rng() % 3 == 0 && intSet.contains(e)) { intSet.remove(e); intSetOracle.erase(e); }
                else { intSet.insert(e); intSetOracle.insert(e); }
                if (rng() % 100 == 0) { intSet.clear(); intSetOracle.clear(); }
                break;
            }
            default: {
                // The denominator lies between 1 and 1000, never 0. Values of both kinds land in
                // the same slots as the Vec shrinks and refills.
                Rational r = rng() % 2 ? big(k) : frac(k, 1 + v);
                if (rng() % 10 == 0 && !vecOracle.empty()) { vec.pop(); vecOracle.pop_back(); }
                else if (rng() % 200 == 0) { vec.clear(); vecOracle.clear(); }
                else { vec.push(r); vecOracle.push_back(r); }
                break;
            }
            }
        }
        for (auto& [k, v] : tableOracle) ASSERT_EQ(*table.find(k), v);
        for (auto& [k, v] : namesOracle) ASSERT_EQ(*names.find(k), v);
        int counted = 0;
        for (int b = 0; b < table.buckets.size(); ++b)
            for (auto& node : table.buckets[b]) {
                // A node left in its old bucket by a rebuild would be missed by find; here it
                // shows up directly.
                ASSERT_EQ(table.bucket_of(node.key), b);
                ++counted;
            }
        ASSERT_EQ(counted, table.size);
        // The table grows before an insert that finds four nodes per bucket, so this limit holds
        // after every insert.
        ASSERT_LE(table.size, 4 * table.buckets.size());
        ASSERT_EQ(set.size(), int(setOracle.size()));
        ASSERT_EQ(set.index.size, int(setOracle.size()));
        for (int i = 0; i < set.size(); ++i) {
            ASSERT_EQ(set.members[i], setOracle[std::size_t(i)]);
            ASSERT_EQ(*set.index.find(set.members[i]), i);
        }
        ASSERT_TRUE(intSet.ok());
        // Removal changes the order of the members, so they are compared as a set.
        ASSERT_EQ(std::set<int>(intSet.members.begin(), intSet.members.end()), intSetOracle);
        ASSERT_EQ(vec.size(), int(vecOracle.size()));
        for (int i = 0; i < vec.size(); ++i) ASSERT_EQ(vec[i], vecOracle[std::size_t(i)]);
    }
}
