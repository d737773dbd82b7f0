// Stand-in model formatter for the stand-in finite model finder. Reads the finder's output and
// prints its model in the "cooked" form: the line "interpretation of size N" as a comment, a
// blank line, then the model's lines up to "end of interpretation" without their surrounding
// spaces (one line per function value and per atom, false atoms after a "- ").
//
// Usage: interpformat [cooked] [-f FILE]   (or the finder's output on standard input)
// The file is read as Latin-1, standard input as UTF-8; line ends are "\n", "\r\n" or a lone
// "\r"; the output is UTF-8. Exit status 0 when a model was printed, 1 when the output holds
// none, the command line is wrong, the input cannot be read or the model cannot be written.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/StandardOutput.hpp"

namespace {

// The text as code points; nullopt when UTF-8 input does not decode.
std::optional<std::u32string> decode(std::string_view bytes, bool utf8) {
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (!utf8 || c < 0x80) {
            out += c;
            ++i;
            continue;
        }
        const int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
        if (c < 0xc2 || c >= 0xf5 || i + static_cast<std::size_t>(extra) >= bytes.size()) return std::nullopt;
        char32_t cp = c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xc0) != 0x80) return std::nullopt;
            cp = cp << 6 | (d & 0x3f);
        }
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000)) return std::nullopt;
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// The white space that a line loses at both ends.
bool isSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

std::u32string_view stripped(std::u32string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The lines of the text, every line end made "\n" first.
std::vector<std::u32string> linesOf(const std::u32string& text) {
    std::vector<std::u32string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\r') {
            if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            c = U'\n';
        }
        if (c == U'\n') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

int run(int argc, char** argv) {
    std::optional<std::string> path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "-f" && i + 1 < argc) path = argv[++i];
        else if (a != "cooked" && a != "standard" && a != "portable") {
            std::cerr << "interpformat: unknown argument " << a << "\n";
            return 1;
        }
    }
    std::string bytes;
    if (path) {
        std::ifstream file(*path, std::ios::binary);
        if (!file) {
            std::cerr << "interpformat: cannot read " << *path << ": " << std::strerror(errno) << "\n";
            return 1;
        }
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    const std::optional<std::u32string> text = decode(bytes, !path);
    if (!text) {
        std::cerr << "interpformat: the standard input is not UTF-8\n";
        return 1;
    }
    const std::vector<std::u32string> lines = linesOf(*text);
    constexpr std::u32string_view head = U"interpretation of size ";
    std::size_t start = 0;
    while (start < lines.size() && !lines[start].starts_with(head)) ++start;
    std::size_t end = start + 1;
    while (end < lines.size() && lines[end] != U"end of interpretation") ++end;
    if (start >= lines.size() || end >= lines.size()) {
        std::cerr << "interpformat: no model found\n";
        return 1;
    }
    std::string out = "% ";
    for (char32_t c : lines[start]) encode(c, out);
    out += "\n\n";
    for (std::size_t i = start + 1; i < end; ++i) {
        for (char32_t c : stripped(lines[i])) encode(c, out);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    support::guardStandardDescriptors();
    return support::finishOutput("interpformat", run(argc, argv), 1);
}
