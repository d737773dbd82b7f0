// The debugging forms of the usual types and of types that extend the writer.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/Show.hpp"

namespace showtest {

// A type with an infix constructor of default fixity: l :-> r.
struct Rule {
    std::string lhs, rhs;
};
// The 9 is the operator's precedence: parentheses appear from level 10 on, as the cases at 9 and
// 10 below check.
void showsPrec(support::ShowWriter& w, int prec, const Rule& r) { support::showInfix(w, prec, 9, ":->", r.lhs, r.rhs); }

// A positional constructor whose arguments are a record, a list and an optional value.
struct Point {
    std::int64_t px, py;
};
void showsPrec(support::ShowWriter& w, int prec, const Point& p) {
    support::showRecord(w, prec, "Point", support::field("px", p.px), support::field("py", p.py));
}
struct Wrap {
    Point p;
    std::vector<Rule> rules;
    std::optional<int> extra;
};
// Each argument is shown as an operand, so the record and a present extra get parentheses, while a
// list or Nothing needs none.
void showsPrec(support::ShowWriter& w, int prec, const Wrap& x) {
    support::showConstructor(w, prec, "Wrap", x.p, x.rules, x.extra);
}

enum class Colour { Red, Green };
// The level is ignored because a bare name needs no parentheses. Whatever isn't Red prints as
// Green, so a new enumerator needs its own branch.
void showsPrec(support::ShowWriter& w, int, Colour c) { w << (c == Colour::Red ? "Red" : "Green"); }

// Extending code in another namespace calls showsPrec unqualified, even with its own overloads
// in scope: the writer brings in the library's.
std::string showPair(const std::vector<int>& xs, const Rule& r) {
    support::ShowWriter w;
    showsPrec(w, 0, xs);
    w << ' ';
    // Level 11 is that of a constructor argument, so the infix form comes out in parentheses; the
    // list above has its own brackets and needs none.
    showsPrec(w, 11, r);
    return w.take();
}

struct Case {
    const char* name;
    // shown is computed while the table is built, so a call that throws ends the test before any
    // row is compared.
    std::string shown, expected;
};

TEST(Show, UsualTypes) {
    // A negative number takes parentheses from level 7 on, but elements of lists, tuples and maps
    // start afresh, so -1 stays bare there. In texts, the bytes C3 A9 are the one character 233,
    // while the stray byte FF is shown as 255. The \& after it keeps the digit 1 from being read
    // as part of the number; \DEL is a name, so a digit may follow directly. The C++ literals are
    // split before "1" because a hex escape would swallow it.
    const Case cases[] = {
        {"bool", support::show(true) + support::show(false), "TrueFalse"},
        {"int", support::show(42), "42"},
        {"unsigned", support::show(42u), "42"},
        {"int64 min", support::show(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {"int64 min at 11", support::showAt(11, std::numeric_limits<std::int64_t>::min()), "(-9223372036854775808)"},
        {"uint64 max", support::show(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {"negative at 6", support::showAt(6, -1), "-1"},
        {"negative at 7", support::showAt(7, -1), "(-1)"},
        {"char", support::show('a'), "'a'"},
        {"char at 11", support::showAt(11, 'a'), "'a'"},
        {"char NUL", support::show('\0'), "'\\NUL'"},
        {"char quote", support::show('\''), "'\\''"},
        {"char SO", support::show(U'\x0E'), "'\\SO'"},
        {"C string", support::show("a\"b"), "\"a\\\"b\""},
        {"string", support::show(std::string("tab\there")), "\"tab\\there\""},
        {"string at 11", support::showAt(11, std::string("x")), "\"x\""},
        {"UTF-8", support::show(std::string("\xC3\xA9")), "\"\\233\""},
        {"invalid UTF-8 byte", support::show(std::string("\xFF" "1")), "\"\\255\\&1\""},
        {"DEL then digit", support::show(std::string("\x7F" "1")), "\"\\DEL1\""},
        {"vector of vectors", support::show(std::vector<std::vector<int>>{{1, 2}, {}}), "[[1,2],[]]"},
        {"vector of negatives", support::show(std::vector<int>{-1, 2}), "[-1,2]"},
        {"set", support::show(std::set<int>{3, 1, 2}), "fromList [1,2,3]"},
        {"set at 11", support::showAt(11, std::set<int>{}), "(fromList [])"},
        {"map", support::show(std::map<std::string, int>{{"b", 2}, {"a", -1}}), "fromList [(\"a\",-1),(\"b\",2)]"},
        {"map at 11", support::showAt(11, std::map<int, int>{{1, 2}}), "(fromList [(1,2)])"},
        {"pair at 11", support::showAt(11, std::pair{-1, std::string("a")}), "(-1,\"a\")"},
        {"tuple", support::show(std::tuple{1, 'c', std::string("s")}), "(1,'c',\"s\")"},
        {"empty tuple", support::show(std::tuple<>{}), "()"},
        {"Just Just", support::show(std::optional<std::optional<int>>{std::optional<int>{5}}), "Just (Just 5)"},
        {"Just at 11", support::showAt(11, std::optional<int>{5}), "(Just 5)"},
        {"Nothing at 11", support::showAt(11, std::optional<int>{}), "Nothing"},
        {"shared pointer", support::show(std::make_shared<const int>(-3)), "-3"},
        {"shared pointer at 11", support::showAt(11, std::make_shared<const int>(-3)), "(-3)"},
        {"enum", support::show(std::vector<Colour>{Colour::Red, Colour::Green}), "[Red,Green]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected) << c.name;
}

TEST(Show, ExtendedTypes) {
    const Rule r{"f(x)", "x"};
    // This sets p to {1, -2}, rules to one Rule and extra to 7; the negative py checks that a
    // record field takes no parentheses.
    const Wrap w{{1, -2}, {r}, 7};
    const Case cases[] = {
        {"infix at 0", support::show(r), "\"f(x)\" :-> \"x\""},
        {"infix at 9", support::showAt(9, r), "\"f(x)\" :-> \"x\""},
        {"infix at 10", support::showAt(10, r), "(\"f(x)\" :-> \"x\")"},
        {"infix in a list", support::show(std::vector<Rule>{r, r}), "[\"f(x)\" :-> \"x\",\"f(x)\" :-> \"x\"]"},
        {"infix under Just", support::show(std::optional<Rule>{r}), "Just (\"f(x)\" :-> \"x\")"},
        {"constructor", support::show(w), "Wrap (Point {px = 1, py = -2}) [\"f(x)\" :-> \"x\"] (Just 7)"},
        {"constructor at 11", support::showAt(11, Wrap{{0, 0}, {}, std::nullopt}),
         "(Wrap (Point {px = 0, py = 0}) [] Nothing)"},
        {"nullary constructor at 11", [] {
             // A lambda, because the helper writes to a ShowWriter while the table needs a string.
             // With no arguments there is nothing to group, so even level 11 adds no parentheses.
             support::ShowWriter out;
             support::showConstructor(out, 11, "Leaf");
             return out.take();
         }(), "Leaf"},
        {"record of no fields", [] {
             support::ShowWriter out;
             // A record without fields drops the braces too and prints as its bare name.
             support::showRecord(out, 11, "Unit");
             return out.take();
         }(), "Unit"},
        {"field shown by a function", [] {
             support::ShowWriter out;
             // The function adds parentheses from level 11 on. The expected text has none, so a
             // field's value must be shown below that level.
             support::showRecord(out, 0, "R", support::field("f", support::showWith([](support::ShowWriter& o, int prec) {
                                     support::showParen(o, prec >= 11, [&] { o << "custom"; });
                                 })));
             return out.take();
         }(), "R {f = custom}"},
        {"set of points", [] {
             support::ShowWriter out;
             // Point has no ordering, so a std::set of it couldn't be filled; showFromList gives
             // the same form from a vector. The elements, like those of a list, stay without
             // parentheses.
             support::showFromList(out, 0, std::vector<Point>{{1, 2}});
             return out.take();
         }(), "fromList [Point {px = 1, py = 2}]"},
        {"unqualified calls from another namespace", showPair({1, 2}, r), "[1,2] (\"f(x)\" :-> \"x\")"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected) << c.name;
}

}  // namespace showtest
