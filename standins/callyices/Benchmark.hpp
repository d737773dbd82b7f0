// The SMT-LIB 1.2 benchmark that tarvik writes, read into its parts:
//     (benchmark NAME :logic L :extrafuns ((n S...)) :extrapreds ((p S...)) :formula F ...)
// ";" starts a comment to the end of the line. The attributes :status, :source and :notes are
// read and dropped; :assumption counts as a formula; any other attribute is refused. Terms are
// kept as trees of words; what they mean is the solver's business.

#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace callyices {

// A benchmark that does not read; the message says what was expected or found.
struct BenchmarkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A term: a word (args empty, text set) or a parenthesised list whose first element is a word.
struct Node {
    std::string       text;
    std::vector<Node> args;  // args[0] is the operator of a list.

    bool               isAtom() const { return args.empty(); }
    const std::string& op    () const { return args[0].text; }
};

// A function (or, with a last sort Bool, a predicate): argument sorts, then the result sort.
struct Declaration {
    std::string              name;
    std::vector<std::string> sorts;
};

struct Benchmark {
    std::string              logic;
    std::vector<Declaration> declarations;  // In the order of the text.
    std::vector<Node>        formulas;      // Each one must hold.
};

Benchmark readBenchmark(std::string_view text);  // Throws BenchmarkError.

}  // namespace callyices
