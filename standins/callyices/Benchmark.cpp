#include "Benchmark.hpp"

namespace callyices {
namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The next word, "(" or ")"; fails at the end of the text.
    std::string next() {
        std::string t = peek();
        if (t.empty()) throw BenchmarkError("unexpected end of the benchmark");
        pos_ = after_;
        return t;
    }

    // The next word without taking it; empty at the end of the text.
    std::string peek() {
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
            return "";
        }
        std::size_t start = p;
        if (text_[p] == '(' || text_[p] == ')') ++p;
        else
            while (p < text_.size() && !isSpace(text_[p]) && text_[p] != '(' && text_[p] != ')' && text_[p] != ';') ++p;
        after_ = p;
        return std::string(text_.substr(start, p - start));
    }

    void expect(std::string_view word, const char* what) {
        if (next() != word) throw BenchmarkError(what);
    }

    // A term, iteratively: the formulas nest deeply.
    Node term() {
        std::vector<Node> open;
        for (;;) {
            std::string t = next();
            if (t == ")") {
                if (open.empty()) throw BenchmarkError("unexpected )");
                Node done = std::move(open.back());
                open.pop_back();
                if (done.args.empty()) throw BenchmarkError("an empty list");
                if (!done.args[0].isAtom() || done.args[0].text == "(") throw BenchmarkError("an operator expected");
                if (open.empty()) return done;
                open.back().args.push_back(std::move(done));
                continue;
            }
            if (t == "(") {
                open.emplace_back();
                if (peek() == "(") throw BenchmarkError("an operator expected");
                continue;
            }
            Node word{t, {}};
            if (open.empty()) return word;
            open.back().args.push_back(std::move(word));
        }
    }

    void declarations(Benchmark& b, bool predicates) {
        expect("(", "declaration list expected");
        while (peek() == "(") {
            next();
            Declaration d{next(), {}};
            if (d.name == "(" || d.name == ")") throw BenchmarkError("a name expected in a declaration");
            while (peek() != ")") {
                std::string s = next();
                if (s == "(") throw BenchmarkError("a sort expected in the declaration of " + d.name);
                d.sorts.push_back(s);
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

    std::string_view text_;
    std::size_t      pos_ = 0;
    std::size_t      after_ = 0;
};

}  // namespace

Benchmark readBenchmark(std::string_view text) {
    Reader r(text);
    Benchmark b;
    if (r.next() != "(" || r.next() != "benchmark") throw BenchmarkError("not a benchmark");
    r.next();
    for (;;) {
        std::string a = r.next();
        if (a == ")") break;
        if (a == ":logic") b.logic = r.next();
        else if (a == ":status" || a == ":source" || a == ":notes") r.next();
        else if (a == ":extrafuns") r.declarations(b, false);
        else if (a == ":extrapreds") r.declarations(b, true);
        else if (a == ":formula" || a == ":assumption") b.formulas.push_back(r.term());
        else throw BenchmarkError("unsupported attribute " + a);
    }
    // A parenthesis too many inside the formula ends the benchmark early: what follows would be
    // constraints silently dropped.
    if (!r.peek().empty()) throw BenchmarkError("text after the end of the benchmark");
    return b;
}

}  // namespace callyices
