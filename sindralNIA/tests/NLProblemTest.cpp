// The choice of the case-split variables: monomial classification and comparisons, the decision
// of the split variables and the size-ordered solving on small cases, and on random monomial sets
// the result checked against the monomials themselves (every chain of splits multiplies back to
// its monomial).

#include "TermStore.hpp"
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
