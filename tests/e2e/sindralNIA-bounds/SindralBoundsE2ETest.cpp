// sindralNIA on many bounds of one term: x or x + y bounded thousands of times from both sides,
// in every order, with <=, >=, < and >, over the integers and the reals, with and without unsat
// cores. The bound lists of a term were sorted by an insertion sort before the time limit was
// first read: 40,000 bounds took 8 s of processor time at -tlimit 2, 200,000 about two minutes.
// Only answers are checked, never times. Small sizes are decided as z3 decides them, models and
// cores checked by z3; large ones answer at -tlimit 60 far inside it, and at -tlimit 2 either
// answer or say "unknown", inside a guard of 30 s of processor time that the quadratic sort
// passes by far. The large scripts are checked by an oracle of their own: a set of bounds on one
// term has a solution exactly when its strongest lower bound lies below its strongest upper one.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/Process.hpp"
#include "support/TempFile.hpp"
#include "suite/Gzip.hpp"
#include "suite/Z3.hpp"

namespace {

const std::string exe = SINDRAL_EXE;

struct Result {
    bool exited;
    std::string out, err;
};

// sindralNIA on a script; with a guard, under "ulimit -t guard" of processor time.
Result sindral(const std::string& script, int tlimit, int guard = 0) {
    support::TempFile in("sindral-bounds", ".smt2");
    in.write(script);
    in.close();
    support::RunOptions options;
    options.timeLimit = std::chrono::seconds(240);
    options.errorOutput = support::Sink::capture();
    options.tempPrefix = "sindral-bounds";
    std::vector<std::string> args;
    std::string program = exe;
    if (guard > 0) {
        program = "/bin/sh";
        args = {"-c", "ulimit -t " + std::to_string(guard) + " && exec \"$0\" -tlimit \"$1\" -file \"$2\"", exe,
                std::to_string(tlimit), in.path()};
    } else {
        args = {"-tlimit", std::to_string(tlimit), "-file", in.path()};
    }
    support::ProcessResult r = support::runProcess(program, args, options);
    return {r.exited(), r.output, r.errorOutput};
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string gunzip(const std::string& path) {
    std::string text = suite::gunzipFile(path);
    EXPECT_FALSE(text.empty()) << path;
    return text;
}

// The names of a printed core: the lines between "(" and ")" after the answer.
std::vector<std::string> coreNames(const std::string& out) {
    std::istringstream lines(out);
    std::string line;
    std::vector<std::string> names;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::size_t a = line.find_first_not_of(' ');
        if (a == std::string::npos || line[a] == '(' || line[a] == ')') continue;
        names.push_back(line.substr(a));
    }
    return names;
}

// An exact rational p/q, q > 0, small enough for 64 bits here.
struct Q {
    long long p = 0, q = 1;
};
int compare(Q a, Q b) {
    __int128 l = __int128(a.p) * b.q, r = __int128(b.p) * a.q;
    return l < r ? -1 : l > r ? 1 : 0;
}

// A printed value: n, ( - v ) or ( / n m ).
bool parseValue(std::istringstream& in, Q& v) {
    std::string t;
    if (!(in >> t)) return false;
    if (t != "(") {
        try {
            v = {std::stoll(t), 1};
        } catch (...) {
            return false;
        }
        return true;
    }
    std::string op;
    in >> op;
    if (op == "-") {
        if (!parseValue(in, v)) return false;
        v.p = -v.p;
    } else if (op == "/") {
        Q a, b;
        if (!parseValue(in, a) || !parseValue(in, b) || a.q != 1 || b.q != 1 || b.p == 0) return false;
        v = {b.p < 0 ? -a.p : a.p, b.p < 0 ? -b.p : b.p};
    } else {
        return false;
    }
    in >> t;
    return t == ")";
}

// The model's value of name, from the "( name value )" lines.
bool modelValue(const std::string& out, const std::string& name, Q& v) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 3 + name.size(), "( " + name + " ") != 0) continue;
        std::istringstream in(line.substr(3 + name.size()));
        return parseValue(in, v);
    }
    return false;
}

enum class Order { Random, Ascending, Descending, Reproducer };
enum class Kind { Sat, Point, Unsat, Gap };   // Gap: 0 < t < 1, unsat over the integers only.

struct Bound {
    std::string op;   // <=, >=, <, >
    long long c;
};

// A script of n bounds on x, or on x + y, and one more assertion that does not bound that term
// (y = x + 1, or y >= 0 beside a sum). Every lower bound is at most 0 (x > c with c < 0), every
// upper at least 1, so t = 0 is a solution; Point adds t <= 0 and t >= 0, Unsat a lower bound
// beyond every upper one, Gap the strict 0 < t < 1; the extra bounds at random places. With cores
// every assertion is named a0, a1, … and the other one "other".
struct Script {
    bool reals = false, sum = false, mixedOps = false, cores = false;
    Order order = Order::Random;
    Kind kind = Kind::Sat;
    int n = 0;
    std::vector<Bound> bounds;

    Script(bool reals, bool sum, Order order, bool mixedOps, Kind kind, bool cores, int n, unsigned seed)
        : reals(reals), sum(sum), mixedOps(mixedOps), cores(cores), order(order), kind(kind), n(n) {
        std::mt19937 random(seed);
        std::vector<Bound> lower, upper;
        for (int i = 0; i < n / 2; ++i) {
            bool strict = mixedOps && random() % 2 == 0;
            lower.push_back(strict ? Bound{">", -i - 1} : Bound{">=", -i});
        }
        for (int i = 0; i < n - n / 2; ++i) {
            bool strict = mixedOps && random() % 2 == 0;
            upper.push_back(strict ? Bound{"<", i + 2} : Bound{"<=", i + 1});
        }
        if (order == Order::Reproducer) {
            // Lower bounds weakening, upper bounds strengthening, one of each in turn.
            std::reverse(upper.begin(), upper.end());
            for (std::size_t i = 0; i < std::max(lower.size(), upper.size()); ++i) {
                if (i < lower.size()) bounds.push_back(lower[i]);
                if (i < upper.size()) bounds.push_back(upper[i]);
            }
        } else {
            bounds = lower;
            bounds.insert(bounds.end(), upper.begin(), upper.end());
            if (order == Order::Random) {
                for (std::size_t i = bounds.size(); i > 1; --i) std::swap(bounds[i - 1], bounds[random() % i]);
            } else {
                std::stable_sort(bounds.begin(), bounds.end(), [&](const Bound& a, const Bound& b) {
                    return order == Order::Ascending ? a.c < b.c : a.c > b.c;
                });
            }
        }
        std::vector<Bound> extra;
        if (kind == Kind::Point) extra = {{"<=", 0}, {">=", 0}};
        if (kind == Kind::Unsat) extra = {{">=", n + 1LL}};
        if (kind == Kind::Gap) extra = {{">", 0}, {"<", 1}};
        for (const Bound& b : extra) bounds.insert(bounds.begin() + long(random() % (bounds.size() + 1)), b);
    }

    std::string name() const {
        static const char* orders[] = {"random", "ascending", "descending", "reproducer's order"};
        static const char* kinds[] = {"sat", "point", "unsat", "gap"};
        return std::string(reals ? "QF_LRA " : "QF_LIA ") + (sum ? "x + y, " : "x, ") + std::to_string(n) + " bounds, " +
               orders[int(order)] + (mixedOps ? ", strict and not" : "") + ", " + kinds[int(kind)] +
               (cores ? ", cores" : "");
    }
    std::string expected() const {
        return kind == Kind::Unsat || (kind == Kind::Gap && !reals) ? "unsat" : "sat";
    }
    static std::string number(long long k) { return k < 0 ? "(- " + std::to_string(-k) + ")" : std::to_string(k); }
    std::string term() const { return sum ? "(+ x y)" : "x"; }
    std::string other() const { return sum ? "(>= y 0)" : "(= y (+ x 1))"; }
    std::string head() const {
        const char* s = reals ? "Real" : "Int";
        return std::string("(set-option :print-success false)\n") +
               (cores ? "(set-option :produce-unsat-cores true)\n" : "") + "(set-logic " +
               (reals ? "QF_LRA" : "QF_LIA") + ")\n(declare-fun x () " + s + ")\n(declare-fun y () " + s + ")\n";
    }
    std::string assertion(std::size_t k) const {
        const std::string f = "(" + bounds[k].op + " " + term() + " " + number(bounds[k].c) + ")";
        return cores ? "(assert (! " + f + " :named a" + std::to_string(k) + "))\n" : "(assert " + f + ")\n";
    }
    std::string problem() const {
        std::string s = head();
        for (std::size_t k = 0; k < bounds.size(); ++k) s += assertion(k);
        s += cores ? "(assert (! " + other() + " :named other))\n" : "(assert " + other() + ")\n";
        return s;
    }
    // The check, then the values of a model or the core of a refutation.
    std::string script() const {
        return problem() + "(check-sat)\n" + (expected() == "sat" ? "(get-value (x y))\n" : cores ? "(get-unsat-core)\n" : "");
    }

    // The oracle: whether the bounds among chosen (all when empty) leave the term a value.
    bool feasible(const std::set<std::size_t>* chosen = nullptr) const {
        // Lower and upper bounds as (value, strict); over the integers strict ones move by 1.
        bool hasLow = false, hasUp = false;
        long long low = 0, up = 0;
        bool lowStrict = false, upStrict = false;
        for (std::size_t k = 0; k < bounds.size(); ++k) {
            if (chosen && !chosen->count(k)) continue;
            const Bound& b = bounds[k];
            bool strict = b.op == "<" || b.op == ">";
            long long c = b.c;
            if (!reals && strict) {
                c += b.op == ">" ? 1 : -1;
                strict = false;
            }
            if (b.op[0] == '>') {
                if (!hasLow || c > low || (c == low && strict)) low = c, lowStrict = strict;
                hasLow = true;
            } else {
                if (!hasUp || c < up || (c == up && strict)) up = c, upStrict = strict;
                hasUp = true;
            }
        }
        if (!hasLow || !hasUp) return true;
        return low < up || (low == up && !lowStrict && !upStrict);
    }
    // Whether printed values satisfy every assertion, exactly.
    ::testing::AssertionResult modelHolds(const std::string& out) const {
        Q x, y;
        if (!modelValue(out, "x", x) || !modelValue(out, "y", y)) return ::testing::AssertionFailure() << "no values of x and y";
        if (!reals && (x.q != 1 || y.q != 1)) return ::testing::AssertionFailure() << "a value is not an integer";
        Q t = x;
        if (sum) t = {x.p * y.q + y.p * x.q, x.q * y.q};
        for (const Bound& b : bounds) {
            int c = compare(t, {b.c, 1});
            bool ok = b.op == "<=" ? c <= 0 : b.op == ">=" ? c >= 0 : b.op == "<" ? c < 0 : c > 0;
            if (!ok) return ::testing::AssertionFailure() << "(" << b.op << " " << term() << " " << b.c << ") fails";
        }
        bool ok = sum ? compare(y, {0, 1}) >= 0 : compare(y, {x.p + x.q, x.q}) == 0;
        if (!ok) return ::testing::AssertionFailure() << other() << " fails";
        return ::testing::AssertionSuccess();
    }
    // Whether the named assertions of a core are names of this script and leave the term no value.
    ::testing::AssertionResult coreRefutes(const std::vector<std::string>& names) const {
        std::set<std::size_t> chosen;
        for (const std::string& name : names) {
            if (name == "other") continue;
            if (name.size() < 2 || name[0] != 'a') return ::testing::AssertionFailure() << "unknown name " << name;
            std::size_t k = std::stoul(name.substr(1));
            if (k >= bounds.size()) return ::testing::AssertionFailure() << "unknown name " << name;
            chosen.insert(k);
        }
        if (feasible(&chosen)) return ::testing::AssertionFailure() << "the core's bounds have a solution";
        return ::testing::AssertionSuccess();
    }
    // The core's assertions alone, for z3.
    std::string coreProblem(const std::vector<std::string>& names) const {
        std::string s = head();
        for (const std::string& name : names) {
            if (name == "other") s += "(assert " + other() + ")\n";
            else s += assertion(std::stoul(name.substr(1)));
        }
        return s;
    }
};

}  // namespace

// The reproducer: 40,000 bounds on one variable, lower ones weakening and upper ones strengthening
// in turn; far inside its limit its answer is z3's, and z3 accepts the model.
TEST(SindralManyBounds, ReproducerIsAnsweredWithAModel) {
    const std::string script = gunzip(std::string(FIXTURES_DIR) + "/lia-bounds-one-var-40000-past-tlimit.smt2.gz");
    ASSERT_FALSE(script.empty());
    Result r = sindral(script + "(get-value (x y))\n", 60);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(firstLine(r.out), "sat") << r.err;
    EXPECT_EQ(r.err, "");
    const std::string problem = script.substr(0, script.find("(check-sat)"));
    std::string oracle = suite::z3Output(script);
    if (oracle.empty()) GTEST_SKIP() << "z3 is not installed";
    EXPECT_EQ(firstLine(oracle), "sat");
    EXPECT_EQ(firstLine(suite::z3Output(problem + suite::valuesAsAssertions(r.out) + "(check-sat)\n")), "sat") << r.out;
}

// Small sizes of every shape: the answer is z3's; a model satisfies the assertions for z3 and for
// the oracle; a core is made of the script's names, and its assertions alone are unsat for both.
TEST(SindralManyBounds, SmallShapesAnswerAsZ3) {
    struct Case { bool reals, sum; Order order; bool mixedOps; Kind kind; bool cores; };
    const Case cases[] = {
        {false, false, Order::Random, false, Kind::Sat, false},
        {false, false, Order::Ascending, true, Kind::Unsat, true},
        {false, false, Order::Descending, true, Kind::Point, true},
        {false, false, Order::Reproducer, false, Kind::Sat, true},
        {false, false, Order::Random, true, Kind::Gap, true},
        {false, false, Order::Random, true, Kind::Unsat, false},
        {false, true, Order::Random, true, Kind::Sat, false},
        {false, true, Order::Descending, false, Kind::Unsat, true},
        {false, true, Order::Ascending, true, Kind::Point, false},
        {false, true, Order::Reproducer, true, Kind::Gap, false},
        {true, false, Order::Random, true, Kind::Sat, true},
        {true, false, Order::Descending, true, Kind::Unsat, false},
        {true, false, Order::Ascending, false, Kind::Point, true},
        {true, false, Order::Random, true, Kind::Gap, true},
        {true, true, Order::Reproducer, true, Kind::Unsat, true},
        {true, true, Order::Random, false, Kind::Sat, false},
        {true, true, Order::Descending, true, Kind::Point, true},
        {true, true, Order::Ascending, true, Kind::Gap, false},
    };
    const bool z3 = !suite::z3Output("(check-sat)\n").empty();
    unsigned seed = 1;
    for (const Case& c : cases) {
        const Script s(c.reals, c.sum, c.order, c.mixedOps, c.kind, c.cores, 1500, seed++);
        const std::string name = s.name();
        ASSERT_EQ(s.feasible(), s.expected() == "sat") << name;
        Result r = sindral(s.script(), 60);
        ASSERT_TRUE(r.exited) << name;
        EXPECT_EQ(r.err, "") << name;
        ASSERT_EQ(firstLine(r.out), s.expected()) << name;
        if (s.expected() == "sat") {
            EXPECT_TRUE(s.modelHolds(r.out)) << name << "\n" << r.out;
        } else if (c.cores) {
            EXPECT_TRUE(s.coreRefutes(coreNames(r.out))) << name << "\n" << r.out;
        }
        if (!z3) continue;
        EXPECT_EQ(firstLine(suite::z3Output(s.problem() + "(check-sat)\n")), s.expected()) << name;
        if (s.expected() == "sat") {
            EXPECT_EQ(firstLine(suite::z3Output(s.problem() + suite::valuesAsAssertions(r.out) + "(check-sat)\n")), "sat")
                << name << "\n" << r.out;
        } else if (c.cores) {
            EXPECT_EQ(firstLine(suite::z3Output(s.coreProblem(coreNames(r.out)) + "(check-sat)\n")), "unsat")
                << name << "\n" << r.out;
        }
    }
}

// 200,000 bounds, far inside a limit of 60 s: the answer, with a model or a core the oracle
// accepts, in a few seconds of processor time; the insertion sort needed about two minutes, beyond
// the guard of 30 s.
TEST(SindralManyBounds, LargeShapesAnswerFarInsideTheirLimit) {
    struct Case { bool reals, sum; Order order; bool mixedOps; Kind kind; bool cores; };
    const Case cases[] = {
        {false, false, Order::Descending, true, Kind::Sat, false},
        {true, true, Order::Random, true, Kind::Unsat, true},
    };
    for (const Case& c : cases) {
        const Script s(c.reals, c.sum, c.order, c.mixedOps, c.kind, c.cores, 200000, 11);
        const std::string name = s.name();
        Result r = sindral(s.script(), 60, 30);
        ASSERT_TRUE(r.exited) << name << ": ended by the guard";
        EXPECT_EQ(r.err, "") << name;
        ASSERT_EQ(firstLine(r.out), s.expected()) << name;
        if (s.expected() == "sat") {
            EXPECT_TRUE(s.modelHolds(r.out)) << name;
        } else if (c.cores) {
            EXPECT_TRUE(s.coreRefutes(coreNames(r.out))) << name << "\n" << r.out;
        }
    }
}

// 200,000 bounds at a limit of 2 s: an answer the oracle accepts, or "unknown" once the limit is
// reached, well inside the guard of 30 s of processor time either way.
TEST(SindralManyBounds, LargeShapesAnswerOrSayUnknownAtASmallLimit) {
    struct Case { bool reals, sum; Order order; bool mixedOps; Kind kind; bool cores; };
    const Case cases[] = {
        {false, false, Order::Reproducer, false, Kind::Sat, false},
        {false, true, Order::Ascending, true, Kind::Point, true},
        {true, false, Order::Random, true, Kind::Gap, false},
        {false, false, Order::Descending, true, Kind::Unsat, true},
    };
    for (const Case& c : cases) {
        const Script s(c.reals, c.sum, c.order, c.mixedOps, c.kind, c.cores, 200000, 13);
        const std::string name = s.name();
        Result r = sindral(s.script(), 2, 30);
        ASSERT_TRUE(r.exited) << name << ": ended by the guard";
        EXPECT_EQ(r.err, "") << name;
        const std::string answer = firstLine(r.out);
        if (answer == "unknown") continue;
        ASSERT_EQ(answer, s.expected()) << name;
        if (answer == "sat") {
            EXPECT_TRUE(s.modelHolds(r.out)) << name;
        } else if (c.cores) {
            EXPECT_TRUE(s.coreRefutes(coreNames(r.out))) << name << "\n" << r.out;
        }
    }
}
