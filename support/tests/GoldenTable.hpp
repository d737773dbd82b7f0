// Reading the reference tables (reference/*.tsv): one header line, then rows of tab-separated
// fields whose text columns escape \n, \t and \\.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace golden {

// The fields of one line; a line without tabs is one field, and empty fields are kept.
inline std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// \n and \t become the control characters, any other escaped character stands for itself, and
// a backslash at the very end is kept.
inline std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char e = s[++i];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    return out;
}

// The reading position in one cell of a notation column; blanks are spaces only.
class Cursor {
protected:
    explicit Cursor(std::string_view s) : s_(s) {}

    std::string_view s_;
    std::size_t i_ = 0;

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + " at offset " + std::to_string(i_) + " of: " + std::string(s_));
    }
    void skipBlanks() {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    }
    bool eat(std::string_view token) {  // Skips blanks, then token if it comes next.
        skipBlanks();
        if (s_.substr(i_, token.size()) != token) return false;
        i_ += token.size();
        return true;
    }
    void expect(std::string_view token) {
        if (!eat(token)) fail("expected " + std::string(token));
    }
};

struct Table {
    bool found = false;                          // False if the file could not be opened.
    std::string header;                          // The column names, unsplit.
    std::vector<std::vector<std::string>> rows;  // The fields of every later line, still escaped.
};

// The table of the given name in the reference folder beside the tests (tests run from there).
inline Table readTable(std::string_view file) {
    std::ifstream in(std::string("reference/").append(file));
    Table table;
    table.found = in.good();
    std::getline(in, table.header);
    for (std::string line; std::getline(in, line);) table.rows.push_back(splitTabs(line));
    return table;
}

// Runs check on the fields of every row of a three-column table with the given header; returns
// how many rows there were. A missing table, another header or a row of another width fails the
// test; so does an exception out of check (the reader refusing a row's input), naming the row.
template <class Check>
int forEachRow(std::string_view file, std::string_view header, Check check) {
    Table table = readTable(file);
    EXPECT_TRUE(table.found) << file << " not found";
    EXPECT_EQ(table.header, header) << file;
    if (!table.found || table.header != header) return 0;
    int rows = 0;
    for (const auto& f : table.rows) {
        if (f.size() != 3) {
            ADD_FAILURE() << file << ": " << f[0] << " has " << f.size() << " fields";
            continue;
        }
        ++rows;
        try {
            check(f);
        } catch (const std::exception& e) {
            ADD_FAILURE() << f[0] << ": " << e.what();
        }
    }
    return rows;
}

}  // namespace golden
