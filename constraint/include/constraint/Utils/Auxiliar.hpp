#pragma once
// Byte text: how every solver input and SMT-LIB text of the constraint package is assembled.
// Pieces are appended in order to one growing byte string; nothing is built twice.

#include <initializer_list>
#include <string>
#include <string_view>

namespace constraint {

using ByteText = std::string;                                              // Bytes, not UTF-8 text.

ByteText frmStr (std::string_view utf8);                                   // One byte per code point: its low
                                                                           // eight bits (U+00E9 is 0xE9).
ByteText bconcat(std::initializer_list<std::string_view> pieces);          // The pieces in order.
void     append (ByteText& out, std::initializer_list<std::string_view> pieces);  // out += each piece.

}  // namespace constraint
