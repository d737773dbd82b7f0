// The difference-logic solver: atoms and their literals, consistency by potentials with negative
// cycles as conflicts, propagation with path explanations, backtracking; and, against z3, random
// constraint sets driven as the engine drives the solver, and random formulas solved by the engine.

#include "TermStore.hpp"
#include "PrefixTerms.hpp"
#include "SATTestSupport.hpp"
#include "Z3Batch.hpp"
#include "sindral/Terms/TermsDB.hpp"
#include "sindral/DifferenceLogic/DifferenceLogic.hpp"
#include "sindral/SATEngine/SATSolver.hpp"
#include "sindral/Theories/TheorySolvers.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>

using namespace sindral;

namespace {

// A store with the numeric variables x, y, z, ... and atoms (op (- a b) k).
struct Store : test::TermStore {
    // Sort of the numeric variables: Int under QF_IDL when true, Real under QF_RDL when false.
    // Each test hands the same flag to solver_DL::setInteger, so that the terms and the solver's
    // bounds agree on the sort.
    bool integer;
    explicit Store(bool integer_, int vars = 3)
        : TermStore(integer_ ? logic::QF_IDL : logic::QF_RDL, {sort::Int, sort::Real}), integer(integer_) {
        db.setTypeCheckOff();
        for (int i = 0; i < vars; ++i) db.declareConstant(name(i), integer ? sort::Int : sort::Real);
    }
    // The one source of names for the store, the SMT-LIB text and the look-ups by name, so both
    // sides of a comparison speak of the same variables. Indices 0 to 5 give letters and later
    // ones a number, 6 giving "x6", which can't clash with the plain "x" of index 0.
    static std::string name(int i) {
        static const char* letters[] = {"x", "y", "z", "u", "v", "w"};
        return i < 6 ? letters[i] : "x" + std::to_string(i);
    }
    Term var(int i) { return db.addTerm(name(i)); }
    // Takes variable indices and not solver codes: op is one of the sym comparison codes, and a =
    // 0, b = 1, k = 3 with sym::Le gives (<= (- x y) 3).
    Term atom(int op, int a, int b, const mpq_class& k) { return db.addTerm(op, db.addMinus(var(a), var(b)), db.addNum(k)); }
    Term parse(const std::string& text);
};

Term Store::parse(const std::string& text) { return test::parsePrefix(db, text); }

// Prints through the stream operator, so that numbers of either representation can be compared
// with a literal text; a strict real bound then shows its infinitesimal part, as in "3 - 1@".
template <typename Number>
std::string show(const Number& n) {
    std::ostringstream out;
    out << n;
    return out.str();
}

// Decoded constraint of a literal, printed as "a - b <= k".
template <typename Number>
std::string decoded(const solver_DL<Number>& s, Lit l) {
    // a and b come back as the solver's variable codes, given in the order the names were read,
    // and not as indices of Store::name.
    int a, b;
    Number k;
    s.decodifyLiteral(l, a, b, k);
    return std::to_string(a) + " - " + std::to_string(b) + " <= " + show(k);
}

// ---- Atoms -------------------------------------------------------------------------------------

TEST(DifferenceLogicAtoms, ComparisonsBecomeStoredAtomsAndTheirLiterals) {
    // The variable offered is 5; variable codes follow the order in which names are read.
    struct Case { bool integer; const char* before; const char* atom; Lit literal; const char* asserted; };
    // A positive literal is twice its variable plus one, so variable 5 gives 11, while 2 and 3 are
    // false and true on variable 1. Over the integers a bound is tightened to a whole number: x -
    // y < 5/2 becomes <= 2, x - y > 5/2 becomes y - x <= -3, and 2x - 2y <= 7 becomes x - y <= 3.
    // Over the reals strictness stays in the bound as "- 1@".
    const Case cases[] = {
        // A new atom always gives the positive literal of the variable offered.
        {true,  "", "(<= (- x y) 3)", 11, "1 - 2 <= 3"},
        {true,  "", "(< (- x y) 3)", 11, "1 - 2 <= 2"},
        {false, "", "(< (- x y) 3)", 11, "1 - 2 <= 3 - 1@"},
        {true,  "", "(< (- x y) (/ 5 2))", 11, "1 - 2 <= 2"},
        {true,  "", "(> (- x y) (/ 5 2))", 11, "2 - 1 <= (-3)"},
        {false, "", "(> (- x y) (/ 5 2))", 11, "2 - 1 <= (-5/2) - 1@"},
        {true,  "", "(<= (- (+ x x) (+ y y)) 7)", 11, "1 - 2 <= 3"},
        {true,  "", "(< x y)", 11, "1 - 2 <= (-1)"},
        // x coded after y (x 3, y 1): the stored atom is y - x <= -5 under the code -5.
        {true,  "(<= (- y z) 0)", "(<= (- x y) 4)", 11, "3 - 1 <= 4"},
        {true,  "", "(< x x)", 2, ""},
        {true,  "", "(<= x x)", 3, ""},
        {false, "", "(> (- x x) (~ 1))", 3, ""},
    };
    for (const Case& c : cases) {
        Store st(c.integer);
        solver_DL<NumberDLPrec> s;
        s.setInteger(c.integer);
        // Read first under variable 4, this atom fixes the codes y = 1 and z = 2, so x gets 3 in
        // the atom under test, and variable 5 is still free for it.
        if (*c.before) s.abstractLiteral(st.db, st.parse(c.before), 4);
        Lit l = s.abstractLiteral(st.db, st.parse(c.atom), 5);
        EXPECT_EQ(l, c.literal) << c.atom;
        // Literals 2 and 3 are constants and have no constraint to decode. For them the check is
        // that x, whose code is 1, got no entry in its list of literals: x - x must not become an
        // edge.
        if (l > 3) EXPECT_EQ(decoded(s, l), c.asserted) << c.atom;
        else EXPECT_EQ(s.literalsFromSize(1), 0u) << c.atom;
    }
}

TEST(DifferenceLogicAtoms, EquivalentAtomsShareOneVariable) {
    // A pair that isn't the same must be exact opposites. Over the integers x - y < 5/2 and x - y
    // < 3 both mean x - y <= 2 and share a literal, whereas x - y > 5/2 means x - y >= 3 and gets
    // the negation.
    struct Case { bool integer; const char* first; const char* second; bool same; };
    const Case cases[] = {
        {true,  "(<= (- x y) 3)", "(>= (- y x) (~ 3))", true},
        {true,  "(<= (- x y) 3)", "(> (- x y) 3)", false},
        {true,  "(<= (- x y) 3)", "(< (- y x) (~ 3))", false},
        {true,  "(< (- x y) (/ 5 2))", "(< (- x y) 3)", true},
        {true,  "(< (- x y) (/ 5 2))", "(> (- x y) (/ 5 2))", false},
        {false, "(< (- x y) 3)", "(>= (- x y) 3)", false},
        {false, "(< (- x y) 3)", "(> (- y x) (~ 3))", true},
    };
    for (const Case& c : cases) {
        Store st(c.integer);
        solver_DL<NumberDLPrec> s;
        s.setInteger(c.integer);
        Lit a = s.abstractLiteral(st.db, st.parse(c.first), 2);
        Lit b = s.abstractLiteral(st.db, st.parse(c.second), 3);
        EXPECT_EQ(b, c.same ? a : negLit(a)) << c.first << " / " << c.second;
        EXPECT_EQ(s.largestAtomVariable(), 2) << "the second variable offered stays free";
        // The negation of a bound on a - b is a bound on b - a, so an atom with both its literals
        // puts each of its two names as often on the left as on the right.
        for (int v = 1; v <= 2; ++v) EXPECT_EQ(s.literalsFromSize(v), s.literalsToSize(v));
    }
}

// Failure has two signs that are tested together: a message on standard output and the literal 0,
// which is no literal of any variable. The capture has to be open before the call and is read
// right after it.
TEST(DifferenceLogicAtoms, WhatCannotBeReadIsReportedAndGetsNoLiteral) {
    Store st(true);
    solver_DL<NumberDL> s;
    testing::internal::CaptureStdout();
    Lit l = s.abstractLiteral(st.db, st.parse("(= (- x y) 3)"), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error abstracting ( = ( - x y ) 3 )\n");
    EXPECT_EQ(l, 0);
    EXPECT_EQ(s.largestVariable(), 2) << "the names are coded all the same";
    // A fraction has no value in the one-word numbers over the reals; a huge integer has none
    // either: both are refused instead of read wrongly.
    for (const char* atom : {"(<= (- x y) (/ 1 3))", "(<= (- x y) 9223372036854775807)"}) {
        // A new store and solver for each atom, so that nothing coded for the first can influence
        // the second. The integer tried here is 2^63 - 1: even the greatest signed 64-bit value is
        // on the refused side.
        Store real(false);
        solver_DL<NumberDL> r;
        r.setInteger(false);
        testing::internal::CaptureStdout();
        EXPECT_EQ(r.abstractLiteral(real.db, real.parse(atom), 2), 0) << atom;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in NumberDL(mpq_class& rat)\n") << atom;
    }
}

// ---- Consistency, propagation, backtracking ----------------------------------------------------

// A solver over x, y, z with the given atoms (variables 2, 3, ... in order), ready for the search.
template <typename Number>
struct Fixture {
    // Owns the terms that the atoms are parsed into; it is built before the solver and the
    // literals, and the constructor body uses all three.
    Store st;
    solver_DL<Number> s;
    // lit[i] is the literal of the i-th atom text, which is how the tests name literals. Two
    // entries may share a variable, with equal or opposite signs, when their atoms are equivalent
    // or contrary.
    std::vector<Lit> lit;
    Fixture(bool integer, std::vector<std::string> atoms) : st(integer) {
        s.setInteger(integer);
        int next = 2;
        for (const std::string& a : atoms) {
            Lit l = s.abstractLiteral(st.db, st.parse(a), next);
            // The offered number is used up only if the literal came back on it. An atom that
            // matches an earlier one returns that one's variable, and advancing then would leave a
            // gap in the numbering.
            if (static_cast<int>(litVar(l)) == next) ++next;
            lit.push_back(l);
        }
        // Comes after the last atom and before the first setTrue: the search starts from a fixed
        // set of atoms.
        s.initializeAfterParsing();
    }
    // Queues all the given literals and checks them in one go. The result is 0 when they are
    // consistent with what was asserted before, or minus the number of literals in the conflict.
    // Opening a level with setBTPoint is left to the caller.
    int assert_(std::vector<int> which) {
        for (int i : which) s.setTrue(lit[static_cast<size_t>(i)]);
        return s.checkConsistency(false);
    }
    // Takes the size as a positive number, so callers pass the negated result of the check. The
    // solver counts from 1, and the literals belong to the last failed check.
    std::vector<Lit> conflict(int n) {
        std::vector<Lit> out;
        for (int i = 1; i <= n; ++i) out.push_back(s.ithInconsist(i));
        return out;
    }
    std::vector<Lit> explanation(Lit l) {
        std::vector<Lit> out;
        // explain has to run before ithExplain, since it works out the reasons and returns how
        // many there are; it throws std::logic_error for a literal that isn't implied.
        int n = s.explain(l);
        for (int i = 1; i <= n; ++i) out.push_back(s.ithExplain(i));
        return out;
    }
};

// The bounds around a cycle add up to the verdict. 3 and -4 give -1, a conflict; 3 and -3 give 0,
// which is allowed unless one of the bounds is strict, as in the third case. With three edges 1 +
// 1 - 3 = -1 is a conflict and 1 + 1 - 2 = 0 is not.
TEST(DifferenceLogicConsistency, NegativeCyclesAreConflictsOfTheirLiterals) {
    struct Case { bool integer; std::vector<std::string> atoms; int result; std::vector<int> conflict; };
    const Case cases[] = {
        {true, {"(<= (- x y) 3)", "(<= (- y x) (~ 3))"}, 0, {}},
        {true, {"(<= (- x y) 3)", "(<= (- y x) (~ 4))"}, -2, {1, 0}},
        {false, {"(< (- x y) 3)", "(<= (- y x) (~ 3))"}, -2, {1, 0}},
        {false, {"(<= (- x y) 3)", "(<= (- y x) (~ 3))"}, 0, {}},
        {true, {"(<= (- x y) 1)", "(<= (- y z) 1)", "(<= (- z x) (~ 3))"}, -3, {2, 1, 0}},
        {true, {"(<= (- x y) 1)", "(<= (- y z) 1)", "(<= (- z x) (~ 2))"}, 0, {}},
    };
    for (const Case& c : cases) {
        Fixture<NumberDL> f(c.integer, c.atoms);
        std::vector<int> all;
        for (size_t i = 0; i < c.atoms.size(); ++i) all.push_back(static_cast<int>(i));
        int r = f.assert_(all);
        EXPECT_EQ(r, c.result) << c.atoms.back();
        if (r < 0) {
            std::vector<Lit> expected;
            for (int i : c.conflict) expected.push_back(f.lit[static_cast<size_t>(i)]);
            std::vector<Lit> got = f.conflict(-r);
            // Compared as sets: a cycle has no first edge, so the order in which its literals are
            // reported is not part of what is tested.
            EXPECT_EQ(std::set<Lit>(got.begin(), got.end()), std::set<Lit>(expected.begin(), expected.end())) << c.atoms.back();
            EXPECT_EQ(f.s.numberAsserted(), static_cast<int>(c.atoms.size())) << "the conflicting edge stays until backtracking";
        }
    }
}

// Literal 0 is asserted below the first backtrack point and stays throughout. Literals 0, 1 and 2
// close a cycle of 1 + 1 - 3 = -1, while with literal 3 in place of 2 the sum is 0, which is
// consistent.
TEST(DifferenceLogicConsistency, BacktrackingDropsEdgesAndKeepsValidPotentials) {
    Fixture<NumberDL> f(true, {"(<= (- x y) 1)", "(<= (- y z) 1)", "(<= (- z x) (~ 3))", "(<= (- z x) (~ 2))"});
    EXPECT_EQ(f.assert_({0}), 0);
    f.s.setBTPoint();
    EXPECT_EQ(f.assert_({1}), 0);
    f.s.setBTPoint();
    EXPECT_LT(f.assert_({2}), 0);
    f.s.backtrack(1);
    // Only the edge that closed the negative cycle is gone; the edges of the base level and of the
    // first level remain.
    EXPECT_EQ(f.s.numberAsserted(), 2);
    f.s.setBTPoint();
    EXPECT_EQ(f.assert_({3}), 0);
    EXPECT_EQ(f.s.numberAsserted(), 3);
    // Potentials are not restored: they stay valid for fewer edges, so asserting the same
    // literal again changes none.
    f.s.backtrack(1);
    // The potentials are kept as text after the edge of literal 3 was dropped. They were found
    // with that edge present and so already satisfy it, which is why putting it back needs no
    // repair.
    std::vector<std::string> before;
    for (int v = 1; v <= 3; ++v) before.push_back(show(f.s.potentialOf(v)));
    f.s.setBTPoint();
    EXPECT_EQ(f.assert_({3}), 0);
    for (int v = 1; v <= 3; ++v) EXPECT_EQ(show(f.s.potentialOf(v)), before[static_cast<size_t>(v - 1)]);
    // Entries not yet checked go with their level and leave the checked ones alone.
    f.s.setBTPoint();
    f.s.setTrue(f.lit[2]);
    f.s.backtrack(1);
    // State -2 means unassigned. The literal was queued but never checked, so backtracking has to
    // clear its mark too, or a later check would still see an assigned atom.
    EXPECT_EQ(f.s.stateOf(litVar(f.lit[2])), -2);
    EXPECT_EQ(f.s.checkConsistency(false), 0);
    EXPECT_EQ(f.s.numberAsserted(), 3);
}

// Each round is one check inside its own level, and there are more rounds than the limit of 100000
// that the counter must stay under.
TEST(DifferenceLogicConsistency, RepairNumbersWrapAroundWithoutHarm) {
    Fixture<NumberDL> f(true, {"(<= (- x y) (~ 1))", "(<= (- y x) 0)", "(<= (- y x) 1)"});
    for (int i = 0; i < 100005; ++i) {
        f.s.setBTPoint();
        ASSERT_EQ(f.assert_({i % 2 == 0 ? 0 : 2}), 0);
        f.s.backtrack(1);
    }
    EXPECT_LT(f.s.repairNumber(), 100000);
    f.s.setBTPoint();
    // After the wrap both verdicts must still come out right: -1 + 1 = 0 is consistent, and then y
    // - x <= 0 closes a cycle of -1 with x - y <= -1, a conflict of two literals.
    EXPECT_EQ(f.assert_({0, 2}), 0);
    EXPECT_EQ(f.assert_({1}), -2);
}

TEST(DifferenceLogicConsistency, ModelValuesSatisfyTheEdgesAndReadZeroAtTheArtificialZero) {
    Fixture<NumberDLPrec> f(false, {"(< (- x y) (~ 2))", "(<= (- y z) (/ 1 2))"});
    // Chosen before the check; the values read below are relative to z, which therefore reads 0
    // itself.
    f.s.setArtificialZero("z");
    ASSERT_EQ(f.assert_({0, 1}), 0);
    TermsDB& db = f.st.db;
    NumberDLPrec x = f.s.value("x", db), y = f.s.value("y", db), z = f.s.value("z", db);
    EXPECT_EQ(show(z), "0");
    // The second argument is the infinitesimal part, here none, so this asks for x - y strictly
    // below -2. The next line puts y - z <= 1/2 the other way round, as 1/2 not being less than y
    // - z.
    EXPECT_TRUE(x - y < NumberDLPrec(-2, 0));
    EXPECT_FALSE(NumberDLPrec(mpq_class(1, 2), 0) < y - z);
    // A name that no atom mentioned has no potential and reads as zero.
    EXPECT_EQ(f.s.value("never-seen"), "0");
}

TEST(DifferenceLogicPropagation, ImpliedLiteralsAreExplainedByShortestPaths) {
    {   // x - y <= 3 implies x - y <= 5.
        Fixture<NumberDL> f(true, {"(<= (- x y) 3)", "(<= (- x y) 5)"});
        ASSERT_EQ(f.assert_({0}), 0);
        // Returns how many literals were newly implied; ithConseq then reads them, counting from
        // 1.
        ASSERT_EQ(f.s.theoryPropagate(1), 1);
        EXPECT_EQ(f.s.ithConseq(1), f.lit[1]);
        EXPECT_EQ(f.explanation(f.lit[1]), std::vector<Lit>{f.lit[0]});
    }
    {   // x - y <= 1 and y - z <= 2 imply x - z <= 3, found with the second edge.
        Fixture<NumberDL> f(true, {"(<= (- x y) 1)", "(<= (- y z) 2)", "(<= (- x z) 3)"});
        ASSERT_EQ(f.assert_({0}), 0);
        // With x - y alone there is no path from x to z, so nothing follows yet. The second edge
        // completes a path of length 1 + 2 = 3, which just meets the bound of the third atom.
        EXPECT_EQ(f.s.theoryPropagate(1), 0);
        ASSERT_EQ(f.assert_({1}), 0);
        ASSERT_EQ(f.s.theoryPropagate(1), 1);
        // The state of an implied atom is the number of edges asserted when it was found, here 2.
        // Asserted atoms read -1 and unassigned ones -2. The explanation below lists the path with
        // the newer edge first.
        EXPECT_EQ(f.s.stateOf(litVar(f.lit[2])), 2);
        EXPECT_EQ(f.explanation(f.lit[2]), (std::vector<Lit>{f.lit[1], f.lit[0]}));
    }
    {   // Over the reals x - y < 3 implies x - y <= 3, and x - y <= 3 does not imply x - y < 3.
        Fixture<NumberDLPrec> f(false, {"(< (- x y) 3)", "(<= (- x y) 3)"});
        ASSERT_EQ(f.assert_({0}), 0);
        EXPECT_EQ(f.s.theoryPropagate(1), 1);
        Fixture<NumberDLPrec> g(false, {"(<= (- x y) 3)", "(< (- x y) 3)"});
        ASSERT_EQ(g.assert_({0}), 0);
        EXPECT_EQ(g.s.theoryPropagate(1), 0);
    }
}

// From x - y <= 1 and y - z <= 2 follows x - z <= 3. That makes the third atom true and the fourth
// false, because z - x <= -5 would need x - z >= 5. Sets are compared since the order of the two
// implications doesn't matter.
TEST(DifferenceLogicPropagation, BacktrackingUndoesImplicationsAndTheyComeBack) {
    Fixture<NumberDL> f(true, {"(<= (- x y) 1)", "(<= (- y z) 2)", "(<= (- x z) 3)", "(<= (- z x) (~ 5))"});
    f.s.setBTPoint();
    ASSERT_EQ(f.assert_({0, 1}), 0);
    ASSERT_EQ(f.s.theoryPropagate(1), 2);
    std::set<Lit> first{f.s.ithConseq(1), f.s.ithConseq(2)};
    EXPECT_EQ(first, (std::set<Lit>{f.lit[2], negLit(f.lit[3])}));
    f.s.backtrack(1);
    EXPECT_EQ(f.s.stateOf(litVar(f.lit[2])), -2);
    // Backtracking took away the edges the reason was built on, so asking for it must fail instead
    // of returning a stale path.
    EXPECT_THROW(f.s.explain(f.lit[2]), std::logic_error) << "no longer implied";
    f.s.setBTPoint();
    ASSERT_EQ(f.assert_({0, 1}), 0);
    ASSERT_EQ(f.s.theoryPropagate(1), 2);
    EXPECT_EQ((std::set<Lit>{f.s.ithConseq(1), f.s.ithConseq(2)}), first);
    // A queue of level starts alone propagates nothing and still closes its block.
    f.s.setBTPoint();
    EXPECT_EQ(f.s.checkConsistency(false), 0);
    EXPECT_EQ(f.s.theoryPropagate(1), 0);
    f.s.backtrack(1);
    // The level just undone was empty. The implications were found in the level below it and so
    // outlive this backtrack.
    EXPECT_EQ(f.s.stateOf(litVar(f.lit[2])), 2) << "implied with the second edge, and still";
}

TEST(DifferenceLogicPropagation, ExplainingALiteralNotImpliedIsAnError) {
    Fixture<NumberDL> f(true, {"(<= (- x y) 3)", "(<= (- x y) 5)", "(<= (- y z) 0)"});
    ASSERT_EQ(f.assert_({0}), 0);
    ASSERT_EQ(f.s.theoryPropagate(1), 1);
    EXPECT_THROW(f.s.explain(f.lit[0]), std::logic_error) << "asserted, not implied";
    EXPECT_THROW(f.s.explain(f.lit[2]), std::logic_error) << "unassigned";
    EXPECT_THROW(f.s.explain(negLit(f.lit[1])), std::logic_error) << "the opposite of what was implied";
}

// Both literals are in the queue before the check. The first implies the second, since 3 <= 5, but
// the second already has a value: propagation counts nothing and its state stays -1, that of an
// asserted atom.
TEST(DifferenceLogicPropagation, AnAtomImpliedWhileWaitingIsNotReportedAgain) {
    Fixture<NumberDL> f(true, {"(<= (- x y) 3)", "(<= (- x y) 5)"});
    f.s.setTrue(f.lit[0]);
    f.s.setTrue(f.lit[1]);
    ASSERT_EQ(f.s.checkConsistency(false), 0);
    EXPECT_EQ(f.s.theoryPropagate(1), 0);
    EXPECT_EQ(f.s.stateOf(litVar(f.lit[1])), -1);
}

// ---- Against z3 --------------------------------------------------------------------------------

std::string smtNumber(const mpq_class& q) {
    std::string n = mpz_class(abs(q.get_num())).get_str();
    std::string body = q.get_den() == 1 ? n : "(/ " + n + " " + q.get_den().get_str() + ")";
    return q < 0 ? "(- " + body + ")" : body;
}

// Covers just the four comparisons that randomAtom draws; any other code would come out as ">=".
const char* opText(int op) { return op == sym::Lt ? "<" : op == sym::Le ? "<=" : op == sym::Gt ? ">" : ">="; }

struct RandomAtom {
    int op, a, b;
    mpq_class k;
    // Over the integers x - y < p/q is written q(x - y) < p, which keeps the question in
    // integer difference arithmetic.
    std::string smt(bool integer) const {
        std::string diff = "(- " + Store::name(a) + " " + Store::name(b) + ")";
        if (!integer) return std::string("(") + opText(op) + " " + diff + " " + smtNumber(k) + ")";
        // For k = 5/2 the text of x - y < k is (< (* 2 (- x y)) 5). The denominator of a canonical
        // fraction is positive, so multiplying by it never turns the comparison round.
        if (k.get_den() != 1) diff = "(* " + k.get_den().get_str() + " " + diff + ")";
        return std::string("(") + opText(op) + " " + diff + " " + smtNumber(mpq_class(k.get_num())) + ")";
    }
};

std::string declarations(int vars, bool integer) {
    std::string out;
    for (int i = 0; i < vars; ++i) out += "(declare-fun " + Store::name(i) + " () " + (integer ? "Int" : "Real") + ")\n";
    return out;
}

// Expects vars to be at least 2: with a single variable the loop that draws b until it differs
// from a would not end. Braced initialisation evaluates its parts from left to right, so the same
// seed gives the same atoms.
RandomAtom randomAtom(std::mt19937& rng, int vars, bool fractions) {
    static const int ops[] = {sym::Lt, sym::Le, sym::Gt, sym::Ge};
    RandomAtom a{ops[rng() % 4], static_cast<int>(rng() % static_cast<unsigned>(vars)), 0, 0};
    do a.b = static_cast<int>(rng() % static_cast<unsigned>(vars));
    while (a.b == a.a);
    // Without fractions this makes no draw at all, so the random sequence differs between
    // configurations that allow them and those that don't. With them about a third of the atoms
    // get the denominator 2 or 3.
    int den = fractions && rng() % 3 == 0 ? 2 + static_cast<int>(rng() % 2) : 1;
    a.k = mpq_class(static_cast<int>(rng() % 9) - 4, den);
    // Needed because numerator and denominator are drawn apart: 2/2 has to become 1 and 3/3
    // likewise, both for GMP's arithmetic and for the tests on the denominator in the SMT-LIB
    // text.
    a.k.canonicalize();
    return a;
}

template <typename N, bool Int>
struct Config {
    using Number = N;
    static constexpr bool integer = Int;
    // One-word numbers over the reals hold integers only.
    static constexpr bool fractions = Int || std::is_same_v<N, NumberDLPrec>;
};

template <typename C>
class DifferenceLogicAgainstZ3 : public testing::Test {
protected:
    // Skips where z3 can't be found, so that a machine without it reports skipped tests instead of
    // failures.
    void SetUp() override {
        if (!support::findProgram("z3")) GTEST_SKIP() << "z3 is not installed";
    }
};

using Configs = testing::Types<Config<NumberDL, true>, Config<NumberDLPrec, true>, Config<NumberDL, false>,
                               Config<NumberDLPrec, false>>;
TYPED_TEST_SUITE(DifferenceLogicAgainstZ3, Configs);

// The solver driven as the engine drives it: literals asserted at random over random levels,
// checked, propagated and backtracked. Every answer is a question for z3: a consistent queue is
// satisfiable (and the solver's values satisfy it exactly), a conflict is an unsatisfiable subset
// of the asserted literals, every explanation is a subset of the true literals whose conjunction
// implies the literal explained.
TYPED_TEST(DifferenceLogicAgainstZ3, ChecksPropagationsAndExplanationsAgree) {
    using Number = typename TypeParam::Number;
    const bool integer = TypeParam::integer;
    // Fixed seeds, so a failing instance can be run again by its number.
    std::mt19937 rng(integer ? 2207 : 2208);
    for (int instance = 0; instance < 30; ++instance) {
        int vars = 3 + static_cast<int>(rng() % 4);
        Store st(integer, vars);
        solver_DL<Number> s;
        s.setInteger(integer);
        // SMT-LIB text of both literals of each atom variable. An atom that repeats or negates an
        // earlier one keeps the first text, which means the same.
        std::map<Lit, std::string> text;
        std::vector<unsigned> atomVars;
        int next = 2;
        int numAtoms = 6 + static_cast<int>(rng() % 10);
        for (int i = 0; i < numAtoms; ++i) {
            RandomAtom a = randomAtom(rng, vars, TypeParam::fractions);
            Lit l = s.abstractLiteral(st.db, st.atom(a.op, a.a, a.b, a.k), next);
            // The two variables of a random atom differ, so it can be neither constantly true nor
            // constantly false, and literals 2 and 3 can't occur.
            ASSERT_GT(l, 3);
            if (static_cast<int>(litVar(l)) == next) {
                ++next;
                atomVars.push_back(litVar(l));
                text[l] = a.smt(integer);
                text[negLit(l)] = "(not " + a.smt(integer) + ")";
            }
        }
        s.initializeAfterParsing();
        // The way back from codes to names: decodifyLiteral gives codes, while value asks for a
        // name.
        std::map<int, std::string> nameOfCode;
        for (int i = 0; i < vars; ++i) nameOfCode[s.codeOf(Store::name(i))] = Store::name(i);

        z3batch::Batch batch(declarations(vars, integer));
        // The test's own copy of the solver's trail. levels[0] is the base level, which has no
        // backtrack point and is never popped; each setBTPoint adds one entry.
        std::vector<std::vector<Lit>> levels(1);
        std::map<unsigned, Lit> value;            // Assigned variables: asserted or implied.
        // Kept apart from value because a conflict may name asserted literals only, while an
        // explanation may rest on implied ones as well.
        std::set<Lit> impliedLits;
        auto trueTexts = [&](const std::vector<Lit>& ls) {
            std::vector<std::string> out;
            for (Lit l : ls) out.push_back(text.at(l));
            return out;
        };
        auto allTrue = [&]() {
            std::vector<Lit> out;
            for (auto& [v, l] : value) out.push_back(l);
            return out;
        };
        // Undoes the solver and the copy together. Implied literals were filed under the level in
        // which they were found, so they lose their value along with the asserted ones.
        auto backtrack = [&](int n) {
            s.backtrack(n);
            for (int i = 0; i < n; ++i) {
                for (Lit l : levels.back()) { value.erase(litVar(l)); impliedLits.erase(l); }
                levels.pop_back();
            }
        };
        std::string where = "instance " + std::to_string(instance);
        for (int step = 0; step < 40; ++step) {
            if (levels.size() > 1 && rng() % 5 == 0) {
                // The number lies between 1 and the levels above the base: with four entries in
                // levels, 1 to 3.
                backtrack(1 + static_cast<int>(rng() % (levels.size() - 1)));
                continue;
            }
            std::vector<unsigned> free;
            for (unsigned v : atomVars)
                if (!value.count(v)) free.push_back(v);
            if (free.empty()) break;
            Lit l = mkLit(free[rng() % free.size()], rng() % 2 == 0);
            // Three times in four the literal opens a level of its own; otherwise it joins the
            // current one, so that levels with several asserted literals are covered too.
            if (rng() % 4 != 0) {
                s.setBTPoint();
                levels.emplace_back();
            }
            s.setTrue(l);
            value[litVar(l)] = l;
            levels.back().push_back(l);

            int r = s.checkConsistency(false);
            if (r < 0) {
                std::vector<Lit> conflict;
                for (int i = 1; i <= -r; ++i) {
                    Lit c = s.ithInconsist(i);
                    // Each literal of the conflict must hold now and must have been asserted, not
                    // derived.
                    ASSERT_TRUE(value.count(litVar(c)) && value[litVar(c)] == c && !impliedLits.count(c)) << where;
                    conflict.push_back(c);
                }
                batch.ask(trueTexts(conflict), false, where + " conflict");
                // On the base level there is nothing to backtrack to, so the instance ends here.
                // Elsewhere at least one level goes, and with it the literal that caused the
                // conflict, as it sits in the topmost one.
                if (levels.size() == 1) break;
                backtrack(1 + static_cast<int>(rng() % (levels.size() - 1)));
                continue;
            }
            ASSERT_EQ(r, 0);
            batch.ask(trueTexts(allTrue()), true, where + " consistent queue");
            for (auto& [v, t] : value) {
                int a, b;
                Number k;
                s.decodifyLiteral(t, a, b, k);
                // The values must meet the bound of every true literal, asserted or implied, in
                // the solver's own exact numbers. With d = value(a) - value(b), the bound a - b <=
                // k is broken exactly when k < d.
                Number d = s.value(nameOfCode.at(a), st.db) - s.value(nameOfCode.at(b), st.db);
                EXPECT_FALSE(k < d) << where << ": the values break " << text.at(t);
            }
            int n = s.theoryPropagate(1);
            for (int i = 1; i <= n; ++i) {
                Lit p = s.ithConseq(i);
                ASSERT_FALSE(value.count(litVar(p))) << where << ": an assigned literal was propagated";
                value[litVar(p)] = p;
                impliedLits.insert(p);
                // Filed under the current level, so that the copy forgets the implication when the
                // solver backtracks over it.
                levels.back().push_back(p);
            }
            // Explanations of the new implications and of an older one still in place.
            std::vector<Lit> toExplain;
            for (int i = 1; i <= n; ++i) toExplain.push_back(s.ithConseq(i));
            // Drawn from all implications still in place, so it may pick one of the new ones
            // again. Old ones matter because edges have been added since, and the reasons must
            // still hold.
            if (!impliedLits.empty()) toExplain.push_back(*std::next(impliedLits.begin(), static_cast<long>(rng() % impliedLits.size())));
            for (Lit p : toExplain) {
                int m = s.explain(p);
                std::vector<Lit> because;
                for (int i = 1; i <= m; ++i) {
                    Lit e = s.ithExplain(i);
                    // Implied literals are accepted as reasons, but never the explained literal
                    // itself, which would make the explanation circular.
                    ASSERT_TRUE(value.count(litVar(e)) && value[litVar(e)] == e && e != p) << where << ": explanation literal not true";
                    because.push_back(e);
                }
                std::vector<std::string> q = trueTexts(because);
                // The reasons imply p exactly when they are unsatisfiable together with its
                // negation: x - y <= 1, y - z <= 2 and (not x - z <= 3) have no solution.
                q.push_back(text.at(negLit(p)));
                batch.ask(q, false, where + " explanation of " + text.at(p));
            }
        }
        for (const std::string& d : batch.disagreements()) ADD_FAILURE() << d;
    }
}

// Random clause sets over difference atoms solved by the engine with the solver as its theory:
// the answer agrees with z3, and a model satisfies the clauses with a consistent set of atoms.
TYPED_TEST(DifferenceLogicAgainstZ3, EngineAnswersAgree) {
    using Number = typename TypeParam::Number;
    const bool integer = TypeParam::integer;
    // The engine makes its own theory solver, so the number type and sort of the configuration
    // have to be turned into the matching enumerator here.
    const SATSolver::TypeSolver type = std::is_same_v<Number, NumberDL>
        ? (integer ? SATSolver::DLInteger : SATSolver::DLReal)
        : (integer ? SATSolver::DLPrecInteger : SATSolver::DLPrecReal);
    std::mt19937 rng(integer ? 7 : 8);
    for (int instance = 0; instance < 40; ++instance) {
        int vars = 3 + static_cast<int>(rng() % 3);
        Store st(integer, vars);
        SATSolver sat(1 << 20);
        sat.setTheoryFactory(makeTheorySolver);
        sat.reset(1);
        sat.tSolverReset();
        sat.selectSolver(type);
        std::map<Lit, std::string> text;
        int next = 2;
        std::vector<Lit> atomLits;
        for (int i = 0; i < 10; ++i) {
            RandomAtom a = randomAtom(rng, vars, TypeParam::fractions);
            Lit l = sat.abstractLiteral(st.db, st.atom(a.op, a.a, a.b, a.k), next);
            if (static_cast<int>(litVar(l)) == next) ++next;
            // emplace leaves an existing entry alone, so a repeated atom keeps the text it got
            // first. atomLits still takes the literal again, which makes it likelier to be drawn
            // for a clause.
            text.emplace(l, a.smt(integer));
            text.emplace(negLit(l), "(not " + a.smt(integer) + ")");
            atomLits.push_back(l);
        }
        // The highest variable in use. Ten distinct atoms take variables 2 to 11, so next ends at
        // 12 and n is 11, of which n - 1 = 10 are atoms.
        int n = next - 1;
        sat.notifyTermsDataBase(&st.db);
        sat.initializeTSolverAfterParsing(n);
        sat.setInitialMaxLexiCost();
        sat.addNewVars(n - 1);
        // A unit clause that fixes variable 1 to true; the literal 0 ends a clause.
        sat.addInputLiteral(mkLit(1, true));
        sat.addInputLiteral(0);
        std::vector<std::vector<Lit>> clauses;
        std::string formula = "(and true";
        for (int c = 0; c < 12; ++c) {
            std::vector<Lit> clause;
            int len = 1 + static_cast<int>(rng() % 3);
            formula += " (or";
            for (int j = 0; j < len; ++j) {
                // Drawn with replacement, so a clause may hold a literal twice or together with
                // its negation. The same literals go into the engine, the copy in clause and the
                // text for z3, which keeps the three in step.
                Lit l = atomLits[rng() % atomLits.size()];
                if (rng() % 2) l = negLit(l);
                clause.push_back(l);
                formula += " " + text.at(l);
                sat.addInputLiteral(l);
            }
            formula += ")";
            sat.addInputLiteral(0);
            clauses.push_back(clause);
        }
        formula += ")";
        sat.initAfterFormulaRead();
        ASSERT_TRUE(sat.solve(1, 0));
        bool isSat = sat.isSatisfiable();
        z3batch::Batch batch(declarations(vars, integer));
        std::string where = "instance " + std::to_string(instance);
        // The expected verdict is the engine's own answer, so a disagreement shows up whichever
        // way it errs.
        batch.ask({formula}, isSat, where + " answer");
        if (isSat) {
            std::vector<std::string> atoms;
            for (const auto& clause : clauses) {
                bool holds = false;
                for (Lit l : clause) holds |= sat.assignment().isTrue(l);
                EXPECT_TRUE(holds) << where << ": a clause is false in the model";
            }
            // Each atom is taken with its value in the model. z3 must find these literals
            // satisfiable together, which tests the theory side; the loop above tested the clauses
            // alone.
            for (Lit l : atomLits) atoms.push_back(text.at(sat.assignment().isTrue(l) ? l : negLit(l)));
            batch.ask(atoms, true, where + " atoms of the model");
        }
        for (const std::string& d : batch.disagreements()) ADD_FAILURE() << d;
    }
}

}  // namespace
