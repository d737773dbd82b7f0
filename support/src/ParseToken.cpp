/*
 * Builds the token parsers of a language from its definition: words, operators, numbers, literals,
 * symbols and the white space with comments between them. The TokenParser constructor puts them
 * together from small parsers, with whiteSpace made first because the word parsers are handed it.
 * Reserved names are prepared there as sorted lists, which checkedWord searches after reading a
 * word. Numbers travel as decimal strings, so their length isn't bound by a machine type.
 */
#include "support/ParseToken.hpp"

#include <unicode/uchar.h>

#include <algorithm>

namespace support::parse {

namespace {

// Maps one character to one character, with no regard to its neighbours. Reserved names and the
// words read both go through it when case is ignored, so their keys can be compared directly.
std::string lowerCase(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        char32_t c = decodeUtf8(text, i, length);
        out += encodeUtf8(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
        i += length;
    }
    return out;
}

bool sameIgnoringCase(char32_t a, char32_t b) {
    return a == b || u_tolower(static_cast<UChar32>(a)) == u_tolower(static_cast<UChar32>(b));
}

// Moves over the next `bytes` bytes of input, one character at a time.
void advanceBytes(StateBase& s, std::size_t bytes) {
    // The count should end at a character boundary, as it does for a comment marker that has just
    // matched.
    std::size_t end = s.pos.offset + bytes;
    while (s.pos.offset < end) {
        std::size_t length = 0;
        char32_t c = s.peek(length);
        s.advance(c, length);
    }
}

// Inside a block comment, after its opener: moves past its closer. False at the end of the input.
bool skipBlockComment(StateBase& s, std::string_view start, std::string_view end, bool nested) {
    std::size_t depth = 1;
    while (!s.atEnd()) {
        std::string_view rest = s.input.substr(s.pos.offset);
        // The closer is tried before the opener, so it wins where both match. With nesting, "{- a
        // {- b -} c -}" takes depth from 1 to 2, back to 1 and then to 0; without it the first
        // closer ends the comment.
        if (rest.starts_with(end)) {
            advanceBytes(s, end.size());
            if (--depth == 0) return true;
        } else if (nested && rest.starts_with(start)) {
            advanceBytes(s, start.size());
            ++depth;
        } else {
            std::size_t length = 0;
            char32_t c = s.peek(length);
            s.advance(c, length);
        }
    }
    return false;
}

// Runs of spaces, block comments and line comments, repeated; the block opener is tried before
// the line opener, so a line opener that begins a block opener still opens blocks. Leaves only
// an empty expectation behind, as a token's trailing white space should.
Parser<Unit> makeWhiteSpace(const LanguageDef& def) {
    // Copied, because the parser captures them by value and doesn't refer to def when it runs.
    std::string start = def.commentStart, end = def.commentEnd, line = def.commentLine;
    bool nested = def.nestedComments;
    std::string_view noLabel = detail::intern("");
    std::string_view endOfComment = detail::intern("end of comment");
    return Parser<Unit>([=](StateBase& s) -> Reply<Unit> {
        bool consumed = false;
        while (!s.atEnd()) {
            std::size_t length = 0;
            char32_t c = s.peek(length);
            if (isSpace(c)) {
                s.advance(c, length);
                consumed = true;
                continue;
            }
            std::string_view rest = s.input.substr(s.pos.offset);
            // An empty opener switches block comments off. Without the test it would match
            // everywhere, since any text starts with the empty string; the same holds for line
            // comments below.
            if (!start.empty() && rest.starts_with(start)) {
                advanceBytes(s, start.size());
                consumed = true;
                if (!skipBlockComment(s, start, end, nested)) {
                    ErrorStore& st = s.errors;
                    return detail::failure<Unit>(true,
                                                 Error{s.pos, st.join(st.sysUnexpectEnd(), st.expect(endOfComment))});
                }
                continue;
            }
            if (!line.empty() && rest.starts_with(line)) {
                advanceBytes(s, line.size());
                consumed = true;
                while (!s.atEnd()) {
                    c = s.peek(length);
                    // The line break stays in the input and is taken as a space in the next round.
                    if (c == U'\n') break;
                    s.advance(c, length);
                }
                continue;
            }
            break;
        }
        ErrorStore& st = s.errors;
        std::size_t length = 0;
        // The character that ended the white space is noted without consuming it, so that a
        // failure at this place can name it.
        ErrorStore::Ref found = s.atEnd() ? st.sysUnexpectEnd() : st.sysUnexpectChar(s.peek(length));
        return detail::succeed(Unit{}, consumed, Error{s.pos, st.relabel(found, st.expect(noLabel))});
    });
}

// A word read by `word`, refused with "unexpected <kind> "w"" when it is reserved; then white
// space. A refusal consumes nothing.
Parser<std::string> checkedWord(const Parser<std::string_view>& word,
                                std::shared_ptr<const std::vector<std::string>> names, bool caseSensitive,
                                const char* kind, const Parser<Unit>& whiteSpace) {
    return Parser<std::string>([=](StateBase& s) -> Reply<std::string> {
        Position start = s.pos;
        Reply<std::string_view> r = word.runBase(s);
        if (!r.ok()) {
            // Puts the input back after a partly read word, so that the failure can be reported as
            // consuming nothing.
            if (r.consumed) s.pos = start;
            return detail::failure<std::string>(false, r.error);
        }
        std::string name(*r.value);
        // Only the lookup uses the folded key; the result keeps the spelling of the input. The
        // names must already be sorted, and folded alike, for the binary search to work.
        std::string key = caseSensitive ? name : lowerCase(name);
        if (std::binary_search(names->begin(), names->end(), key)) {
            std::string item = std::string(kind) + " " + showStringLiteral(name);
            // Built before the position is reset, so the error points behind the refused word
            // while the input goes back to its start.
            Error refused{s.pos, s.errors.unexpect(item, false)};
            Error e = detail::joinAfter(s.errors, r.error, refused);
            s.pos = start;
            return detail::failure<std::string>(false, e);
        }
        // Collects consumption and errors of the word and the white space after it. An unclosed
        // comment there makes the whole token fail.
        detail::Progress acc{r.consumed, r.error};
        Reply<Unit> w = whiteSpace.runBase(s);
        if (!acc.add(s.errors, w)) return detail::failure<std::string>(acc.consumed, acc.error);
        return detail::succeed(std::move(name), acc.consumed, acc.error);
    });
}

// text in any case; a mismatch after the first character has consumed input.
Parser<std::string_view> caseString(std::string_view text) {
    // Unlike string, this moves as it compares, so a mismatch is reported at the differing
    // character. The view returned shows the input's own spelling: "BEGIN" when "begin" was asked
    // for.
    std::string_view lasting = detail::intern(text);
    return Parser<std::string_view>([lasting](StateBase& s) -> Reply<std::string_view> {
        std::size_t start = s.pos.offset;
        bool consumed = false;
        for (std::size_t i = 0; i < lasting.size();) {
            std::size_t wantLength = 0, foundLength = 0;
            char32_t want = decodeUtf8(lasting, i, wantLength);
            ErrorStore& st = s.errors;
            if (s.atEnd())
                return detail::failure<std::string_view>(
                    consumed, Error{s.pos, st.join(st.expectQuoted(lasting), st.sysUnexpectEnd())});
            char32_t found = s.peek(foundLength);
            if (!sameIgnoringCase(found, want))
                return detail::failure<std::string_view>(
                    consumed, Error{s.pos, st.join(st.expectQuoted(lasting), st.sysUnexpectChar(found))});
            s.advance(found, foundLength);
            i += wantLength;
            consumed = true;
        }
        return detail::succeed(s.input.substr(start, s.pos.offset - start), consumed, detail::unknownAt(s.pos));
    });
}

// Needs at least one digit and gives the value as a decimal string, whatever the base.
Parser<std::string> number(unsigned base, const Parser<char32_t>& baseDigit) {
    return matchedText(skipMany1(baseDigit)).map([base](std::string_view d) { return digitsToDecimal(d, base); });
}

// The escapes shared by string and character literals, after the backslash.
Parser<char32_t> escapeCode() {
    std::vector<Parser<char32_t>> escapes;
    std::string_view codes = "abfnrtv\\\"'";
    std::u32string values = U"\a\b\f\n\r\t\v\\\"'";
    // The two strings are paired by index, so they must keep the same length and order.
    for (std::size_t i = 0; i < codes.size(); ++i) escapes.push_back(char_(codes[i]) >> pure(values[i]));
    Parser<char32_t> charEsc = choice(escapes);

    auto toCode = [](std::string decimal) -> std::optional<char32_t> {
        // The largest code point, 1114111, has seven digits, and leading zeros are already gone. A
        // longer number is therefore out of range, and stoul never sees one that it can't hold.
        if (decimal.size() > 7) return std::nullopt;
        unsigned long value = std::stoul(decimal);
        if (value > 0x10FFFF) return std::nullopt;
        return static_cast<char32_t>(value);
    };
    // Decimal needs no letter, octal an "o" and hexadecimal an "x": "\65", "\o101" and "\x41" all
    // give 'A'.
    Parser<std::string> code = number(10, digit()) | (char_(U'o') >> number(8, octDigit())) |
                               (char_(U'x') >> number(16, hexDigit()));
    Parser<char32_t> charNum = code.map(toCode).bind([](std::optional<char32_t> c) -> Parser<char32_t> {
        return c ? pure(*c) : fail<char32_t>("invalid escape sequence");
    });

    // Three-letter names first, so that "SOH" is not read as "SO".
    static const char* const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "DLE", "DC1",
                                        "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "SUB", "ESC", "DEL",
                                        "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",  "EM",  "FS",
                                        "GS",  "RS",  "US",  "SP"};
    // Matched to names by index, which is why the codes are out of order: the two-letter names
    // come last.
    static const char32_t values2[] = {0,  1,  2,  3,  4,  5,  6,  7,  16, 17, 18, 19, 20, 21, 22, 23, 24,
                                       26, 27, 127, 8, 9,  10, 11, 12, 13, 14, 15, 25, 28, 29, 30, 31, 32};
    std::vector<Parser<char32_t>> ascii;
    // Many names share their first letters. For "STX", the try of "SOH" has matched the "S" before
    // it fails, and attempt undoes that so the next name can be tried.
    for (std::size_t i = 0; i < std::size(names); ++i) ascii.push_back(attempt(string(names[i]) >> pure(values2[i])));
    Parser<char32_t> charAscii = choice(ascii);

    // The sign after the caret lies 64 above its control code: "^A" is 1, "^@" is 0 and "^[" is
    // 27.
    Parser<char32_t> charControl =
        char_(U'^') >> (upper() | oneOf("@[\\]^_")).map([](char32_t c) { return static_cast<char32_t>(c - U'@'); });

    return (charEsc | charNum | charAscii | charControl).label("escape code");
}

}  // namespace

// Expects characters that are digits of the base and doesn't check them. Leading zeros vanish, so
// "007" gives "7", and no digits at all give "0".
std::string digitsToDecimal(std::string_view digits, unsigned base) {
    if (base == 10) {
        std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
    }
    // Little-endian limbs of nine decimal digits each.
    constexpr std::uint32_t limbBase = 1000000000;
    std::vector<std::uint32_t> limbs{0};
    for (char d : digits) {
        unsigned value = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'z' ? d - 'a' + 10 : d - 'A' + 10;
        std::uint64_t carry = value;
        for (std::uint32_t& limb : limbs) {
            // A limb below 10^9 times the base plus the carry fits easily in 64 bits. Hexadecimal
            // "ffffffff" ends as the limbs 294967295 and 4, which print as 4294967295.
            std::uint64_t x = std::uint64_t{limb} * base + carry;
            limb = static_cast<std::uint32_t>(x % limbBase);
            carry = x / limbBase;
        }
        if (carry > 0) limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    std::string out = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        std::string part = std::to_string(limbs[i]);
        // Each limb below the top one must fill nine places: limbs 5 and 1 print as "1000000005",
        // not "15".
        out += std::string(9 - part.size(), '0') + part;
    }
    return out;
}

// Sets just the character rules: words start with a letter or underscore and may go on with digits
// and quotes, and an operator may start with any sign it may contain. Comment markers and reserved
// names keep their defaults.
LanguageDef emptyDef() {
    LanguageDef def;
    def.identStart = letter() | char_(U'_');
    def.identLetter = alphaNum() | oneOf("_'");
    def.opLetter = oneOf(":!#$%&*+./<=>?@\\^|-~");
    def.opStart = def.opLetter;
    return def;
}

TokenParser::TokenParser(LanguageDef def) : def_(std::move(def)) {
    // Folds the names exactly as checkedWord folds a word, then sorts them for its binary search.
    // The list is shared, so copies of the parser don't copy the names.
    auto sorted = [&](const std::vector<std::string>& names) {
        std::vector<std::string> keys;
        for (const std::string& n : names) keys.push_back(def_.caseSensitive ? n : lowerCase(n));
        std::sort(keys.begin(), keys.end());
        return std::make_shared<const std::vector<std::string>>(std::move(keys));
    };

    whiteSpace = makeWhiteSpace(def_);

    Parser<std::string_view> ident = matchedText(def_.identStart >> skipMany(def_.identLetter)).label("identifier");
    identifier = checkedWord(ident, sorted(def_.reservedNames), def_.caseSensitive, "reserved word", whiteSpace);
    Parser<std::string_view> oper = matchedText(def_.opStart >> skipMany(def_.opLetter)).label("operator");
    operator_ = checkedWord(oper, sorted(def_.reservedOpNames), true, "reserved operator", whiteSpace);

    Parser<std::string> decimal = number(10, digit());
    Parser<std::string> hexadecimal = oneOf("xX") >> number(16, hexDigit());
    Parser<std::string> octal = oneOf("oO") >> number(8, octDigit());
    // After a leading zero, "0x1F" gives "31", "0o17" gives "15", "007" gives "7" and a lone "0"
    // stays "0". The empty label keeps these alternatives out of error messages.
    Parser<std::string> zeroNumber =
        (char_(U'0') >> (hexadecimal | octal | decimal | pure(std::string("0")))).label("");
    Parser<std::string> nat = zeroNumber | decimal;
    natural = lexeme(nat).label("natural");
    // The last alternative takes nothing, so a missing sign means a positive number.
    Parser<bool> sign = (char_(U'-') >> pure(true)) | (char_(U'+') >> pure(false)) | pure(false);
    // The sign is a lexeme of its own, so white space may follow it: "- 5" gives "-5". The test
    // for "0" keeps "-0" from becoming a second form of zero.
    Parser<std::string> signedNat = combine(
        [](bool negative, std::string n) { return negative && n != "0" ? "-" + n : n; }, lexeme(sign), nat);
    integer = lexeme(signedNat).label("integer");

    Parser<char32_t> escape = escapeCode();
    using Piece = std::optional<char32_t>;
    // Codes up to 26, tab and line feed among them, can't stand raw in a string and have to be
    // escaped.
    Parser<Piece> stringLetter =
        satisfy([](char32_t c) { return c != U'"' && c != U'\\' && c > 26; }).map([](char32_t c) { return Piece(c); });
    // A backslash, white space and another backslash produce an empty piece, so a string can run
    // over several lines.
    Parser<Piece> escapeGap = many1(space()) >> char_(U'\\').label("end of string gap") >> pure(Piece());
    // Also an empty piece: it separates an escape from the text after it, as showStringLiteral
    // writes it. "\SO\&H" is code 14 and then "H", where "\SOH" is code 1.
    Parser<Piece> escapeEmpty = char_(U'&') >> pure(Piece());
    Parser<Piece> stringEscape =
        char_(U'\\') >> (escapeGap | escapeEmpty | escape.map([](char32_t c) { return Piece(c); }));
    Parser<Piece> stringChar = (stringLetter | stringEscape).label("string character");
    Parser<std::string> literal =
        between(char_(U'"'), char_(U'"').label("end of string"), many(stringChar)).map([](std::vector<Piece> pieces) {
            std::string out;
            // Empty pieces drop out here and the others are encoded as UTF-8.
            for (const Piece& p : pieces)
                if (p) out += encodeUtf8(*p);
            return out;
        });
    stringLiteral = lexeme(literal.label("literal string"));

    Parser<char32_t> charLetter = satisfy([](char32_t c) { return c != U'\'' && c != U'\\' && c > 26; });
    // Takes exactly one character; gaps and "\&" are not accepted, since they would yield none. A
    // double quote may stand unescaped.
    Parser<char32_t> characterChar = (charLetter | (char_(U'\\') >> escape)).label("literal character");
    charLiteral =
        lexeme(between(char_(U'\''), char_(U'\'').label("end of character"), characterChar)).label("character");

    semi = symbol(";");
    comma = symbol(",");
    colon = symbol(":");
    dot = symbol(".");
}

Parser<std::string_view> TokenParser::symbol(std::string_view text) const { return lexeme(string(text)); }

Parser<Unit> TokenParser::reserved(std::string_view word) const {
    // The check for a following identifier letter stops "let" from matching the start of "letter".
    // attempt then gives the matched word back, so another parser can read the longer one.
    Parser<std::string_view> exact = def_.caseSensitive ? string(word) : caseString(word);
    return lexeme(attempt(exact >> notFollowedBy(def_.identLetter).label("end of " + showStringLiteral(word))));
}

Parser<Unit> TokenParser::reservedOp(std::string_view op) const {
    // Works like reserved with operator signs: "=" is refused at the start of "==". Case plays no
    // part here.
    return lexeme(attempt(string(op) >> notFollowedBy(def_.opLetter).label("end of " + showStringLiteral(op))));
}

}  // namespace support::parse
