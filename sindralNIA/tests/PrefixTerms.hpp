#pragma once
// The small prefix language of the term tables in the tests: (op a b ...) with op one of
// < <= > >= = + - ~ * / ("-" with one operand is the negation), names and numerals.

#include "sindral/Terms/TermsDB.hpp"

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace sindral::test {

inline Term parsePrefix(TermsDB& db, const std::string& text) {
    std::istringstream in(text);
    std::function<Term()> read = [&]() -> Term {
        char c;
        in >> c;
        if (c != '(') {
            std::string word(1, c);
            while (in.peek() != ' ' && in.peek() != ')' && in.peek() != EOF) word += static_cast<char>(in.get());
            return TermsDB::isNumeral(word) ? db.addNum(word) : db.addTerm(word);
        }
        std::string op;
        in >> op;
        std::vector<Term> args;
        while (in >> std::ws, in.peek() != ')') args.push_back(read());
        in.get();
        static const std::map<std::string, int> codes = {
            {"<", sym::Lt}, {"<=", sym::Le}, {">", sym::Gt}, {">=", sym::Ge}, {"=", sym::Eq},
            {"+", sym::Plus}, {"~", sym::UMinus}, {"*", sym::Times}, {"/", sym::Div}};
        if (op == "-") return args.size() == 1 ? db.addMinus(args[0]) : db.addMinus(args[0], args[1]);
        return db.addTerm(codes.at(op), args);
    };
    return read();
}

}  // namespace sindral::test
