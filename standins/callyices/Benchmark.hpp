// The SMT-LIB 1.2 benchmark that tarvik writes, read into its parts:
//     (benchmark NAME :logic L :extrafuns ((n S...)) :extrapreds ((p S...)) :formula F ...)
// ";" starts a comment to the end of the line. The attributes :status, :source and :notes are
// read and dropped; :assumption counts as a formula; any other attribute is refused. Terms are
// kept as words and lists of words; what they mean is the solver's business.
//
// The formulas of a large benchmark are millions of words, so a term is no tree of objects: each
// distinct word is kept once, and the terms are one array of small entries, a word or the head of
// a list, in the order of the text (a list's head is followed by its arguments). Reading one
// takes about twice the memory of its text.

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace callyices {

// A benchmark that does not read; the message says what was expected or found.
struct BenchmarkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One element of a term: a word alone (atom), or a list "(word t1 ... tn)" whose n arguments
// follow it, each with its own elements.
struct Entry {
    static constexpr std::uint32_t atom = UINT32_MAX;

    std::uint32_t word;       // Index into Benchmark::words: the word, or the operator of the list.
    std::uint32_t arguments;  // atom for a word alone, else the count of the list's arguments.

    bool isAtom() const { return arguments == atom; }
};

// A function (or, with a last sort Bool, a predicate): argument sorts, then the result sort.
struct Declaration {
    std::string              name;
    std::vector<std::string> sorts;
};

struct Benchmark {
    std::string                logic;
    std::vector<Declaration>   declarations;  // In the order of the text.
    std::vector<std::string>   words;         // Each word of the formulas once.
    std::vector<Entry>         entries;       // The formulas one after another.
    std::vector<std::size_t>   formulas;      // Where each formula starts in entries; each one must hold.

    // The entries of formula i.
    std::size_t formulaEnd(std::size_t i) const { return i + 1 < formulas.size() ? formulas[i + 1] : entries.size(); }
};

Benchmark readBenchmark(std::string_view text);  // Throws BenchmarkError.

}  // namespace callyices
