/*
 * Turns UTF-8 text into one byte per code point and joins pieces into a single buffer, which is
 * sized for all pieces before the first copy.
 */
#include "constraint/ByteText.hpp"

#include "support/Parse.hpp"

namespace constraint {

ByteText frmStr(std::string_view utf8) {
    ByteText out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = 0;
        char32_t c = support::parse::decodeUtf8(utf8, i, length);
        // A byte that is not UTF-8 stands for the character of its own value.
        if (c == 0xFFFD && length == 1) c = static_cast<unsigned char>(utf8[i]);
        // Only the low eight bits survive, so U+0141 comes out as 0x41.
        out += static_cast<char>(static_cast<unsigned char>(c & 0xFF));
        i += length;
    }
    return out;
}

ByteText bconcat(std::initializer_list<std::string_view> pieces) {
    ByteText out;
    append(out, pieces);
    return out;
}

void append(ByteText& out, std::initializer_list<std::string_view> pieces) {
    std::size_t size = out.size();
    for (std::string_view p : pieces) size += p.size();
    // No piece may point into out itself, because growing the buffer can move it.
    out.reserve(size);
    for (std::string_view p : pieces) out += p;
}

}  // namespace constraint
