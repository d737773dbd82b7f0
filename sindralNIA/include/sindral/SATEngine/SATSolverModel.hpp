#pragma once
// The assignment of one engine (values, trail, per-variable records) and the scratch marks used by
// conflict analysis.

#include "sindral/SATEngine/SATSolverBasics.hpp"

#include <cstring>

namespace sindral {

// Record kept per variable; it survives unassignment, so `phase` is the saved phase.
struct VarInfo {
    Reason   reason   = noReason;
    uint32_t level    = 0;
    uint32_t trailPos = 0;
    uint8_t  phase    = 0;
};

// Value bits of a literal's byte: 3 unassigned, 1 true, 0 false; flag 4 "may have clauses in its
// watch list", flag 8 "has a binary-implication list".
inline constexpr uint8_t valTrue = 1, valFalse = 0, valUndef = 3;
inline constexpr uint8_t watchFlag = 4, binFlag = 8;

class Model {
public:
    uint32_t     numVars = 0;
    int32_t      numLits = 0;
    vec<Lit>     trail;                 // Assigned literals; the marker 0 opens each level above 0.
    int32_t      last2Propagated = -1;  // Last trail index whose binary implications are done.
    int32_t      lastNPropagated = -1;  // Last trail index whose long-clause watches are done.
    vec<VarInfo> varInfo;
    vec<uint8_t> values;                // One byte per literal; a variable's two bytes form a pair.
    Lit          markerLit = 0;
    uint32_t     decisionLevel = 0;

    explicit Model(unsigned n = 1) { reset(n); }

    // Sizing:
    void reset     (unsigned n);        // n unassigned variables, empty trail, level 0.
    void addNewVar ();                  // One more unassigned variable with a fresh record.
    void addNewVars(int k);

    // Values, one byte load each:
    uint8_t value  (Lit l) const { return values.data[l] & 3; }
    bool    isTrue (Lit l) const { return (values.data[l] & 3) == valTrue; }
    bool    isFalse(Lit l) const { return (values.data[l] & 3) == valFalse; }
    bool    isUndef(Lit l) const { return (values.data[l] & 3) == valUndef; }
    bool    isAssigned(unsigned v) const { return (values.data[2 * v] & 3) != valUndef; }

    // Assignment of the pair of a variable in one 16-bit operation (flags kept).
    void assignTrue(Lit l) {
        uint16_t pair;
        std::memcpy(&pair, values.data + (l & ~1), 2);
        pair &= (l & 1) ? maskPositive() : maskNegative();
        std::memcpy(values.data + (l & ~1), &pair, 2);
    }
    void unassign(unsigned v) {
        uint16_t pair;
        std::memcpy(&pair, values.data + 2 * v, 2);
        pair |= 0x0303;
        std::memcpy(values.data + 2 * v, &pair, 2);
    }

    // Debugging printers (standard output).
    void print() const;
    void printLit(Lit l) const;
    void printClause(const Lit* lits, int size, unsigned id, bool deleted) const;

private:
    // The negative literal's byte comes first in memory; these masks set the chosen literal's
    // value bits to 1 and the other's to 0 on either byte order.
    static uint16_t maskPositive() { uint8_t m[2] = {0xFC, 0xFD}; uint16_t r; std::memcpy(&r, m, 2); return r; }
    static uint16_t maskNegative() { uint8_t m[2] = {0xFD, 0xFC}; uint16_t r; std::memcpy(&r, m, 2); return r; }
    void writeFreshPair(unsigned v) { values.data[2 * v] = valUndef; values.data[2 * v + 1] = valUndef; }
};

class VarMarks {
public:
    vec<uint8_t> marks;
    uint32_t     numVars = 0;

    explicit VarMarks(unsigned n = 1) { reset(n); }
    void reset     (unsigned n);
    void addNewVar ()       { marks.push(0); ++numVars; }
    void addNewVars(int k)  { if (k > 0) { marks.growTo(marks.size + k, 0); numVars += static_cast<uint32_t>(k); } }

    bool isMarked(unsigned v) const { return marks.data[v] != 0; }
    void mark    (unsigned v)       { marks.data[v] = 1; }
    void unmark  (unsigned v)       { marks.data[v] = 0; }
};

}  // namespace sindral
