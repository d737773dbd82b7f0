#include "Benchmark.hpp"

#include <unordered_map>

namespace callyices {
namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The next word, "(" or ")"; fails at the end of the text. The view is into the text.
    std::string_view next() {
        std::string_view t = peek();
        if (t.empty()) throw BenchmarkError("unexpected end of the benchmark");
        pos_ = after_;
        return t;
    }

    // The next word without taking it; empty at the end of the text.
    std::string_view peek() {
        std::size_t p = pos_;
        for (;;) {
            while (p < text_.size() && isSpace(text_[p])) ++p;
            if (p < text_.size() && text_[p] == ';') {
                while (p < text_.size() && text_[p] != '\n') ++p;
                continue;
            }
            break;
        }
        if (p >= text_.size()) {
            after_ = p;
            return {};
        }
        std::size_t start = p;
        if (text_[p] == '(' || text_[p] == ')') ++p;
        else
            while (p < text_.size() && !isSpace(text_[p]) && text_[p] != '(' && text_[p] != ')' && text_[p] != ';') ++p;
        after_ = p;
        return text_.substr(start, p - start);
    }

    void expect(std::string_view word, const char* what) {
        if (next() != word) throw BenchmarkError(what);
    }

    // A term, appended to b's entries, iteratively: the formulas nest deeply.
    void term(Benchmark& b) {
        open_.clear();
        for (;;) {
            std::string_view t = next();
            if (t == ")") {
                if (open_.empty()) throw BenchmarkError("unexpected )");
                open_.pop_back();
                if (open_.empty()) return;
                continue;
            }
            if (!open_.empty()) ++b.entries[open_.back()].arguments;
            if (t == "(") {
                std::string_view op = peek();
                if (op == "(") throw BenchmarkError("an operator expected");
                if (op == ")") throw BenchmarkError("an empty list");
                next();
                open_.push_back(b.entries.size());
                b.entries.push_back({word(b, op), 0});
                continue;
            }
            b.entries.push_back({word(b, t), Entry::atom});
            if (open_.empty()) return;
        }
    }

    void declarations(Benchmark& b, bool predicates) {
        expect("(", "declaration list expected");
        while (peek() == "(") {
            next();
            Declaration d{std::string(next()), {}};
            if (d.name == "(" || d.name == ")") throw BenchmarkError("a name expected in a declaration");
            while (peek() != ")") {
                std::string_view s = next();
                if (s == "(") throw BenchmarkError("a sort expected in the declaration of " + d.name);
                d.sorts.emplace_back(s);
            }
            next();
            if (predicates) d.sorts.push_back("Bool");
            else if (d.sorts.empty()) throw BenchmarkError("declaration of " + d.name + " without a sort");
            b.declarations.push_back(std::move(d));
        }
        expect(")", ") expected after the declarations");
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

    // The index of word w in b's words, added when new. The index keys view the text, which
    // outlives the reading.
    std::uint32_t word(Benchmark& b, std::string_view w) {
        auto [at, added] = index_.try_emplace(w, static_cast<std::uint32_t>(b.words.size()));
        if (added) {
            if (b.words.size() == Entry::atom) throw BenchmarkError("too many distinct words");
            b.words.emplace_back(w);
        }
        return at->second;
    }

    std::string_view text_;
    std::size_t      pos_ = 0;
    std::size_t      after_ = 0;
    std::vector<std::size_t> open_;  // The entries of the lists open in the term being read.
    std::unordered_map<std::string_view, std::uint32_t> index_;
};

// At least as many as the entries of the text's terms: its words and opening parentheses (those
// of comments and declarations too). Room for them made at once spares the copies of a growing
// array, which would need half as much again as the entries themselves.
std::size_t entriesAtMost(std::string_view text) {
    std::size_t count = 0;
    bool inWord = false;
    for (char c : text) {
        bool delimiter = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '(' ||
                         c == ')' || c == ';';
        if (c == '(' || (!delimiter && !inWord)) ++count;
        inWord = !delimiter;
    }
    return count;
}

}  // namespace

Benchmark readBenchmark(std::string_view text) {
    Reader r(text);
    Benchmark b;
    b.entries.reserve(entriesAtMost(text));
    if (r.next() != "(" || r.next() != "benchmark") throw BenchmarkError("not a benchmark");
    r.next();
    for (;;) {
        std::string_view a = r.next();
        if (a == ")") break;
        if (a == ":logic") b.logic = r.next();
        else if (a == ":status" || a == ":source" || a == ":notes") r.next();
        else if (a == ":extrafuns") r.declarations(b, false);
        else if (a == ":extrapreds") r.declarations(b, true);
        else if (a == ":formula" || a == ":assumption") {
            b.formulas.push_back(b.entries.size());
            r.term(b);
        } else throw BenchmarkError("unsupported attribute " + std::string(a));
    }
    // A parenthesis too many inside the formula ends the benchmark early: what follows would be
    // constraints silently dropped.
    if (!r.peek().empty()) throw BenchmarkError("text after the end of the benchmark");
    return b;
}

}  // namespace callyices
