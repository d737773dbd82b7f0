#pragma once
// The two clause stores of the engine: long clauses (three or more literals) in one preallocated
// arena with intrusive watch lists, and binary clauses as per-literal implication lists.

#include "sindral/SATEngine/SATSolverModel.hpp"

#include <cstddef>
#include <cstdlib>

namespace sindral {

// One stored clause, living inside the clause space; its literals follow the 12-byte header, so a
// clause of three literals takes 24 bytes and a visit usually touches one cache line.
struct ClauseObject {
    int32_t       size;        // Number of literals; negative when deleted.
    uint32_t      usage;       // Uses in conflict analysis; 0xFFFFFFFF for input clauses.
    uint32_t      id;          // Proof-trace id; 0 outside proof mode.

    Lit*       lits()       { return reinterpret_cast<Lit*>(this + 1); }
    const Lit* lits() const { return reinterpret_cast<const Lit*>(this + 1); }
    int        numLits() const { return size < 0 ? -size : size; }
    bool       isDeleted() const { return size < 0; }
    void       markDeleted() { if (size > 0) size = -size; }
};
static_assert(sizeof(ClauseObject) == 12 && alignof(ClauseObject) == 4, "clause header must take 12 bytes");

// The clauses watching one literal. The list's head is its last entry: a clause joins a list at its
// head, and propagation visits the list from the head down, so the lists are visited in the order
// of the most recent arrival first while the walk reads consecutive words.
struct WatchList {
    ClauseObject** data     = nullptr;
    int32_t        size     = 0;
    int32_t        capacity = 0;

    void push(ClauseObject* c) {
        if (size == capacity) grow();
        data[size++] = c;
    }
    void grow();
    void release() { std::free(data); data = nullptr; size = capacity = 0; }
};

inline constexpr uint32_t inputUsage = 0xFFFFFFFFu;

// A clause record with room for two literals, kept outside the arena (conflicting binary clause,
// false input unit, binary reason presented as a clause).
struct SmallClause {
    ClauseObject header{};
    Lit          lits[2]{};
    ClauseObject* clause() { return &header; }
};

class ClauseDataBase {
public:
    ClauseDataBase(unsigned numVars, size_t clauseSpaceBytes, Model& model);
    ~ClauseDataBase();
    ClauseDataBase(const ClauseDataBase&) = delete;
    ClauseDataBase& operator=(const ClauseDataBase&) = delete;

    // Sizing:
    void reset     (int n);                      // Empties the store; n variables.
    void addNewVar ()       { addNewVars(1); }
    void addNewVars(int k);

    // Writing a clause: pending literals first, then addNewClause.
    void          addPendingLit(Lit l);           // Bound-checked; a clause that cannot fit is a fatal error.
    void          clearPending () { pendingCount = 0; }
    uint32_t      pending      () const { return pendingCount; }
    ClauseObject* addNewClause (uint32_t usage, bool isInput, uint32_t id);  // Null once past the limit.
    void          initLemmaSpace() { lemmaSpaceBegin = freePos; }

    // Watches and compaction:
    void flushWatchLists   ();                    // Every list empty; flags stay (propagation clears them).
    void watchClause       (ClauseObject* c);     // Heads of the lists of its two first literals, flags set.
    void shiftClause       (ClauseObject* to, ClauseObject* from);
    void compactClauseSpace();                    // Drops deleted clauses, rewatches survivors.

    // Queries:
    double percMemoryUsed() const;
    bool   areAllLiteralsInRangeInClauseDataBase() const;
    bool   isEverythingNPropagated() const;

    uint32_t            numVars = 0;
    int32_t             numLits = 0;
    char*               freePos = nullptr;
    uint32_t            pendingCount = 0;
    vec<WatchList>      watches;                // One list per literal.
    int32_t             watchesMade = 0;        // Lists initialised, in use or kept for reuse.
    char*               spaceBlock = nullptr;   // The reserved addresses; spaceBegin is their start.
    char*               spaceBegin = nullptr;
    char*               lemmaSpaceBegin = nullptr;
    char*               spaceLimit = nullptr;
    char*               committedEnd = nullptr; // Usable below it; the rest is only reserved.
    char*               spaceEnd = nullptr;
    vec<ClauseObject*>  inputClauses;
    vec<ClauseObject*>  lemmas;
    Model&              model;

    uint32_t numInputClauses() const { return static_cast<uint32_t>(inputClauses.size); }
    uint32_t numLemmas() const { return static_cast<uint32_t>(lemmas.size); }

private:
    bool commitUpTo(char* needed);  // Makes the space usable up to needed; false if the system refuses.

    static char* nextPlacement(char* afterLast);
    void         releaseWatchLists();
    void         setWatchListCount(int32_t n);
    void         link(ClauseObject* c);
};

class BinClauses {
public:
    // One list: a block of 2^log2Bytes bytes holding the literals from index 0, ended by a 0.
    struct LLStruct {
        int32_t log2Bytes;
        int32_t lastSlot;
        int32_t lastIndex;
        Lit*       lits()       { return reinterpret_cast<Lit*>(this + 1); }
        const Lit* lits() const { return reinterpret_cast<const Lit*>(this + 1); }
    };
    static_assert(sizeof(LLStruct) == 12, "list header must take 12 bytes");

    BinClauses(unsigned numVars, Model& model);
    ~BinClauses();
    BinClauses(const BinClauses&) = delete;
    BinClauses& operator=(const BinClauses&) = delete;

    void reset     (int n);
    void addNewVar ()       { lists.push(nullptr); lists.push(nullptr); numLits += 2; ++numVars; }
    void addNewVars(int k);

    bool       insertClause       (Lit a, Lit b);  // False when stored already or a = -b.
    void       insertInLitList    (LLStruct** list, Lit l);
    const Lit* getFirstBinImpliedLit(Lit l) const; // Literals implied by l, ended by 0.
    bool       isAlreadyPresent   (Lit a, Lit b) const;

    uint32_t       numVars = 0;
    int32_t        numLits = 0;
    Model&         model;
    vec<LLStruct*> lists;
    int32_t        numClauses = 0;

private:
    void freeLists();
};

}  // namespace sindral
