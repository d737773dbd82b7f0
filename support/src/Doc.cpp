#include "support/Doc.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "support/Release.hpp"
#include "support/Stack.hpp"

// The layout algorithm is the classic one of the document-layout combinators: documents are reduced to a normal form (text beside a rest, an empty
// line above a rest, nesting, a union of two layouts whose first lines differ), and the renderer
// walks that form choosing, at each union, the first alternative whose first line fits.
//
// The normal form of sep / fill holds both layouts of every choice, so it must be built lazily:
// the renderer only ever looks at the first line of an alternative before choosing. Here the
// normal form lives in render-local nodes whose children may be unevaluated calls (thunks),
// evaluated at most once when first looked at. User documents (`DocNode`) never hold thunks, so
// they stay immutable and shareable between threads; each render builds its own normal form.

namespace support {

namespace detail {

enum class DocKind : std::uint8_t { Text, Beside, Above, Nest, List };
enum class ListKind : std::uint8_t { Hcat, Hsep, Vcat, Sep, Cat, Fsep, Fcat };

using DocPtr = std::shared_ptr<const DocNode>;

struct DocNode {
    DocKind kind = DocKind::Text;
    ListKind list = ListKind::Hcat;
    bool g = false;           // Beside: with a blank; Above: never overlapping.
    int k = 0;                // Nest: the indentation; Text: the width.
    std::uint32_t depth = 1;  // Height of the node as a tree; decides the stack to render on.
    std::string text;
    DocPtr a, b;
    std::vector<DocPtr> items;

    DocNode() = default;
    DocNode(const DocNode&) = delete;
    DocNode& operator=(const DocNode&) = delete;
    ~DocNode();
};

// Long chains (a += b in a loop) would make the destructor recurse once per link, and a work list
// would ask for memory while a run out of memory unwinds: the children that die with this node
// are freed through the nodes themselves, the chain still to free running through `a`.
DocNode::~DocNode() {
    struct Access {
        DocPtr* link(DocNode& n) const noexcept { return n.a || n.b || !n.items.empty() ? &n.a : nullptr; }
        DocPtr* last(DocNode& n) const noexcept {
            if (!n.items.empty()) return &n.items.back();
            return n.b ? &n.b : nullptr;
        }
        void drop(DocNode& n) const noexcept {
            if (!n.items.empty()) n.items.pop_back();
        }
    };
    support::releaseSlots(*this, Access{});
}

struct DocAccess {
    static Doc make(std::shared_ptr<DocNode> n) { return Doc(std::move(n)); }
    static const DocPtr& node(const Doc& d) { return d.node_; }
};

}  // namespace detail

using detail::DocAccess;
using detail::DocKind;
using detail::DocNode;
using detail::DocPtr;
using detail::ListKind;

namespace {

// ---------------------------------------------------------------------------------------------
// Building user documents.

int codePoints(std::string_view s) {
    int n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::uint32_t depthOf(const DocPtr& p) { return p ? p->depth : 0; }

Doc makeText(std::string_view s, int width) {
    auto n = std::make_shared<DocNode>();
    n->kind = DocKind::Text;
    n->text = std::string(s);
    n->k = width;
    return DocAccess::make(std::move(n));
}

Doc makeBinary(DocKind kind, const Doc& a, bool g, const Doc& b) {
    if (b.isEmpty()) return a;
    if (a.isEmpty()) return b;
    auto n = std::make_shared<DocNode>();
    n->kind = kind;
    n->g = g;
    n->a = DocAccess::node(a);
    n->b = DocAccess::node(b);
    n->depth = 1 + std::max(depthOf(n->a), depthOf(n->b));
    return DocAccess::make(std::move(n));
}

Doc makeList(ListKind kind, std::vector<Doc> ds) {
    auto n = std::make_shared<DocNode>();
    n->kind = DocKind::List;
    n->list = kind;
    n->g = kind == ListKind::Hsep || kind == ListKind::Sep || kind == ListKind::Fsep;
    std::uint32_t depth = 0;
    for (auto& d : ds) {
        if (d.isEmpty()) continue;  // Every list combinator drops empty documents.
        depth = std::max(depth, depthOf(DocAccess::node(d)));
        n->items.push_back(DocAccess::node(d));
    }
    if (n->items.empty()) return Doc();
    n->depth = depth + 1;
    return DocAccess::make(std::move(n));
}

// ---------------------------------------------------------------------------------------------
// The normal form, render-local. Reference counts are not atomic: a render runs on one thread.

enum class K : std::uint8_t { Empty, NilAbove, TextBeside, Nest, Union, NoDoc, Beside, Above, Thunk };

// The deferred calls. Each names a function below with the arguments kept in the node.
enum class Op : std::uint8_t {
    Indirect,       // Evaluated: `a` is the value.
    ReduceDoc,      // reduceDoc a
    Beside,         // beside a g b
    BesideRest,     // rest of beside after a text: a empty ? nilBeside g b : beside a g b
    Above,          // above a g b
    AboveNest,      // aboveNest a g k b
    AboveNestRest,  // a empty ? nilAboveNest g k b : aboveNest a g k b
    NilAboveNest,   // nilAboveNest g k b
    MkNestReduce,   // mkNest k (reduceDoc a)
    OneLiner,       // oneLiner a
    SepX,           // sepX g ys
    Sep1,           // sep1 g a k ys
    SepNB,          // sepNB g a k ys
    VcatR,          // reduceDoc (vcat ys)
    HcatR,          // reduceDoc (hcat ys) or (hsep ys)
    Fill,           // fill g ys
    Fill1,          // fill1 g a k ys
    FillNB,         // fillNB g a k ys
};

struct RNode;
struct RList;

template <class T>
class Ptr {  // Intrusive, non-atomic counted pointer.
public:
    Ptr() = default;
    explicit Ptr(T* p) : p_(p) { if (p_) ++p_->rc; }
    Ptr(const Ptr& o) : p_(o.p_) { if (p_) ++p_->rc; }
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ptr& operator=(Ptr o) noexcept { std::swap(p_, o.p_); return *this; }
    ~Ptr() { reset(); }
    void reset() { if (T* p = std::exchange(p_, nullptr); p && --p->rc == 0) destroy(p); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

using Ref = Ptr<RNode>;
using ListRef = Ptr<RList>;

// A node whose count has dropped to zero waits for its turn to be freed in a list threaded through
// the dead nodes themselves (nextDead, over a field a dead node no longer needs).
struct RList {
    union {
        int rc = 0;
        std::uintptr_t nextDead;
    };
    std::vector<Ref> items;
};

struct RNode {
    int rc = 0;
    K kind = K::Empty;
    Op op = Op::Indirect;
    bool g = false;
    int k = 0;                    // Nest: indentation; TextBeside: width; Thunk: integer argument.
    std::uint32_t idx = 0;        // Thunk: position of the list argument `ys` in `list`.
    union {
        const char* s = nullptr;  // TextBeside: the bytes; nullptr means k blanks.
        std::uintptr_t nextDead;
    };
    std::uint32_t len = 0;
    Ref a, b;
    ListRef list;
};

// Nodes come from a per-thread pool: a render allocates and frees millions of small nodes.
// When a render ends every node is free again, and the pool gives its memory back.
class NodePool {
public:
    void* allocate() {
        ++live_;
        if (free_ == nullptr) grow();
        Slot* s = free_;
        free_ = s->next;
        return s;
    }
    void release(void* p) {
        --live_;
        Slot* s = static_cast<Slot*>(p);
        s->next = free_;
        free_ = s;
    }
    void trimIfUnused() {
        if (live_ != 0) return;
        chunks_.clear();
        free_ = nullptr;
    }

private:
    union Slot {
        Slot* next;
        alignas(RNode) unsigned char storage[sizeof(RNode)];
    };
    static constexpr std::size_t chunkSlots = 4096;
    void grow() {
        chunks_.push_back(std::make_unique<Slot[]>(chunkSlots));
        Slot* chunk = chunks_.back().get();
        for (std::size_t i = chunkSlots; i-- > 0;) {
            chunk[i].next = free_;
            free_ = &chunk[i];
        }
    }
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    Slot* free_ = nullptr;
    std::size_t live_ = 0;
};

thread_local NodePool pool;

// Freeing a long chain of nodes must not recurse once per node either, nor ask for memory: nodes
// whose count drops to zero while another is being freed wait in a per-thread list, linked through
// their nextDead. A list node is marked by the low bit of its address.
struct Freeing {
    std::uintptr_t pending = 0;  // The last node to wait, 0 for none.
    bool active = false;
};
thread_local Freeing freeing;

RList* listAt(std::uintptr_t q) { return reinterpret_cast<RList*>(q & ~std::uintptr_t{1}); }
RNode* nodeAt(std::uintptr_t q) { return reinterpret_cast<RNode*>(q); }
std::uintptr_t& nextDead(std::uintptr_t q) { return q & 1 ? listAt(q)->nextDead : nodeAt(q)->nextDead; }

void freeOne(std::uintptr_t q) {
    if (q & 1) {
        delete listAt(q);
    } else {
        RNode* n = nodeAt(q);
        n->~RNode();
        pool.release(n);
    }
}

void destroyTagged(std::uintptr_t q) {
    if (freeing.active) {
        nextDead(q) = freeing.pending;
        freeing.pending = q;
        return;
    }
    freeing.active = true;
    freeOne(q);
    while (freeing.pending != 0) {
        std::uintptr_t next = freeing.pending;
        freeing.pending = nextDead(next);
        freeOne(next);
    }
    freeing.active = false;
}

void destroy(RNode* p) { destroyTagged(reinterpret_cast<std::uintptr_t>(p)); }
void destroy(RList* p) { destroyTagged(reinterpret_cast<std::uintptr_t>(p) | 1); }

struct ListView {
    ListRef list;
    std::uint32_t i = 0;
    bool atEnd() const { return i >= list->items.size(); }
    const Ref& head() const { return list->items[i]; }
    ListView tail() const { return ListView{list, i + 1}; }
};

// ---------------------------------------------------------------------------------------------
// Node makers.

Ref node(K kind) {
    Ref r(new (pool.allocate()) RNode);
    r->kind = kind;
    return r;
}

Ref emptyR() { return node(K::Empty); }
Ref noDoc() { return node(K::NoDoc); }

Ref nilAbove(Ref p) {
    Ref r = node(K::NilAbove);
    r->a = std::move(p);
    return r;
}

Ref nestR(int k, Ref p) {
    Ref r = node(K::Nest);
    r->k = k;
    r->a = std::move(p);
    return r;
}

Ref unionR(Ref p, Ref q) {
    Ref r = node(K::Union);
    r->a = std::move(p);
    r->b = std::move(q);
    return r;
}

Ref textBesideLike(const RNode* t, Ref rest) {  // The text of t beside rest.
    Ref r = node(K::TextBeside);
    r->s = t->s;
    r->len = t->len;
    r->k = t->k;
    r->a = std::move(rest);
    return r;
}

Ref textBesideRaw(const char* s, std::uint32_t len, int width, Ref rest) {
    Ref r = node(K::TextBeside);
    r->s = s;
    r->len = len;
    r->k = width;
    r->a = std::move(rest);
    return r;
}

Ref blanks(int k, Ref rest) { return textBesideRaw(nullptr, 0, k, std::move(rest)); }

Ref thunk(Op op, bool g, int k, Ref a, Ref b = Ref(), ListView ys = ListView()) {
    Ref r = node(K::Thunk);
    r->op = op;
    r->g = g;
    r->k = k;
    r->a = std::move(a);
    r->b = std::move(b);
    r->list = std::move(ys.list);
    r->idx = ys.i;
    return r;
}

Ref thunkList(Op op, bool g, int k, Ref a, const ListView& ys) { return thunk(op, g, k, std::move(a), Ref(), ys); }

// ---------------------------------------------------------------------------------------------
// Evaluation.

Ref eval(RNode* t);

// Evaluates r to a constructor (anything but a thunk), memoising every thunk on the way, and
// returns that node; r is updated to point at it.
RNode* whnf(Ref& r) {
    if (r->kind != K::Thunk) return r.get();
    const Ref first = r;
    while (r->kind == K::Thunk) {
        RNode* t = r.get();
        if (t->op != Op::Indirect) {
            Ref v = eval(t);
            t->op = Op::Indirect;
            t->b.reset();
            t->list.reset();
            t->a = std::move(v);
        }
        Ref next = t->a;
        r = std::move(next);
    }
    if (first->a.get() != r.get()) first->a = r;  // Later reads skip the chain.
    return r.get();
}

[[noreturn]] void broken(const char* where) {
    throw std::logic_error(std::string("support::Doc: unexpected document form in ") + where);
}

Ref reduceDoc(Ref p);
Ref beside(Ref p, bool g, Ref q);
Ref above(Ref p, bool g, Ref q);
Ref aboveNest(Ref p, bool g, int k, Ref q);
Ref nilAboveNest(bool g, int k, Ref q);
Ref nilBeside(bool g, Ref p);
Ref mkNest(int k, Ref p);
Ref oneLiner(Ref p);
Ref sepX(bool g, const ListView& ys);
Ref sep1(bool g, Ref p, int k, const ListView& ys);
Ref sepNB(bool g, Ref p, int k, const ListView& ys);
Ref vcatR(const ListView& ys);
Ref hcatR(bool g, const ListView& ys);
Ref fill(bool g, const ListView& ys);
Ref fill1(bool g, Ref p, int k, const ListView& ys);
Ref fillNB(bool g, Ref p, int k, const ListView& ys);

// reduceDoc q, without a thunk when q is already in normal form.
Ref lazyReduce(Ref q) {
    if (q->kind == K::Thunk || q->kind == K::Beside || q->kind == K::Above) return thunk(Op::ReduceDoc, false, 0, std::move(q));
    return q;
}

// True when r is known to be the empty document without evaluating anything.
bool emptyNow(const Ref& r) {
    const RNode* n = r.get();
    while (n->kind == K::Thunk && n->op == Op::Indirect) n = n->a.get();
    return n->kind == K::Empty;
}

// A deferred list operation on ys, or the empty document at once when ys has ended, so that
// `p $$ empty` and `p <> empty` can be recognised without a walk over p.
Ref lazyOnList(Op op, bool g, const ListView& ys) {
    if (ys.atEnd()) return emptyR();
    return thunkList(op, g, 0, Ref(), ys);
}

Ref eval(RNode* t) {
    const ListView ys{t->list, t->idx};
    switch (t->op) {
    case Op::ReduceDoc: return reduceDoc(t->a);
    case Op::Beside: return beside(t->a, t->g, t->b);
    case Op::BesideRest: {
        Ref p = t->a;
        if (whnf(p)->kind == K::Empty) return nilBeside(t->g, t->b);
        return beside(std::move(p), t->g, t->b);
    }
    case Op::Above: return above(t->a, t->g, t->b);
    case Op::AboveNest: return aboveNest(t->a, t->g, t->k, t->b);
    case Op::AboveNestRest: {
        Ref p = t->a;
        if (whnf(p)->kind == K::Empty) return nilAboveNest(t->g, t->k, t->b);
        return aboveNest(std::move(p), t->g, t->k, t->b);
    }
    case Op::NilAboveNest: return nilAboveNest(t->g, t->k, t->b);
    case Op::MkNestReduce: return mkNest(t->k, reduceDoc(t->a));
    case Op::OneLiner: return oneLiner(t->a);
    case Op::SepX: return sepX(t->g, ys);
    case Op::Sep1: return sep1(t->g, t->a, t->k, ys);
    case Op::SepNB: return sepNB(t->g, t->a, t->k, ys);
    case Op::VcatR: return vcatR(ys);
    case Op::HcatR: return hcatR(t->g, ys);
    case Op::Fill: return fill(t->g, ys);
    case Op::Fill1: return fill1(t->g, t->a, t->k, ys);
    case Op::FillNB: return fillNB(t->g, t->a, t->k, ys);
    case Op::Indirect: break;
    }
    broken("eval");
}

Ref reduceDoc(Ref p) {
    RNode* n = whnf(p);
    if (n->kind == K::Beside) return beside(n->a, n->g, lazyReduce(n->b));
    if (n->kind == K::Above) return above(n->a, n->g, lazyReduce(n->b));
    return p;
}

Ref mkUnion(Ref p, Ref q) {
    if (whnf(p)->kind == K::Empty) return p;
    return unionR(std::move(p), std::move(q));
}

// p <g> q, q in normal form.
Ref beside(Ref p, bool g, Ref q) {
    for (;;) {
        if (emptyNow(q)) return reduceDoc(std::move(p));  // p <> empty = p, without copying p.
        RNode* n = whnf(p);
        switch (n->kind) {
        case K::NoDoc: return p;
        case K::Union: return unionR(thunk(Op::Beside, g, 0, n->a, q), thunk(Op::Beside, g, 0, n->b, q));
        case K::Empty: return q;
        case K::Nest: return nestR(n->k, thunk(Op::Beside, g, 0, n->a, q));
        case K::Beside: {
            // (p1 <g1> q1) <g> q  =  p1 <g1> (q1 <g> q) when q1 is not empty, whether or not g1
            // is g; reassociating keeps long left-nested chains linear. Only the last link of
            // a hcat / hsep chain has an empty q1 (user documents never reduce to empty), and
            // there (p1 <g1> empty) <g> q = p1 <g> q.
            Ref q1 = n->b;
            Ref p1 = n->a;
            if (q1->kind != K::Empty) {
                q = thunk(Op::Beside, g, 0, std::move(q1), std::move(q));
                g = n->g;
            }
            p = std::move(p1);
            continue;
        }
        case K::Above: p = reduceDoc(std::move(p)); continue;
        case K::NilAbove: return nilAbove(thunk(Op::Beside, g, 0, n->a, q));
        case K::TextBeside: return textBesideLike(n, thunk(Op::BesideRest, g, 0, n->a, q));
        case K::Thunk: break;
        }
        broken("beside");
    }
}

// text "" <g> p.
Ref nilBeside(bool g, Ref p) {
    for (;;) {
        RNode* n = whnf(p);
        if (n->kind == K::Empty) return p;
        if (n->kind == K::Nest) {
            Ref inner = n->a;
            p = std::move(inner);
            continue;
        }
        if (g) {
            static const char blank[] = " ";
            return textBesideRaw(blank, 1, 1, std::move(p));
        }
        return p;
    }
}

// p $g$ q, q in normal form.
Ref above(Ref p, bool g, Ref q) {
    for (;;) {
        RNode* n = whnf(p);
        if (n->kind == K::Above) {  // (p1 $g1$ q1) $g$ q  =  p1 $g1$ (q1 $g$ q)
            q = thunk(Op::Above, g, 0, n->b, std::move(q));
            g = n->g;
            Ref p1 = n->a;
            p = std::move(p1);
            continue;
        }
        if (n->kind == K::Beside) return aboveNest(reduceDoc(std::move(p)), g, 0, lazyReduce(std::move(q)));
        return aboveNest(std::move(p), g, 0, lazyReduce(std::move(q)));
    }
}

// p $g$ nest k q, p and q in normal form.
Ref aboveNest(Ref p, bool g, int k, Ref q) {
    if (emptyNow(q)) return p;  // p $$ empty = p, without copying p.
    RNode* n = whnf(p);
    switch (n->kind) {
    case K::NoDoc: return p;
    case K::Union: return unionR(thunk(Op::AboveNest, g, k, n->a, q), thunk(Op::AboveNest, g, k, n->b, q));
    case K::Empty: return mkNest(k, std::move(q));
    case K::Nest: return nestR(n->k, thunk(Op::AboveNest, g, k - n->k, n->a, q));
    case K::NilAbove: return nilAbove(thunk(Op::AboveNest, g, k, n->a, q));
    case K::TextBeside: return textBesideLike(n, thunk(Op::AboveNestRest, g, k - n->k, n->a, q));
    default: broken("aboveNest");
    }
}

// text s <> (text "" $g$ nest k q): q goes on the line of s when it starts right of s's end
// (overlap), unless g forbids it.
Ref nilAboveNest(bool g, int k, Ref q) {
    for (;;) {
        RNode* n = whnf(q);
        if (n->kind == K::Empty) return q;
        if (n->kind == K::Nest) {
            k += n->k;
            Ref inner = n->a;
            q = std::move(inner);
            continue;
        }
        if (!g && k > 0) return blanks(k, std::move(q));
        return nilAbove(mkNest(k, std::move(q)));
    }
}

Ref mkNest(int k, Ref p) {
    for (;;) {
        RNode* n = whnf(p);
        if (n->kind == K::Nest) {
            k += n->k;
            Ref inner = n->a;
            p = std::move(inner);
            continue;
        }
        if (n->kind == K::NoDoc || n->kind == K::Empty || k == 0) return p;
        return nestR(k, std::move(p));
    }
}

Ref oneLiner(Ref p) {
    for (;;) {
        RNode* n = whnf(p);
        switch (n->kind) {
        case K::NoDoc:
        case K::Empty: return p;
        case K::NilAbove: return noDoc();
        case K::TextBeside: return textBesideLike(n, thunk(Op::OneLiner, false, 0, n->a));
        case K::Nest: return nestR(n->k, thunk(Op::OneLiner, false, 0, n->a));
        case K::Union: {
            Ref left = n->a;
            p = std::move(left);
            continue;
        }
        default: broken("oneLiner");
        }
    }
}

Ref elideNest(Ref p) {
    RNode* n = whnf(p);
    if (n->kind == K::Nest) return n->a;
    return p;
}

Ref vcatR(const ListView& ys) {
    if (ys.atEnd()) return emptyR();
    return above(ys.head(), false, lazyOnList(Op::VcatR, false, ys.tail()));
}

Ref hcatR(bool g, const ListView& ys) {
    if (ys.atEnd()) return emptyR();
    return beside(ys.head(), g, lazyOnList(Op::HcatR, g, ys.tail()));
}

// Replaces p by what its nestings hold, and returns its head normal form: once text stands on the
// line, nesting no longer matters.
RNode* dropNests(Ref& p) {
    for (;;) {
        RNode* n = whnf(p);
        if (n->kind != K::Nest) return n;
        Ref inner = n->a;
        p = std::move(inner);
    }
}

// sep / cat and fsep / fcat place their first item alike: either the rest goes below it or it
// continues beside it. They differ in the rest below the first item (stacked for sep, filled
// again for fsep) and in how the rest continues beside it (sepNB, fillNB).
template <bool Filling>
Ref sepOrFill1(bool g, Ref p, int k, const ListView& ys);

template <bool Filling>
Ref sepOrFill(bool g, const ListView& ys) {
    if (ys.atEnd()) return emptyR();
    if (ys.tail().atEnd()) return reduceDoc(ys.head());  // sep [y] = fsep [y] = y.
    return sepOrFill1<Filling>(g, reduceDoc(ys.head()), 0, ys.tail());
}

// sep (p : map (nest k) ys) and its fill counterpart, p in normal form.
template <bool Filling>
Ref sepOrFill1(bool g, Ref p, int k, const ListView& ys) {
    constexpr Op again = Filling ? Op::Fill1 : Op::Sep1;
    constexpr Op besideText = Filling ? Op::FillNB : Op::SepNB;
    auto restBelow = [&] { return Filling ? lazyOnList(Op::Fill, g, ys) : lazyOnList(Op::VcatR, false, ys); };
    if (ys.atEnd()) return p;  // Nothing more to place: the item as it is.
    RNode* n = whnf(p);
    switch (n->kind) {
    case K::NoDoc: return p;
    case K::Union:
        return unionR(thunkList(again, g, k, n->a, ys), thunk(Op::AboveNest, false, k, n->b, restBelow()));
    case K::Empty: return mkNest(k, sepOrFill<Filling>(g, ys));
    case K::Nest: return nestR(n->k, thunkList(again, g, k - n->k, n->a, ys));
    case K::NilAbove: return nilAbove(thunk(Op::AboveNest, false, k, n->a, restBelow()));
    case K::TextBeside: return textBesideLike(n, thunkList(besideText, g, k - n->k, n->a, ys));
    default: broken(Filling ? "fill1" : "sep1");
    }
}

Ref sepX(bool g, const ListView& ys) { return sepOrFill<false>(g, ys); }
Ref sep1(bool g, Ref p, int k, const ListView& ys) { return sepOrFill1<false>(g, std::move(p), k, ys); }
Ref fill(bool g, const ListView& ys) { return sepOrFill<true>(g, ys); }
Ref fill1(bool g, Ref p, int k, const ListView& ys) { return sepOrFill1<true>(g, std::move(p), k, ys); }

// sep1 (text "" <> p) k ys: the first item has shown some text already.
Ref sepNB(bool g, Ref p, int k, const ListView& ys) {
    if (dropNests(p)->kind == K::Empty) {
        Ref oneLine = oneLiner(nilBeside(g, hcatR(g, ys)));
        return mkUnion(std::move(oneLine), thunk(Op::NilAboveNest, false, k, Ref(), lazyOnList(Op::VcatR, false, ys)));
    }
    return sep1(g, std::move(p), k, ys);
}

// The item before ys has shown its last line; either the next item follows on this line, or
// the rest of the fill starts on a new line, aligned with the fill's first item.
Ref fillNB(bool g, Ref p, int k, const ListView& ys) {
    if (dropNests(p)->kind != K::Empty) return fill1(g, std::move(p), k, ys);
    if (ys.atEnd()) return p;
    const int k1 = g ? k - 1 : k;
    Ref next = elideNest(oneLiner(reduceDoc(ys.head())));
    Ref sameLine = nilBeside(g, fill1(g, std::move(next), k1, ys.tail()));
    return mkUnion(std::move(sameLine), thunk(Op::NilAboveNest, false, k, Ref(), lazyOnList(Op::Fill, g, ys)));
}

// ---------------------------------------------------------------------------------------------
// From user documents to the normal form's input. Shared user nodes are converted once, so a
// document that is a DAG stays one (and so does the work on it).

// A sep, cat, fsep or fcat of one item y is y's normal form. Where y is composed horizontally
// (or is a text, a nesting, a choice) y itself lays out the same in every context, and keeping
// it unreduced lets chains such as s(s(s(...))) be reassociated instead of copied level by
// level. A vertical y must be reduced: `above` treats an unreduced vertical chain differently.
Ref alone(const Ref& y) {
    if (y->kind == K::Above) return thunk(Op::ReduceDoc, false, 0, y);
    return y;
}

Ref convert(const DocPtr& root) {
    if (!root) return emptyR();
    struct Frame {
        const DocPtr* p;
        bool expanded;
    };
    std::vector<Frame> stack{{&root, false}};
    std::vector<Ref> values;
    std::unordered_map<const DocNode*, Ref> shared;
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        const DocNode* n = f.p->get();
        const bool isShared = f.p->use_count() > 1;
        if (!f.expanded) {
            if (isShared) {
                if (auto it = shared.find(n); it != shared.end()) {
                    values.push_back(it->second);
                    continue;
                }
            }
            stack.push_back({f.p, true});
            switch (n->kind) {
            case DocKind::Text: break;
            case DocKind::Beside:
            case DocKind::Above:
                stack.push_back({&n->b, false});
                stack.push_back({&n->a, false});
                break;
            case DocKind::Nest: stack.push_back({&n->a, false}); break;
            case DocKind::List:
                for (auto it = n->items.rbegin(); it != n->items.rend(); ++it) stack.push_back({&*it, false});
                break;
            }
            continue;
        }
        Ref r;
        switch (n->kind) {
        case DocKind::Text:
            r = textBesideRaw(n->text.data(), static_cast<std::uint32_t>(n->text.size()), n->k, emptyR());
            break;
        case DocKind::Beside:
        case DocKind::Above: {
            r = node(n->kind == DocKind::Beside ? K::Beside : K::Above);
            r->g = n->g;
            r->b = std::move(values.back());
            values.pop_back();
            r->a = std::move(values.back());
            values.pop_back();
            break;
        }
        case DocKind::Nest:
            r = thunk(Op::MkNestReduce, false, n->k, std::move(values.back()));
            values.pop_back();
            break;
        case DocKind::List: {
            const std::size_t m = n->items.size();
            ListRef list(new RList);
            list->items.assign(std::make_move_iterator(values.end() - static_cast<std::ptrdiff_t>(m)),
                               std::make_move_iterator(values.end()));
            values.resize(values.size() - m);
            switch (n->list) {
            case ListKind::Hcat:
            case ListKind::Hsep:
            case ListKind::Vcat: {
                // The classic definitions fold the items into a right-nested chain ending in the
                // empty document: a <> (b <> (c <> empty)).
                const K kind = n->list == ListKind::Vcat ? K::Above : K::Beside;
                Ref acc = emptyR();
                for (std::size_t j = m; j-- > 0;) {
                    Ref link = node(kind);
                    link->g = n->g;
                    link->a = list->items[j];
                    link->b = std::move(acc);
                    acc = std::move(link);
                }
                r = std::move(acc);
                break;
            }
            case ListKind::Sep:
            case ListKind::Cat:
                if (m == 1) r = alone(list->items[0]);
                else r = thunkList(Op::SepX, n->g, 0, Ref(), ListView{list, 0});
                break;
            case ListKind::Fsep:
            case ListKind::Fcat:
                if (m == 1) r = alone(list->items[0]);
                else r = thunkList(Op::Fill, n->g, 0, Ref(), ListView{list, 0});
                break;
            }
            break;
        }
        }
        if (isShared) shared.emplace(n, r);
        values.push_back(std::move(r));
    }
    return std::move(values.back());
}

// ---------------------------------------------------------------------------------------------
// Choosing and writing the layout.

// A child of a node, evaluated in place: the node then points at the value, and the thunk that
// stood there is freed as soon as nothing else needs it.
const Ref& forced(Ref& child) {
    whnf(child);
    return child;
}

void appendText(std::string& out, const RNode* t) {
    if (t->s == nullptr) out.append(static_cast<std::size_t>(std::max(t->k, 0)), ' ');
    else out.append(t->s, t->len);
}

// Whether the first line of the best layout of p fits in n more columns. At a union the best
// layout takes the first alternative when its own first line fits, and the room left for both
// alternatives is the same, so the line fits when either alternative's line does.
// When the line fits because the document ends on it, *ended is set (if given): a document laid
// out on its own then may lay out otherwise with more text after it.
bool fits(int n, Ref p, bool* ended = nullptr) {
    std::vector<std::pair<int, Ref>> alternatives;
    for (;;) {
        bool failed = n < 0;
        while (!failed) {
            RNode* d = whnf(p);
            if (d->kind == K::Empty && ended) *ended = true;
            if (d->kind == K::Empty || d->kind == K::NilAbove) return true;
            if (d->kind == K::NoDoc) {
                failed = true;
            } else if (d->kind == K::TextBeside) {
                n -= d->k;
                failed = n < 0;
                Ref rest = forced(d->a);
                p = std::move(rest);
            } else if (d->kind == K::Nest) {
                Ref inner = forced(d->a);
                p = std::move(inner);
            } else if (d->kind == K::Union) {
                alternatives.emplace_back(n, d->b);
                Ref left = forced(d->a);
                p = std::move(left);
            } else {
                broken("fits");
            }
        }
        if (alternatives.empty()) return false;
        n = alternatives.back().first;
        p = std::move(alternatives.back().second);
        alternatives.pop_back();
    }
}

// Where page layout stands between two documents placed side by side.
struct PageState {
    int k = 0;              // Indentation of the current line.
    int sl = 0;             // Characters on the current line after its indentation.
    bool lineStart = true;  // Nothing written on the current line yet.
};

// Lays out doc from the state st, which it leaves where the document ends. A document that
// continues another (`continuing`) drops its outer nestings, as the right side of `<>` does.
// *openEnd (if given) is set when a choice was made because the document ends on its line.
std::string layPage(Ref doc, int lineLength, int ribbon, PageState& st, bool continuing = false,
                    bool* openEnd = nullptr) {
    std::string out;
    Ref cur = reduceDoc(std::move(doc));
    if (continuing) cur = nilBeside(false, std::move(cur));
    int& k = st.k;
    int& sl = st.sl;
    bool& lineStart = st.lineStart;
    for (;;) {
        RNode* n = whnf(cur);
        switch (n->kind) {
        case K::Empty: return out;
        case K::NilAbove: {
            out += '\n';
            if (!lineStart) {
                k += sl;  // The rest is placed relative to where the text ended.
                lineStart = true;
            }
            Ref rest = forced(n->a);
            cur = std::move(rest);
            break;
        }
        case K::Nest: {
            if (lineStart) k += n->k;
            Ref inner = forced(n->a);
            cur = std::move(inner);
            break;
        }
        case K::TextBeside: {
            if (lineStart) {
                if (k > 0) out.append(static_cast<std::size_t>(k), ' ');
                sl = 0;
                lineStart = false;
            }
            appendText(out, n);
            sl += n->k;
            Ref rest = forced(n->a);
            cur = std::move(rest);
            break;
        }
        case K::Union: {
            const int room = std::min(lineLength - k, ribbon) - (lineStart ? 0 : sl);
            Ref choice = fits(room, forced(n->a), openEnd) ? n->a : forced(n->b);
            cur = std::move(choice);
            break;
        }
        case K::NoDoc: throw std::logic_error("support::Doc: no layout fits");
        default: broken("render");
        }
    }
}

bool nonEmptySet(Ref p) {
    for (;;) {
        RNode* n = whnf(p);
        switch (n->kind) {
        case K::NoDoc: return false;
        case K::Union:
        case K::Empty:
        case K::NilAbove: return true;
        case K::TextBeside:
        case K::Nest: {
            Ref rest = n->a;
            p = std::move(rest);
            continue;
        }
        default: broken("nonEmptySet");
        }
    }
}

// One-line mode (every choice takes its last alternative, line breaks become blanks) and left
// mode (every choice takes its first possible alternative, no indentation).
std::string layEasy(Ref doc, bool oneLine) {
    std::string out;
    Ref cur = reduceDoc(std::move(doc));
    for (;;) {
        RNode* n = whnf(cur);
        Ref next;
        switch (n->kind) {
        case K::Empty: return out;
        case K::NilAbove:
            out += oneLine ? ' ' : '\n';
            next = n->a;
            break;
        case K::TextBeside:
            appendText(out, n);
            next = n->a;
            break;
        case K::Nest: next = n->a; break;
        case K::Union: next = oneLine || !nonEmptySet(n->a) ? n->b : n->a; break;
        case K::NoDoc: throw std::logic_error("support::Doc: no layout fits");
        default: broken("render");
        }
        cur = std::move(next);
    }
}

// The ribbon width: rounded half to even, as the reference rounds; 100 / 1.5 gives 67.
int ribbonOf(const Style& style) {
    const double ratio = style.ribbonsPerLine > 0 ? style.lineLength / style.ribbonsPerLine : 1e9;
    return static_cast<int>(std::nearbyint(std::clamp(ratio, -1e9, 1e9)));
}

std::string renderLayout(const DocPtr& root, const Style& style) {
    Ref doc = convert(root);
    switch (style.mode) {
    case Mode::Page: {
        PageState start;
        return layPage(std::move(doc), style.lineLength, ribbonOf(style), start);
    }
    case Mode::OneLine: return layEasy(std::move(doc), true);
    case Mode::Left: return layEasy(std::move(doc), false);
    }
    return {};
}

std::string renderNow(const DocPtr& root, const Style& style) {
    struct Trim {
        ~Trim() { pool.trimIfUnused(); }
    } trim;
    return renderLayout(root, style);
}

// Documents nested deeper than this are rendered on the large stack: the evaluation recurses
// once per level of nesting in the worst case.
constexpr std::uint32_t shallowDepth = 2000;

// One piece of a streamed rendering laid out from st; see renderPieces.
std::string renderPiece(const Doc& d, PageState& st, bool continuing, bool& openEnd) {
    const DocPtr& root = DocAccess::node(d);
    auto lay = [&] {
        struct Trim {
            ~Trim() { pool.trimIfUnused(); }
        } trim;
        Style style;
        return layPage(convert(root), style.lineLength, ribbonOf(style), st, continuing, &openEnd);
    };
    if (root->depth <= shallowDepth) return lay();
    std::string out;
    runOnLargeStack([&] { out = lay(); });
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public interface.

Doc& Doc::operator+=(const Doc& b) { return *this = *this + b; }

Doc empty() { return Doc(); }
Doc text(std::string_view s) { return makeText(s, codePoints(s)); }
Doc char_(char c) { return makeText(std::string_view(&c, 1), 1); }
Doc sizedText(int width, std::string_view s) { return makeText(s, width); }
Doc zeroWidthText(std::string_view s) { return makeText(s, 0); }
Doc integer(std::int64_t n) { return text(std::to_string(n)); }

Doc comma() { return char_(','); }
Doc semi() { return char_(';'); }
Doc colon() { return char_(':'); }
Doc space() { return char_(' '); }
Doc equals() { return char_('='); }
Doc lparen() { return char_('('); }
Doc rparen() { return char_(')'); }
Doc lbrack() { return char_('['); }
Doc rbrack() { return char_(']'); }
Doc lbrace() { return char_('{'); }
Doc rbrace() { return char_('}'); }

Doc operator+(const Doc& a, const Doc& b) { return makeBinary(DocKind::Beside, a, false, b); }
Doc operator&(const Doc& a, const Doc& b) { return makeBinary(DocKind::Beside, a, true, b); }
Doc beside(const Doc& a, const Doc& b) { return a + b; }
Doc besideSpace(const Doc& a, const Doc& b) { return a & b; }
Doc above(const Doc& a, const Doc& b) { return makeBinary(DocKind::Above, a, false, b); }
Doc aboveNoOverlap(const Doc& a, const Doc& b) { return makeBinary(DocKind::Above, a, true, b); }

Doc nest(int k, const Doc& d) {
    if (d.isEmpty()) return d;
    const DocPtr& inner = DocAccess::node(d);
    auto n = std::make_shared<DocNode>();
    n->kind = DocKind::Nest;
    if (inner->kind == DocKind::Nest) {  // Nesting adds up.
        n->k = inner->k + k;
        n->a = inner->a;
    } else {
        n->k = k;
        n->a = inner;
    }
    n->depth = 1 + depthOf(n->a);
    return DocAccess::make(std::move(n));
}

Doc hang(const Doc& d1, int k, const Doc& d2) { return sep({d1, nest(k, d2)}); }

Doc hcat(std::vector<Doc> ds) { return makeList(ListKind::Hcat, std::move(ds)); }
Doc hsep(std::vector<Doc> ds) { return makeList(ListKind::Hsep, std::move(ds)); }
Doc vcat(std::vector<Doc> ds) { return makeList(ListKind::Vcat, std::move(ds)); }
Doc sep(std::vector<Doc> ds) { return makeList(ListKind::Sep, std::move(ds)); }
Doc cat(std::vector<Doc> ds) { return makeList(ListKind::Cat, std::move(ds)); }
Doc fsep(std::vector<Doc> ds) { return makeList(ListKind::Fsep, std::move(ds)); }
Doc fcat(std::vector<Doc> ds) { return makeList(ListKind::Fcat, std::move(ds)); }

std::vector<Doc> punctuate(const Doc& p, std::vector<Doc> ds) {
    for (std::size_t i = 0; i + 1 < ds.size(); ++i) ds[i] = ds[i] + p;
    return ds;
}

Doc parens(const Doc& d) { return char_('(') + d + char_(')'); }
Doc brackets(const Doc& d) { return char_('[') + d + char_(']'); }
Doc braces(const Doc& d) { return char_('{') + d + char_('}'); }
Doc quotes(const Doc& d) { return char_('\'') + d + char_('\''); }
Doc doubleQuotes(const Doc& d) { return char_('"') + d + char_('"'); }
Doc maybeParens(bool b, const Doc& d) { return b ? parens(d) : d; }

Doc list(std::vector<Doc> items) { return brackets(fsep(punctuate(comma(), std::move(items)))); }

std::string render(const Doc& d) { return render(d, Style{}); }

std::ostream& operator<<(std::ostream& out, const Doc& d) { return out << render(d); }

std::string render(const Doc& d, const Style& style) {
    const DocPtr& root = DocAccess::node(d);
    if (!root) return {};
    if (root->depth <= shallowDepth) return renderNow(root, style);
    std::string out;
    runOnLargeStack([&] { out = renderNow(root, style); });
    return out;
}

void renderPieces(const std::function<std::optional<Doc>()>& next, const std::function<void(std::string_view)>& write) {
    auto following = [&]() -> std::optional<Doc> {
        for (;;) {
            std::optional<Doc> d = next();
            if (!d || !d->isEmpty()) return d;  // hcat drops empty documents.
        }
    };
    PageState st;
    bool continuing = false;
    std::optional<Doc> pending = following();
    while (pending) {
        Doc group = std::move(*pending);
        pending = following();
        for (;;) {
            // A piece lays out alone as within the whole unless a choice in it looked past its
            // end; then it is laid out again together with the piece that follows.
            PageState trial = st;
            bool openEnd = false;
            std::string out = renderPiece(group, trial, continuing, openEnd);
            if (!openEnd || !pending) {
                write(out);
                st = trial;
                break;
            }
            group = group + *pending;
            pending = following();
        }
        continuing = true;
    }
}

}  // namespace support
