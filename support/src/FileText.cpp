#include "support/FileText.hpp"

#include <cerrno>
#include <cstdio>

namespace support {

FileText readFileText(const std::string& path) {
    FileText out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        out.error = errno;
        return out;
    }
    char buffer[65536];
    while (true) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        out.text.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    out.error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    return out;
}

}  // namespace support
