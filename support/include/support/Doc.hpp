#pragma once
// Doc: the pretty-printing document algebra (the classic layout combinators) and its renderer.
//
// A Doc is an immutable value: cheap to copy (one shared pointer), safe to share between threads,
// and it shares the structure of the documents it was built from. Building a Doc does no layout
// work; every choice (sep, cat, fsep, fcat, hang) is made by `render`, which follows the classic
// combinator semantics exactly and renders in page mode with line length 100 and 1.5 ribbons per
// line: a line fits when it ends at or before column 100 and holds at most 67 characters after
// its indentation.
//
// `empty` is the unit of every composition: `a & empty` is `a` (no blank), and list combinators
// drop empty elements. `text "s"` is one line of width "number of characters of s" (code points),
// even when s holds a newline, which is written unchanged.
//
// Operators (C++ precedence differs from the classic one, so mind the parentheses):
//   a + b    the classic `<>`:  b's first line continues a's last line, no blank;
//   a & b    the classic `<+>`: the same with one blank (none next to an empty side).
// `&` binds LOOSER than `+` in C++: `a & b + c` is `a & (b + c)`. Both are associative except
// next to an empty document, so write `(a & b) + c` when b may be empty. Vertical composition
// has named functions only: `above(a, b)` is `$$`, `aboveNoOverlap(a, b)` is `$+$`; `vcat` is the
// usual way to stack many documents.
//
// Rendering is lazy and iterative: each choice looks at one line of its first alternative, so
// there are no exponential fitting checks and no quadratic string building; long chains of `+`,
// `&` or `above` stay linear; very deep documents are rendered on the large stack
// (support/Stack.hpp); destroying long chains of documents does not recurse. As in the classic
// algorithm, a document nested n levels deep inside horizontal compositions that must each be
// laid out (a term f(f(...)) of depth n whose arguments are filled) costs O(n^2).

#include <cstdint>
#include <functional>
#include <optional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace support {

namespace detail {
struct DocNode;
struct DocAccess;
}

class Doc {
public:
    Doc() = default;                                                    // The empty document.

    bool isEmpty() const { return node_ == nullptr; }                   // True only for `empty` (and what reduces to it structurally).

    Doc& operator+=(const Doc& b);                                      // *this = *this + b.

private:
    friend struct detail::DocAccess;
    explicit Doc(std::shared_ptr<const detail::DocNode> n) : node_(std::move(n)) {}
    std::shared_ptr<const detail::DocNode> node_;
};

// Basic documents:
Doc empty         ();                                                   // No lines at all; unit of every composition.
Doc text          (std::string_view s);                                 // s on one line; width = number of code points.
Doc char_         (char c);                                             // text of the single character c.
Doc sizedText     (int width, std::string_view s);                      // s, counted as `width` columns.
Doc zeroWidthText (std::string_view s);                                 // s, counted as 0 columns (markup).
Doc integer       (std::int64_t n);                                     // Decimal text of n.

// Punctuation (each a one-character text):
Doc comma  ();                                                          // ","
Doc semi   ();                                                          // ";"
Doc colon  ();                                                          // ":"
Doc space  ();                                                          // " "
Doc equals ();                                                          // "="
Doc lparen ();                                                          // "("
Doc rparen ();                                                          // ")"
Doc lbrack ();                                                          // "["
Doc rbrack ();                                                          // "]"
Doc lbrace ();                                                          // "{"
Doc rbrace ();                                                          // "}"

// Horizontal composition:
Doc operator+     (const Doc& a, const Doc& b);                         // `<>`: side by side, no blank.
Doc operator&     (const Doc& a, const Doc& b);                         // `<+>`: side by side, one blank unless a side is empty.
Doc beside        (const Doc& a, const Doc& b);                         // Same as a + b.
Doc besideSpace   (const Doc& a, const Doc& b);                         // Same as a & b.

// Vertical composition:
Doc above         (const Doc& a, const Doc& b);                         // `$$`: b below a; b's first line may overlap a's last line.
Doc aboveNoOverlap(const Doc& a, const Doc& b);                         // `$+$`: b below a, never overlapping.

// Indentation:
Doc nest          (int k, const Doc& d);                                // d indented k more columns (no effect when placed horizontally).
Doc hang          (const Doc& d1, int k, const Doc& d2);                // sep({d1, nest(k, d2)}).

// Lists (empty elements are dropped):
Doc hcat          (std::vector<Doc> ds);                                // a + b + ...
Doc hsep          (std::vector<Doc> ds);                                // a & b & ...
Doc vcat          (std::vector<Doc> ds);                                // above(a, above(b, ...)).
Doc sep           (std::vector<Doc> ds);                                // hsep if it fits on one line, else vcat.
Doc cat           (std::vector<Doc> ds);                                // hcat if it fits on one line, else vcat.
Doc fsep          (std::vector<Doc> ds);                                // Paragraph fill, one blank between items.
Doc fcat          (std::vector<Doc> ds);                                // Paragraph fill, no blank.
std::vector<Doc> punctuate(const Doc& p, std::vector<Doc> ds);         // {d1 + p, ..., d(n-1) + p, dn}.
// As in the classic definition, vcat folds its items onto `empty`, so its last item meets a
// document placed below the vcat with `above`: aboveNoOverlap(vcat({a}), b) lays out as above(a, b).

// Enclosing:
Doc parens        (const Doc& d);                                       // "(" d ")"
Doc brackets      (const Doc& d);                                       // "[" d "]"
Doc braces        (const Doc& d);                                       // "{" d "}"
Doc quotes        (const Doc& d);                                       // "'" d "'"
Doc doubleQuotes  (const Doc& d);                                       // "\"" d "\""
Doc maybeParens   (bool b, const Doc& d);                               // parens(d) if b, else d.

// The default list form: "[", the items each but the last followed by ",", filled across lines
// (fsep), then "]"; continuation lines align one column right of "[". No items give "[]".
Doc list          (std::vector<Doc> items);
template <class Range, class ToDoc>
Doc list          (const Range& items, ToDoc toDoc);                    // list of toDoc(item) for each item.

// Rendering:
enum class Mode { Page, OneLine, Left };                                // Page: full layout; OneLine: newlines become blanks; Left: no indentation.
struct Style {
    Mode   mode           = Mode::Page;
    int    lineLength     = 100;
    double ribbonsPerLine = 1.5;
};
std::string render(const Doc& d);                                       // Page mode, line length 100, 1.5 ribbons; no trailing newline.
std::string render(const Doc& d, const Style& style);                  // Any mode and widths.
std::ostream& operator<<(std::ostream& out, const Doc& d);              // Writes render(d).
// Streaming: the text render(hcat(pieces)) gives, for the pieces next() gives one at a time until
// it gives none, written through write piece by piece as each is laid out. Only the piece being
// laid out is held (with the next ones while a choice in it looks past its end), so a long text
// is never held whole, nor all its documents at once.
void renderPieces(const std::function<std::optional<Doc>()>& next,
                  const std::function<void(std::string_view)>& write);

// ---------------------------------------------------------------------------------------------

template <class Range, class ToDoc>
Doc list(const Range& items, ToDoc toDoc) {
    std::vector<Doc> ds;
    for (const auto& item : items) ds.push_back(toDoc(item));
    return list(std::move(ds));
}

}  // namespace support
