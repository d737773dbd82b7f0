// The assignment, the clause stores and the decision heap of the SAT engine.

#include "sindral/SATEngine/SATSolverClauses.hpp"
#include "sindral/SATEngine/SATSolverHeap.hpp"
#include "sindral/SATEngine/SATSolverModel.hpp"

#include "support/Fatal.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

namespace sindral {

// ---- Model -------------------------------------------------------------------------------------

void Model::reset(unsigned n) {
    numVars = n;
    // Two literal slots per variable, with variable 0 counted too although real variables start at
    // 1. For n = 3 this gives 8 value slots and 4 varInfo entries.
    numLits = static_cast<int32_t>(2 * n + 2);
    trail.clear();
    last2Propagated = -1;
    lastNPropagated = -1;
    varInfo.clear();
    varInfo.growTo(static_cast<int32_t>(n + 1), VarInfo{});
    values.clear();
    values.growTo(numLits, valUndef);
    decisionLevel = 0;
}

// Grows the arrays to the sizes reset(numVars + 1) would give, but keeps the trail, the level and
// the present values.
void Model::addNewVar() {
    ++numVars;
    numLits += 2;
    varInfo.push(VarInfo{});
    values.push(valUndef);
    values.push(valUndef);
    writeFreshPair(numVars);
}

void Model::addNewVars(int k) {
    for (int i = 0; i < k; ++i) addNewVar();
}

void Model::printLit(Lit l) const {
    std::cout << (litSign(l) ? "" : "-") << litVar(l);
}

void Model::print() const {
    for (int32_t i = trail.size - 1; i >= 0; --i) {
        Lit l = trail[i];
        std::cout << i << ": ";
        // The marker stands for no variable, so it must be caught before litVar indexes varInfo.
        if (l == markerLit) std::cout << "----";
        else { printLit(l); std::cout << " @" << varInfo[static_cast<int32_t>(litVar(l))].level; }
        if (i == last2Propagated) std::cout << " <2";
        if (i == lastNPropagated) std::cout << " <N";
        std::cout << '\n';
    }
}

void Model::printClause(const Lit* lits, int size, unsigned id, bool deleted) const {
    std::cout << (deleted ? "deleted " : "") << "size " << size << " id " << id << ":";
    for (int i = 0; i < size; ++i) {
        std::cout << ' ';
        printLit(lits[i]);
        uint8_t v = value(lits[i]);
        std::cout << (v == valTrue ? "T" : v == valFalse ? "F" : "U");
        if (v != valUndef) std::cout << '@' << varInfo[static_cast<int32_t>(litVar(lits[i]))].level;
    }
    std::cout << '\n';
}

void VarMarks::reset(unsigned n) {
    numVars = n;
    marks.clear();
    marks.growTo(static_cast<int32_t>(n + 1), 0);
}

// ---- ClauseDataBase ----------------------------------------------------------------------------

namespace {
constexpr size_t clauseReserve = 1048584;    // Room above the limit for a clause started below it.
constexpr size_t firstCommit = size_t{4} << 20;  // Usable at once; the rest as the clauses grow.
}

// The clause space is one range of addresses, so that clauses never move but by compaction; it
// is only reserved at first (no memory, and nothing counted against a data-size limit) and made
// usable, zero-filled, in growing steps as the clauses reach its end.
ClauseDataBase::ClauseDataBase(unsigned n, size_t clauseSpaceBytes, Model& m) : model(m) {
    // Rounds down to a multiple of 8, so 10003 becomes 10000, and anything under 4096 is raised to
    // 4096.
    size_t bytes = clauseSpaceBytes / 8 * 8;
    if (bytes < 4096) bytes = 4096;
    void* block = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    // Page-aligned, so the first header does not straddle a 64-byte line.
    spaceBlock = spaceBegin = committedEnd = static_cast<char*>(block);
    spaceEnd = spaceBegin + bytes;
    // Small spaces (tests) keep a quarter as reserve.
    size_t reserve = bytes / 4 < clauseReserve ? bytes / 4 : clauseReserve;
    // A space of 1 MiB keeps 262144 bytes and has its limit at 786432. From 4194336 bytes on, the
    // full clauseReserve is kept.
    spaceLimit = spaceEnd - reserve;
    if (!commitUpTo(spaceBegin + std::min(bytes, firstCommit))) {
        // The destructor does not run when a constructor throws, so the mapping has to be released
        // here.
        munmap(spaceBlock, bytes);
        throw std::bad_alloc();
    }
    freePos = lemmaSpaceBegin = spaceBegin;
    reset(static_cast<int>(n));
}

ClauseDataBase::~ClauseDataBase() {
    releaseWatchLists();
    munmap(spaceBlock, static_cast<size_t>(spaceEnd - spaceBegin));
}

// The result of realloc is stored only after the null test, so the old array is still owned by the
// list when this throws. Capacity goes 0, 4, 8, 16.
void WatchList::grow() {
    int32_t cap = capacity == 0 ? 4 : capacity * 2;
    void* p = std::realloc(data, static_cast<size_t>(cap) * sizeof(ClauseObject*));
    if (p == nullptr) throw std::bad_alloc();
    data = static_cast<ClauseObject**>(p);
    capacity = cap;
}

void ClauseDataBase::releaseWatchLists() {
    // Runs to watchesMade and not to watches.size, because lists past the current count can still
    // own storage.
    for (int32_t i = 0; i < watchesMade; ++i) watches.data[i].release();
}

void ClauseDataBase::setWatchListCount(int32_t n) {
    // Lists past the count keep their storage (empty) for a later, larger problem.
    watches.grow(n);
    // Only slots that never held a list are initialised; overwriting an older one would leak its
    // storage. Going from 22 lists to 10 and then to 26 initialises just 22 to 25.
    for (int32_t i = watchesMade; i < n; ++i) watches.data[i] = WatchList{};
    if (n > watchesMade) watchesMade = n;
    watches.size = n;
}

// Keeps everything from spaceBegin to committedEnd readable and writable. False means that needed
// lies past spaceEnd or that the system refused even the smallest step; committedEnd is then
// unchanged.
bool ClauseDataBase::commitUpTo(char* needed) {
    if (needed <= committedEnd) return true;
    if (needed > spaceEnd) return false;
    // Doubling keeps the steps few; a step the system refuses is tried again smaller, down to
    // what is needed.
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // mprotect needs a page-aligned start, so each new end is rounded up to a page. The one
    // unaligned end possible is spaceEnd, and from there the two tests above return before
    // mprotect is reached.
    auto pageUp = [&](char* p) {
        auto a = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
        return std::min(reinterpret_cast<char*>(a), spaceEnd);
    };
    char* least = pageUp(needed);
    char* target = pageUp(std::max(needed, committedEnd + (committedEnd - spaceBegin)));
    for (;;) {
        if (mprotect(committedEnd, static_cast<size_t>(target - committedEnd), PROT_READ | PROT_WRITE) == 0) {
            committedEnd = target;
            return true;
        }
        if (target <= least) return false;
        // Halves the refused step. With 4 MiB in use, the ends tried are 8, 6 and 5 MiB and so on,
        // never below least, where a refusal ends the loop.
        target = std::max(least, pageUp(committedEnd + (target - committedEnd) / 2));
    }
}

// Drops all clauses and any pending literals without giving memory back: the committed range stays
// usable and its old bytes are simply written over. The watch flags in model.values are not
// touched here.
void ClauseDataBase::reset(int n) {
    numVars = static_cast<uint32_t>(n);
    numLits = 2 * n + 2;
    freePos = lemmaSpaceBegin = spaceBegin;
    pendingCount = 0;
    inputClauses.clear();
    lemmas.clear();
    // The lists keep their storage: a solver answering many requests reuses it.
    for (int32_t i = 0; i < watchesMade; ++i) watches.data[i].size = 0;
    setWatchListCount(numLits);
}

void ClauseDataBase::addNewVars(int k) {
    if (k <= 0) return;
    setWatchListCount(watches.size + 2 * k);
    numLits += 2 * k;
    numVars += static_cast<uint32_t>(k);
}

// Writes the literal straight to its final place behind the header that addNewClause fills in
// later, so finishing a clause copies nothing. freePos must therefore not change while literals
// are pending.
void ClauseDataBase::addPendingLit(Lit l) {
    char* slot = freePos + sizeof(ClauseObject) + sizeof(Lit) * pendingCount;
    // The bound is the committed end and not spaceLimit, so a clause begun below the limit may run
    // on into the reserve.
    if (slot + sizeof(Lit) > committedEnd && !commitUpTo(slot + sizeof(Lit)))
        support::fatalRaw("Clause space exhausted: a clause of " + std::to_string(pendingCount + 1) +
                          " literals does not fit in the clause store");
    reinterpret_cast<Lit*>(freePos + sizeof(ClauseObject))[pendingCount++] = l;
}

char* ClauseDataBase::nextPlacement(char* afterLast) {
    auto p = reinterpret_cast<uintptr_t>(afterLast);
    // A header never straddles a 64-byte line; 8-byte alignment keeps the reason encoding free.
    // The header and three literals of a clause lie in one 64-byte line, so visiting a short
    // clause touches one line; the 4-byte alignment keeps the reason encoding free.
    p = (p + 3) & ~static_cast<uintptr_t>(3);
    if (p % 64 > 40) p = (p + 63) & ~static_cast<uintptr_t>(63);
    return reinterpret_cast<char*>(p);
}

// The first two literals are the watched ones, so a clause needs at least two. Each list is
// indexed by the watched literal itself, unlike the binary lists, which use the negation. The flag
// is or-ed in to leave the other bits of the value alone.
void ClauseDataBase::link(ClauseObject* c) {
    Lit* L = c->lits();
    watches[L[0]].push(c);
    model.values[L[0]] |= watchFlag;
    watches[L[1]].push(c);
    model.values[L[1]] |= watchFlag;
}

// Turns the pending literals into a clause. A null result does not mean failure: the clause is
// already stored and watched, but freePos has passed spaceLimit, so the caller must make room and
// must not add the clause again.
ClauseObject* ClauseDataBase::addNewClause(uint32_t usage, bool isInput, uint32_t id) {
    auto* c = reinterpret_cast<ClauseObject*>(freePos);
    c->id = id;
    c->usage = usage;
    // Must be set before the literals are forgotten below, as pendingCount is the only record of
    // the length.
    c->size = static_cast<int32_t>(pendingCount);
    link(c);
    (isInput ? inputClauses : lemmas).push(c);
    freePos = nextPlacement(freePos + sizeof(ClauseObject) + sizeof(Lit) * pendingCount);
    pendingCount = 0;
    // The room above the limit is kept usable ahead of the next clause; where the system gives
    // no more, the limit comes down to what it gave.
    if (freePos + clauseReserve > committedEnd && !commitUpTo(std::min(freePos + clauseReserve, spaceEnd)))
        spaceLimit = std::min(spaceLimit, committedEnd - std::min<size_t>(clauseReserve, (committedEnd - spaceBegin) / 4));
    // Past the limit the caller cleans up; a clause written meanwhile is bound-checked.
    return freePos > spaceLimit ? nullptr : c;
}

// Empties the lists but leaves the watch flags set, so a set flag does not prove that a list has
// entries.
void ClauseDataBase::flushWatchLists() {
    for (int32_t i = 0; i < watches.size; ++i) watches[i].size = 0;
}

void ClauseDataBase::watchClause(ClauseObject* c) { link(c); }

void ClauseDataBase::shiftClause(ClauseObject* to, ClauseObject* from) {
    // The destination may overlap the source's header, so the header is read first.
    int32_t size = from->size;
    uint32_t usage = from->usage, id = from->id;
    // The size may be negative; its absolute value is the number of literals, and the sign is
    // carried over unchanged.
    int n = size < 0 ? -size : size;
    std::memmove(to->lits(), from->lits(), sizeof(Lit) * static_cast<size_t>(n));
    to->size = size;
    to->usage = usage;
    to->id = id;
}

// Slides the remaining clauses down over the deleted ones and watches each again. The watch lists
// must be flushed beforehand, or they would keep old pointers and gain duplicates. No literals may
// be pending, since freePos moves without them. Pointers to moved clauses held elsewhere are stale
// afterwards.
void ClauseDataBase::compactClauseSpace() {
    char* d = spaceBegin;
    auto compact = [&](vec<ClauseObject*>& list) {
        // Writing in place works because kept never passes i. Likewise d must not pass the clause
        // being read, which needs each list in address order and the input clauses below the
        // lemmas.
        int32_t kept = 0;
        for (int32_t i = 0; i < list.size; ++i) {
            ClauseObject* c = list[i];
            if (c->isDeleted()) continue;
            auto* to = reinterpret_cast<ClauseObject*>(d);
            if (to != c) shiftClause(to, c);
            list[kept++] = to;
            watchClause(to);
            d = nextPlacement(d + sizeof(ClauseObject) + sizeof(Lit) * static_cast<size_t>(to->size));
        }
        list.shrinkTo(kept);
    };
    compact(inputClauses);
    lemmaSpaceBegin = d;
    compact(lemmas);
    freePos = d;
}

// Measured against spaceLimit and not spaceEnd, so the result exceeds 100 once a clause has run
// into the reserve.
double ClauseDataBase::percMemoryUsed() const {
    return 100.0 * static_cast<double>(freePos - spaceBegin) / static_cast<double>(spaceLimit - spaceBegin);
}

// Deleted clauses are checked as well, hence numLits() here and not the raw size.
bool ClauseDataBase::areAllLiteralsInRangeInClauseDataBase() const {
    for (const vec<ClauseObject*>* list : {&inputClauses, &lemmas})
        for (ClauseObject* c : *list)
            for (int i = 0; i < c->numLits(); ++i) {
                unsigned v = litVar(c->lits()[i]);
                if (v < 1 || v > numVars) {
                    std::cout << "Literal out of range in clause ";
                    model.printClause(c->lits(), c->numLits(), c->id, c->isDeleted());
                    return false;
                }
            }
    return true;
}

bool ClauseDataBase::isEverythingNPropagated() const {
    for (const vec<ClauseObject*>* list : {&inputClauses, &lemmas})
        for (ClauseObject* c : *list) {
            if (c->isDeleted()) continue;
            const Lit* L = c->lits();
            int nFalse = 0;
            bool hasTrue = false;
            for (int i = 0; i < c->size; ++i) {
                if (model.isTrue(L[i])) hasTrue = true;
                if (model.isFalse(L[i])) ++nFalse;
            }
            // With no true literal and at most one that is not false, the clause is a conflict or
            // should have forced its last literal. Of 4 literals, 3 false ones are reported and 2
            // are not.
            if (!hasTrue && nFalse >= c->size - 1) {
                std::cout << "Clause not propagated: ";
                model.printClause(L, c->size, c->id, false);
                return false;
            }
        }
    return true;
}

// ---- BinClauses --------------------------------------------------------------------------------

namespace {
// A list holding only the terminator, so that callers can walk the result of getFirstBinImpliedLit
// without a null test.
const Lit noImpliedLits[1] = {0};
}

BinClauses::BinClauses(unsigned n, Model& m) : model(m) { reset(static_cast<int>(n)); }

BinClauses::~BinClauses() { freeLists(); }

void BinClauses::freeLists() {
    // Clearing the pointer makes a second call harmless, as free accepts null.
    for (int32_t i = 0; i < lists.size; ++i) { std::free(lists[i]); lists[i] = nullptr; }
}

void BinClauses::reset(int n) {
    // Must come before lists.clear(), while the pointers to the blocks are still there.
    freeLists();
    numVars = static_cast<uint32_t>(n);
    numLits = 2 * n + 2;
    lists.clear();
    lists.growTo(numLits, nullptr);
    numClauses = 0;
}

void BinClauses::addNewVars(int k) {
    if (k <= 0) return;
    lists.growTo(lists.size + 2 * k, nullptr);
    numLits += 2 * k;
    numVars += static_cast<uint32_t>(k);
}

// Appends to a zero-terminated array that doubles when full. Growing frees the old block, so a
// pointer obtained earlier from getFirstBinImpliedLit may dangle after an insertion.
void BinClauses::insertInLitList(LLStruct** list, Lit l) {
    LLStruct* s = *list;
    if (s == nullptr) {
        s = static_cast<LLStruct*>(std::malloc(64));
        if (s == nullptr) throw std::bad_alloc();
        s->log2Bytes = 6;
        // lastSlot is the last index open to a literal, with one more slot behind it for the
        // terminator. It goes 11, 27, 59 as the block goes 64, 128, 256 bytes.
        s->lastSlot = 11;
        s->lastIndex = -1;
        *list = s;
    } else if (s->lastIndex == s->lastSlot) {
        auto* bigger = static_cast<LLStruct*>(std::malloc(size_t{1} << (s->log2Bytes + 1)));
        if (bigger == nullptr) throw std::bad_alloc();
        bigger->log2Bytes = s->log2Bytes + 1;
        bigger->lastSlot = 2 * s->lastSlot + 5;
        bigger->lastIndex = s->lastIndex;
        std::memcpy(bigger->lits(), s->lits(), sizeof(Lit) * static_cast<size_t>(s->lastIndex + 1));
        std::free(s);
        s = bigger;
        *list = s;
    }
    s->lits()[++s->lastIndex] = l;
    // The copy above leaves the old terminator behind, so it is written anew after each insertion.
    s->lits()[s->lastIndex + 1] = 0;
}

bool BinClauses::isAlreadyPresent(Lit a, Lit b) const {
    // Every clause is in the lists of both its literals' negations: the shorter one is searched,
    // so a literal in very many clauses does not make each new clause of it cost them all.
    auto length = [&](Lit l) {
        const LLStruct* s = (model.values.data[l] & binFlag) ? lists.data[l] : nullptr;
        return s ? s->lastIndex + 1 : 0;
    };
    // Swapping is allowed because the clause is symmetric: b in the list of not-a and a in the
    // list of not-b say the same thing.
    if (length(negLit(b)) < length(negLit(a))) std::swap(a, b);
    for (const Lit* p = getFirstBinImpliedLit(negLit(a)); *p != 0; ++p)
        if (*p == b) return true;
    return false;
}

// Returns false, storing nothing, for a clause that holds a literal and its negation or is already
// present.
bool BinClauses::insertClause(Lit a, Lit b) {
    if (a == negLit(b) || isAlreadyPresent(a, b)) return false;
    // When a becomes false, b must be true, so b is filed under the negation of a, and the other
    // way round.
    insertInLitList(&lists[negLit(a)], b);
    insertInLitList(&lists[negLit(b)], a);
    model.values[negLit(a)] |= binFlag;
    model.values[negLit(b)] |= binFlag;
    ++numClauses;
    return true;
}

const Lit* BinClauses::getFirstBinImpliedLit(Lit l) const {
    if ((model.values.data[l] & binFlag) == 0 || lists.data[l] == nullptr) return noImpliedLits;
    return lists.data[l]->lits();
}

// ---- MaxHeap -----------------------------------------------------------------------------------

MaxHeap::MaxHeap(unsigned n, vec<double>& acts, const vec<int64_t>& w, const bool& any)
    : activities(acts), weights(w), anyWeight(any) {
    reset(n);
}

// The heap is 1-based, which leaves position 0 free to mean "not in the heap". The activities must
// already cover variables 1 to n, since each insertion reads them.
void MaxHeap::reset(unsigned n) {
    numVars = static_cast<int32_t>(n);
    nodes.clear();
    nodes.growTo(numVars + 2, HeapNode{0, 0.0});
    position.clear();
    position.growTo(numVars + 2, 0);
    heapSize = 0;
    for (unsigned v = n; v >= 1; --v) insertOrUpdate(v);
}

void MaxHeap::addNewVar() {
    ++numVars;
    nodes.growTo(numVars + 2, HeapNode{0, 0.0});
    position.growTo(numVars + 2, 0);
    insertOrUpdate(static_cast<unsigned>(numVars));
}

void MaxHeap::addNewVars(int k) {
    if (k <= 0) return;
    int32_t first = numVars + 1;
    numVars += k;
    nodes.growTo(numVars + 2, HeapNode{0, 0.0});
    position.growTo(numVars + 2, 0);
    for (int32_t v = numVars; v >= first; --v) insertOrUpdate(static_cast<unsigned>(v));
}

// Holds the node aside and shifts smaller parents down into the gap, writing the node once at the
// end. Each shift also updates position, which must match nodes at all times.
void MaxHeap::moveUp(unsigned i) {
    HeapNode node = nodes[static_cast<int32_t>(i)];
    while (i > 1) {
        unsigned parent = i / 2;
        HeapNode& p = nodes[static_cast<int32_t>(parent)];
        if (!nodeIsGreater(node, p)) break;
        nodes[static_cast<int32_t>(i)] = p;
        position[static_cast<int32_t>(p.var)] = static_cast<int32_t>(i);
        i = parent;
    }
    nodes[static_cast<int32_t>(i)] = node;
    position[static_cast<int32_t>(node.var)] = static_cast<int32_t>(i);
}

void MaxHeap::moveDown(unsigned i) {
    HeapNode node = nodes[static_cast<int32_t>(i)];
    for (;;) {
        unsigned child = 2 * i;
        if (child > heapSize) break;
        // The right child may not exist: with 6 nodes, node 3 has only child 6.
        if (child + 1 <= heapSize &&
            nodeIsGreater(nodes[static_cast<int32_t>(child + 1)], nodes[static_cast<int32_t>(child)]))
            ++child;
        if (!nodeIsGreater(nodes[static_cast<int32_t>(child)], node)) break;
        nodes[static_cast<int32_t>(i)] = nodes[static_cast<int32_t>(child)];
        position[static_cast<int32_t>(nodes[static_cast<int32_t>(i)].var)] = static_cast<int32_t>(i);
        i = child;
    }
    nodes[static_cast<int32_t>(i)] = node;
    position[static_cast<int32_t>(node.var)] = static_cast<int32_t>(i);
}

// Takes the key afresh from activities and moves the node only upwards. For a variable already in
// the heap, the activity must therefore not have fallen since its key was stored.
void MaxHeap::insertOrUpdate(unsigned v) {
    int32_t i = position[static_cast<int32_t>(v)];
    if (i == 0) {
        i = static_cast<int32_t>(++heapSize);
        nodes[i].var = v;
    }
    nodes[i].key = activities[static_cast<int32_t>(v)];
    moveUp(static_cast<unsigned>(i));
}

// Returns 0 on an empty heap, which is never a variable here.
unsigned MaxHeap::removeMax() {
    if (heapSize == 0) return 0;
    unsigned top = nodes[1].var;
    position[static_cast<int32_t>(top)] = 0;
    HeapNode last = nodes[static_cast<int32_t>(heapSize)];
    --heapSize;
    // If the removed node was the only one, moveDown must not run: it would write position[top]
    // again and mark the variable as still present.
    if (heapSize > 0) {
        nodes[1] = last;
        moveDown(1);
    }
    return top;
}

void MaxHeap::giveHighestPriority(unsigned v) {
    // Looks only at the root of the heap, so a root activity of 7.5 gives 8.5, whatever variables
    // outside the heap have.
    activities[static_cast<int32_t>(v)] = heapSize == 0 ? 1.0 : 1.0 + activities[static_cast<int32_t>(nodes[1].var)];
    insertOrUpdate(v);
}

// Changes only the key copies in the heap. The activities need the same scaling from the caller,
// or later insertions would mix two scales. With divisor 100 and smallest 0.01, a key of 5 becomes
// 0.05 and 0.5 becomes 0.
void MaxHeap::rescaleKeys(double divisor, double smallest) {
    for (unsigned i = 1; i <= heapSize; ++i) {
        double k = nodes[static_cast<int32_t>(i)].key / divisor;
        nodes[static_cast<int32_t>(i)].key = k < smallest ? 0.0 : k;
    }
}

// Prints in array order, which is sorted only along each path from the root.
void MaxHeap::print() const {
    for (unsigned i = 1; i <= heapSize; ++i) std::cout << nodes[static_cast<int32_t>(i)].var << ' ';
    std::cout << '\n';
}

}  // namespace sindral
