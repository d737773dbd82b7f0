#pragma once
// Digram statistics of a theory's rule terms: the terms of the rules, and the repeated
// contraction of the most frequent parent-child symbol pair (a digram: a child application with
// arguments at an argument position of a parent application) into a fresh symbol, until no
// digram occurs twice. Integer literals are leaves.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarm/Framework/Problem/Types.hpp"

namespace quarm::maude {

struct Digram {
    trs::MaudeSymbol parent;
    std::int64_t position;  // From 1.
    trs::MaudeSymbol child;
    friend bool operator==(const Digram& a, const Digram& b) {
        return a.parent == b.parent && a.position == b.position && a.child == b.child;
    }
    friend std::weak_ordering operator<=>(const Digram& a, const Digram& b) {
        if (auto c = a.parent <=> b.parent; c != 0) return c;
        if (auto c = a.position <=> b.position; c != 0) return std::weak_ordering(c);
        return a.child <=> b.child;
    }
};

std::vector<trs::MaudeTerm> getTRSTerms(const std::set<trs::CRule<trs::MaudeTerm>>& rules);
std::vector<Digram> getDigrams(const std::vector<trs::MaudeTerm>& terms);
std::vector<trs::MaudeTerm> replaceDigram(const Digram& d, const trs::MaudeSymbol& fresh, const std::vector<trs::MaudeTerm>& terms);
std::pair<std::vector<trs::MaudeTerm>, std::vector<Digram>> getTermListExpansion(const trs::MaudeSymbol& seed,
                                                                                std::vector<trs::MaudeTerm> terms,
                                                                                std::vector<Digram> digrams);

// The two statistics lines of a theory, each followed by an empty line:
// "TRSTerms: [...]\n\nExpansion: ([...], [...])\n\n".
std::string digramStatistics(const Theory& theory);

}  // namespace quarm::maude
