// The general helpers and the model-report pieces, on their edge cases.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "constraint/Lists.hpp"
#include "constraint/Texts.hpp"
#include "constraint/Formula/ModelReport.hpp"
#include "support/Fatal.hpp"
#include "support/FileText.hpp"
#include "support/TempFile.hpp"

namespace constraint {
namespace {

using V = std::vector<int>;

// The cases concentrate on repeats and empty lists, where these helpers differ from plain set
// operations.
TEST(Auxiliary, Lists) {
    EXPECT_EQ(getIndexOf(3, V{1, 2, 3, 3}), 2);
    EXPECT_EQ(getIndexOf(9, V{1, 2, 3}), -1);
    EXPECT_EQ(getIndexOf(9, V{}), -1);
    EXPECT_EQ(removeDuplicates(V{1, 2, 1, 3, 2}), (V{1, 2, 3}));
    // Repeats in the first list stay; the second adds only what is new, and adds it once.
    EXPECT_EQ(listUnion(V{1, 1, 2}, V{2, 3, 3}), (V{1, 1, 2, 3}));
    // Each element of the second list removes one occurrence, the first, so the later 1 remains.
    // The intersection below keeps every matching occurrence instead.
    EXPECT_EQ(listDifference(V{1, 2, 1, 3}, V{1, 3}), (V{2, 1}));
    EXPECT_EQ(listIntersection(V{1, 2, 1, 3}, V{1}), (V{1, 1}));
    EXPECT_FALSE(anyIn(V{}, V{1}));
    EXPECT_TRUE(anyIn(V{1, 2}, V{2}));
    // A value present in both lists appears once in the result.
    EXPECT_EQ(mergeAscending(V{1, 3, 5}, V{2, 3, 4}), (V{1, 2, 3, 4, 5}));
    EXPECT_EQ(mergeAscending(V{}, V{4, 5}), (V{4, 5}));
    // Zeros are added at the end up to the given length; a list that is already longer is returned
    // whole.
    EXPECT_EQ(addZeros(4, V{0, 1, 1}), (V{0, 1, 1, 0}));
    EXPECT_EQ(addZeros(2, V{0, 1, 1}), (V{0, 1, 1}));
    EXPECT_EQ(addZeros(2, V{}), (V{0, 0}));
    // With a repeated key the first pair wins.
    EXPECT_EQ(toFunction(std::vector<std::pair<int, int>>{{1, 10}, {1, 11}}, 1), 10);
}

TEST(Auxiliary, InsertionSortIsStableAndLiteral) {
    EXPECT_EQ(ordering(V{3, 1, 2, 1}), (V{1, 1, 2, 3}));
    EXPECT_EQ(insertOrdered(2, V{1, 2, 3}), (V{1, 2, 2, 3}));
    // With nothing to compare against, the element is placed whatever the test would say.
    EXPECT_EQ(insertOrderedBy([](int, int) { return false; }, 7, V{}), (V{7}));
    // Pairs ordered by their first component only: equal keys keep their input order.
    using P = std::pair<int, char>;
    // The test has to be <= and not <: an element is put before the first one it admits, so equal
    // keys keep their order only if they admit each other.
    auto byKey = [](const P& a, const P& b) { return a.first <= b.first; };
    EXPECT_EQ(orderingBy(byKey, std::vector<P>{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}}),
              (std::vector<P>{{1, 'b'}, {1, 'd'}, {2, 'a'}, {2, 'c'}}));
    // A test that is no order: the insertion procedure decides (x goes before the first y it admits).
    auto odd = [](int a, int b) { return (a + b) % 3 == 0; };
    // The result shows that elements are inserted from the last to the first: 3 gives {3}; 1 is
    // not admitted before 3 and gives {3, 1}; 2 is not admitted before 3 but is before 1, as 2 + 1
    // is divisible by 3, and gives {3, 2, 1}.
    EXPECT_EQ(orderingBy(odd, V{2, 1, 3}), (V{3, 2, 1}));
}

TEST(Auxiliary, BucketTable) {
    EXPECT_TRUE(emptyHash<int>(0).empty());
    EXPECT_TRUE(emptyHash<int>(-1).empty());
    EXPECT_TRUE(isHashEmpty(emptyHash<int>(-1)));
    EXPECT_EQ(emptyHash<int>(3), (HashTable<int>{{}, {}, {}}));
    // The function picks the bucket, here 0 for even and 1 for odd numbers. Within a bucket the
    // later element stands in front, so 1, 2, 3, 4 gives {4, 2} and {3, 1}.
    EXPECT_EQ(buildHash(emptyHash<int>(2), V{1, 2, 3, 4}, [](int x) { return x % 2; }), (HashTable<int>{{4, 2}, {3, 1}}));
    // Two buckets have the indexes 0 and 1, so 2 is the first index out of range.
    EXPECT_EQ(support::fatalMessage([] { insertHash(emptyHash<int>(2), 2, 0); }),
              "Error (Constraint.Auxiliary): insertHash: bucket 2 outside a table of 2 buckets");
}

TEST(Auxiliary, Texts) {
    using S = std::vector<std::string>;
    EXPECT_EQ(removeBlanks("a \t\nb"), "ab");
    EXPECT_EQ(breakWith(',', "a,,b"), (S{"a", "", "b"}));
    EXPECT_EQ(breakWith(',', "a,"), (S{"a"}));
    EXPECT_EQ(breakWith(',', ",a"), (S{"", "a"}));
    EXPECT_EQ(breakWith(',', ","), (S{""}));
    EXPECT_EQ(breakWith(',', ""), S{});
    EXPECT_EQ(removeInvalidChars("f(x)-1"), "f_x__1");
    EXPECT_EQ(removeInvalidChars("été_²ß δ٣"), "été_²ß_δ٣");  // Letters and numbers of every script stay.
    EXPECT_TRUE(isInteger(""));
    EXPECT_TRUE(isInteger("007"));
    EXPECT_FALSE(isInteger("-1"));
    EXPECT_FALSE(isInteger("1.0"));
    struct Case { std::string path, name; };
    // Only the last extension is cut, both slash styles separate folders, and a name made of
    // nothing but an extension becomes empty.
    const Case names[] = {{"dir/sub/name.tar.gz", "name.tar"}, {"C:\\dir\\file.txt", "file"}, {"name", "name"},
                          {".hidden", ""}, {"dir/", ""}};
    for (const auto& c : names) EXPECT_EQ(getName(c.path), c.name) << c.path;
}

TEST(Auxiliary, Numbers) {
    using I = std::vector<std::int64_t>;
    EXPECT_EQ(intToBinary(0), I{});
    EXPECT_EQ(intToBinary(1), I{1});
    EXPECT_EQ(intToBinary(6), (I{0, 1, 1}));
    EXPECT_EQ(intToBase(10, 305), (I{5, 0, 3}));
    // Digits are stored lowest first, so zeros added at the end are leading zeros and leave the
    // number unchanged: 2 stays 2 in three digits.
    EXPECT_EQ(addZeros(3, intToBinary(2)), (I{0, 1, 0}));
    EXPECT_EQ(strToNum("0123"), 123);
    EXPECT_EQ(strToNum("7"), 7);
    EXPECT_EQ(charToNum(U'a'), 49);
    EXPECT_EQ(support::fatalMessage([] { strToNum(""); }), "Error (Constraint.Auxiliary): strToNum of the empty text");
    // Twenty nines exceed the 64-bit range, and the checked arithmetic reports that instead of
    // wrapping.
    EXPECT_EQ(support::fatalMessage([] { strToNum("99999999999999999999"); }),
              "Error (Constraint.Auxiliary): integer overflow");
    EXPECT_EQ(support::fatalMessage([] { intToBase(1, 5); }),
              "Error (Constraint.Auxiliary): intToBase: base 1 and number 5 outside base >= 2, number >= 0");
}

// Whole files are read by the suite's one file reader.
TEST(Auxiliary, Reading) {
    support::TempFile empty("aux");
    support::FileText read = support::readFileText(empty.path());
    EXPECT_EQ(read.text, "");
    EXPECT_EQ(read.error, 0);
    EXPECT_NE(support::readFileText("/nonexistent/file").error, 0);
    // A folder opens but does not read.
    support::TempDir folder("aux");
    EXPECT_EQ(support::readFileText(folder.path()).error, EISDIR);
    std::string text = "kept ";
    EXPECT_EQ(support::appendFileText(folder.path(), text), EISDIR);
    // This append follows a failed one into the same string. The final comparison shows that the
    // failure added nothing and that the file's text went behind what was there.
    EXPECT_EQ(support::appendFileText(folder.put("f", std::string(100000, 'x')), text), 0);
    EXPECT_EQ(text, "kept " + std::string(100000, 'x'));
}

// ---------------------------------------------------------------------------------------------

TEST(ModelReport, Bounds) {
    using R = std::vector<std::vector<Bound>>;
    using E = std::vector<Bound>;
    const Bound none;
    struct Case { R rows; E entries; std::optional<Bounds> result; };
    // The results fit reading each row as factor times x >= entry. A positive factor gives a lower
    // bound and a negative one an upper bound, with the quotient rounded down: 1/2 to 0, -1/2 to
    // -1, -7/3 to -3. Of several bounds the tightest is kept. A factor 0 with entry 0 adds
    // nothing, but with entry 1 it cannot hold and gives the empty range 1 to 0, even though a
    // malformed row follows. A malformed row met earlier, an absent number or unequal counts give
    // nullopt.
    const Case cases[] = {
        {{}, {}, Bounds{none, none}},
        {{{1}, {-1}}, {0, -3}, Bounds{0, 3}},
        {{{2}}, {1}, Bounds{0, none}},
        {{{-2}}, {1}, Bounds{none, -1}},
        {{{3}}, {-7}, Bounds{-3, none}},
        {{{1}, {1}}, {2, 5}, Bounds{5, none}},
        {{{-1}, {-1}}, {-7, -4}, Bounds{none, 4}},
        {{{0}}, {0}, Bounds{none, none}},
        {{{1}, {0}, {1, 0}}, {4, 1, 0}, Bounds{1, 0}},
        {{{1, 0}, {0}}, {0, 1}, std::nullopt},
        {{{1}, {1}}, {0}, std::nullopt},
        {{{1}}, {0, 1}, std::nullopt},
        {{{}}, {0}, std::nullopt},
        {{{none}}, {0}, std::nullopt},
        {{{1}}, {none}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(getBound(none, none, c.rows, c.entries), c.result);
}

const Printer<std::string> str = [](const std::string& s) { return support::text(s); };

TEST(ModelReport, VectorsAndMixfixNames) {
    using A = std::vector<std::vector<std::string>>;
    EXPECT_TRUE(pPrintVector_(str, {}).isEmpty());
    EXPECT_EQ(support::render(pPrintVector_(str, {"a"})), "a");
    EXPECT_EQ(support::render(pPrintVector_(str, {"a", "b", "c"})), "[a ; b ; c]");
    struct Case { std::string name; A args; std::string text; };
    // Each underscore takes the next argument. Arguments left over follow in parentheses, as in "f
    // x (y)", and underscores left over are printed as they are, as in " x +_". An argument of
    // several entries is printed as a bracketed vector.
    const Case cases[] = {
        {"_>_", {{"x"}, {"y"}}, " x > y"}, {"p", {{"x"}, {"y"}}, "p(x,y)"}, {"p", {}, "p"},
        {"p", {{"x1", "x2"}}, "p([x1 ; x2])"}, {"_+_", {{"x"}}, " x +_"}, {"f_", {{"x"}, {"y"}}, "f x (y)"},
        {"__", {{"x"}, {"y"}}, " x  y"}, {"_", {{"x"}}, " x"}, {"", {{"x"}}, "(x)"}, {"is_zero", {{"x"}}, "is x zero"},
    };
    for (const auto& c : cases) EXPECT_EQ(support::render(pPrintUnfix(str, c.name, c.args)), c.text) << c.name;
    EXPECT_TRUE(pPrintUnfix(str, "", {}).isEmpty());
}

TEST(ModelReport, PiecewiseAndPredicateInterpretations) {
    using Pieces = std::vector<std::pair<std::string, std::string>>;
    const std::function<bool(const std::string&, const std::string&)> eq = [](auto& a, auto& b) { return a == b; };
    // The first argument is the condition that counts as true, recognised through eq and not by
    // its printed form.
    auto cond = [&](const Pieces& ps) { return support::render(pPrintCondInterp<std::string>("true", str, eq, ps)); };
    EXPECT_EQ(cond({{"true", "f"}}), "f");
    EXPECT_EQ(cond({{"c", "f"}}), "\n  f  if c");
    EXPECT_EQ(cond({{"c1", "f1"}, {"c2", "f2"}}), "\n  f1  if c1\n  f2  if c2");
    EXPECT_EQ(cond({{"true", "f1"}, {"c2", "f2"}}), "\n  f1  if true\n  f2  if c2");
    // A true condition is left out only on the last piece, which then follows directly without a
    // line break. On an earlier piece, as in the case above, it is printed like any other
    // condition.
    EXPECT_EQ(cond({{"c1", "f1"}, {"true", "f2"}}), "\n  f1  if c1f2");
    EXPECT_EQ(support::fatalMessage([&] { cond({}); }),
              "Error (Constraint.CCodeConstraints): an interpretation without pieces");
    auto pred = [&](const std::string& p, const std::vector<std::vector<std::string>>& args, const Pieces& ps) {
        return support::render(pPrintPredicatePair<std::string, std::string, std::string>(str, str, str, "true", eq, p, args, ps));
    };
    EXPECT_EQ(pred("p", {}, {{"true", "f"}}), "p <=> f");
    // A conditional piece starts on a new line, so the arrow ends its own line with a blank.
    EXPECT_EQ(pred("_>_", {{"x"}, {"y"}}, {{"c", "f"}}), " x > y <=> \n  f  if c");
}

}  // namespace
}  // namespace constraint
