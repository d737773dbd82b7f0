// Stand-in model formatter for the stand-in finite model finder. Reads the finder's output and
// prints its model in the "cooked" form: the line "interpretation of size N" as a comment, a
// blank line, then the model's lines up to "end of interpretation" without their surrounding
// spaces (one line per function value and per atom, false atoms after a "- ").
//
// Usage: interpformat [cooked] [-f FILE]   (or the finder's output on standard input)
// The input is bytes, from the file and from standard input alike, and the model's lines are
// printed as the bytes they are, whatever their encoding; line ends are "\n", "\r\n" or a lone
// "\r". Exit status 0 when a model was printed, 1 when the output holds none, the command line
// is wrong, the input cannot be read, the model cannot be written or memory runs out
// ("interpformat: out of memory").

#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/FileText.hpp"
#include "support/Memory.hpp"
#include "support/StandardOutput.hpp"

namespace {

// The white space that a line loses at both ends: ASCII's, so that no byte of a character in
// another encoding is taken for it.
bool isSpace(char c) { return (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20); }

std::string_view stripped(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The lines of the text, every line end made "\n" first.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            c = '\n';
        }
        if (c == '\n') lines.emplace_back();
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
    // An input that does not read (a folder, from its name or as standard input) is said so,
    // not taken for an output without a model.
    const support::FileText input = path ? support::readFileText(*path) : support::readStandardInput();
    if (input.error != 0) {
        std::cerr << "interpformat: cannot read " << (path ? *path : "the standard input") << ": "
                  << std::strerror(input.error) << "\n";
        return 1;
    }
    const std::vector<std::string> lines = linesOf(input.text);
    constexpr std::string_view head = "interpretation of size ";
    std::size_t start = 0;
    while (start < lines.size() && !lines[start].starts_with(head)) ++start;
    std::size_t end = start + 1;
    while (end < lines.size() && lines[end] != "end of interpretation") ++end;
    if (start >= lines.size() || end >= lines.size()) {
        std::cerr << "interpformat: no model found\n";
        return 1;
    }
    std::string out = "% " + lines[start] + "\n\n";
    for (std::size_t i = start + 1; i < end; ++i) {
        out += stripped(lines[i]);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

// Memory that runs out in the static initialisation, before main's handler is set, ends the run
// with the same line and exit code as later on.
[[gnu::constructor(101)]] static void endOutOfMemoryBeforeMain() {
    support::endOutOfMemoryUntilMain("interpformat: out of memory\n", 1);
}

int main(int argc, char** argv) {
    support::guardStandardDescriptors();
    int code;
    try {
        support::outOfMemoryCaughtInMain();
        code = run(argc, argv);
    } catch (const std::bad_alloc&) {
        // The model is written whole at the end, so none of it is out.
        std::cerr << "interpformat: out of memory\n";
        code = 1;
    }
    return support::finishOutput("interpformat", code, 1);
}
