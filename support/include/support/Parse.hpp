#pragma once
// Parse: the one parser-combinator facility of every reader (problems, modules, solver answers,
// property files). A Parser<T, U> reads UTF-8 text one code point at a time and yields a T; U is
// the user state carried through the parse (NoState when there is none).
//
// Failure discipline. Every run ends in one of four ways: consumed input and succeeded, consumed
// nothing and succeeded, consumed input and failed, consumed nothing and failed. Choice tries its
// next alternative only after a failure that consumed nothing; `attempt` turns a consuming
// failure into one that consumed nothing (and puts position and user state back).
//
// Errors. A failure carries a position and message items: the character found ("unexpected"),
// explicit unexpected items, expectations and free messages. When alternatives fail at the same
// position their items merge; the failure farthest into the text wins. A success that consumed
// nothing keeps the items of the alternatives it passed, so a later failure at the same position
// still lists them. Rendered, an error reads
//     (line L, column C):
//     unexpected "x"
//     expecting a, b or c
// Lines count from 1; a tab moves the column to the next tab stop of 8.
//
// Depth. Recursive grammars go through Forward. runParser runs the parse on a large stack, and a
// Forward that finds the stack nearly used up stops the parse with a located error.
//
// User state. Every choice point and loop round keeps a copy of the user state to start the next
// alternative from, so U should be cheap to copy: share large parts (an operator table) through
// a shared_ptr to immutable data and replace them on change.
//
// Parsers are cheap handles to shared, immutable bodies; build a grammar once and run it often,
// from any number of threads. Texts given to label, fail, unexpected and string are kept for the
// life of the program (equal texts once). Results that are views (string, matchedText) point
// into the input, which must outlive them. Malformed UTF-8 reads as U+FFFD, one byte at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace support::parse {

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------

struct NoState {                                     // The user state of grammars without one.
    bool operator==(const NoState&) const = default;
};
struct Unit {                                        // The result of parsers that yield nothing.
    bool operator==(const Unit&) const = default;
};

struct Position {                                    // A place in the input.
    std::size_t offset = 0;                          // Bytes from the start.
    std::size_t line = 1;                            // From 1; a newline starts the next line.
    std::size_t column = 1;                          // From 1; a tab moves to 9, 17, 25, ...
    bool operator==(const Position&) const = default;
};

enum class MessageKind : std::uint8_t {              // In the order an error shows them.
    SysUnexpect,                                     // The character found, or "" for the end of input.
    Unexpect,                                        // An explicit unexpected item.
    Expect,                                          // What would have been accepted.
    Message,                                         // A free message (fail).
};
struct ErrorMessage {
    MessageKind kind;
    std::string text;
    bool operator==(const ErrorMessage&) const = default;
};

struct ParseError {                                  // A located parse error, the result of a failed run.
    std::string sourceName;                          // Empty for the readers; shown quoted when present.
    Position position;
    std::vector<ErrorMessage> messages;              // In order of occurrence.

    std::string show() const;                        // "(line L, column C):" and the message lines.
    std::string showMessages() const;                // The part after the colon.
    bool        nestedTooDeeply() const;             // The parse stopped where the stack was used up.
};

template <class T>
using Result = std::variant<ParseError, T>;          // What a run yields.

// ---------------------------------------------------------------------------------------------
// The machinery under every parser (needed only to write a new primitive)
// ---------------------------------------------------------------------------------------------

class ErrorStore;                                    // Per-run storage of message items (ParseImpl.hpp).

struct Error {                                       // Position and a handle to its message items.
    Position pos;
    std::uint32_t items = 0;                         // 0: no items ("unknown parse error").
    bool unknown() const { return items == 0; }
};

template <class T>
struct Reply {                                       // The outcome of one run of a parser.
    bool consumed = false;                           // Input was consumed.
    std::optional<T> value;                          // Engaged on success.
    Error error;                                     // On success: items pending at the position.
    bool ok() const { return value.has_value(); }
};

class StateBase;                                     // Input, position and error store (ParseImpl.hpp).
template <class U> struct UserState;                 // StateBase with the user state `user`.
template <class U>
using State = std::conditional_t<std::is_same_v<U, NoState>, StateBase, UserState<U>>;

template <class... Us> struct JointStateOf;          // The user state of a combination: the one
template <class... Us>                               // that is not NoState (all others must agree).
using JointState = typename JointStateOf<Us...>::type;

namespace detail {
template <class T> struct Body;                      // The shared, type-erased body of a parser.
}
template <class T, class U> class Parser;
template <class P> inline constexpr bool IsParser = false;
template <class T, class U> inline constexpr bool IsParser<Parser<T, U>> = true;

// ---------------------------------------------------------------------------------------------
// Parser
// ---------------------------------------------------------------------------------------------

template <class T, class U = NoState>
class Parser {
public:
    using Value = T;
    using UserStateType = U;

    Parser();                                                      // Fails at once (like zero).
    template <class F>                                             // From a function (State<U>&) -> Reply<T>
        requires(!IsParser<F> && std::is_invocable_r_v<Reply<T>, const F&, State<U>&>)
    explicit Parser(F run);                                        // that keeps the failure discipline: a
                                                                   // failure without consuming leaves pos.
    template <class V = U>                                         // A parser without user state fits
        requires(!std::is_same_v<V, NoState>)                      // into every grammar.
    Parser(const Parser<T, NoState>& p);

    Reply<T> operator()(State<U>& s) const;                        // Runs once at the current position.

    template <class F> auto map(F f) const;                        // The result transformed by f.
    template <class F> auto bind(F k) const;                       // Then the parser k(result).
    Parser label(std::string_view expected) const;                 // Expectations replaced by one item when
                                                                   // nothing was consumed ("" removes them).

    Reply<T> runBase(StateBase& s) const;                          // The same; for combinators.

private:
    template <class, class> friend class Parser;
    std::shared_ptr<const detail::Body<T>> body_;
};

template <class T, class U = NoState>
class Forward {                                      // A rule used before it is defined (recursion).
public:
    Forward();
    void define(Parser<T, U> p);                     // Sets the rule; once.
    Parser<T, U> parser() const;                     // A handle; valid while this Forward lives.
    operator Parser<T, U>() const { return parser(); }

private:
    struct Slot;
    std::shared_ptr<Slot> slot_;
};

// ---------------------------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------------------------

template <class T>
Result<T> parse(const Parser<T, NoState>& p, std::string_view input,        // p from line 1, column 1.
                std::string sourceName = "");
template <class T, class U>
Result<T> runParser(const Parser<T, U>& p, U user, std::string_view input,   // The same with a user state.
                    std::string sourceName = "");

// ---------------------------------------------------------------------------------------------
// Primitives
// ---------------------------------------------------------------------------------------------

template <class T> Parser<T> pure(T value);                     // Succeeds with value, consumes nothing.
template <class T = Unit> Parser<T> zero();                     // Fails, consumes nothing, no message.
template <class T = Unit> Parser<T> fail(std::string_view message);        // Fails with a message line.
template <class T = Unit> Parser<T> unexpected(std::string_view item);     // Fails with "unexpected item".
Parser<Position> getPosition();                                 // The current position.

template <class U> Parser<U, U> getState();                     // The user state.
template <class U> Parser<Unit, U> putState(U user);            // Replaces the user state.
template <class U, class F> Parser<Unit, U> modifyState(F f);   // user = f(user).

// ---------------------------------------------------------------------------------------------
// Combinators
// ---------------------------------------------------------------------------------------------

// Sequence and choice (>> binds tighter than |):
template <class A, class U1, class B, class U2>
Parser<B, JointState<U1, U2>> operator>>(const Parser<A, U1>& p, const Parser<B, U2>& q);  // p, then q; q's result.
template <class A, class U1, class B, class U2>
Parser<A, JointState<U1, U2>> operator<<(const Parser<A, U1>& p, const Parser<B, U2>& q);  // p, then q; p's result.
template <class T, class U1, class U2>
Parser<T, JointState<U1, U2>> operator|(const Parser<T, U1>& p, const Parser<T, U2>& q);   // p, or q if p failed
                                                                                           // without consuming.
template <class F, class... Ts, class... Us>
auto combine(F f, const Parser<Ts, Us>&... ps);                // All in order; f(results...).
template <class T, class U>
Parser<T, U> choice(std::vector<Parser<T, U>> ps);              // The first that does not fail empty.
template <class T, class U>
Parser<T, U> choice(std::initializer_list<Parser<T, U>> ps);    // The same: choice({p, q, r}).

// Backtracking and looking ahead:
template <class T, class U> Parser<T, U> attempt(const Parser<T, U>& p);      // A failure of p consumes nothing.
template <class T, class U> Parser<T, U> lookAhead(const Parser<T, U>& p);    // p's result; input left unread.
template <class T, class U> Parser<Unit, U> notFollowedBy(const Parser<T, U>& p);  // Succeeds where p fails.
template <class T, class U, class Show>                                            // With the text of the item
Parser<Unit, U> notFollowedBy(const Parser<T, U>& p, Show show);                   // found, for other results.
template <class T, class U> Parser<std::string_view, U> matchedText(const Parser<T, U>& p);  // The text p read.

// Options:
template <class T, class U> Parser<T, U> option(T fallback, const Parser<T, U>& p);        // p, or fallback.
template <class T, class U> Parser<std::optional<T>, U> optionMaybe(const Parser<T, U>& p);
template <class T, class U> Parser<Unit, U> optional(const Parser<T, U>& p);               // p or nothing; no result.
template <class O, class U1, class C, class U2, class T, class U3>
Parser<T, JointState<U1, U2, U3>> between(const Parser<O, U1>& open, const Parser<C, U2>& close,
                                          const Parser<T, U3>& p);                          // open, p, close.

// Repetition (a repeated parser must consume input when it succeeds):
template <class T, class U> Parser<std::vector<T>, U> many(const Parser<T, U>& p);      // Zero or more.
template <class T, class U> Parser<std::vector<T>, U> many1(const Parser<T, U>& p);     // One or more.
template <class T, class U> Parser<Unit, U> skipMany(const Parser<T, U>& p);            // Zero or more, dropped.
template <class T, class U> Parser<Unit, U> skipMany1(const Parser<T, U>& p);           // One or more, dropped.
template <class T, class U> Parser<std::vector<T>, U> count(std::size_t n, const Parser<T, U>& p);  // Exactly n.
template <class T, class U1, class E, class U2>
Parser<std::vector<T>, JointState<U1, U2>> manyTill(const Parser<T, U1>& p, const Parser<E, U2>& end);
                                                                // p until end succeeds (end tried first).
// Separated lists:
template <class T, class U1, class S, class U2>
Parser<std::vector<T>, JointState<U1, U2>> sepBy(const Parser<T, U1>& p, const Parser<S, U2>& sep);
template <class T, class U1, class S, class U2>
Parser<std::vector<T>, JointState<U1, U2>> sepBy1(const Parser<T, U1>& p, const Parser<S, U2>& sep);
template <class T, class U1, class S, class U2>                 // Each p followed by sep.
Parser<std::vector<T>, JointState<U1, U2>> endBy(const Parser<T, U1>& p, const Parser<S, U2>& sep);
template <class T, class U1, class S, class U2>
Parser<std::vector<T>, JointState<U1, U2>> endBy1(const Parser<T, U1>& p, const Parser<S, U2>& sep);
template <class T, class U1, class S, class U2>                 // Separated, with an optional last sep.
Parser<std::vector<T>, JointState<U1, U2>> sepEndBy(const Parser<T, U1>& p, const Parser<S, U2>& sep);
template <class T, class U1, class S, class U2>
Parser<std::vector<T>, JointState<U1, U2>> sepEndBy1(const Parser<T, U1>& p, const Parser<S, U2>& sep);

// Chains of operands and operators; op yields the function that joins two operands:
template <class T, class U1, class F, class U2>
Parser<T, JointState<U1, U2>> chainl1(const Parser<T, U1>& p, const Parser<F, U2>& op);   // Left-nested.
template <class T, class U1, class F, class U2>
Parser<T, JointState<U1, U2>> chainr1(const Parser<T, U1>& p, const Parser<F, U2>& op);   // Right-nested.
template <class T, class U1, class F, class U2>
Parser<T, JointState<U1, U2>> chainl(const Parser<T, U1>& p, const Parser<F, U2>& op, T fallback);
template <class T, class U1, class F, class U2>
Parser<T, JointState<U1, U2>> chainr(const Parser<T, U1>& p, const Parser<F, U2>& op, T fallback);

// ---------------------------------------------------------------------------------------------
// Characters (code points; classes follow Unicode through ICU)
// ---------------------------------------------------------------------------------------------

// Classes:
bool isSpace   (char32_t c);   // Blank, tab, LF, VT, FF, CR, U+00A0, and above U+0377 the space separators.
bool isLetter  (char32_t c);   // General categories Lu, Ll, Lt, Lm, Lo.
bool isUpper   (char32_t c);   // Lu, Lt.
bool isLower   (char32_t c);   // Ll.
bool isMark    (char32_t c);   // Mn, Mc, Me (combining characters).
bool isNumber  (char32_t c);   // Nd, Nl, No.
bool isAlphaNum(char32_t c);   // Letter or number.
bool isDigit   (char32_t c);   // "0" to "9" only.
bool isHexDigit(char32_t c);   // "0" to "9", "a" to "f", "A" to "F".
bool isOctDigit(char32_t c);   // "0" to "7".

// Parsers (expectation reported in quotes):
template <class Pred> Parser<char32_t> satisfy(Pred pred);     // One character with pred(c); no expectation.
Parser<char32_t> char_(char32_t c);                             // c                         "\"c\""
Parser<std::string_view> string(std::string_view s);            // s                         "\"s\""
                                                                // (a mismatch after its first character
                                                                // has consumed input; reported at s's start)
Parser<char32_t> oneOf(std::string_view chars);                 // A character of chars.
Parser<char32_t> noneOf(std::string_view chars);                // A character not in chars.
Parser<char32_t> anyChar();                                     // Any character.
Parser<char32_t> letter();                                      //                           "letter"
Parser<char32_t> upper();                                       //                           "uppercase letter"
Parser<char32_t> lower();                                       //                           "lowercase letter"
Parser<char32_t> alphaNum();                                    //                           "letter or digit"
Parser<char32_t> digit();                                       //                           "digit"
Parser<char32_t> hexDigit();                                    //                           "hexadecimal digit"
Parser<char32_t> octDigit();                                    //                           "octal digit"
Parser<char32_t> space();                                       //                           "space"
Parser<Unit> spaces();                                          // Zero or more spaces.      "white space"
Parser<char32_t> newline();                                     //                           "lf new-line"
Parser<char32_t> crlf();                                        // CR LF, yielding LF.       "crlf new-line"
Parser<char32_t> endOfLine();                                   // LF or CR LF.              "new-line"
Parser<char32_t> tab();                                         //                           "tab"
Parser<Unit> eof();                                             // The end of the input.     "end of input"

// Texts as this facility shows them in messages:
std::string showCharLiteral(char32_t c);                        // 'x', with escapes ('\n', '\'', '\128').
std::string showStringLiteral(std::string_view utf8);           // "x", with escapes ("\"", "\t", "\955").
std::string encodeUtf8(char32_t c);                             // The UTF-8 bytes of one code point.

}  // namespace support::parse

#include "support/ParseImpl.hpp"
