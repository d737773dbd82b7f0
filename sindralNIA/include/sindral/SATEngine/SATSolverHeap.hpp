#pragma once
// The decision heap: unassigned variables ordered by activity, weight variables first.

#include "sindral/SATEngine/SATSolverBasics.hpp"

namespace sindral {

class MaxHeap {
public:
    struct HeapNode {
        uint32_t var;
        double   key;
    };

    // weights: the engine's per-variable weights (a variable is a weight variable when its entry
    // exists and is not 0); anyWeight: false while no entry is set, which spares the comparisons
    // the look-ups.
    MaxHeap(unsigned n, vec<double>& activities, const vec<int64_t>& weights, const bool& anyWeight);

    void     reset              (unsigned n);   // Empty, then insert n, n - 1, ..., 1.
    void     addNewVar          ();
    void     addNewVars         (int k);
    void     insertOrUpdate     (unsigned v);   // Key := activity of v, moved up.
    unsigned removeMax          ();             // 0 when empty.
    void     giveHighestPriority(unsigned v);
    bool     contains           (unsigned v) const { return position.data[v] != 0; }
    unsigned size               () const { return heapSize; }
    void     print              () const;
    // Divides every key by divisor (keys below smallest become 0), as the activities are scaled.
    void     rescaleKeys        (double divisor, double smallest);

    bool nodeIsGreater(const HeapNode& a, const HeapNode& b) const {
        if (anyWeight) {
            bool wa = isWeightVar(a.var), wb = isWeightVar(b.var);
            if (wa != wb) return wa;
        }
        return a.key > b.key || (a.key == b.key && a.var > b.var);
    }

private:
    bool isWeightVar(unsigned v) const { return static_cast<int32_t>(v) < weights.size && weights.data[v] != 0; }
    void moveUp  (unsigned i);
    void moveDown(unsigned i);

    vec<HeapNode>      nodes;
    vec<int32_t>       position;
    unsigned           heapSize = 0;
    vec<double>&       activities;
    int32_t            numVars = 0;
    const vec<int64_t>& weights;
    const bool&         anyWeight;
};

}  // namespace sindral
