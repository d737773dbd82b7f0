#pragma once
// Reads a proof trace backwards from the empty clause and marks the input clauses (ids 1..n) that
// the refutation depends on.

#include "sindral/SATEngine/SATSolverBasics.hpp"

#include <string>
#include <unordered_set>

namespace sindral {

class TraceAnalyzer {
public:
    explicit TraceAnalyzer(unsigned n);

    // Computes the core from path + ".trc" and returns its size. An unreadable trace is a fatal
    // error.
    int processTrace(const std::string& path);

    bool isInCore(unsigned id) const { return id < static_cast<unsigned>(inCore.size) && inCore[static_cast<int32_t>(id)] != 0; }

    vec<uint8_t> inCore;
    int32_t      coreSize = 0;
    unsigned     numInputClauses = 0;

private:
    void processLine(const char* begin, const char* end, bool first);
    void addParent(unsigned p);

    bool                         currentNeeded = false;
    unsigned                     currentId = 0;
    bool                         finished = false;
    std::unordered_set<unsigned> pendingIds;
};

}  // namespace sindral
