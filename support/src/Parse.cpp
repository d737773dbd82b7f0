/*
 * Turns characters and parse errors into text, and supplies the basic parsers for characters,
 * fixed strings and the end of input. While parsing, these parsers record what they wanted and
 * what they found as nodes in the ErrorStore of the running state, and pass on references to them.
 * At the end makeParseError unfolds those nodes into messages, which ParseError sorts by kind and
 * prints below the position. Helpers here also guard the stack during deep recursion and keep
 * label texts alive for the parsers that hold views of them.
 */
#include "support/Parse.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "support/Stack.hpp"

namespace support::parse {

// ---------------------------------------------------------------------------------------------
// Shown texts
// ---------------------------------------------------------------------------------------------

namespace {

// Indexed by the control code itself, 0 to 31, and written after a backslash: entry 10 is "n", so
// a line feed shows as "\n". The order must not change.
constexpr const char* asciiNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",  "b",  "t",  "n",
                                      "v",   "f",   "r",   "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                      "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Gives one element per character, so that showStringLiteral can look at the following character
// by index.
std::u32string decodeAll(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = 0;
        out.push_back(decodeUtf8(utf8, i, length));
        i += length;
    }
    return out;
}

// One character inside a literal. A numeric escape followed by a digit, and "\SO" followed by
// "H", take a "\&" so that the text reads back as the same characters.
void showLiteralChar(std::string& out, char32_t c, char32_t next) {
    // Codes above 127 are shown in decimal. For example 233 followed by '1' becomes "\233\&1";
    // without the "\&" it would read back as the single number 2331.
    if (c > 127) {
        out += '\\';
        out += std::to_string(static_cast<std::uint32_t>(c));
        if (next >= U'0' && next <= U'9') out += "\\&";
    } else if (c == 127) {
        out += "\\DEL";
    } else if (c == U'\\') {
        out += "\\\\";
    } else if (c >= 32) {
        out += static_cast<char>(c);
    } else {
        out += '\\';
        out += asciiNames[c];
        if (c == 14 && next == U'H') out += "\\&";
    }
}

}  // namespace

// The size of the code picks one to four bytes; the lead byte holds the top bits and each further
// byte six more. U+20AC takes the third branch and gives E2 82 AC.
std::string encodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The single quote is handled here because showLiteralChar leaves both kinds of quote as they are.
// No character follows inside the literal, so 0 is passed as the next one and no "\&" is added.
std::string showCharLiteral(char32_t c) {
    if (c == U'\'') return "'\\''";
    std::string out = "'";
    showLiteralChar(out, c, 0);
    return out + "'";
}

// Escapes the double quote itself and leaves the rest to showLiteralChar, which needs the next
// character to decide on a "\&"; 0 stands for the end of the text.
std::string showStringLiteral(std::string_view utf8) {
    std::u32string chars = decodeAll(utf8);
    std::string out = "\"";
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] == U'"')
            out += "\\\"";
        else
            showLiteralChar(out, chars[i], i + 1 < chars.size() ? chars[i + 1] : 0);
    }
    return out + "\"";
}

// ---------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------

std::vector<ErrorMessage> ErrorStore::flatten(Ref root) const {
    std::vector<ErrorMessage> out;
    // Depth-first, left before right; below a relabelling the expectations are dropped. Merged
    // errors share nodes, so the tree is a graph whose unfolding may be exponential in its size:
    // a node met again (with the same dropping) is skipped, as all its items stand in out
    // already, and a message shows each item once, at its first place.
    std::vector<std::uint8_t> seen(nodes_.size());  // Bit 1: met keeping expectations; bit 2: dropping them.
    std::vector<std::pair<Ref, bool>> stack;
    // Reference 0 is the empty error and yields no messages.
    if (root != 0) stack.emplace_back(root, false);
    while (!stack.empty()) {
        auto [ref, dropExpect] = stack.back();
        stack.pop_back();
        // Two bits are needed since one node may be reached both below a relabelling and outside
        // it, and only the second visit may add its expectations.
        const std::uint8_t bit = dropExpect ? 2 : 1;
        if (seen[ref] & bit) continue;
        seen[ref] |= bit;
        const Node& n = nodes_[ref];
        // A node's data is read in several ways: Join and Relabel pack two references into its
        // high and low halves, while the character kinds keep a code point there. Only the reading
        // that fits the kind is used below.
        auto first = static_cast<Ref>(n.data >> 32), second = static_cast<Ref>(n.data & 0xFFFFFFFFu);
        auto c = static_cast<char32_t>(n.data);
        switch (n.kind) {
            case Kind::None: break;
            case Kind::Join:
                // The stack hands back the last entry first, so the second child is pushed before
                // the first to keep the items in order.
                stack.emplace_back(second, dropExpect);
                stack.emplace_back(first, dropExpect);
                break;
            case Kind::Relabel:
                // Expectations of the relabelled error are dropped, while its other items stay.
                // The label takes over the outer flag, so an enclosing relabelling hides it too.
                stack.emplace_back(first, true);
                stack.emplace_back(second, dropExpect);
                break;
            case Kind::SysUnexpectChar:
                out.push_back({MessageKind::SysUnexpect, showStringLiteral(encodeUtf8(c))});
                break;
            // The empty text stands for the end of the input; showMessages puts the words in.
            case Kind::SysUnexpectEnd: out.push_back({MessageKind::SysUnexpect, ""}); break;
            case Kind::UnexpectChar: out.push_back({MessageKind::Unexpect, showCharLiteral(c)}); break;
            case Kind::Unexpect: out.push_back({MessageKind::Unexpect, std::string(textOf(n))}); break;
            case Kind::Message: out.push_back({MessageKind::Message, std::string(textOf(n))}); break;
            case Kind::ExpectChar:
                if (!dropExpect) out.push_back({MessageKind::Expect, showStringLiteral(encodeUtf8(c))});
                break;
            case Kind::Expect:
                if (!dropExpect) out.push_back({MessageKind::Expect, std::string(textOf(n))});
                break;
            case Kind::ExpectQuoted:
                if (!dropExpect) out.push_back({MessageKind::Expect, showStringLiteral(textOf(n))});
                break;
        }
    }
    return out;
}

// Drops the nodes and texts made since the mark that keep doesn't reach, and returns the new
// number of keep. After compacting, other references at or above the mark no longer name the same
// nodes, so callers must go on with the returned one.
ErrorStore::Ref ErrorStore::retain(Mark m, Ref keep) {
    if (keep < m.nodes) {
        release(m);
        return keep;
    }
    // Small amounts are left for a later round: compacting costs more than it saves there.
    constexpr std::size_t worthCompacting = 1024;
    if (nodes_.size() - m.nodes < worthCompacting) return keep;
    // Children are always made before their parents, so the nodes keep reaches are renumbered
    // in their old order and moved down in place; their texts move down the same way.
    std::size_t base = m.nodes;
    scratch_.assign(nodes_.size() - base, 0);  // New number + 1 of each reached node; 0: not reached.
    std::vector<Ref>& stack = scratchStack_;
    stack.assign(1, keep);
    while (!stack.empty()) {
        Ref r = stack.back();
        stack.pop_back();
        // Nodes below the mark don't move, and their children are older still, so the walk can
        // stop there.
        if (r < base || scratch_[r - base] != 0) continue;
        scratch_[r - base] = 1;
        const Node& n = nodes_[r];
        if (n.kind == Kind::Join || n.kind == Kind::Relabel) {
            stack.push_back(static_cast<Ref>(n.data >> 32));
            stack.push_back(static_cast<Ref>(n.data & 0xFFFFFFFFu));
        }
    }
    std::size_t next = base, textEnd = m.text;
    for (std::size_t old = base; old < nodes_.size(); ++old) {
        if (scratch_[old - base] == 0) continue;
        Node n = nodes_[old];
        // The child was moved in an earlier round, so its scratch entry already holds its new
        // number plus 1. With base 100 and only nodes 103 and 107 reached, they become 100 and
        // 101, and a reference to 103 turns into 100.
        auto renumber = [&](Ref r) -> std::uint64_t { return r < base ? r : scratch_[r - base] - 1; };
        if (n.kind == Kind::Join || n.kind == Kind::Relabel)
            n.data =
                (renumber(static_cast<Ref>(n.data >> 32)) << 32) | renumber(static_cast<Ref>(n.data & 0xFFFFFFFFu));
        // Only owned texts lie in text_, where data is their offset. Source and target may
        // overlap, hence memmove.
        if (n.owned) {
            std::memmove(text_.data() + textEnd, text_.data() + n.data, n.length);
            n.data = textEnd;
            textEnd += n.length;
        }
        // next never passes old, so this can't overwrite a node that is still to be read.
        nodes_[next] = n;
        scratch_[old - base] = static_cast<Ref>(next + 1);
        ++next;
    }
    Ref kept = scratch_[keep - base] - 1;
    nodes_.resize(next);
    text_.resize(textEnd);
    return kept;
}

namespace {

// Items without empty ones and repeats, in order.
std::vector<std::string> clean(const std::vector<const ErrorMessage*>& items) {
    std::vector<std::string> out;
    for (const ErrorMessage* m : items)
        if (!m->text.empty() && std::find(out.begin(), out.end(), m->text) == out.end()) out.push_back(m->text);
    return out;
}

// Puts "or" before the last item and commas between the others: a, b and c give "a, b or c", and a
// single item stands alone.
std::string commasOr(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " or " : ", ";
        out += items[i];
    }
    return out;
}

std::string showPosition(const std::string& sourceName, const Position& p) {
    std::string where = "(line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ")";
    return sourceName.empty() ? where : "\"" + sourceName + "\" " + where;
}

}  // namespace

std::string ParseError::showMessages() const {
    if (messages.empty()) return "unknown parse error";
    // The kinds serve as indices: 0 is the character found, 1 an explicit unexpected item, 2 an
    // expectation and 3 a free message. The lines below rely on these values of MessageKind.
    std::vector<const ErrorMessage*> byKind[4];
    for (const ErrorMessage& m : messages) byKind[static_cast<int>(m.kind)].push_back(&m);
    const auto& sysUnexpect = byKind[0];
    const auto& unexpect = byKind[1];

    std::vector<std::string> lines;
    // The character found is shown only without an explicit unexpected item; the first one wins.
    if (unexpect.empty() && !sysUnexpect.empty()) {
        const std::string& found = sysUnexpect.front()->text;
        lines.push_back("unexpected " + (found.empty() ? std::string("end of input") : found));
    }
    // Adds one line for all items of a kind, or none when they are all empty. This is how an empty
    // label keeps an expectation out of the message.
    auto many = [&](const char* prefix, const std::vector<const ErrorMessage*>& items) {
        std::vector<std::string> texts = clean(items);
        if (texts.empty()) return;
        lines.push_back(prefix ? std::string(prefix) + " " + commasOr(texts) : commasOr(texts));
    };
    many("unexpected", unexpect);
    many("expecting", byKind[2]);
    many(nullptr, byKind[3]);

    // Equal lines are shown once.
    std::string out;
    // Each line starts with its own line break, so the text can follow the colon that show puts
    // after the position.
    std::vector<std::string> shown;
    for (const std::string& line : lines) {
        if (std::find(shown.begin(), shown.end(), line) != shown.end()) continue;
        shown.push_back(line);
        out += "\n" + line;
    }
    return out;
}

std::string ParseError::show() const { return showPosition(sourceName, position) + ":" + showMessages(); }

namespace {
// Shared by nestingError, which writes it, and nestedTooDeeply, which recognises the error by it.
constexpr const char* nestedTooDeeplyText = "input nested too deeply";
}  // namespace

bool ParseError::nestedTooDeeply() const {
    return messages.size() == 1 && messages.front().kind == MessageKind::Message && messages.front().text == nestedTooDeeplyText;
}

namespace detail {

// The messages hold their own copies of the texts, so the result doesn't depend on the store
// afterwards.
ParseError makeParseError(const ErrorStore& st, const Error& e, std::string sourceName) {
    return ParseError{std::move(sourceName), e.pos, st.flatten(e.items)};
}

ParseError nestingError(const Position& pos, std::string sourceName) {
    return ParseError{std::move(sourceName), pos, {{MessageKind::Message, nestedTooDeeplyText}}};
}

// Returns a view that stays valid until the program ends: entries are never erased, and the set
// doesn't move its strings when it grows. Equal texts share one entry, and the lock allows parsers
// to be built on several threads.
std::string_view intern(std::string_view text) {
    static std::mutex lock;
    static std::unordered_set<std::string>* texts = new std::unordered_set<std::string>();  // Never freed.
    std::lock_guard<std::mutex> guard(lock);
    return *texts->emplace(text).first;
}

void emptyLoop(const char* combinator) {
    throw std::logic_error(std::string(combinator) + ": the repeated parser succeeded without consuming input");
}

namespace {
// Room kept free below the deepest rule: enough for the frames between two nested rules of any
// grammar, and for unwinding.
constexpr std::size_t stackReserve = std::size_t{1} << 20;
// A thread with more room than this counts as a large stack already.
constexpr std::size_t largeStack = std::size_t{64} << 20;
}  // namespace

// Turns a coming stack overflow into an exception that carries the position reached. It has to be
// thrown while the reserve is still free, since unwinding needs stack as well.
void checkStack(const Position& pos) {
    if (support::stackSpaceLeft() < stackReserve) throw NestingTooDeep{pos};
}

// Switches to a large stack only when the current one has less than 64 MiB left, so work begun on
// a roomy stack runs in place.
void runDeep(const std::function<void()>& work) {
    if (support::stackSpaceLeft() >= largeStack)
        work();
    else
        support::runOnLargeStack(work);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------------------------

namespace {
std::int8_t category(char32_t c) { return u_charType(static_cast<UChar32>(c)); }
}  // namespace

bool isSpace(char32_t c) {
    // Low codes are settled without a category lookup: the space, tab to carriage return, and the
    // no-break space. Above them only space separators count, so U+2003 is a space but the line
    // separator U+2028 is not.
    if (c <= 0x377) return c == U' ' || (c >= 9 && c <= 13) || c == 0xA0;
    return category(c) == U_SPACE_SEPARATOR;
}
bool isLetter(char32_t c) {
    switch (category(c)) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER: return true;
        default: return false;
    }
}
bool isUpper(char32_t c) {
    auto k = category(c);
    // Title case letters such as U+01C5 count as upper case too.
    return k == U_UPPERCASE_LETTER || k == U_TITLECASE_LETTER;
}
bool isLower(char32_t c) { return category(c) == U_LOWERCASE_LETTER; }
bool isMark(char32_t c) {
    auto k = category(c);
    return k == U_NON_SPACING_MARK || k == U_COMBINING_SPACING_MARK || k == U_ENCLOSING_MARK;
}
bool isNumber(char32_t c) {
    auto k = category(c);
    // Wider than isDigit, which takes ASCII only: a superscript two or a Roman numeral sign is a
    // number here, and so passes isAlphaNum.
    return k == U_DECIMAL_DIGIT_NUMBER || k == U_LETTER_NUMBER || k == U_OTHER_NUMBER;
}
bool isAlphaNum(char32_t c) { return isLetter(c) || isNumber(c); }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isHexDigit(char32_t c) { return isDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }
bool isOctDigit(char32_t c) { return c >= U'0' && c <= U'7'; }

// Looks before it moves, so a failure leaves the position alone and reports no input consumed.
// Both failures name the wanted character and what stood there instead.
Parser<char32_t> char_(char32_t c) {
    return Parser<char32_t>([c](StateBase& s) -> Reply<char32_t> {
        ErrorStore& st = s.errors;
        if (s.atEnd())
            return detail::failure<char32_t>(false, Error{s.pos, st.join(st.expectChar(c), st.sysUnexpectEnd())});
        std::size_t length = 0;
        char32_t found = s.peek(length);
        if (found != c)
            return detail::failure<char32_t>(false, Error{s.pos, st.join(st.expectChar(c), st.sysUnexpectChar(found))});
        s.advance(found, length);
        return detail::succeed(found, true, detail::unknownAt(s.pos));
    });
}

Parser<std::string_view> string(std::string_view text) {
    // The parser may be run long after the caller's text is gone, so it holds an interned view.
    std::string_view lasting = detail::intern(text);
    return Parser<std::string_view>([lasting](StateBase& s) -> Reply<std::string_view> {
        // Compared without moving, so a mismatch is reported where the text began.
        std::size_t at = s.pos.offset;
        // Set from the first matching character on, even though s.pos stays put. For "let" against
        // "lex" the failure counts as consuming, points at the "l" and names "x" as the character
        // found. An empty text succeeds without consuming.
        bool consumed = false;
        for (std::size_t i = 0; i < lasting.size();) {
            std::size_t wantLength = 0, foundLength = 0;
            char32_t want = decodeUtf8(lasting, i, wantLength);
            ErrorStore& st = s.errors;
            if (at >= s.input.size())
                return detail::failure<std::string_view>(
                    consumed, Error{s.pos, st.join(st.expectQuoted(lasting), st.sysUnexpectEnd())});
            char32_t found = decodeUtf8(s.input, at, foundLength);
            if (found != want)
                return detail::failure<std::string_view>(
                    consumed, Error{s.pos, st.join(st.expectQuoted(lasting), st.sysUnexpectChar(found))});
            i += wantLength;
            at += foundLength;
            consumed = true;
        }
        std::size_t start = s.pos.offset;
        // Replayed through advance character by character, so that the position is kept up as in
        // the other parsers.
        while (s.pos.offset < at) {
            std::size_t length = 0;
            char32_t c = s.peek(length);
            s.advance(c, length);
        }
        // The result is a view into the input, so it must not outlive it.
        return detail::succeed(s.input.substr(start, at - start), consumed, detail::unknownAt(s.pos));
    });
}

// The characters are decoded once, when the parser is built, and the parser owns the decoded set.
Parser<char32_t> oneOf(std::string_view chars) {
    return satisfy([set = decodeAll(chars)](char32_t c) { return set.find(c) != std::u32string::npos; });
}
Parser<char32_t> noneOf(std::string_view chars) {
    return satisfy([set = decodeAll(chars)](char32_t c) { return set.find(c) == std::u32string::npos; });
}
Parser<char32_t> anyChar() {
    return satisfy([](char32_t) { return true; });
}
Parser<char32_t> letter() { return satisfy(isLetter).label("letter"); }
Parser<char32_t> upper() { return satisfy(isUpper).label("uppercase letter"); }
Parser<char32_t> lower() { return satisfy(isLower).label("lowercase letter"); }
Parser<char32_t> alphaNum() { return satisfy(isAlphaNum).label("letter or digit"); }
Parser<char32_t> digit() { return satisfy(isDigit).label("digit"); }
Parser<char32_t> hexDigit() { return satisfy(isHexDigit).label("hexadecimal digit"); }
Parser<char32_t> octDigit() { return satisfy(isOctDigit).label("octal digit"); }
Parser<char32_t> space() { return satisfy(isSpace).label("space"); }
Parser<Unit> spaces() { return skipMany(space()).label("white space"); }
Parser<char32_t> newline() { return char_(U'\n').label("lf new-line"); }
Parser<char32_t> crlf() { return (char_(U'\r') >> char_(U'\n')).label("crlf new-line"); }
Parser<char32_t> endOfLine() { return (newline() | crlf()).label("new-line"); }
Parser<char32_t> tab() { return char_(U'\t').label("tab"); }

Parser<Unit> eof() {
    // The character found is reported as an explicit item, at its own position.
    std::string_view label = detail::intern("end of input");
    return Parser<Unit>([label](StateBase& s) -> Reply<Unit> {
        ErrorStore& st = s.errors;
        // Success also leaves an error behind, with the expectation replaced by the label. A
        // failure reports the character through unexpectChar, which makes showMessages pass over
        // characters noted by other parsers.
        if (s.atEnd())
            return detail::succeed(Unit{}, false, Error{s.pos, st.relabel(st.sysUnexpectEnd(), st.expect(label))});
        std::size_t length = 0;
        char32_t c = s.peek(length);
        return detail::failure<Unit>(false, Error{s.pos, st.relabel(st.unexpectChar(c), st.expect(label))});
    });
}

}  // namespace support::parse
