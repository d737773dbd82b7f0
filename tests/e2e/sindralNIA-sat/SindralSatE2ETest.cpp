// sindralNIA on generated Boolean SMT-LIB 2 scripts (fixed seeds): every answer must agree with
// z3, every model must satisfy the assertions, every unsat core must be a set of named assertions
// that z3 finds unsatisfiable, and the optimum of soft assertions must match brute force.

#include "support/Process.hpp"
#include "support/TempFile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- Random Boolean formulas -------------------------------------------------------------------

struct Formula {
    // The order is tied to the names table in text(), which is indexed by these values; a new kind
    // needs its name at the same position there.
    enum Kind { Var, True, False, Not, And, Or, Implies, Xor, Eq, Ite } kind = Var;
    int var = 0;
    std::vector<Formula> kids;
};

// Takes rng() modulo a small number and no standard distribution, because the sequence of
// std::mt19937 is fixed by the C++ standard while the distributions may differ between libraries.
// The order of the draws is part of the result: one draw more or less changes every later formula
// of the seed.
Formula randomFormula(std::mt19937& rng, int vars, int depth) {
    Formula f;
    if (depth == 0 || rng() % 4 == 0) {
        // One leaf in 40 is true and one is false, on average; the rest are variables.
        unsigned r = rng() % 40;
        f.kind = r == 0 ? Formula::True : r == 1 ? Formula::False : Formula::Var;
        f.var = static_cast<int>(rng() % static_cast<unsigned>(vars));
        return f;
    }
    // And and Or are listed twice, so each has two chances in nine and the others one.
    static const Formula::Kind kinds[] = {Formula::Not, Formula::And, Formula::Or, Formula::Or, Formula::Implies,
                                          Formula::Xor, Formula::Eq, Formula::Ite, Formula::And};
    f.kind = kinds[rng() % std::size(kinds)];
    // Not takes one operand, Ite three, And and Or two to four, and the rest exactly two. eval()
    // relies on this when it reads operands by fixed index.
    int arity = f.kind == Formula::Not ? 1 : f.kind == Formula::Ite ? 3
              : (f.kind == Formula::And || f.kind == Formula::Or) ? 2 + static_cast<int>(rng() % 3) : 2;
    for (int i = 0; i < arity; ++i) f.kids.push_back(randomFormula(rng, vars, depth - 1));
    return f;
}

std::string text(const Formula& f) {
    static const char* names[] = {"", "true", "false", "not", "and", "or", "=>", "xor", "=", "ite"};
    if (f.kind == Formula::Var) return "p" + std::to_string(f.var);
    if (f.kind == Formula::True || f.kind == Formula::False) return names[f.kind];
    std::string s = std::string("(") + names[f.kind];
    for (const Formula& k : f.kids) s += " " + text(k);
    return s + ")";
}

// Bit v of a is the value of variable pv: a = 5, binary 101, makes p0 and p2 true and p1 false.
// Written apart from both solvers, so it can judge their models.
bool eval(const Formula& f, uint32_t a) {
    auto k = [&](size_t i) { return eval(f.kids[i], a); };
    switch (f.kind) {
        case Formula::Var: return ((a >> f.var) & 1) != 0;
        case Formula::True: return true;
        case Formula::False: return false;
        case Formula::Not: return !k(0);
        case Formula::And: for (size_t i = 0; i < f.kids.size(); ++i) if (!k(i)) return false; return true;
        case Formula::Or: for (size_t i = 0; i < f.kids.size(); ++i) if (k(i)) return true; return false;
        case Formula::Implies: return !k(0) || k(1);
        case Formula::Xor: return k(0) != k(1);
        case Formula::Eq: return k(0) == k(1);
        case Formula::Ite: return k(0) ? k(1) : k(2);
    }
    return false;
}

struct Problem {
    int vars = 0;
    std::vector<Formula> assertions;
    // Parallel to assertions: weights[k] is the cost of violating assertions[k].
    std::vector<int> weights;   // 0 hard
};

// Gives 3 to 8 variables and 2 to 9 assertions of depth 1 to 3. Eight variables mean at most 256
// assignments, which keeps the brute force over them cheap.
Problem randomProblem(std::mt19937& rng, bool soft) {
    Problem p;
    p.vars = 3 + static_cast<int>(rng() % 6);
    int n = 2 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) {
        p.assertions.push_back(randomFormula(rng, p.vars, 1 + static_cast<int>(rng() % 3)));
        // With soft false the && stops before rng() is called, so the same seed gives different
        // problems with and without soft assertions.
        p.weights.push_back(soft && rng() % 2 ? 1 + static_cast<int>(rng() % 9) : 0);
    }
    return p;
}

// Starts with set-logic, so callers put their set-option commands in front of this text.
std::string declarations(const Problem& p) {
    std::string s = "(set-logic QF_LIA)\n";
    for (int v = 0; v < p.vars; ++v) s += "(declare-fun p" + std::to_string(v) + " () Bool)\n";
    return s;
}

std::string getValueCommand(const Problem& p) {
    std::string s = "(get-value (";
    for (int v = 0; v < p.vars; ++v) s += (v ? " p" : "p") + std::to_string(v);
    return s + "))\n";
}

// ---- Running the programs ----------------------------------------------------------------------

class SatE2E : public ::testing::Test {
protected:
    support::TempDir dir{"sindral-sat-e2e-"};
    // Numbers the script files, so each run within a test gets a file of its own and no earlier
    // script is overwritten.
    int files = 0;

    std::string write(const std::string& script) {
        std::string path = dir.file("p" + std::to_string(files++) + ".smt2");
        std::ofstream(path) << script;
        return path;
    }
    std::string sindral(const std::string& script) {
        std::vector<std::string> args{"-file", write(script), "-success", "false"};
        support::RunOptions o;
        o.timeLimit = std::chrono::milliseconds(60000);
        return support::runProcess(SINDRAL_EXE, args, o).output;
    }
    std::string z3(const std::string& script) {
        std::vector<std::string> args{"-smt2", write(script)};
        support::RunOptions o;
        o.timeLimit = std::chrono::milliseconds(60000);
        return support::runProcess("z3", args, o).output;
    }
    // Splits at white space and makes each parenthesis a token of its own, so the layout of an
    // answer does not matter: "(p0 true)" and "( p0 true )" both give "(", "p0", "true", ")".
    static std::vector<std::string> tokens(const std::string& s) {
        std::vector<std::string> out;
        std::string cur;
        for (char c : s) {
            // The cast is needed because isspace is undefined for negative values, which a plain
            // char can hold.
            if (c == '(' || c == ')' || std::isspace(static_cast<unsigned char>(c))) {
                if (!cur.empty()) out.push_back(cur);
                cur.clear();
                if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out.push_back(std::string(1, c));
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) out.push_back(cur);
        return out;
    }
    // Without a newline find returns npos, and substr then gives the whole text.
    static std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }
    // The assignment of a get-value answer "((p0 true) (p1 false) ...)".
    static bool assignment(const std::string& answer, int vars, uint32_t& a) {
        std::vector<std::string> t = tokens(answer);
        a = 0;
        int seen = 0;
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i].size() < 2 || t[i][0] != 'p') continue;
            int v = std::stoi(t[i].substr(1));
            // Refuses a variable that was not declared, which also keeps the shift below within
            // the 32 bits.
            if (v >= vars) return false;
            if (t[i + 1] == "true") a |= 1u << v;
            else if (t[i + 1] != "false") return false;
            ++seen;
        }
        // A variable without a value makes the answer unusable, so the count must match. For two
        // variables, p0 true and p1 false give a = 1 and seen = 2.
        return seen == vars;
    }
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so none of the tests needs to ask for
        // z3 itself.
        if (!support::findProgram("z3")) GTEST_SKIP() << "z3 is not installed";
    }
};

TEST_F(SatE2E, AnswersAgreeWithZ3AndModelsSatisfyTheAssertions) {
    std::mt19937 rng(20261217);
    int sat = 0, unsat = 0;
    for (int i = 0; i < 120; ++i) {
        Problem p = randomProblem(rng, false);
        std::string script = declarations(p);
        for (const Formula& f : p.assertions) script += "(assert " + text(f) + ")\n";
        script += "(check-sat)\n";
        // Only this script asks for values; z3 gets the plain one, as its first line is all that
        // is compared.
        std::string ours = sindral("(set-option :produce-models true)\n" + script + getValueCommand(p));
        std::string theirs = firstLine(z3(script));
        ASSERT_EQ(firstLine(ours), theirs) << script;
        if (theirs == "sat") {
            ++sat;
            uint32_t a;
            // The text after the first newline is the get-value response; the answer line before
            // it is cut off.
            ASSERT_TRUE(assignment(ours.substr(ours.find('\n') + 1), p.vars, a)) << ours;
            for (const Formula& f : p.assertions) ASSERT_TRUE(eval(f, a)) << script << ours;
        } else {
            ++unsat;
        }
    }
    // Guards against an empty success: if the generator drifted to one kind of answer, the loop
    // would pass while testing only half of what it should.
    EXPECT_GT(sat, 10);
    EXPECT_GT(unsat, 10);
}

TEST_F(SatE2E, UnsatCoresAreUnsatisfiableSubsetsOfTheNamedAssertions) {
    std::mt19937 rng(77);
    int cores = 0;
    // Stops at 40 cores or 200 problems, whichever comes first, since only the unsatisfiable
    // problems count.
    for (int i = 0; i < 200 && cores < 40; ++i) {
        Problem p = randomProblem(rng, false);
        std::string plain = declarations(p);
        for (const Formula& f : p.assertions) plain += "(assert " + text(f) + ")\n";
        // z3 chooses the problems, so an "unsat" is already established before sindralNIA is asked
        // for a core.
        if (firstLine(z3(plain + "(check-sat)\n")) != "unsat") continue;
        std::string script = "(set-option :produce-unsat-cores true)\n" + declarations(p);
        for (size_t k = 0; k < p.assertions.size(); ++k)
            script += "(assert (! " + text(p.assertions[k]) + " :named a" + std::to_string(k) + "))\n";
        script += "(check-sat)\n(get-unsat-core)\n";
        std::string ours = sindral(script);
        ASSERT_EQ(firstLine(ours), "unsat") << script;
        std::set<size_t> core;
        // Names are turned back into indices: "a3" stands for assertions[3]. Anything else in the
        // response, an error text for example, fails the checks below.
        for (const std::string& t : tokens(ours.substr(ours.find('\n') + 1))) {
            if (t == "(" || t == ")") continue;
            ASSERT_EQ(t[0], 'a') << ours;
            size_t k = std::stoul(t.substr(1));
            ASSERT_LT(k, p.assertions.size()) << ours;
            core.insert(k);
        }
        ASSERT_FALSE(core.empty()) << script;
        // The problem is rebuilt from the core's assertions alone. If z3 still refutes it, the
        // core is valid; it need not be minimal.
        std::string check = declarations(p);
        for (size_t k : core) check += "(assert " + text(p.assertions[k]) + ")\n";
        ASSERT_EQ(firstLine(z3(check + "(check-sat)\n")), "unsat") << script << ours;
        ++cores;
    }
    EXPECT_GE(cores, 20);
}

TEST_F(SatE2E, OptimaOfSoftAssertionsMatchBruteForce) {
    std::mt19937 rng(4242);
    int optimal = 0;
    for (int i = 0; i < 80; ++i) {
        Problem p = randomProblem(rng, true);
        std::string script = "(set-option :produce-models true)\n" + declarations(p);
        for (size_t k = 0; k < p.assertions.size(); ++k) {
            if (p.weights[k] == 0) script += "(assert " + text(p.assertions[k]) + ")\n";
            else script += "(assert-soft (! " + text(p.assertions[k]) + " :weight " + std::to_string(p.weights[k]) + "))\n";
        }
        script += "(check-sat)\n" + getValueCommand(p);
        // Stays -1 when every assignment breaks a hard assertion; 0 is a real optimum and could
        // not serve as that mark.
        int best = -1;
        for (uint32_t a = 0; a < (1u << p.vars); ++a) {
            int cost = 0;
            bool hard = true;
            // A broken hard assertion rules the assignment out whatever its cost. With weights 0,
            // 4 and 2, breaking the last two costs 6, while breaking the first does not count as a
            // solution at all.
            for (size_t k = 0; k < p.assertions.size(); ++k)
                if (!eval(p.assertions[k], a)) {
                    if (p.weights[k] == 0) hard = false;
                    else cost += p.weights[k];
                }
            if (hard && (best < 0 || cost < best)) best = cost;
        }
        std::string ours = sindral(script);
        if (best < 0) {
            ASSERT_EQ(firstLine(ours), "unsat") << script;
            continue;
        }
        bool anySoft = false;
        for (int w : p.weights) anySoft |= w != 0;
        // The answer has the form "(optimal n)" as soon as one soft assertion exists, even for n =
        // 0; a problem that happened to draw only hard ones answers plain "sat".
        ASSERT_EQ(firstLine(ours), anySoft ? "(optimal " + std::to_string(best) + ")" : std::string("sat")) << script;
        uint32_t a;
        ASSERT_TRUE(assignment(ours.substr(ours.find('\n') + 1), p.vars, a)) << ours;
        // The reported number being right is not enough: the model that comes with it must reach
        // that cost and keep every hard assertion.
        int cost = 0;
        for (size_t k = 0; k < p.assertions.size(); ++k)
            if (!eval(p.assertions[k], a)) {
                ASSERT_NE(p.weights[k], 0) << script << ours;
                cost += p.weights[k];
            }
        EXPECT_EQ(cost, best) << script << ours;
        ++optimal;
    }
    EXPECT_GT(optimal, 20);
}

// The three assertions have a single model: r is false, so p is false, so q is true, and the
// values can be compared exactly. Adding (not q) inside the push leaves none, and all four
// assertions are needed for that, so the core is fixed too. The last "sat" shows that pop removed
// d.
TEST_F(SatE2E, GoldenSession) {
    const std::string script =
        "(set-option :produce-models true)\n(set-option :produce-unsat-cores true)\n(set-logic QF_LIA)\n"
        "(declare-fun p () Bool)\n(declare-fun q () Bool)\n(declare-fun r () Bool)\n"
        "(assert (! (or p q) :named a))\n(assert (! (=> p r) :named b))\n(assert (! (not r) :named c))\n"
        "(check-sat)\n(get-value (p q r))\n"
        "(push 1)\n(assert (! (not q) :named d))\n(check-sat)\n(get-unsat-core)\n(pop 1)\n"
        "(check-sat)\n";
    EXPECT_EQ(sindral(script),
              "sat\n(\n( p false )\n( q true )\n( r false )\n)\nunsat\n(\n a\n b\n c\n d\n)\nsat\n");
}

}  // namespace
