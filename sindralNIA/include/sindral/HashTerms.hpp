#pragma once
// The hash-consing table: one node per top symbol and list of children, created on first
// request. Backtracking frees exactly the nodes created since the matching point, newest first.

#include <cstdint>
#include <vector>

#include "sindral/Term.hpp"

namespace sindral {

class HashTerms {
public:
    static constexpr int numBuckets = 10000;

    HashTerms();
    HashTerms(const HashTerms&) = delete;
    HashTerms& operator=(const HashTerms&) = delete;

    // The node with this code and exactly these children, or a new one with the given id.
    Term codify(int code, const Term* children, int arity, std::uint32_t id);
    void setBTPoint() { undo_.push_back(marker); }
    void backtrack ();

    static std::size_t bucketOf(int code, const Term* children, int arity);
    static void freeNode(TermNode* n);

private:
    static constexpr std::uint32_t marker = 0xffffffffu;
    std::vector<std::vector<TermNode*>> buckets_;
    std::vector<std::uint32_t> undo_;                   // Bucket of every created node, and markers.
};

}  // namespace sindral
