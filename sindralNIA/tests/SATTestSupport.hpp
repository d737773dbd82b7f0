/*
 * Supplies formulas as lists of signed integers and the exhaustive answer that an engine's verdict
 * is measured against. A formula is generated here, tried against assignments held as bit
 * patterns, loaded into an engine literal by literal, and at the end compared with the engine's
 * own assignment. Variables count from 1, which leaves 0 free to end a clause on input.
 */
#pragma once
// Small CNF helpers for the SAT engine tests: random formulas, brute force, loading an engine.

#include "sindral/SATEngine/SATSolver.hpp"

#include <cstdint>
#include <random>
#include <vector>

namespace sattest {

using sindral::Lit;
using Clause = std::vector<int>;   // DIMACS style: +v / -v.
using Cnf = std::vector<Clause>;

inline Lit toLit(int d) { return sindral::mkLit(static_cast<unsigned>(d < 0 ? -d : d), d > 0); }

inline Cnf randomCnf(std::mt19937& rng, int vars, int clauses, int minLen, int maxLen) {
    Cnf cnf;
    for (int i = 0; i < clauses; ++i) {
        int len = std::uniform_int_distribution<int>(minLen, maxLen)(rng);
        // Variables in a clause are distinct, so a clause longer than vars could never be
        // completed and the loop below would not end.
        if (len > vars) len = vars;
        Clause c;
        while (static_cast<int>(c.size()) < len) {
            int v = std::uniform_int_distribution<int>(1, vars)(rng);
            bool used = false;
            for (int x : c) used |= (x == v || x == -v);
            if (!used) c.push_back(rng() & 1 ? v : -v);
        }
        cnf.push_back(c);
    }
    return cnf;
}

inline bool satisfies(const Cnf& cnf, uint64_t assignment) {
    for (const Clause& c : cnf) {
        bool sat = false;
        // Bit v - 1 holds variable v: for -3 the literal is true when bit 2 is 0.
        for (int d : c) sat |= (((assignment >> ((d < 0 ? -d : d) - 1)) & 1) != 0) == (d > 0);
        if (!sat) return false;
    }
    return true;
}

inline bool bruteForceSat(const Cnf& cnf, int vars) {
    for (uint64_t a = 0; a < (uint64_t{1} << vars); ++a)
        if (satisfies(cnf, a)) return true;
    return false;
}

// Feeds the clauses to a reset engine; returns the engine's status after the input.
inline void load(sindral::SATSolver& s, int vars, const Cnf& cnf) {
    // Adds only the missing variables: 2 when the engine has 1 and vars is 3.
    s.addNewVars(vars - static_cast<int>(s.numVars()));
    for (const Clause& c : cnf) {
        for (int d : c) s.addInputLiteral(toLit(d));
        s.addInputLiteral(0);
    }
    s.initAfterFormulaRead();
}

inline bool modelSatisfies(const sindral::SATSolver& s, const Cnf& cnf) {
    for (const Clause& c : cnf) {
        bool sat = false;
        for (int d : c) sat |= s.assignment().isTrue(toLit(d));
        if (!sat) return false;
    }
    return true;
}

inline Cnf pigeonHole(int holes) {
    int pigeons = holes + 1;
    // With 6 holes pigeon 0 has variables 1 to 6, and pigeon 6 ends at 6 * 6 + 5 + 1 = 42.
    auto var = [holes](int p, int h) { return p * holes + h + 1; };
    Cnf cnf;
    for (int p = 0; p < pigeons; ++p) {
        Clause c;
        for (int h = 0; h < holes; ++h) c.push_back(var(p, h));
        cnf.push_back(c);
    }
    for (int h = 0; h < holes; ++h)
        for (int p = 0; p < pigeons; ++p)
            for (int q = p + 1; q < pigeons; ++q) cnf.push_back({-var(p, h), -var(q, h)});
    return cnf;
}

}  // namespace sattest
