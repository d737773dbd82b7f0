#include "support/Show.hpp"

#include <array>

namespace support {

namespace {

// ASCII control names of the code points 0 to 31; 7 to 13 have the letter escapes instead.
constexpr std::array<std::string_view, 32> controlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",   "b",  "t",  "n",
    "v",   "f",   "r",   "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Decodes one code point of UTF-8 starting at s[i] and advances i. A byte that does not start a
// well-formed sequence stands for the code point of its own value.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto continuation = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if (b0 >= 0xC2 && b0 < 0xE0 && continuation(1)) {
        char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | at(1);
        i += 2;
        return c;
    }
    if (b0 >= 0xE0 && b0 < 0xF0 && continuation(1) && continuation(2)) {
        char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (at(1) << 6) | at(2);
        if (c >= 0x800) {
            i += 3;
            return c;
        }
    }
    if (b0 >= 0xF0 && b0 < 0xF5 && continuation(1) && continuation(2) && continuation(3)) {
        char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            i += 4;
            return c;
        }
    }
    ++i;
    return b0;
}

// Writes the escaped form of c inside a quoted text or character. `quote` is the delimiter that
// must be escaped ('"' in texts, '\'' in characters). Returns whether the escape ends in a way
// that a following character could extend: 1 after a numeric escape (a digit would merge),
// 2 after "\SO" (an 'H' would read as "\SOH"), 0 otherwise.
int writeEscaped(ShowWriter& w, char32_t c, char quote) {
    if (c == static_cast<char32_t>(quote) || c == U'\\') {
        w << '\\' << static_cast<char>(c);
        return 0;
    }
    if (c >= 32 && c < 127) {
        w << static_cast<char>(c);
        return 0;
    }
    if (c < 32) {
        w << '\\' << controlNames[c];
        return c == 14 ? 2 : 0;
    }
    if (c == 127) {
        w << "\\DEL";
        return 0;
    }
    w << '\\' << std::to_string(static_cast<std::uint32_t>(c));
    return 1;
}

template <class Next>
void showTextWith(ShowWriter& w, Next next) {
    w << '"';
    int pending = 0;
    char32_t c;
    while (next(c)) {
        if ((pending == 1 && c >= U'0' && c <= U'9') || (pending == 2 && c == U'H')) w << "\\&";
        pending = writeEscaped(w, c, '"');
    }
    w << '"';
}

}  // namespace

namespace detail {

void showInteger(ShowWriter& w, int prec, bool negative, std::uint64_t magnitude) {
    showParen(w, negative && prec > 6, [&] {
        if (negative) w << '-';
        w << std::to_string(magnitude);
    });
}

}  // namespace detail

void showText(ShowWriter& w, std::string_view utf8) {
    std::size_t i = 0;
    showTextWith(w, [&](char32_t& c) {
        if (i >= utf8.size()) return false;
        c = decodeUtf8(utf8, i);
        return true;
    });
}

void showText(ShowWriter& w, std::u32string_view text) {
    std::size_t i = 0;
    showTextWith(w, [&](char32_t& c) {
        if (i >= text.size()) return false;
        c = text[i++];
        return true;
    });
}

void showChar(ShowWriter& w, char32_t c) {
    w << '\'';
    writeEscaped(w, c, '\'');
    w << '\'';
}

void showsPrec(ShowWriter& w, int, std::string_view s) { showText(w, s); }
void showsPrec(ShowWriter& w, int, const std::string& s) { showText(w, std::string_view(s)); }
void showsPrec(ShowWriter& w, int, const char* s) { showText(w, std::string_view(s)); }
void showsPrec(ShowWriter& w, int, std::u32string_view s) { showText(w, s); }
void showsPrec(ShowWriter& w, int, const std::u32string& s) { showText(w, std::u32string_view(s)); }
void showsPrec(ShowWriter& w, int, char c) { showChar(w, static_cast<unsigned char>(c)); }
void showsPrec(ShowWriter& w, int, char32_t c) { showChar(w, c); }

}  // namespace support
