#pragma once
// Show: the debugging form of values (the derived text form: constructors, records, lists,
// optional values, maps, quoted and escaped texts), written at a precedence level.
//
// Levels: 0 for a value printed whole, for list elements, pair components and record fields;
// 11 (`argLevel`) for an argument of a constructor written positionally. A constructor with
// arguments and a record are parenthesised at level 11 and above; a negative integer at level 7
// and above; a constructor without arguments never is.
//
// Extending it to a type: write, in the type's own namespace, an overload
//
//     void showsPrec(support::ShowWriter& w, int prec, const Term& t);
//
// usually as one line with the helpers below:
//
//     support::showConstructor(w, prec, "F", t.symbol, t.args);          // F sym [a,b]
//     support::showRecord(w, prec, "IdFTRS", support::field("fid", f.fid),
//                                            support::field("fname", f.fname));
//     support::showInfix(w, prec, 9, ":->", r.lhs, r.rhs);               // (l :-> r) at level >= 10
//
// Every call goes through an unqualified `showsPrec(w, prec, x)`: since the writer is a
// `support` type, argument-dependent lookup finds both the overloads here (integers, texts,
// vectors, sets, maps, optionals, pairs, tuples, shared pointers) and the type's own overload,
// wherever the call is written. `support::show(x)` gives the text at level 0.

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace support {

inline constexpr int topLevel = 0;                                      // Whole values, elements, fields.
inline constexpr int argLevel = 11;                                     // Positional constructor arguments.

// The writer: a growing text that every showsPrec appends to.
class ShowWriter {
public:
    ShowWriter& operator<<(std::string_view raw) { out_ += raw; return *this; }  // Appends raw text.
    ShowWriter& operator<<(char c)               { out_ += c; return *this; }    // Appends one raw character.

    const std::string& str () const { return out_; }                   // The text so far.
    std::string        take()       { return std::move(out_); }        // Moves the text out.

private:
    std::string out_;
};

// Entry points:
template <class T> std::string show  (const T& x);                      // Debugging form of x at level 0.
template <class T> std::string showAt(int prec, const T& x);            // Debugging form of x at level prec.

// Texts and characters (UTF-8 is decoded to code points; a byte that is not valid UTF-8 stands
// for the code point of its value):
void showText(ShowWriter& w, std::string_view utf8);                    // "..." with the escapes of the system.
void showText(ShowWriter& w, std::u32string_view text);                 // The same for code points.
void showChar(ShowWriter& w, char32_t c);                               // '...' with the escapes of the system.

// Building blocks for the debugging forms of new types:
template <class Body>
void showParen      (ShowWriter& w, bool parenthesise, Body&& body);    // body() enclosed in "(" ")" if asked.
template <class... Args>
void showConstructor(ShowWriter& w, int prec, std::string_view name,
                     const Args&... args);                              // name a1 a2 ... (args at level 11).
template <class T> struct Field { std::string_view name; const T& value; };
template <class T>
Field<T> field      (std::string_view name, const T& value);            // One record field for showRecord.
template <class... Fields>
void showRecord     (ShowWriter& w, int prec, std::string_view name,
                     const Fields&... fields);                          // name {f1 = v1, f2 = v2} (values at level 0).
template <class L, class R>
void showInfix      (ShowWriter& w, int prec, int fixity, std::string_view op,
                     const L& l, const R& r);                           // l op r, operands at fixity+1, parens if prec > fixity.
template <class Range>
void showList       (ShowWriter& w, const Range& items);                // [a,b,c] (items at level 0, no blanks).
template <class Range>
void showFromList   (ShowWriter& w, int prec, const Range& items);      // fromList [a,b] (parens at level 11).
template <class F> struct ShowWith { F write; };                        // A value shown by a function (w, prec).
template <class F>
ShowWith<F> showWith(F write);                                          // e.g. a field shown in a custom way.

// Overloads for the usual types:
template <class B> requires std::same_as<B, bool>
void showsPrec(ShowWriter& w, int prec, B b);                           // True / False.
template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char> && !std::same_as<I, char8_t> &&
             !std::same_as<I, char16_t> && !std::same_as<I, char32_t> && !std::same_as<I, wchar_t>)
void showsPrec(ShowWriter& w, int prec, I n);                           // Decimal; (-5) at level 7 and above.
void showsPrec(ShowWriter& w, int prec, std::string_view s);            // Text (UTF-8).
void showsPrec(ShowWriter& w, int prec, const std::string& s);          // Text (UTF-8).
void showsPrec(ShowWriter& w, int prec, const char* s);                 // Text (UTF-8).
void showsPrec(ShowWriter& w, int prec, std::u32string_view s);         // Text (code points).
void showsPrec(ShowWriter& w, int prec, const std::u32string& s);       // Text (code points).
void showsPrec(ShowWriter& w, int prec, char c);                        // Character.
void showsPrec(ShowWriter& w, int prec, char32_t c);                    // Character (code point).
template <class T, class A>
void showsPrec(ShowWriter& w, int prec, const std::vector<T, A>& xs);   // [a,b]
template <class T, class C, class A>
void showsPrec(ShowWriter& w, int prec, const std::set<T, C, A>& xs);   // fromList [a,b]
template <class K, class V, class C, class A>
void showsPrec(ShowWriter& w, int prec, const std::map<K, V, C, A>& m); // fromList [(k,v),...] in key order.
template <class T>
void showsPrec(ShowWriter& w, int prec, const std::optional<T>& x);     // Nothing / Just x.
template <class A, class B>
void showsPrec(ShowWriter& w, int prec, const std::pair<A, B>& p);      // (a,b)
template <class... Ts>
void showsPrec(ShowWriter& w, int prec, const std::tuple<Ts...>& t);    // (a,b,c); () when empty.
template <class T>
void showsPrec(ShowWriter& w, int prec, const std::shared_ptr<T>& p);   // The pointee, as if held directly.
template <class F>
void showsPrec(ShowWriter& w, int prec, const ShowWith<F>& s);          // s.write(w, prec).

// ---------------------------------------------------------------------------------------------

namespace detail {
void showInteger(ShowWriter& w, int prec, bool negative, std::uint64_t magnitude);
}

template <class T>
std::string show(const T& x) {
    return showAt(topLevel, x);
}

template <class T>
std::string showAt(int prec, const T& x) {
    ShowWriter w;
    showsPrec(w, prec, x);
    return w.take();
}

template <class Body>
void showParen(ShowWriter& w, bool parenthesise, Body&& body) {
    if (parenthesise) w << '(';
    body();
    if (parenthesise) w << ')';
}

template <class... Args>
void showConstructor(ShowWriter& w, int prec, std::string_view name, const Args&... args) {
    showParen(w, sizeof...(Args) > 0 && prec >= argLevel, [&] {
        w << name;
        ((w << ' ', showsPrec(w, argLevel, args)), ...);
    });
}

template <class T>
Field<T> field(std::string_view name, const T& value) {
    return Field<T>{name, value};
}

template <class... Fields>
void showRecord(ShowWriter& w, int prec, std::string_view name, const Fields&... fields) {
    if constexpr (sizeof...(Fields) == 0) {
        w << name;
    } else {
        showParen(w, prec >= argLevel, [&] {
            w << name << " {";
            bool first = true;
            auto one = [&](const auto& f) {
                if (!first) w << ", ";
                first = false;
                w << f.name << " = ";
                showsPrec(w, topLevel, f.value);
            };
            (one(fields), ...);
            w << '}';
        });
    }
}

template <class L, class R>
void showInfix(ShowWriter& w, int prec, int fixity, std::string_view op, const L& l, const R& r) {
    showParen(w, prec > fixity, [&] {
        showsPrec(w, fixity + 1, l);
        w << ' ' << op << ' ';
        showsPrec(w, fixity + 1, r);
    });
}

template <class Range>
void showList(ShowWriter& w, const Range& items) {
    w << '[';
    bool first = true;
    for (const auto& x : items) {
        if (!first) w << ',';
        first = false;
        showsPrec(w, topLevel, x);
    }
    w << ']';
}

template <class Range>
void showFromList(ShowWriter& w, int prec, const Range& items) {
    showParen(w, prec >= argLevel, [&] {
        w << "fromList ";
        showList(w, items);
    });
}

template <class F>
ShowWith<F> showWith(F write) {
    return ShowWith<F>{std::move(write)};
}

template <class B> requires std::same_as<B, bool>
void showsPrec(ShowWriter& w, int, B b) {
    w << (b ? "True" : "False");
}

template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char> && !std::same_as<I, char8_t> &&
             !std::same_as<I, char16_t> && !std::same_as<I, char32_t> && !std::same_as<I, wchar_t>)
void showsPrec(ShowWriter& w, int prec, I n) {
    if constexpr (std::is_signed_v<I>) {
        // The magnitude of the most negative value does not fit in I; compute it unsigned.
        const bool negative = n < 0;
        const auto u = static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
        detail::showInteger(w, prec, negative, negative ? ~u + 1 : u);
    } else {
        detail::showInteger(w, prec, false, static_cast<std::uint64_t>(n));
    }
}

template <class T, class A>
void showsPrec(ShowWriter& w, int, const std::vector<T, A>& xs) {
    showList(w, xs);
}

template <class T, class C, class A>
void showsPrec(ShowWriter& w, int prec, const std::set<T, C, A>& xs) {
    showFromList(w, prec, xs);
}

template <class K, class V, class C, class A>
void showsPrec(ShowWriter& w, int prec, const std::map<K, V, C, A>& m) {
    showParen(w, prec >= argLevel, [&] {
        w << "fromList [";
        bool first = true;
        for (const auto& [k, v] : m) {
            if (!first) w << ',';
            first = false;
            w << '(';
            showsPrec(w, topLevel, k);
            w << ',';
            showsPrec(w, topLevel, v);
            w << ')';
        }
        w << ']';
    });
}

template <class T>
void showsPrec(ShowWriter& w, int prec, const std::optional<T>& x) {
    if (!x) {
        w << "Nothing";
        return;
    }
    showConstructor(w, prec, "Just", *x);
}

template <class A, class B>
void showsPrec(ShowWriter& w, int, const std::pair<A, B>& p) {
    w << '(';
    showsPrec(w, topLevel, p.first);
    w << ',';
    showsPrec(w, topLevel, p.second);
    w << ')';
}

template <class... Ts>
void showsPrec(ShowWriter& w, int, const std::tuple<Ts...>& t) {
    w << '(';
    std::apply(
        [&](const auto&... xs) {
            bool first = true;
            ((w << (first ? "" : ","), first = false, showsPrec(w, topLevel, xs)), ...);
        },
        t);
    w << ')';
}

template <class T>
void showsPrec(ShowWriter& w, int prec, const std::shared_ptr<T>& p) {
    if (p == nullptr) {
        w << "<null>";
        return;
    }
    showsPrec(w, prec, *p);
}

template <class F>
void showsPrec(ShowWriter& w, int prec, const ShowWith<F>& s) {
    s.write(w, prec);
}

}  // namespace support
