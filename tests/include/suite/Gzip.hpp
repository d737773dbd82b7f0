#pragma once
// Gzipped fixtures, read whole (the tests that include this link ZLIB::ZLIB).
//
//   gunzipFile   the uncompressed text of a gzip file; empty when it cannot be read

#include <zlib.h>

#include <cstddef>
#include <string>

namespace suite {

inline std::string gunzipFile(const std::string& path) {
    std::string text;
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) return text;
    char buffer[1 << 16];
    for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    gzclose(in);
    return text;
}

}  // namespace suite
