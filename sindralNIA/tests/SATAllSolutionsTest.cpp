// All-solutions mode of the SAT engine: the models projected on chosen variables, read back as
// cubes, must be exactly the projections of the satisfying assignments found by brute force.

#include "SATTestSupport.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace sindral;
using namespace sattest;

namespace {

// Both tests share this figure; the formulas here have at most 9 variables.
constexpr size_t smallSpace = 1 << 20;

using Projection = std::vector<int>;   // +v / -v for each chosen variable, in increasing order.

// Runs the engine in all-solutions mode; returns its cubes.
std::vector<std::vector<Lit>> enumerate(int vars, const Cnf& cnf, const std::vector<unsigned>& chosen) {
    SATSolver s(smallSpace);
    s.reset(1);
    s.addNewVars(vars - 1);
    s.setAllSATOn(chosen);
    load(s, vars, cnf);
    // solve returns true with or without a model, and the engine ends up unsatisfiable either way.
    // Whether the formula had a model therefore shows in the cubes alone.
    EXPECT_TRUE(s.solve(1, 0));
    EXPECT_TRUE(s.isUnsatisfiable()) << "the search ends when every model is blocked";
    std::vector<std::vector<Lit>> cubes;
    s.obtainModelsAsDNF(cubes);
    return cubes;
}

// The projections a list of cubes stands for: a chosen variable a cube leaves open takes both values.
std::set<Projection> expand(const std::vector<std::vector<Lit>>& cubes, const std::vector<unsigned>& chosen) {
    std::set<Projection> out;
    for (const auto& cube : cubes) {
        // Starts from one empty projection, not from none: each chosen variable extends what is
        // there, so an empty list would stay empty. With chosen {1, 2}, the cube holding just 1
        // grows to {1}, then to {1, -2} and {1, 2}; an empty cube gives all four.
        std::vector<Projection> partial{{}};
        for (unsigned v : chosen) {
            int fixed = 0;
            for (Lit l : cube)
                if (litVar(l) == v) fixed = litSign(l) ? 1 : -1;
            std::vector<Projection> next;
            for (const Projection& p : partial)
                for (int sign : {-1, 1})
                    if (fixed == 0 || fixed == sign) {
                        Projection q = p;
                        q.push_back(sign * static_cast<int>(v));
                        next.push_back(q);
                    }
            partial = next;
        }
        // The set merges projections that several cubes cover, so overlapping cubes pass
        // unnoticed.
        out.insert(partial.begin(), partial.end());
    }
    return out;
}

std::set<Projection> bruteForce(int vars, const Cnf& cnf, const std::vector<unsigned>& chosen) {
    std::set<Projection> out;
    // Bit v - 1 of a is the value of variable v: a = 5 with chosen {1, 2} gives {1, -2}.
    for (uint64_t a = 0; a < (uint64_t{1} << vars); ++a) {
        if (!satisfies(cnf, a)) continue;
        Projection p;
        for (unsigned v : chosen) p.push_back(((a >> (v - 1)) & 1) ? static_cast<int>(v) : -static_cast<int>(v));
        out.insert(p);
    }
    return out;
}

TEST(SATAllSolutions, ProjectedModelsAreExactlyThoseOfBruteForce) {
    std::mt19937 rng(25112);
    for (int i = 0; i < 300; ++i) {
        int vars = 2 + static_cast<int>(rng() % 8);
        Cnf cnf = randomCnf(rng, vars, static_cast<int>(rng() % (2 * vars + 1)), 1, 3);
        std::vector<unsigned> chosen;
        // Increasing order matters: both sides build their vectors in the order of chosen, and the
        // sets compare them element by element. The choice may come out empty.
        for (unsigned v = 1; v <= static_cast<unsigned>(vars); ++v)
            if (rng() % 3 != 0) chosen.push_back(v);
        auto cubes = enumerate(vars, cnf, chosen);
        // expand skips literals of variables outside the choice, so they have to be looked for
        // here.
        for (const auto& cube : cubes)
            for (Lit l : cube)
                EXPECT_TRUE(std::find(chosen.begin(), chosen.end(), litVar(l)) != chosen.end()) << "case " << i << ": a variable not chosen in a cube";
        EXPECT_EQ(expand(cubes, chosen), bruteForce(vars, cnf, chosen)) << "case " << i;
    }
}

TEST(SATAllSolutions, BorderCases) {
    struct Case { const char* name; int vars; Cnf cnf; std::vector<unsigned> chosen; std::vector<std::vector<Lit>> cubes; };
    const Case cases[] = {
        {"no variable chosen: one empty cube", 3, {{1, 2}}, {}, {{}}},
        {"no model: no cube", 2, {{1}, {-1}}, {1, 2}, {}},
        {"no model found in the search: no cube", 3, {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}}, {1}, {}},
        {"models differing outside the choice count once", 3, {{1}, {2, 3}}, {1}, {{mkLit(1, true)}}},
        {"chosen variables fixed at level 0", 4, {{1}, {-2}, {3, 4}}, {1, 2}, {{mkLit(1, true), mkLit(2, false)}}},
        {"every assignment of the choice", 2, {{1, -1}}, {1, 2}, {{}}},
    };
    // Compares the cubes themselves, order included, where the random test compares what they
    // expand to. One empty cube (every projection) thus differs from no cube (no model), and the
    // tautology must come back as one cube, not four.
    for (const Case& c : cases) EXPECT_EQ(enumerate(c.vars, c.cnf, c.chosen), c.cubes) << c.name;
}

}  // namespace
