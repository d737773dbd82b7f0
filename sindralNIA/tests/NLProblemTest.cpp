// The choice of the case-split variables: monomial classification and comparisons, the decision
// of the split variables and the size-ordered solving on small cases, and on random monomial sets
// the result checked against the monomials themselves (every chain of splits multiplies back to
// its monomial) and against the same choice made by plain scans of the lists; the indexes of the
// solving against scans of the lists they stand for.

#include "NLProblemScan.hpp"
#include "TermStore.hpp"
#include "sindral/Nonlinear/MonomialIndex.hpp"
#include "sindral/Nonlinear/NLProblem.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

using namespace sindral;
using namespace sindral::nia;

namespace {

struct Store : test::TermStore {
    std::map<std::string, Term> names;
    Store() : TermStore(logic::QF_NIRA, {sort::Bool, sort::Int, sort::Real}) {
        // Created in this order, so x < y < z < w < r by id.
        for (const char* n : {"x", "y", "z", "w", "r"}) var(n, n[0] == 'r' ? sort::Real : sort::Int);
    }
    Term var(const std::string& name, int s = sort::Int) {
        if (auto it = names.find(name); it != names.end()) return it->second;
        return names[name] = TermStore::var(name, s);
    }
    // "x^2*y" -> sorted factors x, x, y.
    std::vector<Term> factors(const std::string& text) {
        std::vector<Term> out;
        size_t i = 0;
        while (i < text.size()) {
            size_t star = text.find('*', i);
            std::string part = text.substr(i, star == std::string::npos ? std::string::npos : star - i);
            size_t hat = part.find('^');
            int k = hat == std::string::npos ? 1 : std::stoi(part.substr(hat + 1));
            Term v = var(part.substr(0, hat));
            for (int j = 0; j < k; ++j) out.push_back(v);
            if (star == std::string::npos) break;
            i = star + 1;
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string text(Term t) { return t == NOTERM ? "-" : db.term2string(t); }
    std::string render(const CaseSplitMap& result) {
        std::string out;
        for (const auto& [v, entries] : result) {
            out += (out.empty() ? "" : "; ") + text(v) + ":";
            for (const CaseSplit& e : entries)
                out += " " + text(e.productVar) + "=" + text(v) + "^" + std::to_string(e.exponent) +
                       (e.cofactor == NOTERM ? "" : "*" + text(e.cofactor));
        }
        return out;
    }
};

Domain range(long lo, long hi) {
    Domain d;
    d.hasLowerBound = d.hasUpperBound = true;
    d.lowerBound = lo;
    d.upperBound = hi;
    d.boundSize = hi - lo + 1;
    return d;
}

// Builds a monomial record from texts: "x*y" with the forbidden variable "" or a name.
Monomial record(Store& s, const std::string& name, const std::string& factors, const std::string& forbidden) {
    mon_nolin mon{s.var(name), s.factors(factors)};
    std::map<Term, int> exps;
    std::set<Term> e1, all;
    getAllVariables(mon, exps, e1, all);
    Term f = forbidden.empty() ? Term() : s.var(forbidden);
    e1.erase(f);
    return Monomial(mon.monomialVar, e1, exps, all, f != NOTERM, f, false);
}

}  // namespace

TEST(NLProblemMonomial, ClassificationAndComparisons) {
    Store s;
    struct Classify { const char* factors; const char* forbidden; int type; const char* split; };
    const Classify kinds[] = {
        {"x^3", "", E, "x^3*-"},
        {"x^2*y", "", EV, "x^2*y"},
        {"x*y", "", VV, ""},
        {"x^2*y^3", "", NOB, ""},
        {"x*r", "r", VV, "x^1*r"},
        {"x^2*r", "r", EV, "x^2*r"},
        {"x*y*z", "", NOB, ""},
    };
    for (const auto& c : kinds) {
        Monomial m = record(s, "m", c.factors, c.forbidden);
        bool solved = m.treatMonomial();
        EXPECT_EQ(m.type, c.type) << c.factors;
        EXPECT_EQ(solved, *c.split != 0) << c.factors;
        if (solved) {
            EXPECT_EQ(s.text(m.varName) + "^" + std::to_string(m.exp) + "*" + s.text(m.nameSubE), c.split) << c.factors;
        }
    }

    // this = v^e * d: the split found, or "" when the comparison fails.
    struct Compare { const char* m; const char* d; bool eq; bool hasExp; const char* split; };
    const Compare comparisons[] = {
        {"x^5*y^2", "x^2*y^2", true, true, "x^3"},
        {"x^5*y^2", "x^2*y^3", true, true, ""},
        {"x^2*y^2", "x^2*y^2", true, true, ""},
        {"x^3*y", "x*y", true, true, "x^2"},
        {"x*y*z", "x*z", false, false, "y^1"},
        {"x^2*y^3", "y^3", false, true, "x^2"},
        {"x*y*z", "x*w", false, false, ""},
        {"x*y*z", "y*z", false, true, "x^1"},
        {"x^2*y*z", "x^2*z", false, true, "y^1"},
        {"x^2*y*z", "x*z", false, true, ""},
    };
    for (const auto& c : comparisons) {
        Monomial m = record(s, "m", c.m, ""), d = record(s, "d", c.d, "");
        bool ok = c.eq ? m.compare_eqM(&d) : m.compare_difM(&d, c.hasExp);
        EXPECT_EQ(ok, *c.split != 0) << c.m << " / " << c.d;
        if (ok) {
            EXPECT_EQ(s.text(m.varName) + "^" + std::to_string(m.exp), c.split) << c.m << " / " << c.d;
            EXPECT_EQ(m.nameSubE, s.var("d"));
            EXPECT_TRUE(m.solved);
        } else {
            EXPECT_FALSE(m.solved) << c.m << " / " << c.d;
        }
    }

    // A variable that is not one of the two leaves x*y unsolved; the forbidden variable is the first
    // undecided one; a sub-monomial cut from one with a real forbidden variable is real.
    Monomial xy = record(s, "m", "x*y", "");
    EXPECT_FALSE(xy.linVV(s.var("z")));
    EXPECT_TRUE(xy.linVV(s.var("y")));
    EXPECT_EQ(s.text(xy.nameSubE), "x");
    Monomial xyz = record(s, "m", "x*y*z", "");
    xyz.modifyIfForbidden({s.var("x")});
    EXPECT_EQ(s.text(xyz.forbiddenVar), "y");
    EXPECT_EQ(xyz.varsE1, (std::set<Term>{s.var("x"), s.var("z")}));
    EXPECT_EQ(record(s, "m", "x*r", "r").getSort(s.db), sort::Real);
    EXPECT_EQ(record(s, "m", "x*y", "").getSort(s.db), sort::Int);
}

TEST(NLProblemChoice, SplitVariablesAndCoFactors) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> monomials;   // (name, factors) in input order.
        std::map<std::string, std::pair<long, long>> ranges;
        const char* expected;
    };
    const Case cases[] = {
        {{}, {}, ""},
        {{{"m1", "x^2"}, {"m2", "y^3"}}, {}, "x: m1=x^2; y: m2=y^3"},
        // z is left unsplit in x*y*z; x*y then goes to the variable already split.
        {{{"m1", "x*y*z"}, {"m2", "x*y"}}, {}, "x: m1=x^1*yNIA1 m2=x^1*y; y: yNIA1=y^1*z"},
        {{{"m", "x^2*y^2*z"}}, {}, "x: m=x^2*yNIA1; y: yNIA1=y^2*z"},
        // A sub-monomial between two with the same variables.
        {{{"m1", "x^3*y^2"}, {"m2", "x^2*y^5"}}, {}, "x: m1=x^2*yNIA1 m2=x^2*yNIA2; y: yNIA1=y^2*x yNIA2=y^5"},
        {{{"m", "x*y"}}, {}, "x: m=x^1*y"},
        {{{"m", "x*y"}}, {{"x", {1, 5}}, {"y", {1, 3}}}, "y: m=y^1*x"},
        {{{"m", "x*y"}}, {{"x", {1, 3}}, {"y", {4, 6}}}, "x: m=x^1*y"},
        {{{"m", "x^2*y"}}, {}, "x: m=x^2*y"},
        {{{"m", "x*r"}}, {}, "x: m=x^1*r"},
        {{{"m", "x*y*r"}}, {}, "x: m=x^1*yNIA1; y: yNIA1=y^1*r"},
        {{{"a", "x*y"}, {"b", "x*z"}, {"c", "y*z"}}, {}, "x: b=x^1*z a=x^1*y; y: c=y^1*z"},
        // A monomial that is a variable times another one reuses it.
        {{{"a", "x*y*z"}, {"b", "y*z"}}, {{"y", {0, 2}}, {"z", {0, 2}}, {"x", {0, 2}}}, "x: a=x^1*b; y: b=y^1*z"},
    };
    for (const auto& c : cases) {
        Store s;
        std::list<mon_nolin> monomials;
        for (const auto& [name, factors] : c.monomials) monomials.push_back({s.var(name), s.factors(factors)});
        std::map<Term, Domain> domains;
        for (const auto& [name, r] : c.ranges) domains[s.var(name)] = range(r.first, r.second);
        CaseSplitMap result{{s.var("w"), {}}};   // Replaced, not added to.
        NLProblem problem(domains, monomials, &s.db, 0, result);
        EXPECT_EQ(s.render(result), c.expected) << (c.monomials.empty() ? "" : c.monomials[0].second);
    }
}

TEST(NLProblemChoice, DecisionOfTheSplitVariables) {
    Store s;
    Term x = s.var("x"), y = s.var("y"), z = s.var("z"), a = s.var("a"), b = s.var("b"), c = s.var("c");
    std::map<Term, Domain> domains;
    domains[x] = range(0, 4);
    domains[y].hasUpperBound = true;
    domains[z];
    std::set<Term> bounded, half;
    classifyVarBounds(domains, bounded, half);
    EXPECT_EQ(bounded, std::set<Term>{x});
    EXPECT_EQ(half, std::set<Term>{y});

    // Only b and c have a bound: with a non-zero mode they are preferred over a, which occurs twice.
    CaseSplitMap unused;
    NLProblem problem({}, {}, &s.db, 0, unused);
    std::list<std::set<Term>> sets{{a, b}, {a, c}};
    EXPECT_EQ(problem.select_var_maxoccurr(sets, {b, c}, 1), b);
    EXPECT_EQ(problem.select_var_maxoccurr(sets, {b, c}, 0), a);
    EXPECT_EQ(problem.select_var_maxoccurr({}, {}, 0), NOTERM);
    EXPECT_FALSE(problem.hasExp);
    EXPECT_EQ(getAllMaximal({{x, 2}, {y, 3}, {z, 3}}), (std::set<Term>{y, z}));
}

// Random monomial sets, some variables with small ranges: every monomial gets exactly one entry,
// only integer variables are split, every co-factor is a variable of the problem or a monomial
// that has an entry, and multiplying each chain out gives the monomial's factors.
TEST(NLProblemChoice, RandomSetsMultiplyBackToTheirMonomials) {
    std::mt19937 rng(21);
    for (int round = 0; round < 300; ++round) {
        Store s;
        std::vector<Term> vars{s.var("x"), s.var("y"), s.var("z"), s.var("w"), s.var("r")};
        std::map<Term, Domain> domains;
        for (int i = 0; i < 4; ++i)
            if (rng() % 3 == 0) domains[vars[i]] = range(0, 1 + static_cast<long>(rng() % 6));
        std::map<std::vector<Term>, Term> byFactors;
        std::list<mon_nolin> monomials;
        int count = 1 + static_cast<int>(rng() % 5);
        for (int k = 0; k < count; ++k) {
            std::vector<Term> f;
            int n = 2 + static_cast<int>(rng() % 4);
            bool real = rng() % 4 == 0;
            for (int i = 0; i < n; ++i) f.push_back(vars[rng() % 4]);
            if (real) f.push_back(vars[4]);
            std::sort(f.begin(), f.end());
            if (f.size() < 2 || byFactors.count(f)) continue;
            Term m = s.var("m" + std::to_string(k), real ? sort::Real : sort::Int);
            byFactors[f] = m;
            monomials.push_back({m, f});
        }
        CaseSplitMap result;
        NLProblem problem(domains, monomials, &s.db, 0, result);

        std::map<Term, std::pair<Term, CaseSplit>> entryOf;
        for (const auto& [v, entries] : result) {
            EXPECT_EQ(s.db.sortOfTerm(v), sort::Int);
            for (const CaseSplit& e : entries) {
                EXPECT_TRUE(entryOf.emplace(e.productVar, std::make_pair(v, e)).second) << "two entries";
                EXPECT_GE(e.exponent, 1);
            }
        }
        std::function<std::vector<Term>(Term, int)> expand = [&](Term t, int depth) -> std::vector<Term> {
            auto it = entryOf.find(t);
            if (it == entryOf.end() || depth > 50) return {t};
            const auto& [v, e] = it->second;
            std::vector<Term> out(static_cast<size_t>(e.exponent), v);
            if (e.cofactor != NOTERM) {
                std::vector<Term> rest = expand(e.cofactor, depth + 1);
                out.insert(out.end(), rest.begin(), rest.end());
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        for (const auto& [f, m] : byFactors) {
            ASSERT_TRUE(entryOf.count(m)) << "round " << round;
            EXPECT_EQ(expand(m, 0), f) << "round " << round;
        }
        // Co-factors are variables of the problem or monomials with entries.
        for (const auto& [t, ve] : entryOf) {
            Term c = ve.second.cofactor;
            if (c == NOTERM) continue;
            bool problemVar = std::find(vars.begin(), vars.end(), c) != vars.end();
            EXPECT_TRUE(problemVar || entryOf.count(c)) << s.text(c) << " round " << round;
        }
    }
}

// A random problem for the choice: monomials over integer variables (and a real one now and
// then), with repeated factors when powers is set, some variables with declared ranges or one
// bound. Few variables and many monomials make many monomials a variable power times another.
struct RandomChoiceProblem {
    std::list<mon_nolin> monomials;
    std::map<Term, Domain> domains;
};

RandomChoiceProblem randomChoiceProblem(Store& s, std::mt19937& rng, int variables, int monomials, int largest,
                                        bool powers) {
    RandomChoiceProblem p;
    std::vector<Term> vars;
    for (int i = 0; i < variables; ++i) vars.push_back(s.var("i" + std::to_string(i)));
    Term real = s.var("r");
    for (Term x : vars) {
        switch (rng() % 5) {
            case 0: p.domains[x] = range(0, 1 + static_cast<long>(rng() % 6)); break;
            case 1: p.domains[x].hasLowerBound = true; break;
            case 2: p.domains[x] = range(-2, 2); break;
            default: break;
        }
    }
    std::set<std::vector<Term>> seen;
    for (int k = 0; k < monomials; ++k) {
        int n = 2 + static_cast<int>(rng() % static_cast<unsigned>(largest - 1));
        std::vector<Term> f;
        std::set<Term> distinct;
        for (int i = 0; i < n; ++i) {
            Term x = vars[rng() % vars.size()];
            if (!powers && distinct.count(x)) continue;
            distinct.insert(x);
            f.push_back(x);
        }
        bool hasReal = rng() % 6 == 0;
        if (hasReal) f.push_back(real);
        std::sort(f.begin(), f.end());
        if (f.size() < 2 || !seen.insert(f).second) continue;
        p.monomials.push_back({s.var("m" + std::to_string(k), hasReal ? sort::Real : sort::Int), f});
    }
    return p;
}

// The indexed solving gives exactly what scans of the lists give: the same split variables, the
// same monomials on each in the same order, the same co-factors (the sub-monomials' variables made
// in the same order, so of the same names), on random problems of every shape: without and with
// powers, few and many variables, small and large monomials, both modes of the decision.
TEST(NLProblemChoice, IndexedSolvingAgreesWithScans) {
    struct Shape { const char* name; int variables, monomials, largest; bool powers; int rounds; };
    const Shape shapes[] = {
        {"products, few variables", 4, 12, 4, false, 300},
        {"products, many monomials", 6, 80, 5, false, 60},
        {"products, large", 10, 60, 7, false, 40},
        {"powers, few variables", 3, 10, 5, true, 300},
        {"powers, many monomials", 5, 70, 6, true, 60},
        {"powers, large", 8, 50, 8, true, 40},
    };
    std::mt19937 rng(7);
    for (const Shape& shape : shapes)
        for (int round = 0; round < shape.rounds; ++round) {
            int mode = round % 4 == 3 ? 1 : 0;
            std::uint32_t seed = static_cast<std::uint32_t>(rng());
            std::string indexed, scanned;
            {
                Store s;
                std::mt19937 r(seed);
                RandomChoiceProblem p = randomChoiceProblem(s, r, shape.variables, shape.monomials, shape.largest, shape.powers);
                CaseSplitMap result;
                NLProblem problem(p.domains, p.monomials, &s.db, mode, result);
                indexed = s.render(result);
            }
            {
                Store s;
                std::mt19937 r(seed);
                RandomChoiceProblem p = randomChoiceProblem(s, r, shape.variables, shape.monomials, shape.largest, shape.powers);
                CaseSplitMap result;
                test::ScanChoice problem(p.domains, p.monomials, &s.db, mode, result);
                scanned = s.render(result);
            }
            ASSERT_EQ(indexed, scanned) << shape.name << ", round " << round;
        }
}

// The greedy decision of the split variables decides what a count of every set in every round
// decides, in both modes, on random sets of variables some of which have one declared bound.
TEST(NLProblemChoice, DecisionAgreesWithCountsOfEveryRound) {
    Store s;
    std::mt19937 rng(13);
    std::vector<Term> vars;
    for (int i = 0; i < 12; ++i) vars.push_back(s.var("d" + std::to_string(i)));
    CaseSplitMap unused;
    NLProblem problem({}, {}, &s.db, 0, unused);
    test::ScanChoice scan({}, {}, &s.db, 0, unused);
    for (int round = 0; round < 400; ++round) {
        std::list<std::set<Term>> sets;
        int count = 1 + static_cast<int>(rng() % 30);
        for (int k = 0; k < count; ++k) {
            std::set<Term> set;
            int n = 2 + static_cast<int>(rng() % 4);
            while (static_cast<int>(set.size()) < n) set.insert(vars[rng() % vars.size()]);
            sets.push_back(set);
        }
        std::set<Term> halfBounded;
        for (Term x : vars)
            if (rng() % 4 == 0) halfBounded.insert(x);
        for (int mode : {0, 1}) {
            std::list<std::set<Term>> a = sets, b = sets;
            std::set<Term> decidedA{vars[0]}, decidedB{vars[0]};
            problem.decideVars(a, decidedA, halfBounded, mode);
            scan.decideVars(b, decidedB, halfBounded, mode);
            EXPECT_EQ(decidedA, decidedB) << "round " << round << ", mode " << mode;
            EXPECT_EQ(a, b) << "round " << round << ", mode " << mode;
        }
    }
}

// The keys find every monomial a comparison may solve through, and no other: on random pairs of
// monomials over three variables (one of them forbidden now and then), compare_difM(d) holds
// exactly when d's key is one of m's keys without one variable, and compare_eqM(d) exactly when it
// is one of m's keys with one lower power.
TEST(MonomialIndex, KeysAgreeWithTheComparisons) {
    Store s;
    std::mt19937 rng(3);
    Term x = s.var("x"), y = s.var("y"), z = s.var("z");
    auto random = [&] {
        std::set<Term> e1, all;
        std::map<Term, int> exps;
        Term forbidden;
        for (Term v : {x, y, z}) {
            int e = static_cast<int>(rng() % 4);
            if (e == 0) continue;
            all.insert(v);
            if (e == 1) e1.insert(v);
            else exps[v] = e;
        }
        if (!e1.empty() && rng() % 3 == 0) {
            forbidden = *e1.begin();
            e1.erase(forbidden);
        }
        return Monomial(s.var("m"), e1, exps, all, forbidden != NOTERM, forbidden, false);
    };
    int solvedDif = 0, solvedEq = 0;
    for (int round = 0; round < 20000; ++round) {
        Monomial m = random(), d = random();
        if (m.allVars.empty() || d.allVars.empty()) continue;
        auto among = [&](const std::vector<MonomialKey>& keys) {
            return std::find(keys.begin(), keys.end(), keyOf(d)) != keys.end();
        };
        Monomial m1 = m, m2 = m;
        bool dif = m1.compare_difM(&d, true), eq = m2.compare_eqM(&d);
        EXPECT_EQ(dif, among(keysWithoutOneVariable(m))) << "round " << round;
        EXPECT_EQ(eq, among(keysWithOneLowerPower(m))) << "round " << round;
        solvedDif += dif;
        solvedEq += eq;
    }
    EXPECT_GT(solvedDif, 100);
    EXPECT_GT(solvedEq, 100);
}

// A pending list answers each lookup with what a scan of its members in order finds, and keeps
// the occurrences of every variable, through random pushes at both ends and erasures.
TEST(MonomialIndex, PendingListLookupsAgreeWithScans) {
    Store s;
    std::mt19937 rng(5);
    std::vector<Term> vars{s.var("x"), s.var("y"), s.var("z"), s.var("w")};
    std::vector<std::unique_ptr<Monomial>> made;
    for (int k = 0; k < 60; ++k) {
        std::set<Term> e1, all;
        std::map<Term, int> exps;
        for (Term v : vars) {
            int e = static_cast<int>(rng() % 4);
            if (e == 0) continue;
            all.insert(v);
            if (e == 1) e1.insert(v);
            else exps[v] = e;
        }
        Term forbidden;
        if (e1.size() > 1 && rng() % 3 == 0) {
            forbidden = *e1.rbegin();
            e1.erase(forbidden);
        }
        made.push_back(std::make_unique<Monomial>(s.var("m" + std::to_string(k)), e1, exps, all, forbidden != NOTERM,
                                                  forbidden, false));
    }
    PendingMonomials pending(true);
    std::list<Monomial*> scan;
    std::set<Term> told;
    pending.changed = [&](Term v) { told.insert(v); };
    for (int step = 0; step < 400; ++step) {
        Monomial* m = made[rng() % made.size()].get();
        bool member = std::find(scan.begin(), scan.end(), m) != scan.end();
        told.clear();
        if (member) {
            pending.erase(m);
            scan.remove(m);
        } else if (rng() % 2 == 0) {
            pending.push_front(m);
            scan.push_front(m);
        } else {
            pending.push_back(m);
            scan.push_back(m);
        }
        EXPECT_EQ(told, m->allVars);
        ASSERT_EQ(pending.list(), scan) << "step " << step;
        if (!scan.empty()) {
            EXPECT_EQ(pending.front(), scan.front());
        }
        auto scanned = [&](auto&& holds) {
            std::vector<Monomial*> out;
            for (Monomial* p : scan)
                if (holds(p)) out.push_back(p);
            return out;
        };
        const Monomial& d = *made[rng() % made.size()];
        EXPECT_EQ(pending.withKeyWithoutOneVariable(keyOf(d)), scanned([&](Monomial* p) {
                      Monomial copy = *p;
                      return copy.compare_difM(&d, true);
                  })) << "step " << step;
        EXPECT_EQ(pending.withKeyWithOneLowerPower(keyOf(d)), scanned([&](Monomial* p) {
                      Monomial copy = *p;
                      return copy.compare_eqM(&d);
                  })) << "step " << step;
        EXPECT_EQ(pending.withVariablesKey(variablesKeyOf(d)), scanned([&](Monomial* p) {
                      return p->forbiddenVar == d.forbiddenVar && p->allVars == d.allVars;
                  })) << "step " << step;
        for (Term v : vars) {
            std::vector<Monomial*> powers = scanned([&](Monomial* p) { return p->varExps.count(v) > 0; });
            std::vector<Monomial*> linear = scanned([&](Monomial* p) { return p->varsE1.count(v) > 0; });
            EXPECT_EQ(pending.firstWithPower(v), powers.empty() ? nullptr : powers.front());
            EXPECT_EQ(pending.firstWithLinear(v), linear.empty() ? nullptr : linear.front());
            EXPECT_EQ(pending.occurrences(v), static_cast<int>(scanned([&](Monomial* p) { return p->allVars.count(v) > 0; }).size()));
            EXPECT_EQ(pending.splittable(v), static_cast<int>(scanned([&](Monomial* p) {
                          return p->allVars.count(v) > 0 && !(p->hasForbidden && p->forbiddenVar == v);
                      }).size()));
        }
    }
}

// The monomials of one size: the first of the list, newest first, under the given keys for which
// the comparison holds, as a scan of the list finds it (duplicates of one key among them).
TEST(MonomialIndex, MonomialsOfSizeFindTheFirstAsAScan) {
    Store s;
    std::mt19937 rng(11);
    Term x = s.var("x"), y = s.var("y"), z = s.var("z");
    std::vector<std::unique_ptr<Monomial>> made;
    MonomialsOfSize size;
    for (int k = 0; k < 80; ++k) {
        std::set<Term> e1, all;
        std::map<Term, int> exps;
        for (Term v : {x, y, z}) {
            int e = static_cast<int>(rng() % 3);
            if (e == 0) continue;
            all.insert(v);
            if (e == 1) e1.insert(v);
            else exps[v] = e;
        }
        made.push_back(std::make_unique<Monomial>(s.var("d" + std::to_string(k)), e1, exps, all, false, NOTERM, false));
        size.push_front(made.back().get());
    }
    for (int round = 0; round < 500; ++round) {
        std::set<Term> e1, all;
        std::map<Term, int> exps;
        for (Term v : {x, y, z}) {
            int e = static_cast<int>(rng() % 5);
            if (e == 0) continue;
            all.insert(v);
            if (e == 1) e1.insert(v);
            else exps[v] = e;
        }
        Monomial m(s.var("m"), e1, exps, all, false, NOTERM, false);
        for (bool eq : {false, true}) {
            Monomial scanned = m, indexed = m;
            const Monomial* first = nullptr;
            for (const Monomial* d : size.list())
                if (eq ? scanned.compare_eqM(d) : scanned.compare_difM(d, true)) {
                    first = d;
                    break;
                }
            const Monomial* found = size.solveThroughFirst(eq ? keysWithOneLowerPower(m) : keysWithoutOneVariable(m),
                                                           [&](const Monomial* d) {
                                                               return eq ? indexed.compare_eqM(d) : indexed.compare_difM(d, true);
                                                           });
            EXPECT_EQ(found, first) << "round " << round << (eq ? " compare_eqM" : " compare_difM");
            EXPECT_EQ(indexed.nameSubE, scanned.nameSubE);
            EXPECT_EQ(indexed.varName, scanned.varName);
            EXPECT_EQ(indexed.exp, scanned.exp);
        }
    }
}

// The monomial printer: one line per field, the split only when solved, the co-factor only when
// there is one, then two empty lines.
TEST(NLProblemMonomial, ShowPrintsOneFieldPerLine) {
    struct Case { const char* factors; const char* forbidden; bool classify; std::string shown; };
    const Case cases[] = {
        {"x*y*z", "", false,
         "nameE: m\nvarsE1: x y z \nvarExps: \nhasForbidden: 0\nallVars: x y z \ntype: 3\nsolved: 0\n\n\n"},
        {"x*y", "", true, "nameE: m\nvarsE1: x y \nvarExps: \nhasForbidden: 0\nallVars: x y \ntype: 0\nsolved: 0\n\n\n"},
        {"x^3", "", true,
         "nameE: m\nvarsE1: \nvarExps: x^3 \nhasForbidden: 0\nallVars: x \ntype: 2\nsolved: 1\nvarName: x\nexp: 3\n\n\n"},
        {"x^2*y", "", true,
         "nameE: m\nvarsE1: y \nvarExps: x^2 \nhasForbidden: 0\nallVars: x y \ntype: 1\nsolved: 1\nvarName: x\nexp: 2\n"
         "nameSubE y\n\n\n"},
        {"x*r", "r", true,
         "nameE: m\nvarsE1: x \nvarExps: \nhasForbidden: 1\nforbiddenVar: r\nallVars: x r \ntype: 0\nsolved: 1\n"
         "varName: x\nexp: 1\nnameSubE r\n\n\n"},
        {"x^2*y^3", "", true,
         "nameE: m\nvarsE1: \nvarExps: x^2 y^3 \nhasForbidden: 0\nallVars: x y \ntype: 3\nsolved: 0\n\n\n"},
    };
    Store s;
    for (const Case& c : cases) {
        Monomial m = record(s, "m", c.factors, c.forbidden);
        if (c.classify) m.treatMonomial();
        std::ostringstream out;
        m.show(s.db, out);
        EXPECT_EQ(out.str(), c.shown) << c.factors;
    }
}

// The debug printers of the choice, on x*y*z and y*z: the result, the solution by case-split
// variable, the monomials by size; and the first real variable of a set.
TEST(NLProblemChoice, DebugPrinters) {
    Store s;
    std::list<mon_nolin> monomials{{s.var("a"), s.factors("x*y*z")}, {s.var("b"), s.factors("y*z")}};
    std::map<Term, Domain> domains{{s.var("x"), range(0, 2)}, {s.var("y"), range(0, 2)}, {s.var("z"), range(0, 2)}};
    CaseSplitMap result;
    NLProblem problem(domains, monomials, &s.db, 0, result);
    std::ostringstream final, solution, sizes, set;
    problem.showFinalSolution(result, final);
    EXPECT_EQ(final.str(), "2\nvarname: x ===================================\na=x^1*b\n"
                           "varname: y ===================================\nb=y^1*z\n");
    const std::string a = "nameE: a\nvarsE1: x y z \nvarExps: \nhasForbidden: 0\nallVars: x y z \ntype: 3\nsolved: 1\n"
                          "varName: x\nexp: 1\nnameSubE b\n\n\n";
    const std::string b = "nameE: b\nvarsE1: y z \nvarExps: \nhasForbidden: 0\nallVars: y z \ntype: 0\nsolved: 1\n"
                          "varName: y\nexp: 1\nnameSubE z\n\n\n";
    problem.showSolution(solution);
    EXPECT_EQ(solution.str(),
              "========================================Solution:==============================================\n"
              "\nVarlin: x\n\n======================= Monomials: ==============================\n" + a +
              "\nend-varlin: x\n"
              "\nVarlin: y\n\n======================= Monomials: ==============================\n" + b +
              "\nend-varlin: y\n");
    problem.showlMonSize(problem.monomialsBySize(), sizes);
    EXPECT_EQ(sizes.str().rfind("\n======================= vector de llista de monomis per mida", 0), 0u) << sizes.str();
    EXPECT_NE(sizes.str().find("Num mon of size 2:1\n" + b), std::string::npos) << sizes.str();
    std::ostringstream listed;
    problem.showMonomials({}, listed);
    EXPECT_EQ(listed.str(), "\n======================= Monomials: ==============================\n\n");
    problem.showSet("decided", {s.var("x"), s.var("y")}, set);
    EXPECT_EQ(set.str(), "decided:\nx \ny \n");
    struct Forbidden { std::set<Term> vars; bool found; Term var; };
    for (const Forbidden& f : {Forbidden{{s.var("x"), s.var("r")}, true, s.var("r")}, Forbidden{{s.var("x")}, false, NOTERM}}) {
        Term got = NOTERM;
        EXPECT_EQ(problem.getForbidden(f.vars, got), f.found);
        EXPECT_EQ(got, f.var);
    }
}
