#include "sindral/HashTerms.hpp"

namespace sindral {

HashTerms::HashTerms() : buckets_(numBuckets) {}

std::size_t HashTerms::bucketOf(int code, const Term* children, int arity) {
    std::uint64_t sum = 0;
    for (int i = 0; i < arity; ++i) sum += reinterpret_cast<std::uint64_t>(children[i].node());
    std::uint64_t h = std::uint64_t(arity) + std::uint64_t(std::int64_t(code)) + 3u * sum;
    return std::size_t(h % numBuckets);
}

Term HashTerms::codify(int code, const Term* children, int arity, std::uint32_t id) {
    std::size_t b = bucketOf(code, children, arity);
    auto& bucket = buckets_[b];
    for (TermNode* n : bucket) {
        if (n->code != code || n->arity != arity) continue;
        bool same = true;
        for (int i = 0; i < arity && same; ++i) same = n->children[i] == children[i];
        if (same) return Term(n);
    }
    TermNode* n = new TermNode{code, arity, nullptr, id, std::uint32_t(arity)};
    if (arity > 0) {
        n->children = new Term[arity];
        for (int i = 0; i < arity; ++i) n->children[i] = children[i];
    }
    bucket.push_back(n);
    undo_.push_back(std::uint32_t(b));
    return Term(n);
}

void HashTerms::freeNode(TermNode* n) {
    delete[] n->children;
    delete n;
}

void HashTerms::backtrack() {
    while (!undo_.empty()) {
        std::uint32_t b = undo_.back();
        undo_.pop_back();
        if (b == marker) return;
        TermNode* n = buckets_[b].back();
        buckets_[b].pop_back();
        freeNode(n);
    }
}

}  // namespace sindral
