/*
 * Builds recursive-descent parsers out of small function objects and runs them. runParser makes
 * one state for the text and calls the outermost parser on a large stack; each parser runs its
 * parts on that same state and answers with a Reply: a value or none, whether text was consumed,
 * and the pending message items. The items live in the state's ErrorStore and replies carry just a
 * number into it, so a number is worthless once its nodes are released. Only a failure that
 * consumed nothing lets a choice try its next alternative or an optional part be skipped, and the
 * user state saved beforehand is then put back. The position is rewound in attempt, lookAhead and
 * notFollowedBy alone.
 */
#pragma once
// Definitions behind Parse.hpp; read that header for what each operation does.
//
// Every combinator below keeps the four-way outcome of its parts exactly: a sequence merges the
// pending items of a step that consumed nothing into the next step's result; a choice merges the
// items of alternatives that failed without consuming; a loop keeps only the items of its last,
// failed attempt. The loops are iterative, so long lists never deepen the stack.

#include <stdexcept>

namespace support::parse {

namespace detail {
std::string_view intern(std::string_view text);  // A copy that lives as long as the program.
[[noreturn]] void emptyLoop(const char* combinator);  // A loop whose body consumed nothing.
void checkStack(const Position& pos);             // Stops the parse when the stack is nearly used up.
void runDeep(const std::function<void()>& work);  // Runs work on a large stack.
// Thrown as a plain exception, not as a failed Reply, so no choice or loop can take it for an
// ordinary failure and carry on. runParser catches it and reports pos.
struct NestingTooDeep {
    Position pos;
};
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Message items of one run. Items are nodes of a tree (leaves, concatenations, relabellings)
// in one growing array, so building and merging an error never allocates per failure. Loops
// give back the nodes of attempts whose errors were dropped.
// ---------------------------------------------------------------------------------------------

class ErrorStore {
public:
    using Ref = std::uint32_t;
    // Sizes of both arrays at one moment. Marks must be used like a stack: releasing to an older
    // mark makes every newer mark and every newer Ref meaningless.
    struct Mark {
        std::size_t nodes, text;
    };

    // The dummy node takes index 0, so a Ref of 0 can mean "no items" in join, relabel and
    // unknownAt.
    ErrorStore() { nodes_.push_back(Node{}); }

    Ref sysUnexpectChar(char32_t c) { return add(Kind::SysUnexpectChar, c); }
    Ref sysUnexpectEnd() { return add(Kind::SysUnexpectEnd, 0); }
    Ref unexpectChar(char32_t c) { return add(Kind::UnexpectChar, c); }       // Shown as 'c'.
    Ref expectChar(char32_t c) { return add(Kind::ExpectChar, c); }           // Shown as "c".
    // Only the pointer is stored, so the text must outlive the store; label passes interned text
    // for this reason.
    Ref expect(std::string_view lasting) { return addText(Kind::Expect, lasting, false); }
    Ref expectQuoted(std::string_view lasting) { return addText(Kind::ExpectQuoted, lasting, false); }
    Ref unexpect(std::string_view text, bool lasting) { return addText(Kind::Unexpect, text, !lasting); }
    Ref message(std::string_view text, bool lasting) { return addText(Kind::Message, text, !lasting); }

    // Costs one node whatever the size of a and b, because neither side is copied. A side without
    // items adds no node at all.
    Ref join(Ref a, Ref b) {                      // a's items, then b's.
        if (a == 0) return b;
        if (b == 0) return a;
        return addPair(Kind::Join, a, b);
    }
    // Nothing is filtered here. The Relabel node only records the pair, and the expectations have
    // to be left out when the tree is read.
    Ref relabel(Ref inner, Ref label) {           // label, then inner's items except expectations.
        if (inner == 0) return label;
        return addPair(Kind::Relabel, inner, label);
    }

    Mark mark() const { return Mark{nodes_.size(), text_.size()}; }
    // The caller must hold no Ref made since m, for those numbers will be handed out again to
    // other nodes. repeat and sepBy1 call it only once a round has succeeded and its error is no
    // longer wanted.
    void release(Mark m) {                        // Drops every node made since m.
        nodes_.resize(m.nodes);
        text_.resize(m.text);
    }
    // Unlike release, this may renumber the nodes it keeps, so the caller must store the returned
    // Ref in place of keep and drop every other Ref made since m.
    Ref retain(Mark m, Ref keep);                 // Once many nodes were made since m, drops those
                                                  // that keep does not reach; keep's new number.

    std::vector<ErrorMessage> flatten(Ref r) const;  // The items in order of occurrence, a shared part once.

private:
    enum class Kind : std::uint8_t {
        None, SysUnexpectChar, SysUnexpectEnd, UnexpectChar, Unexpect, ExpectChar, Expect,
        ExpectQuoted, Message, Join, Relabel,
    };
    struct Node {
        Kind kind = Kind::None;
        bool owned = false;                       // Text in text_ (else a lasting pointer).
        std::uint32_t length = 0;
        // The meaning depends on kind and owned. A pair holds the first ref in the upper 32 bits
        // and the second in the lower: refs 2 and 5 give 0x200000005.
        std::uint64_t data = 0;                   // Code point, text pointer or offset, or two refs.
    };

    Ref push(Node n) {
        // Keeps every index within 32 bits, so the cast to Ref below loses nothing.
        if (nodes_.size() >= UINT32_MAX) throw std::length_error("parse error store full");
        nodes_.push_back(n);
        return static_cast<Ref>(nodes_.size() - 1);
    }
    Ref add(Kind k, char32_t c) { return push(Node{k, false, 0, c}); }
    Ref addPair(Kind k, Ref a, Ref b) { return push(Node{k, false, 0, (std::uint64_t{a} << 32) | b}); }
    Ref addText(Kind k, std::string_view t, bool copy) {
        // The length field has 32 bits; longer text is cut, not refused.
        if (t.size() >= UINT32_MAX) t = t.substr(0, UINT32_MAX - 1);
        auto length = static_cast<std::uint32_t>(t.size());
        if (!copy) return push(Node{k, false, length, reinterpret_cast<std::uint64_t>(t.data())});
        // An offset is stored instead of a pointer because text_ may move its buffer when it
        // grows.
        std::size_t offset = text_.size();
        text_.append(t);
        return push(Node{k, true, length, offset});
    }
    std::string_view textOf(const Node& n) const {
        if (n.owned) return std::string_view(text_).substr(n.data, n.length);
        return std::string_view(reinterpret_cast<const char*>(n.data), n.length);
    }

    std::vector<Node> nodes_;
    std::string text_;
    std::vector<Ref> scratch_, scratchStack_;     // Work space of retain.
};

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

class StateBase {
public:
    // Keeps only a view of text, so the caller's buffer must stay alive and unchanged during the
    // run, and afterwards too if results such as those of matchedText point into it.
    explicit StateBase(std::string_view text) : input(text) {}
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;

    std::string_view input;                       // The whole text; never copied.
    Position pos;                                 // The current position.
    ErrorStore errors;                            // Message items of this run.

    bool atEnd() const { return pos.offset >= input.size(); }
    char32_t peek(std::size_t& length) const;     // The character at pos (not at the end) and its bytes.
    void advance(char32_t c, std::size_t length); // Moves past c, which is at pos.
};

// Parsers are handed a StateBase& and cast it down to reach user. That cast holds only if the run
// was started with exactly this U, which runParser takes from the parser's type.
template <class U>
struct UserState : StateBase {
    UserState(std::string_view text, U u) : StateBase(text), user(std::move(u)) {}
    U user;
};

// Reads one character at i, which must lie inside s. For example C3 A9 gives (3 << 6) | 0x29 =
// 0xE9 with length 2. The length is at least 1 on every path, so a caller that advances by it
// makes progress even on malformed text.
inline char32_t decodeUtf8(std::string_view s, std::size_t i, std::size_t& length) {
    // Reading beyond the end yields -1 instead of touching memory outside s, so a sequence cut off
    // by the end of the text fails the tail test like any other malformed one.
    auto byte = [&](std::size_t k) -> int {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : -1;
    };
    auto tail = [&](std::size_t k) -> int {
        int b = byte(k);
        return b >= 0 && (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    int b0 = byte(0);
    if (b0 < 0x80) {
        length = 1;
        return static_cast<char32_t>(b0);
    }
    // C0 and C1 are left out because they could only encode values below 0x80, which already have
    // a one-byte form.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        int c1 = tail(1);
        if (c1 >= 0) {
            length = 2;
            return static_cast<char32_t>(((b0 & 0x1F) << 6) | c1);
        }
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        // The third byte is looked at only if the second is a continuation byte, so c2 >= 0
        // vouches for both.
        int c1 = tail(1), c2 = c1 >= 0 ? tail(2) : -1;
        if (c2 >= 0) {
            char32_t c = static_cast<char32_t>(((b0 & 0x0F) << 12) | (c1 << 6) | c2);
            // Refuses overlong forms and surrogates. E0 80 80 would give 0 and ED A0 80 would give
            // 0xD800; each falls through to the replacement character.
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                length = 3;
                return c;
            }
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        int c1 = tail(1), c2 = c1 >= 0 ? tail(2) : -1, c3 = c2 >= 0 ? tail(3) : -1;
        if (c3 >= 0) {
            char32_t c = static_cast<char32_t>(((b0 & 0x07) << 18) | (c1 << 12) | (c2 << 6) | c3);
            // F0 80 80 80 would be an overlong 0, and F4 90 80 80 would give 0x110000, one past
            // the last code point.
            if (c >= 0x10000 && c <= 0x10FFFF) {
                length = 4;
                return c;
            }
        }
    }
    // Only one byte is skipped, so the bytes after it are decoded afresh: ED A0 80 reads as three
    // replacement characters. A genuine U+FFFD in the text has length 3, which tells the two
    // apart.
    length = 1;  // A malformed byte reads as the replacement character.
    return 0xFFFD;
}

inline char32_t StateBase::peek(std::size_t& length) const { return decodeUtf8(input, pos.offset, length); }

// The offset counts bytes while the column counts characters. Pass the length that peek gave for
// c; with another value the next read would start in the middle of a character.
inline void StateBase::advance(char32_t c, std::size_t length) {
    pos.offset += length;
    if (c == U'\n') {
        ++pos.line;
        pos.column = 1;
    } else if (c == U'\t') {
        // Moves to the next tab stop, one of columns 9, 17, 25 and so on: from column 4 this adds
        // 8 - 3 = 5 and lands on 9, and from column 9 it adds 8 and lands on 17.
        pos.column += 8 - (pos.column - 1) % 8;
    } else {
        ++pos.column;
    }
}

template <>
struct JointStateOf<> {
    using type = NoState;
};
// Folds the list from the right, with NoState giving way to any other type: <int, NoState, int>
// yields int, and a list of NoState alone yields NoState.
template <class U, class... Us>
struct JointStateOf<U, Us...> {
    using Rest = typename JointStateOf<Us...>::type;
    // Two different real states would need one state object to be two types at once, so they are
    // refused while compiling.
    static_assert(std::is_same_v<U, NoState> || std::is_same_v<Rest, NoState> || std::is_same_v<U, Rest>,
                  "parsers with different user states cannot be combined");
    using type = std::conditional_t<std::is_same_v<U, NoState>, Rest, U>;
};

namespace detail {

// Items number 0 means there is nothing to report; the position is still carried along, for it
// decides between two errors without items.
inline Error unknownAt(const Position& p) { return Error{p, 0}; }

// Of two errors the one with items wins over one without; otherwise the one farther into the
// text; at the same place their items are joined.
inline Error mergeErrors(ErrorStore& st, const Error& a, const Error& b) {
    if (b.unknown() && !a.unknown()) return a;
    if (a.unknown() && !b.unknown()) return b;
    // Only this case may add a node. Errors at equal offsets keep their order, a's items before
    // b's, so messages follow the order of the alternatives.
    if (a.pos.offset == b.pos.offset) return Error{a.pos, st.join(a.items, b.items)};
    return a.pos.offset > b.pos.offset ? a : b;
}

// The error of a step that consumed nothing, after a step whose error was `earlier`.
inline Error joinAfter(ErrorStore& st, const Error& earlier, const Error& later) {
    // When the earlier step left no items, the later error is taken whole, with its own position,
    // even if it has no items either.
    return earlier.unknown() ? later : mergeErrors(st, earlier, later);
}

// A success carries an error too: the items of what could also have stood at this point. If the
// next step fails without consuming, they become part of its message.
template <class T>
Reply<T> succeed(T value, bool consumed, Error error) {
    Reply<T> r;
    r.consumed = consumed;
    r.value.emplace(std::move(value));
    r.error = error;
    return r;
}
template <class T>
Reply<T> failure(bool consumed, Error error) {
    Reply<T> r;
    r.consumed = consumed;
    r.error = error;
    return r;
}

// What has been read so far in a sequence: folds in each step's outcome.
struct Progress {
    bool consumed = false;
    Error error;
    template <class T>
    bool add(ErrorStore& st, const Reply<T>& r) {
        // Once a step has consumed text, items pending from before it describe a place already
        // passed, so they are replaced and not joined.
        error = r.consumed ? r.error : joinAfter(st, error, r.error);
        // Stays true once set: a step that fails without consuming still makes the whole sequence
        // a consuming failure if an earlier step read something.
        consumed = consumed || r.consumed;
        // The outcome is folded in before this answer, so on false the caller can return consumed
        // and error as they stand.
        return r.ok();
    }
    // Folds in a step known to have consumed nothing, leaving consumed alone.
    void addEmpty(ErrorStore& st, const Error& e) { error = joinAfter(st, error, e); }
};

// The user state at a choice point, to start the next alternative from it.
template <class U>
struct Saved {
    // Copies the user state only. The position need not be saved, because a failure that consumed
    // nothing has not moved it, yet putState or modifyState may have changed user before the
    // failure.
    explicit Saved(StateBase& s) : user(static_cast<State<U>&>(s).user) {}
    void restore(StateBase& s) const { static_cast<State<U>&>(s).user = user; }
    U user;
};
template <>
struct Saved<NoState> {
    explicit Saved(StateBase&) {}
    void restore(StateBase&) const {}
};

// Hides the type of the function behind a parser. Parser objects share one Body through a
// shared_ptr, so copying a parser into a combinator is cheap, and run is const because the same
// body may be entered again recursively.
template <class T>
struct Body {
    virtual ~Body() = default;
    virtual Reply<T> run(StateBase& s) const = 0;
};
template <class T, class F>
struct FunctionBody final : Body<T> {
    explicit FunctionBody(F fn) : f(std::move(fn)) {}
    Reply<T> run(StateBase& s) const override { return f(s); }
    F f;
};

template <class T>
std::string showItem(const T& value) {
    if constexpr (std::is_same_v<T, char32_t>) {
        return showCharLiteral(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return showStringLiteral(value);
    } else {
        // The condition depends on T, so it fires only when this branch is instantiated. Results
        // that are neither characters nor string-like need the notFollowedBy that takes a show
        // function.
        static_assert(sizeof(T) == 0, "notFollowedBy needs a function that shows this result");
    }
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Parser
// ---------------------------------------------------------------------------------------------

template <class T, class U>
template <class F>
    requires(!IsParser<F> && std::is_invocable_r_v<Reply<T>, const F&, State<U>&>)
Parser<T, U>::Parser(F run) {
    // The wrapper gives every body the same StateBase& signature, whatever U is. The cast is
    // unchecked and relies on runParser having made the state that fits U.
    auto typed = [f = std::move(run)](StateBase& s) -> Reply<T> { return f(static_cast<State<U>&>(s)); };
    body_ = std::make_shared<detail::FunctionBody<T, decltype(typed)>>(std::move(typed));
}

// A default-made parser fails at once, consuming nothing and reporting nothing, so in a choice it
// leaves the errors of the other alternatives as they are. zero returns it.
template <class T, class U>
Parser<T, U>::Parser() : Parser([](StateBase& s) { return detail::failure<T>(false, detail::unknownAt(s.pos)); }) {}

// A parser without user state works on StateBase alone, so the same body can serve under any V
// without a new wrapper.
template <class T, class U>
template <class V>
    requires(!std::is_same_v<V, NoState>)
Parser<T, U>::Parser(const Parser<T, NoState>& p) : body_(p.body_) {}

template <class T, class U>
Reply<T> Parser<T, U>::operator()(State<U>& s) const {
    return body_->run(s);
}

// Lets combinators pass their state on without knowing its full type. The object behind s must
// really be a State<U>.
template <class T, class U>
Reply<T> Parser<T, U>::runBase(StateBase& s) const {
    return body_->run(s);
}

template <class T, class U>
template <class F>
auto Parser<T, U>::map(F f) const {
    using R = std::invoke_result_t<F&, T>;
    return Parser<R, U>([p = *this, f = std::move(f)](StateBase& s) -> Reply<R> {
        Reply<T> r = p.runBase(s);
        // A failed Reply<T> has no value to convert, so it is rebuilt as a Reply<R> with the same
        // consumed flag and error.
        if (!r.ok()) return detail::failure<R>(r.consumed, r.error);
        // The pending items pass through untouched, so a step after map can still join them to its
        // own.
        return detail::succeed<R>(f(std::move(*r.value)), r.consumed, r.error);
    });
}

// k sees the value before the next parser is chosen, so the grammar may depend on what was read.
// The parser k returns is built anew in every run and lives just for that one call.
template <class T, class U>
template <class F>
auto Parser<T, U>::bind(F k) const {
    using Next = std::invoke_result_t<F&, T>;
    using B = typename Next::Value;
    using J = JointState<U, typename Next::UserStateType>;
    return Parser<B, J>([p = *this, k = std::move(k)](StateBase& s) -> Reply<B> {
        Reply<T> r = p.runBase(s);
        if (!r.ok()) return detail::failure<B>(r.consumed, r.error);
        // Starts the sequence with p's outcome, so if the next parser consumes nothing, p's
        // pending items are joined to its error.
        detail::Progress acc{r.consumed, r.error};
        Reply<B> q = k(std::move(*r.value)).runBase(s);
        acc.add(s.errors, q);
        // Patches the outcome of the whole sequence into q, which already holds the right value
        // type.
        q.consumed = acc.consumed;
        q.error = acc.error;
        return q;
    });
}

template <class T, class U>
Parser<T, U> Parser<T, U>::label(std::string_view expected) const {
    // Interned once when the grammar is built, so the nodes made during runs can point at the text
    // without copying it.
    std::string_view text = detail::intern(expected);
    return Parser<T, U>([p = *this, text](StateBase& s) -> Reply<T> {
        Reply<T> r = p.runBase(s);
        // After consumption the error lies deeper inside p and says more than the label would. A
        // success with no pending items has nothing to rename.
        if (r.consumed || (r.ok() && r.error.unknown())) return r;
        // The position stays as it was. If p failed without items, relabel returns the label
        // alone.
        r.error.items = s.errors.relabel(r.error.items, s.errors.expect(text));
        return r;
    });
}

// Shared between the Forward and, weakly, the parsers made from it, so those may be built into
// other rules before the rule itself exists.
template <class T, class U>
struct Forward<T, U>::Slot {
    std::optional<Parser<T, U>> rule;
};

template <class T, class U>
Forward<T, U>::Forward() : slot_(std::make_shared<Slot>()) {}

template <class T, class U>
void Forward<T, U>::define(Parser<T, U> p) {
    // Replacing a rule would silently change every grammar that already refers to this slot.
    if (slot_->rule) throw std::logic_error("Forward: rule defined twice");
    slot_->rule = std::move(p);
}

template <class T, class U>
Parser<T, U> Forward<T, U>::parser() const {
    // A recursive rule contains this very parser. A strong pointer would make the slot own itself
    // and never be freed, so the Forward object must be kept alive for as long as its grammar is
    // run.
    std::weak_ptr<Slot> weak = slot_;
    return Parser<T, U>([weak](StateBase& s) -> Reply<T> {
        // Holding the lock for the whole call keeps the rule alive while it runs.
        std::shared_ptr<Slot> slot = weak.lock();
        if (!slot || !slot->rule) throw std::logic_error("Forward: rule used undefined or after its grammar");
        // Recursion through a Forward passes here on every level, so deep nesting ends in a
        // reported error before the stack runs out.
        detail::checkStack(s.pos);
        return slot->rule->runBase(s);
    });
}

// ---------------------------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------------------------

namespace detail {
ParseError makeParseError(const ErrorStore& st, const Error& e, std::string sourceName);
ParseError nestingError(const Position& pos, std::string sourceName);
}  // namespace detail

// Success means that p succeeded, not that it read the whole text; a grammar that must reach the
// end has to demand it itself.
template <class T, class U>
Result<T> runParser(const Parser<T, U>& p, U user, std::string_view input, std::string sourceName) {
    // Filled from inside the lambda that runs on the other stack. It is optional because neither
    // outcome is known beforehand.
    std::optional<Result<T>> result;
    auto go = [&](StateBase& s) {
        try {
            Reply<T> r = p.runBase(s);
            if (r.ok())
                result.emplace(std::in_place_index<1>, std::move(*r.value));
            else
                result.emplace(std::in_place_index<0>, detail::makeParseError(s.errors, r.error, sourceName));
        } catch (const detail::NestingTooDeep& e) {
            result.emplace(std::in_place_index<0>, detail::nestingError(e.pos, sourceName));
        }
    };
    // The state lives inside this lambda, so the error must be turned into a ParseError in go,
    // while the store that its items refer to still exists.
    detail::runDeep([&] {
        if constexpr (std::is_same_v<U, NoState>) {
            StateBase s(input);
            go(s);
        } else {
            UserState<U> s(input, std::move(user));
            go(s);
        }
    });
    return std::move(*result);
}

template <class T>
Result<T> parse(const Parser<T, NoState>& p, std::string_view input, std::string sourceName) {
    return runParser<T, NoState>(p, NoState{}, input, std::move(sourceName));
}

// ---------------------------------------------------------------------------------------------
// Primitives
// ---------------------------------------------------------------------------------------------

template <class T>
Parser<T> pure(T value) {
    // The stored value is copied out in every run, because the same parser may run many times.
    return Parser<T>([value = std::move(value)](StateBase& s) {
        return detail::succeed<T>(value, false, detail::unknownAt(s.pos));
    });
}

template <class T>
Parser<T> zero() {
    return Parser<T>();
}

template <class T>
Parser<T> fail(std::string_view message) {
    std::string_view text = detail::intern(message);
    return Parser<T>([text](StateBase& s) {
        return detail::failure<T>(false, Error{s.pos, s.errors.message(text, true)});
    });
}

template <class T>
Parser<T> unexpected(std::string_view item) {
    std::string_view text = detail::intern(item);
    return Parser<T>([text](StateBase& s) {
        return detail::failure<T>(false, Error{s.pos, s.errors.unexpect(text, true)});
    });
}

inline Parser<Position> getPosition() {
    return Parser<Position>([](StateBase& s) { return detail::succeed(s.pos, false, detail::unknownAt(s.pos)); });
}

template <class U>
Parser<U, U> getState() {
    return Parser<U, U>([](State<U>& s) { return detail::succeed<U>(s.user, false, detail::unknownAt(s.pos)); });
}

template <class U>
Parser<Unit, U> putState(U user) {
    // Changes the user state without counting as consumption, so a later failure may still let an
    // enclosing choice go back; the choice then restores the saved state.
    return Parser<Unit, U>([user = std::move(user)](State<U>& s) {
        s.user = user;
        return detail::succeed(Unit{}, false, detail::unknownAt(s.pos));
    });
}

template <class U, class F>
Parser<Unit, U> modifyState(F f) {
    return Parser<Unit, U>([f = std::move(f)](State<U>& s) {
        s.user = f(std::move(s.user));
        return detail::succeed(Unit{}, false, detail::unknownAt(s.pos));
    });
}

// ---------------------------------------------------------------------------------------------
// Combinators
// ---------------------------------------------------------------------------------------------

template <class A, class U1, class B, class U2>
Parser<B, JointState<U1, U2>> operator>>(const Parser<A, U1>& p, const Parser<B, U2>& q) {
    return Parser<B, JointState<U1, U2>>([p, q](StateBase& s) -> Reply<B> {
        Reply<A> a = p.runBase(s);
        if (!a.ok()) return detail::failure<B>(a.consumed, a.error);
        // For many(digit) >> semicolon on "12x", the many succeeds at offset 2 with digit's items
        // pending, and the semicolon fails there without consuming. The result is a consuming
        // failure at offset 2 that holds both sets of items.
        detail::Progress acc{a.consumed, a.error};
        Reply<B> b = q.runBase(s);
        acc.add(s.errors, b);
        b.consumed = acc.consumed;
        b.error = acc.error;
        return b;
    });
}

template <class A, class U1, class B, class U2>
Parser<A, JointState<U1, U2>> operator<<(const Parser<A, U1>& p, const Parser<B, U2>& q) {
    return Parser<A, JointState<U1, U2>>([p, q](StateBase& s) -> Reply<A> {
        Reply<A> a = p.runBase(s);
        if (!a.ok()) return a;
        detail::Progress acc{a.consumed, a.error};
        Reply<B> b = q.runBase(s);
        // q's value is dropped but its outcome is not: if q fails, the value of p is lost and the
        // whole sequence fails.
        if (!acc.add(s.errors, b)) return detail::failure<A>(acc.consumed, acc.error);
        a.consumed = acc.consumed;
        a.error = acc.error;
        return a;
    });
}

template <class T, class U1, class U2>
Parser<T, JointState<U1, U2>> operator|(const Parser<T, U1>& p, const Parser<T, U2>& q) {
    using U = JointState<U1, U2>;
    return Parser<T, U>([p, q](StateBase& s) -> Reply<T> {
        detail::Saved<U> saved(s);
        Reply<T> a = p.runBase(s);
        // A first alternative that consumed text commits the choice, even if it then failed; wrap
        // it in attempt where both sides start alike.
        if (a.ok() || a.consumed) return a;
        saved.restore(s);
        Reply<T> b = q.runBase(s);
        // If q consumed text, p's items belong to an earlier place and are dropped. Otherwise they
        // are kept even when q succeeds, for a later step may fail at the same spot.
        if (!b.consumed) b.error = detail::mergeErrors(s.errors, a.error, b.error);
        return b;
    });
}

template <class F, class... Ts, class... Us>
auto combine(F f, const Parser<Ts, Us>&... ps) {
    using R = std::invoke_result_t<F&, Ts...>;
    using U = JointState<Us...>;
    return Parser<R, U>([f = std::move(f), parsers = std::make_tuple(ps...)](StateBase& s) -> Reply<R> {
        // Optionals are used because the results arrive one by one and a Ts need not be
        // default-constructible.
        std::tuple<std::optional<Ts>...> values;
        detail::Progress acc{false, detail::unknownAt(s.pos)};
        bool ok = true;
        auto runOne = [&](const auto& parser, auto& slot) {
            // The fold below visits every parser; after the first failure the remaining calls do
            // nothing, so acc keeps the outcome of the parser that failed.
            if (!ok) return;
            auto r = parser.runBase(s);
            ok = acc.add(s.errors, r);
            if (ok) slot = std::move(r.value);
        };
        // A fold over the comma operator runs strictly from left to right, which a plain argument
        // list would not promise.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (runOne(std::get<I>(parsers), std::get<I>(values)), ...);
        }(std::index_sequence_for<Ts...>{});
        if (!ok) return detail::failure<R>(acc.consumed, acc.error);
        return std::apply(
            [&](auto&... v) { return detail::succeed<R>(std::invoke(f, std::move(*v)...), acc.consumed, acc.error); },
            values);
    });
}

template <class T, class U>
Parser<T, U> choice(std::vector<Parser<T, U>> ps) {
    return Parser<T, U>([ps = std::move(ps)](StateBase& s) -> Reply<T> {
        detail::Saved<U> saved(s);
        Error err = detail::unknownAt(s.pos);
        bool first = true;
        for (const auto& p : ps) {
            // Each alternative after the first starts from the user state at the choice point; the
            // first finds it unchanged, so it is not written again.
            if (!first) saved.restore(s);
            Reply<T> r = p.runBase(s);
            if (r.consumed) return r;
            // The first error is taken as it is and later ones are merged into it, so at equal
            // offsets the items stand in the order of ps.
            err = first ? r.error : detail::mergeErrors(s.errors, err, r.error);
            first = false;
            if (r.ok()) {
                // Success without consumption keeps the items of the alternatives that failed
                // before it, as they could still have matched here.
                r.error = err;
                return r;
            }
        }
        // The last failed alternative may also have changed the user state. An empty ps skips this
        // and fails without any items.
        if (!first) saved.restore(s);
        return detail::failure<T>(false, detail::mergeErrors(s.errors, err, detail::unknownAt(s.pos)));
    });
}

template <class T, class U>
Parser<T, U> choice(std::initializer_list<Parser<T, U>> ps) {
    return choice(std::vector<Parser<T, U>>(ps));
}

template <class T, class U>
Parser<T, U> attempt(const Parser<T, U>& p) {
    return Parser<T, U>([p](StateBase& s) -> Reply<T> {
        Position start = s.pos;
        detail::Saved<U> saved(s);
        Reply<T> r = p.runBase(s);
        // A failure that consumed nothing has not moved the position, so only a consuming one
        // needs rewinding.
        if (!r.ok() && r.consumed) {
            s.pos = start;
            saved.restore(s);
            // The error keeps the place where p really stopped. For attempt of "ab" on "ac" it
            // stays at offset 1, so it wins in mergeErrors over another alternative that failed at
            // offset 0.
            r.consumed = false;
        }
        return r;
    });
}

template <class T, class U>
Parser<T, U> lookAhead(const Parser<T, U>& p) {
    return Parser<T, U>([p](StateBase& s) -> Reply<T> {
        Position start = s.pos;
        detail::Saved<U> saved(s);
        Reply<T> r = p.runBase(s);
        // A failure is passed on as it is, with any consumption. Use attempt inside lookAhead if
        // the caller must be able to go on.
        if (!r.ok()) return r;
        s.pos = start;
        saved.restore(s);
        // Nothing counts as read, and p's pending items are dropped because they may describe a
        // place beyond start.
        return detail::succeed<T>(std::move(*r.value), false, detail::unknownAt(start));
    });
}

template <class T, class U, class Show>
Parser<Unit, U> notFollowedBy(const Parser<T, U>& p, Show show) {
    return Parser<Unit, U>([p, show = std::move(show)](StateBase& s) -> Reply<Unit> {
        Position start = s.pos;
        detail::Saved<U> saved(s);
        Reply<T> r = p.runBase(s);
        Error e = r.error;
        bool found = r.ok();
        bool consumed = r.consumed;
        if (found) {
            // The item p read is reported where p stopped.
            Error item{s.pos, s.errors.unexpect(std::string_view(show(*r.value)), false)};
            // The shown text is copied into the store, since the string that show made is gone
            // after the statement.
            e = detail::joinAfter(s.errors, r.error, item);
        }
        // The rewind must come after the item was made, which took its position from s.pos.
        s.pos = start;
        saved.restore(s);
        // A p that succeeded without reading anything counts as absent, so the parser succeeds
        // then. It also never reports consumption, even if p failed halfway.
        if (found && consumed) return detail::failure<Unit>(false, e);
        return detail::succeed(Unit{}, false, detail::mergeErrors(s.errors, e, detail::unknownAt(start)));
    });
}

template <class T, class U>
Parser<Unit, U> notFollowedBy(const Parser<T, U>& p) {
    return notFollowedBy(p, [](const T& v) { return detail::showItem(v); });
}

// The result is a view into the input, not a copy, and holds the bytes between the two offsets;
// p's own value is thrown away. If p succeeds without moving, the view is empty.
template <class T, class U>
Parser<std::string_view, U> matchedText(const Parser<T, U>& p) {
    return Parser<std::string_view, U>([p](StateBase& s) -> Reply<std::string_view> {
        std::size_t start = s.pos.offset;
        Reply<T> r = p.runBase(s);
        if (!r.ok()) return detail::failure<std::string_view>(r.consumed, r.error);
        return detail::succeed(s.input.substr(start, s.pos.offset - start), r.consumed, r.error);
    });
}

namespace detail {
// p, or else `fallback()` without consuming, the items of p's failure kept.
template <class R, class U, class T, class Wrap, class Fallback>
Parser<R, U> orElse(const Parser<T, U>& p, Wrap wrap, Fallback fallback) {
    return Parser<R, U>([p, wrap, fallback](StateBase& s) -> Reply<R> {
        Saved<U> saved(s);
        Reply<T> r = p.runBase(s);
        if (r.ok()) return succeed<R>(wrap(std::move(*r.value)), r.consumed, r.error);
        // A p that broke off halfway is an error, not an absent part, so the fallback is not used.
        if (r.consumed) return failure<R>(true, r.error);
        saved.restore(s);
        // With the items kept, the next step can still say that p would have been allowed here.
        return succeed<R>(fallback(), false, mergeErrors(s.errors, r.error, unknownAt(s.pos)));
    });
}
}  // namespace detail

template <class T, class U>
Parser<T, U> option(T fallback, const Parser<T, U>& p) {
    // The fallback is copied for each run that needs it, since the parser can run again.
    return detail::orElse<T, U>(p, [](T v) { return v; }, [fallback] { return fallback; });
}

template <class T, class U>
Parser<std::optional<T>, U> optionMaybe(const Parser<T, U>& p) {
    return detail::orElse<std::optional<T>, U>(
        p, [](T v) { return std::optional<T>(std::move(v)); }, [] { return std::optional<T>(); });
}

template <class T, class U>
Parser<Unit, U> optional(const Parser<T, U>& p) {
    return detail::orElse<Unit, U>(p, [](T) { return Unit{}; }, [] { return Unit{}; });
}

// The parameters come as open, close, p, but they run as open, p, close.
template <class O, class U1, class C, class U2, class T, class U3>
Parser<T, JointState<U1, U2, U3>> between(const Parser<O, U1>& open, const Parser<C, U2>& close,
                                          const Parser<T, U3>& p) {
    return combine([](O, T v, C) { return v; }, open, p, close);
}

namespace detail {

// Repeats p while it consumes input: sink(value) after each success. The outcome is a many's:
// a failure that consumed input fails the loop; otherwise the loop ends with the items of the
// last, failed attempt. Items of attempts that succeeded are dropped, and their nodes given back.
template <class T, class U, class Sink>
Reply<Unit> repeat(StateBase& s, const Parser<T, U>& p, Sink&& sink, const char* name) {
    // Taken before the first attempt, so items made earlier, such as those of the first element in
    // many1, outlive the releases below.
    ErrorStore::Mark mark = s.errors.mark();
    bool consumed = false;
    for (;;) {
        // Saved anew in each round, so the last failed attempt undoes its own changes only and
        // those of the successful rounds stay.
        Saved<U> saved(s);
        Reply<T> r = p.runBase(s);
        if (r.ok()) {
            // Such a round would succeed again at the same place for ever.
            if (!r.consumed) emptyLoop(name);
            sink(std::move(*r.value));
            consumed = true;
            // Keeps the store from growing with the length of the list. The error in r refers to
            // released nodes from here on and goes away with r.
            s.errors.release(mark);
            continue;
        }
        if (r.consumed) return failure<Unit>(true, r.error);
        saved.restore(s);
        // On "12x" with a digit parser two rounds succeed and the third fails at offset 2, so the
        // loop succeeds with consumed true and that third error pending.
        return succeed(Unit{}, consumed, r.error);
    }
}

}  // namespace detail

template <class T, class U>
Parser<std::vector<T>, U> many(const Parser<T, U>& p) {
    return Parser<std::vector<T>, U>([p](StateBase& s) -> Reply<std::vector<T>> {
        std::vector<T> xs;
        Reply<Unit> r = detail::repeat(s, p, [&](T&& x) { xs.push_back(std::move(x)); }, "many");
        if (!r.ok()) return detail::failure<std::vector<T>>(r.consumed, r.error);
        return detail::succeed(std::move(xs), r.consumed, r.error);
    });
}

template <class T, class U>
Parser<std::vector<T>, U> many1(const Parser<T, U>& p) {
    return Parser<std::vector<T>, U>([p](StateBase& s) -> Reply<std::vector<T>> {
        Reply<T> first = p.runBase(s);
        if (!first.ok()) return detail::failure<std::vector<T>>(first.consumed, first.error);
        std::vector<T> xs;
        xs.push_back(std::move(*first.value));
        // The first element and the loop after it are folded as two steps: its pending items
        // survive only if the loop consumed nothing.
        detail::Progress acc{first.consumed, first.error};
        Reply<Unit> r = detail::repeat(s, p, [&](T&& x) { xs.push_back(std::move(x)); }, "many1");
        if (!acc.add(s.errors, r)) return detail::failure<std::vector<T>>(acc.consumed, acc.error);
        return detail::succeed(std::move(xs), acc.consumed, acc.error);
    });
}

template <class T, class U>
Parser<Unit, U> skipMany(const Parser<T, U>& p) {
    return Parser<Unit, U>([p](StateBase& s) { return detail::repeat(s, p, [](T&&) {}, "skipMany"); });
}

template <class T, class U>
Parser<Unit, U> skipMany1(const Parser<T, U>& p) {
    return Parser<Unit, U>([p](StateBase& s) -> Reply<Unit> {
        Reply<T> first = p.runBase(s);
        if (!first.ok()) return detail::failure<Unit>(first.consumed, first.error);
        detail::Progress acc{first.consumed, first.error};
        Reply<Unit> r = detail::repeat(s, p, [](T&&) {}, "skipMany1");
        if (!acc.add(s.errors, r)) return detail::failure<Unit>(acc.consumed, acc.error);
        return detail::succeed(Unit{}, acc.consumed, acc.error);
    });
}

template <class T, class U>
Parser<std::vector<T>, U> count(std::size_t n, const Parser<T, U>& p) {
    return Parser<std::vector<T>, U>([n, p](StateBase& s) -> Reply<std::vector<T>> {
        std::vector<T> xs;
        detail::Progress acc{false, detail::unknownAt(s.pos)};
        // Bounded by n, so a p that consumes nothing needs no check here. With n = 0 the parser
        // succeeds with an empty list and reads nothing.
        for (std::size_t i = 0; i < n; ++i) {
            Reply<T> r = p.runBase(s);
            if (!acc.add(s.errors, r)) return detail::failure<std::vector<T>>(acc.consumed, acc.error);
            xs.push_back(std::move(*r.value));
        }
        return detail::succeed(std::move(xs), acc.consumed, acc.error);
    });
}

template <class T, class U1, class E, class U2>
Parser<std::vector<T>, JointState<U1, U2>> manyTill(const Parser<T, U1>& p, const Parser<E, U2>& end) {
    using U = JointState<U1, U2>;
    return Parser<std::vector<T>, U>([p, end](StateBase& s) -> Reply<std::vector<T>> {
        std::vector<T> xs;
        detail::Progress acc{false, detail::unknownAt(s.pos)};
        ErrorStore::Mark mark = s.errors.mark();
        for (;;) {
            detail::Saved<U> saved(s);
            // end is tried before p in every round, so the list may be empty and end wins where
            // both match.
            Reply<E> e = end.runBase(s);
            // An end that fails after consuming fails the whole loop. If it can start like p does,
            // it has to be wrapped in attempt.
            if (e.ok() || e.consumed) {
                if (!acc.add(s.errors, e)) return detail::failure<std::vector<T>>(acc.consumed, acc.error);
                return detail::succeed(std::move(xs), acc.consumed, acc.error);
            }
            saved.restore(s);
            Reply<T> r = p.runBase(s);
            if (r.ok()) {
                if (!r.consumed) detail::emptyLoop("manyTill");
                xs.push_back(std::move(*r.value));
                acc.add(s.errors, r);
                // Rounds are folded as a sequence, so the last p's pending items must survive and
                // release cannot be used. The number may change, hence the assignment.
                acc.error.items = s.errors.retain(mark, acc.error.items);
                continue;
            }
            if (r.consumed) return detail::failure<std::vector<T>>(true, r.error);
            // Neither parser could start here, so both sets of items are reported, end's first,
            // after those still pending from the previous round.
            acc.addEmpty(s.errors, detail::mergeErrors(s.errors, e.error, r.error));
            return detail::failure<std::vector<T>>(acc.consumed, acc.error);
        }
    });
}

namespace detail {

// The tail of the separated shapes: rounds of sep and p, as long as sep succeeds, each round
// passed to record(sepValue, pValue). A round that consumed nothing before failing ends the
// tail, the items of that failure kept; with endAfterSep (sepEndBy) a round whose p is missing
// after sep ends the tail with sep read. Folds the rounds into acc as a sequence does.
template <class T, class U, class S, class Record>
Reply<Unit> separatedTail(StateBase& s, const Parser<T, U>& p, const Parser<S, U>& sep, Progress& acc,
                          Record&& record, bool endAfterSep, const char* name) {
    // The first item's error in acc was made before this mark, so cutting back the rounds does not
    // touch it.
    ErrorStore::Mark mark = s.errors.mark();
    for (;;) {
        Saved<U> saved(s);
        Reply<S> a = sep.runBase(s);
        if (!a.ok()) {
            if (a.consumed) return failure<Unit>(true, a.error);
            saved.restore(s);
            acc.addEmpty(s.errors, mergeErrors(s.errors, a.error, unknownAt(s.pos)));
            return succeed(Unit{}, acc.consumed, acc.error);
        }
        // A second save point: with endAfterSep the separator stays read, so only the changes made
        // by the failed p may be undone.
        Saved<U> afterSep(s);
        Reply<T> b = p.runBase(s);
        bool consumed = a.consumed || b.consumed;
        // The round is a small sequence of its own: sep's pending items count only if p consumed
        // nothing.
        Error err = b.consumed ? b.error : joinAfter(s.errors, a.error, b.error);
        if (!b.ok()) {
            if (b.consumed) return failure<Unit>(true, b.error);
            if (endAfterSep) {
                afterSep.restore(s);
                Error ended = joinAfter(s.errors, a.error, mergeErrors(s.errors, b.error, unknownAt(s.pos)));
                // The separator alone is folded in as a successful round. For "1;2;" the rounds
                // are (;, 2) and then (;, none), and the whole text is read.
                acc.add(s.errors, succeed(Unit{}, a.consumed, ended));
                // The empty optional tells the caller that no item followed this separator.
                record(std::move(*a.value), std::optional<T>());
                return succeed(Unit{}, acc.consumed, acc.error);
            }
            // Without endAfterSep a separator that was read promises an item, so "1;2;" fails here
            // with the text consumed.
            if (consumed) return failure<Unit>(true, err);
            // Neither part read anything, so the whole round is undone, the separator's changes to
            // the user state included.
            saved.restore(s);
            acc.addEmpty(s.errors, mergeErrors(s.errors, err, unknownAt(s.pos)));
            return succeed(Unit{}, acc.consumed, acc.error);
        }
        if (!consumed) emptyLoop(name);
        record(std::move(*a.value), std::optional<T>(std::move(*b.value)));
        // Replaces the pending items without joining, as Progress would, because the check above
        // ensures that this round consumed text.
        acc.error = err;
        acc.consumed = true;
        acc.error.items = s.errors.retain(mark, acc.error.items);
    }
}

// p, then the rounds of separatedTail: start(first value) makes what the rounds collect into,
// record(collected, sepValue, pValue) takes each round, finish(collected) is the result.
template <class R, class T, class U1, class S, class U2, class Start, class Record, class Finish>
Parser<R, JointState<U1, U2>> firstThenRounds(const Parser<T, U1>& p, const Parser<S, U2>& sep, bool endAfterSep,
                                              const char* name, Start start, Record record, Finish finish) {
    using U = JointState<U1, U2>;
    // Both parsers are widened to the joint state, so separatedTail can save and restore with a
    // single U.
    Parser<T, U> item = p;
    Parser<S, U> separator = sep;
    return Parser<R, U>([item, separator, endAfterSep, name, start, record, finish](StateBase& s) -> Reply<R> {
        Reply<T> first = item.runBase(s);
        if (!first.ok()) return failure<R>(first.consumed, first.error);
        auto collected = start(std::move(*first.value));
        Progress acc{first.consumed, first.error};
        Reply<Unit> r = separatedTail(
            s, item, separator, acc,
            [&](S&& x, std::optional<T>&& y) { record(collected, std::move(x), std::move(y)); }, endAfterSep, name);
        // r already covers the first item, since the tail folded its rounds into acc; folding it
        // in again would repeat the items.
        if (!r.ok()) return failure<R>(r.consumed, r.error);
        return succeed(finish(std::move(collected)), r.consumed, r.error);
    });
}

}  // namespace detail

template <class T, class U1, class S, class U2>
Parser<std::vector<T>, JointState<U1, U2>> sepBy1(const Parser<T, U1>& p, const Parser<S, U2>& sep) {
    using U = JointState<U1, U2>;
    Parser<T, U> item = p;
    Parser<S, U> separator = sep;
    return Parser<std::vector<T>, U>([item, separator](StateBase& s) -> Reply<std::vector<T>> {
        Reply<T> first = item.runBase(s);
        if (!first.ok()) return detail::failure<std::vector<T>>(first.consumed, first.error);
        std::vector<T> xs;
        xs.push_back(std::move(*first.value));
        // The repetition of (sep >> p) is a many: items of its successful rounds are dropped.
        ErrorStore::Mark mark = s.errors.mark();
        bool consumed = false;
        for (;;) {
            detail::Saved<U> saved(s);
            Reply<S> a = separator.runBase(s);
            // Stays empty when the separator failed; it is looked at only after a.ok().
            Reply<T> b;
            bool roundConsumed = a.consumed;
            Error err = a.error;
            if (a.ok()) {
                b = item.runBase(s);
                roundConsumed = a.consumed || b.consumed;
                err = b.consumed ? b.error : detail::joinAfter(s.errors, a.error, b.error);
            }
            if (a.ok() && b.ok()) {
                if (!roundConsumed) detail::emptyLoop("sepBy1");
                xs.push_back(std::move(*b.value));
                consumed = true;
                // first.error was made before the mark and remains usable; err is not read again
                // in this round.
                s.errors.release(mark);
                continue;
            }
            // A separator without an item after it, as in "1,", ends here as a consuming failure.
            if (roundConsumed) return detail::failure<std::vector<T>>(true, err);
            saved.restore(s);
            detail::Progress acc{first.consumed, first.error};
            // All rounds together count as one step after the first item. On "1,2" the loop
            // consumed text, so only the failed search for another separator stays pending; with
            // no round done, its items are joined to those of the first item.
            acc.add(s.errors, detail::succeed(Unit{}, consumed, err));
            return detail::succeed(std::move(xs), acc.consumed, acc.error);
        }
    });
}

// The empty list is returned only if the first item fails without consuming; an item or a
// separator that breaks off later still fails the parser.
template <class T, class U1, class S, class U2>
Parser<std::vector<T>, JointState<U1, U2>> sepBy(const Parser<T, U1>& p, const Parser<S, U2>& sep) {
    return option(std::vector<T>{}, sepBy1(p, sep));
}

// Every item needs its separator: once p has read text, a missing sep is a consuming failure, not
// the end of the list.
template <class T, class U1, class S, class U2>
Parser<std::vector<T>, JointState<U1, U2>> endBy1(const Parser<T, U1>& p, const Parser<S, U2>& sep) {
    return many1(p << sep);
}

template <class T, class U1, class S, class U2>
Parser<std::vector<T>, JointState<U1, U2>> endBy(const Parser<T, U1>& p, const Parser<S, U2>& sep) {
    return many(p << sep);
}

template <class T, class U1, class S, class U2>
Parser<std::vector<T>, JointState<U1, U2>> sepEndBy1(const Parser<T, U1>& p, const Parser<S, U2>& sep) {
    return detail::firstThenRounds<std::vector<T>>(
        p, sep, true, "sepEndBy1",
        [](T&& x) {
            std::vector<T> xs;
            xs.push_back(std::move(x));
            return xs;
        },
        [](std::vector<T>& xs, S&&, std::optional<T>&& x) {
            // The value is missing only in the last round, when the list ended with a separator.
            if (x) xs.push_back(std::move(*x));
        },
        [](std::vector<T>&& xs) { return std::move(xs); });
}

template <class T, class U1, class S, class U2>
Parser<std::vector<T>, JointState<U1, U2>> sepEndBy(const Parser<T, U1>& p, const Parser<S, U2>& sep) {
    return option(std::vector<T>{}, sepEndBy1(p, sep));
}

// Applies each operator as soon as its right operand is read, so it groups to the left: 1-2-3
// becomes (1-2)-3 = -4. The optional may be dereferenced because endAfterSep is false and each
// round then brings a value.
template <class T, class U1, class F, class U2>
Parser<T, JointState<U1, U2>> chainl1(const Parser<T, U1>& p, const Parser<F, U2>& op) {
    return detail::firstThenRounds<T>(
        p, op, false, "chainl1", [](T&& x) { return std::move(x); },
        [](T& x, F&& f, std::optional<T>&& y) { x = f(std::move(x), std::move(*y)); }, [](T&& x) { return std::move(x); });
}

template <class T, class U1, class F, class U2>
Parser<T, JointState<U1, U2>> chainr1(const Parser<T, U1>& p, const Parser<F, U2>& op) {
    // Holds one operand more than operators; operators[i] stands between operands[i] and
    // operands[i + 1].
    struct Chain {
        std::vector<T> operands;
        std::vector<F> operators;
    };
    return detail::firstThenRounds<T>(
        p, op, false, "chainr1",
        [](T&& x) {
            Chain c;
            c.operands.push_back(std::move(x));
            return c;
        },
        [](Chain& c, F&& f, std::optional<T>&& y) {
            c.operators.push_back(std::move(f));
            c.operands.push_back(std::move(*y));
        },
        [](Chain&& c) {
            T x = std::move(c.operands.back());
            // Grouping to the right needs the last operand first, so the rounds are collected and
            // then folded backwards: for 1-2-3, x starts as 3, becomes 2-3 = -1 and then 1-(-1) =
            // 2. A loop does this, so a long chain uses no extra stack.
            for (std::size_t i = c.operators.size(); i-- > 0;) x = c.operators[i](std::move(c.operands[i]), std::move(x));
            return x;
        });
}

// The fallback stands in only for a missing first operand. An operator without its right operand
// fails the parser if text was consumed.
template <class T, class U1, class F, class U2>
Parser<T, JointState<U1, U2>> chainl(const Parser<T, U1>& p, const Parser<F, U2>& op, T fallback) {
    return option(std::move(fallback), chainl1(p, op));
}

template <class T, class U1, class F, class U2>
Parser<T, JointState<U1, U2>> chainr(const Parser<T, U1>& p, const Parser<F, U2>& op, T fallback) {
    return option(std::move(fallback), chainr1(p, op));
}

// ---------------------------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------------------------

template <class Pred>
Parser<char32_t> satisfy(Pred pred) {
    return Parser<char32_t>([pred = std::move(pred)](StateBase& s) -> Reply<char32_t> {
        // Must come before peek, which needs a character at the position. The end of the text gets
        // its own kind of item, different from an unexpected character.
        if (s.atEnd()) return detail::failure<char32_t>(false, Error{s.pos, s.errors.sysUnexpectEnd()});
        std::size_t length = 0;
        char32_t c = s.peek(length);
        // Nothing has moved yet, so the failure counts as not consuming and another alternative
        // can look at the same character. For a malformed byte pred is given U+FFFD.
        if (!pred(c)) return detail::failure<char32_t>(false, Error{s.pos, s.errors.sysUnexpectChar(c)});
        s.advance(c, length);
        // s.pos is already behind c here, so the empty error marks the place where the next step
        // starts.
        return detail::succeed(c, true, detail::unknownAt(s.pos));
    });
}

}  // namespace support::parse
