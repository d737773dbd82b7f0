#pragma once
// The hash-consing table: one node per top symbol and list of children, created on first
// request. Backtracking frees exactly the nodes created since the matching point, newest first.
// The table doubles its buckets as it fills, so building a large formula stays linear; every node
// keeps the hash it was created with, so nodes edited in place later are still found for removal.
// A bucket is a chain through the nodes, newest first; a node and its children are one block.
// The newest constant of each code is also kept by code, so that asking for it again walks nothing.

#include <cstdint>
#include <vector>

#include "sindral/Terms/Term.hpp"

namespace sindral {

class HashTerms {
public:
    static constexpr std::size_t initialBuckets = 4096;

    HashTerms();
    HashTerms(const HashTerms&) = delete;
    HashTerms& operator=(const HashTerms&) = delete;

    // The node with this code and exactly these children, or a new one with the given id.
    Term codify(int code, const Term* children, int arity, std::uint32_t id);
    void setBTPoint() { created_.push_back(nullptr); }
    void backtrack ();

    // Nodes looked at by codify so far, matching or not: the length of the chains it walked.
    std::uint64_t nodesCompared() const { return nodesCompared_; }
    std::size_t   bucketCount  () const { return buckets_.size(); }

    static std::uint64_t hashOf(int code, const Term* children, int arity);
    static void freeNode(TermNode* n);
    static void setChildren(TermNode* n, const Term* children, int arity);  // In place; grows when needed.

private:
    std::vector<TermNode*> buckets_;                   // Chain heads.
    std::vector<TermNode*> created_;                    // Every node in creation order; null = point.
    std::size_t size_ = 0;
    // The newest node made for each code without children: constants and numbers are asked for
    // again and again, and a walk of a chain costs a cache miss per node.
    struct LeafUndo { TermNode* node; int code; TermNode* previous; };
    std::vector<TermNode*> leaves_;                     // By code; null = none made.
    std::vector<LeafUndo> leafUndo_;                    // In creation order, for backtrack.
    std::uint64_t nodesCompared_ = 0;

    std::size_t bucketOf(std::uint64_t h) const { return std::size_t(h & (buckets_.size() - 1)); }
    void grow();
};

}  // namespace sindral
