/*
 * Keeps one node for each distinct term, so that building the same symbol over the same children
 * again yields the existing node. codify searches the bucket of the hash and creates a node only
 * when none matches. Each new node is also recorded in creation order, which lets backtrack remove
 * the newest ones up to a null mark in that record.
 */
#include "sindral/HashTerms.hpp"

namespace sindral {

HashTerms::HashTerms() : buckets_(initialBuckets) {}

std::uint64_t HashTerms::hashOf(int code, const Term* children, int arity) {
    // Child ids are dense, so they spread better than addresses.
    std::uint64_t h = std::uint64_t(std::uint32_t(code)) * 0x9e3779b97f4a7c15ull + std::uint64_t(arity);
    for (int i = 0; i < arity; ++i) {
        h ^= std::uint64_t(children[i].id()) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return h;
}

Term HashTerms::codify(int code, const Term* children, int arity, std::uint32_t id) {
    std::uint64_t h = hashOf(code, children, arity);
    auto& bucket = buckets_[bucketOf(h)];
    for (TermNode* n : bucket) {
        // The cheap fields are compared first; the children are compared as terms, without
        // descending into them.
        if (n->hash != h || n->code != code || n->arity != arity) continue;
        bool same = true;
        for (int i = 0; i < arity && same; ++i) same = n->children[i] == children[i];
        if (same) return Term(n);
    }
    TermNode* n = new TermNode{code, arity, nullptr, id, std::uint32_t(arity), h};
    if (arity > 0) {
        n->children = new Term[arity];
        for (int i = 0; i < arity; ++i) n->children[i] = children[i];
    }
    bucket.push_back(n);
    created_.push_back(n);
    // Growing comes last, since it replaces the buckets that the reference above points into. With
    // 8 buckets the 17th term triggers it.
    if (++size_ > 2 * buckets_.size()) grow();
    return Term(n);
}

void HashTerms::grow() {
    // Refilled in creation order, so each bucket's last node is still its newest.
    std::vector<std::vector<TermNode*>> fresh(buckets_.size() * 2);
    buckets_.swap(fresh);
    for (TermNode* n : created_)
        if (n) buckets_[bucketOf(n->hash)].push_back(n);
}

void HashTerms::freeNode(TermNode* n) {
    delete[] n->children;
    delete n;
}

void HashTerms::backtrack() {
    while (!created_.empty()) {
        TermNode* n = created_.back();
        created_.pop_back();
        if (!n) return;
        // The newest node of all is also the last in its bucket, so no search is needed. Its hash
        // must be read before the node is freed.
        buckets_[bucketOf(n->hash)].pop_back();
        --size_;
        freeNode(n);
    }
}

}  // namespace sindral
