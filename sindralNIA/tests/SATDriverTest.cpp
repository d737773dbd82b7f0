// Clause conversion, the CNF abstraction and the solving driver on Boolean problems.

#include "TermStore.hpp"
#include "sindral/Driver/ArithmeticSolver.hpp"
#include "sindral/Driver/Preprocessing.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

using namespace sindral;

namespace {

// Term store with Bool and Int sorts, used by every test here that builds terms. Each test makes
// its own, so fresh names such as cnf1 start anew in each.
struct Store : test::TermStore {
    Store() : TermStore(logic::QF_LIA, {sort::Bool, sort::Int}, sort::Bool) {}
    // A pass on an unshared copy, printed.
    template <typename Pass>
    std::string after(Term t, Pass pass) {
        // flatten and removeEqualities deliver their result through the term they are given. Run
        // on the input itself, they could change parts such as a or (and a b) that other terms of
        // the table share.
        Term c = db.buildCopyWithoutHash(t);
        return compact(pass(c));
    }
};

TEST(SATPreprocessing, FlatteningAndEqualities) {
    Store s;
    TermsDB& db = s.db;
    Term a = s.var("a"), b = s.var("b"), c = s.var("c"), d = s.var("d"), e = s.var("e");
    Term x = s.var("x", sort::Int), y = s.var("y", sort::Int);
    // The wrappers hand back the term the pass worked on, which gives both passes the shape that
    // after expects.
    auto flat = [&](Term t) { flatten(db, t); return t; };
    auto noEq = [&](Term t) { removeEqualities(db, t); return t; };
    struct Case { Term input; std::string expected; bool equalities; };
    // Two results are easy to misread: (or a a) keeps its connective around the one item left, and
    // the negation of an equality stays outside the two inequalities instead of being pushed into
    // them. Repeats go across nesting too: a, (and b a), (and b c) leaves a, b, c in the order of
    // first meeting.
    const Case cases[] = {
        {db.addNot(db.addNot(db.addNot(a))), "(not a)", false},
        {db.addNot(db.addNot(db.addAnd(a, b))), "(and a b)", false},
        {db.addAnd({a, db.addAnd({b, db.addOr(c, d)}), e}), "(and a b (or c d) e)", false},
        {db.addAnd(a, db.addNot(db.addNot(db.addAnd(b, c)))), "(and a b c)", false},
        {db.addOr(a, a), "(or a)", false},
        {db.addAnd({a, db.addAnd(b, a), db.addAnd(b, c)}), "(and a b c)", false},
        {db.addEq(x, y), "(and (<= x y) (>= x y))", true},
        {db.addNot(db.addEq(x, y)), "(not (and (<= x y) (>= x y)))", true},
    };
    // The two wrappers have different closure types, so the flag chooses between two calls, not
    // between two passes.
    for (const Case& k : cases)
        EXPECT_EQ(k.equalities ? s.after(k.input, noEq) : s.after(k.input, flat), k.expected) << k.expected;
}

// Formulas that share their parts, as let-bound names do: each of 20 levels takes the one below
// twice. Flattened, each item is taken once, where it is met first; taken at every occurrence, the
// items doubled at each level (2^20 of them). A double negation, once gone, leaves a node alike to
// the one below it but not the same: its items are the same ones, taken once too.
TEST(SATPreprocessing, SharedPartsAreFlattenedOnce) {
    Store s;
    TermsDB& db = s.db;
    const int levels = 20;
    std::vector<Term> b;
    std::string names, nested = "b0";
    // names lists b0 to b20 for the cases that collapse into one connective. nested is the text
    // for the last case, where conjunctions and disjunctions alternate and nothing merges: after
    // two levels it reads (and (or (and (or b0 b1)) b2)).
    for (int i = 0; i <= levels; ++i) {
        b.push_back(s.var("b" + std::to_string(i)));
        names += " b" + std::to_string(i);
        if (i > 0) nested = "(and (or " + nested + " b" + std::to_string(i) + "))";
    }
    // level builds one storey from the term below and the next variable. In the double negation
    // case b0 is expected twice at the front: at the lowest level the b0 left by the double
    // negation and the plain b0 are two nodes, and both are kept.
    struct Case { const char* name; std::function<Term(Term, Term)> level; std::string expected; };
    const Case cases[] = {
        {"conjunction", [&](Term below, Term c) { return db.addAnd({below, below, c}); }, "(and" + names + ")"},
        {"disjunction", [&](Term below, Term c) { return db.addOr({below, c, below}); }, "(or" + names + ")"},
        {"conjunction under a double negation",
         [&](Term below, Term c) { return db.addAnd({db.addNot(db.addNot(below)), below, c}); }, "(and b0" + names + ")"},
        {"one disjunction twice in a conjunction",
         [&](Term below, Term c) { return db.addAnd(db.addOr(below, c), db.addOr(below, c)); }, nested},
    };
    for (const Case& k : cases) {
        // In the conjunction case level 1 is (and b0 b0 b1) and level 2 takes that term twice and
        // adds b2; flattened, this is (and b0 b1 b2). Printing before flattening would write out
        // each shared part at every occurrence, so the text is taken afterwards.
        Term t = b[0];
        for (int i = 1; i <= levels; ++i) t = k.level(t, b[i]);
        Term copy = db.buildCopyWithoutHash(t);
        flatten(db, copy);
        EXPECT_EQ(s.compact(copy), k.expected) << k.name;
    }
}

// A conjunction or disjunction whose items are all one part is left with that one item, and a copy
// of it (the clause form takes one) is that item itself. Under a negation, a negated item so made
// a negation of a negation, which the clause form took for an atom of its own: each shape below
// is its last column, which it was only as long as the copy was not taken.
TEST(SATPreprocessing, NegationsAreCountedThroughAConnectiveOfOneItem) {
    Store s;
    TermsDB& db = s.db;
    Term p = s.var("p"), q = s.var("q"), x = s.var("x", sort::Int);
    Term np = db.addNot(p), atom = db.addEq(x, db.addNum(18)), pq = db.addAnd(p, q);
    auto both = [&](Term t) { return db.addAnd(t, t); };
    // The order matters: flattening first drops the repeats, and the copy then replaces a
    // connective of one item by that item. (not (and np np)) becomes (not (and np)), and its copy
    // is p, not a double negation.
    auto flatThenCopied = [&](Term t) { flatten(db, t); return db.buildCopyWithoutHash(t); };
    struct Case { const char* name; Term input; std::string expected; };
    // In the last row flattening drops the second both(np) as a repeat, but (and np) and np are
    // still different items at that moment. The copy turns the first into np as well, which leaves
    // a disjunction of two equal items under the negation.
    const Case cases[] = {
        {"not over two equal negated items", db.addNot(db.addAnd(np, np)), "p"},
        {"not over a disjunction of two", db.addNot(db.addOr(np, np)), "p"},
        {"not over three", db.addNot(db.addAnd({np, np, np})), "p"},
        {"an atom", db.addNot(db.addAnd(db.addNot(atom), db.addNot(atom))), "(= x 18)"},
        {"a conjunction of one disjunction of one", db.addNot(both(db.addOr(np, np))), "p"},
        {"three negations", db.addNot(db.addNot(db.addAnd(np, np))), "(not p)"},
        {"a negated conjunction of one negated conjunction", db.addNot(both(db.addNot(pq))), "(and p q)"},
        {"taken into the conjunction around it", db.addAnd(q, db.addNot(both(db.addNot(pq)))), "(and q p)"},
        {"not over one item that is no negation", db.addNot(both(pq)), "(not (and p q))"},
        {"items that are one part only once flattened stay two", db.addNot(db.addOr({both(np), np, both(np)})),
         "(not (or (not p) (not p)))"},
    };
    for (const Case& k : cases) EXPECT_EQ(s.after(k.input, flatThenCopied), k.expected) << k.name;
}

// The same shapes solved: each holds exactly where p (or the atom) does.
TEST(SATDriver, NegationsOverRepeatedPartsAreAnsweredByTheirTruth) {
    Store s;
    TermsDB& db = s.db;
    Term p = s.var("p"), x = s.var("x", sort::Int);
    Term np = db.addNot(p), atom = db.addEq(x, db.addNum(18));
    auto both = [&](Term t) { return db.addAnd(t, t); };
    struct Case { const char* name; Term shape, holdsWith; };
    const Case cases[] = {
        {"and", db.addNot(db.addAnd(np, np)), p},
        {"or", db.addNot(db.addOr(np, np)), p},
        {"three", db.addNot(db.addOr({np, np, np})), p},
        {"after flattening", db.addNot(db.addOr({both(np), np, both(np)})), p},
        {"an atom", db.addNot(db.addAnd(db.addNot(atom), db.addNot(atom))), atom},
    };
    // Weight 0 marks a formula as hard. The first request shows that the shape implies holdsWith,
    // since the shape together with its negation has no model. The second shows that the shape
    // does have a model, without which the first answer would prove nothing, and ASSERT stops the
    // test there because evaluateFormula reads the model of the last request.
    for (const Case& c : cases) {
        ArithmeticSolver solver;
        EXPECT_EQ(solver.solveLinear(db, {{c.shape, 0}, {db.addNot(c.holdsWith), 0}}, 0, 0).status, Answer::Unsat) << c.name;
        ASSERT_EQ(solver.solveLinear(db, {{c.shape, 0}}, 0, 0).status, Answer::OptimumFound) << c.name;
        EXPECT_EQ(solver.evaluateFormula(c.holdsWith), "true") << c.name;
    }
}

TEST(SATPreprocessing, IfThenElseAndDefinitions) {
    Store s;
    TermsDB& db = s.db;
    Term a = s.var("a"), b = s.var("b"), c = s.var("c"), x = s.var("x", sort::Int), y = s.var("y", sort::Int);
    Term three = db.addNum(3);
    // The conditional term becomes the unknown newCnt1, tied to x where c holds and to y where it
    // does not; each tie is an equality written as two inequalities. Fresh names are numbered on
    // within one Store: this case uses 1, so the next one starts at cnf2, and swapping the two
    // would change both expected texts.
    EXPECT_EQ(s.after(db.addLe(db.addIteTerm(c, x, y), three), [&](Term t) { return removeItes(db, t); }),
              "(and (<= newCnt1 3) (or (not c) (and (<= newCnt1 x) (>= newCnt1 x))) "
              "(or c (and (<= newCnt1 y) (>= newCnt1 y))))");
    // cnf2 stands for (and b c) and cnf3 for the whole disjunction. Each gets clauses in both
    // directions, and the closing cnf3 on its own asserts the formula.
    EXPECT_EQ(s.after(db.addOr(a, db.addAnd(b, c)), [&](Term t) { return toCNF(db, t); }),
              "(and (or (not b) (not c) cnf2) (or (not cnf2) b) (or (not cnf2) c) (or a cnf2 (not cnf3)) "
              "(or cnf3 (not a)) (or cnf3 (not cnf2)) cnf3)");
    Term clauses = db.addAnd(db.addOr(a, b), db.addNot(c));
    // A conjunction of clauses needs no definitions: toCNF must give back the very same term, with
    // no new name.
    EXPECT_EQ(toCNF(db, clauses), clauses);
    EXPECT_FALSE(isCNF(db, db.addOr(a, db.addAnd(b, c))));
    EXPECT_TRUE(isDNF(db, db.addOr(a, db.addAnd(b, c))));
    // A lone Int variable is no literal, hence not a clause form either.
    EXPECT_FALSE(isCNF(db, x));
    EXPECT_TRUE(hasSomeIntVariable(db, db.addPlus(x, three)));
    // Numerals have sort Int as well, but they do not count as variables.
    EXPECT_FALSE(hasSomeIntVariable(db, db.addPlus(three, three)));
}

TEST(SATPreprocessing, AbstractionOfConstantsAndSoftFormulas) {
    Store s;
    TermsDB& db = s.db;
    Term a = s.var("a"), p = s.var("p");
    SATSolver sat(1 << 20);
    // A value the conversion must overwrite; starting from 0 would hide a call that leaves it
    // alone.
    unsigned largest = 99;
    std::vector<Term> atomOfVar;
    std::vector<Lit> litOfTerm;
    std::map<std::string, int> varOfName;
    std::vector<FormulaEntry> entries;
    std::vector<WeightedFormula> formulas{{db.addTrue(), 0}, {db.addFalse(), 0}, {db.addOr(a, db.addNot(p)), 5},
                                          {db.addAnd(a, p), 0}};
    ASSERT_TRUE(constructCNFAbstraction(db, sat, formulas, largest, atomOfVar, litOfTerm, varOfName, entries));
    ASSERT_EQ(entries.size(), 4u);
    // Literals are 2v + 1 for variable v true and 2v for false, and 0 closes a clause. Variable 1
    // is the constant true, so the formula true is the clause {3} and false is {2}. The first
    // member of an entry is the indicator variable, 0 for a hard formula. The soft (or a (not p))
    // gives 7 for a, 8 for not p and 5 for its indicator: where the formula fails, variable 2 has
    // to be true.
    EXPECT_EQ(entries[0], FormulaEntry(0, {3, 0}));
    EXPECT_EQ(entries[1], FormulaEntry(0, {2, 0}));
    // Variables: 1 true, 2 the indicator of the soft formula, 3 a, 4 p.
    EXPECT_EQ(entries[2], FormulaEntry(2, {7, 8, 5, 0}));
    // One entry can hold several clauses: 7, 0, 9, 0 are the unit clauses a and p.
    EXPECT_EQ(entries[3], FormulaEntry(0, {7, 0, 9, 0}));
    EXPECT_EQ(largest, 4u);
    // The weight is kept in the engine, on the indicator variable, so the cost of a model is read
    // off the indicators that are true.
    EXPECT_EQ(sat.weightVar(2), 5);
    EXPECT_EQ(varOfName["a"], 3);
    EXPECT_EQ(db.term2string(atomOfVar[2]), "formulaWeight1");

    // Without formulas not even the variable of the constant true is made: largest falls from 7 to
    // 0.
    std::vector<FormulaEntry> none;
    largest = 7;
    atomOfVar.clear();
    litOfTerm.clear();
    ASSERT_TRUE(constructCNFAbstraction(db, sat, {}, largest, atomOfVar, litOfTerm, varOfName, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(largest, 0u);
}

// One formula of 20,000 clauses of the shape tarvik writes for a product over a domain. Every pass
// of the conversion asks the request's clock now and then: a clock that says the time is up from
// its k-th question on stops the conversion at that question, and one that asks early enough
// stops it before a single subformula is named; the naming itself asks too. A clock that never
// runs out changes no clause.
TEST(SATPreprocessing, TheClockIsAskedInsideOneLargeFormula) {
    Store s;
    TermsDB& db = s.db;
    Term x = s.var("x", sort::Int), y = s.var("y", sort::Int), z = s.var("z", sort::Int);
    std::vector<Term> clauses;
    // For each v from -10000 to 9999 the clause says that x = v implies y = v * z.
    for (int v = -10000; v < 10000; ++v)
        clauses.push_back(db.addOr(db.addNot(db.addEq(x, db.addNum(v))), db.addEq(y, db.addTimes(db.addNum(v), z))));
    const std::vector<WeightedFormula> formulas{{db.addAnd(clauses), 0}};
    // Engine and output lists are new at each call, so the conversions share the term store and
    // the formulas alone. That lets the entries of two runs be compared number by number.
    auto convert = [&](const std::function<bool()>& clock, std::vector<FormulaEntry>& entries) {
        SATSolver sat(1 << 20);
        unsigned largest = 0;
        std::vector<Term> atomOfVar;
        std::vector<Lit> litOfTerm;
        std::map<std::string, int> varOfName;
        return constructCNFAbstraction(db, sat, formulas, largest, atomOfVar, litOfTerm, varOfName, entries, clock);
    };
    // Equality with k shows two things: the clock is asked at least k times, and never again once
    // it has said that the time is up. Even at k = 10 the conversion is still in the passes before
    // the naming, as the absence of cnf1 shows.
    for (int k : {1, 2, 10}) {
        int questions = 0;
        std::vector<FormulaEntry> entries;
        EXPECT_THROW(convert([&] { return ++questions >= k; }, entries), PreprocessingOutOfTime) << k;
        EXPECT_EQ(questions, k);
        EXPECT_EQ(db.isCodified("cnf1"), 0) << "out of time at question " << k << ", and yet subformulas were named";
    }
    // Out of time once the naming has begun: it ends long before the 60,000 subformulas are named.
    std::vector<FormulaEntry> stopped;
    // This clock says yes as soon as the first name exists, so it needs cnf1 to be absent at the
    // start. The complete conversions below name every subformula in the same store and therefore
    // have to come after this one.
    EXPECT_THROW(convert([&] { return db.isCodified("cnf1") != 0; }, stopped), PreprocessingOutOfTime);
    EXPECT_EQ(db.isCodified("cnf1000"), 0);
    std::vector<FormulaEntry> unlimited, clocked;
    // An empty function means no clock at all.
    ASSERT_TRUE(convert({}, unlimited));
    ASSERT_TRUE(convert([] { return false; }, clocked));
    ASSERT_EQ(unlimited.size(), 1u);
    // Guards the comparison below: two entries that were both nearly empty would be equal as well.
    EXPECT_GT(unlimited[0].second.size(), 100000u);
    EXPECT_EQ(clocked, unlimited);
}

// Linear atoms are decided by the simplex solver; an atom it cannot take (a product of two
// unknowns) leaves the request undecided, never answered.
TEST(SATPreprocessing, ArithmeticAtomsAreDecidedOrLeftUndecided) {
    Store s;
    TermsDB& db = s.db;
    Term x = s.var("x", sort::Int), y = s.var("y", sort::Int);
    // One solver takes all the cases in turn, so a request must not be influenced by the bounds of
    // the one before.
    ArithmeticSolver solver;
    struct Case { const char* name; std::vector<WeightedFormula> formulas; int status; };
    // The third case needs integers: 2 < 2x < 4 holds for x = 1.5, but no whole number lies
    // strictly between 1 and 2.
    const Case cases[] = {
        {"bound", {{db.addLe(x, db.addNum(3)), 0}}, Answer::OptimumFound},
        {"crossing bounds", {{db.addLe(x, db.addNum(3)), 0}, {db.addGe(x, db.addNum(4)), 0}}, Answer::Unsat},
        {"no integer between", {{db.addLt(db.addNum(2), db.addTimes(db.addNum(2), x)), 0},
                                {db.addLt(db.addTimes(db.addNum(2), x), db.addNum(4)), 0}}, Answer::Unsat},
        {"product of unknowns", {{db.addLe(db.addTimes(x, y), db.addNum(3)), 0}}, Answer::NoSolutionFound},
    };
    for (const Case& c : cases) {
        Answer a = solver.solveLinear(db, c.formulas, 0, 0);
        EXPECT_EQ(a.status, c.status) << c.name;
        // NoSolutionFound also stands for a request that ran out of time. This flag tells the two
        // apart: the product of unknowns is given up without any limit being reached.
        EXPECT_FALSE(a.timeLimitReached) << c.name;
    }
}

TEST(SATDriver, AnswersOfLinearRequests) {
    Store s;
    TermsDB& db = s.db;
    Term a = s.var("a"), b = s.var("b");
    ArithmeticSolver solver;
    // flags has one item per formula, true where a soft formula is false in the best model; it
    // stays empty when there is no model.
    struct Case {
        const char* name;
        std::vector<WeightedFormula> formulas;
        double limit;
        int status, cost;
        std::vector<bool> flags;
    };
    // Of the contradicting soft formulas one has to fail: giving up a costs 3, giving up (not a)
    // costs 5, so the optimum is 3 and the first flag is set. A limit of 0 lets the search run to
    // its end, while a negative one has expired before it starts.
    const Case cases[] = {
        {"no formulas", {}, 0, Answer::OptimumFound, 0, {}},
        {"soft a and not a", {{a, 3}, {db.addNot(a), 5}}, 0, Answer::OptimumFound, 3, {true, false}},
        {"hard only", {{db.addOr(a, b), 0}, {db.addNot(a), 0}}, 0, Answer::OptimumFound, 0, {false, false}},
        {"tautology and false clause", {{db.addOr(a, db.addNot(a)), 0}, {db.addFalse(), 0}}, 0, Answer::Unsat, 0, {}},
        {"negative limit", {{a, 0}}, -1, Answer::NoSolutionFound, 0, {}},
    };
    for (const Case& c : cases) {
        // The terms of all the cases were built with the table, so a higher id after the call can
        // come from the request alone. Its helper terms must be gone when it returns.
        std::uint32_t before = db.lastId();
        Answer ans = solver.solveLinear(db, c.formulas, c.limit, 0);
        EXPECT_EQ(ans.status, c.status) << c.name;
        if (ans.isSat()) { EXPECT_EQ(ans.cost(), c.cost) << c.name; }
        EXPECT_EQ(ans.contributesToCost, c.flags) << c.name;
        EXPECT_EQ(ans.timeLimitReached, c.status == Answer::NoSolutionFound) << c.name;
        EXPECT_EQ(db.lastId(), before) << c.name << ": the request left terms behind";
    }
}

TEST(SATDriver, DeepFormulasDoNotOverflowTheStack) {
    Store s;
    TermsDB& db = s.db;
    Term p = s.var("p"), q = s.var("q");
    Term nots = q, ors = p;
    for (int i = 0; i < 100001; ++i) nots = db.addNot(nots);          // odd count: (not q)
    // Each step wraps the chain in another (not q) implies ..., with p innermost. Once nots makes
    // q false, every premise holds and the truth is handed down to p, so adding (not p) is a
    // contradiction and leaving it out is not.
    for (int i = 0; i < 100000; ++i) ors = db.addImplies(db.addNot(q), ors);
    ArithmeticSolver solver;
    Answer a = solver.solveLinear(db, {{nots, 0}, {ors, 0}, {db.addNot(p), 0}}, 0, 0);
    EXPECT_EQ(a.status, Answer::Unsat);
    a = solver.solveLinear(db, {{nots, 0}, {ors, 0}}, 0, 0);
    ASSERT_EQ(a.status, Answer::OptimumFound);
    // Evaluation walks the same 100,000 levels, so it too must do without one stack frame per
    // level.
    EXPECT_EQ(solver.evaluateFormula(ors), "true");
    EXPECT_EQ(solver.evaluateFormula(nots), "true");
}

TEST(SATDriver, EvaluationInTheBestModel) {
    Store s;
    TermsDB& db = s.db;
    Term a = s.var("a"), b = s.var("b"), c = s.var("c"), x = s.var("x", sort::Int);
    ArithmeticSolver solver;
    // The two hard formulas fix a as true and b as false. c and x take no part in the request and
    // have no value in its model.
    Answer ans = solver.solveLinear(db, {{a, 0}, {db.addNot(b), 0}}, 0, 0);
    ASSERT_EQ(ans.status, Answer::OptimumFound);
    struct Case { Term t; const char* value; };
    const Case cases[] = {
        {db.addAnd(a, db.addNot(b)), "true"},
        {db.addImplies(b, c), "true"},
        {db.addAnd({}), "true"},
        {db.addOr({}), "false"},
        {c, "false"},   // not in the model: false
        {db.addXor(a, b), "true"},
        {db.addIff(a, b), "false"},
        {db.addLe(x, db.addNum(0)), "true"},   // an unknown number counts as 0
    };
    for (const Case& k : cases) EXPECT_EQ(solver.evaluateFormula(k.t), k.value) << db.term2string(k.t);
    // Division is exact: the result is a fraction, neither rounded nor cut to an integer.
    EXPECT_EQ(solver.evaluateNumericTerm(db.addDiv(db.addNum(-1), db.addNum(3))), "-1/3");
    auto [known, term] = solver.evaluateNumericTerm2Term(db.addDiv(db.addNum(-3), db.addNum(4)));
    EXPECT_TRUE(known);
    // As a term, the negative sign goes to the numerator.
    EXPECT_EQ(s.compact(term), "(/ (~ 3) 4)");
    // Formulas as terms: true and false, or (false, true) when undetermined.
    db.declareFunction("f", {sort::Int}, sort::Int);
    // x counts as 0, but nothing gives a value to f applied to it, so the equality of x and f(x)
    // cannot be decided. It serves as the undetermined formula here and in the weighted cases.
    Term f = db.addTerm("f", std::vector<Term>{x});
    struct TermCase { Term t; bool known; Term value; };
    for (const TermCase& k : {TermCase{a, true, db.addTrue()}, TermCase{b, true, db.addFalse()},
                              TermCase{db.addEq(x, f), false, db.addTrue()}})
        EXPECT_EQ(solver.evaluateFormula2Term(k.t), std::make_pair(k.known, k.value)) << db.term2string(k.t);
    ArithmeticSolver::ModelValues model = solver.collectModel();
    EXPECT_EQ(model["a"], 1);
    EXPECT_EQ(model["b"], 0);
    // Weighted formulas: the cost of the false soft ones, unless a hard one is false or one is
    // undetermined.
    struct Weighted { const char* name; std::vector<WeightedFormula> formulas; std::pair<int, std::int64_t> verdict; };
    // The first number of the verdict is 1 when all hard formulas hold, 0 when one is false and -1
    // when a formula is undetermined. The cost counts in the first case alone: b and (and a b) are
    // false and add 3 + 4 = 7, while the 3 of the false b in the last two rows is dropped to 0.
    const Weighted weighted[] = {
        {"all true", {{a, 0}, {db.addNot(b), 4}}, {1, 0}},
        {"false soft ones add up", {{b, 3}, {a, 0}, {db.addAnd(a, b), 4}}, {1, 7}},
        {"a false hard one", {{b, 3}, {b, 0}}, {0, 0}},
        {"an undetermined one", {{b, 3}, {db.addEq(x, f), 1}}, {-1, 0}},
    };
    for (const Weighted& w : weighted)
        EXPECT_EQ(solver.evaluateWeightedAssertionsInBestStoredModel(w.formulas), w.verdict) << w.name;
    // In a model of one's own: b true this time.
    ArithmeticSolver::ModelValues other{{"a", 1}, {"b", 1}};
    ArithmeticSolver::EvaluationCache cache;
    // Here b holds and costs nothing, and (not a) is false and costs its 2.
    EXPECT_EQ(solver.evaluateWeightedAssertions({{b, 3}, {db.addNot(a), 2}}, other, cache), std::make_pair(1, std::int64_t(2)));
    EXPECT_EQ(solver.evaluateFormula(b), "false") << "the best model is untouched";
    EXPECT_GT(solver.getNClauses(), 0u);
}

TEST(SATDriver, TrueClauses) {
    struct Case { std::vector<Lit> clause; bool holds; };
    // A clause is true if it has a literal in both signs, adjacent or not: 6 and 7 are variable 3,
    // 4 and 5 variable 2. {4, 3} is true for another reason: 3 is the literal of the constant
    // true. A repeated literal as in {5, 5} proves nothing.
    const Case cases[] = {{{}, false}, {{4, 6}, false}, {{4, 3}, true}, {{4, 7, 6}, true}, {{5, 8, 4}, true}, {{5, 5}, false}};
    for (const Case& c : cases) EXPECT_EQ(ArithmeticSolver::isTrueClause(c.clause), c.holds) << ::testing::PrintToString(c.clause);
}

TEST(SATDriver, CoresName) {
    Store s;
    TermsDB& db = s.db;
    Term p = s.var("p"), q = s.var("q"), r = s.var("r");
    ArithmeticSolver solver;
    struct Case {
        const char* name;
        std::vector<std::pair<Term, std::string>> named;
        int status;
        std::vector<std::string> core;
    };
    // In the first case the tautology yields no clause, and the names must not slip by one because
    // of it: the core is a and b, not t and a. In the last one (not p) and (not r) refute both
    // sides of (or p (and q r)), so d is not needed, although the conflict runs through the name
    // given to (and q r).
    const Case cases[] = {
        {"tautology gets no clause number", {{db.addOr(p, db.addNot(p)), "t"}, {q, "a"}, {db.addNot(q), "b"}, {r, "c"}},
         Answer::Unsat, {"a", "b"}},
        {"false formula alone", {{p, "a"}, {db.addFalse(), "f"}, {q, "b"}}, Answer::Unsat, {"f"}},
        {"satisfiable", {{p, "a"}, {db.addOr(q, r), "b"}}, Answer::OptimumFound, {}},
        {"through definitions", {{db.addOr(p, db.addAnd(q, r)), "a"}, {db.addNot(p), "b"}, {db.addNot(r), "c"},
                                  {db.addOr(q, p), "d"}}, Answer::Unsat, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        Answer ans = solver.solveLinearWithCores(db, c.named, 0);
        EXPECT_EQ(ans.status, c.status) << c.name;
        // A core belongs to an unsatisfiable answer; a satisfiable one must not claim to have
        // computed it.
        EXPECT_EQ(ans.coreComputed, c.status == Answer::Unsat) << c.name;
        EXPECT_EQ(ans.assertionsInCore, c.core) << c.name;
    }
}

TEST(SATDriver, AnswerPrinting) {
    // Builds an answer field by field, without a solver, and with a fixed time so that the text is
    // predictable.
    auto make = [](int status, int cost, bool time, std::vector<bool> flags, bool core, std::vector<std::string> names) {
        Answer a;
        a.status = status;
        a.solutionCost = cost;
        a.timeLimitReached = time;
        a.seconds = 1.5;
        a.contributesToCost = std::move(flags);
        a.coreComputed = core;
        a.assertionsInCore = std::move(names);
        return a;
    };
    struct Case { Answer a; const char* text; };
    // The statuses are 1 unsatisfiable, 2 optimum, 3 nothing found and 4 a solution not proved
    // best. A computed core is printed even when empty, as [ ]. Contributing assertions are
    // printed by position from 0, so {false, true, true} gives 1 2, and at cost 0 the list is left
    // out even if a flag is set.
    const Case cases[] = {
        {make(1, 0, false, {}, false, {}), "UNSAT in 1.5 seconds."},
        {make(1, 0, false, {}, true, {}), "UNSAT in 1.5 seconds.\nAssertions in core: [ ]"},
        {make(1, 0, false, {}, true, {"a", "b"}), "UNSAT in 1.5 seconds.\nAssertions in core: [ a b ]"},
        {make(3, 0, true, {}, false, {}), "No solution found in 1.5 seconds.\nTime limit consumed"},
        {make(2, 0, false, {true}, false, {}), "OPTIMUM 0 found in 1.5 seconds."},
        {make(2, 4, false, {false, true, true}, false, {}),
         "OPTIMUM 4 found in 1.5 seconds.\nAssertions contributing to cost: [ 1 2 ]"},
        {make(4, 0, true, {}, false, {}), "Solution of cost 0 found in 1.5 seconds.\nTime limit consumed"},
        {make(4, 2, true, {true}, false, {}),
         "Solution of cost 2 found in 1.5 seconds.\nTime limit consumed\nAssertions contributing to cost: [ 0 ]"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        out << c.a;
        // The comparison is exact, so the text must not end in a line break.
        EXPECT_EQ(out.str(), c.text);
    }
}

}  // namespace
