#pragma once
// The term store the tests start from: a logic with the sorts the test declares, constants
// declared and built by name (of the store's default sort unless named), and the printed form of
// a term without the blanks inside parentheses.

#include "sindral/Terms/TermsDB.hpp"

#include <initializer_list>
#include <string>

namespace sindral::test {

struct TermStore {
    TermsDB db;

    TermStore(int logicCode, std::initializer_list<int> sorts, int constantSort = sort::None)
        : constantSort(constantSort) {
        db.setLogic(logicCode);
        for (int s : sorts) db.declareSort(s);
    }

    Term var(const std::string& name) { return var(name, constantSort); }
    Term var(const std::string& name, int s) {
        db.declareConstant(name, s);
        return db.addTerm(name);
    }

    std::string compact(Term t) {
        std::string out;
        for (char ch : db.term2string(t)) {
            if (ch == ' ' && !out.empty() && out.back() == '(') continue;
            if (ch == ')' && !out.empty() && out.back() == ' ') out.pop_back();
            out += ch;
        }
        return out;
    }

private:
    int constantSort;
};

}  // namespace sindral::test
