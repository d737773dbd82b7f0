#include "sindral/Terms/HashTerms.hpp"

#include <new>

namespace sindral {

HashTerms::HashTerms() : buckets_(initialBuckets, nullptr) {}

namespace {

// The finaliser of splitmix64: every input bit reaches every output bit.
std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h;
}

}  // namespace

std::uint64_t HashTerms::hashOf(int code, const Term* children, int arity) {
    // Each child id is multiplied into the hash so far, so that requests alike in all but a few low
    // bits of their child ids (one variable equal to many numbers, say) get hashes that differ in
    // every bit, not a narrow band of values in which many requests share one hash.
    std::uint64_t h = mix((std::uint64_t(std::uint32_t(code)) << 32) | std::uint32_t(arity));
    for (int i = 0; i < arity; ++i) {
        h = (h ^ children[i].id()) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 32;
    }
    return mix(h);
}

Term HashTerms::codify(int code, const Term* children, int arity, std::uint32_t id) {
    // A leaf made for this code is the newest node that the walk below could find, unless it was
    // edited in place since: then the walk decides, as for every other request.
    if (arity == 0 && code >= 0 && std::size_t(code) < leaves_.size()) {
        TermNode* n = leaves_[std::size_t(code)];
        if (n && n->code == code && n->arity == 0) return Term(n);
    }
    std::uint64_t h = hashOf(code, children, arity);
    TermNode*& head = buckets_[bucketOf(h)];
    for (TermNode* n = head; n; n = n->next) {
        ++nodesCompared_;
        if (n->hash != h || n->code != code || n->arity != arity) continue;
        bool same = true;
        for (int i = 0; i < arity && same; ++i) same = n->children[i] == children[i];
        if (same) return Term(n);
    }
    void* block = ::operator new(sizeof(TermNode) + std::size_t(arity) * sizeof(Term));
    TermNode* n = new (block) TermNode{code, arity, nullptr, id, std::uint32_t(arity), h, head, false};
    if (arity > 0) {
        n->children = reinterpret_cast<Term*>(static_cast<char*>(block) + sizeof(TermNode));
        for (int i = 0; i < arity; ++i) new (&n->children[i]) Term(children[i]);
    }
    // Every record that may need memory is made before the node joins its chain: a request that
    // fails (std::bad_alloc) leaves the table as it was, with no node that backtrack cannot find.
    const bool leaf = arity == 0 && code >= 0;
    try {
        created_.push_back(n);
        if (leaf) {
            if (std::size_t(code) >= leaves_.size()) leaves_.resize(std::size_t(code) + 1, nullptr);
            leafUndo_.push_back({n, code, leaves_[std::size_t(code)]});
        }
    } catch (...) {
        if (!created_.empty() && created_.back() == n) created_.pop_back();
        freeNode(n);
        throw;
    }
    head = n;
    if (leaf) leaves_[std::size_t(code)] = n;
    // A growth that fails keeps the old buckets, which still hold every node; it is tried again.
    if (++size_ > 2 * buckets_.size()) grow();
    return Term(n);
}

void HashTerms::grow() {
    // Refilled in creation order, so each chain still starts with its newest node. The new
    // buckets are had before the old ones are given up.
    std::vector<TermNode*> fresh(buckets_.size() * 2, nullptr);
    buckets_.swap(fresh);
    for (TermNode* n : created_) {
        if (!n) continue;
        TermNode*& head = buckets_[bucketOf(n->hash)];
        n->next = head;
        head = n;
    }
}

void HashTerms::setChildren(TermNode* n, const Term* children, int arity) {
    if (std::uint32_t(arity) > n->capacity) {
        Term* fresh = new Term[arity];
        if (n->separateChildren) delete[] n->children;
        n->children = fresh;
        n->capacity = std::uint32_t(arity);
        n->separateChildren = true;
    }
    for (int i = 0; i < arity; ++i) n->children[i] = children[i];
    n->arity = arity;
}

void HashTerms::freeNode(TermNode* n) {
    if (n->separateChildren) delete[] n->children;
    n->~TermNode();
    ::operator delete(static_cast<void*>(n));
}

void HashTerms::backtrack() {
    while (!created_.empty()) {
        TermNode* n = created_.back();
        created_.pop_back();
        if (!n) return;
        buckets_[bucketOf(n->hash)] = n->next;             // The newest node heads its chain.
        if (!leafUndo_.empty() && leafUndo_.back().node == n) {
            const LeafUndo& u = leafUndo_.back();
            leaves_[std::size_t(u.code)] = u.previous;
            leafUndo_.pop_back();
        }
        --size_;
        freeNode(n);
    }
}

}  // namespace sindral
