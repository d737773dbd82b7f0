// The SMT-LIB solving entries over a small polynomial constraint type of the test's own:
// the bounded constraint, the decoding of models, and a differential check that every "sat"
// model that sindralNIA, z3 or the Yices layer returns satisfies the constraint it answered (and
// that no two solvers contradict each other).

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "constraint/Solver/SMTLIB.hpp"

namespace constraint {
namespace {

// sum of coefficient * product of variables, compared with 0.
struct Atom {
    // randomConstraint casts the numbers 0 to 2 to this type, so a new relation also needs a wider
    // range there.
    enum Rel { Geq, Gr, Eq } rel = Geq;
    // The empty key is the constant term and a repeated name is a power. Since the empty vector
    // sorts first, the constant is also the first term that smt prints.
    std::map<std::vector<std::string>, std::int64_t> terms;  // Monomial (sorted variables) -> coefficient.
};
using Conj = std::vector<Atom>;                               // The conjunction of its atoms.

// SMT-LIB has no negative numerals, so -3 has to be written as (- 3).
std::string number(std::int64_t n) { return n < 0 ? "(- " + std::to_string(-n) + ")" : std::to_string(n); }

// This is what the solving entries are given to work on Conj without knowing its structure. The
// list from vars ties the parts together: smt names a variable by its position in that list, and
// decodeModel turns v0, v1 and so on back into variables through the same list.
struct TestOps {
    using Var = std::string;
    std::vector<Var> vars(const Conj& c) const {
        // The set removes repeats and sorts, so the numbering of the variables does not depend on
        // where they occur in the constraint.
        std::set<Var> s;
        for (const Atom& a : c)
            for (const auto& [m, k] : a.terms) s.insert(m.begin(), m.end());
        return {s.begin(), s.end()};
    }
    Conj top() const { return {}; }
    // The atoms of a come before those of b, and the expected text of the bounds test depends on
    // that.
    Conj conj(const Conj& a, const Conj& b) const {
        Conj out = a;
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    // This encodes x + b >= 0, which is x >= -b: for b = 3, x may go down to -3. The caller passes
    // the size of the bound, not a negative number.
    Conj atLeast(const Var& x, std::int64_t b) const { return {Atom{Atom::Geq, {{{x}, 1}, {{}, b}}}}; }
    Conj atMost(const Var& x, std::int64_t b) const { return {Atom{Atom::Geq, {{{}, b}, {{x}, -1}}}}; }
    std::string smt(const Conj& c, const std::vector<Var>& vs) const {
        // vs must contain every variable of c. One that is missing would get the number vs.size(),
        // a name that is not declared.
        auto name = [&](const Var& x) { return "v" + std::to_string(std::find(vs.begin(), vs.end(), x) - vs.begin()); };
        std::string out = "(and";  // The empty conjunction prints "(and)": the entry must not send it.
        for (const Atom& a : c) {
            // The leading 0 gives + a second operand when the atom has a single term, as in (+ 0
            // 3).
            std::string sum = "(+ 0";
            for (const auto& [m, k] : a.terms) {
                if (m.empty()) {
                    sum += " " + number(k);
                    continue;
                }
                sum += " (* " + number(k);
                // Powers are written out: a squared becomes (* 1 v0 v0).
                for (const Var& x : m) sum += " " + name(x);
                sum += ")";
            }
            sum += ")";
            out += std::string(a.rel == Atom::Geq ? " (>= " : a.rel == Atom::Gr ? " (> " : " (= ") + sum + " 0)";
        }
        return out + ")";
    }
};

bool holds(const Conj& c, const std::map<std::string, std::int64_t>& model) {
    for (const Atom& a : c) {
        // Without a bound a solver may return large values, and their product could overflow 64
        // bits, so the sum is kept in 128.
        __int128 sum = 0;
        for (const auto& [m, k] : a.terms) {
            __int128 p = k;
            // A variable the model does not mention counts as 0.
            for (const std::string& x : m) p *= model.count(x) ? model.at(x) : 0;
            sum += p;
        }
        // Each branch states when the atom fails. An empty conjunction never gets here and holds.
        if (a.rel == Atom::Geq ? sum < 0 : a.rel == Atom::Gr ? sum <= 0 : sum != 0) return false;
    }
    return true;
}

TEST(SolveSMTLIB, BoundsComeFirstInVariableOrder) {
    TestOps ops;
    Conj c = {Atom{Atom::Gr, {{{"b", "a"}, 1}}}};
    std::vector<std::string> vs = ops.vars(c);
    // vars sorts the names, so a is v0 and b is v1, and the key {b, a} prints as v1 v0. All lower
    // bounds come first, then all upper bounds, then the constraint itself.
    EXPECT_EQ(ops.smt(boundedConstraint(ops, 3, vs, c), vs),
              "(and (>= (+ 0 3 (* 1 v0)) 0) (>= (+ 0 3 (* 1 v1)) 0) (>= (+ 0 3 (* (- 1) v0)) 0)"
              " (>= (+ 0 3 (* (- 1) v1)) 0) (> (+ 0 (* 1 v1 v0)) 0))");
    EXPECT_EQ(ops.smt(boundedConstraint(ops, std::nullopt, vs, c), vs), ops.smt(c, vs));
    EXPECT_EQ(support::fatalMessage([&] { boundedConstraint(ops, -1, vs, c); }),
              "Error (SolverSMTExt): a bound on the variables must not be negative");
}

TEST(SolveSMTLIB, ModelDecoding) {
    std::vector<std::string> vs = {"a", "b", "c"};
    auto decoded = [&](std::vector<std::string> names) {
        std::vector<Equation> items;
        // Each equation gets its position as value, so the decoded text shows which item an entry
        // came from.
        for (std::size_t i = 0; i < names.size(); ++i) items.push_back({names[i], Value::I(static_cast<std::int64_t>(i))});
        auto m = decodeModel(items, vs);
        if (!m) return std::string("none");
        std::string out;
        for (const auto& [x, v] : *m) out += x + "=" + showValue(v.first) + "," + std::to_string(v.second) + " ";
        return out;
    };
    // The result follows the order of the items, not that of vs, and a repeated name is kept
    // twice. Leading zeros are accepted, so v002 is the variable at index 2.
    EXPECT_EQ(decoded({"v2", "v0"}), "c=0,1 a=1,1 ");
    EXPECT_EQ(decoded({"v1", "v1"}), "b=0,1 b=1,1 ");
    EXPECT_EQ(decoded({"v002"}), "c=0,1 ");
    // An empty model is a valid result and differs from "none", which stands for a name that could
    // not be decoded.
    EXPECT_EQ(decoded({}), "");
    // v3 is one past the last of the three variables; the others are not a lower-case v followed
    // by digits alone.
    for (std::string bad : {"v3", "V1", "v", "x0", "v1a", "v-1"}) EXPECT_EQ(decoded({bad}), "none") << bad;
}

Conj randomConstraint(std::mt19937& rng) {
    const std::vector<std::string> names = {"a", "b", "c"};
    // The standard does not fix how distributions turn random bits into numbers, so the same seed
    // can give other constraints with another standard library.
    std::uniform_int_distribution<int> atoms(1, 3), monomials(1, 3), degree(0, 2), var(0, 2), coef(-4, 4), rel(0, 2);
    Conj c;
    for (int i = atoms(rng); i > 0; --i) {
        Atom a;
        a.rel = static_cast<Atom::Rel>(rel(rng));
        for (int j = monomials(rng); j > 0; --j) {
            std::vector<std::string> m;
            for (int d = degree(rng); d > 0; --d) m.push_back(names[var(rng)]);
            // Sorting makes a.b and b.a one key, so their coefficients add up in the map.
            std::sort(m.begin(), m.end());
            std::int64_t k = coef(rng);
            // Zero draws are skipped, so an atom can end up without terms and compare 0 with 0.
            // Coefficients that cancel leave an entry of 0, whose variables still count in vars.
            if (k != 0) a.terms[m] += k;
        }
        c.push_back(a);
    }
    return c;
}

TEST(SolveSMTLIB, SatModelsSatisfyTheConstraint) {
    TestOps ops;
    std::mt19937 rng(20261217);
    const Solver solvers[] = {Solver::Sindrals, Solver::Z3, Solver::Yices};
    for (int round = 0; round < 16; ++round) {
        Conj c = randomConstraint(rng);
        // Odd rounds bound each variable to -3 .. 3, and even rounds leave them free.
        std::optional<std::int64_t> bound = round % 2 ? std::optional<std::int64_t>(3) : std::nullopt;
        std::set<Answer> answers;
        for (Solver s : solvers) {
            SolveResult<TestOps> r = solveSMTLIB(ops, bound, 20, s, 2, c);
            EXPECT_TRUE(r.trouble.empty()) << showSolver(s) << ": " << r.trouble;
            EXPECT_EQ(r.model.has_value(), r.answer == Answer::Sat);
            if (r.answer == Answer::Sat) {
                std::map<std::string, std::int64_t> model;
                for (const auto& [x, v] : *r.model) {
                    ASSERT_EQ(v.first.kind, Value::Kind::I);
                    model[x] = v.first.i;
                    if (bound) {
                        EXPECT_LE(std::abs(v.first.i), *bound) << showSolver(s);
                    }
                }
                // c is the constraint without the added bounds, which is why the bound is checked
                // separately above.
                EXPECT_TRUE(holds(c, model)) << showSolver(s) << " round " << round << ": " << ops.smt(c, ops.vars(c));
            }
            // Other answers are not recorded, since a solver that gives up contradicts nobody. Two
            // entries in the set mean that one solver said sat and another unsat.
            if (r.answer == Answer::Sat || r.answer == Answer::Unsat) answers.insert(r.answer);
        }
        EXPECT_LE(answers.size(), 1u) << "solvers disagree on round " << round << ": " << ops.smt(c, ops.vars(c));
    }
}

// A constraint that holds trivially is sent as the formula true, not as an empty conjunction.
TEST(SolveSMTLIB, TrivialConstraintIsSat) {
    TestOps ops;
    for (Solver s : {Solver::Sindrals, Solver::Z3, Solver::Yices}) {
        SolveResult<TestOps> r = solveSMTLIB(ops, 2, 10, s, 2, Conj{});
        // Without variables the bound of 2 adds no atoms either. The model must be present but
        // empty.
        EXPECT_EQ(r.answer, Answer::Sat) << showSolver(s) << ": " << r.trouble;
        ASSERT_TRUE(r.model);
        EXPECT_TRUE(r.model->empty());
    }
    // The atom says a - 2 > 0 with no bound, so a model has to give a at least 3. The checks below
    // apply only to a sat answer.
    SolveResult<TestOps> r = solveSMTLIB(ops, std::nullopt, 10, Solver::Sindrals, 1, Conj{Atom{Atom::Gr, {{{"a"}, 1}, {{}, -2}}}});
    if (r.answer == Answer::Sat) {
        ASSERT_EQ(r.model->size(), 1u);
        EXPECT_GT(r.model->front().second.first.i, 2);
    }
}

}  // namespace
}  // namespace constraint

namespace constraint {
namespace {

// sindralNIA itself, run on scripts it answers: its acknowledgements, its answer line and its
// model file read back.
TEST(SolveSMTLIB, RealSindralNIAAnswers) {
    // Neither variable is constrained, yet the model has to list both.
    const std::string twoFree = "(set-logic QF_NIA)\n\n(declare-fun v0 () Int)\n(declare-fun v1 () Int)\n(assert true\n)\n(check-sat)\n";
    SolverAnswer a = run(Solver::Sindrals, {twoFree, 2}, 10).answer;
    EXPECT_EQ(support::show(a.answer), "Sat") << a.trouble;
    ASSERT_TRUE(a.model);
    // These are still the names from the script; run does not map them back to variables as
    // solveSMTLIB does.
    EXPECT_EQ(support::show(*a.model), R"(["v0" ::= I 0,"v1" ::= I 0])");
    SolverAnswer u = run(Solver::Sindrals, {"(set-logic QF_NIA)\n(assert false\n)\n(check-sat)\n", 2}, 10).answer;
    EXPECT_EQ(support::show(u.answer), "Unsat") << u.trouble;
    EXPECT_FALSE(u.model);
}

}  // namespace
}  // namespace constraint
