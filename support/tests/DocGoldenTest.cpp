// Every row of the reference renderings (doc.tsv) is a case: its expression is read with a small
// reader of the file's notation, built with the combinators, rendered, and compared character
// for character.

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "GoldenTable.hpp"
#include "support/Doc.hpp"

namespace {

using support::Doc;

// A value of the notation: a document, a list of documents, or an integer.
using Value = std::variant<Doc, std::vector<Doc>, long>;

// A recursive descent reader with one method per level of precedence: vertical() takes its
// operands from horizontal(), which takes its own from application(), and atom() goes back to
// vertical() inside brackets. So `a $$ b <> c` groups as `a $$ (b <> c)`. Each level returns a
// Value, and asDoc, asList or asInt checks the kind where it is used.
class ExpressionReader : golden::Cursor {
public:
    explicit ExpressionReader(std::string_view s) : Cursor(s) {}

    Doc readAll() {
        Doc d = asDoc(vertical());
        skipBlanks();
        // An expression has to use up the whole field; otherwise a row could pass on the part that
        // happened to be read.
        if (i_ != s_.size()) fail("trailing text");
        return d;
    }

private:
    Doc asDoc(const Value& v) const {
        if (const Doc* d = std::get_if<Doc>(&v)) return *d;
        // fail must not return, since this path has no value to give back.
        fail("expected a document");
    }
    std::vector<Doc> asList(const Value& v) const {
        if (const auto* l = std::get_if<std::vector<Doc>>(&v)) return *l;
        fail("expected a list");
    }
    long asInt(const Value& v) const {
        if (const long* n = std::get_if<long>(&v)) return *n;
        fail("expected an integer");
    }

    // `$$` and `$+$`, left-associative, below `<>` and `<+>`.
    Value vertical() {
        Value left = horizontal();
        for (;;) {
            if (eat("$+$")) left = support::aboveNoOverlap(asDoc(left), asDoc(horizontal()));
            else if (eat("$$")) left = support::above(asDoc(left), asDoc(horizontal()));
            else return left;
        }
    }
    Value horizontal() {
        Value left = application();
        for (;;) {
            if (eat("<+>")) left = asDoc(left) & asDoc(application());
            else if (eat("<>")) left = asDoc(left) + asDoc(application());
            else return left;
        }
    }
    std::string identifier() {
        skipBlanks();
        std::size_t start = i_;
        while (i_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_]))) ++i_;
        return std::string(s_.substr(start, i_ - start));
    }
    // A name followed by as many arguments as that combinator takes. At the end of the text the
    // name comes out empty, matches nothing and ends in the fail below.
    Value application() {
        skipBlanks();
        // std::isalpha is undefined for negative values, hence the cast to unsigned char.
        if (i_ < s_.size() && !std::isalpha(static_cast<unsigned char>(s_[i_]))) return atom();
        const std::string f = identifier();
        if (f == "empty") return support::empty();
        if (f == "comma") return support::comma();
        if (f == "semi") return support::semi();
        if (f == "colon") return support::colon();
        if (f == "space") return support::space();
        if (f == "equals") return support::equals();
        if (f == "text") return support::text(stringLiteral());
        if (f == "char") return support::char_(charLiteral());
        if (f == "nest") {
            // Read in a statement of its own because C++ leaves the order of function arguments
            // open: with two atom() calls in one argument list, the body could be read before the
            // number.
            long k = asInt(atom());
            return support::nest(static_cast<int>(k), asDoc(atom()));
        }
        if (f == "hang") {
            Doc d1 = asDoc(atom());
            long k = asInt(atom());
            return support::hang(d1, static_cast<int>(k), asDoc(atom()));
        }
        if (f == "punctuate") {
            // The separator comes first in the text, so it too is read before the call that reads
            // the list.
            Doc p = asDoc(atom());
            return support::punctuate(p, asList(atom()));
        }
        if (f == "hcat") return support::hcat(asList(atom()));
        if (f == "hsep") return support::hsep(asList(atom()));
        if (f == "vcat") return support::vcat(asList(atom()));
        if (f == "sep") return support::sep(asList(atom()));
        if (f == "cat") return support::cat(asList(atom()));
        if (f == "fsep") return support::fsep(asList(atom()));
        if (f == "fcat") return support::fcat(asList(atom()));
        if (f == "parens") return support::parens(asDoc(atom()));
        if (f == "brackets") return support::brackets(asDoc(atom()));
        if (f == "braces") return support::braces(asDoc(atom()));
        if (f == "quotes") return support::quotes(asDoc(atom()));
        if (f == "doubleQuotes") return support::doubleQuotes(asDoc(atom()));
        fail("unknown combinator " + f);
    }
    // An argument: parenthesised expression, list, integer, or a combinator without arguments.
    Value atom() {
        skipBlanks();
        if (eat("(")) {
            Value v = vertical();
            expect(")");
            return v;
        }
        if (eat("[")) {
            std::vector<Doc> items;
            // The empty list has to be caught here, as the loop below reads an item before it
            // looks for a comma.
            if (eat("]")) return items;
            // Items are full expressions, so operators need no parentheses inside a list: `[empty
            // $$ comma, semi]` has two items.
            do items.push_back(asDoc(vertical()));
            while (eat(","));
            expect("]");
            return items;
        }
        if (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '-')) {
            // Steps over the sign or first digit unchecked, so that the loop has only digits left
            // to match. A '-' with no digit after it makes std::stol throw.
            std::size_t start = i_++;
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
            return std::stol(std::string(s_.substr(start, i_ - start)));
        }
        // A name met here takes its arguments as well: `nest 2 nest 3 empty` reads as `nest 2
        // (nest 3 empty)`.
        return application();
    }
    std::string stringLiteral() {
        expect("\"");
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c == '\\') {
                // at() throws when the text ends right after a backslash. Of the escapes only `\n`
                // is translated; any other character stands for itself, which is how a quote or a
                // backslash gets into a string.
                char e = s_.at(i_++);
                out += e == 'n' ? '\n' : e;
            } else {
                out += c;
            }
        }
        expect("\"");
        return out;
    }
    char charLiteral() {
        expect("'");
        char c = s_.at(i_++);
        // The character after a backslash is taken as it is, so `'\''` gives a single quote.
        if (c == '\\') c = s_.at(i_++);
        expect("'");
        return c;
    }
};

TEST(DocGolden, EveryReferenceRenderingMatches) {
    int rows = golden::forEachRow("doc.tsv", "id\texpression\trendering", [](const std::vector<std::string>& f) {
        Doc d = ExpressionReader(f[1]).readAll();
        // Only the rendering is unescaped here; the escapes inside an expression belong to its
        // literals and are resolved by the reader.
        EXPECT_EQ(support::render(d), golden::unescape(f[2])) << f[0] << ": " << f[1];
    });
    // Without the count, a table that was cut short or yielded no rows would pass unnoticed. It
    // has to change along with the table.
    EXPECT_EQ(rows, 104);
}

}  // namespace
