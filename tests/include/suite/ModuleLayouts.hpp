#pragma once
// Random layouts of a module text, for the module readers' tests: the white space between two
// words replaced by other white space (tabs, line breaks, runs of blanks) or by a comment, and
// the names of "ops" and "vars" declarations shuffled. A reader must read a layout as the
// module it was made from, or refuse it with a located error. Comments are taken out of the
// text first, so that no line comment of it runs on over a line break taken away.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "suite/FixedRandom.hpp"

namespace suite {

// The dialect's comments: "***" to the end of the line, and with blockComments "***(" up to its
// matching ")" (nested).
inline std::string withoutComments(std::string_view text, bool blockComments) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i).starts_with("***(") && blockComments) {
            int depth = 0;
            do {
                if (text.substr(i).starts_with("***(")) {
                    ++depth;
                    i += 4;
                } else {
                    if (text[i] == ')') --depth;
                    ++i;
                }
            } while (depth > 0 && i < text.size());
            out += ' ';
        } else if (text.substr(i).starts_with("***")) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else {
            out += text[i++];
        }
    }
    return out;
}

struct Layouts {
    bool blockComments = false;  // The dialect's comments (see withoutComments).
    bool shuffleNames = false;   // The names of "ops" and "vars" declarations in random order.
    bool comments = true;        // Comments among the separators.

    // A layout of the text (without comments).
    std::string of(std::string_view text, FixedRandom& random) const {
        std::vector<std::string> words;
        std::string word;
        for (char c : text) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                if (!word.empty()) words.push_back(std::move(word));
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty()) words.push_back(std::move(word));
        if (shuffleNames)
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (words[i] != "ops" && words[i] != "vars") continue;
                std::size_t end = i + 1;
                while (end < words.size() && words[end] != ":") ++end;
                for (std::size_t k = end; k > i + 2; --k)  // Fisher-Yates over words i+1 .. end-1.
                    std::swap(words[k - 1], words[i + 1 + random.next() % (k - 1 - i)]);
            }
        std::vector<std::string> separators = {" ", " ", " ", "\t", "\n", "  ", "\n\t  "};
        if (comments) separators.push_back(" *** a note\n");
        if (comments && blockComments) separators.push_back(" ***( a ***( nested ) note ) ");
        std::string out;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i > 0) out += separators[random.next() % separators.size()];
            out += words[i];
        }
        return out + "\n";
    }
};

}  // namespace suite
