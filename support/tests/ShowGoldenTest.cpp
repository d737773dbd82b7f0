// Every row of the reference derived text forms (show.tsv) is a case: its value is read with a
// small reader of the file's notation into the C++ types the writer supports (texts, characters,
// integers, vectors, pairs, optionals, maps and the three example types), shown, and compared
// character for character.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "GoldenTable.hpp"
#include "support/Parse.hpp"
#include "support/Show.hpp"

namespace showgolden {

// record Point = Point { px : integer, py : integer }
struct Point {
    std::int64_t px, py;
};
void showsPrec(support::ShowWriter& w, int prec, const Point& p) {
    support::showRecord(w, prec, "Point", support::field("px", p.px), support::field("py", p.py));
}

// variant V = V integer
struct V {
    std::int64_t n;
};
void showsPrec(support::ShowWriter& w, int prec, const V& v) { support::showConstructor(w, prec, "V", v.n); }

// variant Tree = Leaf | Node Tree integer Tree
struct Tree {
    std::shared_ptr<const Tree> left, right;  // Both null for Leaf.
    std::int64_t value = 0;
};
void showsPrec(support::ShowWriter& w, int prec, const Tree& t) {
    // Only left is tested, and the other branch dereferences right as well, so a tree with just
    // one child set must not be built; tree() sets both or neither.
    if (!t.left) support::showConstructor(w, prec, "Leaf");
    else support::showConstructor(w, prec, "Node", *t.left, t.value, *t.right);
}

// Value contains itself through the aliases below, so it is declared first. std::optional keeps
// its element inline and needs a complete type, hence the pointer; a shared pointer is shown as
// what it points to, so the text has no trace of it.
struct Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<std::int64_t, Value>;
using Optional = std::optional<std::shared_ptr<const Value>>;

struct Value {
    std::variant<std::string, char32_t, std::int64_t, Point, V, Tree, ValueList, std::pair<std::int64_t, std::int64_t>,
                 Optional, ValueMap>
        v;
    std::u32string codePoints;  // For texts: the same text as code points.
};
// The level goes through unchanged, so the N of an "at N:" row reaches the alternative itself.
// Lists, maps and optionals come back here for the values they hold.
void showsPrec(support::ShowWriter& w, int prec, const Value& x) {
    std::visit([&](const auto& alt) { showsPrec(w, prec, alt); }, x.v);
}

class ValueReader : golden::Cursor {
public:
    explicit ValueReader(std::string_view s) : Cursor(s) {}

    // "at N: x" or x; returns the level and the value.
    std::pair<int, Value> readAll() {
        int level = 0;
        if (eat("at ")) {
            level = static_cast<int>(integer());
            expect(":");
        }
        Value v = value();
        skipBlanks();
        // A value that parses but leaves text behind is refused, so a misspelt row can't pass on
        // its first half.
        if (i_ != s_.size()) fail("trailing text");
        return {level, std::move(v)};
    }

private:
    std::int64_t integer() {
        skipBlanks();
        std::size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
        if (start == i_) fail("expected an integer");
        // The sign stays in the text given to std::stoll, so the smallest 64-bit value, whose
        // digits alone would overflow, can be read. A number out of range makes std::stoll throw.
        return std::stoll(std::string(s_.substr(start, i_ - start)));
    }
    // Reads hexadecimal digits up to the first other character: U+E9 gives 233.
    char32_t codePoint() {
        expect("U+");
        std::size_t start = i_;
        while (i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
        return static_cast<char32_t>(std::stoul(std::string(s_.substr(start, i_ - start)), nullptr, 16));
    }
    // Skips blanks even when the answer is false. value() calls this first, and its direct look at
    // s_ for Leaf or Node( relies on the blanks being gone.
    bool startsInteger() {
        skipBlanks();
        return i_ < s_.size() && (s_[i_] == '-' || std::isdigit(static_cast<unsigned char>(s_[i_])));
    }
    std::int64_t field(std::string_view name) {
        expect(name);
        expect("=");
        return integer();
    }
    Tree tree() {
        if (eat("Leaf")) return Tree{};
        expect("Node(");
        Tree t;
        // The recursion follows the text from left to right, so these steps can't be reordered:
        // Node(Leaf,3,Leaf) gives two empty children around the value 3.
        t.left = std::make_shared<const Tree>(tree());
        expect(",");
        t.value = integer();
        expect(",");
        t.right = std::make_shared<const Tree>(tree());
        expect(")");
        return t;
    }
    Value value() {
        Value x;
        if (startsInteger()) {
            x.v = integer();
        } else if (eat("integer ")) {
            x.v = integer();
        } else if (eat("string [")) {
            // Both forms are built from the same code points: U+E9 adds two bytes, C3 A9, to s and
            // one element to codePoints. The test shows each and expects the same text.
            std::string s;
            while (!eat("]")) {
                char32_t c = codePoint();
                s += support::parse::encodeUtf8(c);
                x.codePoints += c;
            }
            x.v = std::move(s);
        } else if (eat("character ")) {
            x.v = codePoint();
        } else if (eat("Point(")) {
            Point p{};
            p.px = field("px");
            expect(",");
            p.py = field("py");
            expect(")");
            x.v = p;
        } else if (eat("V(")) {
            V v{integer()};
            expect(")");
            x.v = v;
        } else if (s_.substr(i_).starts_with("Leaf") || s_.substr(i_).starts_with("Node(")) {
            x.v = tree();
        } else if (eat("list[")) {
            ValueList items;
            // An empty list can't show its element type, so the notation spells it out; the words
            // are checked and then dropped, as ValueList has no place for them.
            if (eat("]")) {
                expect("of integers");
            } else {
                do items.push_back(value());
                while (eat(","));
                expect("]");
            }
            x.v = std::move(items);
        } else if (eat("pair(")) {
            std::int64_t a = integer();
            expect(",");
            std::int64_t b = integer();
            expect(")");
            x.v = std::pair{a, b};
        } else if (eat("present(")) {
            Optional o = std::make_shared<const Value>(value());
            expect(")");
            x.v = std::move(o);
        } else if (eat("absent")) {
            x.v = Optional();
        } else if (eat("map{")) {
            ValueMap m;
            if (eat("}")) {
                expect("from integer to string");
            } else {
                do {
                    std::int64_t k = integer();
                    expect(":");
                    // Entries end up ordered by key, whatever their order in the row. On a
                    // repeated key emplace keeps the first entry, though the later value is still
                    // read to move past it.
                    m.emplace(k, value());
                } while (eat(","));
                expect("}");
            }
            x.v = std::move(m);
        } else {
            fail("unknown value");
        }
        return x;
    }
};

TEST(ShowGolden, EveryReferenceFormMatches) {
    int rows = golden::forEachRow("show.tsv", "id\tvalue\tshown", [](const std::vector<std::string>& f) {
        const auto& [level, x] = ValueReader(f[1]).readAll();
        EXPECT_EQ(support::showAt(level, x), f[2]) << f[0] << ": " << f[1];
        if (std::holds_alternative<std::string>(x.v)) {  // The code-point form of a text agrees.
            EXPECT_EQ(support::showAt(level, x.codePoints), f[2]) << f[0] << " (u32string)";
        }
    });
    // Catches a table that is cut short or read only in part; adding or removing rows in show.tsv
    // means changing this count.
    EXPECT_EQ(rows, 83);
}

}  // namespace showgolden
