#pragma once
// Byte text: how every solver input and SMT-LIB text of the constraint package is assembled.
// Pieces are appended in order to one growing byte string; nothing is built twice. Beside it, a
// few list helpers the solver code shares.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constraint/Lists.hpp"

namespace constraint {

using ByteText = std::string;                                              // Bytes, not UTF-8 text.

ByteText frmStr (std::string_view utf8);                                   // One byte per code point: its low
                                                                           // eight bits (U+00E9 is 0xE9).
ByteText bconcat(std::initializer_list<std::string_view> pieces);          // The pieces in order.
void     append (ByteText& out, std::initializer_list<std::string_view> pieces);  // out += each piece.
inline ByteText joinBytes(ByteText a, std::string_view b) { return a.append(b); }   // a, then b.

// List helpers on pairs of lists.
template <class T> std::pair<std::vector<T>, std::vector<T>>                          // Each without repeats,
nub2(const std::pair<std::vector<T>, std::vector<T>>& p) {                            // first occurrences in order.
    return {removeDuplicates(p.first), removeDuplicates(p.second)};
}
template <class T> std::vector<T> concat1(const std::vector<std::vector<T>>& xss) {   // The inner lists joined.
    std::size_t n = 0;
    for (const auto& xs : xss) n += xs.size();
    std::vector<T> out;
    out.reserve(n);
    for (const auto& xs : xss) out.insert(out.end(), xs.begin(), xs.end());
    return out;
}
template <class T> std::pair<std::vector<T>, std::vector<T>>                          // concat1 of each.
concat2(const std::pair<std::vector<std::vector<T>>, std::vector<std::vector<T>>>& p) {
    return {concat1(p.first), concat1(p.second)};
}

}  // namespace constraint
