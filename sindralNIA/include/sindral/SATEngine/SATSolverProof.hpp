#pragma once
// The proof-trace writer of the engine. Every input clause and theory lemma is written under an id
// as a leaf, every derived clause with the ids of its parents, in the line format
//     leaf:    id lit ... 0 0        derived: id * parent ... 0
// to <dir>/<base>.trc, and the leaves once more to <dir>/<base>.input. The directory is private to
// the writer (a new folder under /tmp, mode 0700) and removed with it; asked to keep its files,
// the writer moves them to a folder of their own that stays.

#include "sindral/SATEngine/SATSolverBasics.hpp"

#include "support/TempFile.hpp"

#include <cstdio>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace sindral {

// Ids of the stored binary clauses, by the smaller literal of each.
class IdsHash {
public:
    void reset     (int numLits) { lists.assign(static_cast<size_t>(numLits), {}); }
    void addNewVar ()            { lists.emplace_back(); lists.emplace_back(); }
    void add       (Lit a, Lit b, int id);
    int  binClauseId(Lit a, Lit b) const;   // 0 (with a message) when the pair is not stored.

private:
    std::vector<std::vector<std::pair<Lit, int>>> lists;
};

class CoresInfo {
public:
    CoresInfo(int nVars, const std::string& base);
    ~CoresInfo();
    CoresInfo(const CoresInfo&) = delete;
    CoresInfo& operator=(const CoresInfo&) = delete;

    void reset(int nVars);                  // New problem: ids from 1, files truncated.
    void addNewVar();

    void writeInputClause   (unsigned id);  // `literals` as a leaf.
    void writeParentsToTrace(unsigned id);  // `parents` as a derived clause.
    void addNewParent (unsigned id);
    void addNewLiteral(Lit l);
    void flush();
    void closeFiles();

    // Where the files of this writer are: <directory>/<base>.
    std::string tracePath()     const { return directory.path() + "/" + baseName; }

    vec<int32_t>           unitClauseId;
    IdsHash                binaryClauseIds;
    int32_t                varCount = 0;
    std::vector<unsigned>  parents;
    std::vector<Lit>       literals;
    int32_t                lastClauseId = 0;
    std::FILE*             traceFile = nullptr;
    std::FILE*             inputFile = nullptr;
    std::string            baseName;

private:
    void openFiles(bool second);
    // The process number in the name tells whose folder it is.
    support::TempDir directory{"sindral-trace-" + std::to_string(::getpid()) + "-"};
};

}  // namespace sindral
