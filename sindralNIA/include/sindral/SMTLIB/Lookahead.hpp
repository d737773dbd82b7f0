#pragma once
// What the two readers share below their grammars:
//
//   unexpectedCharacter  how a lexical error names the character that starts no token
//   Lookahead            a scanner with its next token looked at before it is taken, and tokens
//                        put back in front of it

#include <cstdio>
#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace sindral {

// "unexpected character 'c'" for a printable character other than '"' and '\', else
// "unexpected byte 0xNN".
inline std::string unexpectedCharacter(int c) {
    if (c >= 33 && c <= 126 && c != '"' && c != '\\') return std::string("unexpected character '") + char(c) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", unsigned(c) & 0xFFu);
    return std::string("unexpected byte ") + hex;
}

// Scanner: constructed from the input stream, next() gives the next token.
template <class Scanner, class Token>
class Lookahead {
public:
    explicit Lookahead(std::istream& in) : scanner_(in) {}

    Token& peek() {
        if (!hasLookahead_ && !pushed_.empty()) {
            lookahead_ = std::move(pushed_.back());
            pushed_.pop_back();
            hasLookahead_ = true;
        }
        if (!hasLookahead_) {
            lookahead_ = scanner_.next();
            hasLookahead_ = true;
        }
        return lookahead_;
    }
    Token take() {
        peek();
        hasLookahead_ = false;
        return std::move(lookahead_);
    }
    // Puts a token back in front of the lookahead.
    void untake(Token t) {
        if (hasLookahead_) pushed_.push_back(std::move(lookahead_));
        lookahead_ = std::move(t);
        hasLookahead_ = true;
    }
    const Scanner& scanner() const { return scanner_; }

private:
    Scanner scanner_;
    Token lookahead_;
    bool hasLookahead_ = false;
    std::vector<Token> pushed_;  // Tokens after the lookahead, the next one last.
};

}  // namespace sindral
