// The search of the SAT engine pinned on fixed formulas: work on the engine's speed must leave
// every decision, conflict, propagation and learned clause as it is. The figures below were
// recorded from the engine; a change in any of them means the search itself changed.

#include "SATTestSupport.hpp"
#include "suite/FixedRandom.hpp"

#include <gtest/gtest.h>

#include <cstdint>

using namespace sindral;
using namespace sattest;

namespace {

// Random 3-SAT, the same on every platform.
Cnf random3Sat(uint64_t seed, int vars, int clauses) {
    suite::FixedRandom rng(seed);
    auto next = [&rng]() { return rng.next(); };
    Cnf cnf;
    for (int i = 0; i < clauses; ++i) {
        Clause c;
        while (c.size() < 3) {
            int v = static_cast<int>(next() % static_cast<uint64_t>(vars)) + 1;
            bool used = false;
            for (int x : c) used |= x == v || x == -v;
            if (!used) c.push_back((next() & 1) != 0 ? v : -v);
        }
        cnf.push_back(c);
    }
    return cnf;
}

uint64_t mix(uint64_t h, uint64_t x) { return (h ^ x) * 0x100000001B3ull; }

// What the search did: its counters, the clauses it learned (long lemmas in store order with their
// literals in stored order, and the binary clauses), and the trail it ended with.
struct SearchPrint {
    int      status;
    uint64_t decisions, conflicts, unitProps, restarts, cleanups;
    uint64_t lemmas, binaryClauses, lemmaHash, trailHash;
    bool operator==(const SearchPrint&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SearchPrint& p) {
    return out << "{" << p.status << ", " << p.decisions << ", " << p.conflicts << ", " << p.unitProps << ", "
               << p.restarts << ", " << p.cleanups << ", " << p.lemmas << ", " << p.binaryClauses << ", "
               << p.lemmaHash << "u, " << p.trailHash << "u}";
}

SearchPrint searchPrint(const SATSolver& s) {
    const Statistics& st = s.statistics();
    SearchPrint p{st.status, st.decisions, st.conflicts, st.unitProps, st.restarts, st.cleanups, 0, 0, 1469598103934665603ull,
                  1469598103934665603ull};
    const ClauseDataBase& store = s.clauseStore();
    p.lemmas = store.numLemmas();
    for (const ClauseObject* c : store.lemmas) {
        p.lemmaHash = mix(p.lemmaHash, static_cast<uint64_t>(c->size));
        for (int i = 0; i < c->numLits(); ++i) p.lemmaHash = mix(p.lemmaHash, static_cast<uint64_t>(c->lits()[i]));
    }
    p.binaryClauses = static_cast<uint64_t>(s.binaryStore().numClauses);
    for (Lit l = 2; l < static_cast<Lit>(2 * s.numVars() + 2); ++l)
        for (const Lit* q = s.binaryStore().getFirstBinImpliedLit(l); *q != 0; ++q)
            p.lemmaHash = mix(p.lemmaHash, static_cast<uint64_t>(l) << 32 | static_cast<uint32_t>(*q));
    for (Lit l : s.assignment().trail) p.trailHash = mix(p.trailHash, static_cast<uint64_t>(l));
    return p;
}

struct PinCase {
    const char* name;
    uint64_t    seed;
    int         vars;
    SearchPrint expected;
};

TEST(SATSearchPin, RandomThreeSatSearchesAreUnchanged) {
    const PinCase cases[] = {
        {"n100", 1, 100, {1, 227, 179, 5105, 1, 0, 177, 2, 12557586736762223110u, 16006716291464991843u}},
        {"n150", 2, 150, {0, 5200, 4505, 181027, 22, 0, 4456, 41, 12036319260670563072u, 16335918397280406315u}},
        {"n200-a", 3, 200, {1, 1937, 1577, 73954, 10, 0, 1576, 1, 3710903069675659266u, 6333304314920228843u}},
        {"n200-b", 4, 200, {1, 18765, 16154, 772726, 63, 1, 15529, 6, 14589285432418060802u, 11018922624985302963u}},
        {"n230", 5, 230, {0, 70854, 61936, 3161467, 190, 3, 30378, 62, 9617128141550332746u, 18351754361494541383u}},
    };
    for (const PinCase& k : cases) {
        SCOPED_TRACE(k.name);
        SATSolver s(1 << 24);
        load(s, k.vars, random3Sat(k.seed, k.vars, static_cast<int>(4.26 * k.vars)));
        ASSERT_TRUE(s.solve(7, 0));
        SearchPrint got = searchPrint(s);
        if (got.status == 1) {
            EXPECT_TRUE(modelSatisfies(s, random3Sat(k.seed, k.vars, static_cast<int>(4.26 * k.vars))));
        }
        EXPECT_EQ(got, k.expected) << "got " << got;
    }
}

}  // namespace
